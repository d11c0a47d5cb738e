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
  };
  Kind kind = Kind::Quit;
  Vec2 position{0.0f};  // pixels of the drawing area, origin at the top left
  MouseButton button = MouseButton::Other;
  float wheel = 0.0f;
  Key key = Key::Other;
  bool repeat = false;  // a key held down, repeating
  int64_t finger = 0;
  int width = 0;
  int height = 0;
};

}  // namespace ds
