// Push messages on the desktop. The installation's token is a random id kept in "push-token" in
// the data folder (readable by the user only, never logged). Once a message handler is
// subscribed, a worker thread long-polls the push address's "/<token>" for the next message,
// waits longer after each failure (1 s doubling up to a minute) and raises each message and,
// once, the token on that thread. Messages are JSON: {"from": text, "data": {key: text, ...}}.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/Push.h"

namespace ds {

class Net;

class DesktopPush final : public PushMessaging {
 public:
  static constexpr const char* kTokenFile = "push-token";

  // `pushUrl` empty: the check answers that the service is not configured; an address the game does
  // not send to (plain http to another machine): that it was refused. `caFile`: a private CA.
  DesktopPush(std::filesystem::path dataDir, std::string pushUrl, std::string caFile, Net* net, Log& log);
  ~DesktopPush() override;
  DesktopPush(const DesktopPush&) = delete;
  DesktopPush& operator=(const DesktopPush&) = delete;

  void checkAndFixDependencies(StatusHandler answer) override;
  void setAnalyticsCollectionEnabled(bool on) override { analytics_ = on; }
  void subscribeToken(TokenHandler handler) override;
  void subscribeMessage(MessageHandler handler) override;
  bool analyticsCollectionEnabled() const override { return analytics_; }
  size_t tokenSubscriptions() const override { return handlers_.tokenCount(); }
  size_t messageSubscriptions() const override { return handlers_.messageCount(); }

  // Follows the game's reachability (the worker waits while it is off).
  void onEvents(World&) override;

  // Messages taken from the server and polls that failed, for tests.
  int received() const { return received_; }
  int failures() const { return failures_; }

  // The decoded message, or false for a body that is not one.
  static bool parseMessage(const std::string& body, PushMessage& out);

 private:
  void startWorker();
  void run();
  bool napFor(double seconds);  // false once stopping
  const std::string& token();

  std::filesystem::path dataDir_;
  std::string pushUrl_, caFile_;
  bool refused_ = false;
  Net* net_;
  Log& log_;
  std::atomic<bool> analytics_{false};
  PushHandlers handlers_;
  std::mutex tokenMutex_;
  std::string token_;
  std::atomic<bool> reachable_{true};
  std::atomic<bool> stop_{false};
  std::atomic<int> received_{0}, failures_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread checker_, worker_;
};

}  // namespace ds
