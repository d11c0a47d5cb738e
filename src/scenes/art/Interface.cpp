// The interface pictures of the game screen: the danger icon, the cross hair and the view through
// the scope. Each is drawn with soft edges (distances to shapes turned into pixel coverage), so
// they stay clean when the interface scales them.
#include <algorithm>
#include <cmath>

#include "scenes/Art.h"
#include "scenes/art/Paint.h"

namespace ds::scenes {

namespace {

// `top` painted over `under`, both with straight (unpremultiplied) alpha.
Color over(Color under, Color top) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  const auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Signed distance from p to an upright equilateral triangle centred on the origin, `r` half its
// side; negative inside. y points up.
float triangleDistance(Vec2 p, float r) {
  const float k = std::sqrt(3.0f);
  p.x = std::abs(p.x) - r;
  p.y = p.y + r / k;
  if (p.x + k * p.y > 0) p = Vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0f;
  p.x -= std::clamp(p.x, -2 * r, 0.0f);
  return -glm::length(p) * (p.y < 0 ? -1.0f : 1.0f);
}

}  // namespace

TextureRef dangerIconTexture() {
  constexpr int kSize = 128;
  constexpr float kPixel = 2.0f / kSize;  // one pixel in the icon's units (-1 .. 1 across)
  const Color rim{1, 1, 1, 1}, red{0.92f, 0.13f, 0.10f, 1}, dark{0.16f, 0.02f, 0.02f, 1};
  return art::sharedTexture("danger_icon", kSize, kSize, [=](float u, float v) {
    const Vec2 p((u - 0.5f) * 2, (0.5f - v) * 2 + 0.3f);  // y up, the triangle's centroid a little low
    const auto edge = [&](Vec2 q, float inset) { return triangleDistance(q, 0.9f - inset) - 0.12f; };
    Color c{0, 0, 0, 0};
    c = over(c, withAlpha(Color{0, 0, 0, 1}, 0.35f * art::coverage(edge(p + Vec2(-0.03f, 0.05f), 0) - 0.04f, 1 / kPixel / 4)));
    c = over(c, withAlpha(rim, art::coverage(edge(p, 0), 1 / kPixel)));
    const float inner = edge(p, 0.1f);
    const float light = 1.05f - 0.2f * (1 - v);  // a little brighter toward the top
    c = over(c, withAlpha(art::shade(red, light), art::coverage(inner, 1 / kPixel)));
    // A shark's fin cutting the water, in the lower middle.
    const float water = -0.38f + 0.035f * std::sin(p.x * 22.0f);
    const float t = (p.y - water) / 0.72f;  // 0 at the water, 1 at the fin's tip
    if (t > 0 && t < 1) {
      const float lead = -0.30f + 0.44f * std::pow(t, 0.65f), trail = 0.2f - 0.06f * t * t;
      const float d = std::max(lead - p.x, p.x - trail);
      c = over(c, withAlpha(dark, art::coverage(d, 1 / kPixel) * art::coverage(inner, 1 / kPixel)));
    }
    const float wave = std::abs(p.y - water) - 0.035f;
    c = over(c, withAlpha(rim, art::coverage(wave, 1 / kPixel) * art::coverage(inner + 0.06f, 1 / kPixel)));
    return c;
  });
}

TextureRef crossHairTexture() {
  constexpr int kSize = 64;
  constexpr float kPixel = 1.0f / kSize;
  return art::sharedTexture("cross_hair", kSize, kSize, [=](float u, float v) {
    const float x = std::abs(u - 0.5f), y = std::abs(v - 0.5f);
    // Four arms from the gap to near the edge, and a dot in the middle.
    const auto arms = [&](float halfWidth) {
      const float across = std::min(std::max(x - halfWidth, std::abs(y - 0.3f) - 0.16f),
                                    std::max(y - halfWidth, std::abs(x - 0.3f) - 0.16f));
      const float dot = std::sqrt(x * x + y * y) - halfWidth * 1.6f;
      return std::min(across, dot);
    };
    Color c{0, 0, 0, 0};
    c = over(c, withAlpha(Color{0, 0, 0, 1}, 0.55f * art::coverage(arms(2.2f * kPixel), kSize)));  // the dark outline
    c = over(c, withAlpha(Color{1, 1, 1, 1}, art::coverage(arms(1.0f * kPixel), kSize)));
    return c;
  });
}

TextureRef scopeTexture() {
  constexpr int kSize = 512;
  constexpr float kRadius = 0.485f;  // the clear disc, in picture units from the centre
  return art::sharedTexture("scope", kSize, kSize, [=](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y);
    const float px = kSize;
    if (r > kRadius + 2.0f / px) return Color{0, 0, 0, 1};
    // The glass: clear in the middle, darkening toward the tube's edge, with a faint reflection.
    const float edge = std::clamp((r - 0.36f) / (kRadius - 0.36f), 0.0f, 1.0f);
    Color c{0.0f, 0.04f, 0.08f, 0.05f + 0.9f * edge * edge};
    const float glare = std::clamp(1 - std::abs(r - 0.42f) / 0.03f, 0.0f, 1.0f) * std::clamp(-(x + y) * 3.0f, 0.0f, 1.0f);
    if (glare > 0) c = over(c, Color{0.8f, 0.95f, 1.0f, 0.12f * glare});
    const Color ink{0, 0, 0, 1};
    const float ax = std::abs(x), ay = std::abs(y);
    // Most of the view is far from every line: nothing more to draw there.
    if (std::min(ax, ay) > 0.012f && r < kRadius - 2.0f / px) return c;
    // Thin wires across the view, thick posts from the outer third to the edge.
    const float wires = std::min(ax, ay) - 0.8f / px;
    const float posts = std::max(std::min(ax, ay) - 3.5f / px, 0.3f - std::max(ax, ay));
    // Range marks: dots along the wires, a longer tick every fifth.
    float marks = 1;
    for (int i = 1; i <= 8; ++i) {
      const float at = 0.032f * static_cast<float>(i);
      const float size = (i % 5 == 0 ? 4.5f : 2.6f) / px;
      marks = std::min(marks, std::min(std::sqrt((ax - at) * (ax - at) + y * y), std::sqrt((ay - at) * (ay - at) + x * x)) - size);
    }
    c = over(c, withAlpha(ink, art::coverage(std::min({wires, posts, marks}), px)));
    // The lit aiming point.
    c = over(c, withAlpha(Color{1.0f, 0.2f, 0.12f, 1}, art::coverage(r - 2.5f / px, px)));
    // The tube's edge: solid black beyond the disc, with a soft step into it.
    c = over(c, withAlpha(ink, 1 - art::coverage(r - kRadius, px)));
    return c;
  });
}

}  // namespace ds::scenes
