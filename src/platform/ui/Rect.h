// An axis-aligned rectangle: the corner with the smallest coordinates, and a size.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"

namespace ds {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool empty() const { return !(width > 0 && height > 0); }
  bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height); }
  // Whether p lies inside, edges included; an empty rectangle holds nothing.
  bool contains(Vec2 p) const {
    return !empty() && p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The same rectangle measured from the other edge of a space `spaceHeight` tall (screen
// coordinates with the origin bottom left to GUI coordinates with the origin top left, and back).
inline Rect flipY(const Rect& r, float spaceHeight) { return {r.x, spaceHeight - r.y - r.height, r.width, r.height}; }

// The largest rectangle of the shape of `content` (a width and height) centred inside `box`: a
// picture shown whole, letterboxed. An empty content or box gives the box.
inline Rect fitInside(const Rect& box, Vec2 content) {
  if (box.empty() || !(content.x > 0 && content.y > 0)) return box;
  const float scale = std::min(box.width / content.x, box.height / content.y);
  const Vec2 size = content * scale;
  const Vec2 corner = box.center() - size * 0.5f;
  return {corner.x, corner.y, size.x, size.y};
}

}  // namespace ds
