// The settings the game keeps between runs: integers by text key, kept in one file on disk.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace ds {

class Log;

// Every key lives in memory; writes are cheap and become durable in batches when the game saves or the
// runtime flushes. Calls may come from different threads (the runtime flushes from lifecycle callbacks).
class SettingsStore {
 public:
  // Opens or creates the store at `path` (parent folders created). A file that is corrupt, not a
  // store, or unreadable is reported in ONE log line through log.engine(...), moved aside
  // (renamed to "<name>.corrupt-<UTC timestamp>" beside it, never deleted), and a fresh store is used.
  // When the path itself can't hold a store (a folder is in the way, a newer game's file, no room to
  // create it) that is logged once and the store lives in memory for this run. `log` must outlive it.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& path, Log& log);
  // Tests and tools: nothing touches the disk; save() and flush() settle the pending writes.
  static std::unique_ptr<SettingsStore> inMemory();

  ~SettingsStore();  // flushes whatever is still pending
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(std::string_view key) const;        // the last value written for `key`, 0 when never written
  void setInt(std::string_view key, int value);  // replaces the value; every later read sees it at once
  bool hasKey(std::string_view key) const;       // true once `key` was ever written (with any value)
  // Makes every pending write durable before returning (it survives a crash or power loss right after).
  // A failure (disk full, file gone) is logged once and the writes stay pending for the next save.
  void save();
  void flush();               // the runtime's pause/scene-load/quit hook; same guarantee as save()
  int pendingWrites() const;  // keys written since they were last made durable (for tests and the driver)

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ds
