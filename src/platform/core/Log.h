// The debug log: one sink with an on/off switch.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ds {

enum class LogLevel { Debug, Error, Engine };

// One sink for every line the game and the engine write. The switch governs the game's debug and
// error lines (the game turns it off for the rest of a run); engine diagnostics about bad content
// or a broken device (a corrupt settings store, a missing sound card) are always written, because
// they are what a player or maintainer needs to see when something falls back.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  Log();                               // writes to standard error
  explicit Log(Sink sink);

  void setEnabled(bool on) { enabled_ = on; }  // the game's debug-log switch
  bool enabled() const { return enabled_; }

  void debug(std::string_view line);   // skipped while the switch is off
  void error(std::string_view line);   // skipped while the switch is off
  void engine(std::string_view line);  // always written

  void setSink(Sink sink) { sink_ = std::move(sink); }

 private:
  Sink sink_;
  bool enabled_ = true;
};

}  // namespace ds
