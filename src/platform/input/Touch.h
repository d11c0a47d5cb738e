// One finger on the screen as the game reads it in a frame, and one change to it as the platform
// reports it. Positions are screen pixels with the origin at the bottom left.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/math/Math.h"

namespace ds {

using TouchId = int64_t;

enum class TouchPhase {
  Began,       // the finger came down this frame
  Moved,       // it moved this frame
  Stationary,  // it is down and did not move this frame
  Ended,       // it was lifted this frame; gone the frame after
  Cancelled,   // the system took it away this frame; gone the frame after
};

// A touch in the frame's list of touches.
struct Touch {
  TouchId id = 0;
  TouchPhase phase = TouchPhase::Cancelled;
  Vec2 position{0.0f};       // where it is now
  Vec2 deltaPosition{0.0f};  // how far it moved since the previous frame (zero when it began)
};

// A change reported by the platform: a finger came down, moved, was lifted or was cancelled.
struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  TouchId id = 0;
  Vec2 position{0.0f};
};

// True for the phases after which a touch leaves the list.
inline bool isFinished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled; }

// "began", "moved", "stationary", "ended" or "cancelled"; the driver's and the log's spelling.
const char* touchPhaseName(TouchPhase phase);
// The phase spelt as touchPhaseName does; false for any other text.
bool parseTouchPhase(std::string_view text, TouchPhase& out);

}  // namespace ds
