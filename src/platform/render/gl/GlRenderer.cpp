#include "platform/render/gl/GlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>  // Required for: inverseTranspose()
#include <glm/gtc/type_ptr.hpp>        // Required for: value_ptr()

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlRendererImpl.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"

namespace ds {

namespace {

constexpr int kMaxSpots = 4;
constexpr int kCausticSize = 256;  // texels a side of the caustic pattern
constexpr size_t kMaxParticlesDrawn = 200000;

const float* ptr(const glm::mat4& m) { return glm::value_ptr(m); }

void setColor(GLint at, Color c) { glUniform4f(at, c.r, c.g, c.b, c.a); }

// A tileable pattern of bright, thin cells: the light a wavy surface throws on the sea floor.
std::vector<uint8_t> causticPixels(int size) {
  constexpr int kCells = 6;
  Random random(0xca057105u);
  Vec2 points[kCells][kCells];
  for (auto& row : points)
    for (Vec2& p : row) p = Vec2(random.range(0.1f, 0.9f), random.range(0.1f, 0.9f));
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 at = Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) / static_cast<float>(size) *
                      static_cast<float>(kCells);
      float d1 = 9, d2 = 9;
      const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const int gx = cx + i, gy = cy + j;
          const Vec2 p = Vec2(static_cast<float>(gx), static_cast<float>(gy)) + points[(gy + kCells) % kCells][(gx + kCells) % kCells];
          const float d = glm::length(at - p);
          if (d < d1) {
            d2 = d1;
            d1 = d;
          } else if (d < d2) {
            d2 = d;
          }
        }
      }
      const float edge = std::clamp(1.0f - (d2 - d1) * 3.2f, 0.0f, 1.0f);
      const auto v = static_cast<uint8_t>(std::pow(edge, 3.0f) * 255.0f);
      uint8_t* px = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  return out;
}

// The six planes of a view, each as (normal, distance): inside when dot(n, p) + d >= 0.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  }
  bool sees(const Vec4& sphere) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return false;
    return true;
  }
};

}  // namespace

void Screenshot::at(int x, int y, uint8_t out[3]) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  std::memcpy(out, &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3], 3);
}

// --- set-up ---------------------------------------------------------------------------------------

GlRenderer::Impl::~Impl() {
  text.reset();
  if (!gl::contextCurrent()) return;
  const GLuint arrays[] = {emptyVao, particleVao, lineVao, uiVao};
  glDeleteVertexArrays(4, arrays);
  if (!streamBuffers.empty()) glDeleteBuffers(static_cast<GLsizei>(streamBuffers.size()), streamBuffers.data());
  if (causticTexture) glDeleteTextures(1, &causticTexture);
  if (warmTexture) glDeleteTextures(1, &warmTexture);
  if (warmNearest) glDeleteTextures(1, &warmNearest);
  if (pixelQuery) glDeleteQueries(1, &pixelQuery);
  if (uiNearest) glDeleteSamplers(1, &uiNearest);
}

bool GlRenderer::Impl::build(std::string& error) {
  // The commonest mesh variant, built now so that a driver that cannot build shaders says so at once.
  if (!meshVariant(gl::kMeshLit | gl::kMeshFog)) {
    error = "the mesh shader did not build";
    return false;
  }
  if (!particleProgram.build(gl::kParticleVertex, gl::kParticleFragment, error)) return false;
  if (!backgroundProgram.build(gl::kBackgroundVertex, gl::kBackgroundFragment, error)) return false;
  for (int i = 0; i < gl::kUiVariants; ++i)
    if (!uiPrograms[i].build(gl::kUiVertex, gl::uiFragmentSource(i).c_str(), error)) return false;
  if (!copyProgram.build(gl::kCopyVertex, gl::kCopyFragment, error)) return false;

  const std::vector<uint8_t> caustic = causticPixels(kCausticSize);
  causticCells.resize(caustic.size() / 4);
  for (size_t i = 0; i < causticCells.size(); ++i) causticCells[i] = caustic[i * 4];
  // One byte a texel (the light is grey): a quarter of the memory the sea floor's pixels read,
  // and of what is sent to the card each frame.
  glGenTextures(1, &causticTexture);
  glBindTexture(GL_TEXTURE_2D, causticTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int size = kCausticSize, level = 0; size >= 1; size /= 2, ++level)
    glTexImage2D(GL_TEXTURE_2D, level, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, level == 0 ? causticCells.data() : nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // One mip level per sample, not a blend of two: half the reads for a pattern this soft.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  updateCaustics(0);

  glGenVertexArrays(1, &emptyVao);

  glGenVertexArrays(1, &particleVao);
  glGenVertexArrays(1, &lineVao);
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(0);
  return true;
}

// The light the waves above throw: two copies of the pattern's cells, the second turned a
// quarter and mirrored, drifting different ways; a point is lit where both nets are bright.
// Working it out here once a frame (65536 texels and their smaller levels, a fraction of a
// millisecond) leaves each lit pixel of the sea floor one read instead of two. Made while the
// last frame may still be drawn from the texture; uploaded once it is shown.
bool GlRenderer::Impl::makeCaustics(float time) {
  if (time == causticTime || causticCells.empty()) return false;
  causticTime = time;
  constexpr int n = kCausticSize;
  // Each copy's drift in texels, split into whole texels and the blend between neighbours.
  struct Drift {
    int x, y;
    int fx, fy;  // 0..256
  };
  const auto drift = [](float u, float v) {
    const float px = (u - std::floor(u)) * n, py = (v - std::floor(v)) * n;
    const auto ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
    return Drift{ix, iy, static_cast<int>((px - static_cast<float>(ix)) * 256.0f), static_cast<int>((py - static_cast<float>(iy)) * 256.0f)};
  };
  const Drift a = drift(time * 0.031f, time * 0.017f), b = drift(-time * 0.023f, time * 0.029f);
  // The second copy is the pattern turned: kept turned once, both copies are read along their rows.
  if (causticTurned.size() != causticCells.size()) {
    causticTurned.resize(causticCells.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        causticTurned[static_cast<size_t>(j) * n + static_cast<size_t>(i)] = causticCells[static_cast<size_t>(i) * n + static_cast<size_t>(j)];
  }
  // One row of a drifted copy, each texel the blend of the four it falls between.
  const auto drifted = [](const uint8_t* cells, const Drift& d, int y, int* out) {
    const uint8_t* upper = cells + static_cast<size_t>((y + d.y) & (n - 1)) * n;
    const uint8_t* lower = cells + static_cast<size_t>((y + d.y + 1) & (n - 1)) * n;
    for (int x = 0; x < n; ++x) {
      const int i0 = (x + d.x) & (n - 1), i1 = (i0 + 1) & (n - 1);
      const int top = upper[i0] * (256 - d.fx) + upper[i1] * d.fx;
      const int bottom = lower[i0] * (256 - d.fx) + lower[i1] * d.fx;
      out[x] = (top * (256 - d.fy) + bottom * d.fy) >> 16;
    }
  };
  // Level 0, then each smaller level the mean of four texels of the one above, one byte a texel.
  size_t total = 0;
  for (int size = n; size >= 1; size /= 2) total += static_cast<size_t>(size) * static_cast<size_t>(size);
  causticLight.resize(total);
  uint8_t* level = causticLight.data();
  int first[n], second[n];
  for (int y = 0; y < n; ++y) {
    drifted(causticCells.data(), a, y, first);
    drifted(causticTurned.data(), b, y, second);
    uint8_t* row = level + static_cast<size_t>(y) * n;
    for (int x = 0; x < n; ++x) row[x] = static_cast<uint8_t>(std::min(first[x], second[x]));
  }
  for (int size = n; size > 1; size /= 2) {
    const int half = size / 2;
    uint8_t* next = level + static_cast<size_t>(size) * static_cast<size_t>(size);
    for (int y = 0; y < half; ++y) {
      const uint8_t* upper = level + static_cast<size_t>(2 * y) * static_cast<size_t>(size);
      const uint8_t* lower = upper + size;
      uint8_t* out = next + static_cast<size_t>(y) * static_cast<size_t>(half);
      for (int x = 0; x < half; ++x)
        out[x] = static_cast<uint8_t>((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) / 4);
    }
    level = next;
  }
  return true;
}

void GlRenderer::Impl::uploadCaustics() {
  glBindTexture(GL_TEXTURE_2D, causticTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const uint8_t* level = causticLight.data();
  int mip = 0;
  for (int size = kCausticSize; size >= 1; size /= 2, ++mip) {
    glTexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, size, size, GL_RED, GL_UNSIGNED_BYTE, level);
    level += static_cast<size_t>(size) * static_cast<size_t>(size);
  }
}

void GlRenderer::Impl::updateCaustics(float time) {
  if (makeCaustics(time)) uploadCaustics();
}

void GlRenderer::Impl::copy(const gl::RenderTarget& from, bool smooth, float dim) {
  copyProgram.use();
  glUniform1i(copyProgram.at("uTexture"), 0);
  glUniform1f(copyProgram.at("uDim"), dim);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, from.texture());
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

GLuint GlRenderer::Impl::upload(const std::vector<float>& data) {
  if (streamNext == streamBuffers.size()) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    streamBuffers.push_back(b);
  }
  const GLuint buffer = streamBuffers[streamNext++];
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
  return buffer;
}

namespace {

const void* floatOffset(size_t floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); }

// Points attribute `index` at `size` floats of a vertex `stride` floats long, from float `first`.
void attribute(GLuint index, GLint size, size_t stride, size_t first, bool perInstance = false) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride * sizeof(float)), floatOffset(first));
  glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

}  // namespace

void GlRenderer::Impl::uiLayout(size_t firstVertex) {
  constexpr size_t kStride = 10;
  const size_t at = firstVertex * kStride;
  attribute(0, 2, kStride, at);
  attribute(1, 2, kStride, at + 2);
  attribute(2, 4, kStride, at + 4);
  attribute(3, 2, kStride, at + 8);
}

const char* renderStageName(RenderStage stage) {
  switch (stage) {
    case RenderStage::Clear: return "clears";
    case RenderStage::Opaque: return "opaque meshes";
    case RenderStage::Backdrop: return "water backdrop";
    case RenderStage::Transparent: return "see-through meshes";
    case RenderStage::Particles: return "particles";
    case RenderStage::Lines: return "lines";
    case RenderStage::Copy: return "copies";
    case RenderStage::Interface: return "interface";
    case RenderStage::Present: return "showing";
    case RenderStage::Count: break;
  }
  return "?";
}

std::string meshVariantName(unsigned features) {
  std::string name = (features & gl::kMeshLit) ? "lit" : "unlit";
  const auto add = [&](unsigned bit, const char* word) {
    if (features & bit) name += std::string(" ") + word;
  };
  add(gl::kMeshTextured, "textured");
  add(gl::kMeshCaustics, "caustics");
  add(gl::kMeshFog, "fog");
  add(gl::kMeshCutout, "cut-out");
  add(gl::kMeshAdditive, "additive");
  add(gl::kMeshSwim, "swim");
  if (const unsigned spots = (features >> gl::kMeshSpotShift) & 7u; spots > 0)
    name += " " + std::to_string(spots) + (spots == 1 ? " spot" : " spots");
  return name;
}

void GlRenderer::Impl::stageDone(RenderStage stage) {
  if (!options.profile) return;
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  stats.stageMs[static_cast<int>(stage)] += std::chrono::duration<double, std::milli>(now - profileMark).count();
  profileMark = now;
  variantMark = now;
}

void GlRenderer::Impl::variantDone(unsigned features) {
  if (!options.profile) return;
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  const double spent = std::chrono::duration<double, std::milli>(now - variantMark).count();
  variantMark = now;
  for (auto& [f, ms] : stats.variantMs)
    if (f == features) {
      ms += spent;
      return;
    }
  stats.variantMs.emplace_back(features, spent);
}

void GlRenderer::Impl::countPixels() {
  if (!options.profile || !options.countPixels) return;
  if (!pixelQuery) glGenQueries(1, &pixelQuery);
  glBeginQuery(GL_SAMPLES_PASSED, pixelQuery);
}

int64_t GlRenderer::Impl::pixelsCounted() {
  if (!options.profile || !options.countPixels || !pixelQuery) return 0;
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 n = 0;
  glGetQueryObjectui64v(pixelQuery, GL_QUERY_RESULT, &n);
  return static_cast<int64_t>(n);
}

void GlRenderer::Impl::meshDone(const std::string& name, unsigned features) {
  if (!options.profile) return;
  const int64_t pixels = pixelsCounted();
  const auto before = variantMark;
  variantDone(features);
  const double spent = std::chrono::duration<double, std::milli>(variantMark - before).count();
  for (auto& c : stats.meshCosts)
    if (c.name == name && c.features == features) {
      c.ms += spent;
      c.pixels += pixels;
      ++c.draws;
      return;
    }
  stats.meshCosts.push_back({name, features, spent, pixels, 1});
}

float softwareSceneScale(int width, int height) {
  constexpr double kBudgetPixels = 640.0 * 360.0;
  const double pixels = static_cast<double>(std::max(width, 1)) * static_cast<double>(std::max(height, 1));
  return static_cast<float>(std::clamp(std::sqrt(kBudgetPixels / pixels), 0.25, 1.0));
}

GlRenderer::GlRenderer(World& world, GlWindow& window, RendererOptions options)
    : world_(world), impl_(std::make_unique<Impl>(world.log(), window, options)) {
  // The window shows the water at once, before any shader is built: a fresh install's first
  // shaders take a software renderer a second or more. A window that showed it already (the
  // desktop's, the moment it opened) keeps it.
  if (options.present && window.firstShown() == std::chrono::steady_clock::time_point{})
    window.showPlain(options.firstPicture.r, options.firstPicture.g, options.firstPicture.b);
  std::string error;
  impl_->ready = impl_->build(error);
  const std::string name = window.glRenderer();
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
    impl_->software = impl_->software || name.find(software) != std::string::npos;
  if (!impl_->ready) world.log().engine("renderer: the shaders did not build, nothing is drawn: " + error);
  impl_->text = std::make_unique<gl::TextCache>(world.log());
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::ready() const { return impl_->ready; }

bool GlRenderer::softwareRenderer() const { return impl_->software; }
RendererOptions& GlRenderer::options() { return impl_->options; }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }
int GlRenderer::meshVariantsBuilt() const { return static_cast<int>(impl_->meshVariants.size()); }
std::vector<std::pair<unsigned, unsigned>> GlRenderer::meshPrograms() const {
  std::vector<std::pair<unsigned, unsigned>> out;
  for (const auto& [features, v] : impl_->meshVariants)
    if (v.program) out.emplace_back(features, v.program->id());
  return out;
}

void GlRenderer::setNamedTextures(std::function<std::shared_ptr<const Texture>(const std::string&)> provider) {
  impl_->textures.setProvider(std::move(provider));
}

// --- the frame ------------------------------------------------------------------------------------

void GlRenderer::Impl::gather(World& world, Frame& frame) {
  // What is drawn is what the render model's own queries answer, one walk for each kind.
  frame.meshes = MeshRenderer::visible(world);
  for (MeshRenderer* m : frame.meshes) {
    Vec3 lo, hi;
    m->worldBounds(lo, hi);
    frame.bounds.emplace_back((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    frame.boxes.emplace_back(lo, hi);
  }
  frame.particles = ParticleSystem::visible(world);
  frame.lines = LineRenderer::visible(world);
  frame.lights = Light::active(world);
  frame.fog = world.activeScene().fogColor;
  frame.time = static_cast<float>(std::fmod(world.clock().time(), 3600.0));
  frame.deltaTime = world.clock().deltaTime();
}

void GlRenderer::finish() const { glFinish(); }

void GlRenderer::onRender(World& world) {
  const auto began = std::chrono::steady_clock::now();
  Impl& d = *impl_;
  ++d.frameNumber;
  d.stats = Stats{};
  d.profileMark = d.variantMark = began;
  d.streamNext = 0;
  d.builtThisFrame = false;
  const int w = d.window.width(), h = d.window.height();
  if (Input* input = world.system<Input>(); input && (input->screenWidth() != w || input->screenHeight() != h))
    input->setScreenSize(w, h);  // the model's cameras and canvases see the window as it is
  // What the frame draws is worked out before the last frame is shown: a software renderer may
  // still be drawing that one, and this needs no drawing.
  std::vector<Camera*> cameras;
  Impl::Frame frame;
  if (d.ready) {
    cameras = Camera::drawOrder(world);
    d.gather(world, frame);
  }
  const bool painted = !cameras.empty() && cameras.front()->clearFlags == CameraClear::SolidColor;
  if (d.ready) {
    // Then the cameras rendered by hand: through the GUI's camera commands and Camera::Render,
    // once each.
    std::vector<Camera*> byHand = Camera::renderedByHand(world);
    if (UiSystem* ui = world.system<UiSystem>()) {
      for (const GuiCommand& cmd : ui->gui().commands()) {
        if (cmd.kind != GuiCommand::Kind::RenderCamera) continue;
        auto* camera = dynamic_cast<Camera*>(cmd.camera.get());
        if (camera && std::find(byHand.begin(), byHand.end(), camera) == byHand.end()) byHand.push_back(camera);
      }
    }
    cameras.insert(cameras.end(), byHand.begin(), byHand.end());
  }
  const bool causticsMade =
      d.ready && std::any_of(frame.meshes.begin(), frame.meshes.end(), [](const MeshRenderer* m) { return m->material.lit && m->material.caustics; }) &&
      d.makeCaustics(frame.time);
  // The window's picture is drawn over from here on.
  if (d.shownPending) {
    d.shownPending = false;
    d.window.swap();
    d.stageDone(RenderStage::Present);
  }

  d.targetWidth = w;
  d.targetHeight = h;
  // Where the frame goes (the kept picture or the window), and where the cameras draw: the same,
  // or a smaller picture stretched over it afterwards.
  const bool keep = d.options.keepLastFrame && d.kept.ensure(w, h);
  const GLuint frameTarget = keep ? d.kept.framebuffer() : 0;
  float scale = std::isfinite(d.options.sceneScale) ? std::clamp(d.options.sceneScale, 0.25f, 1.0f) : 1.0f;
  if (d.options.sceneScale == 0) scale = d.software ? softwareSceneScale(w, h) : 1.0f;
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
  const bool smaller = sw != w || sh != h;
  // A window without a depth buffer gets the cameras' picture drawn apart too, at its full size.
  const bool separate = d.ready && (smaller || (!keep && !d.window.depthBuffer())) && d.scene.ensure(sw, sh);
  d.sceneHeight = separate ? sh : h;
  glBindFramebuffer(GL_FRAMEBUFFER, separate ? d.scene.framebuffer() : frameTarget);
  glViewport(0, 0, separate ? sw : w, separate ? sh : h);
  const Color fog = world.activeScene().fogColor;
  glClearColor(fog.r, fog.g, fog.b, 1.0f);
  glDepthMask(GL_TRUE);
  // A first camera that fills with its background paints every pixel before its meshes: only the
  // depth needs clearing then.
  glClear(painted ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  d.stageDone(RenderStage::Clear);

  if (d.ready) {
    if (causticsMade) d.uploadCaustics();
    d.drawCameras(cameras, frame);
    d.warmUp(world);
    d.prepareInterface(world, separate);
    if (separate) {
      glBindFramebuffer(GL_FRAMEBUFFER, frameTarget);
      glViewport(0, 0, w, h);
      // A software renderer blends texels slowly (it would cost more than the pixels saved):
      // there the smaller picture is stretched by repeating its pixels. What an opaque panel of
      // the interface covers is left out, and a shade over the whole window darkens it here.
      d.drawAround(d.uiHole, [&] { d.copy(d.scene, smaller && !d.software, d.uiDim); });
      d.stageDone(RenderStage::Copy);
    }
    d.drawInterface();
    d.stageDone(RenderStage::Interface);
    if (d.frameNumber % 60 == 0) {
      d.meshes.sweep();
      d.textures.sweep();
      for (auto it = d.sheets.begin(); it != d.sheets.end();) it = it->second.source.expired() ? d.sheets.erase(it) : std::next(it);
      d.text->sweep(d.frameNumber);
      for (auto it = d.swim.begin(); it != d.swim.end();)
        it = d.frameNumber - it->second.seenFrame > 120 ? d.swim.erase(it) : std::next(it);
    }
  }

  if (d.options.present) {
    if (keep) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
      d.copy(d.kept, false);
      d.stageDone(RenderStage::Copy);
    }
    if (d.options.showLater) {
      // The drawing threads get the rest of the frame now; the picture is shown once they are
      // done, at the start of the next frame's drawing (or by showPending).
      glFlush();
      d.shownPending = true;
    } else {
      d.window.swap();
      d.stageDone(RenderStage::Present);
    }
  }
  d.stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

void GlRenderer::showPending() {
  Impl& d = *impl_;
  if (!d.shownPending) return;
  d.shownPending = false;
  d.window.swap();
}

bool GlRenderer::framePending() const { return impl_->shownPending; }

int64_t GlRenderer::framesDrawn() const { return impl_->frameNumber; }

// --- one camera -----------------------------------------------------------------------------------

void GlRenderer::Impl::setFogUniforms(gl::Program& p, const Frame& frame, const Vec3& cameraPosition) {
  glUniform3f(p.at("uFogColor"), frame.fog.r, frame.fog.g, frame.fog.b);
  glUniform1f(p.at("uFogDensity"), std::isfinite(options.fogDensity) ? std::max(options.fogDensity, 0.0f) : 0.0f);
  glUniform1f(p.at("uScreenHeight"), static_cast<float>(sceneHeight));
  glUniform3f(p.at("uCameraPosition"), cameraPosition.x, cameraPosition.y, cameraPosition.z);
}

namespace {

// The share of the depth buffer camera `k` of a stack of `n` draws in: the stack's first camera
// the far end, each camera over it a thin slice nearer than the one below.
void depthSlice(size_t k, size_t n) {
  if (n <= 1) {
    glDepthRange(0.0, 1.0);
    return;
  }
  const double slice = std::min(0.1, 0.5 / static_cast<double>(n - 1));
  if (k == 0) glDepthRange(slice * static_cast<double>(n - 1), 1.0);
  else glDepthRange(slice * static_cast<double>(n - 1 - k), slice * static_cast<double>(n - k));
}

}  // namespace

// A camera that clears only depth draws over everything the cameras before it drew. Rather than
// clearing the depth buffer for it (a whole picture's worth of work for a software renderer),
// each camera of such a stack draws into a slice of the depth range nearer than the one below
// it, and the opaque meshes go top camera first: the pixels the rifle and the scope's shades
// cover are never shaded for the cameras beneath. See-through meshes, particles and lines
// then follow bottom camera first, as they blend over what is below. A camera that keeps the
// depth of the one before it (CameraClear::Nothing) shares its depth as it is: in a frame with
// one, every camera draws in turn over the whole range.
void GlRenderer::Impl::drawCameras(const std::vector<Camera*>& cameras, Frame& frame) {
  const bool stacked = std::none_of(cameras.begin(), cameras.end(), [](const Camera* c) { return c->clearFlags == CameraClear::Nothing; });
  bool depthClear = true;  // the frame's own clear leaves the depth buffer empty
  for (size_t first = 0; first < cameras.size();) {
    size_t end = first + 1;
    if (stacked)
      while (end < cameras.size() && cameras[end]->clearFlags == CameraClear::DepthOnly) ++end;
    const size_t n = end - first;
    stats.cameras += static_cast<int>(n);
    if (cameras[first]->clearFlags != CameraClear::Nothing && !depthClear) {
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      stageDone(RenderStage::Clear);
    }
    depthClear = false;
    // The frame's first camera paints its water before anything else, without the depth test,
    // over the rows in which it may show past the sea bed and the surface (the rest of the
    // picture they cover at every pixel); its meshes then cover it.
    const bool paintedFirst = first == 0 && cameras[0]->clearFlags == CameraClear::SolidColor;
    if (paintedFirst) {
      const RowSpan rows = openWater(*cameras[0], frame);
      stats.backdropRows = rows.to - rows.from;
      if (!rows.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const bool band = rows.from > 0 || rows.to < sceneHeight;
        if (band) {
          glEnable(GL_SCISSOR_TEST);
          glScissor(0, rows.from, std::max(targetWidth, 1), rows.to - rows.from);
        }
        drawBackground(*cameras[0], frame);
        if (band) glDisable(GL_SCISSOR_TEST);
      }
      stageDone(RenderStage::Backdrop);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (size_t k = n; k-- > 0;) {
      Camera& camera = *cameras[first + k];
      depthSlice(k, n);
      gatherLights(frame, camera.transform().position());
      drawMeshes(camera, frame, camera.viewProjectionMatrix(), false);
      stageDone(RenderStage::Opaque);
    }
    // A software renderer draws only when told to: it starts on the opaque meshes, most of the
    // frame's pixels, while the rest of the frame is still being sent.
    glFlush();
    for (size_t k = 0; k < n; ++k) {
      Camera& camera = *cameras[first + k];
      const glm::mat4 viewProjection = camera.viewProjectionMatrix();
      depthSlice(k, n);
      if (n > 1) gatherLights(frame, camera.transform().position());
      if (camera.clearFlags == CameraClear::SolidColor && !(paintedFirst && k == 0)) drawBackground(camera, frame);
      stageDone(RenderStage::Backdrop);
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      drawMeshes(camera, frame, viewProjection, true);
      stageDone(RenderStage::Transparent);
      drawParticles(camera, frame, viewProjection);
      stageDone(RenderStage::Particles);
      drawLines(camera, frame, viewProjection);
      stageDone(RenderStage::Lines);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    glDepthRange(0.0, 1.0);
    first = end;
  }
}

void GlRenderer::Impl::gatherLights(const Frame& frame, const Vec3& cameraPosition) {
  Lights& l = lights;
  // The water scatters light all round: a blue-green ambient from the fog colour.
  const Vec3 fog(frame.fog.r, frame.fog.g, frame.fog.b);
  l.ambient = fog * 0.42f + Vec3(0.10f, 0.12f, 0.14f);
  const Light* sun = nullptr;
  std::vector<const Light*> spots;
  for (const Light* light : frame.lights) {
    if (light->type == LightType::Sun) {
      if (!sun || light->intensity > sun->intensity) sun = light;
    } else {
      spots.push_back(light);
    }
  }
  const auto strength = [](const Light& light) {
    return std::isfinite(light.intensity) ? std::max(light.intensity, 0.0f) : 0.0f;
  };
  l.sunDirection = sun ? sun->direction() : Vec3(0, -1, 0);
  l.sunColor = sun ? Vec3(sun->color.r, sun->color.g, sun->color.b) * strength(*sun) : Vec3(0.0f);
  // The nearest spot lights, up to four.
  std::sort(spots.begin(), spots.end(), [&](const Light* a, const Light* b) {
    return glm::length(a->transform().position() - cameraPosition) < glm::length(b->transform().position() - cameraPosition);
  });
  l.spotCount = std::min(static_cast<int>(spots.size()), kMaxSpots);
  for (int i = 0; i < l.spotCount; ++i) {
    const Light& s = *spots[static_cast<size_t>(i)];
    const float k = strength(s);
    l.spotPosition[i] = s.transform().position();
    l.spotDirection[i] = s.direction();
    l.spotColor[i] = Vec3(s.color.r, s.color.g, s.color.b) * k;
    l.spotShape[i] = Vec2(std::max(s.range, 0.001f), std::cos(std::clamp(s.spotAngle, 0.0f, 179.0f) * 0.5f * kDeg2Rad));
  }
}

gl::Program* GlRenderer::Impl::meshVariant(unsigned features) {
  auto it = meshVariants.find(features);
  if (it != meshVariants.end()) return it->second.program ? &*it->second.program : nullptr;
  MeshVariant& v = meshVariants[features];
  auto program = std::make_unique<gl::Program>();
  std::string error;
  if (program->build(gl::meshVertexSource(features).c_str(), gl::meshFragmentSource(features).c_str(), error)) {
    // The pictures' units are set once, before the first draw: a software renderer builds each
    // shader for the samplers it reads, and a draw before the units were set (the warm-up's) would
    // build one for the wrong picture, leaving the real first draw to build again in play.
    program->use();
    glUniform1i(program->at("uTexture"), 0);
    glUniform1i(program->at("uCaustics"), 1);
    v.program = std::move(program);
  } else if (!warned) {
    warned = true;
    log.engine("renderer: a mesh shader did not build, such meshes are not drawn: " + error);
  }
  return v.program ? &*v.program : nullptr;
}

// What a material's pixels need, as a mesh variant.
unsigned GlRenderer::Impl::featuresOf(const Material& m, bool textured, int spots) const {
  unsigned f = 0;
  if (m.lit) f |= gl::kMeshLit | (static_cast<unsigned>(std::clamp(spots, 0, kMaxSpots)) << gl::kMeshSpotShift);
  if (textured) f |= gl::kMeshTextured;
  if (m.lit && m.caustics) f |= gl::kMeshCaustics;
  if (m.fogged) f |= gl::kMeshFog;
  // Lit and textured opaque surfaces never discard, which keeps the depth test ahead of their
  // shading: the sea's surface fills the whole view when the player looks up. Every program costs
  // a software renderer most of a megabyte, so plain unlit meshes (markers, the scope's shades),
  // cheap to shade, share the cut-out program with the see-through ones.
  if (m.blend != BlendMode::Opaque || (!m.lit && !textured)) f |= gl::kMeshCutout;
  if (m.blend == BlendMode::Additive && m.fogged) f |= gl::kMeshAdditive;
  if (m.swim > 0) f |= gl::kMeshSwim;
  return f;
}

// The uniforms that stay the same for every mesh of one camera's pass, set once per program.
void GlRenderer::Impl::preparePass(gl::Program& p, const Frame& frame, const glm::mat4& viewProjection, const Vec3& eye) {
  glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, ptr(viewProjection));
  glUniform1i(p.at("uTexture"), 0);
  glUniform1i(p.at("uCaustics"), 1);
  setFogUniforms(p, frame, eye);
  const Lights& l = lights;
  glUniform3f(p.at("uAmbient"), l.ambient.x, l.ambient.y, l.ambient.z);
  glUniform3f(p.at("uSunDirection"), l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
  glUniform3f(p.at("uSunColor"), l.sunColor.x, l.sunColor.y, l.sunColor.z);
  for (int i = 0; i < l.spotCount; ++i) {
    const std::string n = std::to_string(i);
    glUniform3fv(p.at(("uSpotPosition[" + n + "]").c_str()), 1, &l.spotPosition[i].x);
    glUniform3fv(p.at(("uSpotDirection[" + n + "]").c_str()), 1, &l.spotDirection[i].x);
    glUniform3fv(p.at(("uSpotColor[" + n + "]").c_str()), 1, &l.spotColor[i].x);
    glUniform2fv(p.at(("uSpotShape[" + n + "]").c_str()), 1, &l.spotShape[i].x);
  }
}

float GlRenderer::Impl::swimPhase(const MeshRenderer& r, const Frame& frame) {
  SwimState& s = swim[r.object().id()];
  const Vec3 position = r.transform().position();
  float speed = 0;
  if (s.seenFrame != 0 && frame.deltaTime > 0) speed = glm::length(position - s.lastPosition) / frame.deltaTime;
  speed = std::min(speed, 100.0f);
  // A fish beats its tail faster the faster it swims; at rest it still idles.
  s.phase = std::fmod(s.phase + frame.deltaTime * (2.5f + speed * 0.35f), 6.28318530718f * 64.0f);
  s.lastPosition = position;
  s.seenFrame = frameNumber;
  return s.phase;
}

namespace {

// Whether a box is a flat sheet (a tenth as thick as it is wide, or thinner) that stretches over
// or under the eye: the eye is within its span both ways and off its face.
bool enclosesView(const Vec3& lo, const Vec3& hi, const Vec3& eye) {
  const Vec3 size = hi - lo;
  int thin = 0;
  for (int k = 1; k < 3; ++k)
    if (size[k] < size[thin]) thin = k;
  for (int k = 0; k < 3; ++k) {
    if (k == thin) continue;
    if (size[thin] * 10.0f > size[k] || eye[k] <= lo[k] || eye[k] >= hi[k]) return false;
  }
  return eye[thin] < lo[thin] || eye[thin] > hi[thin];
}

}  // namespace

void GlRenderer::Impl::drawMeshes(Camera& camera, Frame& frame, const glm::mat4& viewProjection, bool transparent) {
  const Frustum frustum(viewProjection);
  const Vec3 eye = camera.transform().position();
  std::vector<std::pair<float, size_t>> order;
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshRenderer& r = *frame.meshes[i];
    if ((r.material.blend != BlendMode::Opaque) != transparent) continue;
    if (!camera.drawsLayer(r.object().layer())) continue;
    if (!frustum.sees(frame.bounds[i])) {
      ++stats.meshesCulled;
      continue;
    }
    float distance = glm::length(Vec3(frame.bounds[i]) - eye);
    // A floor or a ceiling spread out round the eye (the sea bed, the surface) lies behind
    // whatever stands on it or below it: it goes after the other opaque meshes, so that the
    // pixels they cover are not shaded for it first.
    if (!transparent && enclosesView(frame.boxes[i].first, frame.boxes[i].second, eye)) distance += 1e6f;
    order.emplace_back(distance, i);
  }
  if (order.empty()) return;
  // Opaque near to far (hidden pixels are skipped early); see-through far to near.
  if (transparent) std::sort(order.begin(), order.end(), std::greater<>());
  else std::sort(order.begin(), order.end());

  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, causticTexture);
  glActiveTexture(GL_TEXTURE0);
  ++passNumber;
  gl::Program* current = nullptr;
  // A marker's throb, about once a second.
  const float wave = 0.5f + 0.5f * std::sin(frame.time * 6.0f);

  for (const auto& [distance, i] : order) {
    MeshRenderer& r = *frame.meshes[i];
    const gl::GpuMesh* gpu = meshes.get(r.mesh);
    if (!gpu) continue;
    const Material& m = r.material;
    // An opaque mesh's small picture is seen enlarged (the sea's surface overhead).
    const GLuint tex = transparent ? textures.get(m.texture) : textures.getEnlarged(m.texture);
    const unsigned features = featuresOf(m, tex != 0, lights.spotCount);
    gl::Program* p = meshVariant(features);
    if (!p) continue;
    if (drawnStates.insert(stateKey(features, m.blend)).second) builtThisFrame = true;
    if (p != current) {
      p->use();
      current = p;
      if (MeshVariant& v = meshVariants[features]; v.pass != passNumber) {
        v.pass = passNumber;
        preparePass(*p, frame, viewProjection, eye);
      }
    }
    const glm::mat4 model = r.transform().worldMatrix();
    glUniformMatrix4fv(p->at("uModel"), 1, GL_FALSE, ptr(model));
    const float pulse = std::isfinite(m.pulse) ? std::clamp(m.pulse, 0.0f, 1.0f) : 0.0f;
    const float emission = std::isfinite(m.emission) ? std::clamp(m.emission, 0.0f, 1.0f) : 0.0f;
    if (m.lit) {
      const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
      glUniformMatrix3fv(p->at("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glUniform1f(p->at("uGlow"), emission * (1.0f - pulse + pulse * wave));
      setColor(p->at("uColor"), m.color);
    } else {
      const float k = 1.0f - pulse * (1.0f - wave);
      setColor(p->at("uColor"), Color{m.color.r * k, m.color.g * k, m.color.b * k, m.color.a});
    }
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    glUniform2f(p->at("uUvScale"), m.textureScale.x, m.textureScale.y);
    glUniform2f(p->at("uUvOffset"), std::fmod(m.textureScroll.x * frame.time, 1.0f), std::fmod(m.textureScroll.y * frame.time, 1.0f));
    if (features & gl::kMeshSwim) {
      const float length = r.mesh->boundsMax.z - r.mesh->boundsMin.z;
      glUniform4f(p->at("uSwim"), m.swim, swimPhase(r, frame), 3.0f, r.mesh->boundsMax.z - length * 0.35f);
      glUniform1f(p->at("uTailZ"), r.mesh->boundsMin.z);
    }
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    blendFor(m.blend);
    glBindVertexArray(gpu->vao);
    countPixels();
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.meshesDrawn;
    if (options.profile) {
      const SceneObject* parent = r.object().parent();
      meshDone(parent ? parent->name() + "/" + r.object().name() : r.object().name(), features);
    }
  }
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void GlRenderer::Impl::blendFor(BlendMode blend) {
  if (blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A software renderer builds the machine code of a shader for each combination of settings it is
// drawn with, the first time it is drawn so: up to a tenth of a second each with an empty shader
// cache. Those the first frame needs it builds then; every other combination the world's meshes
// can ask for (the action camera's spot light on each of them, the scope's cards, a marker) is
// built right after, one a frame, with a draw that covers no pixel, so that none is built in the
// middle of play (the first shot followed by the action camera). The world is looked over again
// twice a second, for what was made since (sharks, bullets).
void GlRenderer::Impl::warmUp(World& world) {
  if (warmLooked++ % 30 == 0) {
    int spotLights = 0;
    world.forEachObject([&](SceneObject& o) {
      for (const auto& c : o.components())
        if (auto* light = dynamic_cast<Light*>(c.get()); light && light->type != LightType::Sun) ++spotLights;
    });
    spotLights = std::min(spotLights, kMaxSpots);
    world.forEachObject([&](SceneObject& o) {
      for (const auto& c : o.components()) {
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (!r || !r->mesh) continue;
        const bool textured = r->material.texture != nullptr;
        for (int spots = 0; spots <= (r->material.lit ? spotLights : 0); ++spots) {
          const uint64_t key = stateKey(featuresOf(r->material, textured, spots), r->material.blend);
          if (!drawnStates.count(key) && std::find(warmQueue.begin(), warmQueue.end(), key) == warmQueue.end())
            warmQueue.push_back(key);
        }
      }
    });
    if (warmLooked == 1) return;  // the first frame builds what it draws
  }
  // One build a frame: a frame that built a shader for its own first draw of something builds
  // no other.
  if (builtThisFrame) return;
  while (!warmQueue.empty() && drawnStates.count(warmQueue.back())) warmQueue.pop_back();
  if (warmQueue.empty()) return;
  const uint64_t key = warmQueue.back();
  warmQueue.pop_back();
  drawnStates.insert(key);
  const auto features = static_cast<unsigned>(key >> 8);
  const auto blend = static_cast<BlendMode>(key & 0xffu);
  gl::Program* p = meshVariant(features);
  if (!p) return;
  if (!warmTriangle) {
    // One triangle with no area, laid out as every mesh is.
    auto point = std::make_shared<Mesh>();
    point->positions = {Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
    point->indices = {0, 1, 2};
    warmTriangle = point;
    warmTexture = gl::makeTexture(1, 1, std::vector<uint8_t>{255, 255, 255, 255}.data(), true, false);
    // Opaque meshes' pictures are sampled nearest with smaller levels (TextureCache::getEnlarged),
    // and the software renderer builds its shaders for the sampling they meet.
    const std::vector<uint8_t> white(16, 255);
    warmNearest = gl::makeTexture(2, 2, white.data(), true, false);
    gl::nearestWithLevels(2, 2, white.data());
  }
  const gl::GpuMesh* gpu = meshes.get(warmTriangle);
  if (!gpu) return;
  p->use();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (blend == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    blendFor(blend);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, causticTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, blend == BlendMode::Opaque ? warmNearest : warmTexture);
  glBindVertexArray(gpu->vao);
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

RowSpan GlRenderer::Impl::openWater(Camera& camera, Frame& frame) {
  const RowSpan whole{0, sceneHeight};
  if (camera.orthographic) return whole;
  const Vec3 eye = camera.transform().position();
  const glm::mat4 viewProjection = camera.viewProjectionMatrix();
  const Frustum frustum(viewProjection);
  gatherLights(frame, eye);
  std::vector<Sheet> found;
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    MeshRenderer& r = *frame.meshes[i];
    const Material& m = r.material;
    // Opaque, drawn by this camera just as it lies (no sway), and spread round the eye.
    if (m.blend != BlendMode::Opaque || m.swim > 0 || !r.mesh || !camera.drawsLayer(r.object().layer())) continue;
    if (!frustum.sees(frame.bounds[i]) || !enclosesView(frame.boxes[i].first, frame.boxes[i].second, eye)) continue;
    const glm::mat4 model = r.transform().worldMatrix();
    SheetCheck& check = sheets[r.mesh.get()];
    if (check.source.expired() || check.source.lock() != r.mesh || check.model != model) {
      check.source = r.mesh;
      check.model = model;
      check.sheet = sheetOf(*r.mesh, model, check.lies);
    }
    if (!check.sheet) continue;
    // It is drawn only if it reaches the card and its shader builds.
    const GLuint tex = textures.getEnlarged(m.texture);
    if (!meshes.get(r.mesh) || !meshVariant(featuresOf(m, tex != 0, lights.spotCount))) continue;
    Sheet s = check.lies;
    s.doubleSided = m.doubleSided;
    found.push_back(s);
  }
  return openWaterRows(viewProjection, eye, sceneHeight, found);
}

void GlRenderer::Impl::drawBackground(Camera& camera, const Frame& frame) {
  gl::Program& p = backgroundProgram;
  p.use();
  glUniform3f(p.at("uFogColor"), frame.fog.r, frame.fog.g, frame.fog.b);
  glUniform1i(p.at("uGradient"), camera.useFogColor);
  const Color c = camera.backgroundColor;
  glUniform3f(p.at("uTopColor"), c.r, c.g, c.b);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao);
  countPixels();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats.backdropPixels += pixelsCounted();
  glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::drawParticles(Camera& camera, Frame& frame, const glm::mat4& viewProjection) {
  const Vec3 eye = camera.transform().position();
  std::vector<std::pair<float, ParticleSystem*>> systems;
  for (ParticleSystem* s : frame.particles)
    if (camera.drawsLayer(s->object().layer()))
      systems.emplace_back(glm::length(s->transform().position() - eye), s);
  if (systems.empty()) return;
  std::sort(systems.begin(), systems.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  // Every system's particles go to the card in one upload, then each system draws its share.
  struct Share {
    ParticleSystem* system;
    size_t first;
    GLsizei count;
  };
  std::vector<Share> shares;
  scratch.clear();
  size_t drawn = 0;
  for (const auto& [distance, s] : systems) {
    const size_t first = scratch.size() / 9;
    const glm::mat4 model = s->worldSpace ? glm::mat4(1.0f) : s->transform().worldMatrix();
    const Color tint = s->material.color;
    for (const Particle& pt : s->particles()) {
      if (drawn >= kMaxParticlesDrawn) break;
      ++drawn;
      const Vec3 at = s->worldSpace ? pt.position : Vec3(model * Vec4(pt.position, 1.0f));
      const Color c = s->colorOf(pt);
      scratch.insert(scratch.end(), {at.x, at.y, at.z, s->sizeOf(pt), c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a,
                                     pt.spin});
    }
    const auto count = static_cast<GLsizei>(scratch.size() / 9 - first);
    if (count > 0) shares.push_back({s, first, count});
  }
  if (shares.empty()) return;

  gl::Program& p = particleProgram;
  p.use();
  glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, ptr(viewProjection));
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  glUniform3f(p.at("uCameraRight"), right.x, right.y, right.z);
  glUniform3f(p.at("uCameraUp"), up.x, up.y, up.z);
  glUniform1i(p.at("uTexture"), 0);
  setFogUniforms(p, frame, eye);
  glBindVertexArray(particleVao);
  upload(scratch);
  for (const Share& share : shares) {
    const ParticleSystem& s = *share.system;
    attribute(0, 4, 9, share.first * 9, true);
    attribute(1, 4, 9, share.first * 9 + 4, true);
    attribute(2, 1, 9, share.first * 9 + 8, true);
    const GLuint tex = textures.get(s.material.texture);
    glUniform1i(p.at("uUseTexture"), tex != 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(p.at("uFog"), s.material.fogged);
    const bool additive = s.material.blend == BlendMode::Additive;
    glUniform1i(p.at("uAdditive"), additive);
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    drawnWith((additive ? 1u : 0u) | (tex ? 2u : 0u));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, share.count);
    stats.particles += share.count;
  }
  glBindVertexArray(0);
}

void GlRenderer::Impl::drawLines(Camera& camera, Frame& frame, const glm::mat4& viewProjection) {
  const Vec3 eye = camera.transform().position();
  scratch.clear();
  for (LineRenderer* line : frame.lines) {
    if (!camera.drawsLayer(line->object().layer())) continue;
    const std::vector<Vec3> points = line->worldPositions();
    const float half = std::isfinite(line->width) ? std::clamp(line->width, 0.0f, 1000.0f) * 0.5f : 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const Vec3 a = points[i], b = points[i + 1];
      // A ribbon that turns its face to the camera.
      Vec3 side = glm::cross(b - a, eye - a);
      const float len = glm::length(side);
      if (!(len > 1e-9f)) continue;
      side *= half / len;
      const float t0 = static_cast<float>(i) / static_cast<float>(points.size() - 1);
      const float t1 = static_cast<float>(i + 1) / static_cast<float>(points.size() - 1);
      const Color c0 = lerp(line->color, line->endColor, t0), c1 = lerp(line->color, line->endColor, t1);
      const Vec3 v[6] = {a - side, a + side, b + side, a - side, b + side, b - side};
      const Color vc[6] = {c0, c0, c1, c0, c1, c1};
      for (int k = 0; k < 6; ++k) scratch.insert(scratch.end(), {v[k].x, v[k].y, v[k].z, vc[k].r, vc[k].g, vc[k].b, vc[k].a});
    }
    ++stats.lines;
  }
  if (scratch.empty()) return;
  // Lines are rare (debugging, aiming aids), so their program is built when the first one shows.
  if (!lineProgramTried) {
    lineProgramTried = true;
    std::string error;
    if (lineProgram.build(gl::kLineVertex, gl::kLineFragment, error)) lineProgramBuilt = true;
    else log.engine("renderer: the line shader did not build, lines are not drawn: " + error);
  }
  if (!lineProgramBuilt) return;
  gl::Program& p = lineProgram;
  p.use();
  glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, ptr(viewProjection));
  setFogUniforms(p, frame, eye);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(lineVao);
  upload(scratch);
  attribute(0, 3, 7, 0);
  attribute(1, 4, 7, 3);
  drawnWith(4u);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch.size() / 7));
  glBindVertexArray(0);
}

// --- reading back ---------------------------------------------------------------------------------

Screenshot GlRenderer::readLastFrame() const {
  Screenshot shot;
  const Impl& d = *impl_;
  if (!d.options.keepLastFrame || !d.kept.framebuffer() || d.kept.width() == 0) return shot;
  shot.width = d.kept.width();
  shot.height = d.kept.height();
  std::vector<uint8_t> rgba(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.kept.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  shot.rgb.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3);
  for (int y = 0; y < shot.height; ++y) {
    const uint8_t* src = &rgba[static_cast<size_t>(shot.height - 1 - y) * static_cast<size_t>(shot.width) * 4];
    uint8_t* dst = &shot.rgb[static_cast<size_t>(y) * static_cast<size_t>(shot.width) * 3];
    for (int x = 0; x < shot.width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return shot;
}

bool loadPng(const std::string& path, Screenshot& out, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = std::string("cannot read ") + path + ": " + IMG_GetError();
    return false;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  out.width = rgb->w;
  out.height = rgb->h;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  SDL_LockSurface(rgb);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.rgb[static_cast<size_t>(y) * static_cast<size_t>(out.width) * 3],
                static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgb->pitch),
                static_cast<size_t>(out.width) * 3);
  SDL_UnlockSurface(rgb);
  SDL_FreeSurface(rgb);
  return true;
}

bool GlRenderer::saveLastFrame(const std::string& path, std::string& error) const {
  const Screenshot shot = readLastFrame();
  if (shot.width == 0) {
    error = "no frame has been drawn yet";
    return false;
  }
  return savePng(shot, path, error);
}

bool savePng(const Screenshot& shot, const std::string& path, std::string& error) {
  if (shot.width <= 0 || shot.height <= 0 ||
      shot.rgb.size() != static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3) {
    error = "the picture is empty";
    return false;
  }
  // SDL only reads the pixels here, though its signature takes them as writable.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(shot.rgb.data()), shot.width, shot.height, 24, shot.width * 3,
                                                            SDL_PIXELFORMAT_RGB24);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  const int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    error = std::string("cannot write ") + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace ds
