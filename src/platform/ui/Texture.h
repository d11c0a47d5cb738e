// A picture the interface or the immediate-mode GUI asks the renderer to draw. It is only a
// description: where the pixels come from and how big they are. The renderer turns it into its own
// texture the first time it is drawn, keeps its name for it in `rendererId`, and uploads again when
// `revision` moves on.
//
// A texture's pixels come from one of four places:
//   - a generated asset, known by `name` alone (the renderer loads it from the asset folder);
//   - an image file, `file`;
//   - pixels in memory, `rgba` (a decoded icon, a video frame), top row first, unless
//     `bottomRowFirst` says the maker wrote them the way the card keeps them;
//   - the game's painted art, `paint`: painted once when the picture is made, and kept in memory
//     only until the renderer has put it on the card (the card keeps its own copy). Anything that
//     asks for the pixels after that (another renderer, a new scene's set-up) gets them painted
//     again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ds {

struct Texture {
  std::string name;
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::string file;           // an image file to load; empty when the pixels are in memory or named
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first; empty for files and names
  // The rows of `rgba` run bottom row first, as the card stores a picture: a video writes its
  // frames so, and each one goes to the card without being turned over on the game thread.
  bool bottomRowFirst = false;
  uint64_t revision = 0;      // bumped by whoever rewrites `rgba` (a video player, frame by frame)
  // Every pixel's alpha is 255 (a video's frames): shown in full colour, it hides what is under it.
  bool opaque = false;
  // Set by the renderer: its own name for this texture (0 until first drawn). Nothing else
  // reads or writes it, which is why it may change on a texture that others see as const.
  mutable uint64_t rendererId = 0;
  // Paints the picture (width * height * 4 bytes, top row first); set for painted art only, whose
  // `rgba` stays empty.
  std::function<std::vector<uint8_t>()> paint;
  // Painted pixels while they are in memory. Only pixels() and letPaintedPixelsGo() touch them,
  // which is why they may come and go on a texture that others see as const.
  mutable std::vector<uint8_t> painted;

  // The pixels in memory: `rgba`, or the painted ones, painted again now if they were let go.
  // Empty for files and names.
  const std::vector<uint8_t>& pixels() const {
    if (!rgba.empty() || !paint) return rgba;
    if (painted.empty()) painted = paint();
    return painted;
  }
  // Lets painted pixels go once the card has its copy; nothing for any other kind of picture.
  void letPaintedPixelsGo() const {
    if (paint) std::vector<uint8_t>().swap(painted);
  }

  // Usable for drawing: a positive size, and pixels that match it when they are in memory.
  bool valid() const {
    if (width <= 0 || height <= 0) return false;
    return rgba.empty() || rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
  // Replaces the pixels in memory and tells the renderer to upload them again.
  void setPixels(int w, int h, std::vector<uint8_t> pixels) {
    width = w;
    height = h;
    rgba = std::move(pixels);
    ++revision;
  }
};

// Shared by whoever makes the picture (it may keep writing frames through its own non-const
// pointer) and whoever shows it.
using TextureRef = std::shared_ptr<const Texture>;

// A texture of `width` x `height` pixels filled with one colour (bytes r, g, b, a).
inline std::shared_ptr<Texture> solidTexture(std::string name, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                             uint8_t a = 255) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  std::vector<uint8_t> pixels;
  if (width > 0 && height > 0) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) pixels.insert(pixels.end(), {r, g, b, a});
  }
  t->setPixels(width, height, std::move(pixels));
  return t;
}

}  // namespace ds
