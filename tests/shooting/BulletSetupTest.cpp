/*
 * Checks the bullet template and the action camera that the scene set-up builds, first each on its
 * own and then together in a shot from the player's rifle. The tests read some fields straight
 * after building and others only after a frame, because the components finish their links and
 * switches once the world runs.
 */
#include <gtest/gtest.h>

#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/BulletSetup.h"
#include "shooting/BulletFixture.h"

namespace ds::test {
namespace {

class BulletSetupTest : public BulletTest {
 protected:
  // Uses play rather than open, so the fixture adds no action camera of its own. The rig stays
  // empty here, and follow() or recorder() would dereference null.
  void SetUp() override { play(1); }

  // The scene set-up's action camera, wired to the game state as the scene's wiring does it.
  SceneObject& actionCamera(SceneObject& player) {
    SceneObject& o = scenes::buildActionCamera(world.activeScene(), player);
    manager().actionCamera = ref(o.get<AS_ActionCamera>());
    return o;
  }
};

TEST_F(BulletSetupTest, TheBulletIsAFallingBodyWithItsModelAndAnImpactEffect) {
  const TemplateRef bullets = scenes::bulletTemplate();
  EXPECT_EQ(bullets->name, "Bullets");
  SceneObject& copy = world.instantiate(bullets, Vec3(0.0f), Quat(1, 0, 0, 0));
  ASSERT_NE(copy.get<RigidBody>(), nullptr);
  EXPECT_TRUE(copy.get<RigidBody>()->useGravity);
  EXPECT_NE(copy.get<AudioSource>(), nullptr);
  ASSERT_NE(copy.get<AS_Bullet>(), nullptr);
  EXPECT_NE(copy.get<AS_Bullet>()->ParticleHit, nullptr);
  EXPECT_NE(copy.getInChildren<MeshRenderer>(), nullptr);
  EXPECT_EQ(copy.layer(), scenes::kIgnoreRaycastLayer);
  // The volume is read only after a frame has run the bullet's start.
  frames(1);
  EXPECT_FLOAT_EQ(copy.get<AudioSource>()->volume, 0);
}

TEST_F(BulletSetupTest, TheActionCameraWaitsWithItsCameraOffAndTheFollowPresetFirst) {
  PlayerRig player = buildPlayerRig(world, nullptr);
  SceneObject& o = actionCamera(*player.player);
  EXPECT_EQ(o.name(), "ActionCamera");
  EXPECT_EQ(o.layer(), scenes::kActionCameraLayer);
  AS_ActionCamera& camera = *o.get<AS_ActionCamera>();
  EXPECT_EQ(camera.IgnoreCameraLayer, scenes::kActionCameraLayer);
  EXPECT_FLOAT_EQ(camera.Length, scenes::kActionCameraLength);
  EXPECT_EQ(camera.FPSCamera.get(), player.camera);
  ASSERT_NE(o.get<Camera>(), nullptr);
  EXPECT_FALSE(o.get<Camera>()->enabled());
  EXPECT_NE(dynamic_cast<AP_BulletFollowPreset*>(camera.GetPresets()), nullptr);
  // The preset order is known at once, but the links between camera and preset are checked after
  // this first frame.
  frames(1);
  EXPECT_EQ(camera.MainCamera.get(), o.get<Camera>());
  EXPECT_EQ(camera.GetPresets()->ActionCam.get(), &camera);
  ASSERT_NE(camera.SpotLight.get(), nullptr);
  EXPECT_FALSE(camera.SpotLight->enabled());
  EXPECT_FALSE(o.get<Camera>()->enabled());
  EXPECT_TRUE(player.camera->enabled());
}

// The set-up's bullet and camera together: a shot from the rifle at a shark far out is predicted,
// followed and scored.
TEST_F(BulletSetupTest, TheRifleWithTheSetUpsBulletKillsAFarShark) {
  PlayerRig player = buildPlayerRig(world, scenes::bulletTemplate());
  SceneObject& o = actionCamera(*player.player);
  // The centre is at 0.2, which is 0.4 below the 0.6 firing height to allow for the bullet's fall;
  // the radius of 1.5 takes up the rest.
  SceneObject& target = shark("Shark", {0, 0.6f - 0.4f, 200});
  seconds(0.5);
  player.holder->Shoot();
  frames(2);
  EXPECT_TRUE(o.get<AS_ActionCamera>()->InAction);
  EXPECT_TRUE(o.get<Camera>()->enabled());
  EXPECT_FALSE(player.camera->enabled());
  ASSERT_TRUE(stepUntil([&] { return dead<SharkMoving>(target); }));
  EXPECT_EQ(ui().score, 5);
  // The camera holds on the impact for two real seconds, so 2.5 is enough for the player's view to
  // be back.
  seconds(2.5);
  EXPECT_FALSE(o.get<Camera>()->enabled());
  EXPECT_TRUE(player.camera->enabled());
}

}  // namespace
}  // namespace ds::test
