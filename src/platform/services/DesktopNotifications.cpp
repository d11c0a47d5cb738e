/*
 * Keeps the badge and the notification schedule in a JSON file, fetches banner images and posts
 * due notifications to the desktop. The constructor loads the schedule, and initialize must run
 * before show will post anything. Banners are fetched when a notification is scheduled, or at
 * initialize if the file is absent, and show uses whatever is on disk by then. Each post runs on
 * its own thread, which the destructor joins.
 */
#include "platform/services/DesktopNotifications.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/media/FileCache.h"
#include "platform/net/Net.h"
#include "platform/services/NotifyLibrary.h"

namespace ds {

namespace {

constexpr size_t kMaxStateBytes = 256 * 1024;

// A missing key or a wrong type throws inside and gives false. The entry may then be half filled,
// so the caller must discard it.
bool fromJson(const nlohmann::json& j, ScheduledNotification& s) {
  try {
    RepeatingNotification& n = s.notification;
    n.id = j.at("id").get<int>();
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.firstTriggerSeconds = j.at("firstTriggerSeconds").get<double>();
    n.intervalSeconds = j.at("intervalSeconds").get<double>();
    n.userData = j.at("userData").get<std::map<std::string, std::string>>();
    n.profile = j.at("profile").get<std::string>();
    n.badgeNumber = j.at("badgeNumber").get<int>();
    n.buttons = j.at("buttons").get<std::vector<std::string>>();
    s.scheduledAt = j.at("scheduledAt").get<double>();
    // JSON has no infinity, so null stands for a notification with no next due time. It compares
    // later than every finite time.
    s.nextDue = j.at("nextDue").is_null() ? INFINITY : j.at("nextDue").get<double>();
    s.fired = j.at("fired").get<int>();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::filesystem::path dataDir, Net* net, Log& log)
    : dataDir_(std::move(dataDir)), net_(net), log_(log) {
  load();
}

DesktopNotifications::~DesktopNotifications() {
  std::vector<std::thread> posters;
  {
    std::lock_guard lock(postMutex_);
    // The handles are taken out under the lock and joined after it is released. Joining is
    // required: destroying a joinable std::thread ends the program, and the threads still use the
    // log.
    posters = std::move(posters_);
  }
  for (std::thread& t : posters) t.join();
}

// The name depends on the id alone, so a new notification with the same id shares the earlier
// one's banner file.
std::filesystem::path DesktopNotifications::bannerFile(int id) const {
  return dataDir_ / ("notification-" + std::to_string(id) + ".webp");
}

void DesktopNotifications::load() {
  const std::filesystem::path file = dataDir_ / kFile;
  std::error_code ec;
  // No file is the normal state of a first run, so this returns without logging.
  if (!std::filesystem::exists(file, ec)) return;
  std::string error;
  const auto bytes = readWholeFile(file, kMaxStateBytes, error);
  // Parsing is told not to throw: broken text gives a discarded value, which is not an object and
  // so takes the same path below as a file that could not be read.
  const nlohmann::json doc =
      bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
  if (!doc.is_object() || !doc.contains("badge") || !doc["badge"].is_number_integer() ||
      !doc.contains("scheduled") || !doc["scheduled"].is_array()) {
    log_.engine("notifications: " + file.string() + " cannot be read" + (error.empty() ? "" : " (" + error + ")") +
                "; starting with no badge and nothing scheduled");
    return;
  }
  badge_ = doc["badge"].get<int>();
  // Entries are judged one by one, so a damaged one costs only itself and the badge and the other
  // entries are kept.
  for (const auto& j : doc["scheduled"]) {
    ScheduledNotification s;
    if (fromJson(j, s)) {
      scheduled_.push_back(std::move(s));
    } else {
      log_.engine("notifications: a scheduled entry in " + file.string() + " cannot be read; dropped");
    }
  }
}

// Rewrites the whole file from badge_ and scheduled_. A failure is only logged; the schedule in
// memory stays in force for this run.
void DesktopNotifications::keep() {
  nlohmann::json list = nlohmann::json::array();
  for (const ScheduledNotification& s : scheduled_) list.push_back(toJson(s));
  const std::string text = nlohmann::json{{"badge", badge_}, {"scheduled", list}}.dump(2);
  std::string error;
  if (!writeFileAtomically(dataDir_ / kFile, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
    log_.engine("notifications: could not keep the schedule: " + error);
}

bool DesktopNotifications::initialize(const NotificationSetup&) {
  ++initializeCalls_;
  // The schedule is kept in the data folder, so the kit is ready without the desktop's library:
  // that is opened when the first notification is posted.
  ready_ = true;
  // A banner lost since the last run is fetched again.
  for (const ScheduledNotification& s : scheduled_) {
    std::error_code ec;
    // Entries that name no image have no file either and pass this test at each start; fetchBanner
    // then returns without a request.
    if (!std::filesystem::exists(bannerFile(s.notification.id), ec)) fetchBanner(s);
  }
  return ready_;
}

// Wall-clock time, because due times are kept in the file and must still mean the same moment in a
// later run, which a steady clock could not give.
double DesktopNotifications::now(World&) const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Starting the fetch at scheduling time gives the image a chance to be on disk before the
// notification falls due.
void DesktopNotifications::scheduledOne(const ScheduledNotification& s) { fetchBanner(s); }

void DesktopNotifications::fetchBanner(const ScheduledNotification& s) {
  const auto url = s.notification.userData.find("image_url");
  if (!net_ || url == s.notification.userData.end()) return;
  const std::filesystem::path file = bannerFile(s.notification.id);
  Log& log = log_;
  // The callback holds the path by value and the log by reference, not this object, so it can
  // finish without it; the log must still exist when the answer arrives.
  net_->get(url->second, RequestKind::Icon, [file, &log](const HttpRequest& r) {
    if (!r.result().ok()) {
      log.engine("notifications: the banner " + r.url() + " was not fetched: " + r.result().error);
      return;
    }
    std::string error;
    if (!writeFileAtomically(file, r.result().body, error))
      log.engine("notifications: could not keep the banner: " + error);
  });
}

void DesktopNotifications::show(const ScheduledNotification& due) {
  if (!ready_) {
    log_.engine("notifications: no notification service; \"" + due.notification.title + "\" skipped");
    return;
  }
  // The posting thread can outlive the due reference, so it is given copies of the strings.
  const std::string title = due.notification.title, text = due.notification.text;
  std::error_code ec;
  const std::filesystem::path banner = bannerFile(due.notification.id);
  // An empty path means that no banner is there yet; the notification is then posted without an
  // image.
  const std::string image = std::filesystem::exists(banner, ec) ? banner.string() : "";
  Log& log = log_;
  std::lock_guard lock(postMutex_);
  // Starting the library and reaching the notification server can block, so this is done away from
  // the calling thread. The handle goes into posters_ under the lock, for the destructor to join.
  posters_.emplace_back([title, text, image, &log] {
    std::string why;
    const notify::Library* l = notify::library(why);
    if (!l) {
      log.engine("notifications: the desktop's notification library did not start (" + why + "); \"" + title +
                 "\" skipped");
      return;
    }
    NotifyNotification* n = l->notify_notification_new(title.c_str(), text.c_str(), nullptr);
    if (!image.empty()) l->notify_notification_set_hint_string(n, "image-path", image.c_str());
    // GLib expects the error pointer to start as null. On failure it may be filled in, and the
    // caller then owns it and has to free it.
    GError* error = nullptr;
    if (!l->notify_notification_show(n, &error)) {
      log.engine("notifications: no notification server (" + std::string(error ? error->message : "unknown") +
                 "); \"" + title + "\" skipped");
      if (error) l->g_error_free(error);
    }
    // Gives back the reference obtained from notify_notification_new, whether the notification was
    // shown or not.
    l->g_object_unref(n);
  });
}

}  // namespace ds
