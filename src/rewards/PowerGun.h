// The coin wallet and the power gun.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class PowerGun : public Component {
  DS_COMPONENT(PowerGun)
 public:
  static inline Instance<PowerGun> instance;

  // Opens the power-gun panel of the menu.
  void showPurchasePanel();

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
