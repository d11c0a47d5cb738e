/*
 * Tracks whether a press is held, updating held_ before the callback runs so the callback reads
 * the new state.
 */
#include "platform/input/PressReceiver.h"

namespace ds {

void PressReceiver::onPressBegin(Vec2 screenPoint) {
  held_ = true;
  if (onBegin) onBegin(screenPoint);
}

void PressReceiver::onPressEnd(Vec2 screenPoint) {
  held_ = false;
  if (onEnd) onEnd(screenPoint);
}

void PressReceiver::visit(FieldVisitor& v) {
  v.readOnly("held", [this] { return held_; });
}

}  // namespace ds
