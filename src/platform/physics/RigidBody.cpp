/*
 * Collects what game code asks of a body between physics steps. Linear impulses and velocity
 * changes alter the public velocity fields at once, while forces, accelerations and torque
 * impulses add up in the pending vectors until a step. onCreate registers the body with the
 * world's physics; onDestroy and the destructor both withdraw it.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {

RigidBody::~RigidBody() {
  if (physics_) physics_->remove(*this);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  // The push is dropped, not stored, so none of it appears if the body later stops being
  // kinematic.
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force: pendingForce_ += force; break;
    case ForceMode::Acceleration: pendingAcceleration_ += force; break;
    // With mass 2, an impulse of (4, 0, 0) adds (2, 0, 0) to velocity.
    case ForceMode::Impulse: velocity += force / usableMass(); break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic || freezeRotation) return;
  switch (mode) {
    case ForceMode::Force: pendingTorque_ += torque; break;
    case ForceMode::Acceleration: pendingAngularAcceleration_ += torque; break;
    // The inertia lives with the engine's body: applied at the step, before integration.
    case ForceMode::Impulse: pendingTorqueImpulse_ += torque; break;
    case ForceMode::VelocityChange: angularVelocity += torque; break;
  }
}

float RigidBody::speed() const { return std::sqrt(glm::dot(velocity, velocity)); }

float RigidBody::usableMass() const {
  // An infinite mass would pass the comparison alone, hence isfinite.
  return std::isfinite(mass) && mass >= PhysicsWorld::kMinMass ? mass : PhysicsWorld::kMinMass;
}

void RigidBody::stop() {
  velocity = angularVelocity = Vec3(0.0f);
  // Left in place, these would set the stopped body moving again at the next step.
  pendingForce_ = pendingAcceleration_ = pendingTorque_ = Vec3(0.0f);
  pendingTorqueImpulse_ = pendingAngularAcceleration_ = Vec3(0.0f);
}

void RigidBody::onCreate() {
  if (PhysicsWorld* pw = world().system<PhysicsWorld>()) {
    pw->add(*this);
  } else {
    world().log().engine("rigid body on \"" + object().name() + "\": the world has no physics, it will not move");
  }
}

void RigidBody::onDestroy() {
  if (physics_) physics_->remove(*this);
}

void RigidBody::visit(FieldVisitor& v) {
  v.field("mass", mass);
  v.field("drag", drag);
  v.field("angularDrag", angularDrag);
  v.field("useGravity", useGravity);
  v.field("isKinematic", isKinematic);
  v.field("freezeRotation", freezeRotation);
  v.field("velocity", velocity);
  v.field("angularVelocity", angularVelocity);
  v.operation("stop", [this] { stop(); });
}

}  // namespace ds
