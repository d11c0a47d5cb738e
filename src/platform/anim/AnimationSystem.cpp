#include "platform/anim/AnimationSystem.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"

namespace ds {

void AnimationSystem::afterFrame(World& world) {
  // Handles first: an event may create, deactivate or destroy players while others still wait.
  std::vector<Ref<Component>> players;
  world.forEachObject([&](SceneObject& object) {
    for (const auto& c : object.components())
      if (dynamic_cast<Animator*>(c.get()) || dynamic_cast<ClipPlayer*>(c.get())) players.push_back(ref(c.get()));
  });
  for (const Ref<Component>& handle : players) {
    Component* c = handle.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* animator = dynamic_cast<Animator*>(c)) {
      animator->advance();
    } else {
      static_cast<ClipPlayer*>(c)->advance();
    }
  }
}

}  // namespace ds
