#include "platform/core/Log.h"

#include <cstdio>  // Required for: std::fprintf(), stderr

namespace ds {
namespace {

void writeToStderr(LogLevel level, std::string_view line) {
  const char* prefix = level == LogLevel::Debug ? "" : level == LogLevel::Error ? "error: " : "engine: ";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace

Log::Log() : sink_(writeToStderr) {}
Log::Log(Sink sink) : sink_(std::move(sink)) {}

void Log::debug(std::string_view line) {
  if (enabled_ && sink_) sink_(LogLevel::Debug, line);
}

void Log::error(std::string_view line) {
  if (enabled_ && sink_) sink_(LogLevel::Error, line);
}

void Log::engine(std::string_view line) {
  if (sink_) sink_(LogLevel::Engine, line);
}

}  // namespace ds
