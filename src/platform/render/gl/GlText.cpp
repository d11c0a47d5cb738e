/*
 * Turns strings into OpenGL textures and keeps them for reuse, so text that stays on screen is
 * rasterised once. get() looks a text up by content and styling; on a miss it takes a font handle,
 * lets SDL_ttf draw white glyphs, flips the rows and uploads them. sweep() frees blocks by age, so
 * both need the same running frame number. Making or freeing a texture needs the GL context
 * current.
 */
#include "platform/render/gl/GlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>  // Required for: std::getenv()
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"

namespace ds::gl {

namespace {

constexpr size_t kMaxTextBytes = 4096;   // longer texts are cut: no label needs more
constexpr int64_t kKeepFrames = 120;     // a block unused this long is freed

// An empty DS_FONT_DIR counts as unset. The error_code overload makes a folder that cannot be read
// count as not found instead of throwing. An empty answer means the file is in none of the
// folders.
std::string findFont(const char* file) {
  std::vector<std::filesystem::path> dirs;
  if (const char* d = std::getenv("DS_FONT_DIR"); d && *d) dirs.emplace_back(d);
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  dirs.emplace_back("/usr/share/fonts/TTF");
  dirs.emplace_back("/usr/share/fonts/dejavu");
  for (const auto& dir : dirs) {
    std::error_code ec;
    if (std::filesystem::exists(dir / file, ec)) return (dir / file).string();
  }
  return {};
}

}  // namespace

TextCache::TextCache(Log& log) : log_(log) {
  if (TTF_Init() != 0) {
    log_.engine(std::string("text: the font library did not start (") + TTF_GetError() + "); no text is drawn");
    return;
  }
  regularPath_ = findFont("DejaVuSans.ttf");
  boldPath_ = findFont("DejaVuSans-Bold.ttf");
  if (regularPath_.empty()) {
    log_.engine("text: DejaVuSans.ttf was not found (install fonts-dejavu-core or set DS_FONT_DIR); no text is drawn");
    return;
  }
  // A missing bold face is no error: bold text then uses the regular one.
  if (boldPath_.empty()) boldPath_ = regularPath_;
  ok_ = true;
}

TextCache::~TextCache() {
  if (contextCurrent())
    for (auto& [key, b] : blocks_) glDeleteTextures(1, &b.texture);
  // Fonts must be closed before TTF_Quit() ends the library. Failed opens are kept as null
  // entries, hence the check.
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (TTF_WasInit()) TTF_Quit();
}

// Italic is set on the handle itself, so it needs a handle apart from the upright one. A failed
// open is stored as null and not tried again.
TTF_Font* TextCache::font(int pixelSize, bool bold, bool italic) {
  const auto key = std::make_tuple(pixelSize, bold, italic);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
  if (!f && !warned_) {
    warned_ = true;
    log_.engine(std::string("text: cannot open the font (") + TTF_GetError() + ")");
  }
  if (f && italic) TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
  fonts_.emplace(key, f);
  return f;
}

const TextCache::Block* TextCache::get(const std::string& text, int pixelSize, bool bold, bool italic, int wrapWidth,
                                       int64_t frame) {
  if (!ok_ || text.empty()) return nullptr;
  // Clamping comes before the key is built, so sizes 2 and 4 share one block.
  pixelSize = std::clamp(pixelSize, 4, 512);
  wrapWidth = std::clamp(wrapWidth, 0, 16384);
  const std::string shown = text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text;
  const auto key = std::make_tuple(shown, pixelSize, bold, italic, wrapWidth);
  if (auto it = blocks_.find(key); it != blocks_.end()) {
    it->second.usedFrame = frame;
    return &it->second;
  }
  TTF_Font* f = font(pixelSize, bold, italic);
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, static_cast<Uint32>(wrapWidth))
                                        : TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, 0);
  if (!rendered) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(rendered);
  if (!rgba) return nullptr;
  Block b;
  b.width = rgba->w;
  b.height = rgba->h;
  b.usedFrame = frame;
  // This copy is tightly packed, while SDL may pad its rows to `pitch`, so rows are copied one by
  // one. With a height of 3, row 0 lands in row 2.
  std::vector<uint8_t> pixels(static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < b.height; ++y) {
    // Flipped as the card wants it: bottom row first.
    const auto* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
    std::copy(src, src + static_cast<size_t>(b.width) * 4, &pixels[static_cast<size_t>(b.height - 1 - y) * static_cast<size_t>(b.width) * 4]);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  glGenTextures(1, &b.texture);
  glBindTexture(GL_TEXTURE_2D, b.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only level 0 is uploaded. The default minification filter expects mipmaps and would leave the
  // texture incomplete, so the filters set below are required.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.width, b.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Text is set at the size it shows and placed on whole pixels, so each pixel reads one texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Map nodes stay put when others are added, so this pointer holds until sweep() erases the
  // block.
  return &blocks_.emplace(key, b).first->second;
}

void TextCache::sweep(int64_t frame) {
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    // A block last used at frame 100 survives a sweep at 220 and is freed at 221.
    if (frame - it->second.usedFrame > kKeepFrames) {
      glDeleteTextures(1, &it->second.texture);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ds::gl
