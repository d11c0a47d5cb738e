// A control that answers a tap: a press that comes down on it and is lifted on it again calls its
// click listeners once (UiSystem delivers taps). A disabled button component, or one that is not
// interactable, stays visible but ignores taps, and still keeps them from the controls below it.
// The button shows through its target graphic, which it darkens while held or not interactable.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/ClickEvent.h"

namespace ds {

class Graphic;

class Button : public Component {
  DS_COMPONENT(Button)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the graphic on the button's own object
  ClickEvent onClick;
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // while not interactable

  // Enabled, on an active object, and interactable.
  bool acceptsClicks() const { return isActiveAndEnabled() && interactable; }
  // What a completed tap does: calls the listeners if the button accepts clicks; answers whether
  // it did.
  bool click();

  Graphic* target() const;
  // The colour its target graphic is multiplied by, for the state it is in.
  Color tint() const;
  // Whether a finger that came down on it is still held.
  bool pressed() const { return pressCount_ > 0; }

  void visit(FieldVisitor& v) override;

 private:
  friend class UiSystem;
  int pressCount_ = 0;  // fingers held on it, kept by UiSystem
};

}  // namespace ds
