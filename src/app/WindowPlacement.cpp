/*
 * Saves the window's size and corner as four integers in the settings store and reads them back.
 * Reading trusts nothing it finds: the four values are used together or not at all.
 */
#include "app/WindowPlacement.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/SettingsStore.h"

namespace ds::app {

namespace {

constexpr const char* kWidth = "window/width";
constexpr const char* kHeight = "window/height";
constexpr const char* kX = "window/x";
constexpr const char* kY = "window/y";

// Both ends are included: 64 and 16384 pass, 63 does not.
bool sizeFits(int v) { return v >= 64 && v <= 16384; }
bool cornerFits(int v) { return v >= -65536 && v <= 65536; }

}  // namespace

std::optional<WindowPlacement> readPlacement(const SettingsStore& store, Log& log) {
  // One missing key discards the other three, without a log line, as on a first run.
  if (!store.hasKey(kWidth) || !store.hasKey(kHeight) || !store.hasKey(kX) || !store.hasKey(kY)) return std::nullopt;
  const WindowPlacement p{store.getInt(kWidth), store.getInt(kHeight), store.getInt(kX), store.getInt(kY)};
  if (!sizeFits(p.width) || !sizeFits(p.height) || !cornerFits(p.x) || !cornerFits(p.y)) {
    log.engine("window: the remembered placement " + std::to_string(p.width) + "x" + std::to_string(p.height) + " at " +
               std::to_string(p.x) + "," + std::to_string(p.y) + " makes no sense; the window opens at its default");
    return std::nullopt;
  }
  return p;
}

void writePlacement(SettingsStore& store, const WindowPlacement& p) {
  // Values are stored unchecked; the range test happens when they are read.
  store.setInt(kWidth, p.width);
  store.setInt(kHeight, p.height);
  store.setInt(kX, p.x);
  store.setInt(kY, p.y);
}

}  // namespace ds::app
