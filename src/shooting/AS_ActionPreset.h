// The base of the action camera's presets: what the camera does at each stage of a bullet's
// flight. Bullets report to the first preset of the action camera's list: when they are fired,
// when they first see a target, when one is about to be reached, when they hit it, and when they
// are finished. The base records the detected target and the impact on the camera and, from the
// first detection on, watches for the bullet passing its target without a hit, which ends the
// action and brings normal time back.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/RayHit.h"

namespace ds {

class AS_ActionCamera;
class AS_Bullet;
class AS_BulletHiter;

class AS_ActionPreset : public Component {
  DS_COMPONENT(AS_ActionPreset)
 public:
  static constexpr double kPassedGraceSeconds = 0.05;  // game time between passing and giving up

  Ref<AS_ActionCamera> ActionCam;  // the scene's action camera, found at start

  // Finds the scene's action camera.
  void Initialize();

  // The stages of a shot, as the bullet reports them.
  virtual void Shoot(SceneObject& bullet);
  virtual void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point);
  virtual void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point);
  virtual void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point);
  virtual void OnBulletDestroy();

  // Ground helpers for presets that place the camera about the scene.
  // What a ray straight down from `position` meets, or a record whose point is `position`.
  RayHit PositionOnTerrain(Vec3 position);
  // `position`, lifted to a unit above the ground when it lies below it.
  Vec3 TerrainFloor(Vec3 position);
  // `position` moved by up to `size` along x and z, at random.
  Vec3 GetRandomArea(Vec3 position, float size);

  // Ends the action, with normal time, once the bullet has passed the target's place without a
  // hit being scored.
  Routine checkBulletPassing(Ref<SceneObject> bullet, Ref<SceneObject> target);

  void onStart() override;
  void visit(FieldVisitor& v) override;

 protected:
  void visitPreset(FieldVisitor& v);
};

}  // namespace ds
