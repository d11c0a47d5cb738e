// Where the window was when the last run ended, kept in the settings store under keys of their
// own ("window/..."), so that the next run opens it there.
#pragma once

#include <optional>

namespace ds {
class Log;
class SettingsStore;
}  // namespace ds

namespace ds::app {

struct WindowPlacement {
  int width = 0;   // in the desktop's points
  int height = 0;
  int x = 0;       // the top left corner on the desktop
  int y = 0;
};

// The remembered placement, or nothing when there is none or it makes no sense (a size below
// 64 or above 16384 points, a corner beyond +-65536), which is logged once.
std::optional<WindowPlacement> readPlacement(const SettingsStore& store, Log& log);
void writePlacement(SettingsStore& store, const WindowPlacement& placement);

}  // namespace ds::app
