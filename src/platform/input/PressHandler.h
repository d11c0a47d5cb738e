// Presses on colliders: a component that implements PressHandler hears when a press of the
// pointer begins on its object's collider and when that press ends (wherever the pointer is then).
#pragma once

#include "platform/math/Math.h"

namespace ds {

class PressHandler {
 public:
  virtual ~PressHandler() = default;
  // The pointer went down on this object's collider, at `screenPoint` (pixels, origin bottom left).
  virtual void onPressBegin(Vec2 /*screenPoint*/) {}
  // The press that began on this object ended (lifted or cancelled), at `screenPoint`.
  virtual void onPressEnd(Vec2 /*screenPoint*/) {}
};

}  // namespace ds
