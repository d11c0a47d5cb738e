// A text label. It holds what to write and how; laying the glyphs out belongs to the renderer,
// which measures them with the named font.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace ds {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

class Text : public Graphic {
  DS_COMPONENT(Text)
 public:
  static constexpr const char* kDefaultFont = "DejaVu Sans";

  std::string text;
  int fontSize = 28;  // canvas units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  std::string fontName = kDefaultFont;
  FontStyle fontStyle = FontStyle::Normal;
  bool wrap = true;    // break lines at the rectangle's width; otherwise run past it
  bool shadow = true;  // a soft dark shadow under the glyphs, so the text reads on any background

  // Where the block of text sits in its rectangle, as fractions: (0, 1) upper left, (0.5, 0.5)
  // middle centre, (1, 0) lower right.
  Vec2 alignmentPoint() const;

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
