// deepscope: the desktop game, the headless runner and the driver.
#include <CLI/CLI.hpp>

#include <cstdlib>  // Required for: std::getenv(), setenv()
#include <iostream>
#include <memory>

#include "app/Driver.h"
#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "scenes/GameScenes.h"
#ifdef DS_HAS_WINDOW
#include "app/Desktop.h"
#endif

namespace {

// Splits at the first 'x': "1280x720" gives 1280 and 720. std::stoi throws when a part has no
// leading number or does not fit an int, and both cases return false. The range test comes last,
// after width and height are written, so on false the caller must not use them.
bool parseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    width = std::stoi(text.substr(0, x));
    height = std::stoi(text.substr(x + 1));
  } catch (const std::exception&) {
    return false;
  }
  return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

#ifdef DS_HAS_WINDOW
// A variable that is set but empty counts as not set.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Which display the window goes to, or an empty answer with the reason. With only an X display,
// SDL is told to use X alone, so that a dead X server gives one clear line rather than the noise
// of other video systems tried after it.
bool chooseDisplay(std::string& error) {
  // The order matters: an explicit driver choice wins over everything, and Wayland is looked at
  // before X, so x11 is forced only when DISPLAY is the sole thing found.
  if (set("SDL_VIDEODRIVER")) return true;  // asked for by name (offscreen, for one)
  if (set("WAYLAND_DISPLAY")) return true;
  if (set("DISPLAY")) {
    // The final 0 tells setenv not to overwrite a value already in the environment.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return true;
  }
  error = "no display found (DISPLAY is not set); run `deepscope --headless` to play without a window";
  return false;
}

// The error text comes from whichever step failed, the display check or the opening itself;
// opening is not tried without a display. Returns null after printing the reason, so callers only
// have to exit.
std::unique_ptr<ds::app::Desktop> openWindow(const ds::app::Options& options) {
  std::string error;
  std::unique_ptr<ds::app::Desktop> desktop;
  if (chooseDisplay(error)) desktop = ds::app::Desktop::open(options, error);
  if (!desktop) std::cerr << "deepscope: " << error << '\n';
  return desktop;
}

// The second half of the window's start: the window opens before the game exists and is joined to
// it here. On false the reason is already printed.
bool attachWindow(ds::app::Desktop& desktop, ds::app::Game& game) {
  std::string error;
  if (desktop.attach(game, error)) return true;
  std::cerr << "deepscope: " << error << '\n';
  return false;
}
#endif

#ifndef DS_HAS_WINDOW
constexpr const char* kNoWindow = "deepscope: this build has no window (built with DS_WINDOW=OFF); run "
                                  "`deepscope --headless` or `deepscope --driver`\n";
#endif

}  // namespace

// Parses the options, then picks one mode: the driver first, then headless, then the window, so
// --driver wins when --headless is given too. A bad size or a window that cannot be had exits with
// 2.
int main(int argc, char** argv) {
  ds::app::Options options;
  std::string size = "1280x720";
  std::string dataDir;
  CLI::App cli{"deepscope: shoot sharks through a rifle scope, under the sea"};
  cli.add_flag("--headless", options.headless, "Run with no window at a fixed frame time, then print a summary");
  cli.add_flag("--driver", options.driver, "Read one JSON command per line on stdin, answer one per line");
  cli.add_flag("--window", options.window, "With --driver: draw every stepped frame in a real window");
  cli.add_flag("--fullscreen", options.fullscreen, "Open the window full screen (F11 switches)");
  // The leading '!' makes this a negated flag in CLI11: giving --no-vsync sets options.vsync to
  // false.
  cli.add_flag("!--no-vsync", options.vsync, "Do not wait for the display between frames");
  cli.add_option("--fps-cap", options.fpsCap, "At most this many frames a second in the window; 0: no cap")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--render-scale", options.renderScale,
                 "The 3D view's share of the window's size, 0.25 to 1 (the interface stays sharp); by default 1, "
                 "or less on a software renderer")
      ->check(CLI::Range(0.25f, 1.0f));
  cli.add_option("--seed", options.seed, "Seed of the run's random generator");
  cli.add_option("--frames", options.frames, "Headless: frames to run")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", options.scene, "Build index of the first scene (0 menu, 1 Hunt, 2 Survive)")
      ->check(CLI::Range(0, 2));
  CLI::Option* sizeOption = cli.add_option("--size", size, "Screen size in pixels, WIDTHxHEIGHT (the window: its size from the last run)");
  cli.add_option("--data-dir", dataDir, "Folder for the settings store and caches");
  cli.add_option("--content", options.contentUrl,
                 "Base address of the promotion server (https, or http on this machine), e.g. the local "
                 "content server's");
  cli.add_option("--ads", options.ads,
                 "The ad network: house (our own promotion ads; the window's default), fake (scripted by the "
                 "driver; the default without a window) or none")
      ->check(CLI::IsMember({"house", "fake", "none"}));
  // The macro returns from main by itself, on a parse error and also after printing --help, so
  // nothing below runs in those cases.
  CLI11_PARSE(cli, argc, argv);

  if (!parseSize(size, options.width, options.height)) {
    std::cerr << "deepscope: --size wants WIDTHxHEIGHT, for example 1280x720\n";
    return 2;
  }
  // Counted on the option because the text cannot tell: an explicit "--size 1280x720" equals the
  // default, yet must still override the remembered size.
  options.sizeGiven = sizeOption->count() > 0;
  options.dataDir = dataDir;

  if (options.driver) {
#ifdef DS_HAS_WINDOW
    // Declared before the game so that it is destroyed after it; locals go in reverse order.
    // Opening it first also means that a missing display ends the run before a Game is built.
    std::unique_ptr<ds::app::Desktop> desktop;
    if (options.window && !(desktop = openWindow(options))) return 2;
    ds::app::Game game(options);
    ds::app::Driver driver(game);
    if (desktop) {
      if (!attachWindow(*desktop, game)) return 2;
      // The window's own commands are added before run starts reading stdin, so even the first
      // line can use them.
      desktop->addDriverCommands(driver);
    }
#else
    ds::app::Game game(options);
    ds::app::Driver driver(game);
    if (options.window) {
      std::cerr << kNoWindow;
      return 2;
    }
#endif
    driver.run(std::cin, std::cout);
    return 0;
  }
  if (options.headless) {
    ds::app::Game game(options);
    return ds::app::runHeadless(game, std::cout);
  }
#ifdef DS_HAS_WINDOW
  // Same order as in the driver branch: window, game, attach. The exit code is then the one
  // desktop->run returns.
  std::unique_ptr<ds::app::Desktop> desktop = openWindow(options);
  if (!desktop) return 2;
  ds::app::Game game(options);
  if (!attachWindow(*desktop, game)) return 2;
  return desktop->run();
#else
  std::cerr << kNoWindow;
  return 2;
#endif
}
