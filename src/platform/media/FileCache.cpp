/*
 * Replaces and reads whole files, and clears away the remains of replacements that never finished.
 * The writer and the cleaner agree only through the temporary file's name: partPrefix gives its
 * beginning, writeFileAtomically adds its process id and a count, and partOwner takes the id back
 * out for processRuns to test. A change to that name has to be made on both sides. The one piece
 * of shared state is the atomic count inside the writer, so calls from several threads get
 * different names.
 */
#include "platform/media/FileCache.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace ds {

namespace fs = std::filesystem;

namespace {

// ".NAME.part-": what the temporary files of NAME begin with; a process id, '-' and a count follow.
std::string partPrefix(const fs::path& file) { return "." + file.filename().string() + ".part-"; }

// The process id of a temporary file of `prefix`, when `name` is one: digits, '-', digits.
std::optional<pid_t> partOwner(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  // At most nine digits may stand before the dash, so std::stol cannot overflow and the id fits
  // pid_t. With the prefix ".a.zip.part-", the name ".a.zip.part-412-7" leaves "412-7", its dash
  // at 3, and gives 412; "412-" and "-7" give nothing.
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() || dash > 9) return std::nullopt;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return std::nullopt;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does but
// belongs to another user. The test for pid > 0 comes first because kill takes zero and negative
// numbers as process groups.
bool processRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

bool writeFileAtomically(const fs::path& file, std::span<const uint8_t> bytes, std::string& error,
                         const WriteProbe& probe) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // A name taken already (left by a dead process that had this one's id) is passed over.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = folder / (partPrefix(file) + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // O_EXCL makes a taken name fail with EEXIST instead of opening another writer's file. Only
    // that error is worth another count; the others would come back for the next name too.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return (error = "cannot create " + temp.string() + ": " + std::strerror(errno), false);
  // Callers build the message before this body runs, so errno is read before close and unlink can
  // change it.
  const auto fail = [&](std::string why) {
    ::close(fd);
    ::unlink(temp.c_str());
    error = std::move(why);
    return false;
  };
  constexpr size_t kChunk = 64 * 1024;
  size_t written = 0;
  while (written < bytes.size()) {
    // 150,000 bytes go out as 65,536, 65,536 and 18,928. A short write only moves `written` on by
    // less, and the next round starts from there.
    const size_t n = std::min(kChunk, bytes.size() - written);
    const ssize_t w = ::write(fd, bytes.data() + written, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail("writing " + file.string() + ": " + std::strerror(errno));
    }
    written += static_cast<size_t>(w);
    if (probe && !probe(written)) return fail("writing " + file.string() + " failed after " + std::to_string(written) + " bytes");
  }
  // The bytes must reach the disk before the rename, or a crash could leave the final name on
  // contents that were never stored.
  if (::fsync(fd) != 0) return fail("writing " + file.string() + ": " + std::strerror(errno));
  // Not handled through fail, which would close the descriptor a second time.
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
  // The new file is already in place, so a folder that cannot be opened or synced does not count
  // as a failure.
  return true;
}

std::vector<fs::path> removeLeftoverParts(const fs::path& file) {
  std::vector<fs::path> removed;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = partPrefix(file);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> owner = partOwner(it->path().filename().string(), prefix);
    // This process's own files are left alone, as another thread may be writing one right now.
    if (!owner || *owner == getpid() || processRuns(*owner)) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    if (std::error_code gone; fs::remove(it->path(), gone)) removed.push_back(it->path());
  }
  return removed;
}

std::optional<std::vector<uint8_t>> readWholeFile(const fs::path& file, size_t maxBytes, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return (error = "cannot read " + file.string() + ": " + ec.message(), std::nullopt);
  if (size > maxBytes) return (error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes", std::nullopt);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  // A file that shrank since its size was taken fails here. An empty file gives an empty vector,
  // not an error.
  if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())))
    return (error = "cannot read " + file.string(), std::nullopt);
  return out;
}

std::optional<fs::path> pathInside(const fs::path& folder, std::string_view relative) {
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  // Whole components are compared: "a..b" passes, while "a/../b" is refused although it would stay
  // inside.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  return folder / rel;
}

}  // namespace ds
