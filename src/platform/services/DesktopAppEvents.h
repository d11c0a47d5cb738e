// App events on the desktop: every activation and event is appended at once, as one JSON line,
// to "events.jsonl" in the data folder, so that nothing is lost when the game is killed. When an
// events address is configured, the lines not yet sent go there in batches (a POST of JSON lines)
// through the network's worker; a batch that fails stays and goes again later, and the offset of
// what the server took is kept in "events.sent". Each line carries a random id, so a batch sent
// twice (the game killed between the answer and the offset's write) is counted once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/net/Net.h"
#include "platform/services/AppEvents.h"

namespace ds {

class DesktopAppEvents final : public AppEvents {
 public:
  static constexpr const char* kFile = "events.jsonl";
  static constexpr const char* kSentFile = "events.sent";
  static constexpr size_t kBatchBytes = 256 * 1024;

  // `eventsUrl` empty: the lines are only kept. `net` may be null (nothing is sent).
  DesktopAppEvents(std::filesystem::path dataDir, std::string eventsUrl, Net* net, Log& log);
  ~DesktopAppEvents() override;
  DesktopAppEvents(const DesktopAppEvents&) = delete;
  DesktopAppEvents& operator=(const DesktopAppEvents&) = delete;

  bool isInitialized() const override { return initialized_; }
  void initialize(Initialized done) override;
  void activateApp() override;
  void logEvent(const std::string& name, std::optional<float> valueToSum,
                const std::map<std::string, std::string>& parameters) override;

  // Completes an initialize; sends the next batch when one is due.
  void onEvents(World&) override;

  // Bytes of the file the server has not yet taken, and whether a batch is on its way.
  uint64_t unsentBytes() const { return fileSize_ - sentOffset_; }
  bool sending() const { return inFlight_ != nullptr; }
  const std::string& eventsUrl() const { return eventsUrl_; }

 private:
  void append(const AppEvent& e);
  void sendNext();
  void settle(const HttpResult& result);
  void compact();

  std::filesystem::path file_, sentFile_;
  std::string eventsUrl_;
  Net* net_;
  Log& log_;
  int fd_ = -1;
  uint64_t fileSize_ = 0;    // what this process wrote or found, in whole lines
  uint64_t sentOffset_ = 0;  // the server has taken every line before this
  bool initialized_ = false;
  std::vector<Initialized> waiting_;
  HttpRequestRef inFlight_;
  uint64_t inFlightEnd_ = 0;
  bool waitForNetwork_ = false;  // the last batch found no internet: try when it is back
  double backoffSeconds_ = 1;
  double nextTry_ = 0;           // on the steady clock, seconds
};

}  // namespace ds
