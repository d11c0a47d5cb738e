#include "scenes/HudArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/Math.h"

namespace ds::scenes {

namespace {

using Shade = std::function<Color(float u, float v)>;  // u across, v down, both 0..1; alpha 0 is empty

TextureRef paint(const char* name, int width, int height, const Shade& shade) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color c = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  texture->setPixels(width, height, std::move(rgba));
  return texture;
}

// A soft edge: 1 inside, 0 outside, over about a pixel of a `size`-pixel picture.
float inside(float distance, float size) { return std::clamp(0.5f - distance * size, 0.0f, 1.0f); }

}  // namespace

TextureRef cartridgeTexture() {
  constexpr int kW = 32, kH = 96;
  return paint("hud_cartridge", kW, kH, [](float u, float v) {
    const float x = std::abs(u - 0.5f) * 2;     // 0 at the middle, 1 at the sides
    const float light = 1.0f - 0.55f * u;        // lit from the left
    const float rim = 0.92f;                     // the rim at the base is a little wider
    if (v < 0.36f) {                             // the bullet: an ogive narrowing to the tip
      const float t = v / 0.36f;
      const float halfWidth = 0.72f * std::sqrt(std::max(0.0f, t));
      const float a = inside(x - halfWidth, kW / 2.0f);
      return Color(0.80f * light, 0.45f * light, 0.24f * light, a);
    }
    const float halfWidth = v > 0.93f ? rim : (v < 0.42f ? 0.72f + (v - 0.36f) * 1.5f : 0.81f);
    const float a = inside(x - halfWidth, kW / 2.0f);
    const float groove = (v > 0.88f && v < 0.91f) ? 0.6f : 1.0f;
    return Color(0.86f * light * groove, 0.68f * light * groove, 0.28f * light * groove, a);
  });
}

TextureRef pauseTexture() {
  constexpr int kSize = 64;
  return paint("hud_pause", kSize, kSize, [](float u, float v) {
    const float bar = std::min(std::abs(u - 0.34f), std::abs(u - 0.66f)) - 0.09f;
    const float ends = std::abs(v - 0.5f) - 0.28f;
    const float d = std::max(bar, ends);
    return Color(1, 1, 1, inside(d, kSize));
  });
}

}  // namespace ds::scenes
