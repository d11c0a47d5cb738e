// A picture on the interface: a sprite (or a plain colour without one), tinted by `color`, and for
// filled images only the part that the fill amount shows (the menu's loading bar).
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/ImageFill.h"
#include "platform/ui/Sprite.h"

namespace ds {

class Image : public Graphic {
  DS_COMPONENT(Image)
 public:
  enum class Type {
    Simple,  // the whole sprite, stretched over the rectangle
    Filled,  // the part that fillAmount shows, by fillMethod
  };

  SpriteRef sprite;  // nullptr: a plain rectangle of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // see FillMethod
  bool fillClockwise = true;
  bool preserveAspect = false;  // show the sprite whole, letterboxed in the rectangle
  float cornerRadius = 0;       // canvas units; rounds a plain panel's corners

  // 0 to 1; setting clamps, and a value that is not a number is ignored (and logged).
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);

  // Shows the whole of `texture` (nullptr clears the sprite).
  void setTexture(TextureRef texture);
  // The part of the rectangle that shows, in its unit square (see fillPolygon): the whole square
  // for a simple image.
  std::vector<Vec2> shownPolygon() const;

  void visit(FieldVisitor& v) override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace ds
