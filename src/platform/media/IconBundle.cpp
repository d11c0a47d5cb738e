/*
 * Opens a zip archive held in memory, checks its directory against the limits, and hands out
 * entries as bytes or decoded sprites. fromFile only loads the bytes and passes them to fromBytes,
 * which does the checking and fills entries_, the map from sprite name to archive index and
 * declared size. After that, read inflates an entry on demand and sprite decodes what read
 * returns, keeping the result in sprites_. The cache is changed from a const method without a
 * lock, so callers on several threads must take turns.
 */
#include "platform/media/IconBundle.h"

#include <zip.h>

#include <fstream>

#include "platform/media/ImageDecode.h"

namespace ds {

namespace {

// A name that could mean another place once joined to a folder.
bool unsafeName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return true;
  size_t start = 0;
  // Walks the parts between slashes, so "a/../b" is refused and "a..b" is not. A name ending in
  // '/' yields one last empty part, which is why start may equal the size.
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

// "icons/reefrunner.png" is the sprite "reefrunner".
std::string spriteName(std::string_view entry) {
  const size_t slash = entry.rfind('/');
  std::string_view file = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
  const size_t dot = file.rfind('.');
  // Only the last extension goes: "ship.v2.png" becomes "ship.v2". A name whose only dot comes
  // first, such as ".icon", stays whole rather than becoming empty.
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

}  // namespace

std::unique_ptr<IconBundle> IconBundle::fromBytes(std::vector<uint8_t> bytes, std::string& error, BundleLimits limits) {
  if (bytes.size() > limits.maxArchiveBytes) return (error = "the bundle is larger than its cap", nullptr);
  std::unique_ptr<IconBundle> bundle(new IconBundle());
  // The bytes move into the bundle before the source is made, because libzip reads from this
  // buffer without copying it. The buffer must stay unchanged for as long as the archive is open.
  bundle->bytes_ = std::move(bytes);
  bundle->limits_ = limits;
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* source = zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &zerr);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr) : nullptr;
  if (!archive) {
    // The text belongs to zerr, so it is copied into `error` before zip_error_fini releases it.
    error = std::string("not a readable zip archive: ") + zip_error_strerror(&zerr);
    // A failed open leaves the source with the caller; a successful one hands it to the archive,
    // which then frees it.
    if (source) zip_source_free(source);
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);
  // From here the bundle owns the archive, so each early return below closes it through the
  // destructor.
  bundle->archive_ = archive;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries)
    return (error = "the bundle has " + std::to_string(count) + " entries; at most " +
                    std::to_string(limits.maxEntries) + " are read",
            nullptr);
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      return (error = "bundle entry " + std::to_string(i) + " cannot be read", nullptr);
    const std::string name = st.name;
    if (unsafeName(name)) return (error = "the bundle has an entry named \"" + name + "\"; refused", nullptr);
    if (!name.empty() && name.back() == '/') continue;  // a folder
    // These are declared sizes, checked without inflating anything; read later holds the entry to
    // the number stored here.
    if (st.size > limits.maxEntryBytes)
      return (error = "bundle entry \"" + name + "\" inflates to " + std::to_string(st.size) + " bytes; at most " +
                      std::to_string(limits.maxEntryBytes),
              nullptr);
    // Each size added has passed the entry cap and the sum is tested at every step, so the 64-bit
    // total cannot wrap before it is refused.
    total += st.size;
    if (total > limits.maxTotalBytes)
      return (error = "the bundle inflates to more than " + std::to_string(limits.maxTotalBytes) + " bytes", nullptr);
    // Folders and extensions are dropped from the key, so "a/x.png" and "b/x.jpg" both become "x"
    // and the later one replaces the earlier. Both still count towards the total.
    bundle->entries_[spriteName(name)] = Entry{static_cast<uint64_t>(i), st.size};
  }
  return bundle;
}

std::unique_ptr<IconBundle> IconBundle::fromFile(const std::filesystem::path& file, std::string& error,
                                                 BundleLimits limits) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return (error = "cannot read " + file.string() + ": " + ec.message(), nullptr);
  // Tested before the buffer is allocated, so an oversized file is never loaded; fromBytes repeats
  // the test for its other callers.
  if (size > limits.maxArchiveBytes) return (error = file.string() + " is larger than the bundle cap", nullptr);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return (error = "cannot read " + file.string(), nullptr);
  return fromBytes(std::move(bytes), error, limits);
}

IconBundle::~IconBundle() {
  // Discarding closes the archive without writing anything back. It runs before the members are
  // destroyed, so bytes_ is still there while libzip lets go of it.
  if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

std::vector<std::string> IconBundle::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

std::optional<std::vector<uint8_t>> IconBundle::read(std::string_view name, std::string& error) const {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return (error = "no entry \"" + std::string(name) + "\" in the bundle", std::nullopt);
  zip_file_t* file = zip_fopen_index(static_cast<zip_t*>(archive_), it->second.index, 0);
  if (!file) return (error = "cannot open bundle entry \"" + std::string(name) + "\"", std::nullopt);
  // Read one byte more than declared: an entry that inflates past its declared size is refused.
  std::vector<uint8_t> out(static_cast<size_t>(it->second.size) + 1);
  size_t got = 0;
  while (got < out.size()) {
    const zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
    if (n < 0) {
      zip_fclose(file);
      return (error = "bundle entry \"" + std::string(name) + "\" is corrupt", std::nullopt);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  zip_fclose(file);
  // For a declared size of 10 the buffer holds 11: an entry that ends after 9 bytes gives 9, one
  // that runs on gives 11, and both are refused.
  if (got != it->second.size)
    return (error = "bundle entry \"" + std::string(name) + "\" does not match its declared size", std::nullopt);
  out.resize(got);
  return out;
}

SpriteRef IconBundle::sprite(std::string_view name) const {
  if (const auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  std::string error;
  SpriteRef made;
  if (std::optional<std::vector<uint8_t>> bytes = read(name, error)) made = decodeSprite(*bytes, std::string(name), error);
  // A broken entry is stored as nullptr so that it is not decoded again on each call. Unknown
  // names are not stored, which keeps the cache no larger than entries_.
  if (contains(name)) sprites_[std::string(name)] = made;
  return made;
}

}  // namespace ds
