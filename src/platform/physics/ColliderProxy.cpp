/*
 * Keeps one engine collision object in step with its collider. refresh() compares the collider's
 * fields and the local transforms up its parent chain with a snapshot; on a difference it takes a
 * new snapshot, scales the shape, rebuilds it only if its dimensions changed, then poses the
 * object and adds it to the world or updates its bounds. Unusable values end that path before the
 * engine's object is touched.
 */
#include "platform/physics/ColliderProxy.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"

namespace ds {
namespace {

// The engine's convex queries lose precision on degenerate shapes; nothing in the game is smaller.
constexpr float kMinDimension = 1.0e-4f;

// Bitwise, so that a NaN read twice counts as unchanged instead of forcing work on every test.
template <class T>
bool same(const T& a, const T& b) {
  // Needs a T without padding bytes. 0.0 and -0.0 count as different, which costs one needless
  // refresh and nothing else.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool finiteShape(const ColliderShape& s) {
  return finite(s.halfExtents) && std::isfinite(s.radius) && std::isfinite(s.height);
}

}  // namespace

std::unique_ptr<btCollisionShape> makeEngineShape(const ColliderShape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      const Vec3 h = glm::max(s.halfExtents, Vec3(kMinDimension));
      return std::make_unique<btBoxShape>(toBt(h));
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.radius, kMinDimension));
    case ShapeKind::Capsule: {
      const float r = std::max(s.radius, kMinDimension);
      // Height 2 with radius 0.5 leaves 1 between the cap centres; height 0.8 would leave -0.2, so
      // it becomes 0 and the capsule is a ball.
      const float between = std::max(s.height - 2.0f * r, 0.0f);  // the engine's height excludes the caps
      switch (s.axis) {
        case CapsuleAxis::X: return std::make_unique<btCapsuleShapeX>(r, between);
        case CapsuleAxis::Y: return std::make_unique<btCapsuleShape>(r, between);
        case CapsuleAxis::Z: return std::make_unique<btCapsuleShapeZ>(r, between);
      }
      break;
    }
  }
  // Reached only by a kind or axis outside the enums, so the caller gets a tiny shape instead of
  // null.
  return std::make_unique<btSphereShape>(kMinDimension);
}

ColliderProxy::ColliderProxy(Collider& c) : collider(&c) {
  // The way back from an engine hit to the collider: QueryFilter::accept() reads this pointer, so
  // the proxy must stay at one address.
  object.setUserPointer(this);
  // Posed by hand; the engine's step never touches it.
  object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  object.setActivationState(DISABLE_SIMULATION);
}

ColliderProxy::~ColliderProxy() = default;

bool ColliderProxy::unchanged() const {
  if (!recorded_) return false;
  const ColliderShape local = collider->localShape();
  if (!same(local.halfExtents, local_.halfExtents) || !same(local.radius, local_.radius) ||
      !same(local.height, local_.height) || local.kind != local_.kind || local.axis != local_.axis ||
      !same(collider->center, center_))
    return false;
  size_t i = 0;
  for (const SceneObject* o = &collider->object(); o; o = o->parent(), ++i) {
    // The chain is now longer than the recorded one, so the object was put under another parent.
    if (i == chain_.size()) return false;
    const Link& link = chain_[i];
    const Transform& t = o->transform();
    if (link.object != o || !same(link.position, t.localPosition()) || !same(link.rotation, t.localRotation()) ||
        !same(link.scale, t.localScale()))
      return false;
  }
  return i == chain_.size();
}

void ColliderProxy::record() {
  chain_.clear();
  for (const SceneObject* o = &collider->object(); o; o = o->parent()) {
    const Transform& t = o->transform();
    // unchanged() compares the object pointer but never follows it, so a link may name an object
    // that is gone.
    chain_.push_back({o, t.localPosition(), t.localRotation(), t.localScale()});
  }
  local_ = collider->localShape();
  center_ = collider->center;
  recorded_ = true;
}

void ColliderProxy::rebuildShape(const ColliderShape& scaled) {
  // The object must not point at a freed shape, even for a moment.
  std::unique_ptr<btCollisionShape> next = makeEngineShape(scaled);
  object.setCollisionShape(next.get());
  shape = std::move(next);
  built_ = scaled;
}

void ColliderProxy::refresh(btCollisionWorld& world, Log& log) {
  // While unseen, the engine's object keeps its old pose and the query filter rejects it. The
  // snapshot stays old too, so changes made meanwhile are found once the collider is seen again.
  if (!collider->seen() || unchanged()) return;
  // Recorded before the checks below, so bad values are examined once and then count as unchanged.
  record();
  const Transform& t = collider->transform();
  const ColliderShape scaled = scaledShape(local_, t.lossyScale());
  const Vec3 origin = t.transformPoint(center_);
  const Quat rotation = t.rotation();
  if (!finite(origin) || !finite(rotation) || !finiteShape(scaled)) {
    // Left where it last was (or out of the tests) until its object is given usable values.
    if (!warned_)
      log.engine("collider on \"" + collider->object().name() +
                 "\" has a non-finite position, rotation or size; ray tests keep its last good pose");
    // Never reset, and shared with the axis message below, so a collider logs at most one of the
    // two, once.
    warned_ = true;
    return;
  }
  if (local_.kind == ShapeKind::Capsule && static_cast<int>(local_.axis) != static_cast<int>(scaled.axis) && !warned_) {
    log.engine("capsule on \"" + collider->object().name() + "\" has no axis " +
               std::to_string(static_cast<int>(local_.axis)) + "; using axis " +
               std::to_string(static_cast<int>(scaled.axis)));
    warned_ = true;
  }
  // A collider that only moved or turned keeps its shape. `built_` means nothing until a first
  // shape exists, hence the null test.
  if (!shape || !(scaled == built_)) rebuildShape(scaled);
  object.setWorldTransform(btTransform(toBt(rotation), toBt(origin)));
  if (inWorld) {
    world.updateSingleAabb(&object);
  } else {
    // The engine works out the bounds on adding, so shape and pose must be set by now. With mask 0
    // the engine's default query filter would skip the object, which is why the query callbacks
    // override needsCollision().
    world.addCollisionObject(&object, kColliderGroup, 0);
    inWorld = true;
  }
}

void ColliderProxy::leave(btCollisionWorld& world) {
  if (inWorld) world.removeCollisionObject(&object);
  inWorld = false;
}

}  // namespace ds
