// Small tools for pictures and surfaces drawn by code: deterministic value noise (so every run
// draws the same sea floor and scars), soft edges, and a painter that fills a texture pixel by
// pixel. None of them touches the game's random sequence.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/math/Math.h"
#include "platform/ui/Texture.h"

namespace ds::scenes::art {

// A repeatable pseudo-random number in [0, 1) for integer cell (x, y) and a seed.
float hash01(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1]; with `period` > 0 it repeats every `period` units in x and y.
float valueNoise(float x, float y, uint32_t seed, int period = 0);
// Four octaves of value noise in [0, 1], each twice as fine and half as strong.
float fractalNoise(float x, float y, uint32_t seed, int period = 0);

// 1 inside, 0 outside, across about one pixel of a `pixels`-wide picture; `distance` is the
// signed distance to the edge in picture units (negative inside).
float coverage(float distance, float pixels);
// A colour between a and b.
Color mix(Color a, Color b, float t);
// The colour with its red, green and blue scaled by k.
Color shade(Color c, float k);

// u across, v down, both 0..1 at pixel centres; alpha 0 is empty.
using Shader = std::function<Color(float u, float v)>;
// A texture of width x height pixels painted by `shader`, once per run under `name` and shared
// afterwards: every scene that loads shows the same pictures, and a scene loaded again paints
// nothing. Its pixels are kept only until the renderer has them on the card; the texture paints
// them again for anything that asks later (Texture::pixels()).
TextureRef sharedTexture(const char* name, int width, int height, const Shader& shader);

}  // namespace ds::scenes::art
