// Pictures from bytes (PNG, JPEG, WebP), decoded into the interface's textures and sprites. The
// size is read from the header first, so a small file that claims a huge picture is refused
// before anything is allocated for it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/Sprite.h"
#include "platform/ui/Texture.h"

namespace ds {

inline constexpr int kMaxImageSide = 4096;

struct ImageInfo {
  const char* format = "";  // "png", "jpeg" or "webp"
  int width = 0;
  int height = 0;
};

// Reads the format and size from the header; false for anything else (or a header cut short).
bool readImageInfo(std::span<const uint8_t> bytes, ImageInfo& info);

// A texture with the picture's pixels (RGBA, top row first), named `name`; nullptr with the reason
// in `error` for an unknown format, a picture wider or taller than `maxSide`, or a broken file.
std::shared_ptr<Texture> decodeImage(std::span<const uint8_t> bytes, std::string name, std::string& error,
                                     int maxSide = kMaxImageSide);

// The same, as a sprite over the whole texture with its pivot at the bottom left.
SpriteRef decodeSprite(std::span<const uint8_t> bytes, std::string name, std::string& error,
                       int maxSide = kMaxImageSide);

}  // namespace ds
