// The driver's "net" command and the promotion server's address as the game resolves it.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/media/UrlOpener.h"
#include "support/TempDir.h"

namespace ds::app {
namespace {

// Holds only the data directory. Tests build the Game themselves, since the options and the user's
// file have to be settled before it starts.
class NetCommand : public ::testing::Test {
 protected:
  // An empty address stands for none given on the command line, which leaves the choice to the
  // user's file or the build.
  Options options(std::string content = "") {
    Options o;
    o.dataDir = dir.path();
    o.driver = true;
    o.contentUrl = std::move(content);
    return o;
  }
  static Value send(Driver& d, const std::string& line) { return Value::parse(d.handle(line)); }
  test::TempDir dir;
};

TEST_F(NetCommand, ReachabilityIsOverriddenAndGivenBack) {
  Game game(options());
  Driver driver(game);
  const Value machine = send(driver, R"({"cmd":"net"})");
  ASSERT_TRUE(machine["ok"].get<bool>()) << machine.dump();
  EXPECT_EQ(machine["pending"], 0);
  EXPECT_EQ(machine["overridden"], false);
  // Compared with the platform's own answer, not with true, so the test passes on a machine with
  // or without a network.
  EXPECT_EQ(machine["reachable"], machine["platformReachable"]);

  Value off = send(driver, R"({"cmd":"net","reachable":false})");
  EXPECT_EQ(off["reachable"], false);
  EXPECT_EQ(off["overridden"], true);
  // Offline, a request ends at the next frame with no internet, and nothing stays pending.
  HttpRequestRef r = game.net().get(game.net().contentUrl("/games/x.JSON"), RequestKind::Catalogue);
  // The request counts as pending until a frame is stepped, even though its failure is already
  // certain.
  EXPECT_EQ(send(driver, R"({"cmd":"net"})")["pending"], 1);
  send(driver, R"({"cmd":"step","frames":1})");
  ASSERT_TRUE(r->isDone());
  EXPECT_TRUE(r->result().noInternet);
  EXPECT_EQ(send(driver, R"({"cmd":"net"})")["pending"], 0);

  EXPECT_EQ(send(driver, R"({"cmd":"net","reachable":true})")["reachable"], true);
  // Null lifts the override, which is different from true: afterwards the platform's answer counts
  // again, whatever it is.
  const Value back = send(driver, R"({"cmd":"net","reachable":null})");
  EXPECT_EQ(back["overridden"], false);
  EXPECT_EQ(back["reachable"], machine["platformReachable"]);
  const Value bad = send(driver, R"({"cmd":"net","reachable":"yes"})");
  EXPECT_FALSE(bad["ok"].get<bool>());
}

TEST_F(NetCommand, LinksAreOnlyRecordedUnderTheDriver) {
  Game game(options());
  Driver driver(game);
  UrlOpener* opener = game.world().system<UrlOpener>();
  ASSERT_TRUE(opener);
  EXPECT_EQ(opener->mode(), UrlOpener::Mode::Record);
  EXPECT_TRUE(opener->open("market://details?id=com.deepscope.reefrunner"));
  EXPECT_FALSE(opener->open("http://social.example/deepscope"));
  const Value answer = send(driver, R"({"cmd":"net"})");
  // Two links were tried but the refused one leaves no entry. The accepted one is recorded as a
  // web address of the store, not in the market form it was given in.
  ASSERT_EQ(answer["opened"].size(), 1u);
  EXPECT_TRUE(answer["opened"][0].get<std::string>().ends_with("/store/apps/details?id=com.deepscope.reefrunner"));
}

// The address given in the options wins over the user's file, and the file over the build. The
// file is still in place for the last game, so that case really sets one against the other.
TEST_F(NetCommand, ContentAddressFromTheBuildTheUserFileOrTheCommandLine) {
  {
    Game game(options());
    EXPECT_TRUE(game.net().contentBase().starts_with("https://")) << game.net().contentBase();
  }
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next Game reads it.
  std::ofstream(dir.path() / "deepscope.json") << R"({"contentUrl":"http://127.0.0.1:8080/"})";
  {
    Game game(options());
    // The closing slash is dropped, so a path that begins with one, such as "/games/x.JSON", can
    // be appended without doubling it.
    EXPECT_EQ(game.net().contentBase(), "http://127.0.0.1:8080");
  }
  Game game(options("http://localhost:9000"));
  Driver driver(game);
  EXPECT_EQ(send(driver, R"({"cmd":"net"})")["contentUrl"], "http://localhost:9000");
}

}  // namespace
}  // namespace ds::app
