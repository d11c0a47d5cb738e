/*
 * Walks a creature along a list of points, in a loop when going forward and back to the first
 * point when going in reverse. Each frame first checks whether the current point is reached and,
 * if so, picks the next, then moves and turns toward it. pathCount, forward and currentTarget
 * describe one position on the path and change together in goTo.
 */
#include "creatures/BarbarianMoving.h"

#include <glm/geometric.hpp>  // Required for: glm::distance()

#include "platform/core/World.h"

namespace ds {

namespace {
constexpr float kArrivedWithin = 1;  // units from a point that count as there
constexpr float kTurnRate = 3;
}  // namespace

// With 4 points, forward goes 0, 1, 2, 3 and then 0 again. In reverse it goes 3, 2, 1, 0 and then
// to 1 with forward switched on, so a reverse walk happens once and becomes the loop.
PathStep nextPathPoint(int index, int count, bool forward) {
  const int last = count - 1;
  if (forward) {
    if (index == 0) return {1, true};
    if (index >= last) return {0, true};
    return {index + 1, true};
  }
  if (index > 0) return {index - 1, false};
  return {1, true};  // back at the first point: from here on it walks forward
}

// The direction is not reset: forward keeps the value it was given, and a walker starting in
// reverse turns forward on reaching point 0.
void BarbarianMoving::onStart() {
  pathCount = 0;
  currentTarget = path.empty() ? Ref<SceneObject>() : path.front();
  stopMoving = false;
  stopRotating = false;
}

void BarbarianMoving::onFrame() {
  if (!currentTarget) return;
  if (forward)
    forwardPath();
  else
    reversePath();
  manageMoving();
}

bool BarbarianMoving::arrived() const {
  const SceneObject* target = currentTarget.get();
  return target && glm::distance(transform().position(), target->transform().position()) < kArrivedWithin;
}

void BarbarianMoving::goTo(PathStep step) {
  // With a single point, nextPathPoint would answer index 1, past the end of the path.
  if (path.size() < 2) {
    world().log().error("BarbarianMoving: a path needs two points at least; the walker stays on its point");
    return;
  }
  pathCount = step.index;
  forward = step.forward;
  currentTarget = path[static_cast<size_t>(pathCount)];
}

void BarbarianMoving::forwardPath() {
  if (arrived()) goTo(nextPathPoint(pathCount, static_cast<int>(path.size()), true));
}

void BarbarianMoving::reversePath() {
  if (arrived()) goTo(nextPathPoint(pathCount, static_cast<int>(path.size()), false));
}

// The step follows the way the walker faces, not the line to the point, so it curves toward a new
// point as it turns. The two stop flags work separately: with only stopMoving set, it turns on the
// spot.
void BarbarianMoving::manageMoving() {
  if (!stopMoving) transform().translate(forwardVec() * (movingSpeed * world().clock().deltaTime()));
  if (!stopRotating)
    if (const SceneObject* target = currentTarget.get()) rotateTowards(target->transform().position());
}

void BarbarianMoving::rotateTowards(Vec3 to) {
  transform().setRotation(
      turnToward(transform().rotation(), to - transform().position(), kTurnRate, world().clock().deltaTime()));
}

void BarbarianMoving::visit(FieldVisitor& v) {
  v.field("movingSpeed", movingSpeed);
  v.field("currentTarget", currentTarget);
  v.field("path", path);
  v.field("stopMoving", stopMoving);
  v.field("stopRotating", stopRotating);
  v.field("pathCount", pathCount);
  v.field("forward", forward);
  v.operation("forwardPath", [this] { forwardPath(); });
  v.operation("reversePath", [this] { reversePath(); });
  v.operation("manageMoving", [this] { manageMoving(); });
}

}  // namespace ds
