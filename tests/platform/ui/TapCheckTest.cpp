/*
 * Checks that a scripted tap reaches a control only where a player's finger could, and that a
 * refusal names its reason. The fixture builds one button inside a group on a canvas measured in
 * pixels. driverTap then runs the sequence under test: checkTap picks a point or refuses, queueTap
 * feeds the input, one frame is stepped, and the interface system is asked whether the control was
 * clicked. The tests vary what hides, covers or disables the control and compare that answer with
 * the fired counter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/TapCheck.h"
#include "platform/ui/Text.h"
#include "UiFixture.h"

namespace ds {
namespace {

class TapCheckTest : public test::UiTest {
 protected:
  // The base set-up has to run first: it creates the input and interface systems that driverTap
  // uses.
  void SetUp() override {
    UiTest::SetUp();
    canvas = &pixelCanvas();
    menu = &control(*canvas, "menu", 0, 0, 800, 600);  // a group of controls, drawing nothing
    fire = &button(*menu, "fireButton", 600, 50, 150, 150);
    fire->onClick.add([this] { ++fired; });
  }

  // The driver's tap command: check, press and lift at the point within one frame, then ask.
  struct Answer {
    // Separate from clicked: ok means the check passed and a tap was sent, even if nothing reacted
    // to it.
    bool ok;
    bool clicked;
    std::string error;
  };
  Answer driverTap(SceneObject& control) {
    const TapCheck check = checkTap(world, control);
    // A refusal returns before anything is queued, so a refused tap cannot raise fired.
    if (!check.ok) return {false, false, check.error};
    queueTap(*input, check.point);
    frame();
    return {true, ui->clicked(control), {}};
  }

  SceneObject* canvas = nullptr;
  SceneObject* menu = nullptr;
  Button* fire = nullptr;
  int fired = 0;
};

TEST_F(TapCheckTest, AVisibleControlIsTappedAtItsCentre) {
  const TapCheck check = checkTap(world, fire->object());
  ASSERT_TRUE(check.ok) << check.error;
  // The button's corner is at (600, 50) and it is 150 x 150, so its centre is (600 + 75, 50 + 75).
  EXPECT_EQ(check.point, Vec2(675, 125));

  const Answer answer = driverTap(fire->object());
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.clicked);
  EXPECT_EQ(fired, 1);
}

TEST_F(TapCheckTest, AFingerTheScriptHoldsElsewhereDoesNotDisturbTheTap) {
  input->queueTouch(TouchPhase::Began, 0, 100, 300);  // the driver's finger 0, aiming
  frame();
  const Answer answer = driverTap(fire->object());
  EXPECT_TRUE(answer.clicked);
  EXPECT_NE(input->findTouch(0), nullptr);  // still held
  EXPECT_EQ(fired, 1);
}

TEST_F(TapCheckTest, ADisabledButtonIsTappedButNotClicked) {
  fire->setEnabled(false);
  Answer answer = driverTap(fire->object());
  EXPECT_TRUE(answer.ok) << answer.error;  // it shows, so the tap lands
  EXPECT_FALSE(answer.clicked);
  // Enabled again first, so that the second tap tests interactable alone.
  fire->setEnabled(true);
  fire->interactable = false;
  answer = driverTap(fire->object());
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_FALSE(answer.clicked);
  EXPECT_EQ(fired, 0);
}

TEST_F(TapCheckTest, HiddenOrCoveredControlsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    // Each undo must restore exactly what SetUp built, because the cases share one button and run
    // in sequence.
    std::function<void()> change, undo;
    const char* reason;
  };
  SceneObject& fireObject = fire->object();
  RectTransform& rect = *fireObject.get<RectTransform>();
  const Case cases[] = {
      {"itself inactive", [&] { fireObject.setActive(false); }, [&] { fireObject.setActive(true); }, "inactive"},
      {"a parent inactive", [&] { menu->setActive(false); }, [&] { menu->setActive(true); }, "inactive"},
      {"canvas disabled", [&] { canvas->get<Canvas>()->setEnabled(false); },
       [&] { canvas->get<Canvas>()->setEnabled(true); }, "canvas is disabled"},
      {"zero size", [&] { rect.sizeDelta = Vec2(0, 150); }, [&] { rect.sizeDelta = Vec2(150, 150); }, "zero size"},
      {"scaled to nothing", [&] { fireObject.transform().setLocalScale(Vec3(0)); },
       [&] { fireObject.transform().setLocalScale(Vec3(1)); }, "zero size"},
      {"off screen", [&] { rect.anchoredPosition = Vec2(900, 50); }, [&] { rect.anchoredPosition = Vec2(600, 50); },
       "off screen"},
      {"its image disabled", [&] { fireObject.get<Image>()->setEnabled(false); },
       [&] { fireObject.get<Image>()->setEnabled(true); }, "takes no taps"},
  };
  for (const Case& c : cases) {
    c.change();
    const Answer answer = driverTap(fireObject);
    EXPECT_FALSE(answer.ok) << c.what;
    EXPECT_NE(answer.error.find("'fireButton'"), std::string::npos) << c.what << ": " << answer.error;
    EXPECT_NE(answer.error.find(c.reason), std::string::npos) << c.what << ": " << answer.error;
    c.undo();
    // Shows that the undo worked, so a refusal in the next case comes from that case's own change.
    EXPECT_TRUE(checkTap(world, fireObject).ok) << "after " << c.what;
  }
  EXPECT_EQ(fired, 0);

  // The pause panel drawn over the controls covers them.
  SceneObject& pausePanel = panel(*canvas, "pausePanel", 0, 0, 800, 600);
  // The panel is a later child of the canvas than the menu, so it is drawn after the button and
  // lies over its centre.
  Answer answer = driverTap(fireObject);
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.error.find("covered by 'pausePanel'"), std::string::npos) << answer.error;
  // A panel that only shows, taking no taps, does not.
  pausePanel.get<Image>()->raycastTarget = false;
  answer = driverTap(fireObject);
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(fired, 1);
}

TEST_F(TapCheckTest, ControlsThatAreNotButtonsAndPartsOfButtons) {
  // Fills the whole button, so both share the centre point and the tap on the label lands on the
  // button too.
  SceneObject& label = control(fire->object(), "fireLabel", 0, 0, 150, 150);  // the button's label
  label.add<Text>().text = "FIRE";
  Answer answer = driverTap(label);
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.clicked);  // the label's tap clicks its button
  EXPECT_EQ(fired, 1);

  SceneObject& score = panel(*canvas, "scoreDisplay", 300, 500, 200, 80);  // an image, no button
  answer = driverTap(score);
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_FALSE(answer.clicked);

  SceneObject& loose = world.createObject("notOnACanvas");
  // Two separate refusals: without a rectangle the object is no control at all; with one, it still
  // lacks a canvas above it.
  EXPECT_NE(checkTap(world, loose).error.find("not an interface control"), std::string::npos);
  loose.add<RectTransform>();
  EXPECT_NE(checkTap(world, loose).error.find("not on a canvas"), std::string::npos);
}

}  // namespace
}  // namespace ds
