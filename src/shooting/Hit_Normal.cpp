/*
 * Adds the hit audio, then runs the base class's hit handling.
 */
#include "shooting/Hit_Normal.h"

namespace ds {

void Hit_Normal::OnHit(const RayHit& hit, AS_Bullet& bullet) {
  AddAudio(hit.point);
  AS_BulletHiter::OnHit(hit, bullet);
}

}  // namespace ds
