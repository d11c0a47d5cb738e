/*
 * Checks how the action camera steers the time scale, takes the view over from the other cameras,
 * ends its action and keeps clear of walls and ground. Each test starts in the Hunt scene that
 * SetUp opens with the follow preset, calls the camera directly or fires a bullet, then steps
 * frames and reads the clock, the cameras and the camera's fields. Durations handed to the camera
 * are real seconds, while world.clock().time() is game time and slows with the scale, so the two
 * must not be mixed in a check.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/render/Light.h"
#include "shooting/BulletFixture.h"

namespace ds::test {
namespace {

// Counts the physics steps the world runs.
class StepCounter : public Component {
  DS_COMPONENT(StepCounter)
 public:
  int steps = 0;
  void onPhysicsStep() override { ++steps; }
};

class ActionCameraTest : public BulletTest {
 protected:
  void SetUp() override { open(1); }
  AS_ActionCamera& cam() { return *rig.camera; }
  // Real seconds stepped at 60 frames per second; the frames are real time.
  void realSeconds(double s) { seconds(s); }
};

// --- time ------------------------------------------------------------------------------------------

TEST_F(ActionCameraTest, WithNoActionTimeIsPulledHalfwayBackToNormalEachFrameUnlessSomethingElseOwnsIt) {
  struct Case {
    const char* name;
    float scale;
    bool paused, anotherTimeSystem;
    float afterOne, afterTwo;
  };
  // While playing, the gap to 1 halves each frame: 0.5 becomes 0.75, then 0.875. The other two
  // rows must keep the scale they start with.
  const Case cases[] = {
      {"playing", 0.5f, false, false, 0.75f, 0.875f},
      {"paused", 0, true, false, 0, 0},
      {"another time system", 0.5f, false, true, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.clock().setTimeScale(c.scale);
    manager().gamePaused = c.paused;
    cam().HaveAnotherTimeSytem = c.anotherTimeSystem;
    frames(1);
    EXPECT_FLOAT_EQ(timeScale(), c.afterOne);
    frames(1);
    EXPECT_FLOAT_EQ(timeScale(), c.afterTwo);
    // The physics step follows the scale only where the camera drives time: 0.02 * 0.875 = 0.0175
    // in the first case, the full 0.02 in the others.
    EXPECT_FLOAT_EQ(world.clock().physicsStep(), 0.02f * (c.paused || c.anotherTimeSystem ? 1 : c.afterTwo));
    manager().gamePaused = false;
    cam().HaveAnotherTimeSytem = false;
    world.clock().setTimeScale(1);
    // With both flags cleared and the scale at 1, this frame brings the step back from 0.0175 to
    // 0.02, which the next case expects.
    frames(1);
  }
}

TEST_F(ActionCameraTest, AnActionEasesTimeTowardItsTargetEvenWhileThePauseHoldsTheGame) {
  manager().pauseButtonClicked();
  ASSERT_FLOAT_EQ(timeScale(), 0);
  // From 0 toward 0.2 the gap halves each frame, giving 0.1 and then 0.15.
  cam().TimeSet(0.2f);
  frames(1);
  EXPECT_FLOAT_EQ(timeScale(), 0.1f);
  frames(1);
  EXPECT_FLOAT_EQ(timeScale(), 0.15f);
}

TEST_F(ActionCameraTest, SlowMotionLastsItsRealSecondsThenEasesBackToNormal) {
  cam().SlowmotionNow(0.5f, 6);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  const double gameStart = world.clock().time();
  realSeconds(5.9);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  EXPECT_NEAR(world.clock().time() - gameStart, 2.95, 0.02);  // half as much game time went by
  // Now 6.1 seconds in, the slow motion is over and the few frames left have halved the gap of 0.5
  // often enough to pass 0.9.
  realSeconds(0.2);
  EXPECT_GT(timeScale(), 0.9f);
  realSeconds(1);
  EXPECT_FLOAT_EQ(timeScale(), 1);

  // Slowmotion eases toward its target instead of jumping; SlowmotionOnce does not restart a
  // slow motion already heading for the same target.
  cam().Slowmotion(0.2f, 10);
  EXPECT_FLOAT_EQ(timeScale(), 1);
  frames(1);
  EXPECT_FLOAT_EQ(timeScale(), 0.6f);
  realSeconds(9);
  // This comes about 9 seconds into a 10 second slow motion with the same target. Had it restarted
  // the count, the scale would still be near 0.2 at the check 1.1 seconds later.
  cam().SlowmotionOnce(0.2f, 10);
  realSeconds(1.1);
  EXPECT_GT(timeScale(), 0.5f);
}

TEST_F(ActionCameraTest, ThePhysicsStepShrinksWithTheTimeScaleSoThereAreAsManyStepsEachRealSecond) {
  StepCounter& counter = world.createObject("Counter").add<StepCounter>();
  frames(1);
  EXPECT_FLOAT_EQ(AS_ActionCamera::initialFixedTimeStep, 0.02f);
  counter.steps = 0;
  realSeconds(3);
  EXPECT_NEAR(counter.steps, 150, 1);

  // Game time that was owed to physics when the step shrank is stepped too: a few steps more.
  cam().SlowmotionNow(0.2f, 100);
  frames(1);
  // The step is 0.02 * 0.2 = 0.004. Three real seconds are then 0.6 seconds of game time, which is
  // again 150 steps.
  EXPECT_FLOAT_EQ(world.clock().physicsStep(), 0.004f);
  counter.steps = 0;
  realSeconds(3);
  EXPECT_NEAR(counter.steps, 150, 6);
}

// --- the take-over ------------------------------------------------------------------------------

TEST_F(ActionCameraTest, TheTakeOverSilencesEveryCameraAndTheReleaseBringsBackOnlyTheViewAndTheInterface) {
  Camera& view = *cam().FPSCamera;
  view.object().add<AudioListener>();
  Camera& ui = world.createObject("UICamera").add<Camera>();
  cam().UICamera = ref(ui);
  Camera& gunView = view.object().createChild("GunView").add<Camera>();
  Camera& other = world.createObject("Other").add<Camera>();
  Camera& off = world.createObject("Off").add<Camera>();
  // Off before the action starts, so the checks after the release also show that it is not
  // switched on by mistake.
  off.setEnabled(false);
  Light& spot = rig.object->add<Light>();
  spot.type = LightType::Spot;
  cam().SpotLight = ref(spot);
  frames(1);
  EXPECT_FALSE(spot.enabled());

  cam().ActionBullet(2);
  frames(1);
  EXPECT_TRUE(cam().cameraTemp);
  EXPECT_TRUE(rig.view->enabled());
  EXPECT_TRUE(spot.enabled());
  for (Camera* c : {&view, &ui, &gunView, &other, &off}) EXPECT_FALSE(c->enabled()) << c->object().name();
  EXPECT_FALSE(view.object().get<AudioListener>()->enabled());
  other.setEnabled(true);  // nothing else may turn a camera on while the action runs
  frames(1);
  EXPECT_FALSE(other.enabled());

  realSeconds(2);
  EXPECT_FALSE(cam().InAction);
  EXPECT_FALSE(cam().cameraTemp);
  EXPECT_FALSE(rig.view->enabled());
  EXPECT_FALSE(spot.enabled());
  EXPECT_TRUE(view.enabled());
  EXPECT_TRUE(ui.enabled());
  // The release does not restore earlier states: gunView and other were on before the action and
  // still stay off, as does the listener on the view.
  for (Camera* c : {&gunView, &other, &off}) EXPECT_FALSE(c->enabled()) << c->object().name();
  EXPECT_FALSE(view.object().get<AudioListener>()->enabled());
}

// A zero length still goes through the normal start, so InAction is true until a frame runs; the
// end then resets the zoom target and the length multiplier.
TEST_F(ActionCameraTest, AnActionOfNoLengthEndsAtTheNextFrame) {
  cam().ActionBullet(0);
  EXPECT_TRUE(cam().InAction);
  frames(1);
  EXPECT_FALSE(cam().InAction);
  EXPECT_FALSE(cam().cameraTemp);
  EXPECT_FLOAT_EQ(cam().FOVTarget, cam().fovTemp);
  EXPECT_FLOAT_EQ(cam().LengthMult, 2);
}

// --- the watch --------------------------------------------------------------------------------------

TEST_F(ActionCameraTest, ABulletThatPassesItsTargetEndsTheActionAShortWhileAfter) {
  SceneObject& target = shark("Shark", {0, -0.7f, 300});
  // Without homing the bullet keeps to its line when the shark is moved aside, so it really passes
  // the spot where the target was locked.
  fire(Vec3(0.0f), {0, 0, 1}, {.tune = [](AS_Bullet& b) { b.Homing = false; }});
  frames(1);
  ASSERT_TRUE(cam().InAction);
  const Vec3 seenAt = target.transform().position();
  target.transform().setPosition({60, -0.7f, 300});  // it is gone from the path

  float closest = glm::distance(bullet()->transform().position(), seenAt);
  double passedAt = -1;
  ASSERT_TRUE(stepUntil([&] {
    // A destroyed bullet also stops the stepping; the check on passedAt below then fails if the
    // pass was never seen.
    if (!bullet()) return true;
    if (passedAt < 0) {
      const float d = glm::distance(bullet()->transform().position(), seenAt);
      // The distance must be compared before closest is updated: the first frame in which it grows
      // marks the pass.
      if (d > closest) passedAt = world.clock().time();
      closest = std::min(closest, d);
    }
    return !cam().InAction;
  }));
  ASSERT_GE(passedAt, 0);
  const double frameGameTime = timeScale() / 60.0;
  // The delay is measured in game time. At a scale of 0.5 a frame is 1/120 second, so the action
  // must end between 0.05 and about 0.067 seconds after the pass.
  EXPECT_GE(world.clock().time() - passedAt, 0.05 - 1e-6);
  EXPECT_LT(world.clock().time() - passedAt, 0.05 + 2 * frameGameTime + 1e-6);
  EXPECT_FALSE(ui().hitted);
  realSeconds(1);
  EXPECT_FLOAT_EQ(timeScale(), 1);
}

// --- the camera's own tests ----------------------------------------------------------------------------

TEST_F(ActionCameraTest, AWallBetweenTheLookPointAndTheCameraBringsTheCameraInFrontOfIt) {
  struct Case {
    const char* name;
    bool receiver;
    bool wall;
  };
  for (const Case& c : {Case{"a wall", false, true}, Case{"a target", true, false}}) {
    SCOPED_TRACE(c.name);
    open(1);
    // One unit thick around z = 95, the box has its face toward the look point at 95.5, which is
    // where the camera must stop. A box with a hit receiver does not block, so the camera stays at
    // 90.
    SceneObject& obstacle = box("Obstacle", {0, 0, 95}, {10, 10, 1});
    if (c.receiver) obstacle.add<Hit_Body>();
    cam().ActionBullet(10);
    cam().LengthMult = 1;
    cam().SetPosition({0, 0, 90}, false);
    cam().SetLookAtPosition({0, 0, 100});
    frames(4);
    EXPECT_EQ(cam().onWallCollision, c.wall);
    EXPECT_NEAR(rig.object->transform().position().z, c.wall ? 95.5f : 90.0f, 1e-3);
  }
}

TEST_F(ActionCameraTest, TheCameraStaysAUnitAboveTheGround) {
  // Ten units high around y = -5, the floor has its top at 0, so a camera asked to stand at 0.5 is
  // lifted to 1.
  box("Floor", {0, -5, 50}, {100, 10, 100});
  cam().ActionBullet(10);
  cam().SetPosition({0, 0.5f, 50}, false);
  cam().SetLookAtPosition({0, 0.5f, 60});
  frames(4);
  EXPECT_FLOAT_EQ(cam().cameraPosition.y, 1);
  EXPECT_FLOAT_EQ(rig.object->transform().position().y, 1);
}

}  // namespace
}  // namespace ds::test
