// The icon bundle as downloaded: opened from bytes, every entry read and decoded as a sprite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/IconBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Caps lowered from the game's so that a run spends its time on structure, not on inflating.
  ds::BundleLimits limits;
  limits.maxEntries = 64;
  limits.maxEntryBytes = 1u << 20;
  limits.maxTotalBytes = 4u << 20;
  std::string error;
  std::unique_ptr<ds::IconBundle> bundle = ds::IconBundle::fromBytes(std::vector<uint8_t>(data, data + size), error, limits);
  if (!bundle) return 0;
  for (const std::string& name : bundle->names()) {
    std::string readError;
    const auto bytes = bundle->read(name, readError);
    if (!bytes && readError.empty()) __builtin_trap();  // a refusal always says why
    (void)bundle->sprite(name);
  }
  return 0;
}
