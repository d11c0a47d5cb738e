// A rigid body's presence in the physics engine. Before each step the component's state (and any
// move game code made to its object) goes into the engine's body; after the step the body's
// motion comes back into the component and its object's transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "platform/math/Math.h"

namespace ds {

class Log;
class RigidBody;

struct BodyProxy {
  explicit BodyProxy(RigidBody& b);
  ~BodyProxy();
  BodyProxy(const BodyProxy&) = delete;
  BodyProxy& operator=(const BodyProxy&) = delete;

  // Whether the engine should integrate it this step: dynamic, on an active object.
  bool simulated() const;
  // Hands the component's state to the engine for a step of `dt` seconds under `gravity`.
  void push(btDiscreteDynamicsWorld& world, const Vec3& gravity, float dt, Log& log);
  // Takes the stepped motion back into the component and its object.
  void pull();
  // Takes it out of the engine's world if it is there.
  void leave(btDiscreteDynamicsWorld& world);

  RigidBody* body;
  btSphereShape shape{0.5f};  // never collides; gives bodies without a collider their inertia
  std::unique_ptr<btRigidBody> engineBody;
  bool inWorld = false;

 private:
  // Each kind of bad value is reported once per body.
  enum Warning : uint8_t { kMass = 1, kPose = 2, kMotion = 4, kDrag = 8 };
  void warnOnce(Warning w, Log& log, const std::string& what);
  void updateMass(Log& log);
  // Takes over a move that game code made to the object since the last step.
  void place(Log& log);

  float mass_ = -1.0f;        // the mass the engine's body was given
  Vec3 writtenPosition_{0.0f};  // where the last pull put the object, to notice moves by game code
  Quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool placed_ = false;
  uint8_t warned_ = 0;
};

}  // namespace ds
