// The icon bundle: a zip archive of named pictures, one per promoted game, named by its icon key
// ("reefrunner.png" is the sprite "reefrunner"). It is read from bytes or from a file and queried
// by name; entries are read into memory by name only and never extracted to a path. A bundle
// with too many entries, an entry or a total that inflates past the caps, or an entry name that
// could climb out of a folder ("../x", "/x", "C:x", "a\\b") is refused whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Sprite.h"

namespace ds {

// The file extension of the icon bundle on the server and in the cache.
inline constexpr const char* kIconBundleExtension = ".zip";

struct BundleLimits {
  size_t maxEntries = 256;
  size_t maxEntryBytes = 4u << 20;   // one picture, inflated
  size_t maxTotalBytes = 32u << 20;  // every entry, inflated
  size_t maxArchiveBytes = 32u << 20;
};

class IconBundle {
 public:
  static std::unique_ptr<IconBundle> fromBytes(std::vector<uint8_t> bytes, std::string& error, BundleLimits limits = {});
  static std::unique_ptr<IconBundle> fromFile(const std::filesystem::path& file, std::string& error,
                                              BundleLimits limits = {});
  ~IconBundle();
  IconBundle(const IconBundle&) = delete;
  IconBundle& operator=(const IconBundle&) = delete;

  bool contains(std::string_view name) const { return entries_.count(std::string(name)) > 0; }
  std::vector<std::string> names() const;
  // The entry's bytes as stored (inflated); nothing, with the reason, when missing or broken.
  std::optional<std::vector<uint8_t>> read(std::string_view name, std::string& error) const;
  // The entry decoded as a sprite named `name`, made once and kept; nullptr when missing or broken.
  SpriteRef sprite(std::string_view name) const;

 private:
  IconBundle() = default;
  struct Entry {
    uint64_t index;
    uint64_t size;
  };
  std::vector<uint8_t> bytes_;
  void* archive_ = nullptr;  // libzip's handle over bytes_
  BundleLimits limits_;
  std::map<std::string, Entry, std::less<>> entries_;
  mutable std::map<std::string, SpriteRef, std::less<>> sprites_;
};

}  // namespace ds
