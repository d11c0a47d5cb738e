// Touch aiming and the fire and zoom controls.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class FPSInputControllerMobile : public Component {
  DS_COMPONENT(FPSInputControllerMobile)
 public:
  static inline Instance<FPSInputControllerMobile> instance;

  // Raises or lowers the scope.
  void zoomButtonClicked();

  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
