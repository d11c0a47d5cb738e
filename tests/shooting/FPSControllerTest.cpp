/*
 * Checks the player's look control on two levels. Table cases call the functions for angle
 * wrapping, one step of look smoothing and camera bob with exact numbers, and the fixture cases
 * then drive a whole player rig frame by frame. There, an input given through Aim moves a pair of
 * target angles, the view follows them with a lag, and the player's transform shows the result.
 * Frames have to be stepped after an input before its effect can be read.
 */
#include <gtest/gtest.h>

#include "shooting/ShootingFixture.h"

namespace ds::test {
namespace {

TEST(ClampAngle, WrapsOneTurnFromBeyondAFullTurnThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  // At most one turn is added or taken off before the clamp: -370 becomes -10, while -725 becomes
  // only -365 and is then cut to -360.
  const Case cases[] = {
      {-400, -360, 360, -40},  // wrapped up by one turn
      {400, -360, 360, 40},    // wrapped down by one turn
      {-725, -360, 360, -360}, // one turn is not enough: clamped
      {-370, -60, 60, -10},
      {100, -60, 60, 60},
      {-61, -60, 60, -60},
      {12.5f, -60, 60, 12.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(FPSController::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST(StepLook, SmoothsTowardTheTargetAndPinsViewAndTargetAtTheLimits) {
  struct Case {
    const char* what;
    LookAngles start;
    Vec2 delta;
    float timeScale;
    LookAngles expected;
  };
  // The delta moves the target first, then the view closes a third of the gap times the time
  // scale. In the +60 pitch case the target goes from 70 to 75 and the view would reach 59 + 16 /
  // 3 = 64.3, so both are set to 60.
  const Case cases[] = {
      {"closes a third of the gap", {0, 0, 0, 0}, {3, 6}, 1, {1, 2, 3, 6}},
      {"slow motion closes less", {0, 0, 0, 0}, {3, 0}, 0.5f, {0.5f, 0, 3, 0}},
      {"time scale 0 only moves the targets", {5, 5, 5, 5}, {3, 3}, 0, {5, 5, 8, 8}},
      {"yaw reaching +60 pins the target too", {59, 0, 70, 0}, {0, 0}, 1, {60, 0, 60, 0}},
      {"yaw reaching -60 pins the target too", {-59, 0, -70, 0}, {0, 0}, 1, {-60, 0, -60, 0}},
      {"pitch stops at +60 and so does its target", {0, 59, 0, 70}, {0, 5}, 1, {0, 60, 0, 60}},
      {"pitch stops at -60", {0, -59, 0, -59}, {0, -30}, 1, {0, -60, 0, -60}},
  };
  for (const Case& c : cases) {
    const LookAngles a = stepLook(c.start, c.delta, c.timeScale, LookLimits{});
    EXPECT_FLOAT_EQ(a.rotationX, c.expected.rotationX) << c.what;
    EXPECT_FLOAT_EQ(a.rotationY, c.expected.rotationY) << c.what;
    EXPECT_FLOAT_EQ(a.rotationXtemp, c.expected.rotationXtemp) << c.what;
    EXPECT_FLOAT_EQ(a.rotationYtemp, c.expected.rotationYtemp) << c.what;
  }
}

TEST(CameraBob, StillPlayerBobsNotAndFasterPlayersBobMore) {
  EXPECT_FLOAT_EQ(cameraBob(0).frequency, 0);
  EXPECT_FLOAT_EQ(cameraBob(1).frequency, 0);
  EXPECT_FLOAT_EQ(cameraBob(2).amplitude, 1);
  EXPECT_FLOAT_EQ(cameraBob(2).frequency, 1);
  EXPECT_FLOAT_EQ(cameraBob(3.5f).amplitude, 2);
  EXPECT_FLOAT_EQ(cameraBob(3.5f).frequency, 1.8f);
}

class LookTest : public ShootingTest {
 protected:
  void SetUp() override {
    play(1);
    rig = buildPlayerRig(world, nullptr);
    frames(1);
    // Only the look controller is under test: the rifle would set its multipliers and sway.
    rig.gun->SetActive(false);
  }
  // Yaw and pitch both turn the player object itself, so its forward vector is the view direction;
  // the camera below it carries the roll and the bob.
  Vec3 viewForward() const { return rig.player->transform().forward(); }

  PlayerRig rig;
};

TEST_F(LookTest, AKeptDragTurnsTheViewUntilSixtyDegreesAndDraggingBackTurnsItAtOnce) {
  rig.look->Aim({1, 0});  // applied every frame until the next Aim
  seconds(1);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationX, 60);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationXtemp, 60);
  EXPECT_NEAR(viewForward().x, std::sin(60 * kDeg2Rad), 1e-4);  // dragging right turns right

  // An input of 0.1 moves the target by 1.5 degrees a frame. Because the target was pinned at 60
  // with the view, one frame takes it to 58.5 and the view to about 59.5; an unpinned target would
  // first have to unwind.
  rig.look->Aim({-0.1f, 0});
  frames(1);
  EXPECT_LT(rig.look->angles().rotationX, 60);
}

TEST_F(LookTest, APositivePitchLooksUpAndStopsAtSixty) {
  rig.look->Aim({0, 1});
  seconds(1);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationY, 60);
  EXPECT_NEAR(viewForward().y, std::sin(60 * kDeg2Rad), 1e-4);
}

TEST_F(LookTest, UnderTimeScaleZeroTheViewHoldsWhileTheKeptInputBuildsTheTarget) {
  rig.look->Aim({0.1f, 0});
  world.clock().setTimeScale(0);
  // No frame has run since Aim, so view and target are still equal and one value serves as the
  // baseline for both.
  const float before = rig.look->angles().rotationX;
  frames(10);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationX, before);
  EXPECT_NEAR(rig.look->angles().rotationXtemp, before + 10 * 1.5f, 1e-3);
}

TEST_F(LookTest, TheSwayWandersOnlyWhileNoiseIsOnAndHoldingTheBreathFadesIt) {
  seconds(0.5);
  const LookAngles rest = rig.look->angles();
  seconds(0.5);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationXtemp, rest.rotationXtemp);
  EXPECT_FLOAT_EQ(rig.look->angles().rotationYtemp, rest.rotationYtemp);

  rig.look->Noise = true;
  seconds(2);
  EXPECT_NE(rig.look->angles().rotationXtemp, rest.rotationXtemp);

  // The breath scale closes a tenth of its gap each frame.
  rig.look->Holdbreath(0);
  frames(1);
  // The value starts at 1 and heads for 0, so it goes 1, 0.9, 0.81.
  EXPECT_FLOAT_EQ(FieldTable::of(*rig.look).field("breathHolderVal")->get().get<float>(), 0.9f);
  frames(1);
  EXPECT_FLOAT_EQ(FieldTable::of(*rig.look).field("breathHolderVal")->get().get<float>(), 0.81f);
  // After 122 frames in all the scale is 0.9 to the power 122, about 0.000003, which leaves the
  // targets still within the tolerance although Noise stays on.
  seconds(2);
  const LookAngles held = rig.look->angles();
  frames(1);
  EXPECT_NEAR(rig.look->angles().rotationXtemp, held.rotationXtemp, 1e-5);
}

TEST_F(LookTest, TheRollKickFadesAndTheStillCameraRestsAThirdOfAUnitUp) {
  rig.look->CameraForceRotation({0, 0, 20});
  seconds(0.25);
  const float kicked = eulerAngles(rig.camera->transform().localRotation()).z;
  EXPECT_GT(kicked, 1.0f);
  EXPECT_LT(kicked, 20.0f);
  seconds(4);
  const float settled = eulerAngles(rig.camera->transform().localRotation()).z;
  EXPECT_LT(settled, 0.5f);
  // 0.6 is the camera height set by buildPlayerRig; the other 0.3 is added by the look control
  // while the player stands still.
  EXPECT_NEAR(rig.camera->transform().localPosition().y, 0.6f + 0.3f, 1e-3);
  EXPECT_NEAR(rig.camera->transform().localPosition().x, 0.0f, 1e-6);
}

TEST_F(LookTest, HideGunSwitchesTheGunViewCamera) {
  // The argument is the wanted visibility, so false is what hides the gun.
  rig.look->HideGun(false);
  EXPECT_FALSE(rig.gunView->enabled());
  rig.look->HideGun(true);
  EXPECT_TRUE(rig.gunView->enabled());
}

}  // namespace
}  // namespace ds::test
