// The connectivity probe against the real content server, its 80-character and status rules,
// and the three outside links.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "frontend/MainUI.h"
#include "services/FacebookAndTwitter.h"
#include "services/FindNet.h"
#include "support/ContentServer.h"
#include "ServicesFixture.h"

namespace ds {
namespace {

// Makes a finished HttpResult by hand, so the table below can pair a status, body and error freely
// without a server, such as a 200 that was cut off before its end.
HttpResult answer(int status, std::string body, std::string error = "") {
  HttpResult r;
  r.status = status;
  r.body.assign(body.begin(), body.end());
  r.error = std::move(error);
  return r;
}

TEST(ProbeText, EightyCharactersForAnAnswerInRangeEmptyForAnythingElse) {
  const std::string eightyOne(81, 'x');
  struct Case {
    const char* name;
    HttpResult result;
    bool empty;
    std::string head;  // the body's characters at the buffer's start
  } cases[] = {
      {"a short page", answer(200, "<html>"), false, "<html>"},
      {"no body at all", answer(200, ""), false, ""},
      {"a long page, kept to its start", answer(200, eightyOne.substr(0, 80)), false, eightyOne.substr(0, 80)},
      {"298 still counts", answer(298, "ok"), false, "ok"},
      {"299 does not", answer(299, "ok"), true, ""},
      {"below 200", answer(199, "ok"), true, ""},
      {"not found", answer(404, "gone", "HTTP 404"), true, ""},
      {"server error", answer(500, "", "HTTP 500"), true, ""},
      {"no answer", answer(0, "", "Connection refused"), true, ""},
      {"cut half-way", answer(200, "<ht", "transfer closed"), true, ""},
  };
  // SCOPED_TRACE adds the case's name to a failure message, since the cases share the same checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = FindNet::probeText(c.result);
    // A rejected answer must give a string of length 0, not 80 zero characters, so the padding
    // checks are skipped for it.
    if (c.empty) {
      EXPECT_TRUE(text.empty());
      continue;
    }
    // The length is asserted first because the substr calls below throw when the text is shorter
    // than the head.
    ASSERT_EQ(text.size(), 80u);
    EXPECT_EQ(text.substr(0, c.head.size()), c.head);
    // The rest of the buffer must be zero characters: "<html>" takes 6 of the 80 places, so 74
    // zeros must follow. With a head of 80 both sides are empty.
    EXPECT_EQ(text.substr(c.head.size()), std::string(80 - c.head.size(), '\0'));
  }
}

// A port on this machine that nothing listens on.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The braces leave sin_port at 0, which asks the system to choose a free port in bind.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  // bind does not write the chosen port back into the address, so it is read from the socket
  // before the close. The socket never listens.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// Builds scenes with a FindNet and, unless a test clears withMenu, a MainUI whose flag shows
// whether the probe's answer was accepted.
class ProbeWorld : public test::ServicesWorld {
 protected:
  // The 1.5 s given here is far below the 20 s for which the stalling servers are told to hold
  // their answer.
  ProbeWorld() : ServicesWorld(/*probeSeconds=*/1.5) {
    // The lambda reads withMenu when a scene is built, not when the fixture is made, so a test can
    // still change it before loadNow.
    build = [this](Scene& s) {
      if (withMenu) s.world().createObject("MainUI").add<MainUI>();
      s.world().createObject("Links").add<FindNet>();
    };
  }
  // The object found is dereferenced unchecked, so a scene must be loaded before this is called.
  FindNet& probe() { return *static_cast<FindNet*>(world.find("Links")->getByClassName("FindNet")); }
  int answered() { return FieldTable::of(probe()).field("answered")->get().get<int>(); }
  // Loads the menu, probes `url` and waits for the answer; answers the menu's flag.
  bool probeMenu(const std::string& url) {
    // The address is set before the scene loads, and one frame runs before the probe starts.
    config->config.probeUrl = url;
    world.loadNow(0);
    frames(1);
    probe().checkNetConnection();
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning bool cannot do.
    EXPECT_TRUE(stepUntil([&] { return answered() == 1; }));
    return MainUI::instance.read(&MainUI::morebuttonClicked);
  }
  bool withMenu = true;
};

TEST_F(ProbeWorld, AShortPageSetsTheMenusFlag) {
  test::ContentServer server;
  ASSERT_FALSE(server.base().empty());
  EXPECT_TRUE(probeMenu(server.url("/probe")));
  // The length is 80 for a short page too, because probeText pads the body.
  EXPECT_EQ(FieldTable::of(probe()).field("lastTextLength")->get(), 80);
}

TEST_F(ProbeWorld, FailedAnswersLeaveTheFlag) {
  struct Case {
    const char* name;
    std::vector<std::string> serverArgs;
  } cases[] = {
      {"404", {"--fault", "404", "--fault-path", "/probe"}},
      {"500", {"--fault", "500", "--fault-path", "/probe"}},
      {"299", {"--fault", "299", "--fault-path", "/probe"}},
      {"a redirect, not followed", {"--fault", "redirect", "--fault-path", "/probe"}},
      {"a time-out", {"--fault", "stall", "--fault-path", "/probe", "--stall-seconds", "20"}},
  };
  // Each pass has its own server and reloads the scene in probeMenu. Waiting for answered to equal
  // 1 relies on that reload giving a fresh FindNet.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ContentServer server(c.serverArgs);
    ASSERT_FALSE(server.base().empty());
    EXPECT_FALSE(probeMenu(server.url("/probe")));
    EXPECT_EQ(FieldTable::of(probe()).field("lastTextLength")->get(), 0);
  }
}

TEST_F(ProbeWorld, ARefusedConnectionLeavesTheFlag) {
  EXPECT_FALSE(probeMenu("http://127.0.0.1:" + std::to_string(closedPort()) + "/probe"));
}

TEST_F(ProbeWorld, TheProbeNeverHoldsAFrame) {
  test::ContentServer server({"--fault", "stall", "--fault-path", "/probe", "--stall-seconds", "20"});
  // The steps of probeMenu are repeated here without its wait, since this test looks at the time
  // before the answer.
  config->config.probeUrl = server.url("/probe");
  world.loadNow(0);
  frames(1);
  probe().checkNetConnection();
  const int64_t before = world.clock().frame();
  frames(5);  // each returns while the server holds the answer back
  EXPECT_EQ(world.clock().frame(), before + 5);
  // The probe must still be running, or the five frames would prove nothing about a pending
  // request.
  EXPECT_EQ(FieldTable::of(probe()).field("probing")->get(), 1);
  EXPECT_FALSE(MainUI::instance.read(&MainUI::morebuttonClicked));
}

TEST_F(ProbeWorld, WithNoMenuLiveTheAnswerChangesNothing) {
  test::ContentServer server;
  withMenu = false;
  config->config.probeUrl = server.url("/probe");
  world.loadNow(0);
  frames(1);
  probe().checkNetConnection();
  ASSERT_TRUE(stepUntil([&] { return answered() == 1; }));
  EXPECT_EQ(MainUI::instance.get(), nullptr);
  // The probe still finishes and keeps its padded text; only the flag has no menu to be set on.
  EXPECT_EQ(FieldTable::of(probe()).field("lastTextLength")->get(), 80);
}

TEST_F(ProbeWorld, OfflineTheProbeEndsAtOnceWithNothing) {
  // The server is up and would answer, so the false flag comes from the override alone. probeMenu
  // also requires that an offline probe counts as answered.
  net->setReachableOverride(false);
  test::ContentServer server;
  EXPECT_FALSE(probeMenu(server.url("/probe")));
}

// --- the links ------------------------------------------------------------------------------------

class LinksWorld : public test::ServicesWorld {
 protected:
  LinksWorld() {
    build = [](Scene& s) { s.world().createObject("Links").add<FacebookAndTwitter>(); };
  }
  FacebookAndTwitter& links() {
    return *static_cast<FacebookAndTwitter*>(world.find("Links")->getByClassName("FacebookAndTwitter"));
  }
};

TEST_F(LinksWorld, EachControlOpensItsConfiguredPageAndNothingElseIsOpened) {
  world.loadNow(0);
  links().rateusbutton();
  links().Twitter();
  links().FacebookLike();
  // Comparing the whole list checks the order of the calls and that no further page was opened.
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{
                                  "https://store.deepscope.example/store/apps/details?id=com.deepscope.sniper",
                                  "https://twitter.deepscope.example/deepscope",
                                  "https://facebook.deepscope.example/deepscope"}));
}

TEST_F(LinksWorld, ARatePackageIdThatIsNotOneOpensNothing) {
  // Put into the link unchanged, this text would end the id at "com.x" and add a second id
  // parameter.
  config->config.ratePackageId = "com.x&id=other";
  world.loadNow(0);
  links().rateusbutton();
  EXPECT_TRUE(opener->opened().empty());
  // Dots and underscores are legal in an id, so "a.b_c" must come through unchanged.
  EXPECT_EQ(FacebookAndTwitter::ratePage("https://s.example", "a.b_c"), "https://s.example/store/apps/details?id=a.b_c");
}

}  // namespace
}  // namespace ds
