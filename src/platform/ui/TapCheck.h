// Where a scripted tap on a control lands, for the driver's tap command: the centre of the
// control, provided a player could tap it there. The driver then presses and lifts a finger at
// that point within one frame, so the tap goes through the same hit testing as a real finger, and
// afterwards asks UiSystem::clicked whether it clicked the control's button.
#pragma once

#include <string>

#include "platform/math/Math.h"

namespace ds {

class SceneObject;
class World;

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

}  // namespace ds
