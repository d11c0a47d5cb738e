/*
 * Fixes two end rotations at start, then blends between them by a sine of the summed frame times.
 */
#include "creatures/MovePendulum.h"

#include <cmath>  // Required for: std::sin()

#include "platform/core/World.h"

namespace ds {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// The straight blend of two rotations, normalised, the short way round.
Quat blend(Quat a, Quat b, float t) {
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

// The quarter-turn offset starts the swing at an end: 1 at time 0, 0.5 at pi / (2 speed), 0 at pi
// / speed.
float pendulumFraction(float elapsed, float speed) { return (std::sin(elapsed * speed + kHalfPi) + 1) * 0.5f; }

// The starting roll is replaced, so the swing centres on zero roll; a later change of `angle` does
// not move the ends.
void MovePendulum::onStart() {
  const Vec3 e = transform().eulerAngles();
  qStart = euler(e.x, e.y, angle);
  qEnd = euler(e.x, e.y, -angle);
}

void MovePendulum::onFrame() {
  startTime += world().clock().deltaTime();
  transform().setRotation(blend(qStart, qEnd, pendulumFraction(startTime, speed)));
}

void MovePendulum::visit(FieldVisitor& v) {
  v.field("speed", speed);
  v.field("angle", angle);
  v.field("startTime", startTime);
  v.field("qStart", qStart);
  v.field("qEnd", qEnd);
}

}  // namespace ds
