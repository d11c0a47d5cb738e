/*
 * Turns loading indicators about z by a step scaled with the frame's delta time, so their speed
 * does not depend on the frame rate.
 */
#include "frontend/LoadingCircle.h"

#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace ds {

namespace {
constexpr float kRotateDegreesPerSecond = 180;

void turnAboutZ(Transform& t, float degrees) { t.rotate({0, 0, degrees}); }
}  // namespace

void LoadingCircle::onStart() { rectComponent = ref(get<RectTransform>()); }

// Clockwise on the screen.
void LoadingCircle::onFrame() {
  // At the default rotateSpeed of 200, a frame of 0.02 seconds turns the rectangle by -4 degrees.
  if (RectTransform* rect = rectComponent.get())
    turnAboutZ(rect->transform(), -rotateSpeed * world().clock().deltaTime());
}

void LoadingCircle::visit(FieldVisitor& v) {
  v.field("rectComponent", rectComponent);
  v.field("rotateSpeed", rotateSpeed);
}

void LoadingRotate::onStart() { turnAboutZ(transform(), -kRotateDegreesPerSecond * world().clock().deltaTime()); }
void LoadingRotate::onFrame() { turnAboutZ(transform(), -kRotateDegreesPerSecond * world().clock().deltaTime()); }

}  // namespace ds
