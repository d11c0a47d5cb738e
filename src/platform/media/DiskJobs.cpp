/*
 * Runs file work in order on one worker thread. submit() queues a task, the worker runs it outside
 * the lock and moves it to finished_, and deliver() marks it done on the game thread. mutex_
 * guards queue_, finished_ and stop_; pending_ and done_ have no lock, so submit() and deliver()
 * belong on the game thread.
 */
#include "platform/media/DiskJobs.h"

#include "platform/media/FileCache.h"

namespace ds {

DiskJobs::DiskJobs() {
  worker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping with nothing left to do
      Task task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task.work(*task.job);  // the job is not shared with the game thread until it is handed back
      lock.lock();
      finished_.push_back(std::move(task));
    }
  });
}

DiskJobs::~DiskJobs() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;  // writes already queued still finish: a cache write is never cut short
  }
  wake_.notify_all();
  worker_.join();
}

DiskJobRef DiskJobs::submit(std::function<void(DiskJob&)> work) {
  auto job = std::make_shared<DiskJob>();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({job, std::move(work)});
  }
  // Counts jobs until they are delivered, not merely until the worker has run them.
  ++pending_;
  wake_.notify_one();
  return job;
}

DiskJobRef DiskJobs::write(std::filesystem::path file, std::vector<uint8_t> bytes) {
  return submit([file = std::move(file), bytes = std::move(bytes)](DiskJob& job) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    writeFileAtomically(file, bytes, job.error_);
  });
}

DiskJobRef DiskJobs::read(std::filesystem::path file, size_t maxBytes) {
  return submit([file = std::move(file), maxBytes](DiskJob& job) {
    if (auto bytes = readWholeFile(file, maxBytes, job.error_)) job.bytes_ = std::move(*bytes);
  });
}

DiskJobRef DiskJobs::removeLeftovers(std::filesystem::path file) {
  return submit([file = std::move(file)](DiskJob& job) { job.removed_ = removeLeftoverParts(file); });
}

void DiskJobs::deliver() {
  std::vector<Task> ready;
  {
    std::lock_guard lock(mutex_);
    ready = std::move(finished_);
    finished_.clear();
  }
  for (Task& t : ready) {
    // Set only after the lock has passed the task over, so whoever sees isDone() can read the
    // worker's results.
    t.job->done_ = true;
    --pending_;
  }
}

}  // namespace ds
