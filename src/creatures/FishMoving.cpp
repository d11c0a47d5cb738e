/*
 * Swims the fish along its heading, after a turning step toward a random goal point on the frames
 * where a draw allows it.
 */
#include "creatures/FishMoving.h"

#include "platform/core/World.h"

namespace ds {

namespace {
constexpr int kTurnOdds = 100;  // a turn on a draw of 0 from 0 to 99: once in 100 frames
constexpr float kSwimSpeed = 2;
}  // namespace

// Replaces whatever speed was set before start.
void FishMoving::onStart() { speed = kSwimSpeed; }

void FishMoving::onFrame() {
  Random& random = world().random();
  const float dt = world().clock().deltaTime();
  if (random.range(0, kTurnOdds) == 0) {
    // With no goals there is no valid index to draw; warned_ keeps the message to one per fish.
    if (goalPosition.empty()) {
      if (!warned_) world().log().error("FishMoving: no goal positions; the fish swims straight on");
      warned_ = true;
    } else {
      const Vec3& goal = goalPosition[static_cast<size_t>(random.range(0, static_cast<int>(goalPosition.size())))];
      transform().setRotation(turnToward(transform().rotation(), goal - transform().position(), rotationSpeed, dt));
    }
  }
  transform().translate(forwardVec() * (speed * dt));
}

void FishMoving::visit(FieldVisitor& v) {
  v.field("speed", speed);
  v.field("rotationSpeed", rotationSpeed);
  v.field("goalPosition", goalPosition);
}

}  // namespace ds
