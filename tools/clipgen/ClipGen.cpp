// Renders the game's built-in promotion clip, the video the revive offer shows when there is no
// catalogue or no internet, so that no video is kept in the repository.
//
//   ds_clipgen OUTPUT_FILE [WIDTH HEIGHT FPS FRAMES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClipRender.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: ds_clipgen OUTPUT_FILE [WIDTH HEIGHT FPS FRAMES]\n");
    return 2;
  }
  ds::tools::ClipFormat clip;
  if (argc == 6) {
    clip.width = std::atoi(argv[2]);
    clip.height = std::atoi(argv[3]);
    clip.fps = std::atoi(argv[4]);
    clip.frames = std::atoi(argv[5]);
    if (clip.width < 16 || clip.height < 16 || clip.width % 2 || clip.height % 2 || clip.fps < 1 || clip.frames < 1) {
      std::fprintf(stderr, "ds_clipgen: even sizes of 16 or more, a positive rate and frame count\n");
      return 2;
    }
  }
  std::string error;
  if (!ds::tools::encodeClip(argv[1], clip, error)) {
    std::fprintf(stderr, "ds_clipgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
