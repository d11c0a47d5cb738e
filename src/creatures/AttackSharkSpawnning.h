// The Hunt scene's attack sharks: every third target-shark kill sends a wave of one to three at the
// player, 5 s apart, with a danger icon, and this spawner keeps the list of those still alive.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

class Random;

class AttackSharkSpawnning : public Component {
  DS_COMPONENT(AttackSharkSpawnning)
 public:
  static constexpr double kWaveSpacingSeconds = 5;  // between two sharks of one wave

  static inline Instance<AttackSharkSpawnning> instance;

  TemplateRef attackShark;                          // the attack shark: tag "Attack", marker as child 0
  Ref<SceneObject> targetPlayer;                    // what the attack sharks swim at
  Ref<SceneObject> dangerIcon;                      // shown while attack sharks are on their way
  std::vector<Ref<SceneObject>> totalAttackSharks;  // made and not yet removed, in spawn order

  // Sends a wave of one, two or three (even odds); waves run independently and may overlap.
  void generateAttackShark();
  // The wave: `no` sharks 5 s apart (any count but 1, 2 or 3 sends none).
  Routine placeAttackShark(int no);
  // Makes one attack shark far out in front, aimed at targetPlayer; the icon shows unless the game
  // is over (the shark is made either way).
  void spawnAttackShark();
  // Hides the danger icon once no attack shark is left.
  void hideDangerIcon();
  // Destroys every listed attack shark at the end of the frame and empties the list.
  void destroyAttckSharks();
  // Clears the way for a continued game: no attack sharks, the game back on, no danger icons.
  void startSpawnningAttck();
  // Takes a shark out of totalAttackSharks (it was killed); the others keep their order.
  void forget(const SceneObject& shark);

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

// Where an attack shark is put: whole numbers x from -526 to 527, y from 8 to 127, z from 500 to 549.
Vec3 attackSharkSpawnPoint(Random& random);

}  // namespace ds
