/*
 * Works out how many pixels a canvas unit covers on a given screen, and from that the canvas's
 * size in its own units. Settings are checked at each use, so a bad value set at run time falls
 * back to a scale of 1.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

namespace ds {

float Canvas::scaleFor(Vec2 screen) const {
  // Written as negations so that NaN is caught too; this also keeps zero out of the logarithms and
  // out of rectFor's division.
  if (!(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  float scale = 1.0f;
  bool usable = true;
  if (scaleMode == ScaleMode::ConstantPixelSize) {
    usable = std::isfinite(scaleFactor) && scaleFactor > 0;
    if (usable) scale = scaleFactor;
  } else {
    const Vec2 ref = referenceResolution;
    usable = std::isfinite(ref.x) && std::isfinite(ref.y) && ref.x > 0 && ref.y > 0;
    if (usable) {
      const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 1.0f;
      const float byWidth = std::log2(screen.x / ref.x);
      const float byHeight = std::log2(screen.y / ref.y);
      // Blending logarithms treats doubling and halving alike. On 2560 x 720 against 1280 x 720,
      // byWidth is 1 and byHeight 0: match 1 gives scale 1, match 0 gives 2, match 0.5 about 1.41.
      scale = std::exp2(byWidth + (byHeight - byWidth) * match);
    }
  }
  if (!usable && !warned_) {
    warned_ = true;
    world().log().engine("ui: canvas '" + object().name() + "' has an unusable scale setting; drawing at scale 1");
  }
  return scale;
}

Rect Canvas::rectFor(Vec2 screen) const {
  const float s = scaleFor(screen);
  // A 2340 x 1080 screen at scale 1.5 is 1560 x 720 units.
  return {0, 0, screen.x / s, screen.y / s};
}

bool Canvas::isRoot() const {
  for (const SceneObject* o = object().parent(); o; o = o->parent())
    if (o->get<Canvas>()) return false;
  return true;
}

Vec2 Canvas::screenSize(World& world) {
  const Input* input = world.system<Input>();
  return input ? input->screenSize() : Vec2(0.0f);
}

void Canvas::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("scaleMode", scaleMode);
  v.field("referenceResolution", referenceResolution);
  v.field("matchWidthOrHeight", matchWidthOrHeight);
  v.field("scaleFactor", scaleFactor);
  v.field("sortingOrder", sortingOrder);
}

}  // namespace ds
