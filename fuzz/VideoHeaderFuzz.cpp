// A promotion video's stream as downloaded: opened by the streamed address's rules, its first
// pictures decoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/VideoPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ds::VideoBytesResult r = ds::decodeVideoBytes(std::span<const uint8_t>(data, size), 2, 64, 36);
  if (r.frames == 0 && r.error.empty()) __builtin_trap();  // no picture and no reason
  return 0;
}
