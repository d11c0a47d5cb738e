// A game pad plays the game: SDL's virtual joystick stands in for a real pad (no device needed),
// reported as a game controller through SDL's mapping layer and plugged in while the game runs.
// The game runs in its real window (GameInWindow).
#include <SDL.h>

#include "window/GameInWindow.h"

namespace ds::test {
namespace {

class Gamepad : public GameInWindow {
 protected:
  void SetUp() override {
    GameInWindow::SetUp();
    if (HasFatalFailure()) return;
    // A pad with every button and axis a game controller has, plugged in now.
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    pad.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    pad.name = "deepscope test pad";
    index = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // triggers at rest
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  }

  void TearDown() override {
    if (joystick) SDL_JoystickClose(joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }

  // A button pressed and let go over two frames, as a thumb does.
  void press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    step(1);
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    step(1);
  }

  SDL_Joystick* joystick = nullptr;
  int index = -1;
};

TEST_F(Gamepad, AimsFiresZoomsAndIsBackThenPressesThePausePanelsControls) {
  ok({{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
  ok({{"cmd", "load"}, {"scene", 1}});
  step(10);
  Value pads = ok({{"cmd", "gamepad"}});
  ASSERT_EQ(pads["pads"], 1) << "the virtual pad was not taken as a game controller: " << pads.dump();
  EXPECT_TRUE(pads["inPlay"].get<bool>());

  // Aim: the right stick held right and a little up turns the view right and up, within limits.
  const double yaw = get("Player", "FPSController", "rotationX").get<double>();
  const double pitch = get("Player", "FPSController", "rotationY").get<double>();
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, -20000);  // SDL's up is negative
  step(30);
  const double turned = get("Player", "FPSController", "rotationX").get<double>();
  EXPECT_GT(turned, yaw + 5);
  EXPECT_GT(get("Player", "FPSController", "rotationY").get<double>(), pitch + 1);
  step(300);  // held on: the yaw stops at the look's own limit
  EXPECT_LE(get("Player", "FPSController", "rotationX").get<double>(), 60.0 + 1e-3);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 0);
  step(30);  // the drag glides out, then the view holds still
  const double settled = get("Player", "FPSController", "rotationX").get<double>();
  step(10);
  EXPECT_DOUBLE_EQ(get("Player", "FPSController", "rotationX").get<double>(), settled);

  // Zoom: East raises the scope, the shoulders step its zoom, East lowers it again.
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(get("Gun", "Gun", "Zooming").get<bool>());
  const Value zoom = get("Gun", "Gun", "IndexZoom");
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_NE(get("Gun", "Gun", "IndexZoom"), zoom);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(get("Gun", "Gun", "IndexZoom"), zoom);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(get("Gun", "Gun", "Zooming").get<bool>());

  // Fire: the right trigger shoots into open water (the view is turned away from the sharks);
  // the miss costs a cartridge once the bolt is worked.
  ASSERT_EQ(get("GameUI", "GameUI", "totalLifes"), 3);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  step(1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  ok({{"cmd", "step"}, {"seconds", 2.0}});
  EXPECT_EQ(get("GameUI", "GameUI", "totalLifes"), 2);

  // Back: Start pauses; the panel's controls take the focus and South presses the focused one.
  press(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(shown("pausePanel"));
  EXPECT_FALSE(ok({{"cmd", "gamepad"}})["inPlay"].get<bool>());
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the first move focuses the topmost control
  EXPECT_EQ(ok({{"cmd", "gamepad"}})["focus"], "resumeButton");
  for (int i = 0; i < 3; ++i) press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(ok({{"cmd", "gamepad"}})["focus"], "optionsButton");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(shown("optionsPanel"));
  EXPECT_FALSE(shown("pausePanel"));
  press(SDL_CONTROLLER_BUTTON_B);  // East is Back in a panel: back to the pause panel
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_FALSE(shown("optionsPanel"));
}

// The menu has no fire control: the pad moves a focus over its controls from the start and South
// presses the focused one, as a finger would.
TEST_F(Gamepad, FocusesAndPressesTheMenusControls) {
  ok({{"cmd", "load"}, {"scene", 0}});
  skipStartupAd();
  step(30);
  EXPECT_FALSE(ok({{"cmd", "gamepad"}})["inPlay"].get<bool>());
  const auto focus = [&] { return ok({{"cmd", "gamepad"}})["focus"]; };
  EXPECT_TRUE(focus().is_null());

  // The first move shows the focus on the topmost control; the cross moves it to the nearest
  // control that way.
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus(), "coinsButton");
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focus(), "HuntButton");
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus(), "SurviveButton");
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focus(), "HuntButton");
  // The left stick flicks it too, once per tilt.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's down is positive
  step(2);
  EXPECT_EQ(focus(), "SurviveButton");
  step(10);
  EXPECT_EQ(focus(), "SurviveButton");
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  step(2);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focus(), "optionsButton");
  keepPicture("pad-menu-focus");

  // South presses it: the options open over the menu, and their controls take the focus.
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(shown("optionsPanel"));
  EXPECT_FALSE(shown("titleBubbles"));
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus(), "lookSensitivityDown");
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus(), "volumeDown");
  press(SDL_CONTROLLER_BUTTON_A);
  keepPicture("pad-options-focus");
  EXPECT_EQ(ok({{"cmd", "options"}})["options"]["volume"]["value"], 90);
  // East is Back: the menu again, not its exit panel.
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(shown("optionsPanel"));
  EXPECT_TRUE(shown("titleBubbles"));
  EXPECT_FALSE(shown("exitPanel"));

  // A mode control pressed with South starts that mode as a tap does.
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus(), "coinsButton");
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  ASSERT_EQ(focus(), "HuntButton");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(ok({{"cmd", "prefs"}, {"key", "HuntKey"}})["value"], 1);
  EXPECT_FALSE(shown("titleBubbles"));  // the intro clip plays on a clear screen
}

TEST_F(Gamepad, UnpluggingThePadWhileItAimsStopsTheAim) {
  ok({{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
  ok({{"cmd", "load"}, {"scene", 1}});
  step(5);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  step(5);
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  index = -1;
  step(40);
  EXPECT_EQ(ok({{"cmd", "gamepad"}})["pads"], 0);
  const double yaw = get("Player", "FPSController", "rotationX").get<double>();
  step(10);
  EXPECT_DOUBLE_EQ(get("Player", "FPSController", "rotationX").get<double>(), yaw);
}

}  // namespace
}  // namespace ds::test
