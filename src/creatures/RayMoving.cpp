#include "creatures/RayMoving.h"

#include "platform/core/World.h"

namespace ds {

namespace {
constexpr float kScrollLength = 5;  // units of world x before it jumps back
}  // namespace

void RayMoving::onStart() {
  initialPositoin = transform().position();
  startRoutine(scroll());
}

Routine RayMoving::scroll() {
  for (;;) {
    // The test is on world x while the step is along the object's own axis: an object turned
    // about y scrolls off along its turned axis and may never come back.
    if (transform().position().x < initialPositoin.x - kScrollLength)
      transform().setPosition(initialPositoin);
    else
      transform().translate(-rightVec() * (raySpeed * world().clock().deltaTime()));
    co_await nextFrame();
  }
}

void RayMoving::visit(FieldVisitor& v) {
  v.field("initialPositoin", initialPositoin);
  v.field("raySpeed", raySpeed);
}

}  // namespace ds
