// The repeating notification through the fake kit: once per installation, the badge cleared at
// every start; and the desktop kit's kept schedule and its posting while the game is away.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/net/Net.h"
#include "platform/services/DesktopNotifications.h"
#include "services/LocalNotification.h"
#include "state/PersistentKeys.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"
#include "ServicesFixture.h"

namespace ds {
namespace {

// Values outside the enums, made here by casts, must give 0 seconds rather than the time of some
// member.
TEST(NotificationTimes, EachMemberHasItsSecondsAndAnythingElseNone) {
  const std::pair<State1, double> delays[] = {{State1::thirtyMinutes, 1800}, {State1::twoMinute, 120},
                                              {State1::fiveMinute, 300}, {static_cast<State1>(3), 0},
                                              {static_cast<State1>(-1), 0}};
  for (const auto& [member, seconds] : delays) EXPECT_EQ(secondsOf(member), seconds) << static_cast<int>(member);
  const std::pair<State2, double> intervals[] = {{State2::oneDay, 86400}, {State2::oneMinute, 60},
                                                 {State2::fiveMinute, 300}, {static_cast<State2>(9), 0}};
  for (const auto& [member, seconds] : intervals) EXPECT_EQ(secondsOf(member), seconds) << static_cast<int>(member);
}

class NotificationWorld : public test::ServicesWorld {
 protected:
  NotificationWorld() {
    // The component is built in every scene that loads, as the reload test needs, with a first
    // delay of two minutes and a repeat of one day.
    build = [](Scene& s) {
      LocalNotification& n = s.world().createObject("LocalNotification").add<LocalNotification>();
      n.notificationTitle = "Back to the reef";
      n.notificationText = "Sharks sighted";
      n.firstTriggerInSecond = State1::twoMinute;
      n.intervalSeconds = State2::oneDay;
    };
  }
  // The stored mark of a schedule already made: 1 once the kit has accepted it, 0 before.
  int key() { return prefs->getInt(keys::NotificationScheduled); }
  void startAndWait() {
    world.loadNow(0);
    // After 29 frames the kit has not been set up and by 31 it has, as the first test below shows.
    frames(31);  // the routine waits half a second first
  }
};

TEST_F(NotificationWorld, TheFirstStartSchedulesOnceWithTheConvertedTimesAfterHalfASecond) {
  kit->setBadgeNumber(4);
  world.loadNow(0);
  // The two counts close in on the half second from both sides: nothing may happen by frame 29,
  // and everything must be done by frame 31.
  frames(29);
  EXPECT_EQ(kit->initializeCalls(), 0);
  frames(2);
  ASSERT_EQ(kit->initializeCalls(), 1);
  EXPECT_TRUE(kit->lastSetup().handleReceivedNotifications);
  EXPECT_EQ(kit->lastSetup().firstId, 0);
  EXPECT_FALSE(kit->lastSetup().incrementalIds);
  EXPECT_EQ(kit->badgeNumber(), 0);
  ASSERT_EQ(kit->scheduled().size(), 1u);
  const RepeatingNotification& n = kit->scheduled()[0].notification;
  EXPECT_EQ(n.firstTriggerSeconds, 120);
  EXPECT_EQ(n.intervalSeconds, 86400);
  EXPECT_EQ(n.title, "Back to the reef");
  EXPECT_EQ(n.text, "Sharks sighted");
  EXPECT_EQ(n.id, LocalNotification::ScheduledNotificationId);
  EXPECT_EQ(n.profile, "default");
  // This is the badge to show when the notification fires. The game's own badge was cleared to 0
  // above, and the two must not be mixed up.
  EXPECT_EQ(n.badgeNumber, 1);
  EXPECT_TRUE(n.buttons.empty());
  EXPECT_EQ(n.userData, (std::map<std::string, std::string>{
                            {"image_url", "https://content.deepscope.example/games/android/notificationbanner/" +
                                              std::string(build::packageId) + ".webp"}}));
  EXPECT_EQ(key(), 1);
}

// One start of the game: the badge and the stored key it finds, whether the kit fails, and then
// whether it schedules and which key it leaves.
struct StartCase {
  const char* name;
  int badgeBefore;
  int keyBefore;
  bool failInit;
  bool schedules;
  int keyAfter;
};

TEST_F(NotificationWorld, EachStartClearsTheBadgeAndSchedulesOnlyWhenItShould) {
  // With the key at 0 the badge decides. A badge of 1 counts as a notification that has fired, so
  // nothing is scheduled and the key stays 0, while a badge of 3 does not stop the schedule. With
  // the key at 1 nothing is scheduled whatever the badge. The badge is cleared in all six cases,
  // even when the kit fails.
  const StartCase cases[] = {
      {"first start", 0, 0, false, true, 1},
      {"first start with an old badge", 3, 0, false, true, 1},
      {"a later start", 0, 1, false, false, 1},
      {"a later start with a badge", 2, 1, false, false, 1},
      {"the notification fired once", 1, 0, false, false, 0},
      {"the kit failed", 0, 0, true, false, 0},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit->clear();
    prefs->setInt(keys::NotificationScheduled, c.keyBefore);
    kit->setBadgeNumber(c.badgeBefore);
    if (c.failInit) kit->failNextInitialize();
    // Compared as a difference, so the check holds whatever count the earlier cases have left.
    const int callsBefore = kit->initializeCalls();
    startAndWait();
    EXPECT_EQ(kit->initializeCalls(), callsBefore + 1);
    EXPECT_EQ(kit->badgeNumber(), 0);
    EXPECT_EQ(kit->scheduled().size(), c.schedules ? 1u : 0u);
    EXPECT_EQ(key(), c.keyAfter);
    // Each case is its own run: the surviving component goes with it.
    if (SceneObject* o = world.find("LocalNotification")) world.destroy(*o);
    // The destroy is finished within this frame. If the old component were still there, the next
    // case's one would count as a copy and remove itself without running.
    frames(1);
  }
}

TEST_F(NotificationWorld, AFailedKitLeavesTheKeyAndTheNextStartTriesAgain) {
  kit->failNextInitialize();
  startAndWait();
  EXPECT_EQ(key(), 0);
  EXPECT_TRUE(kit->scheduled().empty());
  // Called directly, so there is no half second to wait for. The key was left at 0 by the failure,
  // which is what lets this attempt schedule.
  LocalNotification::instance->Initialize();  // what the next start runs
  EXPECT_EQ(key(), 1);
  EXPECT_EQ(kit->scheduled().size(), 1u);
}

TEST_F(NotificationWorld, AReloadedCopyDestroysItselfAndRunsNothing) {
  startAndWait();
  world.loadNow(1);
  frames(40);
  world.loadNow(0);
  frames(40);
  // Both later loads built a component, and 40 frames are more than its wait. A copy that went on
  // running would have raised this count.
  EXPECT_EQ(kit->initializeCalls(), 1);
  int copies = 0;
  // An object that is already marked for destruction but still listed does not count as a copy.
  world.forEachObject([&](SceneObject& o) { copies += o.name() == "LocalNotification" && !o.destroyRequested(); });
  EXPECT_EQ(copies, 1);
}

TEST_F(NotificationWorld, ADueNotificationIsPostedOnlyWhileTheGameIsAwayAndSetsTheBadge) {
  startAndWait();
  ASSERT_EQ(kit->scheduled().size(), 1u);
  // The due time is a moment on the world's real-time clock, so the loops below step until that
  // clock reaches it.
  const double due = kit->scheduled()[0].nextDue;
  // In front past its time: passed over, the next one a day later.
  while (world.clock().realTime() < due) world.step(0.25);
  frames(1);
  EXPECT_TRUE(kit->posted().empty());
  // The occurrence missed in front is not posted late: the due time moves on by one interval of
  // 86400 seconds, counted from the old due time and not from now.
  EXPECT_EQ(kit->scheduled()[0].nextDue, due + 86400);
  // The pause comes before the next due time, since a notification that falls due in front would
  // be passed over again.
  world.notifyPause(true);
  frames(1);
  while (world.clock().realTime() < due + 86400) world.step(10);
  frames(1);
  ASSERT_EQ(kit->posted().size(), 1u);
  EXPECT_EQ(kit->posted()[0].title, "Back to the reef");
  EXPECT_EQ(kit->badgeNumber(), 1);
}

// --- the desktop kit --------------------------------------------------------------------------------

class DesktopKit : public test::WorldTest {
 protected:
  test::TempDir dir;
};

TEST_F(DesktopKit, TheScheduleAndBadgeAreKeptAndReadBackByTheNextRun) {
  {
    // The block ends only this reference. The world still owns the kit, so what the second kit
    // reads below was written when it was set, not when the first one was destroyed.
    auto& kit = world.addSystem(std::make_unique<DesktopNotifications>(dir.path(), nullptr, log));
    frames(1);
    kit.setBadgeNumber(3);
    kit.scheduleRepeating({.firstTriggerSeconds = 120,
                           .intervalSeconds = 86400,
                           .title = "t",
                           .text = "x",
                           .id = 2,
                           .userData = {{"image_url", "https://content.example/b.webp"}},
                           .profile = "default",
                           .badgeNumber = 1,
                           .buttons = {}});
  }
  DesktopNotifications next(dir.path(), nullptr, log);
  EXPECT_EQ(next.badgeNumber(), 3);
  ASSERT_EQ(next.scheduled().size(), 1u);
  const ScheduledNotification& s = next.scheduled()[0];
  EXPECT_EQ(s.notification.title, "t");
  EXPECT_EQ(s.notification.intervalSeconds, 86400);
  EXPECT_EQ(s.notification.userData.at("image_url"), "https://content.example/b.webp");
  // The distance between the two kept times must survive the file, so the first notification is
  // still due 120 seconds after it was scheduled.
  EXPECT_DOUBLE_EQ(s.nextDue - s.scheduledAt, 120);
}

TEST_F(DesktopKit, AnUnreadableFileIsReportedAndTheKitStartsEmpty) {
  // The text stops inside an open list, so it is not valid JSON. The next kit must report it in
  // the log and go on with no badge and no schedule.
  std::ofstream(dir.path() / DesktopNotifications::kFile) << "{\"badge\": [";
  DesktopNotifications kit(dir.path(), nullptr, log);
  EXPECT_EQ(kit.badgeNumber(), 0);
  EXPECT_TRUE(kit.scheduled().empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("cannot be read"), std::string::npos) << lines.back();
}

TEST_F(DesktopKit, ADueNotificationWhileMinimizedGoesToTheDesktopOrIsLoggedAndSkipped) {
  // No session bus here, so no notification server: the post is logged and skipped.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/deepscope-test-bus", 1);
  {
    // The kit is not handed to the world, so the test calls its onEvents itself. It ends with the
    // block, and only then is the log searched, because the post is finished by that time.
    DesktopNotifications kit(dir.path(), nullptr, log);
    kit.onEvents(world);
    kit.initialize({});
    world.notifyPause(true);
    frames(1);
    kit.scheduleRepeating({.firstTriggerSeconds = 0, .intervalSeconds = 60, .title = "Sharks", .text = "now",
                           .id = 2, .userData = {}, .profile = "default", .badgeNumber = 1, .buttons = {}});
    kit.onEvents(world);  // due at once, and the game is minimized
    // The notification counts as posted and sets the badge even though no server can be reached.
    // Only the log tells that it was not shown.
    ASSERT_EQ(kit.posted().size(), 1u);
    EXPECT_EQ(kit.posted()[0].title, "Sharks");
    EXPECT_EQ(kit.badgeNumber(), 1);
  }
  DesktopNotifications reread(dir.path(), nullptr, log);
  EXPECT_EQ(reread.badgeNumber(), 1);  // the fired badge is kept
  const bool skipped = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("no notification server") != std::string::npos && l.find("\"Sharks\" skipped") != std::string::npos;
  });
  EXPECT_TRUE(skipped);
}

// Whether the desktop's notification library is in this process.
bool notifyLibraryLoaded() {
  // RTLD_NOLOAD gives a handle only if the library is already loaded and does not load it, so
  // asking does not change the answer. The handle still adds a reference, which dlclose gives
  // back.
  void* handle = dlopen("libnotify.so.4", RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(DesktopKit, TheDesktopLibraryIsOpenedOnlyWhenTheFirstNotificationIsPosted) {
  // In a process of its own, so that no other test has posted one before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/deepscope-test-bus", 1);
  // The threadsafe style starts the test program again for this block, so the library state is
  // fresh. The block always leaves through _Exit, with a code of its own for each failure from 1
  // to 5. Only 0 passes, and the message on the error stream says what went wrong.
  EXPECT_EXIT(
      {
        {
          DesktopNotifications kit(dir.path(), nullptr, log);
          kit.onEvents(world);
          if (!kit.initialize({})) {
            std::fprintf(stderr, "the kit is not ready\n");
            std::_Exit(1);
          }
          kit.scheduleRepeating({.firstTriggerSeconds = 0, .intervalSeconds = 60, .title = "Sharks", .text = "now",
                                 .id = 2, .userData = {}, .profile = "default", .badgeNumber = 1, .buttons = {}});
          frames(2);
          kit.onEvents(world);  // due, but the game is in front: passed over
          if (notifyLibraryLoaded()) {
            std::fprintf(stderr, "the library was loaded before anything was posted\n");
            // Code 2: a notification that fell due in front was passed over, yet the library was
            // already open, so something other than a post had loaded it.
            std::_Exit(2);
          }
          world.notifyPause(true);
          frames(1);
          kit.scheduleRepeating({.firstTriggerSeconds = 0, .intervalSeconds = 60, .title = "Sharks", .text = "now",
                                 .id = 3, .userData = {}, .profile = "default", .badgeNumber = 1, .buttons = {}});
          kit.onEvents(world);  // due while minimized: posted
          if (kit.posted().size() != 1) {
            std::fprintf(stderr, "%zu notifications posted\n", kit.posted().size());
            // Code 3: the second notification, due while minimized, must be the only one posted.
            // The first was passed over and must not be made up for here.
            std::_Exit(3);
          }
        }  // the post has finished once the kit is gone
        if (!notifyLibraryLoaded()) {
          std::fprintf(stderr, "the post did not open the library\n");
          // Code 4: checked after the kit has gone, because the post may still be running before
          // that.
          std::_Exit(4);
        }
        const bool triedTheServer = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
          // An opened library alone is not enough. This log line shows that the post got as far as
          // looking for a server, and without it the code is 5.
          return l.find("no notification server") != std::string::npos;
        });
        std::_Exit(triedTheServer ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DesktopKit, TheBannerIsFetchedFromItsAddressAndKeptBesideTheSchedule) {
  test::ContentServer server;
  ASSERT_FALSE(server.base().empty());
  NetSettings settings;
  settings.probeInterfaces = false;
  Net& net = world.addSystem(std::make_unique<Net>(settings, &log));
  auto& kit = world.addSystem(std::make_unique<DesktopNotifications>(dir.path(), &net, log));
  frames(1);
  // The same path that the game's component uses for its banner, on the local test server instead.
  const std::string banner = server.url("/games/android/notificationbanner/" + std::string(build::packageId) + ".webp");
  kit.scheduleRepeating({.firstTriggerSeconds = 120, .intervalSeconds = 86400, .title = "t", .text = "x", .id = 2,
                         .userData = {{"image_url", banner}}, .profile = "default", .badgeNumber = 1, .buttons = {}});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The notification is not due for two minutes, so the fetch must start from the scheduling
  // itself. The loop ends when no request is pending or after 20 seconds.
  while (net.pending() > 0 && std::chrono::steady_clock::now() < end) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The banner's file is found by the notification's id, here 2.
  std::ifstream in(kit.bannerFile(2), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A WebP file starts with "RIFF", four bytes of size and then "WEBP", 12 bytes in all. Requiring
  // more than that means there is content after the header, and stops the test before substr could
  // throw on a short or missing file.
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WEBP");
}

TEST_F(DesktopKit, ABannerOverPlainHttpToAnotherMachineIsNotFetched) {
  NetSettings settings;
  settings.probeInterfaces = false;
  Net& net = world.addSystem(std::make_unique<Net>(settings, &log));
  auto& kit = world.addSystem(std::make_unique<DesktopNotifications>(dir.path(), &net, log));
  frames(1);
  kit.scheduleRepeating({.firstTriggerSeconds = 120, .intervalSeconds = 86400, .title = "t", .text = "x", .id = 2,
                         .userData = {{"image_url", "http://content.example/b.webp"}}, .profile = "default",
                         .badgeNumber = 1, .buttons = {}});
  frames(2);
  EXPECT_FALSE(std::filesystem::exists(kit.bannerFile(2)));
  // The refusal must leave a trace: at least one log line that mentions the banner.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("banner") != std::string::npos; }));
}

}  // namespace
}  // namespace ds
