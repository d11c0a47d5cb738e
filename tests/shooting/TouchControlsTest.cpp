#include <gtest/gtest.h>

#include "platform/ui/Gui.h"
#include "shooting/ShootingFixture.h"

namespace ds::test {
namespace {

// The player's rifle and touch controls in a game scene; the screen is 1280 x 720.
class TouchControlsTest : public ShootingTest {
 protected:
  void start(int scene) {
    play(scene);
    fired = 0;
    rig = buildPlayerRig(world, makeTemplate("Bullets", [this](SceneObject&) { ++fired; }));
    controls = &addTouchControls(rig);
    seconds(0.5);  // the first shot needs FireRate of game time since time 0
  }

  void finger(TouchPhase phase, float x, float y, TouchId id = 0) { input->queueTouch(phase, id, x, y); }
  Gun& gun() { return *rig.gun; }
  const LookAngles& look() { return rig.look->angles(); }
  bool buttonEnabled(const Ref<SceneObject>& control) { return control->get<Button>()->enabled(); }

  // Steps until the shot is settled: the action ready with a cartridge chambered.
  void settle() {
    for (int i = 0; i < 60 * 10 && !(gun().gunState() == GunState::Ready && gun().AmmoIn == 1); ++i) frames(1);
    ASSERT_EQ(gun().gunState(), GunState::Ready);
  }

  PlayerRig rig;
  FPSInputControllerMobile* controls = nullptr;
  int fired = 0;
};

// --- aiming ---------------------------------------------------------------------------------------

TEST_F(TouchControlsTest, ADragTurnsTheViewFromItsSecondFrameAndGlidesOutWhenTheFingerStops) {
  start(1);
  finger(TouchPhase::Began, 640, 360);
  frames(1);
  EXPECT_EQ(rig.look->lookInput(), Vec2(0, 0));  // a finger that has just come down turns nothing

  // 10 px right and 10 px up: look input of 10 * 0.05, to the right and up.
  finger(TouchPhase::Moved, 650, 370);
  frames(1);
  EXPECT_FLOAT_EQ(rig.look->lookInput().x, 0.5f);
  EXPECT_FLOAT_EQ(rig.look->lookInput().y, 0.5f);
  EXPECT_TRUE(controls->touchAim.IsPressed);

  // The finger rests: the drag halves each frame.
  for (const float expected : {0.25f, 0.125f, 0.0625f}) {
    frames(1);
    EXPECT_FLOAT_EQ(rig.look->lookInput().x, expected);
    EXPECT_FLOAT_EQ(rig.look->lookInput().y, expected);
  }
  finger(TouchPhase::Ended, 650, 370);
  frames(2);
  EXPECT_EQ(rig.look->lookInput(), Vec2(0, 0));  // no finger, no turn
  const float x = look().rotationXtemp;
  frames(3);
  EXPECT_FLOAT_EQ(look().rotationXtemp, x);
  EXPECT_FALSE(controls->touchAim.IsPressed);
}

TEST_F(TouchControlsTest, ASecondFingerFreezesTheDragWhileTheLastLookInputGoesOn) {
  start(1);
  finger(TouchPhase::Began, 300, 300);
  frames(1);
  finger(TouchPhase::Moved, 310, 300);
  finger(TouchPhase::Began, 900, 300, 1);
  frames(1);
  EXPECT_FALSE(controls->panning);
  const Vec2 kept = rig.look->lookInput();
  EXPECT_FLOAT_EQ(kept.x, 0.5f);

  // Dragging further changes nothing handed to the look, but the kept input still turns it.
  const float before = look().rotationXtemp;
  finger(TouchPhase::Moved, 200, 300);
  frames(3);
  EXPECT_FLOAT_EQ(rig.look->lookInput().x, kept.x);
  EXPECT_NEAR(look().rotationXtemp, before + 3 * 7.5f, 1e-4);

  finger(TouchPhase::Ended, 200, 300);
  finger(TouchPhase::Ended, 900, 300, 1);
  frames(2);
  EXPECT_TRUE(controls->panning);
  frames(1);
  EXPECT_FLOAT_EQ(rig.look->lookInput().x, 0);
}

TEST_F(TouchControlsTest, DraggingFarStopsTheViewAtSixtyDegreesEachWay) {
  struct Case {
    Vec2 to;
    float yaw, pitch;
  };
  // Each drag goes 600 px sideways or 330 px up or down from the middle: far more than 60 degrees.
  for (const Case& c : {Case{{1240, 360}, 60, 0}, Case{{40, 360}, -60, 0}, Case{{640, 690}, 0, 60},
                        Case{{640, 30}, 0, -60}}) {
    SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
    start(1);
    finger(TouchPhase::Began, 640, 360);
    frames(1);
    finger(TouchPhase::Moved, c.to.x, c.to.y);
    frames(1);
    finger(TouchPhase::Ended, c.to.x, c.to.y);
    seconds(1);
    EXPECT_NEAR(look().rotationX, c.yaw, 1e-4);
    EXPECT_NEAR(look().rotationY, c.pitch, 1e-4);
    // The targets are pinned with the view, so a drag back turns it at once.
    if (c.yaw != 0) {
      EXPECT_FLOAT_EQ(look().rotationXtemp, c.yaw);
    } else {
      EXPECT_FLOAT_EQ(look().rotationYtemp, c.pitch);
    }
    // 20 px back toward the middle.
    const Vec2 back = c.to + glm::normalize(Vec2(640, 360) - c.to) * 20.0f;
    finger(TouchPhase::Began, c.to.x, c.to.y);
    frames(1);
    finger(TouchPhase::Moved, back.x, back.y);
    frames(2);
    EXPECT_LT(std::abs(look().rotationX) + std::abs(look().rotationY), 60);
    finger(TouchPhase::Ended, back.x, back.y);
    frames(1);
  }
}

TEST_F(TouchControlsTest, NoAimWhilePausedOrOverAndPausingLetsGoOfTheDrag) {
  start(1);
  finger(TouchPhase::Began, 640, 360);
  frames(1);
  manager().gamePaused = true;
  finger(TouchPhase::Moved, 700, 360);
  frames(1);
  EXPECT_FALSE(controls->panning);
  EXPECT_EQ(rig.look->lookInput(), Vec2(0, 0));
  manager().gamePaused = false;
  finger(TouchPhase::Moved, 760, 360);
  frames(1);
  EXPECT_FALSE(controls->panning);  // back only once every finger is lifted
  EXPECT_EQ(rig.look->lookInput(), Vec2(0, 0));
  finger(TouchPhase::Ended, 760, 360);
  frames(2);
  EXPECT_TRUE(controls->panning);

  ui().gameOver = true;
  finger(TouchPhase::Began, 640, 360);
  frames(1);
  finger(TouchPhase::Moved, 700, 360);
  frames(1);
  EXPECT_TRUE(controls->panning);
  EXPECT_EQ(rig.look->lookInput(), Vec2(0, 0));
}

// --- the fire control ------------------------------------------------------------------------------

TEST_F(TouchControlsTest, InHuntTheFireControlHoldsTheOtherControlsStillUntilTheShotIsSettled) {
  start(1);
  controls->fireButtonClicked();
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(manager().bulletMoving);
  EXPECT_FALSE(buttonEnabled(manager().pauseButton));
  EXPECT_FALSE(buttonEnabled(manager().zoomButton));
  // A second request inside the fire rate (and the cooldown) fires nothing.
  seconds(0.1);
  controls->fireButtonClicked();
  EXPECT_EQ(fired, 1);
  settle();
  EXPECT_FALSE(manager().bulletMoving);
  EXPECT_TRUE(buttonEnabled(manager().pauseButton));
  EXPECT_EQ(ui().totalLifes, 2);  // nothing was hit
}

TEST_F(TouchControlsTest, InSurviveTheFireControlFiresWithoutHoldingTheOthers) {
  start(2);
  controls->fireButtonClicked();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(manager().bulletMoving);
  EXPECT_TRUE(buttonEnabled(manager().pauseButton));
}

TEST_F(TouchControlsTest, WithNoLivesLeftTheFireControlSaysNoBulletsInRedAndFiresNothing) {
  for (const int lives : {0, -1}) {
    SCOPED_TRACE(lives);
    start(1);
    ui().totalLifes = lives;
    controls->fireButtonClicked();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(shown("shootText"));
    const Text* label = object("shootText").get<Text>();
    EXPECT_EQ(label->text, "No Bullets");
    EXPECT_EQ(label->color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(manager().bulletMoving);
    EXPECT_TRUE(buttonEnabled(manager().pauseButton));
  }
}

TEST_F(TouchControlsTest, ThirtyOneShotsFromTheFireControlAndTheReloadKeepsTheControlsStill) {
  start(1);
  prefs->setInt(keys::Usedcoins, 1);  // the power gun: misses cost no lives
  for (int shot = 1; shot <= 30; ++shot) {
    controls->fireButtonClicked();
    ASSERT_EQ(fired, shot);
    settle();
    ASSERT_FALSE(manager().bulletMoving);
  }
  controls->fireButtonClicked();
  EXPECT_EQ(fired, 31);
  EXPECT_EQ(gun().gunState(), GunState::ReloadWanted);
  // The controls stay still through the reload and the bolt after it, which settles shot 31.
  seconds(1.0);
  EXPECT_EQ(gun().gunState(), GunState::Reloading);
  EXPECT_TRUE(manager().bulletMoving);
  controls->fireButtonClicked();  // refused while reloading
  EXPECT_EQ(fired, 31);
  settle();
  EXPECT_FALSE(manager().bulletMoving);
  EXPECT_EQ(gun().Clip, 29);
  controls->fireButtonClicked();
  EXPECT_EQ(fired, 32);
}

// --- the zoom control and the knob's steps -------------------------------------------------------------

TEST_F(TouchControlsTest, TheZoomControlRaisesAndLowersTheScopeButNeverRaisesItWhileABulletFlies) {
  start(1);
  controls->zoomButtonClicked();
  EXPECT_TRUE(rig.scope->activeSelf());
  EXPECT_TRUE(gun().Zooming);
  controls->zoomButtonClicked();
  EXPECT_FALSE(rig.scope->activeSelf());
  EXPECT_FALSE(gun().Zooming);

  manager().bulletMoving = true;
  controls->zoomButtonClicked();
  EXPECT_FALSE(rig.scope->activeSelf());
  EXPECT_FALSE(gun().Zooming);
  manager().bulletMoving = false;
  controls->zoomButtonClicked();
  manager().bulletMoving = true;
  controls->zoomButtonClicked();  // lowering always works
  EXPECT_FALSE(rig.scope->activeSelf());
  EXPECT_FALSE(gun().Zooming);
}

TEST_F(TouchControlsTest, AShotLowersTheScopeAndItsOverlayAndTheControlRaisesItAgainWithOneTap) {
  start(1);
  controls->zoomButtonClicked();
  frames(1);
  controls->fireButtonClicked();
  frames(1);
  EXPECT_FALSE(rig.scope->activeSelf());
  settle();
  controls->zoomButtonClicked();
  frames(1);
  EXPECT_TRUE(gun().Zooming);
  EXPECT_TRUE(rig.scope->activeSelf());
}

TEST_F(TouchControlsTest, KnobStepsMoveTheZoomStepWithinTheListAndZeroStepsOut) {
  start(1);
  struct Case {
    int from, val, expected;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{2, 1, 2}, Case{2, -1, 1}, Case{1, 0, 0}, Case{0, -1, 0}, Case{0, 0, 0}}) {
    gun().IndexZoom = c.from;
    controls->lenceZooming(c.val);
    EXPECT_EQ(gun().IndexZoom, c.expected) << c.from << " " << c.val;
  }
}

// --- drawing -------------------------------------------------------------------------------------------

TEST_F(TouchControlsTest, TheAimAreaCoversTheScreenAndDrawsUnlessPausedAndTheForegroundCameraEveryFrame) {
  start(1);
  EXPECT_EQ(controls->touchAim.AreaTouch, (Rect{0, 0, 1280, 720}));
  Camera& foreground = world.createObject("ForeGround").add<Camera>();
  foreground.setEnabled(false);
  controls->foreGroundCamera = ref(foreground);
  controls->touchAim.ImgBG = solidTexture("aim", 4, 4, 255, 255, 255);
  auto drawn = [this] {
    int n = 0;
    for (const GuiCommand& c : uiSystem.gui().commands()) n += c.texture == controls->touchAim.ImgBG ? 1 : 0;
    return n;
  };
  frames(1);
  EXPECT_EQ(drawn(), 1);
  EXPECT_EQ(foreground.renderCount(), 1);
  manager().gamePaused = true;
  frames(2);
  EXPECT_EQ(drawn(), 0);
  EXPECT_EQ(foreground.renderCount(), 3);
}

}  // namespace
}  // namespace ds::test
