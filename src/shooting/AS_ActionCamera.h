// The camera that follows a bullet in slow motion. When a shot is going to reach a target, a
// preset (AS_ActionPreset) starts an action: this camera takes over from the scene's cameras,
// follows the bullet from behind, eases the time scale toward a slow-motion target and back, and
// hands the view back to the player's cameras when the action ends. Every duration here runs on
// real time, so slow motion does not stretch it; the physics step shrinks with the time scale, so
// the world still steps as often per real second and a slowed bullet moves smoothly.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class AS_ActionPreset;
class Camera;
class Light;

class AS_ActionCamera : public Component {
  DS_COMPONENT(AS_ActionCamera)
 public:
  static constexpr float kEase = 0.5f;  // share of the gap to the time-scale target closed per frame

  // The physics step at time scale 1, taken from the engine when an action camera starts.
  static inline float initialFixedTimeStep = 1;

  std::vector<Ref<AS_ActionPreset>> ActionPresets;  // bullets report to the first
  float FOVTarget = 0;              // field of view the camera eases toward
  Ref<SceneObject> ObjectLookAt;    // looked at and followed: the bullet
  Ref<SceneObject> ObjectLookAtRoot;  // the detected target as a whole
  Vec3 PositionHit{0.0f};           // the impact point
  float TimeDuration = 2;           // real seconds the current action lasts
  float SlowTimeDuration = 2;       // real seconds the current slow motion lasts
  bool InAction = false;
  bool Detected = false;            // a target was detected in this action
  bool HitTarget = false;           // the bullet hit its target in this action
  bool cameraTemp = false;          // the scene's cameras have been taken over
  bool Follow = false;              // keep the camera behind the looked-at object
  float Length = 10;                // base distance behind the look point
  float LengthMult = 0;
  float Damping = 10;               // share of the way to the wanted position per step; 1 and up snap
  int IgnoreCameraLayer = 11;       // the camera's collision tests ignore this layer
  float ColliderOffset = 1;         // the wall test reaches this much beyond the camera
  Ref<Light> SpotLight;             // optional: on exactly while the camera is
  Ref<Camera> MainCamera;           // the camera of this object, found at start
  Ref<Camera> FPSCamera;            // turned back on when an action ends
  Ref<Camera> UICamera;             // likewise, when the scene has one
  Vec3 CameraOffset{0.0f};          // world offset added to the followed position
  Vec3 cameraPosition{0.0f};        // where the camera wants to be
  Vec3 LookAtOffset{0.0f};          // world offset added to the look point
  Vec3 lookAtPosition{0.0f};
  bool CollisionEnabled = true;     // keep the wall test's result
  bool onWallCollision = false;     // a wall stands between the look point and the camera
  bool HaveAnotherTimeSytem = false;  // something else owns the time scale while no action runs

  // The first preset of the list, or nullptr.
  AS_ActionPreset* GetPresets() const;

  // Starts (or extends) an action of `actionduration` real seconds.
  void ActionBullet(float actionduration);
  void setTarget();
  // Disables every camera of the scene (and audio listeners on their objects), once per action.
  void CameraActive();
  // Disables this camera and turns the player's view and interface cameras back on.
  void CameraRestore();
  // Ends the action and returns to the idle state.
  void ClearTarget();

  // Eases the time scale toward `timescale` for `slowduration` real seconds, then back to 1.
  void Slowmotion(float timescale, float slowduration);
  // The same, with the time scale set to `timescale` at once.
  void SlowmotionNow(float timescale, float slowduration);
  // Slowmotion, unless the time scale is already heading for `timescale`.
  void SlowmotionOnce(float timescale, float slowduration);
  void TimeSet(float scale);
  void TimeSetNow(float scale);

  void SetPosition(Vec3 position, bool blend);
  void SetFOV(float target, bool blend);
  void SetLookAtPosition(Vec3 pos);
  void ResetFOV();
  // Wants the camera `Length` x `LengthMult` behind `position`, along its own backward axis.
  void SetPositionDistance(Vec3 position, bool blend);

  float fovTemp = 60;  // the normal field of view, the camera's own at start

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  // Fields by their names, and the operations. The driver passes one argument at most: the slow
  // motions take their length from SlowTimeDuration, SetPosition places the camera at
  // cameraPosition, SetLookAtPosition and SetPositionDistance work from lookAtPosition.
  void visit(FieldVisitor& v) override;

 private:
  Camera* ownCamera() const;
  void easeTimeScale();
  void followStep();
  void collisionStep();
  bool solid(const SceneObject& object, bool receiversCount) const;
  double now() const;

  double timeTemp_ = 0;      // real time the action began
  double slowtimeTemp_ = 0;  // real time the slow motion began
  int64_t actionFrame_ = -1;  // the frame the action began; it runs at least until the next
  int64_t slowFrame_ = -1;
  float timeScaleTarget_ = 1;
  bool timeSetByASK_ = false;  // the action camera owns the time scale now
  float lengthCast_ = 0;       // the distance in use behind the look point
  std::vector<Ref<Camera>> cams_;  // every camera of the scene at the take-over
};

}  // namespace ds
