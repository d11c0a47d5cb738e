/*
 * Turns PNG, JPEG and WebP bytes into textures and sprites. readImageInfo tries three small header
 * parsers in turn, each of which fills in the format and size without calling SDL. decodeImage
 * checks that size against the limit, lets SDL_image decode, and confirms that the result has the
 * size the header gave. It then copies the pixels into a tightly packed RGBA buffer for the
 * texture, and decodeSprite wraps that texture.
 */
#include "platform/media/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace ds {

namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int.
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
uint32_t le24(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool pngInfo(std::span<const uint8_t> b, ImageInfo& info) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes cover the signature (8), the chunk's length and type (4 each), and the width and
  // height (4 each).
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
    return false;
  // Clamped to 2^30 so that a width such as 0xFFFFFFFF stays positive as an int and is then
  // refused as too large, not read as -1.
  info = {"png", static_cast<int>(std::min<uint32_t>(be32(&b[16]), 1u << 30)),
          static_cast<int>(std::min<uint32_t>(be32(&b[20]), 1u << 30))};
  return true;
}

bool jpegInfo(std::span<const uint8_t> b, ImageInfo& info) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t i = 2;
  // Steps from marker to marker until a frame header gives the size. Each round moves i forward by
  // at least one, so the loop ends on any input.
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return false;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const size_t length = (size_t{b[i + 2]} << 8) | b[i + 3];
    if (length < 2) return false;
    // C4, C8 and CC lie within the range of frame markers but do not start a frame, so their
    // contents must not be read as a size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > b.size()) return false;
      // The height comes before the width in a JPEG frame header.
      info = {"jpeg", (b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]};
      return true;
    }
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 is
    // followed by the next marker at 20.
    i += 2 + length;
  }
  return false;
}

bool webpInfo(std::span<const uint8_t> b, ImageInfo& info) {
  // 30 bytes let every branch below read without further checks; the furthest byte used is 29, in
  // the VP8X height.
  if (b.size() < 30 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WEBP", 4) != 0) return false;
  const uint8_t* c = b.data() + 12;
  if (std::memcmp(c, "VP8 ", 4) == 0) {
    // The size takes the low 14 bits of each field; the top two hold a scaling hint and are masked
    // off.
    info = {"webp", le16(&b[26]) & 0x3FFF, le16(&b[28]) & 0x3FFF};
    return true;
  }
  if (std::memcmp(c, "VP8L", 4) == 0) {
    const uint32_t bits = uint32_t{b[21]} | (uint32_t{b[22]} << 8) | (uint32_t{b[23]} << 16) | (uint32_t{b[24]} << 24);
    // Two 14-bit fields, each one less than the real size: 256 x 128 is stored as 255 in the low
    // bits and 127 above them.
    info = {"webp", static_cast<int>((bits & 0x3FFF) + 1), static_cast<int>(((bits >> 14) & 0x3FFF) + 1)};
    return true;
  }
  if (std::memcmp(c, "VP8X", 4) == 0) {
    info = {"webp", static_cast<int>(le24(&b[24]) + 1), static_cast<int>(le24(&b[27]) + 1)};
    return true;
  }
  return false;
}

void initImageOnce() {
  // A static local is initialised once even when several threads arrive together.
  static const int ready = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
  (void)ready;
}

}  // namespace

bool readImageInfo(std::span<const uint8_t> bytes, ImageInfo& info) {
  return pngInfo(bytes, info) || jpegInfo(bytes, info) || webpInfo(bytes, info);
}

std::shared_ptr<Texture> decodeImage(std::span<const uint8_t> bytes, std::string name, std::string& error, int maxSide) {
  ImageInfo info;
  if (bytes.empty()) return (error = "no image bytes", nullptr);
  if (!readImageInfo(bytes, info)) return (error = "not a PNG, JPEG or WebP image", nullptr);
  if (info.width <= 0 || info.height <= 0 || info.width > maxSide || info.height > maxSide)
    return (error = std::string("the ") + info.format + " image is " + std::to_string(info.width) + " x " +
                    std::to_string(info.height) + " pixels; at most " + std::to_string(maxSide) + " a side",
            nullptr);
  initImageOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close rw whether or not the decoding works, so it is not freed here.
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) return (error = std::string("the ") + info.format + " image does not decode: " + IMG_GetError(), nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(loaded);
  if (!rgba) return (error = std::string("cannot convert the image: ") + SDL_GetError(), nullptr);
  // The limit was tested on the header's numbers, so a picture that decodes to another size has
  // not been checked and is refused.
  if (rgba->w != info.width || rgba->h != info.height) {
    SDL_FreeSurface(rgba);
    return (error = "the image's size differs from its header", nullptr);
  }
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  std::vector<uint8_t> pixels(row * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be longer than width times 4, and the
  // texture's rows have no padding.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * row],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), row);
  SDL_UnlockSurface(rgba);
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->setPixels(rgba->w, rgba->h, std::move(pixels));
  SDL_FreeSurface(rgba);
  return texture;
}

SpriteRef decodeSprite(std::span<const uint8_t> bytes, std::string name, std::string& error, int maxSide) {
  // The name is copied here because the sprite takes it as well on the next line.
  std::shared_ptr<Texture> texture = decodeImage(bytes, name, error, maxSide);
  return texture ? wholeTextureSprite(std::move(name), std::move(texture)) : nullptr;
}

}  // namespace ds
