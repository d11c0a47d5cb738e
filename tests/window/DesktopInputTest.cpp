// The desktop's input as the window reports it: the mouse is a finger on the touch controls, the
// keys and the wheel reach the same controls and operations, and the window's state becomes the
// application's notifications. No window is needed: the events are what the window would send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DesktopInput.h"
#include "platform/core/Instance.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace ds::app {
namespace {

// Stands in for the component whose operation one zoom step calls.
class Scope final : public Component {
  DS_COMPONENT(Scope)
 public:
  static inline Instance<Scope> instance;
  std::vector<int> steps;
  void onCreate() override { registerLatest(instance, *this); }
  void visit(FieldVisitor& v) override { v.operation("zoomStep", [this](int step) { steps.push_back(step); }); }
};

// Hears what the application tells every component, and what the player's fingers do.
class Listener final : public Component {
  DS_COMPONENT(Listener)
 public:
  std::vector<std::string> heard;
  void onApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
  void onApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
  void onFrame() override {
    const Input& in = *world().system<Input>();
    for (const Touch& t : in.touches())
      heard.push_back(std::string(touchPhaseName(t.phase)) + " " + std::to_string(static_cast<int>(t.position.x)) +
                      "," + std::to_string(static_cast<int>(t.position.y)));
    if (in.backPressed()) heard.push_back("back");
  }
};

WindowEvent event(WindowEvent::Kind kind) {
  WindowEvent e;
  e.kind = kind;
  return e;
}

WindowEvent keyDown(Key key, bool repeat = false) {
  WindowEvent e = event(WindowEvent::Kind::KeyDown);
  e.key = key;
  e.repeat = repeat;
  return e;
}

WindowEvent mouse(WindowEvent::Kind kind, MouseButton button, Vec2 at) {
  WindowEvent e = event(kind);
  e.button = button;
  e.position = at;
  return e;
}

WindowEvent padButton(PadButton button) {
  WindowEvent e = event(WindowEvent::Kind::PadButtonDown);
  e.padButton = button;
  return e;
}

WindowEvent padAxis(PadAxis axis, float value) {
  WindowEvent e = event(WindowEvent::Kind::PadAxisMoved);
  e.padAxis = axis;
  e.axis = value;
  return e;
}

class DesktopInputTest : public test::WorldTest {
 protected:
  static constexpr int kWidth = 1280, kHeight = 720;

  DesktopInputTest() {
    world.loadNow(1);
    input = &world.addSystem(std::make_unique<Input>(kWidth, kHeight));
    world.addSystem(std::make_unique<UiSystem>(world));
    DesktopBindings bindings;
    bindings.zoomStepClass = "Scope";
    bindings.zoomStepOperation = "zoomStep";
    desktop = std::make_unique<DesktopInput>(world, *input, bindings);

    SceneObject& canvas = world.createObject("hud");
    canvas.add<Canvas>();
    canvas.add<RectTransform>();
    // The fire control's centre is 150 px in from the right and 150 px up from the bottom.
    addControl(canvas, "fireButton", {1, 0}, {-150, 150}, fired);
    addControl(canvas, "zoomButton", {1, 0}, {-150, 350}, zoomed);
    scope = &world.createObject("scope").add<Scope>();
    listener = &world.createObject("listener").add<Listener>();
    frames(1);  // lays the controls out
  }

  void addControl(SceneObject& canvas, const std::string& name, Vec2 anchor, Vec2 at, int& counter) {
    SceneObject& o = canvas.createChild(name);
    o.add<RectTransform>().pin(anchor, at, {160, 160});
    o.add<Image>();
    o.add<Button>().onClick.add([&counter] { ++counter; });
  }

  // Hands the events to the game and steps the frame that applies them.
  DesktopInput::Request send(std::vector<WindowEvent> events) {
    DesktopInput::Request last = DesktopInput::Request::None;
    for (const WindowEvent& e : events) {
      const DesktopInput::Request r = desktop->handle(e);
      if (r != DesktopInput::Request::None) last = r;
    }
    frames(1);
    return last;
  }

  Input* input = nullptr;
  std::unique_ptr<DesktopInput> desktop;
  Scope* scope = nullptr;
  Listener* listener = nullptr;
  int fired = 0;
  int zoomed = 0;
};

TEST_F(DesktopInputTest, TheLeftButtonIsAFingerMeasuredFromTheBottomLeft) {
  using K = WindowEvent::Kind;
  // The window counts from the top left; the fire control's centre is (1130, 570) there.
  send({mouse(K::MouseDown, MouseButton::Left, {1130, 570})});
  send({mouse(K::MouseMove, MouseButton::Other, {1100, 560})});
  send({mouse(K::MouseUp, MouseButton::Left, {1100, 560})});
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"began 1130,150", "moved 1100,160", "ended 1100,160"}));
  EXPECT_EQ(fired, 1);  // lifted on the control it came down on: a click
  EXPECT_EQ(zoomed, 0);

  // A click within one frame still clicks; a drag off the control does not.
  send({mouse(K::MouseDown, MouseButton::Left, {1130, 570}), mouse(K::MouseUp, MouseButton::Left, {1130, 570})});
  EXPECT_EQ(fired, 2);
  send({mouse(K::MouseDown, MouseButton::Left, {1130, 570}), mouse(K::MouseMove, MouseButton::Other, {400, 300}),
        mouse(K::MouseUp, MouseButton::Left, {400, 300})});
  EXPECT_EQ(fired, 2);
}

TEST_F(DesktopInputTest, KeysAndTheRightButtonTapTheControlsTheyStandFor) {
  using K = WindowEvent::Kind;
  send({keyDown(Key::Space)});
  EXPECT_EQ(fired, 1);
  send({keyDown(Key::Space, true)});  // a held key repeating fires no more
  EXPECT_EQ(fired, 1);
  send({keyDown(Key::Z)});
  send({mouse(K::MouseDown, MouseButton::Right, {10, 10}), mouse(K::MouseUp, MouseButton::Right, {10, 10})});
  EXPECT_EQ(zoomed, 2);
  send({keyDown(Key::Other)});
  EXPECT_EQ(fired + zoomed, 3);

  // A control a finger could not tap ignores its key too.
  world.find("fireButton")->setActive(false);
  send({keyDown(Key::Space)});
  EXPECT_EQ(fired, 1);
  world.find("zoomButton")->get<Button>()->interactable = false;
  send({keyDown(Key::Z)});
  EXPECT_EQ(zoomed, 2);
}

TEST_F(DesktopInputTest, TheWheelAndPageKeysStepTheZoomOneNotchAtATime) {
  WindowEvent wheel = event(WindowEvent::Kind::Wheel);
  wheel.wheel = 2;
  send({wheel, keyDown(Key::PageUp), keyDown(Key::PageDown)});
  wheel.wheel = -1;
  send({wheel});
  wheel.wheel = 0.2f;  // less than a notch of a smooth wheel
  send({wheel});
  EXPECT_EQ(scope->steps, (std::vector<int>{1, 1, 1, -1, -1}));
}

TEST_F(DesktopInputTest, EscapeIsTheBackKeyAndF11IsTheWindowsOwn) {
  EXPECT_EQ(send({keyDown(Key::Escape)}), DesktopInput::Request::None);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"back"}));
  EXPECT_EQ(send({keyDown(Key::F11)}), DesktopInput::Request::ToggleFullscreen);
  EXPECT_EQ(send({keyDown(Key::F11, true)}), DesktopInput::Request::None);
}

TEST_F(DesktopInputTest, FocusAndMinimizeBecomeTheApplicationsNotificationsOnce) {
  using K = WindowEvent::Kind;
  send({event(K::FocusLost), event(K::FocusLost), event(K::Minimized)});
  EXPECT_FALSE(world.quitRequested());
  EXPECT_TRUE(desktop->minimized());
  send({event(K::Restored), event(K::FocusGained), event(K::Restored)});
  EXPECT_FALSE(desktop->minimized());
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  send({event(K::Quit)});
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(DesktopInputTest, FingersAndResizesFollowTheWindow) {
  using K = WindowEvent::Kind;
  WindowEvent resized = event(K::Resized);
  resized.width = 800;
  resized.height = 600;
  send({resized});
  EXPECT_EQ(input->screenWidth(), 800);
  EXPECT_EQ(input->screenHeight(), 600);

  WindowEvent finger = event(K::FingerDown);
  finger.finger = 7;
  finger.position = {100, 500};
  send({finger});
  finger.kind = K::FingerUp;
  send({finger});
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"began 100,100", "ended 100,100"}));
}

}  // namespace
}  // namespace ds::app

namespace ds::app {
namespace {

TEST_F(DesktopInputTest, InPlayThePadFiresZoomsStepsTheZoomAndIsBack) {
  using B = PadButton;
  ASSERT_TRUE(desktop->inPlay());
  send({padButton(B::South)});
  EXPECT_EQ(fired, 1);
  send({padAxis(PadAxis::RightTrigger, 0.9f)});
  EXPECT_EQ(fired, 2);
  send({padAxis(PadAxis::RightTrigger, 0.6f)});  // still held: no second shot
  EXPECT_EQ(fired, 2);
  send({padAxis(PadAxis::RightTrigger, 0.1f), padAxis(PadAxis::RightTrigger, 1.0f)});  // let go and pulled again
  EXPECT_EQ(fired, 3);
  send({padButton(B::East)});
  send({padAxis(PadAxis::LeftTrigger, 1.0f)});
  EXPECT_EQ(zoomed, 2);
  send({padButton(B::RightShoulder), padButton(B::LeftShoulder), padButton(B::RightShoulder)});
  EXPECT_EQ(scope->steps, (std::vector<int>{1, -1, 1}));
  send({padButton(B::Start)});
  EXPECT_EQ(listener->heard.back(), "back");
  EXPECT_EQ(fired, 3);
}

TEST_F(DesktopInputTest, EitherStickAimsBeyondItsDeadZoneAndRestsAtZero) {
  send({padAxis(PadAxis::RightX, 0.1f), padAxis(PadAxis::RightY, -0.1f)});
  EXPECT_EQ(input->lookStick(), Vec2(0.0f));  // inside the dead zone
  send({padAxis(PadAxis::RightX, 1.0f), padAxis(PadAxis::RightY, 0.0f)});
  EXPECT_FLOAT_EQ(input->lookStick().x, 1.0f);
  send({padAxis(PadAxis::RightX, 0.6f)});
  EXPECT_FLOAT_EQ(input->lookStick().x, (0.6f - DesktopInput::kDeadZone) / (1 - DesktopInput::kDeadZone));
  send({padAxis(PadAxis::RightX, 0.0f), padAxis(PadAxis::LeftY, -1.0f)});
  EXPECT_FLOAT_EQ(input->lookStick().y, -1.0f);
  WindowEvent removed = event(WindowEvent::Kind::PadRemoved);
  send({removed});
  EXPECT_EQ(input->lookStick(), Vec2(0.0f));  // an unplugged pad stops aiming
}

TEST_F(DesktopInputTest, OutOfPlayThePadMovesAFocusBetweenControlsAndPressesIt) {
  using B = PadButton;
  // A panel over the game: it covers the fire control and holds three buttons in a column.
  SceneObject& canvas = *world.find("hud");
  SceneObject& panel = canvas.createChild("panel");
  panel.add<RectTransform>().stretch();
  panel.add<Image>();
  int top = 0, middle = 0, bottom = 0;
  addControl(panel, "top", {0.5f, 0.5f}, {0, 200}, top);
  addControl(panel, "middle", {0.5f, 0.5f}, {0, 0}, middle);
  addControl(panel, "bottom", {0.5f, 0.5f}, {0, -200}, bottom);
  const Color navy{0.1f, 0.2f, 0.4f, 0.8f};
  world.find("top")->get<Image>()->color = navy;
  frames(1);
  ASSERT_FALSE(desktop->inPlay());
  // How the control shows: its colour under its button's tint.
  const auto shown = [&](const char* name) {
    SceneObject* o = world.find(name);
    return modulate(o->get<Image>()->color, o->get<Button>()->tint());
  };

  send({padButton(B::South)});  // the first press only shows where the focus is: the top control
  ASSERT_NE(desktop->focused(), nullptr);
  EXPECT_EQ(desktop->focused()->name(), "top");
  EXPECT_FLOAT_EQ(desktop->focused()->transform().localScale().x, 1.1f);
  // A dark control lights up, in its own hue and opacity; a white one still by a quarter.
  EXPECT_FLOAT_EQ(shown("top").b, 0.8f);
  EXPECT_FLOAT_EQ(shown("top").r, 0.2f);
  EXPECT_FLOAT_EQ(shown("top").a, 0.8f);
  EXPECT_EQ(top, 0);
  send({padButton(B::DpadDown), padButton(B::DpadDown)});
  EXPECT_EQ(desktop->focused()->name(), "bottom");
  EXPECT_FLOAT_EQ(world.find("top")->transform().localScale().x, 1.0f);  // its own size and colour again
  EXPECT_EQ(shown("top"), navy);
  EXPECT_FLOAT_EQ(shown("bottom").g, 1.25f);
  send({padButton(B::DpadDown)});  // nothing further down: the focus stays
  EXPECT_EQ(desktop->focused()->name(), "bottom");
  send({padAxis(PadAxis::LeftY, 0.9f)});  // a flick of the left stick up
  send({padAxis(PadAxis::LeftY, 0.95f)});  // held: no second move
  EXPECT_EQ(desktop->focused()->name(), "middle");
  EXPECT_EQ(input->lookStick(), Vec2(0.0f, (0.95f - DesktopInput::kDeadZone) / (1 - DesktopInput::kDeadZone)));
  send({padButton(B::South)});
  frames(1);
  EXPECT_EQ(middle, 1);
  EXPECT_EQ(top + bottom + fired + zoomed, 0);  // the covered game controls heard nothing
  send({padButton(B::East)});
  EXPECT_EQ(listener->heard.back(), "back");
}

TEST_F(DesktopInputTest, TheCursorHidesOnlyWhileTheLeftButtonAimsInPlay) {
  using K = WindowEvent::Kind;
  send({mouse(K::MouseDown, MouseButton::Left, {400, 300})});
  EXPECT_TRUE(desktop->aiming());
  send({mouse(K::MouseUp, MouseButton::Left, {400, 300})});
  EXPECT_FALSE(desktop->aiming());
  send({mouse(K::MouseDown, MouseButton::Left, {1130, 570})});  // on the fire control: a click
  EXPECT_FALSE(desktop->aiming());
  send({mouse(K::MouseUp, MouseButton::Left, {1130, 570})});
  world.find("fireButton")->setActive(false);  // out of play
  send({mouse(K::MouseDown, MouseButton::Left, {400, 300})});
  EXPECT_FALSE(desktop->aiming());
}

}  // namespace
}  // namespace ds::app
