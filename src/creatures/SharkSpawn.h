// The Hunt scene's spawner of target sharks: it keeps up to seven alive, putting a copy of a
// random shark template at a random spawn point every `waitingTime` seconds, until the game ends.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

class SharkSpawn : public Component {
  DS_COMPONENT(SharkSpawn)
 public:
  static constexpr size_t kMaxSharks = 7;

  static inline Instance<SharkSpawn> instance;  // registered at start

  std::vector<Vec3> creatingPositions;          // spawn points, world coordinates; at least one
  std::vector<Ref<SceneObject>> totalSharks;    // spawned and not yet removed, in spawn order
  // The shark templates; at least one. They are built unrotated, so a copy starts unrotated too
  // (a target shark turns to face the player before its first frame anyway).
  std::vector<TemplateRef> sharkObjects;
  float waitingTime = 2;                        // seconds between two spawns

  // Starts one more spawner routine beside those that run already.
  void BlueSharkSpannings();
  // Takes a shark out of totalSharks (it died or left the play box); others stay in their order.
  void forget(const SceneObject& shark);

  Routine sharkSpawn();

  void onStart() override;
  void visit(FieldVisitor& v) override;

 private:
  void spawnOne();
};

}  // namespace ds
