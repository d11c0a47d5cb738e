/*
 * Carries one bullet from creation to removal. onCreate must run before onStart, since it fixes
 * the muzzle position and finds the body and the preset that the start uses. The start casts the
 * first hit ray and searches for a target only when that ray resolves nothing; from then on each
 * physics step steers, casts a hit ray over the path behind and looks ahead. Hits go from
 * keptHits, which filters and sorts them, to resolveHit, whose flags and count decide whether
 * later steps still detect, resolve or finish the bullet.
 */
#include "shooting/AS_Bullet.h"

#include <algorithm>
#include <cmath>

#include "creatures/SurviveShark.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/AS_ActionPreset.h"
#include "shooting/AS_BulletHiter.h"
#include "shooting/AS_Trajectory.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/PersistentKeys.h"

namespace ds {

namespace {

constexpr int kSurviveScene = 2;
constexpr float kMinDetectionDot = 0.5f;  // hits more than 60 degrees off the line of fire are dropped

bool tagged(const SceneObject& object, const std::vector<std::string>& tags) {
  return std::find(tags.begin(), tags.end(), object.tag()) != tags.end();
}

// Only a stored 1 counts as unlocked; without prefs the answer is false, and hits on anything but
// a Survive shark cost lives.
bool powerGunUnlocked(World& world) { return world.hasPrefs() && world.prefs().getInt(keys::Usedcoins) == 1; }

}  // namespace

AS_ActionPreset* AS_Bullet::actionPreset() const { return actionPreset_.get(); }

// --- creation and start ----------------------------------------------------------------------------

void AS_Bullet::onCreate() {
  rigidBodyComp_ = ref(get<RigidBody>());
  targetLocked_.reset();
  initialPosition_ = transform().position();
  actioncam_ = GameManager::instance.read(&GameManager::actionCamera);
  if (AS_ActionCamera* camera = actioncam_.get()) {
    actionPreset_ = ref(camera->GetPresets());
    // The preset hears of the shot before onStart sets the direction, velocity and pointShoot, so
    // Shoot cannot rely on those.
    if (AS_ActionPreset* preset = actionPreset_.get()) preset->Shoot(object());
  }
  if (auto* renderer = object().getInChildren<MeshRenderer>()) renderer->setEnabled(true);
}

void AS_Bullet::onStart() {
  if (auto* source = get<AudioSource>()) source->volume = 0;  // the bullet makes no sound of its own
  initialDirection_ = transform().forward();
  initialVelocity_ = initialDirection_ * MuzzleVelocity;
  pointShoot = latestPosition_ = transform().position();
  RigidBody* body = rigidBodyComp_.get();
  if (body) {
    // The prediction steps the path with gravity and wind alone, so drag here would pull the real
    // flight off the predicted one.
    body->mass = 1;
    body->drag = 0;
    body->angularDrag = 0;
  } else {
    world().log().error("bullet " + object().name() + ": no rigid body, it will not fly");
  }
  hited_ = firsthited_ = destroyed_ = false;

  if (!RayShoot(true)) {
    if (body && body->useGravity)
      trajectoryPrediction();
    else
      straightFirstDetection();
  }
  world().destroy(object(), LifeTime);
  if (body) body->velocity = initialVelocity_;
  if (glm::dot(initialVelocity_, initialVelocity_) > 0) transform().setForward(initialVelocity_);
}

// --- flight --------------------------------------------------------------------------------------------

void AS_Bullet::onFrame() {
  // Distance covered since the last physics step ended, used as the next running ray's length: at
  // 790 units per second and steps of 0.02 seconds, about 15.8 units.
  runningmMagnitude_ = glm::length(transform().position() - latestPosition_);
  if (runningmMagnitude_ == 0) runningmMagnitude_ = 0.2f;
}

// Steering comes first because hitRay takes its direction from the velocity set here. The position
// is stored last, so that onFrame measures from the end of this step.
void AS_Bullet::onPhysicsStep() {
  RigidBody* body = rigidBodyComp_.get();
  if (body) {
    if (SceneObject* target = targetLocked_.get(); target && Homing) {
      const Vec3 toAim = target->transform().position() + targetLockedOffset_ - transform().position();
      // Homing resets the speed to MuzzleVelocity each step, which discards what gravity added; a
      // bullet exactly at the aim point keeps its velocity, since a zero vector has no direction.
      if (glm::dot(toAim, toAim) > 0) body->velocity = glm::normalize(toAim) * MuzzleVelocity;
    }
    body->velocity += WindSpeed * world().clock().deltaTime();
    if (glm::dot(body->velocity, body->velocity) > 0) transform().setForward(body->velocity);
  }
  // A finished bullet keeps flying until it is removed, but resolves and reports nothing more from
  // here.
  if (!destroyed_) {
    RayShoot(false);
    if (!hited_) runningDetection();
  }
  latestPosition_ = transform().position();
}

// --- hit rays ------------------------------------------------------------------------------------------

AS_Bullet::HitRay AS_Bullet::hitRay(bool first) const {
  // The first ray looks forward from the muzzle. The running one ends at the bullet and starts
  // behind it: at z = 100 after 15.8 units along z, it covers 84.2 to 100, so a thin target
  // crossed between two steps is still met.
  if (first) return HitRay{initialPosition_, initialDirection_, std::max(FirstRaylength, kMinRayLength)};
  const RigidBody* body = rigidBodyComp_.get();
  Vec3 direction = body ? body->velocity : Vec3(0.0f);
  direction = glm::dot(direction, direction) > 0 ? glm::normalize(direction) : transform().forward();
  const float length = std::max(runningmMagnitude_, kMinRayLength);
  return HitRay{transform().position() - direction * length, direction, length};
}

void AS_Bullet::drawRay(const HitRay& ray) {
  if (!lineRenderer) return;
  SceneObject& line = world().instantiate(*lineRenderer, ray.origin, Quat(1, 0, 0, 0));
  LineRenderer* renderer = line.get<LineRenderer>();
  if (!renderer) renderer = &line.add<LineRenderer>();
  renderer->useWorldSpace = true;
  renderer->setPositions({ray.origin, ray.origin + ray.direction * ray.length});
  world().destroy(line, kDebugLineSeconds);
}

bool AS_Bullet::ignored(const RayHit& hit) const {
  return !hit.collider || tagged(*hit.object, IgnoreTag) || hit.object == &object();
}

// Hits ahead of the muzzle that this bullet has not resolved yet, nearest to the muzzle first;
// each collider is resolved at most once per bullet.
std::vector<RayHit> AS_Bullet::keptHits(const std::vector<RayHit>& hits) {
  struct CastHit {
    size_t index;
    float distance;
  };
  std::vector<CastHit> kept;
  for (size_t i = 0; i < hits.size(); ++i) {
    const RayHit& hit = hits[i];
    if (ignored(hit)) continue;
    const Vec3 fromMuzzle = hit.point - initialPosition_;
    // A hit at the muzzle itself has no direction to normalize; the negated comparison also drops
    // a distance that is not a number.
    if (!(glm::dot(fromMuzzle, fromMuzzle) > 0)) continue;
    // Measured from the muzzle against the launch direction, not the current heading: 10 units
    // ahead and 10 aside gives 0.71 and is kept, 10 ahead and 20 aside gives 0.45 and is dropped.
    if (!(glm::dot(glm::normalize(fromMuzzle), initialDirection_) > kMinDetectionDot)) continue;
    const auto seen = std::find_if(hittedList_.begin(), hittedList_.end(),
                                   [&](const Ref<Collider>& c) { return c.get() == hit.collider; });
    if (seen != hittedList_.end()) continue;
    // Recorded only after the checks above, so a collider dropped by them can still count on a
    // later ray.
    hittedList_.push_back(ref(hit.collider));
    kept.push_back({i, glm::length(fromMuzzle)});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const CastHit& a, const CastHit& b) { return a.distance < b.distance; });
  std::vector<RayHit> out;
  out.reserve(kept.size());
  for (const CastHit& k : kept) out.push_back(hits[k.index]);
  return out;
}

bool AS_Bullet::RayShoot(bool first) {
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (!physics) return false;
  const HitRay ray = hitRay(first);
  drawRay(ray);
  // The conversion to unsigned keeps the bits of the negative constant, which serve as the layer
  // mask.
  const std::vector<RayHit> hits =
      keptHits(physics->raycastAll(ray.origin, ray.direction, ray.length, static_cast<uint32_t>(ignoreWalkThru)));
  bool resolved = false;
  // Every kept hit is resolved, even after one of them has finished the bullet: a ray through two
  // sharks kills both.
  for (const RayHit& hit : hits) {
    if (hitcount_ >= HitCountMax) break;
    resolveHit(hit, ray, first);
    resolved = true;
  }
  // Checked after the loop, so the preset hears of the end after the hits of this ray;
  // onPhysicsStep casts no more rays from then on.
  if (destroyed_) {
    if (AS_ActionPreset* preset = actionPreset_.get()) preset->OnBulletDestroy();
    world().destroy(object(), DestroyDuration);
  }
  return resolved;
}

// In Survive the bullet itself kills: a Survive shark dies, anything else costs a life at once.
void AS_Bullet::applySurviveRule(SceneObject& root) {
  GameUI* ui = GameUI::instance.get();
  // The tag is read on the root, so a hit on a part counts for the whole shark.
  if (root.compareTag("Survive")) {
    if (auto* shark = root.get<SurviveShark>()) shark->sharkDie();
    if (ui) ui->hitted = true;
    if (SoundManager* sound = SoundManager::instance.get()) sound->makeSharkDeadSound();
  } else if (!powerGunUnlocked(world())) {
    if (ui) ui->loseLife();
  }
}

void AS_Bullet::resolveHit(const RayHit& hit, const HitRay& ray, bool first) {
  (first ? firsthited_ : hited_) = true;
  targetLocked_.reset();
  if (RigidBody* pushed = hit.collider->attachedBody())
    pushed->addForce(ray.direction * static_cast<float>(HitForce));
  AS_BulletHiter* receiver = hit.object->get<AS_BulletHiter>();
  if (scene().buildIndex() == kSurviveScene) applySurviveRule(*hit.object->root());

  const Quat facing = hit.object->transform().rotation();
  SceneObject* impact = nullptr;
  SceneObject* flow = nullptr;
  double impactLife = kImpactLifeSeconds;
  double flowLife = 0;
  // A receiver's own effects and OnHit need an earlier TargetDetected report. The first ray runs
  // before one can happen, so a target it meets gets the bullet's own effect and the messages
  // below, but no TargetHited.
  if (!receiver || !targetdetected_) {
    if (ParticleHit) impact = &world().instantiate(*ParticleHit, hit.point, facing);
  } else {
    if (receiver->ParticleHit) impact = &world().instantiate(*receiver->ParticleHit, hit.point, facing);
    if (receiver->ParticleFlow)
      flow = &world().instantiate(*receiver->ParticleFlow, transform().position(), facing, &object());
    impactLife = receiver->ParticleLifeTime;
    flowLife = receiver->ParticleParticleFlowLifeTime;
    if (AS_ActionPreset* preset = actionPreset_.get()) preset->TargetHited(*this, *receiver, hit.point);
    receiver->OnHit(hit, *this);
  }

  // Goes out for each hit resolved, receiver or not, with the bullet's plain Damage; a part's
  // multiplier applies only through OnHit.
  sendMessageUpwards(*hit.object, DamageMethodName, Value(static_cast<float>(Damage)));
  sendMessageUpwards(object(), DoHitMethodName);

  if (impact) {
    impact->transform().setForward(hit.normal);
    if (ParticleSticky) impact->setParent(hit.object, true);
    world().destroy(*impact, impactLife);
  }
  if (flow) world().destroy(*flow, flowLife);

  hitcount_ += 1;
  // The count is raised before this test: with DestroyWhenHit off and HitCountMax 10, the tenth
  // hit finishes the bullet.
  if (DestroyWhenHit || hitcount_ >= HitCountMax || tagged(*hit.object, DestroyerTag)) destroyed_ = true;
}

// --- detection -----------------------------------------------------------------------------------------

// The target about to be reached, 70 units ahead: the camera slows down for it and homing ends.
void AS_Bullet::runningDetection() {
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (!physics) return;
  for (const RayHit& hit :
       physics->raycastAll(transform().position(), transform().forward(), RunningRaylength, kDetectionLayers)) {
    if (ignored(hit)) continue;
    AS_BulletHiter* receiver = hit.object->get<AS_BulletHiter>();
    if (!receiver) continue;
    AS_ActionPreset* preset = actionPreset_.get();
    // Reports at most once per bullet. Without a preset targetdetected_ stays false, and
    // resolveHit then treats receivers like other objects.
    if (preset && !firsthited_ && !targetdetected_) {
      preset->TargetDetected(*this, *receiver, hit.point);
      targetdetected_ = true;
      targetLocked_.reset();
    }
    return;
  }
}

// With no gravity the bullet flies straight: every target on the line reports, none is locked.
void AS_Bullet::straightFirstDetection() {
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (!physics) return;
  for (const RayHit& hit :
       physics->raycastAll(transform().position(), transform().forward(), DetectorLength, kDetectionLayers)) {
    if (ignored(hit)) continue;
    AS_BulletHiter* receiver = hit.object->get<AS_BulletHiter>();
    if (!receiver) continue;
    AS_ActionPreset* preset = actionPreset_.get();
    if (preset && !firsthited_) preset->FirstDetected(*this, *receiver, hit.point);
  }
}

// The first target on the falling path is locked: homing then aims at the predicted impact point,
// which moves with the target.
void AS_Bullet::trajectoryPrediction() {
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (!physics) return;
  TrajectoryShot shot;
  shot.start = initialPosition_;
  shot.velocity = initialVelocity_;
  shot.gravity = physics->gravity();
  shot.wind = WindSpeed;
  // A path of ten million units leaves any sea; a bad length predicts nothing.
  shot.steps = std::isfinite(DetectorLength) ? static_cast<int>(std::clamp(DetectorLength, 0.0f, 1.0e7f)) : 0;
  // A step lasts 1/speed seconds, about one unit of path at launch: DetectorLength 6000 at 790
  // units per second makes 6000 steps, some 7.6 seconds of flight.
  const TrajectoryResult result = predictTrajectory(world(), *physics, shot);
  if (!result.found) return;
  const TrajectoryHit& found = *result.found;
  targetLocked_ = ref(found.hit.object);
  // Kept as an offset in world axes: a target at (0, 0, 100) and a hit point at (0, 2, 99) give
  // (0, 2, -1), so when the target moves to (5, 0, 100) the aim becomes (5, 2, 99).
  targetLockedOffset_ = found.hit.point - found.hit.object->transform().position();
  if (AS_ActionPreset* preset = actionPreset_.get()) preset->FirstDetected(*this, *found.receiver, found.hit.point);
}

// --- fields --------------------------------------------------------------------------------------------

void AS_Bullet::visit(FieldVisitor& v) {
  v.field("ParticleHit", ParticleHit);
  v.field("ParticleSticky", ParticleSticky);
  v.field("Homing", Homing);
  v.field("Damage", Damage);
  v.field("DamageMethodName", DamageMethodName);
  v.field("DoHitMethodName", DoHitMethodName);
  v.field("MuzzleVelocity", MuzzleVelocity);
  v.field("LifeTime", LifeTime);
  v.field("DestroyDuration", DestroyDuration);
  v.field("HitForce", HitForce);
  v.field("HitCountMax", HitCountMax);
  v.field("DestroyWhenHit", DestroyWhenHit);
  v.field("RunningRaylength", RunningRaylength);
  v.field("FirstRaylength", FirstRaylength);
  v.field("DetectorLength", DetectorLength);
  v.field("IgnoreTag", IgnoreTag);
  v.field("DestroyerTag", DestroyerTag);
  v.field("WindSpeed", WindSpeed);
  v.field("lineRenderer", lineRenderer);
  v.field("pointShoot", pointShoot);
  // State the bullet works out itself is offered through getters, read when asked for, rather than
  // as members to be set.
  v.readOnly("ignoreWalkThru", [] { return ignoreWalkThru; });
  v.readOnly("hited", [this] { return hited_; });
  v.readOnly("firsthited", [this] { return firsthited_; });
  v.readOnly("destroyed", [this] { return destroyed_; });
  v.readOnly("actionPreset", [this] { return actionPreset_; });
  v.readOnly("initialPosition", [this] { return initialPosition_; });
  v.readOnly("initialVelocity", [this] { return initialVelocity_; });
  v.readOnly("initialDirection", [this] { return initialDirection_; });
  v.readOnly("targetLocked", [this] { return targetLocked_; });
  v.readOnly("targetLockedOffset", [this] { return targetLockedOffset_; });
  v.readOnly("actioncam", [this] { return actioncam_; });
  v.readOnly("runningmMagnitude", [this] { return runningmMagnitude_; });
  v.readOnly("latestPosition", [this] { return latestPosition_; });
  v.readOnly("hitcount", [this] { return hitcount_; });
  v.readOnly("targetdetected", [this] { return targetdetected_; });
  // A real ray, not a trial: its hits are resolved and counted.
  v.operation("RayShoot", [this](bool first) { return RayShoot(first); });
}

}  // namespace ds
