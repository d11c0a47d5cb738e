// The physics of a world: its colliders, ray tests against them, rigid bodies stepped with the
// clock's physics step, gravity, and the sweeps behind character bodies. Added to the World by the
// app (world.addSystem(std::make_unique<PhysicsWorld>(world))); components find it themselves.
//
// Ray tests always see where colliders are now, even when game code moved them since the last
// physics step: moved colliders are brought up to date before each test (see RayBatch for loops
// of many tests that move nothing in between).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/RayHit.h"

namespace ds {

class CharacterBody;
class Collider;
class RigidBody;

class PhysicsWorld final : public WorldSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;  // bit i set: layer i is tested
  static constexpr float kMaxRayLength = 1.0e5f;       // longer rays (or infinite ones) are cut here
  static constexpr float kMinMass = 1.0e-7f;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics, or nullptr when the app added none.
  static PhysicsWorld* of(World& world) { return world.system<PhysicsWorld>(); }

  // Acceleration of every body that uses gravity; (0, -9.81, 0) at first.
  Vec3 gravity() const { return gravity_; }
  // A non-finite vector is refused with a log line.
  void setGravity(const Vec3& gravity);

  // The nearest collider on a layer of `layerMask` that the ray from `origin` along `direction`
  // (any length, not zero) enters within `maxDistance`; a hit exactly at maxDistance counts. A ray
  // that starts inside a collider does not hit that one. Bad input (a zero or non-finite vector, a
  // negative length) finds nothing and writes a log line.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kMaxRayLength,
                                uint32_t layerMask = kAllLayers);
  // Every such collider, one hit each, in no particular order (sort by distance if it matters).
  std::vector<RayHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kMaxRayLength,
                                 uint32_t layerMask = kAllLayers);
  // The same into `out` (cleared first), for callers that cast many rays in one frame.
  void raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                  std::vector<RayHit>& out);

  // Ray tests while nothing moves: the colliders are brought up to date once, when the batch
  // opens, instead of before every test. For loops of many tests that move, create and destroy
  // nothing in between, such as the thousands of one-unit probes of a bullet's trajectory
  // prediction; keeping every collider's pose checked would cost more than the probes themselves.
  // Batches nest; ray tests made through the physics world while one is open are batched.
  class RayBatch {
   public:
    explicit RayBatch(PhysicsWorld& physics);
    ~RayBatch();
    RayBatch(const RayBatch&) = delete;
    RayBatch& operator=(const RayBatch&) = delete;

   private:
    PhysicsWorld& physics_;
  };

  // Brings moved, resized, activated or deactivated colliders up to date; ray tests (outside a
  // batch) and character moves do this themselves.
  void syncColliders();
  size_t colliderCount() const;
  size_t bodyCount() const;

  // --- for the physics components -------------------------------------------------------------
  void add(Collider& collider);
  void remove(Collider& collider);
  void add(RigidBody& body);
  void remove(RigidBody& body);
  // Moves a character body by `delta`, sliding along colliders; answers its contact bits.
  uint8_t moveCharacter(CharacterBody& body, const Vec3& delta);

  // Integrates the rigid bodies over one physics step, after the components' physics-step hooks.
  void onPhysicsStep(World& world) override;

 private:
  struct Impl;
  void syncUnlessBatched();

  World& world_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  int batchDepth_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ds
