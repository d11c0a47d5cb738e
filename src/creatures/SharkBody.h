// What every shark's body does, whatever its kind: the animator's integer State that picks its
// animation, and, once killed, rolling over, sinking while it spins, and going a few seconds later.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"

namespace ds::sharkbody {

constexpr double kRemoveAfterSeconds = 4;  // a killed shark's object is destroyed this long after
constexpr float kSinkSpeed = 15;           // world units per second downward
constexpr float kSpinSpeed = 195;          // degrees per second about the shark's own up axis
constexpr int kDeathState = 6;             // State of the death roll

// Sets State on the shark's animator; a shark without one simply has no animation to change.
inline void setState(const Ref<Animator>& animator, int value) {
  if (Animator* a = animator.get()) a->setInteger("State", value);
}

// One frame of sinking: down by kSinkSpeed x dt in the world, a turn of kSpinSpeed x dt about
// the shark's own up axis.
inline void sinkStep(Transform& shark, float dt) {
  Vec3 p = shark.position();
  p.y -= kSinkSpeed * dt;
  shark.setPosition(p);
  shark.rotate({0, kSpinSpeed * dt, 0});
}

}  // namespace ds::sharkbody
