/*
 * Answers ray tests and runs the physics step over the registered colliders and bodies. Each
 * component has a proxy owned here and points back at it, and registration, removal and the
 * destructor keep the two sides in agreement. A ray test checks its input, brings the colliders up
 * to date unless a batch is open, then casts through a callback that filters proxies and turns
 * engine hits into RayHit values. A step hands body state to the engine, advances it once and
 * reads the results back.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace ds {
namespace {

// A hit this close beyond the ray's end still counts: the engine drops hits exactly at the end
// and its convex tests are only this precise, so the ray is cast a little longer and cut here.
float endTolerance(float length) { return 1.0e-4f + length * 1.0e-5f; }

// The engine's hit fractions count along `castLength`, so a distance is the fraction times that,
// not times `length`.
struct RayRequest {
  Vec3 from;
  Vec3 direction;     // unit length
  float length;       // as asked
  float castLength;   // as cast
};

// Hits beyond the asked length are dropped; the normal always comes out in world space.
RayHit makeHit(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, const RayRequest& ray,
               Collider& collider) {
  btVector3 n = r.m_hitNormalLocal;
  // The engine may give the normal in the object's own frame. The basis holds rotation only, since
  // scale is built into the shape.
  if (!normalInWorldSpace) n = r.m_collisionObject->getWorldTransform().getBasis() * n;
  Vec3 normal = fromBt(n);
  const float len = glm::length(normal);
  // A zero normal cannot be normalised; facing back along the ray stands in for it.
  normal = len > 0 ? normal / len : -ray.direction;
  const float distance = r.m_hitFraction * ray.castLength;
  return RayHit{&collider, &collider.object(), ray.from + ray.direction * distance, normal, distance};
}

struct NearestHit final : btCollisionWorld::RayResultCallback {
  NearestHit(const QueryFilter& f, const RayRequest& r) : filter(f), ray(r) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy) != nullptr; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The same filter as in needsCollision(), run again because it also yields the collider to
    // report.
    Collider* c = filter.accept(r.m_collisionObject->getBroadphaseHandle());
    if (!c || r.m_hitFraction * ray.castLength > ray.length + endTolerance(ray.length)) return m_closestHitFraction;
    // Lowering the fraction makes the engine pass over anything farther, so each accepted hit
    // replaces a more distant one.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = makeHit(r, normalInWorldSpace, ray, *c);
    return m_closestHitFraction;
  }
  const QueryFilter& filter;
  const RayRequest& ray;
  RayHit hit;
};

struct EveryHit final : btCollisionWorld::RayResultCallback {
  EveryHit(const QueryFilter& f, const RayRequest& r, std::vector<RayHit>& o) : filter(f), ray(r), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accept(proxy) != nullptr; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = filter.accept(r.m_collisionObject->getBroadphaseHandle());
    if (c && r.m_hitFraction * ray.castLength <= ray.length + endTolerance(ray.length)) {
      m_collisionObject = r.m_collisionObject;
      // Hits are stored in the order the engine finds them; nothing here sorts them by distance.
      out.push_back(makeHit(r, normalInWorldSpace, ray, *c));
    }
    return m_closestHitFraction;  // stays 1: every collider along the ray is reported
  }
  const QueryFilter& filter;
  const RayRequest& ray;
  std::vector<RayHit>& out;
};

}  // namespace

PhysicsWorld::Impl::Impl() {
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
  // Colliders are posed and bounded by hand (only those that moved); nothing else needs bounds.
  dynamics->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // The engine's world holds bare pointers to the proxies' objects, so it is emptied while they
  // still exist.
  for (auto& b : bodies) b->leave(*dynamics);
  for (auto& c : colliders) c->leave(*dynamics);
}

Collider* QueryFilter::accept(const btBroadphaseProxy* proxy) const {
  if (!proxy) return nullptr;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* cp = static_cast<const ColliderProxy*>(object->getUserPointer());
  if (!cp) return nullptr;  // a rigid body's own engine object
  Collider* c = cp->collider;
  // Read at query time, so a change of layer or enabled state counts at once, without a sync. A
  // mask of binary 101 accepts layers 0 and 2.
  if (!c->seen() || ((layerMask >> c->object().layer()) & 1u) == 0) return nullptr;
  // Walks up from the collider's object, so the excluded object's whole hierarchy is skipped, not
  // just its own colliders.
  if (excludedRoot) {
    for (const SceneObject* o = &c->object(); o; o = o->parent())
      if (o == excludedRoot) return nullptr;
  }
  return c;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  impl_->dynamics->setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the system must not call back into it.
  for (auto& c : impl_->colliders) {
    // With null here, a collider destroyed later skips its call to remove().
    c->collider->physics_ = nullptr;
    c->collider->proxy_ = nullptr;
  }
  for (auto& b : impl_->bodies) {
    b->body->physics_ = nullptr;
    b->body->proxy_ = nullptr;
  }
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
  // A refused value leaves the previous gravity in force.
  if (!finite(gravity)) {
    world_.log().engine("physics: refused a non-finite gravity");
    return;
  }
  gravity_ = gravity;
  impl_->dynamics->setGravity(toBt(gravity));
}

// --- registration ------------------------------------------------------------------------------

void PhysicsWorld::add(Collider& collider) {
  // The first registration wins; a second proxy would make one collider show up twice in a ray
  // test.
  if (collider.physics_) return;
  auto proxy = std::make_unique<ColliderProxy>(collider);
  collider.physics_ = this;
  collider.proxy_ = proxy.get();
  // Enters the engine now only if the collider is seen and its values are usable; otherwise a
  // later sync tries again.
  proxy->refresh(*impl_->dynamics, world_.log());
  impl_->colliders.push_back(std::move(proxy));
}

void PhysicsWorld::remove(Collider& collider) {
  if (collider.physics_ != this) return;
  auto& list = impl_->colliders;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == collider.proxy_; });
  if (it != list.end()) {
    (*it)->leave(*impl_->dynamics);
    // Order does not matter: the last one takes the freed place.
    std::swap(*it, list.back());
    // Frees the proxy, which must have left the engine's world by then.
    list.pop_back();
  }
  collider.physics_ = nullptr;
  collider.proxy_ = nullptr;
}

// Nothing is refreshed here, unlike for a collider: each step decides anew whether the body is
// simulated.
void PhysicsWorld::add(RigidBody& body) {
  if (body.physics_) return;
  auto proxy = std::make_unique<BodyProxy>(body);
  body.physics_ = this;
  body.proxy_ = proxy.get();
  impl_->bodies.push_back(std::move(proxy));
}

void PhysicsWorld::remove(RigidBody& body) {
  if (body.physics_ != this) return;
  auto& list = impl_->bodies;
  // Bodies keep their order, so that a step integrates them in a repeatable order.
  std::erase_if(list, [&](const auto& p) {
    if (p.get() != body.proxy_) return false;
    p->leave(*impl_->dynamics);
    return true;
  });
  body.physics_ = nullptr;
  body.proxy_ = nullptr;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::syncColliders() {
  // Visits each registered collider; one that has not changed returns after its snapshot
  // comparison.
  for (auto& c : impl_->colliders) c->refresh(*impl_->dynamics, world_.log());
}

void PhysicsWorld::syncUnlessBatched() {
  if (batchDepth_ == 0) syncColliders();
}

// Syncs once, then keeps the depth above zero so that ray tests skip their own sync. A collider
// moved during the batch is tested at its old pose until something else syncs, such as a nested
// batch or a character move. A count rather than a flag lets batches nest.
PhysicsWorld::RayBatch::RayBatch(PhysicsWorld& physics) : physics_(physics) {
  physics_.syncColliders();
  ++physics_.batchDepth_;
}

// Writes to the physics world, so a batch must end before that world does.
PhysicsWorld::RayBatch::~RayBatch() { --physics_.batchDepth_; }

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::onPhysicsStep(World& world) {
  const float dt = world.clock().deltaTime();
  // Written as a negation so that a NaN time is turned away as well as zero and negative ones.
  if (!(dt > 0)) return;
  btDiscreteDynamicsWorld& dyn = *impl_->dynamics;
  // All bodies are brought up to date before the one step, so the engine moves them together from
  // the same moment.
  for (auto& b : impl_->bodies) {
    if (b->simulated()) {
      b->push(dyn, gravity_, dt, world_.log());
    } else {
      b->leave(dyn);
    }
  }
  dyn.stepSimulation(dt, 0);  // no sub-steps: exactly one step of the clock's length
  // Asks `inWorld` rather than simulated(), because only bodies the engine held during the step
  // have results to read.
  for (auto& b : impl_->bodies)
    if (b->inWorld) b->pull();
}

// --- ray tests ---------------------------------------------------------------------------------

namespace {

// A usable ray, or a log line and nothing.
std::optional<RayRequest> request(const Vec3& origin, const Vec3& direction, float maxDistance, Log& log) {
  const float len = glm::length(direction);
  // NaN needs its own test because `NaN < 0` is false. An infinite `maxDistance` passes and is cut
  // to kMaxRayLength below.
  if (!finite(origin) || !finite(direction) || !(len > 1.0e-12f) || std::isnan(maxDistance) || maxDistance < 0) {
    log.engine("physics: ray test with a bad origin, direction or length; no hits");
    return std::nullopt;
  }
  const float length = std::min(maxDistance, PhysicsWorld::kMaxRayLength);
  // For length 100 the tolerance is 0.0001 + 0.001 = 0.0011: the ray is cast to 100.0022 and hits
  // up to 100.0011 count.
  return RayRequest{origin, direction / len, length, length + 2.0f * endTolerance(length)};
}

}  // namespace

std::optional<RayHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            uint32_t layerMask) {
  const auto ray = request(origin, direction, maxDistance, world_.log());
  if (!ray) return std::nullopt;
  syncUnlessBatched();
  const QueryFilter filter{layerMask};
  // The callback keeps references to `filter` and the request, so both must be locals that outlive
  // the cast.
  NearestHit callback(filter, *ray);
  impl_->dynamics->rayTest(toBt(ray->from), toBt(ray->from + ray->direction * ray->castLength), callback);
  if (!callback.hit.collider) return std::nullopt;
  return callback.hit;
}

std::vector<RayHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             uint32_t layerMask) {
  std::vector<RayHit> out;
  raycastAll(origin, direction, maxDistance, layerMask, out);
  return out;
}

void PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                              std::vector<RayHit>& out) {
  // Cleared before the check, so a refused ray does not leave the last call's hits behind. The
  // vector keeps its storage, which spares a caller that reuses it new allocations.
  out.clear();
  const auto ray = request(origin, direction, maxDistance, world_.log());
  if (!ray) return;
  syncUnlessBatched();
  const QueryFilter filter{layerMask};
  EveryHit callback(filter, *ray, out);
  impl_->dynamics->rayTest(toBt(ray->from), toBt(ray->from + ray->direction * ray->castLength), callback);
}

}  // namespace ds
