// An attack shark: made far out in front of the player by AttackSharkSpawnning and pointed at them,
// it swims straight in, speeding up as it comes, while its marker (child 0) keeps turning toward
// the player. Within 35 units it strikes: the player's death sound, its attack animation and the
// game-over sequence that leads to the revive offer. A bullet kills it through sharkDie.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class Animator;

class AttackSharkMoving : public Component {
  DS_COMPONENT(AttackSharkMoving)
 public:
  static constexpr float kStrikeDistance = 35;  // closer than this, the shark strikes
  static constexpr float kAcceleration = 8;     // units per second, per second, while approaching

  float moveSpeed = 0;          // drawn at start, grows while the shark approaches
  Ref<Animator> sharkAnimator;  // the animator on the shark's own object, looked up at start
  bool sharkDead = false;       // set by sharkDie
  float distance = 1;           // to target, measured at start and each frame until the strike
  Ref<SceneObject> target;      // what it swims at; set by the spawner
  bool distanceReached = false; // came within 35 units and struck
  bool sharkKilled = false;     // 3 s after the strike: from then on it swims on past

  // Kills the attack shark: marker hidden, State 6, sinking, out of the spawner's list, the danger
  // icon hidden when it was the last, destroyed 4 s later (the caller scores and plays the sound).
  void sharkDie();
  void sharkMovingRandom();   // one forward step of moveSpeed x frame time
  void calculateDistance();   // distance = |target - shark|, world positions
  void sharkAttack();         // the strike
  float getMoveSpeed();       // a whole number from 20 to 29
  int getSwimID();            // 1 or 2, even odds

  Routine gameOver();
  Routine sharkFalling();

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  void setMarkerActive(bool on);
};

}  // namespace ds
