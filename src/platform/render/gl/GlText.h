// Text as the interface shows it: lines set in DejaVu Sans with SDL2_ttf, kept as textures while
// they are in use. Fonts are found in the system's DejaVu folder (or $DS_FONT_DIR); without them
// text is not drawn and one line says why.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <epoxy/gl.h>

typedef struct _TTF_Font TTF_Font;

namespace ds {
class Log;
}

namespace ds::gl {

class TextCache {
 public:
  struct Block {
    GLuint texture = 0;  // white glyphs in alpha
    int width = 0;       // pixels
    int height = 0;
    int64_t usedFrame = 0;
  };

  explicit TextCache(Log& log);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The text set at `pixelSize` (clamped to 4..512), broken into lines at `wrapWidth` pixels (0:
  // only at line breaks), or nullptr when there is nothing to draw or no font.
  const Block* get(const std::string& text, int pixelSize, bool bold, bool italic, int wrapWidth, int64_t frame);
  // Frees blocks not used for a while.
  void sweep(int64_t frame);

 private:
  TTF_Font* font(int pixelSize, bool bold, bool italic);

  Log& log_;
  bool ok_ = false;
  bool warned_ = false;
  std::string regularPath_, boldPath_;
  std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool, bool, int>, Block> blocks_;
};

}  // namespace ds::gl
