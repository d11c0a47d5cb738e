// Push registration through the fake service (messages raised on other threads), and the
// desktop's long poll against the real content server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/services/DesktopPush.h"
#include "services/GameEvents.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"
#include "ServicesFixture.h"

namespace ds {
namespace {

// Runs GameEvents against the fake push service and records each log line with its level and
// thread, so tests can check what was written and from where.
class PushWorld : public test::ServicesWorld {
 protected:
  PushWorld() {
    build = [](Scene& s) { s.world().createObject("GameEvents").add<GameEvents>(); };
    // Lines may come from the service's threads: the sink keeps each with the thread it came on.
    log.setSink([this](LogLevel level, std::string_view line) {
      // Guards the list against lines arriving while a test reads it. The text is copied because a
      // string_view does not own its characters.
      std::lock_guard lock(mutex);
      written.push_back({level, std::string(line), std::this_thread::get_id()});
    });
  }
  struct Line {
    LogLevel level;
    std::string text;
    std::thread::id thread;
  };
  // Returns a copy made under the lock, so callers can search it without holding the mutex.
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const Line& l : written) out.push_back(l.text);
    return out;
  }
  // Gives the lines after the first `from`, a count taken earlier with texts().size(). The min
  // keeps the start iterator within the list if `from` is larger than the size.
  std::vector<std::string> textsSince(size_t from) {
    std::vector<std::string> all = texts();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  // Guards `written`. It is not recursive, so texts() and textsSince() must not be called while
  // holding it.
  std::mutex mutex;
  std::vector<Line> written;
};

TEST_F(PushWorld, TheFirstRegistrationSubscribesOnceAndAReloadedCopyDestroysItself) {
  world.loadNow(0);
  frames(1);
  EXPECT_TRUE(push->analyticsCollectionEnabled());
  EXPECT_EQ(push->messageSubscriptions(), 1u);
  EXPECT_EQ(push->tokenSubscriptions(), 1u);
  world.loadNow(1);  // the next scene holds another copy
  frames(1);
  world.loadNow(0);
  frames(1);
  int copies = 0;
  // An object waiting to be destroyed can still be visited, so only copies without a destroy
  // request are counted.
  world.forEachObject([&](SceneObject& o) { copies += o.name() == "GameEvents" && !o.destroyRequested(); });
  EXPECT_EQ(copies, 1);
  // Three scene loads must lead to a single dependency check, as only the first copy registers.
  EXPECT_EQ(push->checks(), 1);
  EXPECT_EQ(push->messageSubscriptions(), 1u);
  const size_t before = texts().size();
  // The lines are compared straight after this call, so the test relies on deliver returning once
  // the handlers have run. A second subscription would show up as repeated lines.
  push->deliver({"reef-server", {{"offer", "double coins"}, {"at", "noon"}}});
  EXPECT_EQ(textsSince(before), (std::vector<std::string>{"Received a new message from: reef-server",
                                                           "from: reef-server", "data:", "  offer: double coins",
                                                           "  at: noon"}));
}

TEST_F(PushWorld, TheTokenIsAnnouncedButNeverWritten) {
  world.loadNow(0);
  const std::vector<std::string> all = texts();
  // The whole line is compared, so it must end right after the colon and space, where a token
  // would otherwise follow.
  EXPECT_EQ(std::count(all.begin(), all.end(), "Received Registration Token: "), 1);
  for (const std::string& line : all) EXPECT_EQ(line.find(FakePush::kToken), std::string::npos) << line;
}

TEST_F(PushWorld, AMessageWithNoSenderAndNoDataGivesOnlyItsFirstLineOnTheServicesThread) {
  world.loadNow(0);
  const size_t before = texts().size();
  push->deliver({"", {}});
  EXPECT_EQ(textsSince(before), (std::vector<std::string>{"Received a new message from: "}));
  // Taken only after textsSince, which locks the same mutex; `written` is then read directly to
  // get at the thread.
  std::lock_guard lock(mutex);
  EXPECT_NE(written.back().thread, std::this_thread::get_id());
}

TEST_F(PushWorld, MissingDependenciesGiveOneErrorLineAndNothingSubscribed) {
  // The status must be set before the load, because the component asks for it as the scene starts.
  push->setStatus(PushDependencyStatus::NotConfigured);
  world.loadNow(0);
  frames(2);
  int errors = 0;
  {
    // The inner block releases the lock before texts() is called further down, which would
    // otherwise deadlock.
    std::lock_guard lock(mutex);
    for (const Line& l : written)
      if (l.level == LogLevel::Error) {
        ++errors;
        EXPECT_NE(l.text.find("not configured"), std::string::npos) << l.text;
      }
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(push->messageSubscriptions(), 0u);
  EXPECT_EQ(push->tokenSubscriptions(), 0u);
  EXPECT_FALSE(push->analyticsCollectionEnabled());
  const size_t before = texts().size();
  push->deliver({"anyone", {{"k", "v"}}});
  // With no subscription, a delivered message must not add a single line.
  EXPECT_EQ(texts().size(), before);
}

TEST(PushMessageText, DataKeepsTheMessagesOrderAndTextsOnly) {
  PushMessage m;
  // The keys are given as z, a, n so that a parser which sorts keys would fail, and the number 3
  // must come out as the text "3".
  ASSERT_TRUE(DesktopPush::parseMessage(R"({"from":"s","data":{"z":"1","a":"2","n":3}})", m));
  EXPECT_EQ(m.from, "s");
  ASSERT_EQ(m.data.size(), 3u);
  EXPECT_EQ(m.data[0].first, "z");
  EXPECT_EQ(m.data[1].first, "a");
  EXPECT_EQ(m.data[2].second, "3");
  EXPECT_FALSE(DesktopPush::parseMessage("not json", m));
  // This is valid JSON but not an object, so it must be refused just like text that does not
  // parse.
  EXPECT_FALSE(DesktopPush::parseMessage("[1,2]", m));
}

// --- the desktop's long poll ----------------------------------------------------------------------

TEST(DesktopPushPoll, AQueuedMessageArrivesOnThePollingThreadForTheKeptToken) {
  test::ContentServer server;
  ASSERT_FALSE(server.base().empty());
  test::TempDir dir;
  std::vector<std::string> logLines;
  std::mutex logMutex;
  // The sink has its own mutex, as lines can come from the polling thread as well as this one.
  Log log([&](LogLevel, std::string_view line) {
    std::lock_guard lock(logMutex);
    logLines.emplace_back(line);
  });
  // Declared outside the block so that it outlives the push object and can be compared with the
  // file afterwards.
  std::string token;
  {
    NetSettings settings;
    settings.probeInterfaces = false;
    Net net(settings, &log);
    DesktopPush push(dir.path(), server.url("/push"), "", nullptr, log);
    // No status has been reported while this is -1.
    std::atomic<int> answered{-1};
    push.checkAndFixDependencies([&](PushDependencyStatus s) { answered = static_cast<int>(s); });
    std::mutex m;
    std::vector<PushMessage> got;
    std::thread::id pollThread;
    push.subscribeToken([&](const std::string& t) {
      std::lock_guard lock(m);
      token = t;
    });
    push.subscribeMessage([&](const PushMessage& message) {
      std::lock_guard lock(m);
      got.push_back(message);
      pollThread = std::this_thread::get_id();
    });
    // One deadline serves the three waits below, so together they get about 20 s, not 20 s each.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto tokenNow = [&] {
      std::lock_guard lock(m);
      return token;
    };
    while (tokenNow().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(tokenNow().empty());
    EXPECT_EQ(answered.load(), static_cast<int>(PushDependencyStatus::Available));
    // The server queues a message for this device, as a sender would.
    HttpRequestRef queued = net.post(server.url("/push"),
                                     nlohmann::json{{"token", tokenNow()},
                                                    {"message", {{"from", "reef"}, {"data", {{"gift", "coins"}}}}}}
                                         .dump(),
                                     "application/json", RequestKind::Events);
    while ((!queued->isDone()) && std::chrono::steady_clock::now() < end) {
      // No frame loop drives Net here, so the test calls deliver itself until the request is done.
      net.deliver();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(queued->isDone() && queued->result().ok()) << queued->result().error;
    auto count = [&] {
      std::lock_guard lock(m);
      return got.size();
    };
    while (count() == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Locked only after the last count(), which takes the same mutex.
    std::lock_guard lock(m);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "reef");
    ASSERT_EQ(got[0].data.size(), 1u);
    EXPECT_EQ(got[0].data[0], (std::pair<std::string, std::string>{"gift", "coins"}));
    // The handler must have run on another thread than the one that waits here.
    EXPECT_NE(pollThread, std::this_thread::get_id());
  }
  // The token is kept for the user alone and reused by the next run; no log line shows it.
  const auto file = dir.path() / DesktopPush::kTokenFile;
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask keeps only the permission bits; 0600 lets the owner read and write and gives others
  // nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string kept;
  // Reading with >> stops at white space, so a line end after the token would not matter.
  std::ifstream(file) >> kept;
  EXPECT_EQ(kept, token);
  for (const std::string& line : logLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST(DesktopPushPoll, WithoutAUsableAddressTheCheckSaysWhy) {
  const std::pair<const char*, PushDependencyStatus> cases[] = {
      {"", PushDependencyStatus::NotConfigured},
      {"http://push.example.com/push", PushDependencyStatus::AddressRefused},  // plain http elsewhere
      {"file:///tmp/push", PushDependencyStatus::AddressRefused},
  };
  for (const auto& [address, expected] : cases) {
    SCOPED_TRACE(address);
    test::TempDir dir;
    Log log([](LogLevel, std::string_view) {});
    DesktopPush push(dir.path(), address, "", nullptr, log);
    std::atomic<int> answered{-1};
    push.checkAndFixDependencies([&](PushDependencyStatus s) { answered = static_cast<int>(s); });
    // The check may answer later from another thread, so the test waits up to 10 s. If no answer
    // comes, -1 remains and the comparison below fails.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered < 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(answered.load(), static_cast<int>(expected));
    push.subscribeMessage([](const PushMessage&) {});
    EXPECT_EQ(push.failures(), 0);  // no worker polls an address it may not use
  }
}

}  // namespace
}  // namespace ds
