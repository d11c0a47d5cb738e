// A collider's presence in the physics engine: its shape and collision object, kept at the
// collider's world pose, and a snapshot of what that pose was made from so that a collider that
// has not moved costs one comparison per object in its parent chain.
#pragma once

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/ColliderShape.h"

namespace ds {

class Collider;
class Log;
class SceneObject;

// Collision filter groups: colliders are found by queries only, never paired with each other.
constexpr int kColliderGroup = 1 << 6;
constexpr int kBodyGroup = 1 << 7;

// The engine's shape for a scaled collider shape.
std::unique_ptr<btCollisionShape> makeEngineShape(const ColliderShape& scaled);

struct ColliderProxy {
  explicit ColliderProxy(Collider& c);
  ~ColliderProxy();
  ColliderProxy(const ColliderProxy&) = delete;
  ColliderProxy& operator=(const ColliderProxy&) = delete;

  // Brings the engine's object up to date if the collider moved, changed size, or became seen;
  // adds it to `world` the first time it is seen. A collider that is not seen is left as it is.
  void refresh(btCollisionWorld& world, Log& log);
  // Takes the collider out of `world` if it is there.
  void leave(btCollisionWorld& world);

  Collider* collider;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  bool inWorld = false;

 private:
  // What one object of the parent chain looked like when the pose was made.
  struct Link {
    const SceneObject* object;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  bool unchanged() const;
  void record();
  void rebuildShape(const ColliderShape& scaled);

  std::vector<Link> chain_;
  ColliderShape local_;  // the unscaled shape and centre the pose was made from
  Vec3 center_{0.0f};
  ColliderShape built_;  // the scaled shape `shape` was built from
  bool recorded_ = false;
  bool warned_ = false;
};

}  // namespace ds
