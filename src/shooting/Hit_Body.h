// A hit receiver on the body of a target: full damage, hit zone 0. It hands the damage to the
// target's damage receiver when it has one, then plays the hit sound and leaves the decay effect.
#pragma once

#include "shooting/AS_BulletHiter.h"

namespace ds {

class AS_DamageReceiver;

class Hit_Body : public AS_BulletHiter {
  DS_COMPONENT(Hit_Body)
 public:
  int Suffix = 0;                      // hit zone passed with the damage
  float DamageMult = 1;                // times the bullet's Damage
  Ref<AS_DamageReceiver> damageManage; // the root's damage receiver unless set

  void OnHit(const RayHit& hit, AS_Bullet& bullet) override;

  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
