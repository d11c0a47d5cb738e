// The debug log: one sink with an on/off switch.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ds {

enum class LogLevel { Debug, Error, Engine };

// One line as the log's journal keeps it: its running number (from 1), its level, its text and
// whether the switch kept it from the sink.
struct LogEntry {
  uint64_t number = 0;
  LogLevel level = LogLevel::Debug;
  std::string text;
  bool suppressed = false;
};

// One sink for every line the game and the engine write. The switch governs the game's debug and
// error lines (the game turns it off for the rest of a run); engine diagnostics about bad content
// or a broken device (a corrupt settings store, a missing sound card) are always written, because
// they are what a player or maintainer needs to see when something falls back.
//
// Every line, written or suppressed, also goes to a journal of the latest lines that the driver
// reads. Lines may come from any thread (the push service's handlers write from its own).
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static constexpr size_t kJournalLines = 4096;

  Log();                               // writes to standard error
  explicit Log(Sink sink);

  void setEnabled(bool on) { enabled_ = on; }  // the game's debug-log switch
  bool enabled() const { return enabled_; }

  void debug(std::string_view line);   // skipped while the switch is off
  void error(std::string_view line);   // skipped while the switch is off
  void engine(std::string_view line);  // always written

  void setSink(Sink sink);

  // The journal's lines numbered above `number`, oldest first (older ones may have gone).
  std::vector<LogEntry> since(uint64_t number) const;
  // The number of the last line written, 0 before the first.
  uint64_t lastNumber() const;

 private:
  void write(LogLevel level, std::string_view line, bool suppressed);

  mutable std::mutex mutex_;
  Sink sink_;
  std::atomic<bool> enabled_{true};
  std::deque<LogEntry> journal_;
  uint64_t last_ = 0;
};

}  // namespace ds
