// The driver's commands for the outside services: app events, push messages, notifications, the
// debug log's journal and the links opened.

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/media/UrlOpener.h"
#include "platform/services/AppEvents.h"
#include "platform/services/DesktopAppEvents.h"
#include "platform/services/Notifications.h"
#include "platform/services/Push.h"

namespace ds::app {

namespace {

// An activation carries only its kind. The name, value and parameters are added for named events
// alone, so a reader of the answer must check "kind" before looking for them.
Value eventValue(const AppEvent& e) {
  Value v{{"kind", e.kind == AppEvent::Kind::Activation ? "activation" : "event"}};
  if (e.kind == AppEvent::Kind::Event) {
    v["name"] = e.name;
    // A missing value becomes JSON null, which keeps the key present and tells "no value" apart
    // from a value of 0.
    v["valueToSum"] = e.valueToSum ? Value(*e.valueToSum) : Value();
    v["parameters"] = e.parameters;
  }
  return v;
}

// Any level other than Debug and Error is reported as "engine", so a new LogLevel would get that
// name until it has a case here.
const char* levelName(LogLevel level) {
  return level == LogLevel::Debug ? "debug" : level == LogLevel::Error ? "error" : "engine";
}

}  // namespace

// Each handler keeps a reference to the world, so the game must outlive the driver; main declares
// the driver after the game for that order. Services are looked up when a command runs, not here,
// so a run lacking one still registers every command and fails only when that command is used.
void addServiceCommands(Driver& driver) {
  World& world = driver.game().world();

  driver.add("events", [&world](const Value&) {
    const AppEvents* events = world.system<AppEvents>();
    if (!events) throw CommandError("this run has no app-events service");
    Value recorded = Value::array();
    int activations = 0;
    for (const AppEvent& e : events->recorded()) {
      recorded.push_back(eventValue(e));
      if (e.kind == AppEvent::Kind::Activation) ++activations;
    }
    Value answer{{"initialized", events->isInitialized()}, {"activations", activations}, {"recorded", recorded}};
    // The sending state exists only in the desktop implementation. With another one these two keys
    // are left out rather than filled with zeros.
    if (const auto* desktop = dynamic_cast<const DesktopAppEvents*>(events)) {
      answer["unsentBytes"] = desktop->unsentBytes();
      answer["sending"] = desktop->sending();
    }
    return answer;
  });

  // With "sender" (and "data", an object of texts), the fake raises a message on another thread.
  driver.add("push", [&world](const Value& c) {
    PushMessaging* push = world.system<PushMessaging>();
    if (!push) throw CommandError("this run has no push service");
    // Without "sender" the command changes nothing and only reports the push state.
    if (c.contains("sender")) {
      auto* fake = dynamic_cast<FakePush*>(push);
      if (!fake) throw CommandError("messages are scripted only in scripted runs");
      PushMessage message{member<std::string>(c, "sender"), {}};
      // The whole message is built and checked before deliver is called, so one value that is not
      // a text rejects the command with nothing delivered.
      if (c.contains("data")) {
        if (!c["data"].is_object()) throw CommandError("\"data\" is an object of texts");
        for (const auto& [key, value] : c["data"].items()) {
          if (!value.is_string()) throw CommandError("\"data\" values are texts");
          message.data.emplace_back(key, value.get<std::string>());
        }
      }
      fake->deliver(message);
    }
    return Value{{"analyticsCollectionEnabled", push->analyticsCollectionEnabled()},
                 {"tokenSubscriptions", push->tokenSubscriptions()},
                 {"messageSubscriptions", push->messageSubscriptions()}};
  });

  driver.add("notifications", [&world](const Value& c) {
    LocalNotificationKit* kit = LocalNotificationKit::shared(world);
    if (!kit) throw CommandError("this run has no notification kit");
    // The cast is tried only when "failInit" is true; a false value is accepted with any kit.
    if (c.contains("failInit") && member<bool>(c, "failInit")) {
      auto* fake = dynamic_cast<FakeNotifications*>(kit);
      if (!fake) throw CommandError("initialization fails only in scripted runs");
      fake->failNextInitialize();
    }
    // Changes are applied before the state is read, so the answer already shows the badge set by
    // this same command.
    if (c.contains("badge")) kit->setBadgeNumber(member<int>(c, "badge"));
    Value scheduled = Value::array();
    for (const ScheduledNotification& s : kit->scheduled()) scheduled.push_back(toJson(s));
    Value posted = Value::array();
    for (const PostedNotification& p : kit->posted())
      posted.push_back({{"id", p.id}, {"title", p.title}, {"text", p.text}, {"imageUrl", p.imageUrl}, {"at", p.at}});
    return Value{{"badge", kit->badgeNumber()},
                 {"initializeCalls", kit->initializeCalls()},
                 {"scheduled", scheduled},
                 {"posted", posted}};
  });

  driver.add("log", [&world](const Value& c) {
    // Read as a signed int so that a negative number can be refused; cast straight to uint64_t, -1
    // would turn into the largest line number. Left out, it counts as 0.
    const int since = c.contains("since") ? member<int>(c, "since") : 0;
    if (since < 0) throw CommandError("\"since\" is a line number, 0 or more");
    Value lines = Value::array();
    for (const LogEntry& e : world.log().since(static_cast<uint64_t>(since)))
      lines.push_back({{"n", e.number}, {"level", levelName(e.level)}, {"text", e.text}, {"suppressed", e.suppressed}});
    return Value{{"lines", lines}, {"last", world.log().lastNumber()}};
  });

  driver.add("opened", [&world](const Value&) {
    const UrlOpener* opener = world.system<UrlOpener>();
    if (!opener) throw CommandError("this run has no link opener");
    return Value{{"opened", opener->opened()}};
  });
}

}  // namespace ds::app
