// How a mesh's surface looks: a colour (times the mesh's vertex colours and the texture), an
// optional texture, and how it takes light and fog. Materials are plain values: each renderer
// keeps its own, so one shark's colour can flash without touching the others.
#pragma once

#include <memory>

#include "platform/math/Math.h"

namespace ds {

struct Texture;  // platform/ui/Texture.h: named generated pictures or decoded pixels
using TextureRef = std::shared_ptr<const Texture>;

enum class BlendMode {
  Opaque = 0,       // drawn first, writes depth
  Transparent = 1,  // alpha-blended over what is behind, after the opaque meshes
  Additive = 2,     // adds its light (light shafts, muzzle flash, bright trails)
};

struct Material {
  Color color{1, 1, 1, 1};
  TextureRef texture;            // none: plain colour
  Vec2 textureScale{1.0f, 1.0f};  // texture repeats across the mesh's uvs
  Vec2 textureScroll{0.0f};       // uv units per second of game time (the moving sea surface)
  BlendMode blend = BlendMode::Opaque;
  bool lit = true;         // shaded by the sun and the spot lights; unlit shows its colour as is
  bool fogged = true;      // fades into the fog colour with distance
  bool caustics = false;   // the moving light pattern of the water above (sea floor, big shapes)
  bool doubleSided = false;
  float emission = 0.0f;   // 0..1: how much of its colour it shows in the dark
  float pulse = 0.0f;      // 0..1: how deeply the colour throbs, about once a second (a marker)
  // Sideways sway of the back of the mesh (its lowest local z), in units at the tail's tip: a
  // swimming fish's tail. The renderer quickens and widens it as the object moves faster.
  float swim = 0.0f;
};

}  // namespace ds
