// A target shark of the Hunt scene: it turns to face the player when it appears, swims straight
// ahead at a speed drawn from a range, now and then starts a slow random turn, turns away from the
// tagged borders of the play area that its look-ahead ray meets, and leaves the game when it swims
// out of the play box. A bullet kills it through sharkDie: it rolls over, sinks and is gone 4 s later.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class Animator;

// The play box of the Hunt scene: true when a shark at this world position is strictly beyond one
// of its faces (z above 590 or below -40, x below -770 or above 720, y below -310; no ceiling).
bool outsidePlayBox(const Vec3& worldPosition);

class SharkMoving : public Component {
  DS_COMPONENT(SharkMoving)
 public:
  // What the latest look-ahead ray met: the object hit (empty for no hit), where, and how far.
  struct LookAhead {
    Ref<SceneObject> object;
    Vec3 point{0.0f};
    float distance = 0;
  };

  float moveSpeed = 0;          // world units per second, drawn at start
  Ref<Animator> sharkAnimator;  // the animator on the shark's own object, looked up at start
  bool sharkDead = false;       // killed or out of the play box: no more swimming or random turns
  float maxMoveSpeed = 0;       // the speed range, from the scene set-up
  float minMoveSpeed = 0;
  bool rotating = false;        // a turn is under way: no new random turn starts
  bool groundFound = false;     // an obstacle turn is under way: no new obstacle turn starts
  LookAhead hit;                // the latest look-ahead ray
  int playerSensor = 1000;      // length of the look-ahead ray, in world units

  // Kills the shark: State 6, sinking, out of the spawner's list, destroyed 4 s later. Every call
  // repeats every step (the caller scores and plays the kill sound).
  void sharkDie();
  float getMoveSpeed();  // a speed between minMoveSpeed and maxMoveSpeed, both included
  int getSwimID();       // 1 or 2, even odds
  void sharkMovingRandom();  // one forward step of moveSpeed x frame time
  // One turning step toward the direction `to` (a zero vector leaves the heading alone).
  void rotateTowards(Vec3 to);
  void rotateTowardsUP(Vec3 to);
  // This frame's look-ahead ray (turns at the tagged borders) and play-box test.
  void detectObstacles();

  Routine sharkUpdating();
  Routine shrakRotation();
  Routine shrakUpRotation();
  Routine shrakDownRotation();
  Routine shrakLeftRotation();
  Routine shrakFrontRotation();
  Routine sharkFalling();

  void onStart() override;
  void visit(FieldVisitor& v) override;

 private:
  enum class Turn { Random, Up, Down, Left, Front };
  Routine turn(Turn kind);
  Vec3 drawTarget(Turn kind);
  void leaveGame();
};

}  // namespace ds
