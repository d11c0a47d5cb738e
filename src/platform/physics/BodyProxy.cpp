#include "platform/physics/BodyProxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderProxy.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace ds {
namespace {

template <class T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A step's drag: the fraction of speed kept. A drag beyond one step's worth stops the body and
// never sends it back; a negative one, or one that is not a number, does nothing.
float kept(float drag, float dt) { return drag > 0 ? std::max(1.0f - drag * dt, 0.0f) : 1.0f; }

}  // namespace

BodyProxy::BodyProxy(RigidBody& b) : body(&b) {
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, btVector3(0.4f, 0.4f, 0.4f));
  info.m_linearDamping = 0;  // drag is applied by hand, in the game's own units
  info.m_angularDamping = 0;
  engineBody = std::make_unique<btRigidBody>(info);
  // A body that sleeps when slow would ignore the next force.
  engineBody->setActivationState(DISABLE_DEACTIVATION);
  engineBody->setCollisionFlags(engineBody->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

BodyProxy::~BodyProxy() = default;

bool BodyProxy::simulated() const { return !body->isKinematic && body->object().activeInHierarchy(); }

void BodyProxy::warnOnce(Warning w, Log& log, const std::string& what) {
  if (warned_ & w) return;
  warned_ |= w;
  log.engine("rigid body on \"" + body->object().name() + "\" " + what);
}

void BodyProxy::updateMass(Log& log) {
  const float m = body->usableMass();
  if (m != body->mass) warnOnce(kMass, log, "has mass " + std::to_string(body->mass) + "; using " + std::to_string(m));
  if (m == mass_) return;
  mass_ = m;
  // Inertia from the body's own collider when it has one, else from a ball of half a unit.
  btVector3 inertia;
  if (const Collider* c = body->object().get<Collider>()) {
    makeEngineShape(scaledShape(c->localShape(), c->transform().lossyScale()))->calculateLocalInertia(m, inertia);
  } else {
    shape.calculateLocalInertia(m, inertia);
  }
  engineBody->setMassProps(m, inertia);
  engineBody->updateInertiaTensor();
}

void BodyProxy::place(Log& log) {
  const Transform& t = body->transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  if (placed_ && same(position, writtenPosition_) && same(rotation, writtenRotation_)) return;
  if (finite(position) && finite(rotation)) {
    engineBody->setWorldTransform(btTransform(toBt(rotation), toBt(position)));
  } else {
    // The step then puts the object back where the body last was (at the origin if nowhere yet).
    warnOnce(kPose, log, "was given a non-finite position or rotation; it stays where it was");
    if (!placed_) engineBody->setWorldTransform(btTransform::getIdentity());
  }
  placed_ = true;
}

void BodyProxy::push(btDiscreteDynamicsWorld& world, const Vec3& gravity, float dt, Log& log) {
  RigidBody& b = *body;
  if (!inWorld) {
    world.addRigidBody(engineBody.get(), kBodyGroup, 0);
    inWorld = true;
    placed_ = false;
  }
  updateMass(log);
  place(log);
  if (!finite(b.velocity) || !finite(b.angularVelocity) || !finite(b.pendingForce_) || !finite(b.pendingTorque_) ||
      !finite(b.pendingAcceleration_) || !finite(b.pendingTorqueImpulse_) || !finite(b.pendingAngularAcceleration_)) {
    warnOnce(kMotion, log, "has a non-finite velocity or force; stopped");
    b.stop();
  }
  if (std::isnan(b.drag) || std::isnan(b.angularDrag) || b.drag < 0 || b.angularDrag < 0)
    warnOnce(kDrag, log, "has a negative drag or one that is not a number; no drag");

  engineBody->setFlags(b.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  engineBody->setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
  const float turn = b.freezeRotation ? 0.0f : 1.0f;
  engineBody->setAngularFactor(btVector3(turn, turn, turn));

  b.velocity = b.velocity * kept(b.drag, dt) + b.pendingAcceleration_ * dt;
  b.angularVelocity = b.freezeRotation ? Vec3(0.0f)
                                       : b.angularVelocity * kept(b.angularDrag, dt) + b.pendingAngularAcceleration_ * dt;
  engineBody->setLinearVelocity(toBt(b.velocity));
  engineBody->setAngularVelocity(toBt(b.angularVelocity));
  engineBody->clearForces();
  engineBody->applyCentralForce(toBt(b.pendingForce_));
  if (!b.freezeRotation) {
    engineBody->applyTorque(toBt(b.pendingTorque_));
    engineBody->applyTorqueImpulse(toBt(b.pendingTorqueImpulse_));
  }
  b.pendingForce_ = b.pendingAcceleration_ = b.pendingTorque_ = Vec3(0.0f);
  b.pendingTorqueImpulse_ = b.pendingAngularAcceleration_ = Vec3(0.0f);
}

void BodyProxy::pull() {
  RigidBody& b = *body;
  b.velocity = fromBt(engineBody->getLinearVelocity());
  b.angularVelocity = fromBt(engineBody->getAngularVelocity());
  const btTransform& pose = engineBody->getWorldTransform();
  Transform& t = b.transform();
  t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
  // Read back rather than keep the engine's values: the parent chain may round them.
  writtenPosition_ = t.position();
  writtenRotation_ = t.rotation();
}

void BodyProxy::leave(btDiscreteDynamicsWorld& world) {
  if (inWorld) world.removeRigidBody(engineBody.get());
  inWorld = false;
}

}  // namespace ds
