/*
 * Keeps a list of repeating notifications and, on each events pass, works through those whose due
 * time has come. Scheduling stamps an entry with its due time; onEvents compares that with the
 * same clock, posts the entry if the game is in the background, and moves it on either way.
 * Changes to the badge or the schedule end in keep(), the hook by which a derived kit stores them.
 * The fake at the end supplies the world's real clock.
 */
#include "platform/services/Notifications.h"

#include <cmath>

namespace ds {

nlohmann::json toJson(const ScheduledNotification& s) {
  const RepeatingNotification& n = s.notification;
  return {{"id", n.id},
          {"title", n.title},
          {"text", n.text},
          {"firstTriggerSeconds", n.firstTriggerSeconds},
          {"intervalSeconds", n.intervalSeconds},
          {"userData", n.userData},
          {"profile", n.profile},
          {"badgeNumber", n.badgeNumber},
          {"buttons", n.buttons},
          {"scheduledAt", s.scheduledAt},
          {"nextDue", std::isfinite(s.nextDue) ? nlohmann::json(s.nextDue) : nlohmann::json()},
          {"fired", s.fired}};
}

void LocalNotificationKit::setBadgeNumber(int badge) {
  badge_ = badge;
  keep();
}

void LocalNotificationKit::scheduleRepeating(const RepeatingNotification& notification) {
  const double t = world_ ? now(*world_) : 0;
  // A negative first trigger counts as zero, so the entry is due at the next onEvents.
  ScheduledNotification entry{notification, t, t + std::max(0.0, notification.firstTriggerSeconds), 0};
  // One schedule per id: a new one replaces the old.
  std::erase_if(scheduled_, [&](const ScheduledNotification& s) { return s.notification.id == notification.id; });
  scheduled_.push_back(entry);
  keep();
  scheduledOne(scheduled_.back());
}

void LocalNotificationKit::onEvents(World& world) {
  world_ = &world;
  const double t = now(world);
  const bool background = world.applicationPaused() || !world.applicationFocused();
  bool changed = false;
  for (ScheduledNotification& s : scheduled_) {
    if (t < s.nextDue) continue;
    if (background) {
      show(s);
      posted_.push_back({s.notification.id, s.notification.title, s.notification.text,
                         s.notification.userData.count("image_url") ? s.notification.userData.at("image_url") : "",
                         t});
      badge_ = s.notification.badgeNumber;
      ++s.fired;
    }
    // The next repetition after now: a game away for days posts one notification, not a flood.
    const double interval = s.notification.intervalSeconds;
    if (interval > 0) {
      // Whole intervals are added until the due time lies after now. Due at 100 with interval 60
      // and now 250: floor(150 / 60 + 1) = 3, so next due is 280. Exactly on time gives 1, a
      // single step.
      s.nextDue += std::floor((t - s.nextDue) / interval + 1) * interval;
    } else {
      // A one-off entry stays in the list but never falls due again; toJson writes its infinite
      // due time as null.
      s.nextDue = INFINITY;
    }
    changed = true;
  }
  if (changed) keep();
}

bool FakeNotifications::initialize(const NotificationSetup& setup) {
  ++initializeCalls_;
  setup_ = setup;
  if (failNext_) {
    // The failure is used up here, so the following call succeeds.
    failNext_ = false;
    return false;
  }
  return true;
}

double FakeNotifications::now(World& world) const { return world.clock().realTime(); }

}  // namespace ds
