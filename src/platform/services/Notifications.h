// The local-notification kit: a shared service that schedules repeating notifications, posts
// them when they fall due while the game is in the background (paused or without focus), and
// keeps the application's badge number. A fired notification sets the badge to its own number.
//
//   LocalNotificationKit* kit = LocalNotificationKit::shared(world);
//   if (kit->initialize({})) kit->scheduleRepeating({.firstTriggerSeconds = 120, ...});
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace ds {

struct NotificationSetup {
  bool handleReceivedNotifications = true;  // the game handles received notifications itself
  int firstId = 0;
  bool incrementalIds = false;
};

struct RepeatingNotification {
  double firstTriggerSeconds = 0;  // from scheduling to the first notification
  double intervalSeconds = 0;      // between repetitions
  std::string title, text;
  int id = 0;
  std::map<std::string, std::string> userData;
  std::string profile;
  int badgeNumber = 0;
  std::vector<std::string> buttons;
};

struct ScheduledNotification {
  RepeatingNotification notification;
  double scheduledAt = 0;  // on the kit's clock, seconds
  double nextDue = 0;
  int fired = 0;
};

// A scheduled notification as JSON: how the desktop kit keeps it and the driver reports it.
nlohmann::json toJson(const ScheduledNotification& s);

struct PostedNotification {
  int id = 0;
  std::string title, text, imageUrl;
  double at = 0;  // on the kit's clock
};

class LocalNotificationKit : public WorldSystem {
 public:
  // The world's kit, or null when the run has none.
  static LocalNotificationKit* shared(World& world) { return world.system<LocalNotificationKit>(); }

  // Answers whether the kit is ready.
  virtual bool initialize(const NotificationSetup& setup) = 0;
  int badgeNumber() const { return badge_; }
  void setBadgeNumber(int badge);
  void scheduleRepeating(const RepeatingNotification& notification);

  const std::vector<ScheduledNotification>& scheduled() const { return scheduled_; }
  const std::vector<PostedNotification>& posted() const { return posted_; }
  int initializeCalls() const { return initializeCalls_; }

  // Fires what has fallen due: posted while the game is in the background, passed over while it
  // is in front (the player is already here); either way the next repetition is set.
  void onEvents(World& world) override;

 protected:
  // Seconds on the kit's clock.
  virtual double now(World& world) const = 0;
  // Shows one notification to the player.
  virtual void show(const ScheduledNotification& due) = 0;
  // Keeps the badge and the schedule (the desktop: in a file).
  virtual void keep() {}
  // A notification was scheduled (the desktop fetches its banner).
  virtual void scheduledOne(const ScheduledNotification&) {}

  int badge_ = 0;
  std::vector<ScheduledNotification> scheduled_;
  std::vector<PostedNotification> posted_;
  int initializeCalls_ = 0;
  World* world_ = nullptr;
};

// For tests and the driver: keeps everything in memory on the world's real clock; an
// initialization can be made to fail.
class FakeNotifications final : public LocalNotificationKit {
 public:
  void failNextInitialize() { failNext_ = true; }
  // Forgets the schedule and what was posted, as a fresh installation would have none.
  void clear() {
    scheduled_.clear();
    posted_.clear();
  }
  bool initialize(const NotificationSetup& setup) override;
  const NotificationSetup& lastSetup() const { return setup_; }

 protected:
  double now(World& world) const override;
  void show(const ScheduledNotification&) override {}

 private:
  bool failNext_ = false;
  NotificationSetup setup_;
};

}  // namespace ds
