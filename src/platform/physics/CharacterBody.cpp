/*
 * Moves an upright capsule on request. The physics world works out the slide and sets the object's
 * position; the contact bits and velocity kept here describe that last move.
 */
#include "platform/physics/CharacterBody.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {

ColliderShape CharacterBody::localShape() const {
  return ColliderShape{.kind = ShapeKind::Capsule, .radius = radius, .height = height, .axis = CapsuleAxis::Y};
}

uint8_t CharacterBody::move(const Vec3& delta) {
  const Vec3 start = transform().position();
  if (PhysicsWorld* pw = physics()) {
    contacts_ = pw->moveCharacter(*this, delta);
  } else {
    transform().setPosition(start + delta);
    contacts_ = kNone;
  }
  const Clock& clock = world().clock();
  const float dt = clock.deltaTime();
  // Measured from where the object ended up, not from `delta`, so a blocked move reads slower: 0.1
  // units gained in 0.02 s gives 5 units per second.
  velocity_ = dt > 0 ? (transform().position() - start) / dt : Vec3(0.0f);
  return contacts_;
}

void CharacterBody::visit(FieldVisitor& v) {
  v.field("radius", radius);
  v.field("height", height);
  v.field("slopeLimit", slopeLimit);
  v.field("skinWidth", skinWidth);
  visitCommon(v);
  v.readOnly("isGrounded", [this] { return isGrounded(); });
  v.readOnly("velocity", [this] { return velocity_; });
}

}  // namespace ds
