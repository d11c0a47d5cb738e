// The renderer's copies of meshes and textures on the graphics card, made on first use and
// dropped once the game lets go of the original.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "platform/render/Mesh.h"
#include "platform/ui/Texture.h"

namespace ds::gl {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  ~MeshCache();
  // The mesh on the card, uploaded now if it is new; nullptr for an empty mesh.
  const GpuMesh* get(const MeshRef& mesh);
  // Frees the copies of meshes nobody holds any more.
  void sweep();
  size_t size() const { return meshes_.size(); }

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

struct GpuTexture {
  std::weak_ptr<const Texture> source;
  GLuint id = 0;
  uint64_t revision = 0;
  int width = 0;
  int height = 0;
  bool streamed = false;  // its pixels changed after the first upload: updated in place, no mipmaps
};

class TextureCache {
 public:
  using Provider = std::function<TextureRef(const std::string& name)>;

  ~TextureCache();
  void setProvider(Provider provider) { provider_ = std::move(provider); }
  // The texture's name on the card (uploaded or refreshed now when its pixels changed), or 0 when
  // it has no pixels, no file that decodes and no provider that makes it. A file is read once. Rows go up bottom first, so uv (0, 0) is the
  // picture's bottom left.
  GLuint get(const TextureRef& texture);
  // The same picture for an opaque mesh that shows it enlarged (the sea's surface overhead): a
  // picture of at most kEnlargedSide pixels a side goes to the card at four times its size,
  // smoothed as the card would smooth it, and is sampled nearest. A software renderer reads one
  // texel a pixel rather than blending four, and the picture looks the same down to a quarter of
  // its texels. Its smaller levels are read nearest too, where the picture shrinks (the surface
  // far off): neighbouring pixels then read neighbouring texels rather than texels rows apart all
  // over the picture, which a processor's caches cannot hold. Larger pictures and pictures that
  // change (streams) get the plain copy.
  GLuint getEnlarged(const TextureRef& texture);
  static constexpr int kEnlargedSide = 128;
  void sweep();

 private:
  GLuint upload(const Texture& texture, GpuTexture& slot);
  // A painted picture (Texture::paint), plain or enlarged: on the card once, its pixels let go.
  GLuint getPainted(const TextureRef& texture, bool enlarged);
  GLuint makeEnlarged(const Texture& pixels);
  GLuint refresh(const Texture& texture, GpuTexture& slot);
  // The picture's pixels, an image file's or a named picture's made on first use; nullptr when
  // there are none.
  TextureRef pixelsOf(const TextureRef& texture);
  std::vector<uint8_t> flipped_;  // kept between refreshes of a stream, so a video frame allocates nothing
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::unordered_map<const Texture*, GpuTexture> enlarged_;  // the four-times copies, by source
  std::unordered_map<std::string, TextureRef> named_;  // files and provided pictures, kept for the run
  Provider provider_;
};

// A picture to draw into: a colour texture (so that it can be drawn in turn) with a depth buffer.
class RenderTarget {
 public:
  ~RenderTarget();
  // Makes the target `width` x `height` (again, when its size changed); false when the driver
  // cannot draw into such a target.
  bool ensure(int width, int height);
  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

// The RGBA pixels of an image file (PNG, JPEG, WebP), or nullptr when it cannot be read or is
// larger than 8192 pixels a side.
TextureRef loadImageFile(const std::string& path);

// A texture made from pixels now (rgba, top row first), with linear filtering and repeat.
GLuint makeTexture(int width, int height, const uint8_t* rgba, bool repeat, bool mipmaps, bool bottomRowFirst = false);
// Gives the bound texture, whose level 0 holds `rgba` (bottom row first), its smaller levels, each
// read nearest, as an enlarged picture is sampled (TextureCache::getEnlarged).
void nearestWithLevels(int width, int height, const uint8_t* rgba);

}  // namespace ds::gl
