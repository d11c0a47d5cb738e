// A shark of Survive mode: made far out in front by SurviveGameManger and pointed at the player,
// it swims straight in at the speed its template gives it. Within 30 units it kills the player;
// a hit on it (any collider under its root) kills it through sharkDie.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class Animator;

class SurviveShark : public Component {
  DS_COMPONENT(SurviveShark)
 public:
  static constexpr float kStrikeDistance = 30;  // closer than this, the shark kills the player

  float moveSpeed = 0;          // world units per second; set on the template, never changed
  float movingVelocity = 0;
  Ref<Animator> sharkAnimator;  // the animator on the shark's own object, looked up at start
  bool sharkDead = false;       // killed, or struck
  Ref<SceneObject> target;      // what it swims at; set by the director
  bool dinstanceReached = false;
  float distance = 1;           // to target, measured each frame until it is dead or has struck

  // Kills the shark: State 6, sinking, destroyed 4 s later; it stays in the director's list.
  void sharkDie();
  void sharkMovingRandom();  // one forward step of moveSpeed x frame time
  void sharkAttack();        // the strike

  Routine gameOver();
  Routine sharkFalling();

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
