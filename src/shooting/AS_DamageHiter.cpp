/*
 * Passes a hit's scaled damage, push and shot distance to the target's damage receiver, which the
 * start takes from the root that onCreate settled.
 */
#include "shooting/AS_DamageHiter.h"

#include "shooting/AS_Bullet.h"
#include "shooting/AS_DamageReceiver.h"

namespace ds {

void AS_DamageHiter::onStart() {
  if (damageManage) return;
  if (SceneObject* root = RootObject.get()) damageManage = ref(root->get<AS_DamageReceiver>());
}

void AS_DamageHiter::OnHit(const RayHit& hit, AS_Bullet& bullet) {
  const float distance = glm::length(bullet.pointShoot - hit.point);
  // The cast drops the fraction: Damage 10 times 1.25 gives 12. Without a receiver, sound and
  // decay still follow.
  if (AS_DamageReceiver* receiver = damageManage.get())
    receiver->ApplyDamage(static_cast<int>(DamageMult * static_cast<float>(bullet.Damage)),
                          bullet.transform().forward() * static_cast<float>(bullet.HitForce), distance, Suffix);
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

void AS_DamageHiter::visit(FieldVisitor& v) {
  visitReceiver(v);
  v.field("Suffix", Suffix);
  v.field("DamageMult", DamageMult);
  v.field("damageManage", damageManage);
}

}  // namespace ds
