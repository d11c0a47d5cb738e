// File work off the game thread: cache files written (atomically, see FileCache.h) and read on a
// worker thread, with the outcome handed back on the game thread at a frame's start, like web
// results. The frame never waits on the disk; a timed routine waits with `co_await whenDone(job)`.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace ds {

class DiskJob {
 public:
  bool isDone() const { return done_; }
  bool ok() const { return done_ && error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }  // what a read found
  // What a clean-up removed.
  const std::vector<std::filesystem::path>& removed() const { return removed_; }

 private:
  friend class DiskJobs;
  bool done_ = false;
  std::string error_;
  std::vector<uint8_t> bytes_;
  std::vector<std::filesystem::path> removed_;
};
using DiskJobRef = std::shared_ptr<const DiskJob>;

inline WaitAwaiter whenDone(DiskJobRef job) {
  return until([job] { return job->isDone(); });
}

class DiskJobs : public WorldSystem {
 public:
  DiskJobs();
  ~DiskJobs() override;
  DiskJobs(const DiskJobs&) = delete;
  DiskJobs& operator=(const DiskJobs&) = delete;

  // Replaces `file` with `bytes` (creating its folder when missing).
  DiskJobRef write(std::filesystem::path file, std::vector<uint8_t> bytes);
  // Reads the whole of `file`, when it holds at most `maxBytes`.
  DiskJobRef read(std::filesystem::path file, size_t maxBytes);
  // Removes what killed replacements of `file` left beside it (see removeLeftoverParts). Jobs run
  // in order, so a clean-up submitted before a write of the same file never meets that write.
  DiskJobRef removeLeftovers(std::filesystem::path file);
  size_t pending() const { return pending_; }

  void deliver();
  void onEvents(World&) override { deliver(); }

 private:
  struct Task {
    std::shared_ptr<DiskJob> job;
    std::function<void(DiskJob&)> work;
  };
  DiskJobRef submit(std::function<void(DiskJob&)> work);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::vector<Task> finished_;
  bool stop_ = false;
  size_t pending_ = 0;  // game thread
  std::thread worker_;
};

}  // namespace ds
