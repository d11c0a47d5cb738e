#include "scenes/Assets.h"

#include <cstdlib>  // Required for: std::getenv()

namespace ds::scenes {

std::filesystem::path assetDir() {
  if (const char* dir = std::getenv("DEEPSCOPE_ASSETS"); dir && *dir) return dir;
  return DS_ASSET_DIR;
}

}  // namespace ds::scenes
