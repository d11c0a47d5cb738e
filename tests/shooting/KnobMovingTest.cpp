#include <gtest/gtest.h>

#include "shooting/KnobMoving.h"
#include "shooting/ShootingFixture.h"

namespace ds::test {
namespace {

TEST(KnobBands, EachTenDegreesIsABandEnteredFromAboveOrFromBelow) {
  struct Case {
    float z;
    int down, up;
  };
  for (const Case& c : {Case{350, 1, -1}, Case{349.5f, 1, 0}, Case{340.5f, 1, 0}, Case{340, 2, 0},
                        Case{339.9f, 2, 1}, Case{330, 3, 1}, Case{295, 6, 5}, Case{290, 7, 5},
                        Case{285, 7, 6}, Case{280.01f, 7, 6}, Case{280, 0, 6}, Case{279.9f, 0, -1},
                        Case{351, 0, -1}, Case{10, 0, -1}}) {
    EXPECT_EQ(knobBandDown(c.z), c.down) << c.z;
    EXPECT_EQ(knobBandUp(c.z), c.up) << c.z;
  }
}

// The knob of the game: eight zoom steps, seven bands to step into, the knob at rest at 350
// degrees, at the right edge of the screen (presses right of x = 1000 are on it).
class KnobTest : public ShootingTest {
 protected:
  void SetUp() override {
    play(1);
    rig = buildPlayerRig(world, nullptr);
    rig.gun->ZoomFOVLists = {40, 30, 24, 18, 14, 10, 7, 5};
    controls = &addTouchControls(rig);
    SceneObject& o = world.createObject("zoomKnob");
    o.transform().setLocalEulerAngles({0, 0, 350});
    knob = &o.add<KnobMoving>();
    knob->keys = {1, 2, 3, 4, 5, 6, 7};
    input->setPressPicker([&o](Vec2 at) { return at.x > 1000 ? &o : nullptr; });
    frames(1);
  }

  float angle() const { return knob->transform().localEulerAngles().z; }
  int zoomStep() const { return rig.gun->IndexZoom; }

  // A finger down at (x, y), dragged by dy a frame (down when negative) for `n` frames, lifted.
  void hold(float y, float x = 1200) {
    input->queueTouch(TouchPhase::Began, 0, x, y);
    frames(1);
    fingerX = x;
    fingerY = y;
  }
  void dragFor(int n, float dy) {
    for (int i = 0; i < n; ++i) {
      fingerY += dy;
      input->queueTouch(TouchPhase::Moved, 0, fingerX, fingerY);
      frames(1);
    }
  }
  void lift() {
    input->queueTouch(TouchPhase::Ended, 0, fingerX, fingerY);
    frames(2);
  }

  PlayerRig rig;
  FPSInputControllerMobile* controls = nullptr;
  KnobMoving* knob = nullptr;
  float fingerX = 0, fingerY = 0;
};

TEST_F(KnobTest, DraggingDownStepsInOncePerBandAndUpStepsOutAgain) {
  hold(400);
  EXPECT_TRUE(knob->moveKnob);
  EXPECT_FALSE(controls->panning);  // the drag does not turn the view while the knob is held
  // 70 degrees a second: the band below 350 is entered at the first step.
  dragFor(1, -2);
  EXPECT_NEAR(angle(), 350 - 70.0f / 60, 1e-3);
  EXPECT_EQ(zoomStep(), 1);
  dragFor(5, -2);
  EXPECT_EQ(zoomStep(), 1);  // still inside the first band
  dragFor(120, -2);
  EXPECT_EQ(zoomStep(), 7);  // seven bands, seven steps
  // It stops turning once below 281, a last step past it at most.
  EXPECT_LT(angle(), 281);
  EXPECT_GT(angle(), 281 - 70.0f / 60 - 1e-3f);
  EXPECT_FLOAT_EQ(rig.look->lookInput().y, 0);

  // The finger went on down after the knob stopped; going up, it first has to come back there.
  const float stopped = angle();
  dragFor(50, 2);
  EXPECT_FLOAT_EQ(angle(), stopped);
  dragFor(20, 2);
  EXPECT_GT(angle(), stopped);
  EXPECT_EQ(zoomStep(), 6);  // the band below 290 is entered from below at once
  dragFor(100, 2);
  EXPECT_EQ(zoomStep(), 0);
  EXPECT_GE(angle(), 350);
  EXPECT_LT(angle(), 350 + 70.0f / 60 + 1e-3f);
  lift();
  EXPECT_FALSE(knob->moveKnob);
  EXPECT_TRUE(controls->panning);
}

TEST_F(KnobTest, OnlyAHeldKnobTurnsAndAFingerThatStaysStillTurnsNothing) {
  hold(400);
  dragFor(3, -2);
  const float held = angle();
  frames(10);  // held still
  EXPECT_FLOAT_EQ(angle(), held);
  lift();

  // A drag that began elsewhere turns the view, not the knob.
  hold(400, 600);
  dragFor(5, -2);
  EXPECT_FLOAT_EQ(angle(), held);
  EXPECT_FALSE(knob->moveKnob);
  EXPECT_TRUE(controls->panning);
  EXPECT_LT(rig.look->lookInput().y, 0);
  lift();
}

TEST_F(KnobTest, ABandStepsOnlyWhileItIsInTheKeysAndTheRestBandAlwaysStepsOut) {
  struct Step {
    bool in;  // zooming, else zoomingReduce
    int band;
    int zoomStep;
  };
  // From step 3: entering band 2 steps in; band 2 again does not until another band was entered.
  rig.gun->IndexZoom = 3;
  for (const Step& s : {Step{true, 2, 4}, Step{true, 2, 4}, Step{false, 1, 3}, Step{true, 2, 4}, Step{false, 0, 3},
                        Step{false, 0, 2}, Step{true, 1, 3}}) {
    if (s.in) {
      knob->zooming(s.band);
    } else {
      knob->zoomingReduce(s.band);
    }
    EXPECT_EQ(zoomStep(), s.zoomStep) << (s.in ? "in " : "out ") << s.band;
  }

  // With no bands to step into, dragging down never zooms in and dragging up in the top band
  // zooms out at every step.
  knob->keys.clear();
  knob->prevKey = 0;
  rig.gun->IndexZoom = 5;
  hold(400);
  dragFor(60, -2);
  EXPECT_EQ(zoomStep(), 5);
  lift();
  knob->transform().setLocalEulerAngles({0, 0, 345});
  hold(400);
  dragFor(3, 2);
  EXPECT_EQ(zoomStep(), 2);
}

}  // namespace
}  // namespace ds::test
