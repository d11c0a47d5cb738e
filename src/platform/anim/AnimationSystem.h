// The animation pass: after every component's frame hook, moves each active and enabled Animator
// and ClipPlayer on by the frame's game time, writes their poses and runs their events. The app
// adds one to its world, once, with the other engine systems (so does a test that animates):
//
//   world.addSystem(std::make_unique<AnimationSystem>());
//
// Without it, animated objects hold still and no animation event fires.
#pragma once

#include "platform/core/World.h"

namespace ds {

class AnimationSystem : public WorldSystem {
 public:
  // Players are taken in the world's object order; players made by an event wait for the next frame.
  void afterFrame(World& world) override;
};

}  // namespace ds
