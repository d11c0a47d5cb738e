// A game scene for the shooting tests: the state scene of the game-state tests (GameUI and
// GameManager with their panels), physics, input, the interface and animation systems, a settings
// store in memory, and a small player rig: a player with its character body, view camera and
// gun-view camera, and a rifle with the four clips the gun drives.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "shooting/FPSController.h"
#include "shooting/FPSInputControllerMobile.h"
#include "shooting/Gun.h"
#include "shooting/GunHanddle.h"
#include "state/StateFixture.h"

namespace ds::test {

// The rifle's clips, at the lengths the scene set-up uses: a shot of 0.3 s, a bolt of 0.9 s and a
// reload of 1.6 s; the idle clip is a pose.
inline void addRifleClips(ClipPlayer& clips) {
  clips.addClip(makeClip(AnimationClip("Idle", 0)));
  clips.addClip(makeClip(AnimationClip("Shoot", 0.3f)));
  clips.addClip(makeClip(AnimationClip("Bolt", 0.9f)));
  clips.addClip(makeClip(AnimationClip("Reload", 1.6f)));
}

struct PlayerRig {
  SceneObject* player = nullptr;
  FPSController* look = nullptr;
  GunHanddle* holder = nullptr;
  Camera* camera = nullptr;
  Camera* gunView = nullptr;
  Gun* gun = nullptr;
  ClipPlayer* clips = nullptr;
  SceneObject* scope = nullptr;  // the gun's zoomLence
};

// A player at `position` looking along +z; the rifle fires `bullets` (may be empty).
inline PlayerRig buildPlayerRig(World& world, TemplateRef bullets, Vec3 position = Vec3(0.0f)) {
  PlayerRig rig;
  SceneObject& player = world.createObject("Player");
  player.setTag("Player");
  player.transform().setPosition(position);
  player.add<CharacterBody>();
  rig.player = &player;
  SceneObject& view = player.createChild("FPSCamera");
  view.transform().setLocalPosition({0, 0.6f, 0});
  rig.camera = &view.add<Camera>();
  SceneObject& gunView = view.createChild("GunView");
  rig.gunView = &gunView.add<Camera>();
  rig.gunView->depth = 1;
  SceneObject& model = gunView.createChild("Gun");
  model.transform().setLocalPosition({0.25f, -0.3f, 0.6f});
  rig.clips = &model.add<ClipPlayer>();
  addRifleClips(*rig.clips);
  model.add<AudioSource>();
  rig.gun = &model.add<Gun>();
  rig.gun->Bullets = std::move(bullets);
  rig.gun->ZoomFOVLists = {30, 20, 10};
  SceneObject& scope = world.createObject("zoomLence");
  scope.setActive(false);
  rig.scope = &scope;
  rig.gun->zoomLence = ref(scope);

  rig.look = &player.add<FPSController>();
  rig.look->FPSCamera = ref(rig.camera);
  rig.look->GunView = ref(rig.gunView);
  rig.holder = &player.add<GunHanddle>();
  rig.holder->FPScamera = ref(rig.camera);
  return rig;
}

// The touch controls on the rig's player; the interface's scope overlay is the gun's, as in the game.
inline FPSInputControllerMobile& addTouchControls(PlayerRig& rig) {
  FPSInputControllerMobile& controls = rig.player->add<FPSInputControllerMobile>();
  controls.zoomUIBackImage = ref(rig.scope);
  return controls;
}

class ShootingTest : public StateTest {
 protected:
  ShootingTest()
      : uiSystem(world.addSystem(std::make_unique<UiSystem>(world))),
        physics(world.addSystem(std::make_unique<PhysicsWorld>(world))) {
    world.addSystem(std::make_unique<AnimationSystem>());
  }

  // Seconds of frames at 60 frames per second.
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

  UiSystem& uiSystem;
  PhysicsWorld& physics;
};

}  // namespace ds::test
