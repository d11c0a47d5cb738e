/*
 * Drives buttons with queued touches, mouse events and clicks made by code, and checks which
 * listeners run and in what order. Input is queued first and takes effect when a frame runs; the
 * listeners then append to one shared list, which the tests compare and clear between steps.
 * Buttons are placed in screen pixels as x, y, width and height, so each tap position can be
 * checked against the rectangles by hand. Besides plain taps, the tests cover disabled and
 * overlapping buttons, labels inside buttons, changes to the listeners, the colours for each state
 * and access through the field table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "UiFixture.h"

namespace ds {
namespace {

class ButtonTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &pixelCanvas();
  }
  // A listener that writes the button's name into `calls`.
  void record(Button& b) {
    // The name is captured when the listener is added, so a click only has to append it.
    b.onClick.add([this, name = b.object().name()] { calls.push_back(name); });
  }

  // Null until SetUp has run; the tests place their controls on it.
  SceneObject* canvas = nullptr;
  std::vector<std::string> calls;
};

TEST_F(ButtonTest, ATapCallsTheListenersOnceInTheOrderAdded) {
  // Covers x 600 to 750 and y 50 to 200, so the tap at (675, 125) hits its middle.
  Button& fire = button(*canvas, "fire", 600, 50, 150, 150);
  fire.onClick.add([this] { calls.push_back("first"); });
  fire.onClick.add([this] { calls.push_back("second"); });
  tap({675, 125});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(ui->clicked(fire.object()));

  frame();  // the tap belongs to the frame it happened in
  EXPECT_FALSE(ui->clicked(fire.object()));
  // The extra frame must not run the listeners a second time.
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ButtonTest, AFingerMustComeDownAndBeLiftedOnTheSameButton) {
  Button& pause = button(*canvas, "pause", 10, 500, 80, 80);
  Button& zoom = button(*canvas, "zoom", 600, 250, 100, 100);
  record(pause);
  record(zoom);

  input->queueTouch(TouchPhase::Began, 4, 50, 540);  // held over two frames, lifted inside
  frame();
  // Coming down marks the button as pressed, but the call waits for the lift.
  EXPECT_TRUE(pause.pressed());
  EXPECT_TRUE(calls.empty());
  input->queueTouch(TouchPhase::Moved, 4, 300, 300);  // wandering off and back is still a tap
  frame();
  input->queueTouch(TouchPhase::Ended, 4, 60, 530);
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
  EXPECT_FALSE(pause.pressed());

  calls.clear();
  struct Case {
    const char* what;
    Vec2 down, up;
    TouchPhase last;
  };
  // Pause covers x 10 to 90 and y 500 to 580, zoom x 600 to 700 and y 250 to 350, so (300, 300) is
  // on neither. The cancelled touch ends where it began, which leaves the phase as the one reason
  // for no click.
  const Case cases[] = {
      {"lifted on another button", {50, 540}, {650, 300}, TouchPhase::Ended},
      {"lifted on the empty screen", {50, 540}, {300, 300}, TouchPhase::Ended},
      {"came down off the buttons", {300, 300}, {50, 540}, TouchPhase::Ended},
      {"taken away by the system", {50, 540}, {50, 540}, TouchPhase::Cancelled},
  };
  for (const Case& c : cases) {
    // Finger 5 can be used again in each case because the case before it ended or cancelled that
    // touch.
    input->queueTouch(TouchPhase::Began, 5, c.down.x, c.down.y);
    frame();
    input->queueTouch(c.last, 5, c.up.x, c.up.y);
    frame();
    EXPECT_TRUE(calls.empty()) << c.what;
    EXPECT_FALSE(pause.pressed()) << c.what;
  }
}

// The fire control freezes the pause and zoom buttons while a bullet flies: they stay on screen,
// ignore taps, and still keep taps from what lies under them.
TEST_F(ButtonTest, ADisabledButtonStaysVisibleButCallsNothing) {
  // A button over the whole screen, made first so that it lies under pause. If a disabled pause
  // let the tap through, "behind" would be recorded, so the empty list checks both promises at
  // once.
  SceneObject& behind = panel(*canvas, "behind", 0, 0, 800, 600);
  Button& under = behind.add<Button>();
  record(under);
  Button& pause = button(*canvas, "pause", 10, 500, 80, 80);
  record(pause);

  struct Case {
    const char* what;
    bool enabled, interactable;
  };
  const Case cases[] = {{"button component disabled", false, true},
                        {"not interactable", true, false},
                        {"both", false, false}};
  for (const Case& c : cases) {
    pause.setEnabled(c.enabled);
    pause.interactable = c.interactable;
    tap({50, 540});
    EXPECT_TRUE(calls.empty()) << c.what;
    EXPECT_FALSE(ui->clicked(pause.object())) << c.what;
    EXPECT_TRUE(pause.object().activeInHierarchy()) << c.what;
    bool drawn = false;
    // Looks for pause among the graphics that are really drawn, since an active object alone does
    // not prove that it shows.
    for (const UiElement& e : visibleGraphics(world)) drawn |= e.graphic->object().name() == "pause";
    EXPECT_TRUE(drawn) << c.what;
    EXPECT_FALSE(pause.click()) << c.what;  // nor does a click made by code
  }

  pause.setEnabled(true);  // released again
  pause.interactable = true;
  tap({50, 540});
  EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
}

// The areas overlap on purpose. (250, 250) is in both a and b, (380, 380) in both b and c, and d
// lies under everything. As d is made last yet gets just the tap at (700, 50), the canvas order
// must count for more than the order of creation.
TEST_F(ButtonTest, TheTopmostControlTakesTheTap) {
  Button& a = button(*canvas, "a", 100, 100, 200, 200);
  Button& b = button(*canvas, "b", 200, 200, 200, 200);  // a later sibling: drawn on top of a
  SceneObject& overlay = pixelCanvas("Overlay", 5);       // a canvas sorted above
  Button& c = button(overlay, "c", 350, 350, 100, 100);
  SceneObject& low = pixelCanvas("Low", -1);               // made last, sorted below
  Button& d = button(low, "d", 0, 0, 800, 600);
  for (Button* x : {&a, &b, &c, &d}) record(*x);

  struct Case {
    Vec2 at;
    const char* expected;
  };
  const Case cases[] = {{{150, 150}, "a"}, {{250, 250}, "b"}, {{380, 380}, "c"}, {{700, 50}, "d"}};
  for (const Case& cs : cases) {
    calls.clear();
    tap(cs.at);
    EXPECT_EQ(calls, (std::vector<std::string>{cs.expected})) << cs.at.x << "," << cs.at.y;
  }

  // What does not show or does not take taps lets them through to what lies below.
  struct Through {
    const char* what;
    std::function<void(bool)> hide;  // true hides b, false shows it again
  };
  const Through throughs[] = {
      {"not a raycast target", [&](bool h) { b.object().get<Image>()->raycastTarget = !h; }},
      {"image disabled", [&](bool h) { b.object().get<Image>()->setEnabled(!h); }},
      {"object inactive", [&](bool h) { b.object().setActive(!h); }},
      {"canvas disabled", [&](bool h) { canvas->get<Canvas>()->setEnabled(!h); }},
  };
  for (const Through& t : throughs) {
    t.hide(true);
    calls.clear();
    tap({250, 250});
    // Disabling the canvas takes a away together with b, which leaves d on the low canvas. In the
    // other cases a is next below b. The overlay's c starts at 350 and is not reached.
    const char* expected = std::string(t.what) == "canvas disabled" ? "d" : "a";
    EXPECT_EQ(calls, (std::vector<std::string>{expected})) << t.what;
    t.hide(false);
  }
  // A transparent image still takes taps.
  b.object().get<Image>()->color.a = 0;
  calls.clear();
  tap({250, 250});
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(ButtonTest, ATapOnALabelInsideAButtonClicksTheButton) {
  Button& ok = button(*canvas, "continue", 300, 200, 200, 80);
  // The label is as large as the button, so the tap lands on the label and has to be passed up to
  // its parent.
  SceneObject& label = control(ok.object(), "label", 0, 0, 200, 80);
  label.add<Text>().text = "+3 Bullets";
  record(ok);
  tap({400, 240});
  EXPECT_EQ(calls, (std::vector<std::string>{"continue"}));
  EXPECT_TRUE(ui->clicked(label));  // the label belongs to the button
}

TEST_F(ButtonTest, RemovedListenersAreNotCalledAgain) {
  Button& promo = button(*canvas, "VideoPromoButton", 0, 0, 400, 300);
  const ClickEvent::Handle first = promo.onClick.add([this] { calls.push_back("old game"); });
  promo.onClick.add([this] { calls.push_back("other"); });
  tap({200, 150});
  EXPECT_EQ(calls, (std::vector<std::string>{"old game", "other"}));

  // Rebinding to the next promoted game replaces the old binding.
  EXPECT_TRUE(promo.onClick.remove(first));
  EXPECT_FALSE(promo.onClick.remove(first));       // already gone
  EXPECT_FALSE(promo.onClick.remove({}));           // names nothing
  promo.onClick.add([this] { calls.push_back("new game"); });
  calls.clear();
  tap({200, 150});
  // The new listener joins at the end, after "other", and does not take the place of the removed
  // one.
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "new game"}));

  // A listener that removes another during a click takes effect from the next click.
  promo.onClick.clear();
  // Declared before the listener that captures it by reference, and filled in once the second
  // listener has been added.
  ClickEvent::Handle later;
  promo.onClick.add([&] {
    calls.push_back("remover");
    promo.onClick.remove(later);
  });
  later = promo.onClick.add([this] { calls.push_back("later"); });
  calls.clear();
  tap({200, 150});
  tap({200, 150});
  // The first tap still calls "later" although it was removed a moment before. The second tap
  // calls the remover alone, whose repeated removal finds nothing and does no harm.
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "later", "remover"}));
}

TEST_F(ButtonTest, TwoFingersAndTheMouseTapButtonsInOneFrame) {
  Button& left = button(*canvas, "left", 0, 0, 100, 100);
  Button& right = button(*canvas, "right", 700, 0, 100, 100);
  record(left);
  record(right);
  input->queueTouch(TouchPhase::Began, 1, 50, 50);
  input->queueTouch(TouchPhase::Began, 2, 750, 50);
  input->queueTouch(TouchPhase::Ended, 2, 750, 50);
  input->queueTouch(TouchPhase::Ended, 1, 50, 50);
  frame();
  // Finger 2 is lifted first, so the order of the lifts decides, not the order in which the
  // fingers came down.
  EXPECT_EQ(calls, (std::vector<std::string>{"right", "left"}));

  calls.clear();
  // Press and release fall in one frame and at slightly different points, both inside the left
  // button.
  input->queueMouseButton(true, 40, 60);
  input->queueMouseButton(false, 45, 55);
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"left"}));
}

TEST_F(ButtonTest, TargetGraphicShowsTheButtonsState) {
  Button& zoom = button(*canvas, "zoom", 600, 250, 100, 100);
  // The button's own image, held by reference so that later reads see its current colour.
  const Image& look = *zoom.object().get<Image>();
  EXPECT_EQ(zoom.target(), &look);
  EXPECT_EQ(look.drawColor(), zoom.normalColor);
  input->queueTouch(TouchPhase::Began, 1, 650, 300);
  frame();
  EXPECT_EQ(look.drawColor(), zoom.pressedColor);
  input->queueTouch(TouchPhase::Ended, 1, 650, 300);
  frame();
  zoom.interactable = false;
  // No frame has run since the flag changed, so the colour has to follow the state as it is read.
  EXPECT_EQ(look.drawColor(), zoom.disabledColor);
}

TEST_F(ButtonTest, DriverSeesTheButtonsFlagsAndCanClickIt) {
  Button& pause = button(*canvas, "pause", 10, 500, 80, 80);
  record(pause);
  // The table is bound to the live button: values set through it reach the component, and reads
  // show its present state.
  const FieldTable fields = FieldTable::of(pause);
  EXPECT_EQ(fields.field("enabled")->get(), true);
  // An empty string reports success, as setters return the error text.
  EXPECT_EQ(fields.field("enabled")->set(Value(false), world), "");
  EXPECT_FALSE(pause.enabled());
  const OperationAccess* click = fields.operation("click");
  ASSERT_NE(click, nullptr);
  std::string error;
  // A disabled button refuses the click and answers false, and its listener stays silent.
  EXPECT_EQ(click->call(Value(), error), false);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(fields.field("enabled")->set(Value(true), world), "");
  EXPECT_EQ(fields.field("interactable")->get(), true);
  EXPECT_EQ(click->call(Value(), error), true);
  EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
  EXPECT_EQ(fields.field("listenerCount")->get(), 1);
}

}  // namespace
}  // namespace ds
