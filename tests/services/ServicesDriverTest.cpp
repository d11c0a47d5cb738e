// The services in the game's own menu, through the driver: app events, push messages, the
// notification, the log's journal, the probe behind the more-games control and the three links;
// and a game killed in the middle of its events, whose lines reach the server on the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "BuildConfig.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "platform/net/Net.h"
#include "support/ContentServer.h"
#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace ds {
namespace {

// Points the game's content, events and probe addresses at the test server. The stream is a
// temporary, so the file is flushed and closed when the statement ends, before a caller starts the
// game.
void writeUserFile(const std::filesystem::path& dir, const test::ContentServer& server) {
  std::ofstream(dir / "deepscope.json") << nlohmann::json{{"contentUrl", server.base()},
                                                          {"eventsUrl", server.url("/events")},
                                                          {"probeUrl", server.url("/probe")}}
                                               .dump();
}

// Runs a whole game inside the test process and talks to it only through driver commands, apart
// from one direct use of its log. Each test begins in the menu, online, with the startup ad
// already settled.
class MenuServices : public ::testing::Test {
 protected:
  MenuServices() {
    writeUserFile(dir.path(), server);
    app::Options o;
    o.dataDir = dir.path();
    o.driver = true;
    o.seed = 3;
    game = std::make_unique<app::Game>(o);
    driver = std::make_unique<app::Driver>(*game);
    // Reachability is set before the menu loads, so the services start with a known network state.
    ok(R"({"cmd":"net","reachable":true})");
    ok(R"({"cmd":"load","scene":0})");
    ok(R"({"cmd":"step","frames":1})");
    // No startup interstitial: the loading canvas goes and the menu's controls are free.
    ok(Value{{"cmd", "ads"}, {"settle", build::launchAdUnitId}, {"result", "failed"}, {"message", "no fill"}});
    ok(R"({"cmd":"step","frames":1})");
  }
  // Sends one command and returns its answer. A missing "ok" counts as false, so an incomplete
  // answer fails too, and the failure shows both the command and the reply.
  Value ok(const std::string& line) {
    Value answer = Value::parse(driver->handle(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  // Without this overload a string literal could convert to either std::string or Value, and the
  // call would be ambiguous.
  Value ok(const char* line) { return ok(std::string(line)); }
  Value ok(const Value& command) { return ok(command.dump()); }
  // Steps frames until `done` holds, for at most 20 s of real time.
  bool stepUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first step, so one that already holds costs no frame. The
    // short sleep gives the server real time to answer between frames.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ok(R"({"cmd":"step","frames":1})");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Returns the texts of the lines numbered after `since`; a line with that very number is left
  // out.
  std::vector<std::string> logTexts(uint64_t since) {
    std::vector<std::string> out;
    const Value answer = ok(Value{{"cmd", "log"}, {"since", since}});
    for (const Value& l : answer["lines"]) out.push_back(l["text"]);
    return out;
  }

  // Members are destroyed in reverse order: the driver goes before the game it refers to, and the
  // game before its data directory and server.
  test::ContentServer server;
  test::TempDir dir;
  std::unique_ptr<app::Game> game;
  std::unique_ptr<app::Driver> driver;
};

TEST_F(MenuServices, ActivationsAndTheTestingEventAreRecordedAndSent) {
  Value events = ok(R"({"cmd":"events"})");
  EXPECT_EQ(events["activations"], 1);
  EXPECT_EQ(events["initialized"], true);
  // The args array holds one argument, which is itself an array of three: the text, the time and
  // the value to sum.
  ok(R"({"cmd":"call","object":"FacebookEvent","component":"FacebookEvent","method":"LogTestingAppEvent","args":[["me","today",1.5]]})");
  // Pausing and resuming, with a frame in each state, must count as a second activation.
  ok(R"({"cmd":"app","paused":true})");
  ok(R"({"cmd":"step","frames":1})");
  ok(R"({"cmd":"app","paused":false})");
  ok(R"({"cmd":"step","frames":1})");
  events = ok(R"({"cmd":"events"})");
  EXPECT_EQ(events["activations"], 2);
  // The three records are the first activation, the testing event and the activation on resume, so
  // the event sits at index 1.
  ASSERT_EQ(events["recorded"].size(), 3u);
  EXPECT_EQ(events["recorded"][1], (Value{{"kind", "event"},
                                          {"name", "TestingAppEvent"},
                                          {"valueToSum", 1.5},
                                          {"parameters", {{"TestEvent", "me"}, {"Time", "today"}}}}));
  // Sending takes real time, so frames are stepped until no bytes are left unsent.
  ASSERT_TRUE(stepUntil([&] { return ok(R"({"cmd":"events"})")["unsentBytes"] == 0; }));
}

TEST_F(MenuServices, APushMessageIsLoggedLineByLineAndSuppressedLinesAreMarked) {
  const Value push = ok(R"({"cmd":"push"})");
  EXPECT_EQ(push["analyticsCollectionEnabled"], true);
  EXPECT_EQ(push["messageSubscriptions"], 1);
  // The number of the newest line serves as a mark, which keeps startup lines out of the
  // comparison.
  const uint64_t mark = ok(R"({"cmd":"log"})")["last"].get<uint64_t>();
  ok(R"({"cmd":"push","sender":"reef","data":{"gift":"coins"}})");
  EXPECT_EQ(logTexts(mark), (std::vector<std::string>{"Received a new message from: reef", "from: reef", "data:",
                                                      "  gift: coins"}));
  // From here on lines are suppressed, but the journal must still keep them and mark them so.
  game->log().setEnabled(false);  // as the game does once it has started
  const uint64_t later = ok(R"({"cmd":"log"})")["last"].get<uint64_t>();
  ok(R"({"cmd":"push","sender":""})");
  const Value lines = ok(Value{{"cmd", "log"}, {"since", later}})["lines"];
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["text"], "Received a new message from: ");
  EXPECT_EQ(lines[0]["suppressed"], true);
  // Suppressed lines take numbers as well: if the last was 40, this one must be 41.
  EXPECT_EQ(lines[0]["n"], later + 1);
}

TEST_F(MenuServices, TheNotificationIsScheduledOnceAndTheBadgeCanBeSet) {
  ok(R"({"cmd":"step","seconds":0.5})");
  Value n = ok(R"({"cmd":"notifications"})");
  ASSERT_EQ(n["scheduled"].size(), 1u);
  // The first notice comes after 120 s, then one every 86400 s, which is 24 hours.
  EXPECT_EQ(n["scheduled"][0]["firstTriggerSeconds"], 120);
  EXPECT_EQ(n["scheduled"][0]["intervalSeconds"], 86400);
  EXPECT_EQ(n["scheduled"][0]["id"], 2);
  EXPECT_EQ(n["scheduled"][0]["userData"]["image_url"],
            server.base() + "/games/android/notificationbanner/com.deepscope.sniper.webp");
  EXPECT_EQ(n["badge"], 0);
  // The stored 1 records that scheduling was done; a later run finds it and does not schedule
  // again.
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"com.deepscope.sniper"})")["value"], 1);
  EXPECT_EQ(ok(R"({"cmd":"notifications","badge":1})")["badge"], 1);
  // Back in the menu later: the surviving component does not run again.
  ok(R"({"cmd":"load","scene":0})");
  ok(R"({"cmd":"step","seconds":1})");
  n = ok(R"({"cmd":"notifications"})");
  // The count must still be 1 after the menu has loaded a second time, and the badge set above
  // must be kept.
  EXPECT_EQ(n["initializeCalls"], 1);
  EXPECT_EQ(n["badge"], 1);
}

TEST_F(MenuServices, TheMoreGamesControlProbesAndTheLinksOpenOnlyTheirPages) {
  // The flag is checked before the tap, so the true value seen later must come from the probe.
  EXPECT_EQ(ok(R"({"cmd":"get","component":"MainUI","field":"morebuttonClicked"})")["value"], false);
  ok(R"({"cmd":"tap","object":"moreGamesButton"})");
  ASSERT_TRUE(stepUntil([&] {
    return ok(R"({"cmd":"get","object":"Links","component":"FindNet","field":"answered"})")["value"] == 1;
  }));
  EXPECT_EQ(ok(R"({"cmd":"get","component":"MainUI","field":"morebuttonClicked"})")["value"], true);
  ok(R"({"cmd":"tap","object":"closeButton"})");  // the more-games panel's
  // The taps follow the order of the expected list below, which is compared as a whole and so also
  // rules out extra pages.
  for (const char* control : {"rateButton", "twitterButton", "facebookButton"})
    EXPECT_EQ(ok(Value{{"cmd", "tap"}, {"object", control}})["clicked"], true) << control;
  EXPECT_EQ(ok(R"({"cmd":"opened"})")["opened"],
            (Value{"https://store.deepscope.example/store/apps/details?id=com.deepscope.sniper",
                   "https://twitter.deepscope.example/deepscope", "https://facebook.deepscope.example/deepscope"}));
}

// --- a game killed, and the next run -----------------------------------------------------------------

// The event lines the server took, each id once.
std::vector<nlohmann::json> serverLines(const test::ContentServer& server) {
  NetSettings settings;
  settings.probeInterfaces = false;
  // Uses its own Net rather than a game's, so it can ask the server when no game is running.
  Net net(settings);
  HttpRequestRef r = net.get(server.url("/events/lines"), RequestKind::Events);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!r->isDone() && std::chrono::steady_clock::now() < end) {
    net.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A failed or late request gives an empty list, the same result as a server that has taken no
  // lines.
  if (!r->isDone() || !r->result().ok()) return {};
  return nlohmann::json::parse(r->result().text()).get<std::vector<nlohmann::json>>();
}

// Reads a file with one JSON value per line. A half-written line makes parse throw and fails the
// test, while a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> fileLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(KilledGame, EventsWrittenBeforeAKillAreSentOnceTheNextRunIsOnline) {
  test::ContentServer server;
  ASSERT_FALSE(server.base().empty());
  test::TempDir dir;
  writeUserFile(dir.path(), server);
  // Both runs get the same data directory, which is how the second finds the events left by the
  // first.
  const std::vector<std::string> args = {DS_DEEPSCOPE_BIN, "--driver", "--data-dir", dir.path().string()};
  {
    test::DriverProcess game(args);
    // The network is off before the menu loads, so even the first activation has to wait in the
    // file.
    game.send(R"({"cmd":"net","reachable":false})");
    game.send(R"({"cmd":"load","scene":0})");
    game.send(R"({"cmd":"step","frames":2})");
    game.send(
        R"({"cmd":"call","object":"FacebookEvent","component":"FacebookEvent","method":"LogTestingAppEvent","args":[["before the kill","t",3]]})");
    // The reply shows that the activation and the testing event were recorded before the process
    // is killed.
    EXPECT_EQ(game.send(R"({"cmd":"events"})")["recorded"].size(), 2u);
    // The process gets no quit command, so whatever is in the file must have been written as the
    // events happened.
    game.killHard();
  }
  const auto kept = fileLines(dir.path() / "events.jsonl");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["type"], "activation");
  EXPECT_EQ(kept[1]["parameters"]["TestEvent"], "before the kill");
  EXPECT_TRUE(serverLines(server).empty());

  test::DriverProcess again(args);
  again.send(R"({"cmd":"net","reachable":true})");
  again.send(R"({"cmd":"load","scene":0})");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  nlohmann::json events;
  // At least one frame runs before the first check. The loop goes on while bytes are unsent or a
  // request is under way, for at most 20 s.
  do {
    again.send(R"({"cmd":"step","frames":1})");
    events = again.send(R"({"cmd":"events"})");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while ((events["unsentBytes"] != 0 || events["sending"] == true) && std::chrono::steady_clock::now() < end);
  EXPECT_EQ(events["unsentBytes"], 0);
  again.send(R"({"cmd":"quit"})");
  const auto taken = serverLines(server);
  ASSERT_EQ(taken.size(), 3u);  // the two from before the kill and this run's activation, each once
  // Equal ids show that these are the stored events themselves, sent in their original order ahead
  // of the new activation.
  EXPECT_EQ(taken[0]["id"], kept[0]["id"]);
  EXPECT_EQ(taken[1]["id"], kept[1]["id"]);
  EXPECT_EQ(taken[2]["type"], "activation");
}

TEST(KilledGame, AFailedNotificationStartLeavesTheKeyAndTheNextRunSchedules) {
  test::TempDir dir;
  const std::vector<std::string> args = {DS_DEEPSCOPE_BIN, "--driver", "--data-dir", dir.path().string()};
  {
    test::DriverProcess game(args);
    // The failure is set up before the load, because the component initializes notifications once
    // the menu is running.
    game.send(R"({"cmd":"notifications","failInit":true})");
    game.send(R"({"cmd":"load","scene":0})");
    game.send(R"({"cmd":"step","seconds":1})");
    const nlohmann::json n = game.send(R"({"cmd":"notifications"})");
    EXPECT_EQ(n["initializeCalls"], 1);
    EXPECT_TRUE(n["scheduled"].empty());
    // The key must stay 0 after a failed start; a 1 here would stop later runs from scheduling.
    EXPECT_EQ(game.send(R"({"cmd":"prefs","key":"com.deepscope.sniper"})")["value"], 0);
    game.send(R"({"cmd":"quit"})");
    EXPECT_EQ(game.finish(), 0);
  }
  // failInit was given only to the first process, so these runs start normally. Run 0 finds the
  // key at 0, schedules one notification and sets it to 1; run 1 finds 1 and schedules none.
  for (int run = 0; run < 2; ++run) {
    test::DriverProcess game(args);
    game.send(R"({"cmd":"load","scene":0})");
    game.send(R"({"cmd":"step","seconds":1})");
    const nlohmann::json n = game.send(R"({"cmd":"notifications"})");
    EXPECT_EQ(n["scheduled"].size(), run == 0 ? 1u : 0u) << "run " << run;  // once per installation
    EXPECT_EQ(game.send(R"({"cmd":"prefs","key":"com.deepscope.sniper"})")["value"], 1);
    game.send(R"({"cmd":"quit"})");
    // Waiting for a normal exit ends each process before the next one opens the same data
    // directory.
    EXPECT_EQ(game.finish(), 0);
  }
}

}  // namespace
}  // namespace ds
