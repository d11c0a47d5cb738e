// The desktop window with its OpenGL 3.3 core context, over SDL2. Only the desktop app and the
// window tests make one; headless runs never link this folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/WindowEvent.h"

struct SDL_Window;

namespace ds {

struct WindowOptions {
  std::string title = "deepscope";
  int width = 1280;   // the drawing area, in pixels
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  // A depth buffer for the window's own picture. Without one the renderer draws the cameras into
  // a picture of its own (with depth) and copies it over: the same picture, and a software
  // renderer is spared a window-sized depth buffer it would otherwise clear and keep.
  bool depthBuffer = true;
};

class GlWindow {
 public:
  // Opens the window and makes its context current. On failure (no display, no OpenGL 3.3)
  // answers nullptr and puts a one-line reason in `error`. Without a display SDL would quietly
  // draw off screen; that happens only when SDL_VIDEODRIVER=offscreen asks for it.
  static std::unique_ptr<GlWindow> open(const WindowOptions& options, std::string& error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The drawing area in pixels now (it follows resizes and fullscreen).
  int width() const;
  int height() const;
  // Shows what was drawn since the last swap.
  void swap();
  // Fills the window with one colour and shows it (a first picture before anything is drawn).
  void showPlain(float r, float g, float b);
  // When the window first showed a picture (the first swap); the clock's epoch until then.
  std::chrono::steady_clock::time_point firstShown() const { return firstShown_; }
  // How many pictures the window has shown (swaps), the first plain one included.
  int64_t picturesShown() const { return picturesShown_; }
  // Full screen on the window's display, or back to the size and place the window had before.
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }
  // Whether the window's picture has a depth buffer (the cameras can draw straight into it).
  bool depthBuffer() const { return depthBuffer_; }
  // The display's refresh rate in frames per second, 0 when it does not say.
  int refreshRate() const;
  // Takes every event the window got since the last call, in order, into `out` (appended).
  void poll(std::vector<WindowEvent>& out);
  // Adds the game pad mappings of a file in the mapping database's format (SDL's own database and
  // the SDL_GAMECONTROLLERCONFIG variable always count); answers how many, -1 when unreadable.
  int addPadMappings(const std::string& path);
  // The game pads plugged in now.
  int padCount() const { return static_cast<int>(pads_.size()); }
  // Shows or hides the mouse cursor over the window.
  void setCursorVisible(bool visible);
  // Keeps the mouse's events coming while a button is held outside the window (or lets go).
  void setMouseCapture(bool on);
  // Puts the window's drawing area at this size and its top left corner at (x, y) on the desktop.
  void place(int width, int height, int x, int y);
  // The window's size in the desktop's points (not its drawing pixels), as place() takes it.
  void size(int& width, int& height) const;
  // Whether (x, y) .. (x + width, y + height) lies mostly on one of the displays now attached.
  bool onSomeDisplay(int x, int y, int width, int height) const;
  // Waits up to `milliseconds` for an event (while minimized, instead of drawing).
  void waitForEvent(int milliseconds);

  // The window's id in SDL's events.
  uint32_t id() const;
  // The X11 window id, 0 on another video system.
  uint64_t nativeId() const;
  // Where the window's drawing area sits on the desktop, in pixels.
  void position(int& x, int& y) const;
  SDL_Window* sdl() const { return window_; }
  // The OpenGL renderer's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string glRenderer() const;

 private:
  GlWindow() = default;
  void padAdded(int deviceIndex, std::vector<WindowEvent>& out);
  SDL_Window* window_ = nullptr;
  std::vector<std::pair<int, void*>> pads_;  // (instance id, SDL_GameController*)
  bool padsReady_ = false;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  int windowed_[4] = {0, 0, 0, 0};  // size and place before full screen: width, height, x, y
  bool vsync_ = false;
  bool depthBuffer_ = false;
  std::chrono::steady_clock::time_point firstShown_{};
  int64_t picturesShown_ = 0;
};

}  // namespace ds
