#include "services/FacebookEvent.h"

#include <ctime>

#include "platform/core/World.h"
#include "platform/services/AppEvents.h"

namespace ds {

void FacebookEvent::onCreate() { activate(); }

void FacebookEvent::onApplicationPause(bool paused) {
  if (!paused) activate();
}

// Once the service is ready an activation goes at once; before, it goes when the service says so.
void FacebookEvent::activate() {
  AppEvents* events = world().system<AppEvents>();
  if (!events) return;
  if (events->isInitialized()) {
    events->activateApp();
  } else {
    events->initialize([events] { events->activateApp(); });
  }
}

void FacebookEvent::LogEvent() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%c", &local);  // the platform's own form of a date and time
  LogTestingAppEvent("Log Event", text, 10);
}

void FacebookEvent::LogTestingAppEvent(const std::string& loggedIn, const std::string& time, double valToSum) {
  AppEvents* events = world().system<AppEvents>();
  if (!events) return;
  events->logEvent("TestingAppEvent", static_cast<float>(valToSum), {{"TestEvent", loggedIn}, {"Time", time}});
}

void FacebookEvent::visit(FieldVisitor& v) {
  v.operation("LogEvent", [this] { LogEvent(); });
  // From the driver: [loggedIn, time, valToSum].
  v.operation("LogTestingAppEvent", [this](Value args) {
    if (args.is_array() && args.size() == 3 && args[0].is_string() && args[1].is_string() && args[2].is_number())
      LogTestingAppEvent(args[0].get<std::string>(), args[1].get<std::string>(), args[2].get<double>());
    else
      world().log().engine("LogTestingAppEvent takes [loggedIn, time, valToSum]");
  });
}

}  // namespace ds
