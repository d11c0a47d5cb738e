// Questions about a picture the game drew, for tests that check what a player would see: how much
// of a region has a colour, and how varied a picture is.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "platform/render/gl/GlRenderer.h"

namespace ds::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

using ColourTest = std::function<bool(Rgb)>;

inline Rgb pixelOf(const Screenshot& shot, int x, int yFromTop) {
  uint8_t c[3];
  shot.at(x, yFromTop, c);
  return Rgb{c[0], c[1], c[2]};
}

// The share (0..1) of the pixels in the box (x, y from the top left, clipped to the picture)
// that pass `test`, looking at every `stride`-th pixel each way.
inline float share(const Screenshot& shot, int x, int y, int w, int h, const ColourTest& test, int stride = 2) {
  int hits = 0, total = 0;
  for (int yy = std::max(y, 0); yy < std::min(y + h, shot.height); yy += stride)
    for (int xx = std::max(x, 0); xx < std::min(x + w, shot.width); xx += stride) {
      ++total;
      hits += test(pixelOf(shot, xx, yy)) ? 1 : 0;
    }
  return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
}

// How many colours the picture holds, counting with 16 levels a channel: a flat fill has one, a
// drawn scene hundreds.
inline size_t colourCount(const Screenshot& shot) {
  std::set<int> seen;
  for (int y = 0; y < shot.height; y += 2)
    for (int x = 0; x < shot.width; x += 2) {
      const Rgb c = pixelOf(shot, x, y);
      seen.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
    }
  return seen.size();
}

// How many pixels of the box (x, y from the top left) differ between two pictures by more than a
// glance would miss.
inline int changedPixels(const Screenshot& a, const Screenshot& b, int x, int y, int w, int h) {
  int changed = 0;
  for (int yy = std::max(y, 0); yy < std::min(y + h, a.height); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, a.width); ++xx) {
      const Rgb p = pixelOf(a, xx, yy), q = pixelOf(b, xx, yy);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
    }
  return changed;
}

// --- the game's colours ---------------------------------------------------------------------------
inline bool black(Rgb c) { return c.r < 24 && c.g < 24 && c.b < 24; }
// The water of the fog, (0, 190, 240), lighter or darker.
inline bool water(Rgb c) { return c.r < 70 && c.g > 90 && c.b > 130 && c.b >= c.g; }
// The navy of the panels (0.06, 0.11, 0.24 at 80 %) over whatever lies behind.
inline bool navy(Rgb c) { return c.b > c.r + 25 && c.b > c.g && c.r < 60 && c.g < 110 && c.b < 150; }
// The zoom knob's dark blue housing.
inline bool knobHousing(Rgb c) { return c.r < 40 && c.g < 50 && c.b > 40 && c.b < 110 && c.b > c.r + 20; }
// The warm orange of each panel's main action.
inline bool orange(Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 90; }
inline bool red(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
// The gold of the shot text and the offer's headline.
inline bool gold(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 130; }
inline bool whiteGlyph(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
// The brass of the cartridges.
inline bool brass(Rgb c) { return c.r > 120 && c.r > c.g && c.g > c.b + 20; }

}  // namespace ds::test
