#include <gtest/gtest.h>

#include <memory>

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "shooting/TouchScreenVal.h"
#include "support/TestWorld.h"

namespace ds::test {
namespace {

TEST(PlaceTouchArea, AnchorsTheAreaOnTheScreenWithWholeHalfPixels) {
  struct Case {
    TouchPosition position;
    float x, y;
  };
  // An area of 100 x 60 offset by (10, 20) on a screen of 801 x 601: the half sizes are 400 and 300.
  const Rect area{10, 20, 100, 60};
  const Vec2 screen{801, 601};
  for (const Case& c : {Case{TouchPosition::Top, 10 + 400 - 50, 20},
                        Case{TouchPosition::Middle, 10 + 400 - 50, 20 + 300 - 30},
                        Case{TouchPosition::Bottom, 10 + 400 - 50, 20 + 601 - 60},
                        Case{TouchPosition::TopLeft, 10, 20},
                        Case{TouchPosition::TopRight, 10 + 801 - 100, 20},
                        Case{TouchPosition::MiddleLeft, 10, 20 + 300 - 30},
                        Case{TouchPosition::MiddleRight, 10 + 801 - 100, 20 + 300 - 30},
                        Case{TouchPosition::BottomLeft, 10, 20 + 601 - 60},
                        Case{TouchPosition::BottomRight, 10 + 801 - 100, 20 + 601 - 60}}) {
    EXPECT_EQ(placeTouchArea(area, c.position, screen, {}), (Rect{c.x, c.y, 100, 60})) << static_cast<int>(c.position);
  }
  const Rect previous{1, 2, 3, 4};
  EXPECT_EQ(placeTouchArea(area, static_cast<TouchPosition>(9), screen, previous), previous);
  EXPECT_EQ(placeTouchArea(area, static_cast<TouchPosition>(-1), screen, previous), previous);
}

TEST(TouchScreenValArea, IsPlacedWhenMadeAndItsKnobRestsAtItsCentre) {
  const TouchScreenVal corner({0, 0, 200, 100}, TouchPosition::BottomRight);
  EXPECT_EQ(corner.AreaTouch, (Rect{1080, 620, 200, 100}));
  EXPECT_EQ(corner.buttonPositionInitial(), Vec2(1180, 670));
  const TouchScreenVal plain;
  EXPECT_EQ(plain.Position, TouchPosition::Middle);
  EXPECT_EQ(plain.AreaTouch, (Rect{640, 360, 0, 0}));
}

// A 200 x 200 area in the top left corner of a 1280 x 720 screen: GUI y 0..200 is screen y 520..720.
class TouchAreaTest : public WorldTest {
 protected:
  TouchAreaTest() : input(world.addSystem(std::make_unique<Input>())), ui(world.addSystem(std::make_unique<UiSystem>(world))) {
    area.ButtonArea = {0, 0, 200, 200};
    area.Position = TouchPosition::TopLeft;
    area.Initial(input.screenSize());
  }

  Vec2 drag(bool fixdrag = true) {
    frames(1);
    return area.OnDragDirection(fixdrag, input);
  }

  Input& input;
  UiSystem& ui;
  TouchScreenVal area;
};

TEST_F(TouchAreaTest, OnlyFingersInsideTheAreaEdgesIncludedDrag) {
  input.queueTouch(TouchPhase::Began, 0, 100, 620);
  EXPECT_EQ(drag(), Vec2(0, 0));
  EXPECT_TRUE(area.IsPressed);
  EXPECT_EQ(area.buttonPosition(), Vec2(100, 100));
  input.queueTouch(TouchPhase::Moved, 0, 200, 520);  // the area's bottom right corner
  EXPECT_EQ(drag(false), Vec2(100, 100));
  EXPECT_EQ(area.controllerPositionNext(), Vec2(200, 200));
  EXPECT_EQ(area.controllerPositionTemp(), Vec2(100, 100));  // without fixdrag the start stays
  input.queueTouch(TouchPhase::Moved, 0, 201, 520);  // just outside: nothing, and the knob goes home
  EXPECT_EQ(drag(), Vec2(0, 0));
  EXPECT_EQ(area.buttonPosition(), area.buttonPositionInitial());
}

TEST_F(TouchAreaTest, WithSeveralFingersInsideTheLastOneDecides) {
  input.queueTouch(TouchPhase::Began, 0, 50, 670);
  input.queueTouch(TouchPhase::Began, 1, 150, 670);
  drag();
  input.queueTouch(TouchPhase::Moved, 0, 60, 670);
  input.queueTouch(TouchPhase::Moved, 1, 170, 670);
  // Every finger measures from one point, where the last one came down.
  EXPECT_EQ(drag(false), Vec2(20, 0));
}

TEST_F(TouchAreaTest, LiftingTheFingerLetsGoOfTheAreaAndDrawingSizesTheKnobGraphic) {
  area.ImgButton = solidTexture("knob", 2, 2, 255, 255, 255);
  area.ImgBG = solidTexture("bg", 2, 2, 0, 0, 0);
  auto drawnKnob = [this] {
    for (const GuiCommand& c : ui.gui().commands())
      if (c.texture == area.ImgButton) return c.rect;
    return Rect{};
  };
  auto drawOnce = [this] {
    ui.gui().beginPass();
    area.Draw(ui.gui(), input);
    ui.gui().endPass();
  };
  input.queueTouch(TouchPhase::Began, 0, 40, 660);
  drag();
  drawOnce();
  EXPECT_EQ(drawnKnob(), (Rect{40 - 75, 60 - 75, 150, 150}));  // pressed: three quarters of the width
  EXPECT_EQ(ui.gui().commands().front().rect, area.AreaTouch);   // the background first, over the area
  input.queueTouch(TouchPhase::Ended, 0, 40, 660);
  drag();
  drawOnce();
  EXPECT_FALSE(area.IsPressed);
  input.queueTouch(TouchPhase::Began, 0, 40, 100);  // a finger outside the area
  drag();
  drawOnce();
  EXPECT_EQ(drawnKnob(), (Rect{100 - 50, 100 - 50, 100, 100}));  // at rest: half the width, at the centre
}

}  // namespace
}  // namespace ds::test
