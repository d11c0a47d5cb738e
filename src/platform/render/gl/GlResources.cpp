#include "platform/render/gl/GlResources.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/gl/GlProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ds::gl {

namespace {

// One vertex as the card keeps it: position, normal, uv, colour in bytes.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

constexpr int kMaxTextureSide = 8192;

}  // namespace

TextureRef loadImageFile(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(loaded);
  if (!rgba) return nullptr;
  std::shared_ptr<Texture> out;
  if (rgba->w > 0 && rgba->h > 0 && rgba->w <= kMaxTextureSide && rgba->h <= kMaxTextureSide) {
    out = std::make_shared<Texture>();
    out->name = path;
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * row],
                  static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    out->setPixels(rgba->w, rgba->h, std::move(pixels));
  }
  SDL_FreeSurface(rgba);
  return out;
}

namespace {

}  // namespace

// --- meshes ------------------------------------------------------------------------------------------

MeshCache::~MeshCache() {
  if (!contextCurrent()) return;
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
}

const GpuMesh* MeshCache::get(const MeshRef& mesh) {
  if (!mesh || mesh->indices.empty() || mesh->positions.empty()) return nullptr;
  auto it = meshes_.find(mesh.get());
  // The same address may be a new mesh once the old one was freed: the watch tells.
  if (it != meshes_.end() && !it->second.source.expired()) return &it->second;
  if (it != meshes_.end()) {
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
  }
  const Mesh& m = *mesh;
  std::vector<Vertex> vertices(m.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    std::memcpy(v.position, &m.positions[i].x, sizeof v.position);
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
    const Color c = i < m.colors.size() ? m.colors[i] : Color{1, 1, 1, 1};
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    v.color[0] = toByte(c.r), v.color[1] = toByte(c.g), v.color[2] = toByte(c.b), v.color[3] = toByte(c.a);
  }
  // Indices that point past the vertices would read outside the buffer: leave such triangles out.
  std::vector<uint32_t> indices;
  indices.reserve(m.indices.size());
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    if (m.indices[i] >= vertices.size() || m.indices[i + 1] >= vertices.size() || m.indices[i + 2] >= vertices.size())
      continue;
    indices.insert(indices.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
  }
  if (indices.empty()) return nullptr;

  GpuMesh g;
  g.source = mesh;
  g.indexCount = static_cast<GLsizei>(indices.size());
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset(offsetof(Vertex, color)));
  glBindVertexArray(0);
  return &meshes_.emplace(mesh.get(), g).first->second;
}

void MeshCache::sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- render targets ------------------------------------------------------------------------------

RenderTarget::~RenderTarget() {
  if (!contextCurrent()) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

bool RenderTarget::ensure(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return true;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// --- textures ---------------------------------------------------------------------------------------

GLuint makeTexture(int width, int height, const uint8_t* rgba, bool repeat, bool mipmaps, bool bottomRowFirst) {
  // The game's pictures run top row first; the card's bottom row first.
  std::vector<uint8_t> flipped;
  if (!bottomRowFirst) {
    flipped.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], rgba + static_cast<size_t>(y) * row, row);
    rgba = flipped.data();
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return id;
}

TextureCache::~TextureCache() {
  if (!contextCurrent()) return;
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [key, t] : enlarged_) glDeleteTextures(1, &t.id);
}

GLuint TextureCache::upload(const Texture& texture, GpuTexture& slot) {
  if (slot.id) glDeleteTextures(1, &slot.id);
  // Without mipmaps: a software renderer samples a picture with one filter far faster than it
  // works out a level of detail for every few pixels, and the game's pictures are seen at about
  // their size or larger (the interface, the scope) or fade into the fog before they shrink much
  // (the sea's surface).
  slot.id = makeTexture(texture.width, texture.height, texture.rgba.data(), true, false, texture.bottomRowFirst);
  slot.revision = texture.revision;
  slot.width = texture.width;
  slot.height = texture.height;
  return slot.id;
}

// A picture whose pixels change after its first upload is a stream (a video's frames): its card
// copy is rewritten in place, and without mipmaps, which a moving picture shown at about its own
// size does not need and which would cost a software renderer several milliseconds a frame.
GLuint TextureCache::refresh(const Texture& texture, GpuTexture& slot) {
  const uint8_t* rows = texture.rgba.data();
  if (!texture.bottomRowFirst) {
    const size_t row = static_cast<size_t>(texture.width) * 4;
    flipped_.resize(row * static_cast<size_t>(texture.height));
    for (int y = 0; y < texture.height; ++y)
      std::memcpy(&flipped_[static_cast<size_t>(texture.height - 1 - y) * row],
                  texture.rgba.data() + static_cast<size_t>(y) * row, row);
    rows = flipped_.data();
  }
  glBindTexture(GL_TEXTURE_2D, slot.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!slot.streamed) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    slot.streamed = true;
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
  slot.revision = texture.revision;
  return slot.id;
}

// A painted picture goes to the card under its own slot, and its pixels go once they are there:
// the card keeps its copy for as long as the game holds the picture, and a new card copy (another
// renderer, a new context) has the picture paint them again.
GLuint TextureCache::getPainted(const TextureRef& texture, bool enlarged) {
  auto& slots = enlarged ? enlarged_ : textures_;
  auto it = slots.find(texture.get());
  if (it != slots.end() && !it->second.source.expired()) return it->second.id;
  if (it != slots.end()) {
    glDeleteTextures(1, &it->second.id);
    slots.erase(it);
  }
  const std::vector<uint8_t>& pixels = texture->pixels();
  if (texture->width <= 0 || texture->height <= 0 || texture->width > kMaxTextureSide || texture->height > kMaxTextureSide ||
      pixels.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
    return 0;
  GpuTexture slot;
  slot.source = texture;
  slot.width = texture->width;
  slot.height = texture->height;
  slot.revision = texture->revision;
  if (enlarged) {
    Texture picture;
    picture.width = texture->width;
    picture.height = texture->height;
    picture.rgba = pixels;
    slot.id = makeEnlarged(picture);
  } else {
    slot.id = makeTexture(texture->width, texture->height, pixels.data(), true, false, false);
  }
  texture->letPaintedPixelsGo();
  return slots.emplace(texture.get(), slot).first->second.id;
}

TextureRef TextureCache::pixelsOf(const TextureRef& texture) {
  if (!texture) return nullptr;
  const auto usable = [](const Texture& t) {
    return t.width > 0 && t.height > 0 && t.width <= 8192 && t.height <= 8192 &&
           t.rgba.size() == static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
  };
  if (usable(*texture)) return texture;
  // An image file, decoded once; or a named asset, made once by the provider.
  const bool fromFile = !texture->file.empty();
  if (!fromFile && (texture->name.empty() || !provider_)) return nullptr;
  const std::string key = fromFile ? "file:" + texture->file : texture->name;
  auto it = named_.find(key);
  if (it == named_.end()) it = named_.emplace(key, fromFile ? loadImageFile(texture->file) : provider_(texture->name)).first;
  const TextureRef& pixels = it->second;
  return pixels && usable(*pixels) ? pixels : nullptr;
}

GLuint TextureCache::get(const TextureRef& texture) {
  if (texture && texture->paint) return getPainted(texture, false);
  const TextureRef pixels = pixelsOf(texture);
  if (!pixels) return 0;
  auto it = textures_.find(pixels.get());
  if (it != textures_.end() && !it->second.source.expired()) {
    if (it->second.width != pixels->width || it->second.height != pixels->height) return upload(*pixels, it->second);
    if (it->second.revision != pixels->revision) return refresh(*pixels, it->second);
    return it->second.id;
  }
  if (it != textures_.end()) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
  }
  GpuTexture slot;
  slot.source = pixels;
  return upload(*pixels, textures_.emplace(pixels.get(), slot).first->second);
}

namespace {

// `t` four times as large, each new texel the bilinear blend of the old ones at its centre, the
// picture repeating at its edges.
std::vector<uint8_t> enlargedFourTimes(const Texture& t) {
  constexpr int kFactor = 4;
  const int w = t.width, h = t.height, bw = w * kFactor, bh = h * kFactor;
  std::vector<uint8_t> out(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
  const auto texel = [&](int x, int y) {
    x = (x % w + w) % w;
    y = (y % h + h) % h;
    return &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
  };
  for (int y = 0; y < bh; ++y) {
    const float fy = (static_cast<float>(y) + 0.5f) / kFactor - 0.5f;
    const int y0 = static_cast<int>(std::floor(fy));
    const float ty = fy - static_cast<float>(y0);
    for (int x = 0; x < bw; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) / kFactor - 0.5f;
      const int x0 = static_cast<int>(std::floor(fx));
      const float tx = fx - static_cast<float>(x0);
      const uint8_t *a = texel(x0, y0), *b = texel(x0 + 1, y0), *c = texel(x0, y0 + 1), *d = texel(x0 + 1, y0 + 1);
      uint8_t* o = &out[(static_cast<size_t>(y) * static_cast<size_t>(bw) + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 4; ++k) {
        const float top = static_cast<float>(a[k]) + (static_cast<float>(b[k]) - static_cast<float>(a[k])) * tx;
        const float bottom = static_cast<float>(c[k]) + (static_cast<float>(d[k]) - static_cast<float>(c[k])) * tx;
        o[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
  return out;
}

}  // namespace

void nearestWithLevels(int width, int height, const uint8_t* rgba) {
  // Made here, each level the mean of four texels of the one above: the driver would make them
  // by drawing, with a shader of its own that a software renderer builds first.
  std::vector<uint8_t> above(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4), level;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int mip = 1; width > 1 || height > 1; ++mip) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    level.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 4; ++k) {
          const auto at = [&](int i, int j) {
            i = std::min(i, width - 1);
            j = std::min(j, height - 1);
            return static_cast<int>(above[(static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)) * 4 + static_cast<size_t>(k)]);
          };
          level[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] =
              static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
        }
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    above.swap(level);
    width = w;
    height = h;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLuint TextureCache::makeEnlarged(const Texture& pixels) {
  const std::vector<uint8_t> big = enlargedFourTimes(pixels);
  const GLuint id = makeTexture(pixels.width * 4, pixels.height * 4, big.data(), true, false, pixels.bottomRowFirst);
  // The levels from the picture as the card holds it, bottom row first (the mean of four is the
  // same either way up, but not for an odd height).
  std::vector<uint8_t> stored = big;
  if (!pixels.bottomRowFirst) {
    const size_t row = static_cast<size_t>(pixels.width) * 4 * 4;
    const auto rows = static_cast<size_t>(pixels.height) * 4;
    for (size_t y = 0; y < rows; ++y) std::memcpy(&stored[(rows - 1 - y) * row], &big[y * row], row);
  }
  nearestWithLevels(pixels.width * 4, pixels.height * 4, stored.data());
  return id;
}

GLuint TextureCache::getEnlarged(const TextureRef& texture) {
  if (texture && texture->paint)
    return getPainted(texture, texture->width <= kEnlargedSide && texture->height <= kEnlargedSide);
  const TextureRef pixels = pixelsOf(texture);
  if (!pixels) return 0;
  if (pixels->width > kEnlargedSide || pixels->height > kEnlargedSide) return get(pixels);
  auto it = enlarged_.find(pixels.get());
  if (it != enlarged_.end() && !it->second.source.expired()) {
    GpuTexture& slot = it->second;
    if (slot.streamed) return get(pixels);
    if (slot.revision == pixels->revision && slot.width == pixels->width && slot.height == pixels->height) return slot.id;
    // Pixels that change after their first upload are a stream: it goes on in the plain copy.
    glDeleteTextures(1, &slot.id);
    slot.id = 0;
    slot.streamed = true;
    return get(pixels);
  }
  if (it != enlarged_.end()) {
    glDeleteTextures(1, &it->second.id);
    enlarged_.erase(it);
  }
  GpuTexture slot;
  slot.source = pixels;
  slot.width = pixels->width;
  slot.height = pixels->height;
  slot.revision = pixels->revision;
  slot.id = makeEnlarged(*pixels);
  return enlarged_.emplace(pixels.get(), slot).first->second.id;
}

void TextureCache::sweep() {
  for (auto* map : {&textures_, &enlarged_})
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.source.expired()) {
        if (it->second.id) glDeleteTextures(1, &it->second.id);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
}

}  // namespace ds::gl
