#include "window/XGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ds::test {

namespace {

// The game's window: the mapped top-level window of the game's size (there is no window manager
// on the test's X server, so the game's own window is a child of the root).
Window windowOfSize(Display* display, int width, int height) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width == width &&
        a.height == height)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// What the X server shows of the window now, as a screen grab would see it.
bool grab(Display* display, Window window, int width, int height, Screenshot& shot) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  shot.width = width;
  shot.height = height;
  shot.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* out = &shot.rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
      out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}

}  // namespace

bool grabWindowOfSize(const std::string& name, int width, int height, Screenshot& out) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  const Window window = windowOfSize(display, width, height);
  const bool ok = window && grab(display, window, width, height, out);
  XCloseDisplay(display);
  return ok;
}

bool grabWindow(const std::string& name, uint64_t window, int width, int height, Screenshot& out) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  // Reading a window that is not on the screen is an X error, which ends the process.
  XWindowAttributes a;
  const bool viewable = window && XGetWindowAttributes(display, static_cast<Window>(window), &a) && a.map_state == IsViewable;
  const bool ok = viewable && grab(display, static_cast<Window>(window), width, height, out);
  XCloseDisplay(display);
  return ok;
}

}  // namespace ds::test
