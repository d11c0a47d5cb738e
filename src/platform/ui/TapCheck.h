// Where a scripted tap on a control lands, for the driver's tap command: the centre of the
// control, provided a player could tap it there. The driver then presses and lifts a finger at
// that point within one frame, so the tap goes through the same hit testing as a real finger, and
// afterwards asks UiSystem::clicked whether it clicked the control's button.
#pragma once

#include <string>

#include "platform/input/Touch.h"
#include "platform/math/Math.h"

namespace ds {

class Input;
class SceneObject;
class World;

// The finger a scripted tap uses: neither the mouse's nor any the driver's touch command names.
inline constexpr TouchId kScriptedTapTouchId = -2;

struct TapCheck {
  bool ok = false;
  Vec2 point{0.0f};   // screen pixels, origin bottom left (where Input wants touches)
  std::string error;  // why the control cannot be tapped, when not ok
};

// The centre of `control`'s rectangle, or an error when the control is hidden (inactive in the
// hierarchy, on a disabled canvas, of zero size, or centred off screen), when nothing there takes
// taps, or when another control covers it at that point (the topmost control under its centre is
// neither it, nor under it, nor part of the same button).
TapCheck checkTap(World& world, SceneObject& control);

// Queues a finger coming down and being lifted at `point` (screen pixels, origin bottom left), both
// applied in the next stepped frame.
void queueTap(Input& input, Vec2 point);

}  // namespace ds
