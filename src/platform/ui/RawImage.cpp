/*
 * Lists a raw image's shared graphic fields, then its texture and uv rectangle as read-only
 * values.
 */
#include "platform/ui/RawImage.h"

namespace ds {

void RawImage::visit(FieldVisitor& v) {
  visitGraphic(v);
  visitReadOnly(v, "texture", [this] { return textureValue(texture); });
  visitReadOnly(v, "uvRect", [this] { return Value::array({uvRect.x, uvRect.y, uvRect.width, uvRect.height}); });
}

}  // namespace ds
