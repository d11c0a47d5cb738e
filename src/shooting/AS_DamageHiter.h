// A hit receiver on a part of a target's body that takes damage: the bullet's damage times the
// part's multiplier goes, with the part's hit zone, to the target's damage receiver when it has
// one; then the hit sound plays and the decay effect is left, as for any receiver.
#pragma once

#include "shooting/AS_BulletHiter.h"

namespace ds {

class AS_DamageReceiver;

class AS_DamageHiter : public AS_BulletHiter {
 public:
  int Suffix = 0;                      // hit zone passed with the damage
  float DamageMult = 1;                // times the bullet's Damage
  Ref<AS_DamageReceiver> damageManage; // the root's damage receiver unless set

  void OnHit(const RayHit& hit, AS_Bullet& bullet) override;
  void onStart() override;
  void visit(FieldVisitor& v) override;

 protected:
  AS_DamageHiter(int suffix, float damageMult) : Suffix(suffix), DamageMult(damageMult) {}
};

}  // namespace ds
