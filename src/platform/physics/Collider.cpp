/*
 * Ties a collider's life to the world's physics system: creation registers it, and the destruction
 * hook or, failing that, the destructor takes it out. Its world box comes from the live transform,
 * without asking the engine.
 */
#include "platform/physics/Collider.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace ds {

Collider::~Collider() {
  // A collider freed without its destruction hook (a component removed outside the runtime).
  if (physics_) physics_->remove(*this);
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  return worldBounds(scaledShape(localShape(), t.lossyScale()), t.transformPoint(center), t.rotation());
}

RigidBody* Collider::attachedBody() const { return object().getInParent<RigidBody>(); }

void Collider::onCreate() {
  if (PhysicsWorld* pw = world().system<PhysicsWorld>()) {
    pw->add(*this);
  } else {
    world().log().engine("collider on \"" + object().name() +
                         "\": the world has no physics, ray tests will not see it");
  }
}

void Collider::onDestroy() {
  // remove() clears `physics_`, so the destructor that runs later finds null and does not remove
  // it twice.
  if (physics_) physics_->remove(*this);
}

void Collider::visitCommon(FieldVisitor& v) {
  v.field("center", center);
  visitEnabled(v, *this);
}

}  // namespace ds
