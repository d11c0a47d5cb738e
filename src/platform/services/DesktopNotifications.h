// Local notifications on the desktop. The badge and the schedule live in "notifications.json" in
// the data folder, replaced whole on every change; times are on the wall clock, so a schedule
// carries over between runs. A notification that falls due while the game is minimized or in
// the background goes to the desktop's notification server (through libnotify, on a thread of
// its own, so a slow server never holds a frame) with its title, its text and the banner fetched
// from its "image_url"; with no notification server it is logged and skipped.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Notifications.h"

namespace ds {

class Net;

class DesktopNotifications final : public LocalNotificationKit {
 public:
  static constexpr const char* kFile = "notifications.json";

  DesktopNotifications(std::filesystem::path dataDir, Net* net, Log& log);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  bool initialize(const NotificationSetup& setup) override;
  // Where a notification's banner is kept once fetched.
  std::filesystem::path bannerFile(int id) const;

 protected:
  double now(World& world) const override;
  void show(const ScheduledNotification& due) override;
  void keep() override;
  void scheduledOne(const ScheduledNotification& s) override;

 private:
  void load();
  void fetchBanner(const ScheduledNotification& s);

  std::filesystem::path dataDir_;
  Net* net_;
  Log& log_;
  bool ready_ = false;
  std::mutex postMutex_;
  std::vector<std::thread> posters_;
};

}  // namespace ds
