// A fired bullet: a physical body that leaves the player's camera at 790 units per second. At
// its start a first hit ray covers the first 60 units; if that meets nothing, the bullet looks for
// a target along its path (straight ahead when the body has no gravity, along the predicted fall
// when it has) and homes on the one it finds. Each physics step a hit ray covers the path flown
// since the last one and resolves what it crossed, and a detection ray 70 units ahead tells the
// action camera's preset that a target is about to be reached.
//
// The preset turns the reports into camera work and, in Hunt, into kills; in Survive the hit ray
// itself kills a Survive shark, and any other hit costs a life unless the power gun is unlocked.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/physics/RayHit.h"

namespace ds {

class AS_ActionCamera;
class AS_ActionPreset;
class AS_BulletHiter;
class Collider;
class RigidBody;

class AS_Bullet : public Component {
  DS_COMPONENT(AS_Bullet)
 public:
  // The hit ray's layers: every layer except 2, 4, 26, 27 and 29.
  static constexpr int ignoreWalkThru = -738197525;
  static constexpr float kMinRayLength = 2;         // shorter hit rays are cast this long
  static constexpr double kImpactLifeSeconds = 3;   // the bullet's own impact effect
  static constexpr double kDebugLineSeconds = 10;   // a hit ray's debug line

  TemplateRef ParticleHit;       // optional: impact effect where no target was detected
  bool ParticleSticky = false;   // impact effects stay on the object hit
  bool Homing = true;            // steer toward a locked target
  int Damage = 10;
  std::string DamageMethodName = "ApplyDamage";  // sent up the hierarchy of everything hit
  std::string DoHitMethodName = "DoHit";         // sent up the bullet's own hierarchy per hit
  float MuzzleVelocity = 790;    // units per second, at the muzzle and while homing
  float LifeTime = 3;            // seconds before the bullet goes, whatever it hit
  float DestroyDuration = 2;     // seconds a finished bullet flies on before it goes
  int HitForce = 3000;           // push given to rigid bodies hit
  int HitCountMax = 10;          // most hits one bullet resolves
  bool DestroyWhenHit = true;    // finished by the hit ray that resolved its first hit
  float RunningRaylength = 70;   // look-ahead of the running detection
  float FirstRaylength = 60;     // the first hit ray, from the muzzle
  float DetectorLength = 6000;   // reach of the straight detection; steps of the prediction
  std::vector<std::string> IgnoreTag{"Player"};     // neither hit nor detected
  std::vector<std::string> DestroyerTag{"scene"};   // finish a bullet that would go on
  Vec3 WindSpeed{0.0f};          // acceleration added to the velocity each physics step
  TemplateRef lineRenderer;      // optional: debug drawing of each hit ray
  Vec3 pointShoot{0.0f};         // where the bullet started; the shot distance is measured from it

  // One hit ray (the first from the muzzle, or the running one over the last step's path);
  // answers whether it resolved a hit.
  bool RayShoot(bool first);

  // What the bullet knows, for the driver and tests.
  bool hited() const { return hited_; }
  bool firsthited() const { return firsthited_; }
  bool destroyed() const { return destroyed_; }
  bool targetdetected() const { return targetdetected_; }
  int hitcount() const { return hitcount_; }
  SceneObject* targetLocked() const { return targetLocked_.get(); }
  Vec3 targetLockedOffset() const { return targetLockedOffset_; }
  Vec3 initialDirection() const { return initialDirection_; }
  AS_ActionPreset* actionPreset() const;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void visit(FieldVisitor& v) override;

 private:
  struct HitRay {
    Vec3 origin;
    Vec3 direction;
    float length;
  };
  HitRay hitRay(bool first) const;
  std::vector<RayHit> keptHits(const std::vector<RayHit>& hits);
  void resolveHit(const RayHit& hit, const HitRay& ray, bool first);
  void applySurviveRule(SceneObject& root);
  void runningDetection();
  void straightFirstDetection();
  void trajectoryPrediction();
  bool ignored(const RayHit& hit) const;
  void drawRay(const HitRay& ray);

  bool hited_ = false;
  bool firsthited_ = false;
  bool destroyed_ = false;
  bool targetdetected_ = false;
  Ref<AS_ActionPreset> actionPreset_;
  Ref<AS_ActionCamera> actioncam_;
  Vec3 initialPosition_{0.0f};
  Vec3 initialVelocity_{0.0f};
  Vec3 initialDirection_{0.0f, 0.0f, 1.0f};
  std::vector<Ref<Collider>> hittedList_;
  Ref<SceneObject> targetLocked_;
  Vec3 targetLockedOffset_{0.0f};
  Ref<RigidBody> rigidBodyComp_;
  float runningmMagnitude_ = 0;
  Vec3 latestPosition_{0.0f};
  int hitcount_ = 0;
};

}  // namespace ds
