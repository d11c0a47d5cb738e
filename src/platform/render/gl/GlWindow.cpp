/*
 * Opens an SDL window with an OpenGL context and translates SDL's events into WindowEvents. open()
 * acquires the video system, window, context and pad support in that order, and the destructor
 * gives back whatever was reached, which also serves the failures halfway through. Afterwards the
 * caller polls for events, draws and calls swap(). Two units run side by side: window points for
 * size and place, and drawing pixels for width(), height() and the positions in events. Game pads
 * are opened and closed inside poll(), as SDL announces them.
 */
#include "platform/render/gl/GlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>  // Required for: SDL_GetWindowWMInfo(), the X11 window id
#include <epoxy/gl.h>

#include <sched.h>  // Required for: sched_getaffinity(), the processors this process may use

#include <cstdlib>  // Required for: std::getenv(), setenv()
#include <algorithm>
#include <cstring>

namespace ds {

namespace {

// Call this right after the SDL call that failed: SDL_GetError() holds only the latest message,
// and a later call may replace it.
std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool offscreenRequested() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && std::strcmp(driver, "offscreen") == 0;
}

// Works on keycodes, not scancodes, so Key::Z is the key that types z in the user's layout,
// wherever it sits. Keys without a case are still reported, as Other.
Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_z: return Key::Z;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a phone's Back key, as SDL reports it
    case SDLK_F11: return Key::F11;
    default: return Key::Other;
  }
}

// The four face buttons are named by their place on the pad, with A at the bottom as South, rather
// than by the letter printed on them.
PadButton padButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return PadButton::Other;
  }
}

// Sticks come as -32768 .. 32767 with down positive, triggers as 0 .. 32767.
void padAxisOf(Uint8 axis, Sint16 value, WindowEvent& w) {
  // The negative side reaches one step further than the positive one: -32768 / 32767 is just below
  // -1, so it is clamped. The Y axes are then negated to make up positive: a stick pushed fully up
  // gives -32768, v = -1 and an axis of 1.
  const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: w.padAxis = PadAxis::LeftX; w.axis = v; break;
    case SDL_CONTROLLER_AXIS_LEFTY: w.padAxis = PadAxis::LeftY; w.axis = -v; break;
    case SDL_CONTROLLER_AXIS_RIGHTX: w.padAxis = PadAxis::RightX; w.axis = v; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: w.padAxis = PadAxis::RightY; w.axis = -v; break;
    // Triggers have no negative side, so the result is held to 0 .. 1.
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: w.padAxis = PadAxis::LeftTrigger; w.axis = std::max(v, 0.0f); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: w.padAxis = PadAxis::RightTrigger; w.axis = std::max(v, 0.0f); break;
    default: w.padAxis = PadAxis::Other; w.axis = v; break;
  }
}

MouseButton buttonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::Other;
  }
}

// Mesa's software renderer starts one drawing thread per processor of the machine, even when this
// process may run on only a few of them (a CI runner, taskset); the extra threads only fight for
// those few. Unless told otherwise, it gets as many as the process may use.
void sizeSoftwareRenderer() {
  // Must run before the GL context is made, because Mesa reads the variable when its renderer
  // starts. A value already present wins, even an empty one. If the process may use 2 of 16
  // processors, the variable becomes "2"; if the query fails, it stays unset and Mesa chooses for
  // itself.
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int count = CPU_COUNT(&allowed);
  if (count > 0) setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 0);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& options, std::string& error) {
  sizeSoftwareRenderer();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    error = display && *display ? sdlError(("cannot reach the display " + std::string(display)).c_str())
                                : sdlError("no display for the window");
    return nullptr;
  }
  // SDL chose the offscreen driver by itself. No GlWindow exists yet whose destructor would let go
  // of the video system, so it is done by hand here.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0 && !offscreenRequested()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display: DISPLAY is not set or its X server cannot be reached";
    return nullptr;
  }
  // These attributes must be set before the window is created, since SDL picks the window's pixel
  // format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBuffer ? 24 : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // From here on the unique_ptr owns the video system too, so a plain return is enough to clean
  // up. The constructor is private, which rules out std::make_unique.
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
  if (!w->window_) {
    error = sdlError("cannot open a window");
    return nullptr;  // the destructor lets go of the video system
  }
  // Creating the context also makes it current, which the version check and the swap interval
  // below rely on.
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = sdlError("this display offers no OpenGL 3.3 core context");
    return nullptr;
  }
  // epoxy gives the version as major * 10 + minor: 33 is 3.3, and 31 would be reported as "3.1".
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; this display offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  int depthBits = 0;
  // The depth size asked for is only a wish, so what the context really has is read back: a buffer
  // may be missing though requested, or present though not.
  w->depthBuffer_ = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits > 0;
  // vsync_ is true only if it was asked for and the driver accepted it. When it is not wanted, the
  // interval is set to 0 explicitly, because a driver may start with it on.
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  // A refused switch to full screen does not make open() fail; the window just stays windowed.
  if (options.fullscreen) w->setFullscreen(true);
  // Game pads are a bonus: without the subsystem the game plays with mouse and keys. Pads already
  // plugged in arrive as added events in the first poll.
  w->padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return w;
}

// Goes in reverse order of opening: pads before their subsystem, the context before its window,
// the video system last. The checks let it run on a window that open() gave up halfway. Objects
// that free GL resources should be gone before this, while the context still exists.
GlWindow::~GlWindow() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::addPadMappings(const std::string& path) {
  // Without the pad subsystem the file is not even read, and the answer is -1 as for an unreadable
  // one.
  if (!padsReady_) return -1;
  return SDL_GameControllerAddMappingsFromFile(path.c_str());
}

// A device index is only a place in SDL's current list and shifts as devices come and go, so the
// pad is remembered by its instance id, which stays the same while it is plugged in. SDL sends
// button and axis events only for opened pads. The event goes straight into `out`, and only if
// opening worked, so poll() adds nothing more.
void GlWindow::padAdded(int deviceIndex, std::vector<WindowEvent>& out) {
  if (!SDL_IsGameController(deviceIndex)) return;  // a joystick the mapping database does not know
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A pad may be announced twice. Opening it again would raise SDL's reference count, and the
  // single close on removal would not release it.
  for (const auto& [known, pad] : pads_)
    if (known == id) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  pads_.emplace_back(id, pad);
  WindowEvent w;
  w.kind = WindowEvent::Kind::PadAdded;
  w.pad = id;
  out.push_back(w);
}

void GlWindow::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void GlWindow::setMouseCapture(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

void GlWindow::place(int width, int height, int x, int y) {
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, x, y);
}

void GlWindow::size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

// At least half the width and half the height must lie on the same display. On one display of 1920
// x 1080 at (0, 0), a 1280 x 720 window at x = -600 shows 680 columns and passes (1360 >= 1280);
// at x = -700 it shows 580 and fails. A window spread thinly over several displays fails as well.
bool GlWindow::onSomeDisplay(int x, int y, int width, int height) const {
  const SDL_Rect window{x, y, width, height};
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect bounds, common;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (SDL_IntersectRect(&window, &bounds, &common) && 2 * common.w >= width && 2 * common.h >= height) return true;
  }
  return false;
}

// The answer is at least 1, as for height(), so callers can divide by it even when the window has
// no drawing area.
int GlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w > 0 ? w : 1;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h > 0 ? h : 1;
}

void GlWindow::swap() {
  SDL_GL_SwapWindow(window_);
  ++picturesShown_;
  // The epoch stands for "not yet shown", so only the first swap sets the time, after the picture
  // was handed over.
  if (firstShown_ == std::chrono::steady_clock::time_point{}) firstShown_ = std::chrono::steady_clock::now();
}

// Clears whichever framebuffer is bound, and leaves the viewport and clear colour changed for
// later drawing.
void GlWindow::showPlain(float r, float g, float b) {
  glViewport(0, 0, width(), height());
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  swap();
}

// Leaving full screen gives the window back the size and place it had before: a window manager
// does that by itself, but without one (a bare X server) the window would keep the display's size.
void GlWindow::setFullscreen(bool on) {
  // This early return also protects the saved size: a second call with true would overwrite it
  // with that of the full screen window.
  if (on == fullscreen_) return;
  if (on) {
    SDL_GetWindowSize(window_, &windowed_[0], &windowed_[1]);
    SDL_GetWindowPosition(window_, &windowed_[2], &windowed_[3]);
  }
  // If SDL refuses, fullscreen_ keeps its old value, so the next toggle tries the same switch
  // again. The desktop variant covers the display without changing its video mode.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  if (!on && windowed_[0] > 0 && windowed_[1] > 0) place(windowed_[0], windowed_[1], windowed_[2], windowed_[3]);
}

int GlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  // SDL itself uses 0 for an unspecified rate, so a failed query and an unknown rate look the same
  // to the caller.
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void GlWindow::poll(std::vector<WindowEvent>& out) {
  // Mouse positions come in window points; the drawing area may have more pixels (high DPI).
  int pointsW = 1, pointsH = 1;
  // With 1280 points across 2560 pixels, sx is 2 and a click at x = 100 is reported at 200.
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  const float sx = static_cast<float>(width()) / static_cast<float>(pointsW > 0 ? pointsW : 1);
  const float sy = static_cast<float>(height()) / static_cast<float>(pointsH > 0 ? pointsH : 1);
  const auto at = [&](int x, int y) { return Vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    // In this switch `break` leads to the push_back() below, while `continue` drops the event and
    // fetches the next one.
    switch (e.type) {
      case SDL_QUIT:
        w.kind = WindowEvent::Kind::Quit;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id()) continue;
        switch (e.window.event) {
          // SDL sends this for size changes made by the program as well as by the user, unlike
          // SDL_WINDOWEVENT_RESIZED.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            w.kind = WindowEvent::Kind::Resized;
            w.width = width();
            w.height = height();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: w.kind = WindowEvent::Kind::FocusGained; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: w.kind = WindowEvent::Kind::FocusLost; break;
          case SDL_WINDOWEVENT_MINIMIZED: w.kind = WindowEvent::Kind::Minimized; break;
          case SDL_WINDOWEVENT_RESTORED: w.kind = WindowEvent::Kind::Restored; break;
          // Closing the only window usually makes SDL send SDL_QUIT too, so readers of `out`
          // should expect Quit twice.
          case SDL_WINDOWEVENT_CLOSE: w.kind = WindowEvent::Kind::Quit; break;
          default: continue;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) continue;  // a finger, reported below as one
        w.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
        w.button = buttonOf(e.button.button);
        w.position = at(e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        w.kind = WindowEvent::Kind::MouseMove;
        w.position = at(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) continue;
        w.kind = WindowEvent::Kind::Wheel;
        // With reversed ("natural") scrolling SDL flips the sign and says so; undoing it gives the
        // same sign for the same wheel direction on either setting.
        w.wheel = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        w.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        w.key = keyOf(e.key.keysym.sym);
        // A held key sends KeyDown again and again. These are passed on with the flag set, so the
        // receiver can tell them from a fresh press.
        w.repeat = e.key.repeat != 0;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // For an added pad `which` is a device index; in the other pad events it is the instance
        // id, the one stored in pads_.
        padAdded(e.cdevice.which, out);
        continue;
      case SDL_CONTROLLERDEVICEREMOVED: {
        const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const auto& p) { return p.first == e.cdevice.which; });
        // A pad that was not opened had no PadAdded, so it gets no PadRemoved either.
        if (it == pads_.end()) continue;
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
        w.kind = WindowEvent::Kind::PadRemoved;
        w.pad = e.cdevice.which;
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        w.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Kind::PadButtonDown : WindowEvent::Kind::PadButtonUp;
        w.pad = e.cbutton.which;
        w.padButton = padButtonOf(e.cbutton.button);
        break;
      case SDL_CONTROLLERAXISMOTION:
        w.kind = WindowEvent::Kind::PadAxisMoved;
        w.pad = e.caxis.which;
        padAxisOf(e.caxis.axis, e.caxis.value, w);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        w.kind = e.type == SDL_FINGERDOWN   ? WindowEvent::Kind::FingerDown
                 : e.type == SDL_FINGERUP ? WindowEvent::Kind::FingerUp
                                          : WindowEvent::Kind::FingerMove;
        w.finger = static_cast<int64_t>(e.tfinger.fingerId);
        // Fingers come as fractions of the window.
        w.position = Vec2(e.tfinger.x * static_cast<float>(width()), e.tfinger.y * static_cast<float>(height()));
        break;
      default:
        continue;
    }
    out.push_back(w);
  }
}

// With a null pointer SDL leaves the event in the queue, so the next poll() still receives it.
void GlWindow::waitForEvent(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

uint32_t GlWindow::id() const { return SDL_GetWindowID(window_); }

uint64_t GlWindow::nativeId() const {
  SDL_SysWMinfo info;
  // SDL checks this version to know the struct's layout, so it must be filled in before the call.
  // The X11 test below is needed at run time too, as a build with X11 support may run on Wayland.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
  return 0;
}

void GlWindow::position(int& x, int& y) const { SDL_GetWindowPosition(window_, &x, &y); }

// Needs the context current; glGetString() answers null on an error, which must not reach
// std::string.
std::string GlWindow::glRenderer() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "unknown";
}

}  // namespace ds
