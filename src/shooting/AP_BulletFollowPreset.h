// The action preset of the game's bullets: the action camera follows a detected shot from behind
// in slow motion, slows further just before the target, and holds on the impact. Its hit report
// is also where a Hunt shot becomes a kill: with a first detection for the shot, the shark hit
// dies, the score rises and the shot counts as a hit. A hit without a first detection (a shark
// that crossed the line of fire after the shot) is shown, but is no kill and counts as a miss.
#pragma once

#include "shooting/AS_ActionPreset.h"

namespace ds {

class AP_BulletFollowPreset : public AS_ActionPreset {
  DS_COMPONENT(AP_BulletFollowPreset)
 public:
  static constexpr int kSharkPoints = 5;
  static constexpr int kAttackSharkPoints = 10;

  float ZoomMulti = 1;  // the camera's side and back offset from the bullet, in units

  void Shoot(SceneObject& bullet) override;
  void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override;
  void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override;
  void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override;

  // A first detection happened for the current shot.
  bool detected() const { return detected_; }

  void visit(FieldVisitor& v) override;

 private:
  Vec3 behindAndBeside(const AS_Bullet& bullet) const;
  void killAndScore(SceneObject& root);

  bool detected_ = false;
};

}  // namespace ds
