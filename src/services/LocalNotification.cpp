/*
 * Turns the configured delays into seconds and hands one repeating notification to the
 * notification kit. onStart lets only the registered instance go on, a routine waits half a
 * second, and Initialize then does the work in one pass. Two stored values steer it: the badge
 * number, which a fired notification leaves at 1, and the settings flag, which stops a second
 * scheduling.
 */
#include "services/LocalNotification.h"

#include "BuildConfig.h"
#include "platform/core/World.h"
#include "platform/net/Net.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/services/Notifications.h"
#include "state/PersistentKeys.h"

namespace ds {

double secondsOf(State1 delay) {
  switch (delay) {
    case State1::thirtyMinutes: return 1800;
    case State1::twoMinute: return 120;
    case State1::fiveMinute: return 300;
  }
  return 0;
}

double secondsOf(State2 interval) {
  switch (interval) {
    case State2::oneDay: return 86400;
    case State2::oneMinute: return 60;
    case State2::fiveMinute: return 300;
  }
  return 0;
}

void LocalNotification::onStart() {
  if (!registerFirstAndSurvive(instance, *this)) return;
  startRoutine(initializing());
}

Routine LocalNotification::initializing() {
  co_await seconds(0.5);
  Initialize();
}

// The promotion server's address as configured (https in every build): the banner is not
// fetched over an unencrypted link.
std::string LocalNotification::bannerUrl() const {
  // Without a Net system the base is empty, and the result is the bare path starting with /games.
  const Net* net = world().system<Net>();
  const std::string base = net ? net->contentBase() : std::string();
  return base + "/games/android/notificationbanner/" + build::packageId + ".webp";
}

void LocalNotification::Initialize() {
  LocalNotificationKit* kit = LocalNotificationKit::shared(world());
  if (!kit) return;
  const std::map<std::string, std::string> userData{{"image_url", bannerUrl()}};
  // The result is looked at only after the badge work, so a failed initialization still clears the
  // badge but schedules nothing.
  const bool ready = kit->initialize({.handleReceivedNotifications = true, .firstId = 0, .incrementalIds = false});
  // A badge of exactly 1 means the notification has fired: clearing it is all this start does.
  if (kit->badgeNumber() == 1) {
    kit->setBadgeNumber(0);
    return;
  }
  kit->setBadgeNumber(0);
  SettingsStore& prefs = world().prefs();
  if (!ready || prefs.getInt(keys::NotificationScheduled) != 0) return;
  // With the default choices it first fires after 1800 seconds and then every 86400; the badge of
  // 1 is what the test above looks for at a later start.
  kit->scheduleRepeating({.firstTriggerSeconds = secondsOf(firstTriggerInSecond),
                          .intervalSeconds = secondsOf(intervalSeconds),
                          .title = notificationTitle,
                          .text = notificationText,
                          .id = ScheduledNotificationId,
                          .userData = userData,
                          .profile = profileName,
                          .badgeNumber = 1,
                          .buttons = {}});
  // Set only after the schedule call, so a start that returned early leaves the flag as it was and
  // a later one can still schedule.
  prefs.setInt(keys::NotificationScheduled, 1);
}

void LocalNotification::visit(FieldVisitor& v) {
  v.field("notificationTitle", notificationTitle);
  v.field("notificationText", notificationText);
  v.field("firstTriggerInSecond", firstTriggerInSecond);
  v.field("intervalSeconds", intervalSeconds);
  v.field("profileName", profileName);
  v.readOnly("ScheduledNotificationId", [] { return ScheduledNotificationId; });
  v.readOnly("LocalNotificationId", [] { return LocalNotificationId; });
  v.operation("Initialize", [this] { Initialize(); });
}

}  // namespace ds
