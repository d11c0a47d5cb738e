/*
 * Turns a label's alignment into fractions of its rectangle and names its fields for visitors.
 */
#include "platform/ui/Text.h"

namespace ds {

Vec2 Text::alignmentPoint() const {
  const int i = static_cast<int>(alignment);
  if (i < 0 || i > 8) return Vec2(0.5f);
  // LowerRight is 8: 8 % 3 = 2 gives column 1, 8 / 3 = 2 gives row 0.
  const float column = static_cast<float>(i % 3) * 0.5f;
  const float row = 1.0f - static_cast<float>(i / 3) * 0.5f;
  return Vec2(column, row);
}

void Text::visit(FieldVisitor& v) {
  v.field("text", text);
  visitGraphic(v);
  v.field("fontSize", fontSize);
  v.field("alignment", alignment);
  v.field("fontName", fontName);
  v.field("fontStyle", fontStyle);
  v.field("wrap", wrap);
  v.field("shadow", shadow);
}

}  // namespace ds
