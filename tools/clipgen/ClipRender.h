// Short underwater loops for the promotion video player, drawn frame by frame and encoded with
// the FFmpeg libraries (MPEG-4 part 2 in an MP4 file, index at the front so that it streams). The
// picture follows the game's look: the sea's fog blue darkening toward a sandy floor, caustics
// moving over the sand, light shafts, a slate-blue shark crossing, bubbles rising. Every motion
// is periodic over the clip's length, so the clip loops without a jump.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ds::tools {

// What tells one game's video from another's: the shark's colour, how many cross, the seed of
// the bubbles.
struct ClipLook {
  uint32_t seed = 1;
  uint8_t shark[3] = {92, 110, 130};  // slate blue-grey back
  int sharks = 1;
};

struct ClipFormat {
  int width = 640;
  int height = 360;
  int fps = 30;
  int frames = 60;
  ClipLook look;
};

// The look of game number `index` of the generated catalogue.
ClipLook lookFor(int index);

// Frame `frame` of the clip, width * height * 4 bytes R, G, B, A, top row first.
void renderFrame(const ClipFormat& clip, int frame, std::vector<uint8_t>& rgba);

// Writes the whole clip to `path`; false with the reason in `error` when the encoder fails.
bool encodeClip(const std::filesystem::path& path, const ClipFormat& clip, std::string& error);

}  // namespace ds::tools
