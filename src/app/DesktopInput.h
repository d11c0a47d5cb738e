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
// A game pad (SDL's game-controller layer names its buttons by place) plays like this:
//
//   in play (the fire control can be tapped)      in a panel or the menu
//   a stick          aims, as a drag does           the left stick or the pad's cross moves the
//   right trigger, South   a tap on fire            focus between the controls that can be
//   left trigger, East     a tap on zoom            tapped; South or the right trigger presses
//   shoulders        one zoom step out / in         the focused one, East is Back
//   Start            the Back key                   Start is the Back key
//
// The focused control shows a little larger and lighter. While the left button is held to aim in play the
// cursor is hidden and the mouse is kept by the window; everywhere else it shows and is free.
//
// The window's focus and minimize become the application's focus and pause notifications, and
// closing the window asks the game to quit.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/render/WindowEvent.h"

namespace ds {
class Input;
class SceneObject;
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
  // Whether the game is in play: its fire control can be tapped (no panel covers it).
  bool inPlay() const;
  // Whether the left button is held to aim in play: the cursor hides and the window keeps the mouse.
  bool aiming() const { return mouseHeld_ && aimingDrag_; }
  // The control the pad's focus is on, or nullptr.
  SceneObject* focused() const { return focus_.get(); }
  int pads() const { return pads_; }

  // A pad stick tilted less than this counts as resting.
  static constexpr float kDeadZone = 0.2f;

 private:
  enum class Move { Up, Down, Left, Right };
  void pad(const WindowEvent& event);
  void padButton(PadButton button);
  void padAxis(PadAxis axis, float value);
  void updateLookStick();
  // Moves the focus to the nearest control that can be tapped in that direction (the first one
  // when nothing is focused); false when there is none.
  bool moveFocus(Move move);
  void setFocus(SceneObject* control);
  void pressFocused();
  std::vector<SceneObject*> focusable() const;
  Vec2 toScreen(Vec2 windowPoint) const;  // origin top left -> the game's bottom left
  void tapControl(const std::string& name);
  void zoomStep(int step);
  Request key(const WindowEvent& event);

  World& world_;
  Input& input_;
  DesktopBindings bindings_;
  bool minimized_ = false;
  bool focused_ = true;
  bool mouseHeld_ = false;
  bool aimingDrag_ = false;     // the held left button came down in play
  int pads_ = 0;
  Vec2 leftStick_{0.0f};
  Vec2 rightStick_{0.0f};
  bool leftTrigger_ = false;    // past its press point, until it comes back
  bool rightTrigger_ = false;
  bool stickFlicked_ = false;   // the left stick moved the focus and has not come back yet
  Ref<SceneObject> focus_;
  Vec3 focusScale_{1.0f};       // the focused control's own scale, given back when it loses focus
  Color focusColor_{1.0f, 1.0f, 1.0f, 1.0f};  // and its button's own colour
};

}  // namespace ds::app
