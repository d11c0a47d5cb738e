// A hit receiver with no damage of its own: the hit sound and the decay effect.
#pragma once

#include "shooting/AS_BulletHiter.h"

namespace ds {

class Hit_Normal : public AS_BulletHiter {
  DS_COMPONENT(Hit_Normal)
 public:
  void OnHit(const RayHit& hit, AS_Bullet& bullet) override;
};

}  // namespace ds
