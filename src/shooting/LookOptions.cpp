/*
 * Keeps the look controller's starting sensitivities and rewrites the live ones from them whenever
 * the options' revision changes.
 */
#include "shooting/LookOptions.h"

#include "frontend/GameOptions.h"
#include "shooting/FPSController.h"

namespace ds {

void LookOptions::onCreate() { look = ref(get<FPSController>()); }

// The bases must be read before apply, which would otherwise scale their zero defaults.
void LookOptions::onStart() {
  if (const FPSController* controller = look.get()) {
    baseSensitivityX = controller->sensitivityX;
    baseSensitivityY = controller->sensitivityY;
  }
  apply();
}

void LookOptions::apply() {
  FPSController* controller = look.get();
  const GameOptions* options = GameOptions::of(world());
  if (!controller || !options) return;
  applied_ = options->revision();
  const float scale = options->lookScale();
  // Scaled from the base, not the current value, so changes do not pile up: base 2 at scale 1.5
  // gives 3, then at 0.5 gives 1.
  controller->sensitivityX = baseSensitivityX * scale;
  controller->sensitivityY = baseSensitivityY * scale * (options->invertLook() ? -1.0f : 1.0f);
}

void LookOptions::onFrame() {
  if (const GameOptions* options = GameOptions::of(world()); options && options->revision() != applied_) apply();
}

void LookOptions::visit(FieldVisitor& v) {
  v.field("look", look);
  v.field("baseSensitivityX", baseSensitivityX);
  v.field("baseSensitivityY", baseSensitivityY);
  v.operation("apply", [this] { apply(); });
}

}  // namespace ds
