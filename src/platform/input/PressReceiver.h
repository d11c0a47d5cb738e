// A component that forwards presses on its object's collider to callbacks set by the scene set-up,
// for objects whose own components do not implement PressHandler.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/input/PressHandler.h"

namespace ds {

class PressReceiver : public Component, public PressHandler {
  DS_COMPONENT(PressReceiver)
 public:
  std::function<void(Vec2)> onBegin;  // called when a press begins on the object; may be empty
  std::function<void(Vec2)> onEnd;    // called when that press ends; may be empty

  // Whether a press that began on the object is still held.
  bool held() const { return held_; }

  void onPressBegin(Vec2 screenPoint) override;
  void onPressEnd(Vec2 screenPoint) override;
  void visit(FieldVisitor& v) override;

 private:
  bool held_ = false;
};

}  // namespace ds
