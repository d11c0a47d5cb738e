/*
 * Numbers each line under one mutex, puts it in a bounded journal and hands it to the sink unless
 * it is suppressed. since() reads the journal back by number, so a reader can poll with the last
 * number it saw.
 */
#include "platform/core/Log.h"

#include <cstdio>  // Required for: std::fprintf(), stderr

namespace ds {
namespace {

void writeToStderr(LogLevel level, std::string_view line) {
  const char* prefix = level == LogLevel::Debug ? "" : level == LogLevel::Error ? "error: " : "engine: ";
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace

Log::Log() : sink_(writeToStderr) {}
Log::Log(Sink sink) : sink_(std::move(sink)) {}

void Log::setSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void Log::debug(std::string_view line) { write(LogLevel::Debug, line, !enabled_); }
void Log::error(std::string_view line) { write(LogLevel::Error, line, !enabled_); }
void Log::engine(std::string_view line) { write(LogLevel::Engine, line, false); }

void Log::write(LogLevel level, std::string_view line, bool suppressed) {
  std::lock_guard lock(mutex_);
  journal_.push_back({++last_, level, std::string(line), suppressed});
  if (journal_.size() > kJournalLines) journal_.pop_front();
  // The sink runs with the mutex held, so it must not call back into this log: the mutex is not
  // recursive.
  if (!suppressed && sink_) sink_(level, line);
}

std::vector<LogEntry> Log::since(uint64_t number) const {
  std::lock_guard lock(mutex_);
  std::vector<LogEntry> out;
  for (const LogEntry& e : journal_)
    if (e.number > number) out.push_back(e);
  return out;
}

uint64_t Log::lastNumber() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace ds
