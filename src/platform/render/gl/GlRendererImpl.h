// The renderer's inside, shared by its scene pass (GlRenderer.cpp) and its interface pass
// (GlInterface.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/OpenWater.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlText.h"
#include "platform/ui/Rect.h"

namespace ds {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;

struct GlRenderer::Impl {
  Impl(Log& l, GlWindow& w, RendererOptions o) : log(l), window(w), options(o) {}
  ~Impl();

  // What one frame draws, gathered in one walk over the world.
  struct Frame {
    std::vector<MeshRenderer*> meshes;
    std::vector<Vec4> bounds;  // per mesh: world centre and radius
    std::vector<std::pair<Vec3, Vec3>> boxes;  // per mesh: the world box's corners
    std::vector<ParticleSystem*> particles;
    std::vector<LineRenderer*> lines;
    std::vector<Light*> lights;
    Color fog;
    float time = 0;
    float deltaTime = 0;
  };

  struct SwimState {
    Vec3 lastPosition{0.0f};
    float phase = 0;
    int64_t seenFrame = 0;
  };

  bool build(std::string& error);
  void gather(World& world, Frame& frame);
  // Draws the frame's cameras in order (see GlRenderer.cpp for how stacked cameras share depth).
  void drawCameras(const std::vector<Camera*>& cameras, Frame& frame);
  void drawMeshes(Camera& camera, Frame& frame, const glm::mat4& viewProjection, bool transparent);
  void drawBackground(Camera& camera, const Frame& frame);
  // The rows of the picture in which the frame's first camera may see open water past the sea bed
  // and the surface (see OpenWater.h): the backdrop painted before its meshes covers only those.
  RowSpan openWater(Camera& camera, Frame& frame);
  // Whether each mesh lies as a sheet nothing shows through, worked out once for its place.
  struct SheetCheck {
    std::weak_ptr<const Mesh> source;
    glm::mat4 model{1.0f};
    bool sheet = false;
    Sheet lies;
  };
  std::unordered_map<const Mesh*, SheetCheck> sheets;
  void drawParticles(Camera& camera, Frame& frame, const glm::mat4& viewProjection);
  void drawLines(Camera& camera, Frame& frame, const glm::mat4& viewProjection);
  void setFogUniforms(gl::Program& p, const Frame& frame, const Vec3& cameraPosition);
  // The lights one camera's meshes are lit by.
  struct Lights {
    Vec3 ambient{0.0f};
    Vec3 sunDirection{0, -1, 0};
    Vec3 sunColor{0.0f};
    int spotCount = 0;
    Vec3 spotPosition[4];
    Vec3 spotDirection[4];
    Vec3 spotColor[4];
    Vec2 spotShape[4];
  };
  struct MeshVariant {
    std::unique_ptr<gl::Program> program;  // empty when it did not build
    int64_t pass = -1;                     // the camera pass its shared uniforms were set for
  };
  void gatherLights(const Frame& frame, const Vec3& cameraPosition);
  gl::Program* meshVariant(unsigned features);
  unsigned featuresOf(const Material& m, bool textured, int spots) const;
  // Sets the blending a material's blend mode asks for (blending itself is on for see-through).
  static void blendFor(BlendMode blend);
  // A mesh variant with the blending it is drawn with: the software renderer builds one shader
  // per such pair.
  static uint64_t stateKey(unsigned features, BlendMode blend) {
    return (static_cast<uint64_t>(features) << 8) | static_cast<uint64_t>(blend);
  }
  std::unordered_set<uint64_t> drawnStates;  // every pair drawn or built so far
  // Particles' and lines' settings drawn so far (their blending, whether textured), and whether
  // this frame drew anything with settings never drawn before: a software renderer built its
  // shader then, and the warm-up leaves that frame alone.
  std::unordered_set<uint64_t> drawnOtherStates;
  bool builtThisFrame = false;
  void drawnWith(uint64_t otherState) {
    if (drawnOtherStates.insert(otherState).second) builtThisFrame = true;
  }
  std::vector<uint64_t> warmQueue;           // the pairs still to build, last first
  int64_t warmLooked = 0;                    // frames the warm-up ran
  MeshRef warmTriangle;
  GLuint warmTexture = 0, warmNearest = 0;
  // Builds the next pair the world may draw that was never drawn (see GlRenderer.cpp).
  void warmUp(World& world);
  void preparePass(gl::Program& p, const Frame& frame, const glm::mat4& viewProjection, const Vec3& eye);
  float swimPhase(const MeshRenderer& r, const Frame& frame);
  // The interface: canvases, then the immediate-mode GUI's textures (GlInterface.cpp). Its
  // pieces are laid out before the cameras' picture is copied to the window, so that the copy
  // can leave out what an opaque panel will cover, and drawn after it. With `sceneCopied` the
  // cameras' picture is copied in under it (the copy can then take over a dark shade's work).
  void prepareInterface(World& world, bool sceneCopied);
  void drawInterface();
  // The window pixels (origin bottom left, as glScissor takes them) that one opaque piece of the
  // interface paints over whole, and the batch that paints them: nothing drawn before that batch
  // shows there, so the copy and the batches before it leave those pixels out (a batch leaves out
  // one hole, the largest of those painted after it).
  struct Hole {
    int x = 0, y = 0, width = 0, height = 0;
    size_t batch = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int64_t area() const { return empty() ? 0 : static_cast<int64_t>(width) * height; }
  };
  Hole uiHole;                // the largest: the copy of the cameras' picture leaves it out
  std::vector<Hole> uiHoles;  // every one, in drawing order
  // Calls `draw` once for each band of the window round `hole` (everything once when it is empty),
  // each clipped to its band: every pixel outside the hole is drawn exactly once.
  template <typename Draw>
  void drawAround(const Hole& hole, Draw&& draw);
  // `batch` paints every pixel of `covered` (window pixels from the top left) in an opaque
  // colour: if those pixels are more than the hole found so far, they become the hole.
  void considerHole(const Rect& covered, size_t batch);
  void quad(float x, float y, float w, float h, Vec2 uv0, Vec2 uv1, Color color);  // pixels, top left
  // How a batch of the interface is drawn, besides its texture and corners.
  struct BatchKind {
    // Flat and fully opaque: blending it would leave its own colour, so it is drawn without, and
    // on its own.
    bool opaque = false;
    // A picture shown texel for texel, on whole pixels: read nearest, which leaves it as it is.
    bool pixelForPixel = false;
    // A black shade over the whole window, of this alpha (0: none): see foldShades.
    float shade = 0;
  };
  // Ends the interface's current batch of vertices: drawn with this texture and these settings.
  void endBatch(GLuint texture, Vec2 halfSize, float radius, BatchKind kind);
  void endBatch(GLuint texture, Vec2 halfSize = Vec2(0.0f), float radius = 0) { endBatch(texture, halfSize, radius, BatchKind{}); }
  struct UiBatch {
    size_t first = 0;  // vertices
    size_t count = 0;
    GLuint texture = 0;
    Vec2 halfSize{0.0f};
    float radius = 0;
    BatchKind kind;
    bool folded = false;  // a shade whose darkening the pieces under it and the copy took over
    Rect bounds;          // window pixels from the top left, round every vertex
  };
  // A translucent black shade over the whole window darkens everything drawn before it by one
  // factor, so the copy of the cameras' picture and the pieces before it are drawn that much
  // darker instead and the shade itself is not drawn: the same picture, without blending every
  // pixel of the window once more. `uiDim` is what the copy is darkened by.
  void foldShades();
  float uiDim = 1;
  GLuint uiNearest = 0;  // a sampler that reads the nearest texel, for pictures shown texel for texel
  std::vector<UiBatch> uiBatches;
  std::vector<float> uiScratch;  // the interface's vertices, laid out before the picture is copied
  size_t uiBatchStart = 0;  // the first vertex of the batch being built

  Log& log;
  GlWindow& window;
  RendererOptions options;
  bool ready = false;
  bool software = false;  // drawn by the processor, not a card
  bool warned = false;
  gl::Program particleProgram, lineProgram, backgroundProgram;
  bool lineProgramTried = false, lineProgramBuilt = false;
  gl::Program uiPrograms[gl::kUiVariants];
  std::unordered_map<unsigned, MeshVariant> meshVariants;
  Lights lights;
  int64_t passNumber = 0;
  gl::MeshCache meshes;
  gl::TextureCache textures;
  std::unique_ptr<gl::TextCache> text;
  gl::RenderTarget kept;   // the last frame, when frames are kept
  gl::RenderTarget scene;  // the cameras' picture, when drawn smaller than the window
  gl::Program copyProgram;
  int targetWidth = 0, targetHeight = 0;  // the window's drawing area: the interface's pixels
  int sceneHeight = 0;                    // the cameras' picture's height in pixels
  // Draws a target's colour over the whole of the one bound now, blending neighbouring texels
  // when `smooth` (for a picture smaller than the target), its colours times `dim`.
  void copy(const gl::RenderTarget& from, bool smooth, float dim = 1);
  GLuint causticTexture = 0;
  // The caustic pattern's cells (one byte a texel) and the frame's light made from two copies of
  // it drifting across each other, with its smaller levels; remade when the time moves on.
  std::vector<uint8_t> causticCells;
  std::vector<uint8_t> causticTurned;  // the cells turned a quarter and mirrored, for the second copy
  std::vector<uint8_t> causticLight;
  float causticTime = -1;
  void updateCaustics(float time);
  bool makeCaustics(float time);  // false when the light is already this time's
  void uploadCaustics();
  GLuint emptyVao = 0;
  GLuint particleVao = 0, lineVao = 0, uiVao = 0;
  // Vertex data made each frame goes into a buffer of its own per upload: rewriting a buffer that
  // a draw of the same frame still reads would make a software renderer finish that draw first.
  std::vector<GLuint> streamBuffers;
  size_t streamNext = 0;
  // Uploads `data` into the next free buffer, bound as GL_ARRAY_BUFFER; answers it.
  GLuint upload(const std::vector<float>& data);
  // Points the interface's vertex attributes at the bound buffer from vertex `firstVertex`.
  void uiLayout(size_t firstVertex);
  std::vector<float> scratch;  // vertex data built each frame
  std::unordered_map<uint64_t, SwimState> swim;
  int64_t frameNumber = 0;
  bool shownPending = false;  // the last frame is drawn but not yet shown (RendererOptions::showLater)
  Stats stats;
  // The profile (options.profile): when the stage being timed began. Each call finishes the
  // drawing asked for so far and charges the time since the last one to `stage`.
  std::chrono::steady_clock::time_point profileMark, variantMark;
  void stageDone(RenderStage stage);
  // The same for one mesh's draw, charged to its variant (within the stage that draws it).
  void variantDone(unsigned features);
  // With the profile: counts the pixels the draws between these two write (one query kept).
  GLuint pixelQuery = 0;
  void countPixels();
  int64_t pixelsCounted();
  void meshDone(const std::string& name, unsigned features);
};

template <typename Draw>
void GlRenderer::Impl::drawAround(const Hole& hole, Draw&& draw) {
  if (hole.empty()) {
    draw();
    return;
  }
  const int w = targetWidth, h = targetHeight;
  const int x0 = std::clamp(hole.x, 0, w), x1 = std::clamp(hole.x + hole.width, 0, w);
  const int y0 = std::clamp(hole.y, 0, h), y1 = std::clamp(hole.y + hole.height, 0, h);
  // Below and above the hole across the whole width, then left and right of it beside it.
  const int bands[4][4] = {{0, 0, w, y0}, {0, y1, w, h - y1}, {0, y0, x0, y1 - y0}, {x1, y0, w - x1, y1 - y0}};
  glEnable(GL_SCISSOR_TEST);
  for (const auto& b : bands) {
    if (b[2] <= 0 || b[3] <= 0) continue;
    glScissor(b[0], b[1], b[2], b[3]);
    draw();
  }
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace ds
