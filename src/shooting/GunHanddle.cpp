/*
 * Holds a list of guns with one current, and passes requests on to that one. onStart fills an
 * empty list, gives the guns the view camera and asks for the first of them. The forwarding
 * methods go through CurrentGun and do nothing while it is null.
 */
#include "shooting/GunHanddle.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "shooting/FPSController.h"
#include "shooting/Gun.h"

namespace ds {

namespace {

// Depth first, an object's own guns before its children's, so the hierarchy order decides which
// gun gets which index.
void collectGuns(SceneObject& object, std::vector<Ref<Gun>>& out) {
  for (const auto& c : object.components())
    if (auto* gun = dynamic_cast<Gun*>(c.get())) out.push_back(ref(gun));
  for (size_t i = 0; i < object.childCount(); ++i) collectGuns(*object.child(i), out);
}

}  // namespace

void GunHanddle::onStart() {
  if (Guns.empty()) collectGuns(object(), Guns);
  for (const Ref<Gun>& handle : Guns) {
    Gun* gun = handle.get();
    if (!gun) continue;
    // fovTemp is the view a gun returns to with the scope down, so it is read before SwitchGun
    // touches any gun.
    if (Camera* camera = FPScamera.get()) {
      gun->NormalCamera = FPScamera;
      gun->fovTemp = camera->fieldOfView;
    }
  }
  SwitchGun(0);
}

void GunHanddle::SwitchGun(int index) {
  const Camera* camera = FPScamera.get();
  if (!camera || !camera->enabled()) return;
  // The guns are put away before the index is checked: an index out of range leaves none active,
  // while GunIndex and CurrentGun keep their old values.
  for (const Ref<Gun>& gun : Guns)
    if (gun) gun->SetActive(false);
  if (Guns.empty() || index < 0 || index >= static_cast<int>(Guns.size())) return;
  GunIndex = index;
  CurrentGun = Guns[static_cast<size_t>(index)];
  if (Gun* gun = CurrentGun.get()) gun->SetActive(true);
}

void GunHanddle::SwitchGun() {
  // With three guns, 2 goes to 3 and wraps to 0. An empty list also gives 0, which the overload
  // above turns down.
  const int next = GunIndex + 1;
  SwitchGun(next >= static_cast<int>(Guns.size()) ? 0 : next);
}

void GunHanddle::Shoot() {
  if (Gun* gun = CurrentGun.get()) gun->Shoot();
}

void GunHanddle::ZoomAdjust(int delta) {
  if (Gun* gun = CurrentGun.get()) gun->ZoomDelta(delta);
}

void GunHanddle::Zoom() {
  if (Gun* gun = CurrentGun.get()) gun->Zoom();
}

void GunHanddle::ZoomToggle() {
  if (Gun* gun = CurrentGun.get()) gun->ZoomToggle();
}

void GunHanddle::Reload() {
  if (Gun* gun = CurrentGun.get()) gun->Reload();
}

void GunHanddle::OffsetAdjust(Vec2 delta) {
  if (Gun* gun = CurrentGun.get()) gun->OffsetAdjust(delta);
}

void GunHanddle::HoldBreath(int noiseMult) {
  if (Gun* gun = CurrentGun.get())
    if (FPSController* look = gun->FPSmotor.get()) look->Holdbreath(static_cast<float>(noiseMult));
}

void GunHanddle::Hide(SceneObject&, bool) {}

void GunHanddle::visit(FieldVisitor& v) {
  v.field("FPScamera", FPScamera);
  v.field("Guns", Guns);
  v.field("GunIndex", GunIndex);
  v.field("CurrentGun", CurrentGun);
  v.operation("SwitchGun", [this](int index) { SwitchGun(index); });
  v.operation("Shoot", [this] { Shoot(); });
  v.operation("ZoomAdjust", [this](int delta) { ZoomAdjust(delta); });
  v.operation("Zoom", [this] { Zoom(); });
  v.operation("ZoomToggle", [this] { ZoomToggle(); });
  v.operation("Reload", [this] { Reload(); });
  v.operation("HoldBreath", [this](int noiseMult) { HoldBreath(noiseMult); });
}

}  // namespace ds
