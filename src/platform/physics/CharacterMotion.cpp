// PhysicsWorld::moveCharacter: a capsule swept along its move and slid along what it meets.
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace ds {
namespace {

constexpr int kMaxSlides = 4;          // a corner takes two; more means it is wedged
constexpr float kMinMove = 1.0e-6f;

struct Sweep final : btCollisionWorld::ConvexResultCallback {
  Sweep(const QueryFilter& f, const Vec3& d) : filter(f), direction(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy) != nullptr; }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = r.m_hitNormalLocal;
    if (!normalInWorldSpace) n = r.m_hitCollisionObject->getWorldTransform().getBasis() * n;
    Vec3 normal = fromBt(n.normalized());
    if (glm::dot(normal, direction) > 0) normal = -normal;  // always facing the capsule
    m_closestHitFraction = r.m_hitFraction;
    hitNormal = normal;
    hit = true;
    return r.m_hitFraction;
  }
  const QueryFilter& filter;
  Vec3 direction;
  Vec3 hitNormal{0.0f};
  bool hit = false;
};

// Pushes a capsule that starts inside colliders out of them along the contact normals.
struct Overlaps final : btCollisionWorld::ContactResultCallback {
  Overlaps(const QueryFilter& f, const btCollisionObject& s) : filter(f), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy) != nullptr; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() >= 0) return 0;
    // The normal points from the second object toward the first.
    const Vec3 n = fromBt(cp.m_normalWorldOnB) * (a->getCollisionObject() == &self ? 1.0f : -1.0f);
    const float depth = -cp.getDistance();
    if (glm::dot(push, n) < depth) push += n * (depth - glm::dot(push, n));
    return 0;
  }
  const QueryFilter& filter;
  const btCollisionObject& self;
  Vec3 push{0.0f};
};

uint8_t classify(const Vec3& normal, float slopeLimit) {
  const float standing = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  if (normal.y >= standing - 1.0e-5f) return CharacterBody::kBelow;
  if (normal.y <= -standing + 1.0e-5f) return CharacterBody::kAbove;
  return CharacterBody::kSides;
}

}  // namespace

uint8_t PhysicsWorld::moveCharacter(CharacterBody& body, const Vec3& delta) {
  Transform& t = body.transform();
  if (!finite(delta)) {
    world_.log().engine("character body on \"" + body.object().name() + "\": refused a non-finite move");
    return CharacterBody::kNone;
  }
  syncColliders();
  const ColliderShape s = scaledShape(body.localShape(), t.lossyScale());
  const float radius = std::max(s.radius, 1.0e-3f);
  const float between = std::max(s.height - 2.0f * radius, 0.0f);
  btCapsuleShape capsule(radius, between);
  const btQuaternion rotation = toBt(t.rotation());
  const Vec3 pivotOffset = t.transformPoint(body.center) - t.position();
  Vec3 at = t.position() + pivotOffset;
  const QueryFilter filter{kAllLayers, &body.object()};  // its own parts never block it
  const float skin = std::clamp(body.skinWidth, 0.0f, radius);
  uint8_t contacts = CharacterBody::kNone;

  // First back out of anything closer than the skin (a body placed inside a wall, or rounding in
  // the last move), so that every sweep starts clear of what it touches.
  {
    btCapsuleShape inflated(radius + skin, between);
    btCollisionObject probe;
    probe.setCollisionShape(&inflated);
    probe.setWorldTransform(btTransform(rotation, toBt(at)));
    Overlaps overlaps(filter, probe);
    impl_->dynamics->contactTest(&probe, overlaps);
    at += overlaps.push;
  }

  Vec3 remaining = delta;
  for (int i = 0; i < kMaxSlides; ++i) {
    const float distance = glm::length(remaining);
    if (distance < kMinMove) break;
    const Vec3 dir = remaining / distance;
    // Cast a skin further than the move: a surface met exactly at the move's end still stops it.
    const float reach = distance + skin;
    Sweep sweep(filter, dir);
    impl_->dynamics->convexSweepTest(&capsule, btTransform(rotation, toBt(at)),
                                     btTransform(rotation, toBt(at + dir * reach)), sweep);
    const float approach = sweep.hit ? -glm::dot(dir, sweep.hitNormal) : 0.0f;
    if (sweep.hit) contacts |= classify(sweep.hitNormal, body.slopeLimit);
    if (!sweep.hit || approach < 1.0e-3f) {
      // Nothing ahead, or a surface alongside the path that the move does not press into.
      at += remaining;
      break;
    }
    // Stop `skin` short of the surface, measured along its normal.
    const float travel = std::clamp(sweep.m_closestHitFraction * reach - skin / approach, 0.0f, distance);
    at += dir * travel;
    remaining -= dir * travel;
    const float into = glm::dot(remaining, sweep.hitNormal);
    if (into < 0) remaining -= sweep.hitNormal * into;  // slide: keep only the part along the surface
  }
  t.setPosition(at - pivotOffset);
  return contacts;
}

}  // namespace ds
