#include "shooting/AS_Trajectory.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "shooting/AS_BulletHiter.h"

namespace ds {

namespace {

constexpr float kProbeLength = 1.0f;
// How far past its unit length a probe is taken to reach, and how far outside a collider's box a
// hit is taken to be possible: far more than the ray test's own tolerances, so that a step passed
// over could never have found anything.
constexpr float kProbeReach = 1.01f;
constexpr float kBoxMargin = 0.1f;
constexpr int kBlockSteps = 64;

struct Box {
  Vec3 lo{INFINITY};
  Vec3 hi{-INFINITY};
  void add(const Vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool overlaps(const Box& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
  }
};

// Whether the segment from a to b passes through the box (slab test).
bool segmentTouches(const Vec3& a, const Vec3& b, const Box& box) {
  const Vec3 d = b - a;
  float t0 = 0.0f;
  float t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (a[i] < box.lo[i] || a[i] > box.hi[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float ta = (box.lo[i] - a[i]) * inv;
    float tb = (box.hi[i] - a[i]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// The probes of the path: from each point toward the next, one unit (and a little) long.
struct Path {
  std::vector<Vec3> points;  // steps + 1 points
  std::vector<Vec3> reach;   // where the probe from points[i] could reach
  Box bounds;
};

Path tracePath(const TrajectoryShot& shot, float dt) {
  Path path;
  path.points.reserve(static_cast<size_t>(shot.steps) + 1);
  path.reach.reserve(static_cast<size_t>(shot.steps));
  Vec3 p = shot.start;
  Vec3 v = shot.velocity;
  path.points.push_back(p);
  for (int i = 0; i < shot.steps; ++i) {
    const Vec3 next = advanceTrajectory(p, v, shot, dt);
    const Vec3 d = next - p;
    const float len = glm::length(d);
    const Vec3 end = len > 0 ? p + d * (kProbeReach / len) : p;
    path.reach.push_back(end);
    path.bounds.add(p);
    path.bounds.add(end);
    path.points.push_back(next);
    p = next;
  }
  return path;
}

// The colliders a probe could report: seen, on a probed layer, with a receiver on their object.
std::vector<Box> receiverBoxes(World& world, const Box& within) {
  std::vector<Box> boxes;
  world.forEachObject([&](SceneObject& object) {
    if (!object.get<AS_BulletHiter>()) return;
    if (((kDetectionLayers >> object.layer()) & 1u) == 0) return;
    for (const auto& c : object.components()) {
      const auto* collider = dynamic_cast<const Collider*>(c.get());
      if (!collider || !collider->seen()) continue;
      const Bounds b = collider->bounds();
      Box box{b.min() - Vec3(kBoxMargin), b.max() + Vec3(kBoxMargin)};
      if (box.overlaps(within)) boxes.push_back(box);
    }
  });
  return boxes;
}

}  // namespace

// Both predictions step the path through this one function, so they see the very same points.
Vec3 advanceTrajectory(Vec3 point, Vec3& velocity, const TrajectoryShot& shot, float dt) {
  const Vec3 next = point + velocity * dt + (0.5f * shot.gravity) * dt * dt;
  velocity = velocity + shot.gravity * dt + shot.wind * dt;
  return next;
}

std::optional<TrajectoryHit> probeTrajectory(PhysicsWorld& physics, Vec3 from, Vec3 to, std::vector<RayHit>& scratch) {
  physics.raycastAll(from, to - from, kProbeLength, kDetectionLayers, scratch);
  for (const RayHit& hit : scratch)
    if (auto* receiver = hit.object->get<AS_BulletHiter>()) return TrajectoryHit{hit, receiver, 0};
  return std::nullopt;
}

TrajectoryResult predictTrajectoryByProbes(PhysicsWorld& physics, const TrajectoryShot& shot) {
  TrajectoryResult result;
  const float speed = glm::length(shot.velocity);
  if (!(speed > 0) || !std::isfinite(speed)) return result;
  const float dt = 1.0f / speed;
  std::vector<RayHit> scratch;
  Vec3 p = shot.start;
  Vec3 v = shot.velocity;
  for (int i = 1; i <= shot.steps; ++i) {
    const Vec3 next = advanceTrajectory(p, v, shot, dt);
    ++result.probes;
    if (auto found = probeTrajectory(physics, p, next, scratch)) {
      found->step = i;
      result.found = found;
      return result;
    }
    p = next;
  }
  return result;
}

TrajectoryResult predictTrajectory(World& world, PhysicsWorld& physics, const TrajectoryShot& shot) {
  TrajectoryResult result;
  const float speed = glm::length(shot.velocity);
  if (!(speed > 0) || !std::isfinite(speed) || shot.steps <= 0) return result;
  const PhysicsWorld::RayBatch batch(physics);  // nothing moves while the path is probed
  const Path path = tracePath(shot, 1.0f / speed);
  const std::vector<Box> boxes = receiverBoxes(world, path.bounds);
  if (boxes.empty()) return result;

  std::vector<const Box*> near;
  std::vector<RayHit> scratch;
  for (int first = 0; first < shot.steps; first += kBlockSteps) {
    const int last = std::min(first + kBlockSteps, shot.steps);
    Box block;
    for (int i = first; i < last; ++i) {
      block.add(path.points[static_cast<size_t>(i)]);
      block.add(path.reach[static_cast<size_t>(i)]);
    }
    near.clear();
    for (const Box& box : boxes)
      if (box.overlaps(block)) near.push_back(&box);
    if (near.empty()) continue;
    for (int i = first; i < last; ++i) {
      const Vec3& from = path.points[static_cast<size_t>(i)];
      const Vec3& reach = path.reach[static_cast<size_t>(i)];
      if (std::none_of(near.begin(), near.end(), [&](const Box* box) { return segmentTouches(from, reach, *box); }))
        continue;
      ++result.probes;
      if (auto found = probeTrajectory(physics, from, path.points[static_cast<size_t>(i) + 1], scratch)) {
        found->step = i + 1;
        result.found = found;
        return result;
      }
    }
  }
  return result;
}

}  // namespace ds
