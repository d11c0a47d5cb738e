// The game in a desktop window: the SDL2 window with its OpenGL 3.3 renderer plugged into the
// game's world, the window's events fed to the game before every frame, and the frame loop with
// vsync and a frame-rate cap. The driver can run with it too (`--driver --window`), to take
// screenshots of real frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopInput.h"
#include "app/Options.h"

namespace ds {
class GlRenderer;
class GlWindow;
}  // namespace ds

namespace ds::app {

class Driver;
class Game;

// How the frame loop meets time: the steady clock and real sleeps in play, a test's own script
// in tests.
class FramePacer {
 public:
  virtual ~FramePacer() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // Sleeps until `when` (the frame-rate cap).
  virtual void sleepUntil(std::chrono::steady_clock::time_point when) = 0;
  // Waits up to `milliseconds` for the window's next event (while minimized, instead of drawing).
  virtual void waitForEvent(int milliseconds) = 0;
};

class Desktop {
 public:
  // Opens the window at the options' screen size, before the game exists, so that a missing
  // display or OpenGL 3.3 is the first and only thing said: nullptr with a one-line `error`.
  static std::unique_ptr<Desktop> open(const Options& options, std::string& error);
  // Adds the renderer to the game's world and starts taking the window's events for it; false
  // with a one-line `error` when the renderer cannot draw on this display.
  bool attach(Game& game, std::string& error);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Hands the window's events since the last call to the game (applied by the next frame).
  void pump();
  // Loads the options' scene and plays frames until the game or the window asks to quit; answers
  // the process's exit status. The window's placement is remembered for the next run. Each frame
  // is shown at the start of the next one's drawing; before the loop sleeps or waits, and when it
  // ends, the frame drawn last is shown first.
  int run();
  int run(FramePacer& pacer);
  // The driver's commands that need the window (screenshot, window), and window events before
  // every stepped frame.
  void addDriverCommands(Driver& driver);

  GlWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }

 private:
  Desktop() = default;
  // The window follows the player's options (fullscreen, the 3D view's scale) whenever they change.
  void applyOptions();
  // The cursor hides, and the window keeps the mouse, while the left button aims in play.
  void applyCursor();
  void restorePlacement();
  void rememberPlacement();

  Game* game_ = nullptr;
  std::unique_ptr<GlWindow> window_;
  GlRenderer* renderer_ = nullptr;  // owned by the world, as every engine system is
  std::unique_ptr<DesktopInput> input_;
  std::vector<WindowEvent> events_;
  bool pausedFrameDone_ = false;
  uint64_t appliedOptions_ = 0;
  bool cursorHidden_ = false;
};

}  // namespace ds::app
