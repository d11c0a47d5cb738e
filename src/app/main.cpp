// deepscope: the desktop game, the headless runner and the driver.
#include <CLI/CLI.hpp>

#include <cstdlib>  // Required for: std::getenv()
#include <iostream>

#include "app/Driver.h"
#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "scenes/GameScenes.h"

namespace {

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

bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ds::app::Options options;
  std::string size = "1280x720";
  std::string dataDir;
  CLI::App cli{"deepscope: shoot sharks through a rifle scope, under the sea"};
  cli.add_flag("--headless", options.headless, "Run with no window at a fixed frame time, then print a summary");
  cli.add_flag("--driver", options.driver, "Read one JSON command per line on stdin, answer one per line");
  cli.add_option("--seed", options.seed, "Seed of the run's random generator");
  cli.add_option("--frames", options.frames, "Headless: frames to run")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", options.scene, "Build index of the first scene (0 menu, 1 Hunt, 2 Survive)")
      ->check(CLI::Range(0, 2));
  cli.add_option("--size", size, "Screen size in pixels, WIDTHxHEIGHT");
  cli.add_option("--data-dir", dataDir, "Folder for the settings store and caches");
  CLI11_PARSE(cli, argc, argv);

  if (!parseSize(size, options.width, options.height)) {
    std::cerr << "deepscope: --size wants WIDTHxHEIGHT, for example 1280x720\n";
    return 2;
  }
  options.dataDir = dataDir;

  if (options.driver) {
    ds::app::Game game(options);
    ds::app::Driver driver(game);
    driver.run(std::cin, std::cout);
    return 0;
  }
  if (options.headless) {
    ds::app::Game game(options);
    return ds::app::runHeadless(game, std::cout);
  }
  if (!haveDisplay()) {
    std::cerr << "deepscope: no display found (DISPLAY is not set); run `deepscope --headless` to play "
                 "without a window\n";
    return 2;
  }
  std::cerr << "deepscope: this build has no desktop window yet; run `deepscope --headless` or "
               "`deepscope --driver`\n";
  return 2;
}
