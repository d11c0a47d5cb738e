#include "scenes/MenuArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scenes/art/Paint.h"

namespace ds::scenes {

namespace {

constexpr int kGlyph = 96;

// 1 inside, 0 outside, over about a pixel of a `size`-pixel picture; `d` in picture units.
float inside(float d, float size) { return std::clamp(0.5f - d * size, 0.0f, 1.0f); }

float box(float x, float y, float hx, float hy) {
  const float dx = std::abs(x) - hx, dy = std::abs(y) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// Signed distance to the segment a-b.
float segment(float x, float y, float ax, float ay, float bx, float by) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - t * dx, py - t * dy);
}

// Whether (x, y) lies inside the triangle a, b, c (either winding).
bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  const auto side = [&](float x1, float y1, float x2, float y2) { return (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2); };
  const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

TextureRef speakerTexture() {
  return art::sharedTexture("menu_speaker", kGlyph, kGlyph, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    // The box and the cone opening to the right.
    float d = box(x + 0.2f, y, 0.08f, 0.1f);
    const float coneHalf = 0.1f + (x + 0.12f) * 1.1f;
    if (x > -0.12f && x < 0.04f && std::abs(y) < coneHalf) d = std::min(d, -0.01f);
    // Two arcs of sound.
    const float r = std::hypot(x - 0.02f, y);
    const bool ahead = x > 0.06f && std::abs(y) < (x - 0.02f) * 1.3f;
    if (ahead) d = std::min({d, std::abs(r - 0.16f) - 0.03f, std::abs(r - 0.3f) - 0.03f});
    return Color{1, 1, 1, inside(d, kGlyph)};
  });
}

TextureRef moreGamesTexture() {
  return art::sharedTexture("menu_more_games", kGlyph, kGlyph, [](float u, float v) {
    const float x = std::abs(u - 0.5f) - 0.15f, y = std::abs(v - 0.5f) - 0.15f;
    const float d = box(x, y, 0.095f, 0.095f) - 0.03f;
    return Color{1, 1, 1, inside(d, kGlyph)};
  });
}

TextureRef coinTexture() {
  return art::sharedTexture("menu_coin", kGlyph, kGlyph, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::hypot(x, y);
    const float edge = inside(r - 0.46f, kGlyph);
    if (edge <= 0) return Color{0, 0, 0, 0};
    const float light = 1.05f - 0.5f * (u + v) * 0.5f;  // lit from the top left
    Color gold{0.98f * light, 0.78f * light, 0.22f * light, edge};
    if (std::abs(r - 0.36f) < 0.025f) gold = art::shade(gold, 0.75f);  // the raised rim
    // A shark's fin stamped in the middle.
    if (inTriangle(x, y, -0.16f, 0.13f, 0.15f, 0.13f, 0.04f, -0.2f) && !(x < 0.0f && y < 0.13f - (x + 0.16f) * 0.4f &&
                                                                          y < -0.02f))
      gold = art::shade(gold, 0.7f);
    gold.a = edge;
    return gold;
  });
}

TextureRef powerGunTexture() {
  return art::sharedTexture("menu_power_gun", kGlyph, kGlyph, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const bool upper = inTriangle(x, y, 0.1f, -0.42f, -0.22f, 0.06f, 0.06f, 0.06f);
    const bool lower = inTriangle(x, y, -0.06f, -0.04f, 0.22f, -0.04f, -0.1f, 0.42f);
    return Color{1.0f, 0.84f, 0.3f, upper || lower ? 1.0f : 0.0f};
  });
}

TextureRef gearTexture() {
  return art::sharedTexture("menu_gear", kGlyph, kGlyph, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::hypot(x, y);
    // Eight teeth: the rim's radius rises where the angle comes near a tooth's middle.
    const float turn = std::atan2(y, x) * 8 / (2 * std::numbers::pi_v<float>);
    const float fromTooth = std::abs(turn - std::round(turn));  // 0 at a tooth's middle, 0.5 between
    const float rim = fromTooth < 0.22f ? 0.44f : 0.33f;
    const float d = std::max(r - rim, 0.13f - r);
    return Color{1, 1, 1, inside(d, kGlyph)};
  });
}

TextureRef spinnerTexture() {
  return art::sharedTexture("menu_spinner", kGlyph, kGlyph, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float ring = std::abs(std::hypot(x, y) - 0.38f) - 0.06f;
    // How far round from the head of the arc (at the right) its tail has come, 0..1.
    const float a = std::fmod(1.0f - std::atan2(y, x) / (2 * std::numbers::pi_v<float>), 1.0f);
    const float tail = a < 0.75f ? 1.0f - a / 0.75f : 0.0f;
    const float end = segment(x, y, 0.38f, 0.0f, 0.38f, 0.0f) - 0.06f;
    const float alpha = std::max(inside(ring, kGlyph) * tail, inside(end, kGlyph));
    return Color{1, 1, 1, alpha};
  });
}

}  // namespace ds::scenes
