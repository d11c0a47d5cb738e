// The desktop's input on top of the touch controls: the window's events become what a phone
// would give the game. The left mouse button is a finger (dragging aims, clicking presses the
// on-screen controls); the keyboard and the wheel call the same operations as the controls:
//
//   Space             a tap on the fire control
//   Z, right button   a tap on the zoom control
//   wheel, Page Up/Down  one zoom step in or out, as the zoom knob gives
//   Escape            the Back key
//   F11               fullscreen on and off (the window's own business)
//
// The window's focus and minimize become the application's focus and pause notifications, and
// closing the window asks the game to quit.
#pragma once

#include <string>

#include "platform/render/WindowEvent.h"

namespace ds {
class Input;
class World;
}  // namespace ds

namespace ds::app {

// What the shortcuts reach, by the names the scene set-up gives them.
struct DesktopBindings {
  std::string fireControl = "fireButton";
  std::string zoomControl = "zoomButton";
  // One zoom step: this operation of this class's registered instance, with +1 (in) or -1 (out).
  std::string zoomStepClass = "FPSInputControllerMobile";
  std::string zoomStepOperation = "lenceZooming";
};

class DesktopInput {
 public:
  // What the window itself must do after an event.
  enum class Request { None, ToggleFullscreen };

  DesktopInput(World& world, Input& input, DesktopBindings bindings = {});

  Request handle(const WindowEvent& event);
  // Whether the window is minimized: the game is paused and draws nothing.
  bool minimized() const { return minimized_; }

 private:
  Vec2 toScreen(Vec2 windowPoint) const;  // origin top left -> the game's bottom left
  void tapControl(const std::string& name);
  void zoomStep(int step);
  Request key(const WindowEvent& event);

  World& world_;
  Input& input_;
  DesktopBindings bindings_;
  bool minimized_ = false;
  bool focused_ = true;
};

}  // namespace ds::app
