#include "shooting/AP_BulletFollowPreset.h"

#include "creatures/AttackSharkMoving.h"
#include "creatures/SharkMoving.h"
#include "frontend/SoundManager.h"
#include "platform/core/World.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/AS_Bullet.h"
#include "shooting/AS_BulletHiter.h"
#include "state/GameUI.h"

namespace ds {

namespace {

constexpr float kShotFov = 20;           // the view narrows on the bullet as it leaves
constexpr float kFollowLengthMult = 0.2f;
constexpr float kFollowSeconds = 10;     // real seconds an action following the bullet may last
constexpr float kHoldSeconds = 2;        // real seconds the camera holds on an impact
constexpr float kMissBackOff = 5;        // how far back from a missed impact the camera stands

void makeSharkDeadSound() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->makeSharkDeadSound();
}

}  // namespace

Vec3 AP_BulletFollowPreset::behindAndBeside(const AS_Bullet& bullet) const {
  const Transform& t = bullet.transform();
  return t.position() + t.right() * ZoomMulti - t.forward() * ZoomMulti;
}

void AP_BulletFollowPreset::Shoot(SceneObject& bullet) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  detected_ = false;
  camera->FOVTarget = kShotFov;
  camera->InAction = false;
  camera->ObjectLookAt = ref(bullet);
  camera->SetPosition(bullet.transform().position(), false);
}

// The first sight of a target on the path: half speed at once, the camera behind the bullet.
void AP_BulletFollowPreset::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  if (!camera->InAction) {
    camera->ObjectLookAt = ref(bullet.object());
    camera->Follow = true;
    camera->ActionBullet(kFollowSeconds);
    camera->SlowmotionNow(0.5f, 6);
    camera->LengthMult = kFollowLengthMult;
    camera->SetPosition(behindAndBeside(bullet), camera->Detected);
    camera->CameraOffset = Vec3(-1, 0, 0);
    detected_ = true;
  }
  AS_ActionPreset::FirstDetected(bullet, target, point);
}

// The target is about to be reached: time slides down toward a fifth, the camera swings across.
void AP_BulletFollowPreset::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  if (!camera->HitTarget) {
    camera->Follow = true;
    camera->ActionBullet(kFollowSeconds);
    camera->Slowmotion(0.2f, 10);
    camera->LengthMult = kFollowLengthMult;
    camera->SetPosition(behindAndBeside(bullet), camera->Detected);
    camera->CameraOffset = Vec3(1, 0, 0);
  }
  AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_BulletFollowPreset::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  if (!detected_) {
    // Nothing was seen on the path when the shot left: the impact is shown, at normal speed,
    // and the shot stays a miss.
    camera->FOVTarget = kShotFov;
    camera->ActionBullet(0);
    camera->ObjectLookAt.reset();
    camera->SlowmotionNow(1, 0);
    camera->Follow = false;
    camera->SetPosition(point - bullet.transform().forward() * kMissBackOff * ZoomMulti, false);
    camera->lookAtPosition = point;
  } else {
    if (GameUI* ui = GameUI::instance.get()) ui->hitted = true;
    camera->ActionBullet(kHoldSeconds);
    camera->ObjectLookAt.reset();
    camera->SlowmotionNow(0.5f, kHoldSeconds);
    camera->Follow = false;
    camera->SetPosition(camera->transform().position(), camera->Detected);
    camera->FOVTarget = camera->fovTemp;
    world().destroy(bullet.object());
    killAndScore(*target.object().root());
  }
  AS_ActionPreset::TargetHited(bullet, target, point);
}

void AP_BulletFollowPreset::killAndScore(SceneObject& root) {
  GameUI* ui = GameUI::instance.get();
  if (root.compareTag("Shark")) {
    if (auto* shark = root.get<SharkMoving>()) shark->sharkDie();
    makeSharkDeadSound();
    if (ui) ui->increaseScore(kSharkPoints);
  } else if (root.compareTag("Attack")) {
    if (auto* shark = root.get<AttackSharkMoving>()) shark->sharkDie();
    makeSharkDeadSound();
    if (ui) ui->increaseScore(kAttackSharkPoints);
  }
}

void AP_BulletFollowPreset::visit(FieldVisitor& v) {
  visitPreset(v);
  v.field("ZoomMulti", ZoomMulti);
  v.readOnly("detected", [this] { return detected_; });
}

}  // namespace ds
