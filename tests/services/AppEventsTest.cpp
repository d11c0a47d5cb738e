// App activations and the test event, through the fake service; and the desktop's file of event
// lines, sent to the real content server in batches, each event taken once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/FieldVisitor.h"
#include "platform/services/DesktopAppEvents.h"
#include "services/FacebookEvent.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"
#include "ServicesFixture.h"

namespace ds {
namespace {

using test::ContentServer;

class AppEventsWorld : public test::ServicesWorld {
 protected:
  AppEventsWorld() {
    // Runs for whichever scene is loaded, so each load makes a new reporter. The tests rely on
    // this when they load scene 1 after scene 0.
    build = [](Scene& s) { s.world().createObject("FacebookEvent").add<FacebookEvent>(); };
  }
  int activations() const {
    int n = 0;
    for (const AppEvent& e : events->recorded()) n += e.kind == AppEvent::Kind::Activation;
    return n;
  }
  // One frame runs after each change, so the pause and the return are seen as two separate steps.
  void resume() {
    world.notifyPause(true);
    frames(1);
    world.notifyPause(false);
    frames(1);
  }
};

TEST_F(AppEventsWorld, BeforeTheServiceIsReadyTheActivationWaitsForItsCompletion) {
  // With the completion held back, initialization is asked for once and nothing is recorded over
  // three frames. The activation appears in the frame after the hold is lifted.
  events->holdInitialization(true);
  world.loadNow(0);
  frames(3);
  EXPECT_EQ(events->initializeCalls(), 1);
  EXPECT_EQ(activations(), 0);
  events->holdInitialization(false);
  frames(1);
  EXPECT_TRUE(events->isInitialized());
  EXPECT_EQ(activations(), 1);
}

TEST_F(AppEventsWorld, OneActivationPerCreationAndPerResumeNoneForAPause) {
  events->setInitialized();
  world.loadNow(0);
  EXPECT_EQ(activations(), 1);  // at creation, at once
  // The service was ready before the scene loaded, so the reporter goes straight to the activation
  // and does not initialize again.
  EXPECT_EQ(events->initializeCalls(), 0);
  world.notifyPause(true);
  frames(2);
  EXPECT_EQ(activations(), 1);
  world.notifyPause(false);
  frames(1);
  EXPECT_EQ(activations(), 2);
  for (int i = 0; i < 3; ++i) resume();
  // Two so far, one from the creation and one from the first resume, and three more resumes make
  // five.
  EXPECT_EQ(activations(), 5);
  world.notifyFocus(false);
  world.notifyFocus(true);
  frames(1);
  EXPECT_EQ(activations(), 5);  // focus is not a resume
  world.loadNow(1);             // a new scene's reporter is a new creation
  EXPECT_EQ(activations(), 6);
}

TEST_F(AppEventsWorld, TheTestingEventCarriesItsNameValueAndParameters) {
  events->setInitialized();
  world.loadNow(0);
  Component* reporter = world.find("FacebookEvent")->getByClassName("FacebookEvent");
  const FieldTable table = FieldTable::of(*reporter);
  std::string error;
  // The operations are called by name with JSON arguments through the field table. A failed call
  // leaves its reason in error.
  table.operation("LogTestingAppEvent")->call(Value::array({"player one", "noon", 0.1}), error);
  ASSERT_TRUE(error.empty()) << error;
  table.operation("LogEvent")->call(Value(), error);
  const std::vector<AppEvent>& all = events->recorded();
  // The first entry is the activation from loading the scene, so the two test events sit at 1 and
  // 2.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].kind, AppEvent::Kind::Event);
  EXPECT_EQ(all[1].name, "TestingAppEvent");
  ASSERT_TRUE(all[1].valueToSum.has_value());
  EXPECT_EQ(*all[1].valueToSum, 0.1f);  // single precision, as sent
  EXPECT_EQ(all[1].parameters, (std::map<std::string, std::string>{{"TestEvent", "player one"}, {"Time", "noon"}}));
  EXPECT_EQ(all[2].name, "TestingAppEvent");
  // LogEvent takes no arguments and sends fixed content: the value 10 and the text "Log Event".
  // Its time comes from the moment of the call, so it is only checked to be filled in.
  EXPECT_EQ(*all[2].valueToSum, 10.0f);
  EXPECT_EQ(all[2].parameters.at("TestEvent"), "Log Event");
  EXPECT_FALSE(all[2].parameters.at("Time").empty());
}

// --- the desktop's file and batches ------------------------------------------------------------

std::vector<nlohmann::json> fileLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  // Parsing throws on a line that is not complete JSON, so a caller that gets a result also knows
  // that every line in the file was whole.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class DesktopEvents : public test::WorldTest {
 protected:
  DesktopEvents() {
    NetSettings settings;
    settings.probeInterfaces = false;
    // The world owns the network system and runs it with each step. The fixture keeps only a plain
    // pointer, valid as long as the world is.
    net = &world.addSystem(std::make_unique<Net>(settings, &log));
  }
  // Asks the server which event lines it has taken, stepping the world so that the request can
  // move on. A failed request or one that takes over 20 seconds gives an empty list, so a test
  // that expects lines fails on its count.
  std::vector<nlohmann::json> serverLines(const ContentServer& server) {
    HttpRequestRef r = net->get(server.url("/events/lines"), RequestKind::Events);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
      world.step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!r->isDone() || !r->result().ok()) return {};
    return nlohmann::json::parse(r->result().text()).get<std::vector<nlohmann::json>>();
  }
  // Waits until nothing is unsent and no batch is under way. Both are checked, because the test
  // goes on to read the server's list or to log more events. The short sleep gives the real
  // network time to answer, and false means that 20 seconds went by first.
  bool stepUntilSent(DesktopAppEvents& events) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.unsentBytes() > 0 || events.sending()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  test::TempDir dir;
  Net* net = nullptr;
};

TEST_F(DesktopEvents, EveryEventIsAJsonLineAtOnceAndGoesToTheServerOnce) {
  ContentServer server;
  ASSERT_FALSE(server.base().empty());
  auto& events = world.addSystem(std::make_unique<DesktopAppEvents>(dir.path(), server.url("/events"), net, log));
  events.activateApp();
  events.logEvent("TestingAppEvent", 2.5f, {{"TestEvent", "a"}, {"Time", "b"}});
  // In the file before any frame has run.
  const auto kept = fileLines(dir.path() / DesktopAppEvents::kFile);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["type"], "activation");
  EXPECT_EQ(kept[1]["name"], "TestingAppEvent");
  EXPECT_EQ(kept[1]["valueToSum"], 2.5);
  EXPECT_EQ(kept[1]["parameters"]["TestEvent"], "a");
  // Each event has an id of its own, which the checks below use to match the server's lines with
  // the file's.
  EXPECT_NE(kept[0]["id"], kept[1]["id"]);
  ASSERT_TRUE(stepUntilSent(events));
  // Logged only after the first batch is done, so it goes in a second one. Three lines on the
  // server then show that the first two were not sent again with it.
  events.logEvent("Third", std::nullopt, {});
  ASSERT_TRUE(stepUntilSent(events));
  const auto taken = serverLines(server);
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0]["id"], kept[0]["id"]);
  EXPECT_EQ(taken[1]["id"], kept[1]["id"]);
  EXPECT_EQ(taken[2]["name"], "Third");
  EXPECT_TRUE(taken[2]["valueToSum"].is_null());
}

TEST_F(DesktopEvents, OfflineTheLinesStayAndGoOnceTheInternetIsBack) {
  ContentServer server;
  auto& events = world.addSystem(std::make_unique<DesktopAppEvents>(dir.path(), server.url("/events"), net, log));
  net->setReachableOverride(false);
  events.activateApp();
  // Thirty frames give the service every chance to send, so bytes that are still unsent show that
  // it held them back.
  frames(30);
  EXPECT_GT(events.unsentBytes(), 0u);
  net->setReachableOverride(true);
  ASSERT_TRUE(stepUntilSent(events));
  EXPECT_EQ(serverLines(server).size(), 1u);
}

TEST_F(DesktopEvents, ANewRunSendsOnlyWhatTheLastDidNotAndDropsACutLine) {
  ContentServer server;
  {
    // Built by hand rather than given to the world, so that it is gone at the end of the block,
    // before the next run opens the same folder.
    DesktopAppEvents first(dir.path(), "", nullptr, log);  // no address: only kept
    first.activateApp();
    first.activateApp();
  }
  // A crash in the middle of a write leaves half a line.
  std::ofstream(dir.path() / DesktopAppEvents::kFile, std::ios::app) << R"({"id":"cut","ty)";
  auto& events = world.addSystem(std::make_unique<DesktopAppEvents>(dir.path(), server.url("/events"), net, log));
  ASSERT_TRUE(stepUntilSent(events));
  events.activateApp();
  ASSERT_TRUE(stepUntilSent(events));
  // The two activations kept by the first run and the one logged by this run make three. The cut
  // line is not among them.
  EXPECT_EQ(serverLines(server).size(), 3u);
  // The third event was written after the cut line was in the file. Had the half line stayed, the
  // parsing in fileLines would throw.
  EXPECT_EQ(fileLines(dir.path() / DesktopAppEvents::kFile).size(), 3u);  // every line whole
}

TEST_F(DesktopEvents, ABatchSentAgainIsCountedOnce) {
  ContentServer server;
  {
    auto& events = world.addSystem(std::make_unique<DesktopAppEvents>(dir.path(), server.url("/events"), net, log));
    events.activateApp();
    ASSERT_TRUE(stepUntilSent(events));
  }
  // As if the game died after the server took the batch but before the offset was kept.
  std::filesystem::remove(dir.path() / DesktopAppEvents::kSentFile);
  // This second service reads the same folder. With the offset file gone it takes the whole file
  // as unsent, including the line that the server already has.
  DesktopAppEvents again(dir.path(), server.url("/events"), net, log);
  EXPECT_GT(again.unsentBytes(), 0u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((again.unsentBytes() > 0 || again.sending()) && std::chrono::steady_clock::now() < end) {
    world.step(1.0 / 60);
    // The world does not own this service, so its turn is given by hand. The step before it keeps
    // the network request moving.
    again.onEvents(world);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The loop also ends when the time is up, so this confirms that the batch really went out a
  // second time before the server's lines are counted.
  EXPECT_EQ(again.unsentBytes(), 0u);
  EXPECT_EQ(serverLines(server).size(), 1u);
}

}  // namespace
}  // namespace ds
