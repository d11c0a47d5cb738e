// The gun holder on the player object: it keeps the list of guns, makes one of them current and
// forwards every request of the touch input to it.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class Camera;
class Gun;

class GunHanddle : public Component {
  DS_COMPONENT(GunHanddle)
 public:
  Ref<Camera> FPScamera;       // the view camera, handed to every gun
  std::vector<Ref<Gun>> Guns;  // filled at start with the guns on this object and below when empty
  int GunIndex = 0;
  Ref<Gun> CurrentGun;         // the gun that receives what is forwarded

  // Puts every gun away and makes the one at `index` current; nothing while the view camera is off
  // (or missing).
  void SwitchGun(int index);
  // The next gun, wrapping round.
  void SwitchGun();
  void Shoot();
  void ZoomAdjust(int delta);
  void Zoom();
  void ZoomToggle();
  void Reload();
  void OffsetAdjust(Vec2 delta);
  // Scales the scope's sway through the current gun's look controller.
  void HoldBreath(int noiseMult);
  void Hide(SceneObject& gun, bool show);

  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
