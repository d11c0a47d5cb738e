// The shark of the menu's intro clip: it swims forward while told to, and at moments of its clip
// splashes (with the menu's splash sound), roars, and ends its part by starting the camera's move
// and the hero's walk and leaving the picture.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace ds {

class ParticleSystem;

class ClipShark : public Component {
  DS_COMPONENT(ClipShark)
 public:
  bool move = false;
  float moveSpeed = 1;                   // units per second
  Ref<SceneObject> hero;                 // carries SniperMoving
  Ref<SceneObject> mainCamera;           // the menu camera; its animator has State
  std::vector<Ref<ParticleSystem>> P;    // the splashes, by index

  // State 1 on the camera's animator, the hero's walk, and the clip shark's own object hidden.
  void makeMove();
  // Plays splash `index` and the menu's splash sound. An index out of range plays no splash.
  void playParticles(int index);
  void sharkRoaring();

  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
