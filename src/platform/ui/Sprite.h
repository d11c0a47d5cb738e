// A region of a texture shown by an Image, with the name the game knows it by (an icon's sprite is
// named after the game's package id).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Rect.h"
#include "platform/ui/Texture.h"

namespace ds {

struct Sprite {
  std::string name;
  TextureRef texture;
  Rect rect;               // the region, in the texture's pixels, origin at the bottom left
  Vec2 pivot{0.0f, 0.0f};  // in the region, as fractions of its size
};

using SpriteRef = std::shared_ptr<const Sprite>;

// A sprite covering the whole texture, pivot at the bottom left; nullptr for no texture.
inline SpriteRef wholeTextureSprite(std::string name, TextureRef texture) {
  if (!texture) return nullptr;
  const Rect rect{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  return std::make_shared<const Sprite>(Sprite{std::move(name), std::move(texture), rect, Vec2(0.0f)});
}

}  // namespace ds
