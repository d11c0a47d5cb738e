#include "platform/media/FileCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace ds {

namespace fs = std::filesystem;

bool writeFileAtomically(const fs::path& file, std::span<const uint8_t> bytes, std::string& error,
                         const WriteProbe& probe) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const fs::path temp =
      folder / ("." + file.filename().string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return (error = "cannot create " + temp.string() + ": " + std::strerror(errno), false);
  const auto fail = [&](std::string why) {
    ::close(fd);
    ::unlink(temp.c_str());
    error = std::move(why);
    return false;
  };
  constexpr size_t kChunk = 64 * 1024;
  size_t written = 0;
  while (written < bytes.size()) {
    const size_t n = std::min(kChunk, bytes.size() - written);
    const ssize_t w = ::write(fd, bytes.data() + written, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail("writing " + file.string() + ": " + std::strerror(errno));
    }
    written += static_cast<size_t>(w);
    if (probe && !probe(written)) return fail("writing " + file.string() + " failed after " + std::to_string(written) + " bytes");
  }
  if (::fsync(fd) != 0) return fail("writing " + file.string() + ": " + std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return (error = "writing " + file.string() + ": " + std::strerror(errno), false);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return (error = "replacing " + file.string() + ": " + why, false);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<std::vector<uint8_t>> readWholeFile(const fs::path& file, size_t maxBytes, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return (error = "cannot read " + file.string() + ": " + ec.message(), std::nullopt);
  if (size > maxBytes) return (error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes", std::nullopt);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())))
    return (error = "cannot read " + file.string(), std::nullopt);
  return out;
}

std::optional<fs::path> pathInside(const fs::path& folder, std::string_view relative) {
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  return folder / rel;
}

}  // namespace ds
