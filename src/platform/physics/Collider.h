// The base of every collider: a shape on a scene object that ray tests and character bodies see.
// A collider follows its object's world position, rotation and scale, and carries the object's
// layer and tag. Several colliders on one hierarchy (a shark's body and head) make one target
// out of several shapes; each reports itself and its own object when hit.
//
// A collider registers with the world's PhysicsWorld at creation and leaves it when destroyed. It
// is seen only while it is enabled and its object is active in the hierarchy.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/ColliderShape.h"

namespace ds {

class PhysicsWorld;
class RigidBody;
struct ColliderProxy;

class Collider : public Component {
 public:
  // Offset of the shape's centre from the object's origin, in the object's local frame.
  Vec3 center{0.0f};

  ~Collider() override;

  // The shape in the object's local frame, before scaling.
  virtual ColliderShape localShape() const = 0;

  // The world box around the collider as its object stands now.
  Bounds bounds() const;

  // A component of type T on the collider's own object (a hit receiver), or nullptr.
  template <class T>
  T* receiver() const {
    return object().get<T>();
  }
  // The rigid body that moves this collider: on its object or the nearest parent, or nullptr.
  RigidBody* attachedBody() const;
  // Seen by ray tests now: enabled and on an object active in the hierarchy.
  bool seen() const { return isActiveAndEnabled(); }
  // The physics world it is registered with, or nullptr (none in the world).
  PhysicsWorld* physics() const { return physics_; }

  void onCreate() override;
  void onDestroy() override;

 protected:
  // Lists `center` and `enabled`; subclasses add their sizes.
  void visitCommon(FieldVisitor& v);

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  ColliderProxy* proxy_ = nullptr;  // owned by the physics world
};

}  // namespace ds
