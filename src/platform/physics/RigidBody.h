// A rigid body: an object moved by velocity, gravity and forces at each physics step. After every
// step the object's position and rotation are the body's; a move made by game code between steps
// (a teleport, a turn to face the velocity) is taken over by the body at the start of the next.
//
// Bodies fly through colliders: what a flying object hits is found by ray tests along its path,
// as the game's bullets do. A body's fields are its state and may be read and set at any time.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class PhysicsWorld;
struct BodyProxy;

// How addForce and addTorque read their vector.
enum class ForceMode {
  Force,           // mass × acceleration, applied over the next step
  Acceleration,    // applied over the next step whatever the mass
  Impulse,         // a change of momentum, at once
  VelocityChange,  // a change of velocity, at once whatever the mass
};

class RigidBody final : public Component {
  DS_COMPONENT(RigidBody)

 public:
  float mass = 1.0f;            // below 1e-7 (or not finite) reads as 1e-7, with a log line
  float drag = 0.0f;            // each step, velocity × (1 − drag × step), not below 0
  float angularDrag = 0.05f;    // the same for angular velocity
  bool useGravity = true;
  bool isKinematic = false;     // not moved by physics; follows its transform
  bool freezeRotation = false;  // forces and torques never turn it
  Vec3 velocity{0.0f};          // units per second, in the world
  Vec3 angularVelocity{0.0f};   // radians per second about world axes

  ~RigidBody() override;

  // Adds to the body's motion (see ForceMode); a kinematic body ignores it.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Adds turning about world axes (torque in mass units × radians per second²).
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // The length of velocity.
  float speed() const;
  // The mass physics works with: `mass`, or 1e-7 when that is smaller or not a number.
  float usableMass() const;
  // Sets velocity and angular velocity to zero and drops forces not yet applied.
  void stop();

  void onCreate() override;
  void onDestroy() override;
  // Fields: mass, drag, angularDrag, useGravity, isKinematic, freezeRotation, velocity,
  // angularVelocity; operation stop.
  void visit(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  friend struct BodyProxy;
  // Forces waiting for the next step, in the world frame.
  Vec3 pendingForce_{0.0f};
  Vec3 pendingAcceleration_{0.0f};
  Vec3 pendingTorque_{0.0f};
  Vec3 pendingTorqueImpulse_{0.0f};
  Vec3 pendingAngularAcceleration_{0.0f};
  PhysicsWorld* physics_ = nullptr;
  BodyProxy* proxy_ = nullptr;  // owned by the physics world
};

}  // namespace ds
