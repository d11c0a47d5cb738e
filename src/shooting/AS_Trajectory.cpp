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
// How far from its start a probe is taken to reach, and how far outside a collider's box a hit is
// taken to be possible: more than the ray test's own tolerances, so that a step passed over could
// never have found anything.
constexpr float kProbeReach = 1.01f;
constexpr float kBoxMargin = 0.1f;
constexpr int kBlockSteps = 64;
// A bound on how far the stepped path (in floats) can stray from its exact curve, per step and per
// unit of distance: a few times the rounding of the three additions each step makes.
constexpr double kDriftPerStep = 4.0e-7;

struct Box {
  Vec3 lo{INFINITY};
  Vec3 hi{-INFINITY};
  bool overlaps(const Box& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
  }
  bool holds(const Vec3& p) const {
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
  }
};

// The stepped path in closed form: point n lies at p0 + a n + b n^2 (a = v dt - w dt^2 / 2,
// b = (g + w) dt^2 / 2), up to the drift of stepping it in floats. Blocks of the path are bounded
// from this without stepping through them, so only the part of the path that comes near a target
// is ever stepped.
class PathCurve {
 public:
  PathCurve(const TrajectoryShot& shot, float dt) : p0_(shot.start) {
    const glm::dvec3 v(shot.velocity), g(shot.gravity), w(shot.wind);
    const double t = dt;
    a_ = v * t - 0.5 * w * t * t;
    b_ = 0.5 * (g + w) * t * t;
    const double n = shot.steps;
    const double stepMax = glm::length(v) * t + n * glm::length(g + w) * t * t + glm::length(g) * t * t;
    farthest_ = glm::length(p0_) + n * stepMax;
    stepMax_ = stepMax;
  }

  // Every point from index `first` to `last` lies in this box, grown by `grow`.
  Box bounds(int first, int last, float grow) const {
    const double drift = kDriftPerStep * last * (farthest_ + last * stepMax_) + 0.01;
    Box box;
    for (int axis = 0; axis < 3; ++axis) {
      double lo = std::min(at(axis, first), at(axis, last));
      double hi = std::max(at(axis, first), at(axis, last));
      if (b_[axis] != 0) {
        const double vertex = -a_[axis] / (2 * b_[axis]);
        if (vertex > first && vertex < last) {
          lo = std::min(lo, at(axis, vertex));
          hi = std::max(hi, at(axis, vertex));
        }
      }
      box.lo[axis] = static_cast<float>(lo - drift - grow);
      box.hi[axis] = static_cast<float>(hi + drift + grow);
    }
    return box;
  }

 private:
  double at(int axis, double n) const { return p0_[axis] + a_[axis] * n + b_[axis] * n * n; }

  glm::dvec3 p0_;
  glm::dvec3 a_{0.0};
  glm::dvec3 b_{0.0};
  double farthest_ = 0;
  double stepMax_ = 0;
};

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

// The boxes near each block of steps, grown by a probe's reach so that a step needs a probe only
// when its start point lies inside one.
struct NearBlocks {
  std::vector<std::vector<Box>> near;  // per block
  int lastStep = -1;                   // the last step that may need a probe
};

NearBlocks nearBlocks(const PathCurve& curve, int steps, const std::vector<Box>& boxes) {
  NearBlocks out;
  const int blocks = (steps + kBlockSteps - 1) / kBlockSteps;
  out.near.resize(static_cast<size_t>(blocks));
  for (int k = 0; k < blocks; ++k) {
    const int first = k * kBlockSteps;
    const int last = std::min(first + kBlockSteps, steps) - 1;
    const Box block = curve.bounds(first, last, kProbeReach);
    for (const Box& box : boxes) {
      if (!box.overlaps(block)) continue;
      out.near[static_cast<size_t>(k)].push_back(
          Box{box.lo - Vec3(kProbeReach), box.hi + Vec3(kProbeReach)});
      out.lastStep = last;
    }
  }
  return out;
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
  const float dt = 1.0f / speed;
  const PathCurve curve(shot, dt);
  const std::vector<Box> boxes = receiverBoxes(world, curve.bounds(0, shot.steps - 1, kProbeReach));
  if (boxes.empty()) return result;
  const NearBlocks blocks = nearBlocks(curve, shot.steps, boxes);

  // The path is stepped exactly as the probing of every step does it, but only as far as the last
  // step near a target, and probed only where a target's box is within a probe's reach.
  std::vector<RayHit> scratch;
  Vec3 p = shot.start;
  Vec3 v = shot.velocity;
  for (int i = 0; i <= blocks.lastStep; ++i) {
    const Vec3 next = advanceTrajectory(p, v, shot, dt);
    const auto& near = blocks.near[static_cast<size_t>(i / kBlockSteps)];
    if (std::any_of(near.begin(), near.end(), [&](const Box& box) { return box.holds(p); })) {
      ++result.probes;
      if (auto found = probeTrajectory(physics, p, next, scratch)) {
        found->step = i + 1;
        result.found = found;
        return result;
      }
    }
    p = next;
  }
  return result;
}

}  // namespace ds
