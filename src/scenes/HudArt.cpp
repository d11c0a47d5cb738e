#include "scenes/HudArt.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"
#include "scenes/art/Paint.h"

namespace ds::scenes {

namespace {

// A soft edge: 1 inside, 0 outside, over about a pixel of a `size`-pixel picture.
float inside(float distance, float size) { return std::clamp(0.5f - distance * size, 0.0f, 1.0f); }

}  // namespace

TextureRef cartridgeTexture() {
  constexpr int kW = 32, kH = 96;
  return art::sharedTexture("hud_cartridge", kW, kH, [](float u, float v) {
    const float x = std::abs(u - 0.5f) * 2;     // 0 at the middle, 1 at the sides
    const float light = 1.0f - 0.55f * u;        // lit from the left
    const float rim = 0.92f;                     // the rim at the base is a little wider
    if (v < 0.36f) {                             // the bullet: an ogive narrowing to the tip
      const float t = v / 0.36f;
      const float halfWidth = 0.72f * std::sqrt(std::max(0.0f, t));
      const float a = inside(x - halfWidth, kW / 2.0f);
      return Color{0.80f * light, 0.45f * light, 0.24f * light, a};
    }
    const float halfWidth = v > 0.93f ? rim : (v < 0.42f ? 0.72f + (v - 0.36f) * 1.5f : 0.81f);
    const float a = inside(x - halfWidth, kW / 2.0f);
    const float groove = (v > 0.88f && v < 0.91f) ? 0.6f : 1.0f;
    return Color{0.86f * light * groove, 0.68f * light * groove, 0.28f * light * groove, a};
  });
}

TextureRef pauseTexture() {
  constexpr int kSize = 64;
  return art::sharedTexture("hud_pause", kSize, kSize, [](float u, float v) {
    const float bar = std::min(std::abs(u - 0.34f), std::abs(u - 0.66f)) - 0.09f;
    const float ends = std::abs(v - 0.5f) - 0.28f;
    const float d = std::max(bar, ends);
    return Color{1, 1, 1, inside(d, kSize)};
  });
}

}  // namespace ds::scenes
