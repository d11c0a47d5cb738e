/*
 * Works out whether a drawable control shows, on which canvas and in what colour, by reading the
 * object tree afresh at each call. The listing helpers give Image and RawImage their shared fields
 * and a way to expose values that a visitor can read but not write.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace ds {

Canvas* Graphic::canvas() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->canvas() : nullptr;
}

RectTransform* Graphic::rectTransform() const { return get<RectTransform>(); }

bool Graphic::showing() const {
  if (!isActiveAndEnabled() || !rectTransform()) return false;
  bool underCanvas = false;
  // The walk doesn't stop at the first canvas, because a disabled one anywhere above hides the
  // graphic.
  for (const SceneObject* o = &object(); o; o = o->parent()) {
    if (const Canvas* c = o->get<Canvas>()) {
      if (!c->enabled()) return false;
      underCanvas = true;
    }
  }
  return underCanvas;
}

Color Graphic::drawColor() const {
  // The nearest button at or above this graphic tints it when it names it as its target.
  const Button* b = buttonFor(object());
  return b && b->target() == this ? modulate(color, b->tint()) : color;
}

void Graphic::visitGraphic(FieldVisitor& v) {
  v.field("color", color);
  visitEnabled(v, *this);
  v.field("raycastTarget", raycastTarget);
}

void visitReadOnly(FieldVisitor& v, std::string_view name, std::function<Value()> get) {
  // The returned text is the error; a setter that accepts a value returns an empty string, as
  // Image's fillAmount does.
  v.visitField(name, FieldAccess{std::move(get), [](const Value&, World&) { return std::string("the field is read-only"); }});
}

Value textureValue(const TextureRef& texture) {
  if (!texture) return Value();
  return Value{{"name", texture->name}, {"width", texture->width}, {"height", texture->height}};
}

}  // namespace ds
