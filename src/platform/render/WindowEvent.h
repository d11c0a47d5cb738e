// What the desktop window reports, in the game's own terms: the app reads these and turns them
// into the Input system's touches and pointer, the game's shortcuts and the application's pause
// and focus notifications. No window library appears here, so the mapping is tested headless.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace ds {

// The keys the desktop game gives a meaning to; every other key is Other.
enum class Key { Other, Space, Z, PageUp, PageDown, Escape, F11 };

enum class MouseButton { Left, Right, Middle, Other };

// A game pad's buttons by where they sit (South is the bottom face button), whatever a maker
// prints on them, as the system's mapping database names them.
enum class PadButton {
  South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Other
};

// A pad's axes: the sticks from -1 to 1 (right and up positive), the triggers from 0 to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Other };

struct WindowEvent {
  enum class Kind {
    Quit,         // the window's close button, or the system asked the game to end
    Resized,      // width, height: the new drawing area in pixels
    FocusGained,
    FocusLost,
    Minimized,
    Restored,     // shown again after a minimize
    MouseDown,    // button, position
    MouseUp,      // button, position
    MouseMove,    // position
    Wheel,        // wheel: steps, positive when turned away from the player
    KeyDown,      // key, repeat
    KeyUp,        // key
    FingerDown,   // finger, position (a touch screen)
    FingerMove,
    FingerUp,
    PadAdded,       // pad: a game pad was plugged in (or was there at the start)
    PadRemoved,     // pad
    PadButtonDown,  // pad, padButton
    PadButtonUp,    // pad, padButton
    PadAxisMoved,   // pad, padAxis, axis
  };
  Kind kind = Kind::Quit;
  Vec2 position{0.0f};  // pixels of the drawing area, origin at the top left
  MouseButton button = MouseButton::Other;
  float wheel = 0.0f;
  Key key = Key::Other;
  bool repeat = false;  // a key held down, repeating
  int64_t finger = 0;
  int pad = 0;  // the pad's id for as long as it stays plugged in
  PadButton padButton = PadButton::Other;
  PadAxis padAxis = PadAxis::Other;
  float axis = 0.0f;
  int width = 0;
  int height = 0;
};

}  // namespace ds
