#include "scenes/Assets.h"

#include <cstdlib>  // Required for: std::getenv()

namespace ds::scenes {

namespace {

// The installed assets, found from the running binary's own place.
std::filesystem::path installedAssets() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path dir = self.parent_path() / DS_ASSETS_FROM_BIN;
  return std::filesystem::is_directory(dir / "sounds", error) ? dir.lexically_normal() : std::filesystem::path();
}

}  // namespace

std::filesystem::path assetDir() {
  if (const char* dir = std::getenv("DEEPSCOPE_ASSETS"); dir && *dir) return dir;
  static const std::filesystem::path installed = installedAssets();
  if (!installed.empty()) return installed;
  return DS_ASSET_DIR;
}

}  // namespace ds::scenes
