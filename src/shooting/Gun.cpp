/*
 * Runs a rifle as a small state machine, with its scope, sway and crosshair. Shoot fires and moves
 * the state to Cooldown or ReloadWanted; runAction, called from onFrame, carries it on through
 * Bolt or Reloading back to Ready, mostly by reading how far the animation clip has come. AmmoIn
 * is the chambered round, Clip the rounds behind it and AmmoPack the reserve: refill moves rounds
 * from reserve to Clip, and the bolt moves one from Clip to the chamber. Zooming is shared by the
 * controls, the sensitivity, the sway and the field of view.
 */
#include "shooting/Gun.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "shooting/FPSController.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

constexpr float kBoltCycleEnd = 0.9f;    // the bolt clip's normalized time that ends the cycle
constexpr float kReloadEnd = 0.8f;       // the reload clip's normalized time that ends the reload
constexpr float kPoseFade = 0.5f;        // cross-fade into the bolt and reload clips, seconds
constexpr float kIdleFade = 0.3f;        // cross-fade back to idle, seconds
const Vec3 kLowered{0.0f, 1.0f, 0.0f};   // how far below its rest the model starts, to rise in the bob

// A uniformly random rotation from three draws of the world's generator (Shoemake's method).
Quat randomRotation(Random& random) {
  // u1 splits the unit length between two pairs of components: 0.36 gives a = 0.8 and b = 0.6,
  // whose squares add up to 1. The other two draws are the angles within each pair, and
  // normalizing only removes rounding error.
  const float u1 = random.value();
  const float u2 = random.value() * 2.0f * 3.14159265f;
  const float u3 = random.value() * 2.0f * 3.14159265f;
  const float a = std::sqrt(1.0f - u1);
  const float b = std::sqrt(u1);
  return glm::normalize(Quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace

// Maps a field of view of 50 to 0 and narrower ones upward: 20 gives 60. Results above 80 jump to
// 100, so 9 gives 100 and not 82. A view wider than 50 gives a negative value, such as -20 for 60.
float zoomValueFor(float fieldOfView) {
  const float v = (50.0f - fieldOfView) / 50.0f * 100.0f;
  return v > 80.0f ? 100.0f : v;
}

GunBob gunBob(float halfSpeed) {
  if (halfSpeed > 2) return {0.2f, 1.4f};
  if (halfSpeed >= 1) return {0.1f, 1.0f};
  return {0.05f, 0.0f};
}

double Gun::now() const { return world().clock().time(); }

void Gun::play(const AudioClipRef& sound) {
  if (AudioSource* source = audiosource_.get(); source && sound) source->PlayOneShot(sound);
}

// --- lifecycle -------------------------------------------------------------------------------------

void Gun::onCreate() {
  // The rest pose must be stored before the model is lowered, because SetActive and the bob both
  // measure from it.
  rotationTemp_ = transform().localRotation();
  positionTemp_ = transform().localPosition();
  transform().setLocalPosition(positionTemp_ - kLowered);
}

void Gun::onStart() {
  // The bolt and reload states wait for clip progress, so the clips have to keep running while the
  // scope hides the rifle.
  if (ClipPlayer* clips = get<ClipPlayer>()) clips->animateOffscreen = true;
  FPSmotor = ref(object().root()->getInChildren<FPSController>());
  Zooming = false;
  audiosource_ = ref(get<AudioSource>());
  // The normal field of view, to which the camera returns whenever the scope is lowered.
  if (const Camera* camera = NormalCamera.get()) fovTemp = camera->fieldOfView;
}

// --- requests --------------------------------------------------------------------------------------

void Gun::Shoot() {
  if (!Active) return;
  Zooming = false;  // a shot always lowers the scope
  // Comes after the scope is lowered, so a press refused here still lowers it. The comparison is
  // strict: with FireRate 0.5 and a shot at 10.0, a press at exactly 10.5 is refused.
  if (!(timefire_ + FireRate < now()) || gunState_ != GunState::Ready) return;
  if (AmmoIn > 0) {
    play(SoundGunFire);
    if (Camera* camera = NormalCamera.get())
      for (int i = 0; i < BulletNum; ++i) fireBullet(*camera);
    // Lets the coming bolt cycle eject one shell.
    boltout_ = false;
    if (ClipPlayer* clips = get<ClipPlayer>()) {
      clips->stop();
      clips->play(ShootPose, PlayMode::StopAll);
    }
    timefire_ = now();
    cooldowntime_ = now();
    // A bolt-action shot empties the chamber and leaves the refill to runAction: AmmoIn 1 and Clip
    // 4 become 0 and 4, then 0 and 3 as the bolt starts, then 1 and 3 when it ends. A
    // semi-automatic shot ejects and chambers at once.
    if (!SemiAuto) {
      gunState_ = GunState::Cooldown;
      AmmoIn -= 1;
    } else {
      ejectShell();
      if (Clip < 1) {
        gunState_ = GunState::ReloadWanted;
      } else {
        AmmoIn = 1;
        Clip -= 1;
      }
    }
  }
  // Overrides the Cooldown set above, so a shot with nothing left in Clip goes straight to
  // reloading. A press on an empty gun gets here too.
  if (Clip < 1) gunState_ = GunState::ReloadWanted;
}

// The bullet leaves from the view camera itself (the screen centre at depth 0), along its forward
// axis turned by the aiming offset and the spread.
void Gun::fireBullet(Camera& camera) {
  if (!Bullets) return;
  const Vec3 centre{static_cast<float>(camera.pixelWidth() / 2), static_cast<float>(camera.pixelHeight() / 2), 0.0f};
  const Vec3 spawn = camera.screenToWorldPoint(centre);
  SceneObject& bullet = world().instantiate(*Bullets, spawn, camera.transform().rotation());
  Random& random = world().random();
  // Drawn anew for each bullet, so the bullets of one shot with BulletNum above 1 spread apart.
  const float r1 = static_cast<float>(random.range(-Spread, Spread));
  const float r2 = static_cast<float>(random.range(-Spread, Spread));
  const float r3 = static_cast<float>(random.range(-Spread, Spread));
  // The offset is added along the world axes in thousandths: Offset.x 10 and a draw of 5 add
  // 0.015, a little under one degree when at right angles to the view.
  bullet.transform().setForward(camera.transform().forward() + 0.001f * Vec3(Offset.x + r1, Offset.y + r2, r3));
  world().destroy(bullet, LifeTimeBullet);
  if (MuzzleFX)
    if (SceneObject* muzzle = MuzzlePoint.get()) {
      const Transform& at = muzzle->transform();
      // The muzzle is the parent, so the flash follows the rifle during its 3 seconds.
      SceneObject& flash = world().instantiate(*MuzzleFX, at.position(), at.rotation(), muzzle);
      world().destroy(flash, 3);
    }
}

// Semi-automatic shots call this directly, bolt-action ones through the bolt cycle. With no shell
// or spawn point set, the gun works on without ejecting.
void Gun::ejectShell() {
  SceneObject* spawn = ShellSpawn.get();
  if (!Shell || !spawn) return;
  const Transform& at = spawn->transform();
  SceneObject& shell = world().instantiate(*Shell, at.position(), at.rotation());
  if (RigidBody* body = shell.get<RigidBody>()) {
    body->addForce(2.0f * at.right());
    body->addTorque(10.0f * eulerAngles(randomRotation(world().random())));
  }
  world().destroy(shell, 5);
}

// Puts the scope, zoom step and height back to their starting values, but leaves gunState_ and the
// ammunition alone, so a reload cut short goes on later. The field of view is set at once, since
// onFrame doesn't ease it while the gun is inactive.
void Gun::SetActive(bool active) {
  Active = active;
  object().setActive(active);
  Zooming = false;
  IndexZoom = 0;
  transform().setLocalPosition(positionTemp_ - kLowered);
  if (Camera* camera = NormalCamera.get()) camera->fieldOfView = fovTemp;
}

void Gun::Zoom() { Zooming = !Zooming; }

void Gun::ZoomToggle() {
  Zooming = true;
  // Size is cast before the subtraction, so an empty list gives -1 and not a huge unsigned number.
  // With three steps, presses from step 0 go to 1, then 2, then back to 0 with the scope down; a
  // list of one step or none lowers it at once.
  if (IndexZoom < static_cast<int>(ZoomFOVLists.size()) - 1) {
    IndexZoom += 1;
  } else {
    IndexZoom = 0;
    Zooming = false;
  }
}

// Stops at both ends instead of wrapping round, and leaves Zooming alone. Zero counts as a step
// down.
void Gun::ZoomDelta(int plus) {
  if (!Active) return;
  if (plus >= 1) {
    if (IndexZoom < static_cast<int>(ZoomFOVLists.size()) - 1) IndexZoom += 1;
  } else if (IndexZoom > 0) {
    IndexZoom -= 1;
  }
}

// Rounds still in the chamber and Clip are dropped, not returned to AmmoPack.
void Gun::Reload() {
  if (gunState_ != GunState::Ready) return;
  AmmoIn = 0;
  Clip = 0;
  gunState_ = GunState::ReloadWanted;
}

void Gun::OffsetAdjust(Vec2 adj) { Offset += adj; }

float Gun::zoomValue() {
  const Camera* camera = NormalCamera.get();
  zVal_ = zoomValueFor(camera ? camera->fieldOfView : fovTemp);
  return zVal_;
}

// --- each frame ------------------------------------------------------------------------------------

void Gun::onFrame() {
  FPSController* look = FPSmotor.get();
  const Camera* camera = NormalCamera.get();
  if (HideGunWhileZooming && look && camera && camera->enabled()) look->HideGun(!Zooming);

  ClipPlayer* clips = get<ClipPlayer>();
  if (!clips || !Active) return;
  // Runs before applyScope, so a reload that lowers the scope changes the field of view in the
  // same frame.
  runAction(*clips);

  if (look) {
    // The zoomed value was computed by applyScope in an earlier frame, so it trails a change of
    // zoom step by one frame.
    const float sensitivity = Zooming ? MouseSensitiveZoom_ : MouseSensitive;
    look->sensitivityXMult = sensitivity;
    look->sensitivityYMult = sensitivity;
    look->Noise = Zooming;  // the scope sways only while it is up
  }
  applyScope();
  // Sound slows with the game but no further than half pitch: a time scale of 0.2 still gives 0.5.
  if (AudioSource* source = audiosource_.get()) source->pitch = std::max(world().clock().timeScale(), 0.5f);
}

// Makes at most one state change per call, so a path through several states takes several frames.
void Gun::runAction(ClipPlayer& clips) {
  switch (gunState_) {
    case GunState::Ready:
      if (AmmoIn >= 1) break;
      if (Clip < 1) {
        gunState_ = GunState::ReloadWanted;
        break;
      }
      // Must name the current clip as well, because the Bolt state asks whether currentClip() is
      // playing.
      clips.setCurrentClip(BoltPose);
      clips.crossFade(BoltPose, kPoseFade, PlayMode::StopAll);
      gunState_ = GunState::Bolt;
      // Shoot has lowered the scope, so the kick is felt only if it was raised again before the
      // bolt starts.
      if (Zooming)
        if (FPSController* look = FPSmotor.get()) look->CameraForceRotation({0, 0, 20});
      play(SoundBoltStart);
      // The round leaves Clip here but reaches AmmoIn only in endBoltCycle, so the gun can't fire
      // in between.
      Clip -= 1;
      break;
    case GunState::Cooldown:
      if (cooldowntime_ + CooldownTime <= now()) gunState_ = GunState::Ready;
      break;
    case GunState::Bolt: {
      // Read the bolt's progress before keeping it playing: a clip that ended this frame holds 1
      // until played again, and must count as past the end of the cycle rather than start over.
      const float progress = clips.normalizedTime(BoltPose);
      // Tested before the end of the cycle, so a long frame that passes both marks still ejects
      // its shell. boltout_ keeps later frames from ejecting another.
      if (progress > BoltTime && !boltout_) {
        ejectShell();
        boltout_ = true;
      }
      if (progress > kBoltCycleEnd) {
        endBoltCycle(clips);
      } else if (!clips.isPlaying(clips.currentClip())) {
        clips.play();
      }
      break;
    }
    case GunState::ReloadWanted:
      // Without a reload clip or any reserve the gun returns to Ready, and if still empty it asks
      // again on the next frame.
      if (clips.hasClip(ReloadPose) && (AmmoPack >= 1 || InfinityAmmo)) {
        startReloadClip(clips);
        gunState_ = GunState::Reloading;
        Zooming = false;
        play(SoundReloadStart);
      } else {
        gunState_ = GunState::Ready;
      }
      break;
    case GunState::Reloading:
      if (!clips.hasClip(ReloadPose)) {
        gunState_ = GunState::Ready;
        break;
      }
      // Starts the clip over if something else became current in the meantime; otherwise the
      // progress read below would not belong to a running reload.
      if (clips.currentClip() != ReloadPose) startReloadClip(clips);
      if (clips.normalizedTime(ReloadPose) > kReloadEnd) {
        // Only Clip is refilled. If the chamber is empty, the next Ready frame works the bolt to
        // load it.
        gunState_ = GunState::Ready;
        refill(clips);
      }
      break;
  }
}

void Gun::startReloadClip(ClipPlayer& clips) {
  clips.setCurrentClip(ReloadPose);
  clips.crossFade(ReloadPose, kPoseFade, PlayMode::StopAll);
}

// The shot is settled here, once the bolt has been worked: the buttons come back, the kill count
// may send an attack shark, and a shot that set no hit costs a life.
void Gun::endBoltCycle(ClipPlayer& clips) {
  if (GameManager* manager = GameManager::instance.get()) manager->releaseButtons();
  if (GameUI* ui = GameUI::instance.get()) ui->spawnAttackShark();
  if (GameUI* ui = GameUI::instance.get()) setActive(ui->shootText, false);
  if (GameUI* ui = GameUI::instance.get()) ui->checkGameOver();
  gunState_ = GunState::Ready;
  // This is the round taken from Clip when the bolt started.
  AmmoIn = 1;
  clips.crossFade(IdlePose, kIdleFade, PlayMode::StopSameLayer);
  play(SoundBoltEnd);
}

// Clip is overwritten, not added to, which loses nothing because each path to ReloadWanted has it
// below 1. With ClipSize 5, a reserve of 12 becomes 7, while a reserve of 3 gives a Clip of 3 and
// leaves 0. InfinityAmmo leaves the reserve untouched.
void Gun::refill(ClipPlayer& clips) {
  if (InfinityAmmo) {
    Clip = ClipSize;
  } else if (AmmoPack < ClipSize) {
    Clip = AmmoPack;
    AmmoPack = 0;
  } else {
    Clip = ClipSize;
    AmmoPack -= ClipSize;
  }
  if (Clip > 0) {
    clips.crossFade(IdlePose, kIdleFade, PlayMode::StopSameLayer);
    play(SoundReloadEnd);
  }
}

// The scope eases the field of view a tenth of the way to the zoom step each frame (whatever the
// frame time), and back to the normal view when it is lowered.
void Gun::applyScope() {
  Camera* camera = NormalCamera.get();
  setActive(zoomLence, Zooming);
  if (!camera) return;
  if (Zooming) {
    if (ZoomFOVLists.empty()) return;
    const int last = static_cast<int>(ZoomFOVLists.size()) - 1;
    // IndexZoom can also be set from outside through visit, so it is clamped before it indexes the
    // list.
    const float z = ZoomFOVLists[static_cast<size_t>(std::clamp(IndexZoom, 0, last))];
    // Sensitivity shrinks with the field of view: 0.4 of normal at 25 degrees, 0.16 at 10, so a
    // closer zoom turns more slowly.
    MouseSensitiveZoom_ = MouseSensitive * 0.16f / 10.0f * z;
    camera->fieldOfView += (z - camera->fieldOfView) / 10.0f;
  } else {
    camera->fieldOfView += (fovTemp - camera->fieldOfView) / 10.0f;
  }
}

// The rifle sways with the look and bobs gently, more when the player moves.
void Gun::onPhysicsStep() {
  FPSController* look = FPSmotor.get();
  if (!look || !Active) return;
  const Clock& clock = world().clock();
  const float h = clock.deltaTime();
  const float t = static_cast<float>(clock.time());
  const CharacterBody* body = look->motor.get();
  const float s = std::clamp(body ? 0.5f * glm::length(body->velocity()) : 0.0f, 0.0f, 10.0f);
  const GunBob bob = gunBob(s);
  const float dy = bob.amplitude * 0.3f * std::cos(bob.frequency * 10 * t);
  const float dx = bob.amplitude * 0.2f * std::sin(bob.frequency * 5 * t);
  // Also what raises a lowered rifle: a step of 0.02 s closes 8 percent of the gap to the rest
  // height.
  transform().setLocalPosition(lerp(transform().localPosition(), positionTemp_ + Vec3(dx, dy, 0), 4 * h));
  const Vec3 rest = eulerAngles(rotationTemp_);
  // rotationDif comes from the look controller's last frame, so a fast turn tilts the rifle
  // further, and easing brings it back once the view stops.
  const Vec3 target = rest + look->rotationDif + Vec3(0, 0, 7 * look->direction.x);
  transform().setLocalRotation(slerp(transform().localRotation(), euler(target), 3 * h));
}

void Gun::onGui() {
  const Camera* camera = NormalCamera.get();
  if (!Active || !camera || !camera->enabled()) return;
  if (Zooming || GameManager::instance.read(&GameManager::gamePaused) || !CrosshairImg) return;
  Gui* gui = Gui::of(world());
  if (!gui) return;
  const Vec2 screen = gui->screenSize();
  const float w = static_cast<float>(CrosshairImg->width);
  const float h = static_cast<float>(CrosshairImg->height);
  // Half the texture's size is taken off to centre it: a 64-pixel image on a 1000-pixel-wide
  // screen starts at 468.
  gui->drawTexture({screen.x * 0.5f - w * 0.5f, screen.y * 0.5f - h * 0.5f, w, h}, CrosshairImg,
                   Color{1.0f, 1.0f, 1.0f, 0.8f});
}

void Gun::visit(FieldVisitor& v) {
  v.field("Active", Active);
  v.field("Bullets", Bullets);
  v.field("Shell", Shell);
  v.field("MuzzleFX", MuzzleFX);
  v.field("LifeTimeBullet", LifeTimeBullet);
  v.field("ShellSpawn", ShellSpawn);
  v.field("MuzzlePoint", MuzzlePoint);
  v.field("NormalCamera", NormalCamera);
  v.field("FireRate", FireRate);
  v.field("ZoomFOVLists", ZoomFOVLists);
  v.field("IndexZoom", IndexZoom);
  v.field("Offset", Offset);
  v.field("CooldownTime", CooldownTime);
  v.field("BoltTime", BoltTime);
  v.field("HideGunWhileZooming", HideGunWhileZooming);
  v.field("MouseSensitive", MouseSensitive);
  v.field("Zooming", Zooming);
  v.field("SemiAuto", SemiAuto);
  v.field("InfinityAmmo", InfinityAmmo);
  v.field("BulletNum", BulletNum);
  v.field("Spread", Spread);
  v.field("Clip", Clip);
  v.field("ClipSize", ClipSize);
  v.field("AmmoIn", AmmoIn);
  v.field("AmmoPack", AmmoPack);
  v.field("fovTemp", fovTemp);
  v.field("IdlePose", IdlePose);
  v.field("ShootPose", ShootPose);
  v.field("ReloadPose", ReloadPose);
  v.field("BoltPose", BoltPose);
  v.field("FPSmotor", FPSmotor);
  v.field("zoomLence", zoomLence);
  // The state goes out as a number and read-only, so only the gun's own methods move it; the
  // operations below go through the same checks as game code.
  v.readOnly("gunState", [this] { return static_cast<int>(gunState_); });
  v.readOnly("MouseSensitiveZoom", [this] { return MouseSensitiveZoom_; });
  v.readOnly("zVal", [this] { return zVal_; });
  v.operation("Shoot", [this] { Shoot(); });
  v.operation("SetActive", [this](bool active) { SetActive(active); });
  v.operation("Zoom", [this] { Zoom(); });
  v.operation("ZoomToggle", [this] { ZoomToggle(); });
  v.operation("ZoomDelta", [this](int plus) { ZoomDelta(plus); });
  v.operation("Reload", [this] { Reload(); });
  v.operation("zoomValue", [this] { return zoomValue(); });
}

}  // namespace ds
