// Schedules, once per installation, a repeating notification that invites the player back, with
// a banner from the promotion server, and clears the application's badge at every start. The
// settings key named by the application's package id remembers that it was scheduled.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

enum class State1 { thirtyMinutes = 0, twoMinute = 1, fiveMinute = 2 };
enum class State2 { oneDay = 0, oneMinute = 1, fiveMinute = 2 };

// Seconds of each member; any other value gives 0.
double secondsOf(State1 delay);
double secondsOf(State2 interval);

class LocalNotification : public Component {
  DS_COMPONENT(LocalNotification)
 public:
  static inline Instance<LocalNotification> instance;
  static constexpr int ScheduledNotificationId = 2;
  static constexpr int LocalNotificationId = 1;  // declared with the other id; nothing uses it

  std::string notificationTitle;
  std::string notificationText;
  State1 firstTriggerInSecond = State1::thirtyMinutes;
  State2 intervalSeconds = State2::oneDay;
  std::string profileName = "default";

  // Initializes the kit, clears the badge and schedules the notification once.
  void Initialize();
  // The banner's address: the promotion server's base address, then the banner folder and the
  // application's package id.
  std::string bannerUrl() const;

  void onStart() override;
  void visit(FieldVisitor& v) override;

 private:
  Routine initializing();
};

}  // namespace ds
