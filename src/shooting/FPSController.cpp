/*
 * Turns look input into a smoothed, limited view and adds scope sway, camera bob and a fading
 * kick. Aim, Holdbreath and CameraForceRotation only store a request, and the two update methods
 * pick it up. onFrame makes the sway, adds it to the input, runs stepLook and turns the object
 * that turnedObject picks, while onPhysicsStep eases the camera's own local pose around its rest.
 * Both build on onStart, which records the starting rotation and that rest pose.
 */
#include "shooting/FPSController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"

namespace ds {

// Takes off one turn at most: 370 becomes 10, but -730 becomes -370 and then ends at min.
float FPSController::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

LookAngles stepLook(LookAngles a, Vec2 targetDelta, float timeScale, const LookLimits& limits) {
  a.rotationXtemp += targetDelta.x;
  a.rotationYtemp += targetDelta.y;
  // With delayMouse 3 and time scale 1, a target 9 degrees away brings the view to 3, then 5, then
  // 6.33. delayMouse is a divisor, so it must not be zero.
  a.rotationX += (a.rotationXtemp - a.rotationX) / limits.delayMouse * timeScale;
  a.rotationY += (a.rotationYtemp - a.rotationY) / limits.delayMouse * timeScale;
  // The target is pinned with the view, so dragging back from a limit turns the view at once.
  if (a.rotationX >= limits.ControlMaxX) a.rotationX = a.rotationXtemp = limits.ControlMaxX;
  if (a.rotationX <= limits.ControlMinX) a.rotationX = a.rotationXtemp = limits.ControlMinX;
  // With the default fields the Control limits have already held yaw within 60 degrees, so this
  // wider clamp changes nothing.
  a.rotationX = FPSController::ClampAngle(a.rotationX, limits.minimumX, limits.maximumX);
  a.rotationY = FPSController::ClampAngle(a.rotationY, limits.minimumY, limits.maximumY);
  // The pitch target is clamped every frame, unlike the yaw target, which is pinned only once the
  // view itself reaches a limit.
  a.rotationYtemp = FPSController::ClampAngle(a.rotationYtemp, limits.minimumY, limits.maximumY);
  return a;
}

// Both comparisons are strict. At a half speed of 1 or less the frequency is 0, so the sine stays
// 0 and the cosine 1, and the camera rests 0.3 above its start instead of moving.
BobWave cameraBob(float halfSpeed) {
  if (halfSpeed > 3) return {2, 1.8f};
  if (halfSpeed > 1) return {1, 1};
  return {1, 0};
}

void FPSController::Aim(Vec2 input) { mouseDirection_ = input; }

void FPSController::HideGun(bool visible) {
  if (Camera* view = GunView.get()) view->setEnabled(visible);
}

void FPSController::CameraForceRotation(Vec3 axis) { localCameraRotationOffset_ = axis; }

void FPSController::Holdbreath(float val) { breathHolderValtarget_ = val; }

SceneObject& FPSController::turnedObject() const {
  SceneObject* main = FPSmain.get();
  return main ? *main : object();
}

void FPSController::onStart() {
  if (!FPSCamera) FPSCamera = ref(object().getInChildren<Camera>());
  if (Camera* camera = FPSCamera.get()) {
    localCameraPositionTemp_ = camera->transform().localPosition();
    localCameraRotationTemp_ = camera->transform().localRotation();
    // Seeds the difference taken in onFrame, so the first frame doesn't report the camera's whole
    // starting angle as a turn.
    lastRotation_ = camera->transform().eulerAngles();
  }
  motor = ref(get<CharacterBody>());
  // The look sets the rotation itself, so physics must not turn the body as well.
  if (RigidBody* body = get<RigidBody>()) body->freezeRotation = true;
  originalRotation_ = transform().localRotation();
}

// The scope's sway: a random wobble that follows cos and sin of game time, eased in a hundredth at
// a time so that it drifts rather than shakes.
void FPSController::sway() {
  if (!Noise) {
    noisedeltaX_ = 0;
    noisedeltaY_ = 0;
    return;
  }
  const float s = world().clock().timeScale();
  const float t = static_cast<float>(world().clock().time());
  Random& random = world().random();
  const float rx = static_cast<float>(random.range(-10, 10));
  // With noiseX 0.1, a cosine of 1 and a draw of 5 the goal is 0.1, so a sway at rest moves by
  // 0.001 this frame.
  noisedeltaX_ += s * (noiseX * std::cos(t) * rx / 5.0f - noisedeltaX_) / 100.0f;
  const float ry = static_cast<float>(random.range(-10, 10));
  noisedeltaY_ += s * (noiseY * std::sin(t) * ry / 5.0f - noisedeltaY_) / 100.0f;
}

void FPSController::onFrame() {
  // Runs first so that the delta below carries this frame's sway.
  sway();
  const Vec2 delta{mouseDirection_.x * sensitivityX * sensitivityXMult + noisedeltaX_ * breathHolderVal_,
                   mouseDirection_.y * sensitivityY * sensitivityYMult + noisedeltaY_ * breathHolderVal_};
  const LookLimits limits{minimumX, maximumX, minimumY, maximumY, ControlMinX, ControlMaxX, delayMouse};
  angles_ = stepLook(angles_, delta, world().clock().timeScale(), limits);

  // Yaw about world up, then pitch about the left axis so that a positive pitch looks up.
  turnedObject().transform().setLocalRotation(originalRotation_ * angleAxis(angles_.rotationX, upVec()) *
                                              angleAxis(angles_.rotationY, Vec3(-1, 0, 0)));
  // Changes after the sway has used it: from 1 toward 0 it goes 0.9, 0.81 and so on, by frame and
  // not by time.
  breathHolderVal_ += (breathHolderValtarget_ - breathHolderVal_) / 10.0f;

  if (Camera* camera = FPSCamera.get()) {
    const Vec3 now = camera->transform().eulerAngles();
    rotationDif = now - lastRotation_;
    lastRotation_ = now;
  }
}

void FPSController::onPhysicsStep() {
  const Clock& clock = world().clock();
  const float h = clock.deltaTime();
  const float t = static_cast<float>(clock.time());
  const CharacterBody* body = motor.get();
  const BobWave bob = cameraBob(body ? 0.5f * glm::length(body->velocity()) : 0.0f);

  // Fades before the camera check, so a kick dies away even with no camera. A step of 0.02 s takes
  // off 6 percent: 20 degrees become 18.8.
  localCameraRotationOffset_ = lerp(localCameraRotationOffset_, Vec3(0.0f), 3 * h);
  Camera* camera = FPSCamera.get();
  if (!camera) return;
  Transform& view = camera->transform();
  // The vertical wave runs at twice the rate of the sideways one, so the camera dips twice per
  // sway.
  const Vec3 wave{bob.amplitude * std::sin(bob.frequency * t * 5) * 0.2f,
                  bob.amplitude * std::cos(bob.frequency * t * 10) * 0.3f, 0.0f};
  view.setLocalPosition(lerp(view.localPosition(), localCameraPositionTemp_ + wave, 3 * h));
  const Quat target = euler(eulerAngles(localCameraRotationTemp_) + localCameraRotationOffset_);
  view.setLocalRotation(slerp(view.localRotation(), target, 3 * h));
}

// The smoothed angles, input and breath value are read-only here because the update methods own
// them; the operations run the same methods that game code calls.
void FPSController::visit(FieldVisitor& v) {
  v.field("motor", motor);
  v.field("FPSCamera", FPSCamera);
  v.field("FPSmain", FPSmain);
  v.field("GunView", GunView);
  v.field("sensitivityXMult", sensitivityXMult);
  v.field("sensitivityYMult", sensitivityYMult);
  v.field("sensitivityX", sensitivityX);
  v.field("sensitivityY", sensitivityY);
  v.field("minimumX", minimumX);
  v.field("maximumX", maximumX);
  v.field("minimumY", minimumY);
  v.field("maximumY", maximumY);
  v.field("delayMouse", delayMouse);
  v.field("noiseX", noiseX);
  v.field("noiseY", noiseY);
  v.field("Noise", Noise);
  v.field("ControlMinX", ControlMinX);
  v.field("ControlMaxX", ControlMaxX);
  v.field("direction", direction);
  v.field("rotationDif", rotationDif);
  v.readOnly("rotationX", [this] { return angles_.rotationX; });
  v.readOnly("rotationY", [this] { return angles_.rotationY; });
  v.readOnly("rotationXtemp", [this] { return angles_.rotationXtemp; });
  v.readOnly("rotationYtemp", [this] { return angles_.rotationYtemp; });
  v.readOnly("mouseDirection", [this] { return mouseDirection_; });
  v.readOnly("breathHolderVal", [this] { return breathHolderVal_; });
  v.operation("Holdbreath", [this](float val) { Holdbreath(val); });
  v.operation("HideGun", [this](bool visible) { HideGun(visible); });
}

}  // namespace ds
