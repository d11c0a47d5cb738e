/*
 * Turns a completed tap into listener calls and picks the tint for the button's current state.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace ds {

bool Button::click() {
  if (!acceptsClicks()) return false;
  onClick.invoke();
  return true;
}

Graphic* Button::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return get<Graphic>();
}

Color Button::tint() const {
  // Tested first, so a button made non-interactable while held shows the disabled colour, not the
  // pressed one.
  if (!interactable) return disabledColor;
  if (pressed() && isActiveAndEnabled()) return pressedColor;
  return normalColor;
}

void Button::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("interactable", interactable);
  v.field("targetGraphic", targetGraphic);
  v.readOnly("pressed", [this] { return pressed(); });
  v.readOnly("listenerCount", [this] { return static_cast<int>(onClick.count()); });
  v.operation("click", [this] { return click(); });
}

}  // namespace ds
