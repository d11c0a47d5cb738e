// The look controller on the player object. It integrates the look input the touch layer hands it
// each frame, smooths it, keeps the view within 60 degrees of yaw and pitch around where it started,
// sways the view while the scope is up, and bobs the view camera with a roll kick that fades. The
// gun sets its sensitivity multipliers, its sway switch and the roll kick every frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class Camera;
class CharacterBody;

// The view's yaw and pitch (rotationX, rotationY) and the targets they chase, in degrees.
struct LookAngles {
  float rotationX = 0;
  float rotationY = 0;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
};

// The limits and smoothing of the look, as FPSController's fields hold them.
struct LookLimits {
  float minimumX = -360, maximumX = 360;
  float minimumY = -60, maximumY = 60;
  float ControlMinX = -60, ControlMaxX = 60;
  float delayMouse = 3;
};

// One frame of the look: the targets move by `targetDelta` (degrees), the view closes 1/delayMouse
// of its gap to them times the time scale, and the limits pin both the view and its targets.
LookAngles stepLook(LookAngles angles, Vec2 targetDelta, float timeScale, const LookLimits& limits);

// Amplitude and frequency of the view camera's bob for a character speed (already halved).
struct BobWave {
  float amplitude = 0;
  float frequency = 0;
};
BobWave cameraBob(float halfSpeed);

class FPSController : public Component {
  DS_COMPONENT(FPSController)
 public:
  Ref<CharacterBody> motor;      // found at start on the same object; its speed feeds the bob
  Ref<Camera> FPSCamera;         // the view camera; the first camera below the player when unset
  Ref<SceneObject> FPSmain;      // the object the look turns; this object when unset
  Ref<Camera> GunView;           // the camera that draws the rifle
  float sensitivityXMult = 1;    // set by the gun each frame
  float sensitivityYMult = 1;
  float sensitivityX = 15;       // degrees per unit of look input
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  float delayMouse = 3;          // the view closes 1/3 of its gap to the target per frame
  float noiseX = 0.1f;           // sway strength per axis
  float noiseY = 0.1f;
  bool Noise = false;            // sway on: the gun sets it while the scope is up
  float ControlMinX = -60;       // the yaw limits that bind
  float ControlMaxX = 60;
  Vec3 direction{0.0f};          // movement input; the touch game never moves the player
  Vec3 rotationDif{0.0f};        // change of the view camera's world angles over the last frame

  // The look input of this frame; it is kept, and applied, until the next call.
  void Aim(Vec2 direction);
  // Shows or hides the rifle by enabling or disabling the gun-view camera.
  void HideGun(bool visible);
  // An extra rotation of the view camera (the bolt's roll kick) that fades back to none.
  void CameraForceRotation(Vec3 axis);
  // Scales the sway: 0 holds the breath, 1 breathes normally; reached a tenth at a time.
  void Holdbreath(float val);
  // Wraps an angle by one turn from beyond +-360, then clamps it to [min, max].
  static float ClampAngle(float angle, float min, float max);

  const LookAngles& angles() const { return angles_; }
  Vec2 lookInput() const { return mouseDirection_; }

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void visit(FieldVisitor& v) override;

 private:
  void sway();
  SceneObject& turnedObject() const;

  Vec2 mouseDirection_{0.0f};
  LookAngles angles_;
  Quat originalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float noisedeltaX_ = 0;
  float noisedeltaY_ = 0;
  float breathHolderValtarget_ = 1;
  float breathHolderVal_ = 1;
  Vec3 lastRotation_{0.0f};
  Vec3 localCameraPositionTemp_{0.0f};
  Quat localCameraRotationTemp_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localCameraRotationOffset_{0.0f};
};

}  // namespace ds
