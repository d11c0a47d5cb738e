// What the command line chose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ds::app {

struct Options {
  bool headless = false;
  bool driver = false;
  bool window = false;            // with the driver: draw the stepped frames in a real window
  bool fullscreen = false;        // the window fills the screen (F11 switches)
  bool vsync = true;              // the window waits for the display between frames
  int fpsCap = 60;                // the window plays at most this many frames a second; 0: no cap
  float renderScale = 0;          // the cameras' share of the window's size; 0: the renderer chooses
  uint64_t seed = 1;
  int frames = 600;               // headless: frames to run
  double frameSeconds = 1.0 / 60;  // headless: the fixed frame time
  int scene = 0;                  // the scene the run opens with
  int width = 1280;               // the screen, in pixels
  int height = 720;
  bool sizeGiven = false;         // --size was given: the window does not take its remembered size
  std::filesystem::path dataDir;  // empty: the user's persistent data folder
  std::string contentUrl;         // empty: the configured promotion server
  std::string ads;                // the ad network: house, fake or none; empty: house in a window, else fake
};

// The user's persistent data folder: $XDG_DATA_HOME/deepscope, else ~/.local/share/deepscope,
// else ./deepscope-data when neither is known.
std::filesystem::path defaultDataDir();

}  // namespace ds::app
