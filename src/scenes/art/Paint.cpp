/*
 * Turns shader functions into RGBA textures and supplies the noise, edge and colour arithmetic
 * such shaders call. Fractal noise layers value noise, which blends hashed lattice corners, so a
 * result depends only on coordinates, seed and period. A texture request looks in a cache by name
 * first, and only a miss runs the shader over the whole picture, before the call returns. That
 * cache is the only state kept between calls.
 */
#include "scenes/art/Paint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ds::scenes::art {

float hash01(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
  // never reached.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float valueNoise(float x, float y, uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  const float tx = x - fx, ty = y - fy;
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    // The second modulo brings negative cells into range: with period 4, cell -1 becomes 3, and
    // its right neighbour 0 stays 0.
    const auto wrap = [period](int i) { return ((i % period) + period) % period; };
    x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
  }
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = hash01(x0, y0, seed), b = hash01(x1, y0, seed);
  const float c = hash01(x0, y1, seed), d = hash01(x1, y1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fractalNoise(float x, float y, uint32_t seed, int period) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int octave = 0; octave < 4; ++octave) {
    sum += valueNoise(x, y, seed + static_cast<uint32_t>(octave) * 101u, period) * weight;
    total += weight;
    x *= 2;
    y *= 2;
    // The period doubles with the coordinates, so each octave still repeats over the same stretch
    // of the caller's x and y; 0 stays 0, meaning no repeat.
    period *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

// On the edge itself this gives 0.5; half a pixel inside gives 1, half a pixel outside 0.
float coverage(float distance, float pixels) { return std::clamp(0.5f - distance * pixels, 0.0f, 1.0f); }

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

namespace {

std::vector<uint8_t> paintPixels(int width, int height, const Shader& shader) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Clamping comes first because shaders may return channels above 1, which would wrap round in a
  // byte.
  const auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color c = shader((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  return rgba;
}

// Painted now, as the scene that asks for it is set up, so that its first frame does not wait for
// the painting; the pixels go once the renderer has them on the card.
TextureRef paintTexture(const char* name, int width, int height, const Shader& shader) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = width;
  texture->height = height;
  // The shader is captured by value, since this closure outlives the caller's reference.
  texture->paint = [width, height, shader] { return paintPixels(width, height, shader); };
  texture->painted = texture->paint();
  ++texture->revision;
  return texture;
}

}  // namespace

TextureRef sharedTexture(const char* name, int width, int height, const Shader& shader) {
  static std::map<std::string, TextureRef> cache;  // painted pictures never change, so runs may share them
  auto it = cache.find(name);
  // Only the name is the key: a later call with a known name gets the first picture, whatever size
  // or shader it passes.
  if (it == cache.end()) it = cache.emplace(name, paintTexture(name, width, height, shader)).first;
  return it->second;
}

}  // namespace ds::scenes::art
