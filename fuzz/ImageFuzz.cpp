// Picture bytes as downloaded (icons, banners): the header's size first, then the decode.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/media/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  ds::ImageInfo info;
  const bool known = ds::readImageInfo(bytes, info);
  std::string error;
  // A smaller side cap than the game's keeps each run quick; the rule is the same.
  const std::shared_ptr<ds::Texture> texture = ds::decodeImage(bytes, "fuzz", error, 512);
  if (texture) {
    // What decoded is what the header said, and the pixels fill it.
    if (!known || texture->width != info.width || texture->height != info.height ||
        texture->rgba.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
