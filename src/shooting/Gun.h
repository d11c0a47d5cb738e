// A rifle model: it turns a fire request into a bullet, works the bolt after each shot, reloads
// the magazine, drives the scope (field of view, overlay, sensitivity, sway) and bobs the model.
// The end of each bolt cycle is when the shot is settled: the game state then learns whether it
// hit, which costs a life when it did not, and whether the kill count calls for an attack shark.
//
// The model carries a ClipPlayer with the clips "Idle", "Shoot", "Reload" and "Bolt" (the bolt
// clip must run past 90 % and the reload clip past 80 % of their length) and an AudioSource.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/ui/Texture.h"

namespace ds {

class AudioSource;
class Camera;
class ClipPlayer;
class FPSController;

// The action of the rifle, `gunState`.
enum class GunState { Ready = 0, Cooldown = 1, Bolt = 2, ReloadWanted = 3, Reloading = 4 };

// How far the scope has zoomed, as a percentage for a field of view: 0 at 50 degrees, 80 at 10,
// and anything above 80 snaps to 100.
float zoomValueFor(float fieldOfView);

// The rifle model's bob for a character speed (already halved and clamped to [0, 10]).
struct GunBob {
  float amplitude = 0;
  float frequency = 0;
};
GunBob gunBob(float halfSpeed);

class Gun : public Component {
  DS_COMPONENT(Gun)
 public:
  bool Active = true;             // the current gun: fire, scope and frame logic run only then
  TemplateRef Bullets;            // the bullet copied on each shot
  float LifeTimeBullet = 5;       // each bullet copy goes this long after the shot
  TemplateRef Shell;              // optional: the case the bolt ejects
  Ref<SceneObject> ShellSpawn;    // optional: where the case appears
  Ref<SceneObject> MuzzlePoint;   // optional: where the flash appears
  TemplateRef MuzzleFX;           // optional: the muzzle flash
  Ref<Camera> NormalCamera;       // the view camera: source of the shot, owner of the field of view
  float FireRate = 0.2f;          // least game time between two shots
  std::vector<float> ZoomFOVLists;  // the scope's field of view per zoom step
  int IndexZoom = 0;              // the current zoom step
  Vec2 Offset{0.0f};              // aiming offset of every shot, in thousandths
  float CooldownTime = 0.8f;      // game time after a shot before the bolt is worked
  float BoltTime = 0.35f;         // bolt clip's normalized time at which the case flies
  TextureRef CrosshairImg;        // drawn at the screen centre while the scope is down
  bool HideGunWhileZooming = true;
  AudioClipRef SoundGunFire, SoundBoltEnd, SoundBoltStart, SoundReloadStart, SoundReloadEnd;
  float MouseSensitive = 1;       // look sensitivity with the scope down
  bool Zooming = false;           // the scope is up
  bool SemiAuto = false;          // chamber the next cartridge at once instead of working a bolt
  bool InfinityAmmo = true;       // reloads take nothing from the reserve
  int BulletNum = 1;              // bullets per shot
  int Spread = 0;                 // random spread per shot, in thousandths
  int Clip = 30;                  // cartridges in the magazine
  int ClipSize = 30;
  int AmmoIn = 1;                 // the cartridge in the chamber
  int AmmoPack = 90;              // the reserve, used only without InfinityAmmo
  float fovTemp = 60;             // the field of view to return to with the scope down
  std::string IdlePose = "Idle";
  std::string ShootPose = "Shoot";
  std::string ReloadPose = "Reload";
  std::string BoltPose = "Bolt";
  Ref<FPSController> FPSmotor;    // the look controller, found at start
  Ref<SceneObject> zoomLence;     // the scope overlay: active exactly while zoomed

  void Shoot();
  // Makes this the current gun or puts it away; either way the scope goes down.
  void SetActive(bool active);
  void Zoom();
  // Steps through the zoom steps, and lowers the scope after the last.
  void ZoomToggle();
  // One zoom step in (plus >= 1) or out (plus <= 0), within the list.
  void ZoomDelta(int plus);
  // Empties the magazine and starts a reload, when the action is ready.
  void Reload();
  void OffsetAdjust(Vec2 adj);
  float zoomValue();

  GunState gunState() const { return gunState_; }

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onGui() override;
  void visit(FieldVisitor& v) override;

 private:
  void fireBullet(Camera& camera);
  void ejectShell();
  void runAction(ClipPlayer& clips);
  void endBoltCycle(ClipPlayer& clips);
  void refill(ClipPlayer& clips);
  void startReloadClip(ClipPlayer& clips);
  void applyScope();
  void play(const AudioClipRef& sound);
  double now() const;

  float MouseSensitiveZoom_ = 0.5f;
  bool boltout_ = false;
  double timefire_ = 0;
  GunState gunState_ = GunState::Ready;
  Ref<AudioSource> audiosource_;
  double cooldowntime_ = 0;
  Quat rotationTemp_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 positionTemp_{0.0f};
  float zVal_ = 0;
};

}  // namespace ds
