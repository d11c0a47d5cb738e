// The Hunt scene's attack sharks: every third target-shark kill sends a wave of one to three at the
// player, with a danger icon, and this spawner keeps the list of those still alive.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class AttackSharkSpawnning : public Component {
  DS_COMPONENT(AttackSharkSpawnning)
 public:
  static inline Instance<AttackSharkSpawnning> instance;

  Ref<SceneObject> targetPlayer;                  // what the attack sharks swim at
  Ref<SceneObject> dangerIcon;                    // shown while attack sharks are on their way
  std::vector<Ref<SceneObject>> totalAttackSharks;  // made and not yet removed, in spawn order

  // Sends a wave (the waves themselves arrive with the attack sharks' own component).
  void generateAttackShark();
  // Hides the danger icon once no attack shark is left.
  void hideDangerIcon();
  // Destroys every listed attack shark at the end of the frame and empties the list.
  void destroyAttckSharks();
  // Clears the way for a continued game: no attack sharks, the game back on, no danger icons.
  void startSpawnningAttck();

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
