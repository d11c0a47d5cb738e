#include "services/GameEvents.h"

#include "platform/core/World.h"
#include "platform/services/Push.h"

namespace ds {

std::vector<std::string> GameEvents::OnTokenReceived(const std::string& /*token*/) {
  return {"Received Registration Token: "};
}

std::vector<std::string> GameEvents::OnMessageReceived(const PushMessage& message) {
  std::vector<std::string> lines{"Received a new message from: " + message.from};
  if (!message.from.empty()) lines.push_back("from: " + message.from);
  if (!message.data.empty()) {
    lines.push_back("data:");
    for (const auto& [key, value] : message.data) lines.push_back("  " + key + ": " + value);
  }
  return lines;
}

void GameEvents::onCreate() {
  if (!registerFirstAndSurvive(instance, *this)) return;
  PushMessaging* push = world().system<PushMessaging>();
  if (!push) return;
  // The answer and the handlers may come on other threads: they hold the service and the log,
  // both of which outlive every component, and touch nothing else.
  Log* log = &world().log();
  push->checkAndFixDependencies([push, log](PushDependencyStatus status) {
    if (status != PushDependencyStatus::Available) {
      log->error(std::string("Push messages are unavailable: ") + pushStatusName(status));
      return;
    }
    push->setAnalyticsCollectionEnabled(true);
    push->subscribeToken([log](const std::string& token) {
      for (const std::string& line : OnTokenReceived(token)) log->debug(line);
    });
    push->subscribeMessage([log](const PushMessage& message) {
      for (const std::string& line : OnMessageReceived(message)) log->debug(line);
    });
  });
}

}  // namespace ds
