#include "app/Desktop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/DesktopServices.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "app/WindowPlacement.h"
#include "frontend/GameOptions.h"
#include "platform/core/Heap.h"
#include "platform/core/SceneObject.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"

namespace ds::app {

namespace {

using Clock = std::chrono::steady_clock;

class SteadyPacer final : public FramePacer {
 public:
  explicit SteadyPacer(GlWindow& window) : window_(window) {}
  Clock::time_point now() override { return Clock::now(); }
  void sleepUntil(Clock::time_point when) override { std::this_thread::sleep_until(when); }
  void waitForEvent(int milliseconds) override { window_.waitForEvent(milliseconds); }

 private:
  GlWindow& window_;
};

bool endsWithPng(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

}  // namespace

Desktop::~Desktop() = default;

std::unique_ptr<Desktop> Desktop::open(const Options& options, std::string& error) {
  settleHeap();  // before the driver and the sound device make their first blocks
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
  // The water shows at once, while the game is set up and the renderer's shaders are built.
  const Color water = RendererOptions{}.firstPicture;
  desktop->window_->showPlain(water.r, water.g, water.b);
  return desktop;
}

bool Desktop::attach(Game& game, std::string& error) {
  game_ = &game;
  World& world = game.world();
  RendererOptions drawing;
  drawing.keepLastFrame = game.options().driver;  // the driver saves frames; play only shows them
  // In play the next frame's update runs while the drawing threads finish this one; the driver
  // shows every frame it steps before it answers.
  drawing.showLater = !game.options().driver;
  drawing.sceneScale = game.options().renderScale;
  renderer_ = &world.addSystem(std::make_unique<GlRenderer>(world, *window_, drawing));
  if (!renderer_->ready()) {
    error = "the renderer's shaders did not build on " + window_->glRenderer();
    return false;
  }
  input_ = std::make_unique<DesktopInput>(world, game.input());
  if (!game.options().driver) world.addSystem(std::make_unique<DesktopApplicationServices>(world));
  // A mapping file in the data folder teaches the game pads that SDL's own database lacks.
  const std::filesystem::path mappings = game.options().dataDir / "gamecontrollerdb.txt";
  std::error_code ignored;
  if (std::filesystem::exists(mappings, ignored) && window_->addPadMappings(mappings.string()) < 0)
    game.log().engine("desktop: cannot read the game pad mappings in " + mappings.string());
  if (!game.options().driver) restorePlacement();
  applyOptions();
  return true;
}

void Desktop::pump() {
  events_.clear();
  window_->poll(events_);
  for (const WindowEvent& e : events_)
    if (input_->handle(e) == DesktopInput::Request::ToggleFullscreen) {
      // F11 changes the option, as the options panel does; the window follows below.
      if (GameOptions* options = GameOptions::of(game_->world()))
        options->set(Option::Fullscreen, window_->fullscreen() ? 0 : 1);
      else
        window_->toggleFullscreen();
    }
  applyOptions();
  applyCursor();
}

void Desktop::applyOptions() {
  const GameOptions* options = GameOptions::of(game_->world());
  if (!options || options->revision() == appliedOptions_) return;
  appliedOptions_ = options->revision();
  const bool fullscreen = options->get(Option::Fullscreen) != 0;
  if (fullscreen != window_->fullscreen()) {
    renderer_->showPending();  // drawn for the window as it was
    window_->setFullscreen(fullscreen);
  }
  // The command line's exact share holds until the player picks another.
  const float flag = game_->options().renderScale;
  renderer_->options().sceneScale = options->overridden(Option::RenderScale) && flag > 0 ? flag : options->renderScale();
}

void Desktop::applyCursor() {
  const bool hide = input_->aiming();
  if (hide == cursorHidden_) return;
  cursorHidden_ = hide;
  window_->setCursorVisible(!hide);
  window_->setMouseCapture(hide);
}

// The remembered size holds unless the command line gave one; the place only while it is still
// on a display (a monitor may have gone since).
void Desktop::restorePlacement() {
  const std::optional<WindowPlacement> p = readPlacement(game_->prefs(), game_->log());
  if (!p || window_->fullscreen()) return;
  int width = 0, height = 0;
  window_->size(width, height);
  if (!game_->options().sizeGiven) {
    width = p->width;
    height = p->height;
  }
  int x = 0, y = 0;
  window_->position(x, y);
  if (window_->onSomeDisplay(p->x, p->y, width, height)) {
    x = p->x;
    y = p->y;
  }
  window_->place(width, height, x, y);
}

// A full screen says nothing about the window's own size: the last windowed placement stays.
void Desktop::rememberPlacement() {
  if (window_->fullscreen()) return;
  WindowPlacement p;
  window_->size(p.width, p.height);
  window_->position(p.x, p.y);
  writePlacement(game_->prefs(), p);
  game_->prefs().flush();
}

int Desktop::run() {
  SteadyPacer pacer(*window_);
  return run(pacer);
}

int Desktop::run(FramePacer& pacer) {
  World& world = game_->world();
  const Options& options = game_->options();
  if (!world.loadNow(options.scene)) return 2;
  // The cap keeps a display without vsync (or one faster than the cap) from spinning.
  const int cap = options.fpsCap;
  const bool capNeeded = cap > 0 && (!window_->vsync() || window_->refreshRate() == 0 || window_->refreshRate() > cap);
  const auto period = cap > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap))
                              : Clock::duration::zero();
  Clock::time_point last = pacer.now();
  Clock::time_point deadline = last;
  while (!world.quitRequested()) {
    pump();
    if (input_->minimized()) {
      // Paused: the pause notification goes out with one more frame, then nothing is drawn.
      if (pausedFrameDone_) {
        renderer_->showPending();
        pacer.waitForEvent(100);
        continue;
      }
      pausedFrameDone_ = true;
    } else {
      pausedFrameDone_ = false;
    }
    const Clock::time_point now = pacer.now();
    world.step(std::chrono::duration<double>(now - last).count());
    last = now;
    if (capNeeded) {
      deadline += period;
      const Clock::time_point after = pacer.now();
      if (deadline > after) {
        renderer_->showPending();
        pacer.sleepUntil(deadline);
      } else {
        deadline = after;  // behind: start counting again rather than rushing to catch up
      }
    }
  }
  renderer_->showPending();
  rememberPlacement();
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
                 {"renderer", window_->glRenderer()},
                 {"sceneScale", renderer_->options().sceneScale},
                 {"cursorHidden", cursorHidden_}};
  });

  // The game pads and where their focus is.
  driver.add("gamepad", [this](const Value&) {
    const SceneObject* focus = input_->focused();
    return Value{{"pads", input_->pads()},
                 {"windowPads", window_->padCount()},
                 {"inPlay", input_->inPlay()},
                 {"focus", focus ? Value(focus->name()) : Value()}};
  });
}

}  // namespace ds::app
