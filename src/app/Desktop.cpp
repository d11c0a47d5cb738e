#include "app/Desktop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/DesktopServices.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"

namespace ds::app {

namespace {

using Clock = std::chrono::steady_clock;

bool endsWithPng(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

}  // namespace

Desktop::~Desktop() = default;

std::unique_ptr<Desktop> Desktop::open(const Options& options, std::string& error) {
  WindowOptions w;
  w.width = options.width;
  w.height = options.height;
  w.fullscreen = options.fullscreen;
  // The driver steps frames as fast as it is asked; only play waits for the display.
  w.vsync = options.vsync && !options.driver;
  // The window's picture needs depth only when the cameras draw straight into it: at the whole
  // size asked for by hand, without the driver's kept frames. Otherwise they draw into the
  // renderer's own picture, and a software renderer saves the window-sized depth buffer.
  w.depthBuffer = options.renderScale >= 1 && !options.driver;
  std::unique_ptr<Desktop> desktop(new Desktop());
  desktop->window_ = GlWindow::open(w, error);
  if (!desktop->window_) return nullptr;
  return desktop;
}

bool Desktop::attach(Game& game, std::string& error) {
  game_ = &game;
  World& world = game.world();
  RendererOptions drawing;
  drawing.keepLastFrame = game.options().driver;  // the driver saves frames; play only shows them
  drawing.sceneScale = game.options().renderScale;
  renderer_ = &world.addSystem(std::make_unique<GlRenderer>(world, *window_, drawing));
  if (!renderer_->ready()) {
    error = "the renderer's shaders did not build on " + window_->glRenderer();
    return false;
  }
  input_ = std::make_unique<DesktopInput>(world, game.input());
  if (!game.options().driver) world.addSystem(std::make_unique<DesktopApplicationServices>(world));
  return true;
}

void Desktop::pump() {
  events_.clear();
  window_->poll(events_);
  for (const WindowEvent& e : events_)
    if (input_->handle(e) == DesktopInput::Request::ToggleFullscreen) window_->toggleFullscreen();
}

int Desktop::run() {
  World& world = game_->world();
  const Options& options = game_->options();
  if (!world.loadNow(options.scene)) return 2;
  // The cap keeps a display without vsync (or one faster than the cap) from spinning.
  const int cap = options.fpsCap;
  const bool capNeeded = cap > 0 && (!window_->vsync() || window_->refreshRate() == 0 || window_->refreshRate() > cap);
  const auto period = cap > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap))
                              : Clock::duration::zero();
  Clock::time_point last = Clock::now();
  Clock::time_point deadline = last;
  while (!world.quitRequested()) {
    pump();
    if (input_->minimized()) {
      // Paused: the pause notification goes out with one more frame, then nothing is drawn.
      if (pausedFrameDone_) {
        window_->waitForEvent(100);
        continue;
      }
      pausedFrameDone_ = true;
    } else {
      pausedFrameDone_ = false;
    }
    const Clock::time_point now = Clock::now();
    world.step(std::chrono::duration<double>(now - last).count());
    last = now;
    if (capNeeded) {
      deadline += period;
      const Clock::time_point after = Clock::now();
      if (deadline > after) std::this_thread::sleep_until(deadline);
      else deadline = after;  // behind: start counting again rather than rushing to catch up
    }
  }
  return 0;
}

void Desktop::addDriverCommands(Driver& driver) {
  driver.setBeforeStep([this] { pump(); });

  driver.add("screenshot", [this](const Value& c) {
    const std::string path = member<std::string>(c, "path");
    if (!endsWithPng(path)) throw CommandError("\"path\" must name a .png file");
    const Screenshot shot = renderer_->readLastFrame();
    if (shot.width == 0) throw CommandError("no frame has been drawn yet: step first");
    std::string error;
    if (!savePng(shot, path, error)) throw CommandError(error);
    return Value{{"path", path}, {"width", shot.width}, {"height", shot.height}};
  });

  driver.add("window", [this](const Value&) {
    int x = 0, y = 0;
    window_->position(x, y);
    return Value{{"width", window_->width()},
                 {"height", window_->height()},
                 {"x", x},
                 {"y", y},
                 {"xid", window_->nativeId()},
                 {"fullscreen", window_->fullscreen()},
                 {"vsync", window_->vsync()},
                 {"renderer", window_->glRenderer()}};
  });
}

}  // namespace ds::app
