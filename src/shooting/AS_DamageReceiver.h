// What takes the damage of a hit on a target's body or head: a component on the target's root that
// a game may add to give its targets health. Nothing in this game needs one; the kills of sharks
// are decided by the bullet-follow preset.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class AS_DamageReceiver : public Component {
 public:
  // `damage` points from a bullet flying with `velocity`, fired from `distance` units away, on the
  // hit zone `suffix` (0 body, 2 head).
  virtual void ApplyDamage(int damage, Vec3 velocity, float distance, int suffix) = 0;
};

}  // namespace ds
