// A wandering walker on the sea floor: every few seconds it picks a new point to head for and
// whether to run or stand, runs toward it with a character body that slides along what is in the
// way, and falls when nothing holds it up.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class CharacterBody;
class ClipPlayer;

class Enemy : public Component {
  DS_COMPONENT(Enemy)
 public:
  float GravityMult = 1;
  float Slip = 10;                  // how fast the walking direction follows the target
  float fallvelocity = 0;           // vertical speed, before the Speed factor
  Vec3 moveDirection{0.0f};
  Ref<SceneObject> Myself;          // whose clips are played; its own object when unset
  float Speed = 3;
  Vec3 targetPosition{0.0f};
  int timethink = 0;                // frames until the next decision
  std::string RunPose = "Run";
  std::string IdlePose = "Idle";
  int state = 0;                    // 0 running, 1 standing
  Ref<CharacterBody> characterController;
  float DistanceToGround = 0.1f;    // extra length of the ground ray
  bool isGrounded = false;

  // Whether the walker stands on something: its body says so, or a short ray down from the middle
  // of its collider meets ground. A walker without a collider never stands.
  bool groundTest();

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  ClipPlayer* clips() const;
  void decide();
};

}  // namespace ds
