/*
 * Runs an action as a set of fields that presets write and the frame and physics callbacks work
 * through. ActionBullet stamps the start, takes the view over and marks the action; onFrame eases
 * the time scale and, once the duration is over, calls ClearTarget, which gives the view back.
 * Each physics step moves the camera to its wanted place, turns it to the look point, works out
 * the next place and then tests for walls and ground. The action and the slow motion have separate
 * timers, so either can end first.
 */
#include "shooting/AS_ActionCamera.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "shooting/AS_ActionPreset.h"
#include "shooting/AS_BulletHiter.h"
#include "state/GameManager.h"

namespace ds {

namespace {

// Walks the object and everything below it, parents first. The list holds references because it is
// kept across frames, in which a camera may be destroyed.
void camerasBelow(SceneObject& object, std::vector<Ref<Camera>>& out) {
  for (const auto& c : object.components())
    if (auto* camera = dynamic_cast<Camera*>(c.get())) out.push_back(ref(camera));
  for (size_t i = 0; i < object.childCount(); ++i) camerasBelow(*object.child(i), out);
}

void enableCamera(const Ref<Camera>& camera, bool on) {
  if (Camera* c = camera.get()) c->setEnabled(on);
}

}  // namespace

// --- start -----------------------------------------------------------------------------------------

void AS_ActionCamera::onStart() {
  for (const Ref<AS_ActionPreset>& preset : ActionPresets)
    if (AS_ActionPreset* p = preset.get()) p->Initialize();
  if (Camera* camera = get<Camera>()) fovTemp = camera->fieldOfView;
  MainCamera = ref(get<Camera>());
  initialFixedTimeStep = world().clock().physicsStep();
  cameraPosition = transform().position();
}

Camera* AS_ActionCamera::ownCamera() const {
  if (Camera* c = MainCamera.get()) return c;
  return get<Camera>();
}

double AS_ActionCamera::now() const { return world().clock().realTime(); }

AS_ActionPreset* AS_ActionCamera::GetPresets() const {
  return ActionPresets.empty() ? nullptr : ActionPresets.front().get();
}

// --- actions ---------------------------------------------------------------------------------------

void AS_ActionCamera::ActionBullet(float actionduration) {
  // A call during a running action replaces both start and length, so it can shorten it: 10
  // seconds begun at time 100 and followed by a call with 2 at time 103 end at 105, not 110.
  TimeDuration = actionduration;
  timeTemp_ = now();
  actionFrame_ = world().clock().frame();
  CollisionEnabled = true;
  setTarget();
}

void AS_ActionCamera::setTarget() {
  InAction = true;
  CameraActive();
  // This must follow CameraActive, which turns off the cameras it finds in the scene, this one
  // among them.
  if (Camera* camera = ownCamera()) camera->setEnabled(true);
}

// The take-over leaves the scene's cameras off for good: only the player's view and interface
// cameras come back when the action ends, and the gun turns its own view back on itself.
void AS_ActionCamera::CameraActive() {
  if (cameraTemp) return;
  cams_.clear();
  for (const auto& root : scene().roots()) camerasBelow(*root, cams_);
  for (const Ref<Camera>& camera : cams_) {
    Camera* c = camera.get();
    if (!c) continue;
    c->setEnabled(false);
    if (AudioListener* ears = c->object().get<AudioListener>()) ears->setEnabled(false);
  }
  cameraTemp = true;
}

void AS_ActionCamera::CameraRestore() {
  // ClearTarget comes here on idle frames too; without this test it would turn the player's
  // cameras on every frame.
  if (!cameraTemp) return;
  cameraTemp = false;
  if (Camera* camera = ownCamera()) camera->setEnabled(false);
  enableCamera(FPSCamera, true);
  enableCamera(UICamera, true);
}

// Leaves the time scale alone: a slow motion still runs out on its own timer, and OnBulletDestroy
// adds TimeSet(1) to end it sooner.
void AS_ActionCamera::ClearTarget() {
  Follow = false;
  InAction = false;
  Detected = false;
  HitTarget = false;
  ObjectLookAt.reset();
  ObjectLookAtRoot.reset();
  // With the default Length of 10 the idle distance is 20, until a preset sets its own factor,
  // such as 0.2 for 2 units.
  LengthMult = 2;
  lengthCast_ = 0;
  LookAtOffset = CameraOffset = lookAtPosition = cameraPosition = PositionHit = Vec3(0.0f);
  CollisionEnabled = false;
  FOVTarget = fovTemp;
  CameraRestore();
}

// --- time --------------------------------------------------------------------------------------------

void AS_ActionCamera::Slowmotion(float timescale, float slowduration) {
  timeScaleTarget_ = timescale;
  timeSetByASK_ = true;
  SlowTimeDuration = slowduration;
  slowtimeTemp_ = now();
  slowFrame_ = world().clock().frame();
}

void AS_ActionCamera::SlowmotionNow(float timescale, float slowduration) {
  Slowmotion(timescale, slowduration);
  world().clock().setTimeScale(timescale);
}

void AS_ActionCamera::SlowmotionOnce(float timescale, float slowduration) {
  // Compares targets, not the current scale, so repeated calls do not restart the timer.
  if (timeScaleTarget_ != timescale) Slowmotion(timescale, slowduration);
}

void AS_ActionCamera::TimeSet(float scale) {
  timeSetByASK_ = true;
  timeScaleTarget_ = scale;
}

void AS_ActionCamera::TimeSetNow(float scale) {
  TimeSet(scale);
  world().clock().setTimeScale(scale);
}

// --- placing the camera ------------------------------------------------------------------------------

void AS_ActionCamera::SetPosition(Vec3 position, bool blend) {
  // The blended form only changes the wanted place, which followStep moves to in the next physics
  // step; the other form also jumps there at once.
  cameraPosition = position;
  if (!blend) transform().setPosition(position);
}

void AS_ActionCamera::SetFOV(float target, bool blend) {
  FOVTarget = target;
  if (!blend)
    if (Camera* camera = ownCamera()) camera->fieldOfView = target;
}

void AS_ActionCamera::SetLookAtPosition(Vec3 pos) {
  lookAtPosition = pos;
  ObjectLookAt.reset();
}

void AS_ActionCamera::ResetFOV() { FOVTarget = fovTemp; }

void AS_ActionCamera::SetPositionDistance(Vec3 position, bool blend) {
  lengthCast_ = Length * LengthMult;
  SetPosition(position - transform().forward() * lengthCast_, blend);
}

// --- each frame --------------------------------------------------------------------------------------

// While slow motion runs, or whenever nobody else owns time, the time scale closes half its gap
// to the target each frame. An action or a slow motion never ends in the frame that began it, as
// real time always moves on between a call and the next frame.
void AS_ActionCamera::easeTimeScale() {
  const bool paused = GameManager::instance.read(&GameManager::gamePaused);
  if (!timeSetByASK_ && (HaveAnotherTimeSytem || paused)) return;
  Clock& clock = world().clock();
  // Heading from 1 to 0.2, the scale goes 0.6, 0.4, 0.3 and so on.
  const float scale = clock.timeScale() + (timeScaleTarget_ - clock.timeScale()) * kEase;
  clock.setTimeScale(scale);
  // A step of 0.02 at scale 0.5 becomes 0.01; it is derived from the initial step each time, so
  // repeated scaling does not add up.
  clock.setPhysicsStep(initialFixedTimeStep * clock.timeScale());
  if (now() >= slowtimeTemp_ + SlowTimeDuration && clock.frame() > slowFrame_) {
    // Only ownership and target change here; the scale climbs back over later frames, unless the
    // game is paused or another system owns time.
    timeScaleTarget_ = 1;
    timeSetByASK_ = false;
  }
}

void AS_ActionCamera::onFrame() {
  easeTimeScale();
  // Stays true after an action ends, so the idle state is written again each frame until the next
  // ActionBullet; an action of 0 seconds still lasts until the following frame.
  if (now() >= timeTemp_ + TimeDuration && world().clock().frame() > actionFrame_) ClearTarget();
  if (cameraTemp) {
    Camera* own = ownCamera();
    for (const Ref<Camera>& camera : cams_)
      if (Camera* c = camera.get(); c && c != own) c->setEnabled(false);
  }
  Camera* main = MainCamera.get();
  if (Light* light = SpotLight.get(); light && main) light->setEnabled(main->enabled());
}

// --- each physics step ---------------------------------------------------------------------------------

void AS_ActionCamera::onPhysicsStep() {
  // followStep uses the wall result and distance of the previous step, and collisionStep then
  // replaces them for the next one.
  followStep();
  collisionStep();
}

void AS_ActionCamera::followStep() {
  Transform& t = transform();
  if (onWallCollision) {
    // Here lengthCast_ is the distance to the wall found last step, so the camera is put at the
    // wall at once, without damping.
    cameraPosition = lookAtPosition - t.forward() * lengthCast_;
    t.setPosition(cameraPosition);
  } else {
    // The default damping of 10 is capped to 1, which lands exactly on the wanted place; 0.25
    // would cover a quarter of the way per step.
    t.setPosition(lerp(t.position(), cameraPosition, std::min(Damping, 1.0f)));
  }
  // From 60 toward 20, one step at normal speed gives 40 and at half speed 50, so the zoom slows
  // along with the world.
  if (Camera* camera = ownCamera())
    camera->fieldOfView += (FOVTarget - camera->fieldOfView) * 0.5f * world().clock().timeScale();
  // The look point follows the looked-at object before the camera turns to it: turning to where
  // the bullet was a step ago, from a place set behind that same point, would swing the camera
  // round to face the offset, side-on to the flight with the bullet out of sight.
  if (SceneObject* looked = ObjectLookAt.get()) lookAtPosition = looked->transform().position();
  t.lookAt(lookAtPosition + LookAtOffset);
  // Worked out after the turn, so that the new direction sets the place behind the look point that
  // the next step moves to.
  if (Follow) cameraPosition = lookAtPosition - t.forward() * lengthCast_ + CameraOffset;
  lengthCast_ = Length * LengthMult;
}

// Whether the camera's collision tests stop at `object`: never its own object or the ignored
// layer; targets only count for the ground test, so the camera can close in on a shark.
bool AS_ActionCamera::solid(const SceneObject& object, bool receiversCount) const {
  if (&object == &this->object() || object.layer() == IgnoreCameraLayer) return false;
  return receiversCount || object.get<AS_BulletHiter>() == nullptr;
}

void AS_ActionCamera::collisionStep() {
  onWallCollision = false;
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (physics) {
    Transform& t = transform();
    const Vec3 lookPoint = lookAtPosition + LookAtOffset;
    float distance = glm::length(lookPoint - t.position());
    if (distance == 0) distance = 0.01f;
    // A camera 2 units away gives a ray of 3 with the default offset, and one 15 away gives 11, as
    // Length caps the distance at 10.
    const float reach = std::min(distance, Length);
    if (InAction) {
      const auto wall = physics->raycast(lookPoint, -t.forward(), reach + ColliderOffset);
      if (wall && solid(*wall->object, false)) {
        lengthCast_ = wall->distance;
        onWallCollision = true;
      }
    }
    // Looks one unit down: with ground at height -3 and the camera at -2.6, the wanted height
    // becomes -2.
    const auto ground = physics->raycast(t.position(), Vec3(0, -1, 0), 1);
    if (ground && solid(*ground->object, true)) cameraPosition.y = ground->point.y + 1;
  }
  if (!CollisionEnabled) onWallCollision = false;
}

// --- fields --------------------------------------------------------------------------------------------

void AS_ActionCamera::visit(FieldVisitor& v) {
  v.field("ActionPresets", ActionPresets);
  v.field("FOVTarget", FOVTarget);
  v.field("ObjectLookAt", ObjectLookAt);
  v.field("ObjectLookAtRoot", ObjectLookAtRoot);
  v.field("PositionHit", PositionHit);
  v.field("TimeDuration", TimeDuration);
  v.field("SlowTimeDuration", SlowTimeDuration);
  v.field("InAction", InAction);
  v.field("Detected", Detected);
  v.field("HitTarget", HitTarget);
  v.readOnly("initialFixedTimeStep", [] { return initialFixedTimeStep; });
  // The start times are read-only because ActionBullet and Slowmotion write each one together with
  // its frame number, and the end tests need both.
  v.readOnly("timeTemp", [this] { return timeTemp_; });
  v.readOnly("slowtimeTemp", [this] { return slowtimeTemp_; });
  v.readOnly("timeScaleTarget", [this] { return timeScaleTarget_; });
  v.field("cameraTemp", cameraTemp);
  v.field("Follow", Follow);
  v.field("Length", Length);
  v.field("LengthMult", LengthMult);
  v.readOnly("lengthCast", [this] { return lengthCast_; });
  v.field("Damping", Damping);
  v.field("IgnoreCameraLayer", IgnoreCameraLayer);
  v.field("ColliderOffset", ColliderOffset);
  v.field("SpotLight", SpotLight);
  v.field("MainCamera", MainCamera);
  v.readOnly("timeSetByASK", [this] { return timeSetByASK_; });
  v.field("fovTemp", fovTemp);
  v.field("FPSCamera", FPSCamera);
  v.field("UICamera", UICamera);
  v.readOnly("cams", [this] { return cams_; });
  v.field("CameraOffset", CameraOffset);
  v.field("cameraPosition", cameraPosition);
  v.field("LookAtOffset", LookAtOffset);
  v.field("lookAtPosition", lookAtPosition);
  v.field("CollisionEnabled", CollisionEnabled);
  v.field("onWallCollision", onWallCollision);
  v.field("HaveAnotherTimeSytem", HaveAnotherTimeSytem);
  v.operation("GetPresets", [this] { return ref(GetPresets()); });
  v.operation("ActionBullet", [this](float d) { ActionBullet(d); });
  v.operation("setTarget", [this] { setTarget(); });
  v.operation("CameraActive", [this] { CameraActive(); });
  v.operation("CameraRestore", [this] { CameraRestore(); });
  v.operation("ClearTarget", [this] { ClearTarget(); });
  v.operation("Slowmotion", [this](float s) { Slowmotion(s, SlowTimeDuration); });
  v.operation("SlowmotionNow", [this](float s) { SlowmotionNow(s, SlowTimeDuration); });
  v.operation("SlowmotionOnce", [this](float s) { SlowmotionOnce(s, SlowTimeDuration); });
  v.operation("TimeSet", [this](float s) { TimeSet(s); });
  v.operation("TimeSetNow", [this](float s) { TimeSetNow(s); });
  v.operation("SetPosition", [this] { SetPosition(cameraPosition, false); });
  v.operation("SetFOV", [this](float f) { SetFOV(f, false); });
  v.operation("SetLookAtPosition", [this] { SetLookAtPosition(lookAtPosition); });
  v.operation("ResetFOV", [this] { ResetFOV(); });
  v.operation("SetPositionDistance", [this] { SetPositionDistance(lookAtPosition, false); });
}

}  // namespace ds
