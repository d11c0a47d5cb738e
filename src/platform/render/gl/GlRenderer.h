// The desktop's renderer: draws exactly the render model of a world into a window, with OpenGL 3.3
// core. Added by the desktop app after every other system, so it draws what the frame left:
//
//   auto window = GlWindow::open(options, error);
//   world.addSystem(std::make_unique<GlRenderer>(world, *window));
//
// Each frame, in the rendering stage: every camera that draws by itself, lowest depth first, then
// the cameras rendered by hand this frame (Camera::Render, or the immediate-mode GUI's camera
// commands); each clears as its clear flags say and draws the meshes, particles and lines of the
// layers in its culling mask, lit by the brightest sun and up to four spot lights, fading into the
// scene's fog colour. Then the interface canvases and the GUI pass's textures go on top. With
// keepLastFrame the picture is kept in an offscreen buffer, copied to the window and shown, so
// the last frame can be read back (screenshots) at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Material.h"

namespace ds {

class GlWindow;
struct Texture;

struct RendererOptions {
  float fogDensity = 0.0022f;  // per unit: the water's thickness (exp² fog)
  bool present = true;         // show the picture in the window after drawing
  // Show each frame at the start of the next frame's drawing instead of at its end: a software
  // renderer's threads finish the frame while the game works out the next one (its events,
  // update and what it draws), which would otherwise wait for them. Whoever then waits between
  // frames (a frame-rate cap, a minimized window, a driver waiting for its next command) calls
  // showPending() first, so that no drawn frame is left unshown.
  bool showLater = false;
  // Draw into a picture of our own and copy it to the window, so that the last frame can be read
  // back at any time (screenshots, tests). Play draws straight into the window instead, which
  // costs a software renderer a great deal less.
  bool keepLastFrame = true;
  // The cameras draw at this share of the window's size (0.25 to 1), and the picture is stretched
  // over the window before the interface, which is always drawn sharp at full size. 0 chooses:
  // the whole size on a graphics card, softwareSceneScale on a software renderer.
  float sceneScale = 1.0f;
  // Waits for the drawing to finish after every stage of the frame and every mesh, and times each
  // (Stats::stageMs, Stats::variantMs): where a frame's time goes, at the price of a much slower
  // frame. For the render benchmark's breakdown.
  bool profile = false;
  // With profile: also counts the pixels each mesh writes (Stats::meshCosts). The count makes a
  // software renderer's pixels dearer, so the times are the profile's only without it.
  bool countPixels = false;
  // What the window shows the moment the renderer starts, before any shader is built: the water.
  Color firstPicture{0.0f, 190.0f / 255.0f, 240.0f / 255.0f, 1.0f};
};

// The stages of a frame, in the order they are drawn (the profile's breakdown).
enum class RenderStage {
  Clear,        // clearing the pictures the cameras draw into
  Opaque,       // opaque meshes, near to far
  Backdrop,     // the water behind them
  Transparent,  // see-through and additive meshes, far to near
  Particles,
  Lines,
  Copy,         // the cameras' picture stretched over the window, the kept frame shown
  Interface,    // canvases and the GUI pass's textures
  Present,      // handing the picture to the window system
  Count
};
// The stage's name as the benchmark prints it ("opaque meshes").
const char* renderStageName(RenderStage stage);
// A mesh shader variant's features as words ("lit fog caustics 1 spot").
std::string meshVariantName(unsigned features);

// The scene scale that keeps a software renderer's cameras to about 640 x 360 pixels' worth of
// work (1 for windows no larger than that).
float softwareSceneScale(int width, int height);

// An RGB picture read back from the renderer, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  // The pixel at (x, y) from the top left; black outside.
  void at(int x, int y, uint8_t out[3]) const;
};

// Reads a PNG file's RGB (for tests and tools that check saved frames); false with a reason.
bool loadPng(const std::string& path, Screenshot& out, std::string& error);
// Writes a picture as a PNG file; false with a reason.
bool savePng(const Screenshot& shot, const std::string& path, std::string& error);

class GlRenderer final : public WorldSystem {
 public:
  // Needs the window's context current. If the shaders cannot be built (a broken driver), every
  // frame logs nothing further and draws only the clear colour; `ready()` says which.
  GlRenderer(World& world, GlWindow& window, RendererOptions options = {});
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ready() const;
  // Whether OpenGL is drawn by the processor (Mesa's llvmpipe or softpipe) rather than a card.
  bool softwareRenderer() const;
  // The pictures that generated assets carry only by name are made by this, on first use.
  void setNamedTextures(std::function<std::shared_ptr<const Texture>(const std::string& name)> provider);
  RendererOptions& options();

  // Draws the frame (the world calls it in its rendering stage).
  void onRender(World& world) override;
  // Draws the world as it is now without stepping it, for a picture of a state that was set by
  // hand; presents it like a frame (later, with showLater).
  void drawNow() { onRender(world_); }

  // Waits until the card has drawn everything asked of it so far (for benchmarks' clocks).
  void finish() const;
  // Shows the frame drawn last if it is not shown yet (RendererOptions::showLater); else nothing.
  void showPending();
  // Whether a drawn frame waits to be shown.
  bool framePending() const;
  // How many frames have been drawn so far.
  int64_t framesDrawn() const;

  // The last frame drawn; empty unless frames are kept (keepLastFrame).
  Screenshot readLastFrame() const;
  // Saves the last frame as a PNG file; false with a reason in `error` when it cannot.
  bool saveLastFrame(const std::string& path, std::string& error) const;

  // Counts of the last frame, for benchmarks and tests.
  struct Stats {
    int cameras = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int particles = 0;
    int lines = 0;
    int uiQuads = 0;
    int textsDrawn = 0;
    // Window pixels an opaque panel of the interface covers, left out of everything drawn under it.
    int64_t pixelsCovered = 0;
    // Black shades over the whole window that the copy of the 3D view and the pieces under them
    // took over, instead of blending every pixel once more.
    int shadesFolded = 0;
    // Spent in the rendering stage on the CPU, showing included (with showLater: showing the frame
    // before, at the start).
    double milliseconds = 0;
    // With RendererOptions::profile: the time each stage took, drawing finished, and each mesh
    // variant's share of the mesh stages (by its features, see meshVariantName).
    double stageMs[static_cast<int>(RenderStage::Count)] = {};
    std::vector<std::pair<unsigned, double>> variantMs;
    // With RendererOptions::profile: each mesh's time, and with countPixels the pixels it wrote
    // (those that passed the depth test), by its object's name and its variant, summed over the
    // frame's draws.
    struct MeshCost {
      std::string name;
      unsigned features = 0;
      double ms = 0;
      int64_t pixels = 0;
      int draws = 0;
    };
    std::vector<MeshCost> meshCosts;
    int64_t backdropPixels = 0;  // likewise the water backdrop's pixels
    // The rows the first camera's water backdrop was painted over (those in which it may show
    // past the sea bed and the surface), -1 for none painted.
    int backdropRows = -1;
  };
  const Stats& stats() const;
  // How many mesh shader variants have been built (or tried) so far.
  int meshVariantsBuilt() const;
  // Each mesh variant built so far, by its features, with its GL program's name.
  std::vector<std::pair<unsigned, unsigned>> meshPrograms() const;

 private:
  struct Impl;
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ds
