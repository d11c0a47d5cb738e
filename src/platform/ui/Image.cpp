/*
 * Keeps an image's fill amount within range, turns a texture into a sprite, and gives the visible
 * part of the rectangle as a polygon. The geometry and the clamping come from ImageFill; this code
 * adds the image's state and the logging.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/World.h"

namespace ds {

void Image::setFillAmount(float amount) {
  if (std::isnan(amount)) {
    world().log().engine("ui: image '" + object().name() + "' was given a fill amount that is not a number; kept " +
                         std::to_string(fillAmount_));
  }
  // For NaN the clamp hands back the previous amount, which matches what the log line says was
  // kept.
  fillAmount_ = clampFillAmount(amount, fillAmount_);
}

void Image::setTexture(TextureRef texture) {
  // The name is copied first because the next line moves the texture away.
  const std::string name = texture ? texture->name : std::string();
  sprite = wholeTextureSprite(name, std::move(texture));
}

std::vector<Vec2> Image::shownPolygon() const {
  if (type == Type::Filled) return fillPolygon(fillMethod, fillOrigin, fillClockwise, fillAmount_);
  // A full horizontal fill is the whole unit square, so fillAmount has no effect on a simple
  // image.
  return fillPolygon(FillMethod::Horizontal, 0, true, 1.0f);
}

void Image::visit(FieldVisitor& v) {
  visitGraphic(v);
  v.visitField("fillAmount", FieldAccess{[this] { return Value(fillAmount_); },
                                         [this](const Value& in, World&) -> std::string {
                                           if (!in.is_number()) return "expected a number";
                                           // Goes through the setter so that a written value is
                                           // clamped like one set from code.
                                           setFillAmount(in.get<float>());
                                           return {};
                                         }});
  visitReadOnly(v, "sprite", [this] {
    if (!sprite) return Value();
    return Value{{"name", sprite->name}, {"texture", textureValue(sprite->texture)}};
  });
  v.field("type", type);
  v.field("fillMethod", fillMethod);
  v.field("fillOrigin", fillOrigin);
  v.field("fillClockwise", fillClockwise);
  v.field("preserveAspect", preserveAspect);
}

}  // namespace ds
