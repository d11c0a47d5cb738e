// What an interface control draws: the base of Image, Text and RawImage. A graphic shows while
// it is enabled, its object is active in the hierarchy, every canvas above it is enabled, and it
// has a rectangle. Only showing graphics with raycastTarget set take taps, and a tap goes to the
// topmost of them (see UiTree.h).
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/Texture.h"

namespace ds {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the picture; alpha 0 draws nothing but still takes taps
  bool raycastTarget = true;

  // Whether it is drawn (and, with raycastTarget, can take taps).
  bool showing() const;
  // The root canvas it is drawn on, or nullptr.
  Canvas* canvas() const;
  RectTransform* rectTransform() const;
  // The colour the renderer draws with: `color` times the tint of the nearest button at or above
  // it, when that button uses this graphic as its target (pressed and non-interactable buttons
  // darken it).
  Color drawColor() const;

 protected:
  // Lists `color`, `enabled` and `raycastTarget` for the visitor.
  void visitGraphic(FieldVisitor& v);
};

// Lists a field that only code sets (a sprite, a texture), read as the JSON value `get` makes.
void visitReadOnly(FieldVisitor& v, std::string_view name, std::function<Value()> get);
// A texture as the driver reads it: {"name", "width", "height"}, or null.
Value textureValue(const TextureRef& texture);


// Component-wise product of two colours: a colour tinted by another.
inline Color modulate(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace ds
