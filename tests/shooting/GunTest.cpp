/*
 * Checks the rifle from single shots up to its holder, after two tables for the zoom value and the
 * gun bob. A shot takes the action from Ready through Cooldown and Bolt back to Ready, and on an
 * empty magazine through ReloadWanted and Reloading before the bolt. Hits and misses are settled
 * in the game interface only when the bolt cycle ends, so tests step frames until then before they
 * read lives or fire again. The scope cases follow the same gun's effect on the camera, the look
 * control and the gun view.
 */
#include <gtest/gtest.h>

#include "platform/ui/Gui.h"
#include "shooting/ShootingFixture.h"

namespace ds::test {
namespace {

TEST(ZoomValue, MeasuresTheZoomFromFiftyDegreesAndSnapsAboveEighty) {
  struct Case {
    float fov, expected;
  };
  // The value is twice the distance below 50 degrees: 30 gives 40 and 60 gives -20. At 10 degrees
  // it is exactly 80 and stays; at 9 it would be 82 and snaps to 100.
  for (const Case& c : {Case{50, 0}, Case{10, 80}, Case{9, 100}, Case{30, 40}, Case{60, -20}})
    EXPECT_NEAR(zoomValueFor(c.fov), c.expected, 1e-4) << c.fov;
}

TEST(GunBobWave, BobsMoreTheFasterThePlayerGoes) {
  EXPECT_FLOAT_EQ(gunBob(0.5f).amplitude, 0.05f);
  EXPECT_FLOAT_EQ(gunBob(0.5f).frequency, 0);
  EXPECT_FLOAT_EQ(gunBob(1).amplitude, 0.1f);
  EXPECT_FLOAT_EQ(gunBob(2).frequency, 1);
  EXPECT_FLOAT_EQ(gunBob(2.5f).amplitude, 0.2f);
  EXPECT_FLOAT_EQ(gunBob(2.5f).frequency, 1.4f);
}

class GunTest : public ShootingTest {
 protected:
  void SetUp() override {
    play(1);
    // The template's callback runs for each bullet created, so fired counts shots that really left
    // the gun, not calls to Shoot.
    rig = buildPlayerRig(world, makeTemplate("Bullets", [this](SceneObject&) { ++fired; }));
    seconds(0.5);  // the first shot needs FireRate of game time since time 0
  }

  Gun& gun() { return *rig.gun; }

  // Steps until the action is ready with a chambered cartridge again (the shot is settled).
  void settle() {
    // The limit of 600 frames, ten seconds of play, makes a stuck action fail the check below
    // instead of hanging the test.
    for (int i = 0; i < 60 * 10 && !(gun().gunState() == GunState::Ready && gun().AmmoIn == 1); ++i) frames(1);
    ASSERT_EQ(gun().gunState(), GunState::Ready);
  }

  PlayerRig rig;
  int fired = 0;
};

TEST_F(GunTest, ASecondRequestWithinTheFireRateOrTheCooldownIsIgnored) {
  gun().Shoot();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(gun().gunState(), GunState::Cooldown);
  seconds(0.1);
  gun().Shoot();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(gun().AmmoIn, 0);
}

TEST_F(GunTest, TheBoltCycleSettlesAMissThenAHit) {
  // Freezing the buttons first gives the end of the cycle something to release: bulletMoving is
  // checked as true during the bolt and false after it.
  manager().freezeButtons();
  gun().Shoot();
  setActive(ui().shootText, true);
  seconds(0.75);
  EXPECT_EQ(gun().gunState(), GunState::Cooldown);
  seconds(0.1);
  EXPECT_EQ(gun().gunState(), GunState::Bolt);
  EXPECT_EQ(rig.clips->currentClip(), "Bolt");
  // The cartridge leaves the magazine when the bolt starts, but AmmoIn becomes 1 only when it
  // ends.
  EXPECT_EQ(gun().Clip, 29);
  // Nothing is settled while the bolt is worked...
  seconds(0.7);
  EXPECT_TRUE(manager().bulletMoving);
  EXPECT_EQ(ui().totalLifes, 3);
  // ...until its clip passes 90 %: buttons back, shot text hidden, a miss costs a life.
  seconds(0.2);
  EXPECT_EQ(gun().gunState(), GunState::Ready);
  EXPECT_EQ(gun().AmmoIn, 1);
  EXPECT_FALSE(manager().bulletMoving);
  EXPECT_TRUE(manager().pauseButton->get<Button>()->enabled());
  EXPECT_EQ(ui().totalLifes, 2);

  gun().Shoot();
  // The hit flag is read when the cycle ends, not when the shot is fired, so setting it after
  // Shoot still counts; settling then clears it for the next shot.
  ui().hitted = true;
  settle();
  EXPECT_EQ(ui().totalLifes, 2);
  EXPECT_FALSE(ui().hitted);
}

TEST_F(GunTest, TheEndOfTheCycleAfterTheThirdKillCallsForTheAttackAndTheFirstHelp) {
  gun().Shoot();
  ui().killedCount = 3;
  ui().hitted = true;
  settle();
  EXPECT_EQ(ui().killedCount, 0);
  EXPECT_TRUE(shown("helpScreen"));
  EXPECT_EQ(prefs->getInt(keys::HL), 1);
}

TEST_F(GunTest, ThirtyOneShotsBeforeTheReloadWhichRunsBeforeTheLastShotIsSettled) {
  prefs->setInt(keys::Usedcoins, 1);  // misses cost nothing with the power gun
  // Each shot has to be settled before the next, since a request during the cooldown is ignored
  // and the count would fall behind.
  for (int shot = 1; shot <= 30; ++shot) {
    gun().Shoot();
    ASSERT_EQ(fired, shot);
    settle();
  }
  // Thirty cartridges from the magazine have been chambered and the last is still in the rifle,
  // which is where shot 31 comes from.
  EXPECT_EQ(gun().Clip, 0);
  EXPECT_EQ(gun().AmmoIn, 1);

  gun().Shoot();
  EXPECT_EQ(fired, 31);
  EXPECT_EQ(gun().gunState(), GunState::ReloadWanted);
  frames(1);
  EXPECT_EQ(gun().gunState(), GunState::Reloading);
  EXPECT_EQ(rig.clips->currentClip(), "Reload");
  // The reload ends past 80 % of its 1.6 s clip with a full magazine; then the bolt is worked.
  seconds(1.2);
  EXPECT_EQ(gun().gunState(), GunState::Reloading);
  seconds(0.15);
  EXPECT_EQ(gun().gunState(), GunState::Bolt);
  // The magazine was refilled to 30 and the bolt has already taken one.
  EXPECT_EQ(gun().Clip, 29);
  settle();
  EXPECT_EQ(gun().AmmoIn, 1);
}

TEST_F(GunTest, ZoomStepsStayInsideTheListAndZeroStepsOut) {
  struct Case {
    std::vector<float> list;
    int start, plus, expected;
  };
  // The step is held between 0 and the last index, so 2 plus 5 stays at 2; a plus of 0 means
  // return to step 0, not stay; an empty list leaves the index at 0.
  const Case cases[] = {
      {{30, 20, 10}, 0, 1, 1},  {{30, 20, 10}, 2, 1, 2},  {{30, 20, 10}, 1, 0, 0},
      {{30, 20, 10}, 1, -1, 0}, {{30, 20, 10}, 0, -1, 0}, {{30, 20, 10}, 2, 5, 2},
      {{}, 0, 1, 0},            {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    gun().ZoomFOVLists = c.list;
    gun().IndexZoom = c.start;
    gun().ZoomDelta(c.plus);
    EXPECT_EQ(gun().IndexZoom, c.expected) << c.start << " " << c.plus << " of " << c.list.size();
  }
  gun().IndexZoom = 0;
  gun().Active = false;
  gun().ZoomDelta(1);
  EXPECT_EQ(gun().IndexZoom, 0);
}

TEST_F(GunTest, ZoomToggleStepsThroughTheStepsAndLowersTheScopeAfterTheLast) {
  // Raising the scope also advances the step, so the first toggle lands on 1, not 0. With three
  // steps the third toggle finds no further one and lowers the scope.
  gun().ZoomToggle();
  EXPECT_TRUE(gun().Zooming);
  EXPECT_EQ(gun().IndexZoom, 1);
  gun().ZoomToggle();
  EXPECT_EQ(gun().IndexZoom, 2);
  gun().ZoomToggle();
  EXPECT_FALSE(gun().Zooming);
  EXPECT_EQ(gun().IndexZoom, 0);
}

TEST_F(GunTest, TheScopeEasesTheViewSlowsTheLookSwaysAndHidesTheRifle) {
  gun().Zooming = true;
  frames(1);
  EXPECT_TRUE(rig.scope->activeSelf());
  // Each frame closes a tenth of the gap to the chosen step: 60 becomes 57, then 54.3.
  EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 60 + (30 - 60) / 10.0f);
  EXPECT_TRUE(rig.look->Noise);
  frames(1);
  // The multiplier follows the chosen step of 30 degrees, not the eased view, so the look is
  // slowed to 0.48 while the camera is still at about 54.
  EXPECT_FLOAT_EQ(rig.look->sensitivityXMult, 0.016f * 30);
  EXPECT_FALSE(rig.gunView->enabled());
  seconds(2);
  EXPECT_NEAR(rig.camera->fieldOfView, 30, 0.01);

  // A shot lowers the scope even when the action refuses it.
  gun().Shoot();
  gun().Zooming = true;
  gun().Shoot();
  EXPECT_FALSE(gun().Zooming);
  frames(1);
  EXPECT_FALSE(rig.scope->activeSelf());
  EXPECT_FALSE(rig.look->Noise);
  EXPECT_FLOAT_EQ(rig.look->sensitivityXMult, 1);
  EXPECT_TRUE(rig.gunView->enabled());
  seconds(2);
  EXPECT_NEAR(rig.camera->fieldOfView, 60, 0.01);
}

TEST_F(GunTest, WithNoZoomStepsTheScopeShowsAndSwaysButTheViewStays) {
  gun().ZoomFOVLists.clear();
  gun().Zooming = true;
  seconds(0.5);
  EXPECT_TRUE(rig.scope->activeSelf());
  EXPECT_TRUE(rig.look->Noise);
  EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 60);
}

TEST_F(GunTest, TheBulletLeavesFromTheViewCameraAlongItsAimTurnedByTheOffset) {
  rig.gun->Bullets = makeTemplate("Bullets", nullptr);
  gun().Offset = {10, 0};
  gun().Shoot();
  SceneObject* bullet = world.find("Bullets");
  ASSERT_NE(bullet, nullptr);
  // The offset counts in thousandths: 10 adds 0.01 to the unit aim vector, which is then
  // normalized again.
  const Vec3 expected = glm::normalize(rig.camera->transform().forward() + Vec3(0.01f, 0, 0));
  // No frame has run since the shot, so the bullet is still at the point where it was created.
  EXPECT_NEAR(glm::distance(bullet->transform().position(), rig.camera->transform().position()), 0, 1e-4);
  EXPECT_NEAR(glm::distance(bullet->transform().forward(), expected), 0, 1e-5);
  // The gun's own life for its bullets: gone 5 s after the shot.
  seconds(4.9);
  EXPECT_NE(world.find("Bullets"), nullptr);
  seconds(0.2);
  EXPECT_EQ(world.find("Bullets"), nullptr);
}

TEST_F(GunTest, SoundsPlayAtTheTimeScaleButNeverBelowHalfPitch) {
  world.clock().setTimeScale(0.2f);
  frames(1);
  EXPECT_FLOAT_EQ(rig.gun->object().get<AudioSource>()->pitch, 0.5f);
  world.clock().setTimeScale(0.8f);
  frames(1);
  EXPECT_FLOAT_EQ(rig.gun->object().get<AudioSource>()->pitch, 0.8f);
}

TEST_F(GunTest, TheCrossHairIsDrawnAtTheCentreOnlyWithTheScopeDownAndPlayRunning) {
  gun().CrosshairImg = solidTexture("crosshair", 16, 16, 255, 255, 255);
  // Counts the crosshair draws of the latest frame and checks their place on the way: a 16 pixel
  // image starts 8 pixels before the centre. A frame has to run after each change of state before
  // counting.
  auto crosshairs = [this] {
    int n = 0;
    for (const GuiCommand& c : uiSystem.gui().commands())
      if (c.texture == gun().CrosshairImg) {
        EXPECT_FLOAT_EQ(c.rect.x, input->screenWidth() / 2.0f - 8);
        EXPECT_FLOAT_EQ(c.rect.y, input->screenHeight() / 2.0f - 8);
        EXPECT_FLOAT_EQ(c.tint.a, 0.8f);
        ++n;
      }
    return n;
  };
  frames(1);
  EXPECT_EQ(crosshairs(), 1);
  gun().Zooming = true;
  frames(1);
  EXPECT_EQ(crosshairs(), 0);
  gun().Zooming = false;
  manager().gamePaused = true;
  frames(1);
  EXPECT_EQ(crosshairs(), 0);
}

TEST_F(GunTest, ASemiAutomaticRifleChambersAtOnceAndSettlesNoShot) {
  gun().SemiAuto = true;
  gun().Shoot();
  EXPECT_EQ(gun().gunState(), GunState::Ready);
  EXPECT_EQ(gun().AmmoIn, 1);
  EXPECT_EQ(gun().Clip, 29);
  // Three seconds would be enough for a full bolt cycle to cost a life; with SemiAuto no such
  // cycle runs, so the miss is not charged.
  seconds(3);
  EXPECT_EQ(ui().totalLifes, 3);
}

TEST_F(GunTest, TheHolderHandsTheViewCameraToItsGunsAndSwitchesOnlyWhileItIsOn) {
  // buildPlayerRig fills in neither the holder's gun list nor the gun's NormalCamera, so these
  // checks show that the holder found the gun and passed on its own camera.
  EXPECT_EQ(rig.holder->Guns.size(), 1u);
  EXPECT_EQ(rig.holder->CurrentGun.get(), rig.gun);
  EXPECT_EQ(gun().NormalCamera.get(), rig.camera);
  rig.camera->setEnabled(false);
  rig.holder->SwitchGun(0);
  EXPECT_TRUE(gun().Active);
  rig.camera->setEnabled(true);
  gun().IndexZoom = 2;
  rig.holder->SwitchGun();  // wraps round to the only gun, which starts again unzoomed
  EXPECT_TRUE(gun().Active);
  EXPECT_EQ(gun().IndexZoom, 0);
  rig.holder->ZoomAdjust(1);
  EXPECT_EQ(gun().IndexZoom, 1);
}

}  // namespace
}  // namespace ds::test
