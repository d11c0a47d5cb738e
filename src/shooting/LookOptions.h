// The player's look options on the look controller: the look sensitivity scales its degrees per
// unit of look input (a finger's drag and a pad's stick alike), and the inverted look turns its
// vertical axis over. Applied at start and again whenever the options change (the pause panel's
// options), from the look controller's own values as the scene set them.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace ds {

class FPSController;

class LookOptions : public Component {
  DS_COMPONENT(LookOptions)
 public:
  Ref<FPSController> look;     // the look controller on the same object, taken at creation
  float baseSensitivityX = 0;  // its sensitivities before the options, taken at start
  float baseSensitivityY = 0;

  // Sets the look controller's sensitivities from the options now.
  void apply();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  uint64_t applied_ = 0;  // the options' revision last applied
};

}  // namespace ds
