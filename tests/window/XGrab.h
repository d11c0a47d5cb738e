// Reads back what an X server shows of a window, as a screen grab would: for the tests that check
// the game as a player sees it. Kept apart from the tests because the X headers' macros clash with
// other libraries' names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/render/gl/GlRenderer.h"

namespace ds::test {

// The mapped top-level window of exactly width x height on `display` (the tests' X server has no
// window manager, so the game's own window is a child of the root), read into `out`; false when
// there is no such window or it cannot be read.
bool grabWindowOfSize(const std::string& display, int width, int height, Screenshot& out);
// The window with this X id on `display`, width x height from its top left corner, read into `out`.
bool grabWindow(const std::string& display, uint64_t window, int width, int height, Screenshot& out);

}  // namespace ds::test
