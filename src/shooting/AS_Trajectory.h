// A bullet's trajectory prediction: the ballistic path from the muzzle, cut into steps of about
// one unit, each probed with a one-unit ray for the first collider that carries a hit receiver.
//
// Two ways to the same answer. predictTrajectoryByProbes() probes every step, up to 6000 ray tests
// in a bullet's first frame. predictTrajectory() bounds the whole path, then blocks of 64 steps,
// from the path's closed form and tests those bounds against the receivers' colliders; it steps
// the path only as far as the last block near one, and casts the very same probe only at steps
// that start within a probe's reach of one. Elsewhere a probe could find nothing, so it finds the
// same receiver at the same point, for a small part of the cost.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/RayHit.h"

namespace ds {

class AS_BulletHiter;
class PhysicsWorld;
class World;

// Every layer but 2: the layers the detections and the probes see.
inline constexpr uint32_t kDetectionLayers = ~(1u << 2);

struct TrajectoryShot {
  Vec3 start{0.0f};
  Vec3 velocity{0.0f};  // at the muzzle; each step lasts 1 / |velocity| seconds
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  Vec3 wind{0.0f};      // acceleration added to the velocity, like gravity
  int steps = 6000;
};

struct TrajectoryHit {
  RayHit hit;                          // the probe's hit on the receiver's collider
  AS_BulletHiter* receiver = nullptr;  // on hit.object
  int step = 0;                        // 1 for the probe from the start point
};

struct TrajectoryResult {
  std::optional<TrajectoryHit> found;
  int probes = 0;  // ray tests cast
};

// One step of the path: the next point, with `velocity` moved on to the end of the step.
Vec3 advanceTrajectory(Vec3 point, Vec3& velocity, const TrajectoryShot& shot, float dt);

// The probe from `from` toward `to`: every collider over exactly one unit on kDetectionLayers, and
// the first of them (in the engine's order) whose object carries a hit receiver.
std::optional<TrajectoryHit> probeTrajectory(PhysicsWorld& physics, Vec3 from, Vec3 to, std::vector<RayHit>& scratch);

// Probes every step until one finds a receiver.
TrajectoryResult predictTrajectoryByProbes(PhysicsWorld& physics, const TrajectoryShot& shot);
// The same answer, probing only where a receiver's collider can be.
TrajectoryResult predictTrajectory(World& world, PhysicsWorld& physics, const TrajectoryShot& shot);

}  // namespace ds
