// When the window shows a frame: at once by default; with showLater at the start of the next
// frame's drawing, whole and exactly as drawn, or when asked. What the window shows is read back
// from the X server, as a screen grab would see it.
#include <gtest/gtest.h>

#include "window/WindowFixture.h"
#include "window/XGrab.h"

namespace ds::test {
namespace {

class ShownFrames : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    // A card in the middle of the view, its colour changed from frame to frame.
    card = &meshObject("Card", boxMesh({6, 6, 0.5f}), {0, 0, 8}, Color::rgb8(30, 200, 40));
    card->material.lit = false;
  }

  Screenshot onScreen() {
    Screenshot shot;
    EXPECT_TRUE(grabWindow(Xvfb::shared().display(), window->nativeId(), kWidth, kHeight, shot)) << "the window cannot be read";
    return shot;
  }
  Rgb middle(const Screenshot& shot) const { return pixel(shot, kWidth / 2, kHeight / 2); }
  static bool green(Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }
  static bool sameRgb(const Screenshot& a, const Screenshot& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
  }

  MeshRenderer* card = nullptr;
};

TEST_F(ShownFrames, AFrameIsShownAsSoonAsItIsDrawnByDefault) {
  const int64_t before = window->picturesShown();
  const Screenshot drawn = frame();
  EXPECT_EQ(window->picturesShown(), before + 1);
  EXPECT_FALSE(renderer->framePending());
  const Screenshot shown = onScreen();
  EXPECT_TRUE(green(middle(shown)));
  EXPECT_TRUE(sameRgb(shown, drawn)) << "the window shows something other than the frame drawn";
}

TEST_F(ShownFrames, AFrameShownLaterIsShownWholeWhenTheNextOneIsDrawnAndTheLastWhenAsked) {
  renderer->options().showLater = true;
  const int64_t before = window->picturesShown();
  const Screenshot first = frame();  // the card green
  ASSERT_TRUE(green(middle(first)));
  EXPECT_TRUE(renderer->framePending());
  EXPECT_EQ(window->picturesShown(), before);
  EXPECT_TRUE(water(middle(onScreen())));  // still the plain water from before any frame

  card->material.color = Color::rgb8(230, 30, 30);
  const Screenshot second = frame();
  ASSERT_TRUE(red(middle(second)));
  EXPECT_EQ(window->picturesShown(), before + 1);
  // The first frame, as it was drawn: shown before anything of the second was drawn over it.
  EXPECT_TRUE(sameRgb(onScreen(), first)) << "the window does not show the first frame as drawn";

  renderer->showPending();
  EXPECT_FALSE(renderer->framePending());
  EXPECT_EQ(window->picturesShown(), before + 2);
  EXPECT_TRUE(sameRgb(onScreen(), second)) << "the window does not show the second frame as drawn";
  renderer->showPending();  // nothing left to show
  EXPECT_EQ(window->picturesShown(), before + 2);
}

// As play draws: straight into the window, no frame kept.
TEST_F(ShownFrames, DrawnStraightIntoTheWindowAFrameShownLaterIsShownBeforeTheNextIsDrawnOverIt) {
  renderer->options().showLater = true;
  renderer->options().keepLastFrame = false;
  mainCamera->clearFlags = CameraClear::DepthOnly;  // the frame's clear wipes the colour too
  world.step(1.0 / 60);  // the card green
  EXPECT_TRUE(water(middle(onScreen())));
  card->material.color = Color::rgb8(230, 30, 30);
  world.step(1.0 / 60);
  const Rgb shown = middle(onScreen());
  EXPECT_TRUE(green(shown)) << "the first frame is not what shows: " << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
  renderer->showPending();
  EXPECT_TRUE(red(middle(onScreen())));
}

}  // namespace
}  // namespace ds::test
