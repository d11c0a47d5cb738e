// The push-messaging service: a check of what it depends on, answered later; an analytics
// switch; and two events, a registration token and incoming messages, that the service raises
// on threads of its own. Handlers must not touch scene objects or settings: they may log.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace ds {

enum class PushDependencyStatus {
  Available,
  NotConfigured,   // no push address is configured
  AddressRefused,  // the configured address is not one the game sends to
  Unreachable,     // the push server cannot be asked
};
const char* pushStatusName(PushDependencyStatus status);

struct PushMessage {
  std::string from;                                        // the sender text
  std::vector<std::pair<std::string, std::string>> data;   // in the order the message gave it
};

class PushMessaging : public WorldSystem {
 public:
  using StatusHandler = std::function<void(PushDependencyStatus)>;
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage&)>;

  // Checks (and repairs where it can) what the service needs; `answer` runs later, maybe on
  // another thread.
  virtual void checkAndFixDependencies(StatusHandler answer) = 0;
  virtual void setAnalyticsCollectionEnabled(bool on) = 0;
  // Handlers run on the service's own threads, for the rest of the run.
  virtual void subscribeToken(TokenHandler handler) = 0;
  virtual void subscribeMessage(MessageHandler handler) = 0;

  // For the driver: the switch as last set, and how many handlers are subscribed.
  virtual bool analyticsCollectionEnabled() const = 0;
  virtual size_t tokenSubscriptions() const = 0;
  virtual size_t messageSubscriptions() const = 0;
};

// The handlers' list, safe to use from any thread.
class PushHandlers {
 public:
  void addToken(PushMessaging::TokenHandler h);
  void addMessage(PushMessaging::MessageHandler h);
  void raiseToken(const std::string& token) const;
  void raiseMessage(const PushMessage& message) const;
  size_t tokenCount() const;
  size_t messageCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PushMessaging::TokenHandler> token_;
  std::vector<PushMessaging::MessageHandler> message_;
};

// For tests and the driver: answers the check with a chosen status and raises the token and the
// messages it is given, each on a thread of its own that is finished before the call returns.
class FakePush final : public PushMessaging {
 public:
  static constexpr const char* kToken = "fake-installation-token";

  void setStatus(PushDependencyStatus status) { status_ = status; }
  // Raises a message on another thread, as the service would; returns once it was handled.
  void deliver(const PushMessage& message);
  int checks() const { return checks_; }

  void checkAndFixDependencies(StatusHandler answer) override;
  void setAnalyticsCollectionEnabled(bool on) override { analytics_ = on; }
  void subscribeToken(TokenHandler handler) override;
  void subscribeMessage(MessageHandler handler) override { handlers_.addMessage(std::move(handler)); }
  bool analyticsCollectionEnabled() const override { return analytics_; }
  size_t tokenSubscriptions() const override { return handlers_.tokenCount(); }
  size_t messageSubscriptions() const override { return handlers_.messageCount(); }

 private:
  PushDependencyStatus status_ = PushDependencyStatus::Available;
  bool analytics_ = false;
  int checks_ = 0;
  PushHandlers handlers_;
};

}  // namespace ds
