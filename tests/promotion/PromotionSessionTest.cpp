// The cross-promotion as a player meets it, in driver sessions against the real content server on
// loopback: the menu's promotion panel filled from the catalogue and its cached icon bundle, the
// more-games lists of the exit and game-over panels, and the promotion video beside the revive
// offer. Each test runs on a fresh data folder; a "second run" is a new game on the same folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "BuildConfig.h"
#include "ContentTree.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "platform/core/Instance.h"
#include "platform/core/World.h"
#include "platform/media/DiskJobs.h"
#include "platform/media/VideoPlayer.h"
#include "platform/net/Net.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace ds::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A copy of the test tree whose catalogue `edit` changes.
fs::path treeWith(const fs::path& root, const std::function<void(Json&)>& edit) {
  fs::copy(contentTree(), root, fs::copy_options::recursive);
  const fs::path catalogue = root / (content::kCataloguePath + 1);
  Json doc = Json::parse(readText(catalogue));
  edit(doc);
  fs::remove(catalogue);
  writeText(catalogue, doc.dump(2));
  return root;
}

ino_t inodeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The paths a server was asked for, read with a network of our own.
std::vector<std::string> requestsSeen(const ContentServer& server) {
  NetSettings settings;
  settings.probeInterfaces = false;
  Net net(settings);
  const HttpRequestRef r = net.get(server.url("/requests"), RequestKind::Catalogue);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!r->isDone() && std::chrono::steady_clock::now() < end) {
    net.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!r->isDone() || !r->result().ok()) return {};
  return Json::parse(r->result().text()).get<std::vector<std::string>>();
}

long countOf(const std::vector<std::string>& paths, std::string_view path) {
  return std::count(paths.begin(), paths.end(), std::string(path));
}

class PromotionSession : public ::testing::Test {
 protected:
  // A new run of the game on the test's data folder, against `contentUrl`, online or not.
  void run(const std::string& contentUrl, bool online = true) {
    driver.reset();
    game.reset();
    lines.clear();
    app::Options o;
    o.dataDir = dir.path();
    o.seed = 5;
    o.driver = true;
    o.contentUrl = contentUrl;
    o.width = screen.x;
    o.height = screen.y;
    game = std::make_unique<app::Game>(o);
    game->log().setSink([this](LogLevel level, std::string_view line) {
      lines.emplace_back(line);
      if (level != LogLevel::Engine) debugLines.emplace_back(line);
    });
    driver = std::make_unique<app::Driver>(*game);
    ok(Json{{"cmd", "net"}, {"reachable", online}});
  }

  Json send(const Json& command) { return Json::parse(driver->handle(command.dump())); }
  Json ok(const Json& command) {
    Json answer = send(command);
    EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
    return answer;
  }
  void step(int frames = 1) { ok(Json{{"cmd", "step"}, {"frames", frames}}); }
  Json get(const std::string& object, const std::string& component, const std::string& field) {
    return ok(Json{{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
  }
  Json call(const std::string& object, const std::string& component, const std::string& method,
            Json args = Json::array()) {
    return ok(Json{{"cmd", "call"}, {"object", object}, {"component", component}, {"method", method}, {"args", args}});
  }
  void show(const std::string& object, bool shown = true) {
    ok(Json{{"cmd", "set"}, {"object", object}, {"component", "Object"}, {"field", "active"}, {"value", shown}});
  }
  bool shown(const std::string& object) {
    return ok(Json{{"cmd", "object"}, {"object", object}})["activeInHierarchy"].get<bool>();
  }
  int pref(const std::string& key) { return ok(Json{{"cmd", "prefs"}, {"key", key}})["value"].get<int>(); }
  void setPref(const std::string& key, int value) { ok(Json{{"cmd", "prefs"}, {"key", key}, {"value", value}}); }
  std::vector<std::string> opened() { return ok(Json{{"cmd", "net"}})["opened"].get<std::vector<std::string>>(); }

  // Steps frames until no request or file job is under way (for a few frames running), as a
  // player waits for a panel to fill; false if that never happens, which a broken game shows.
  bool settle(double limitSeconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end) {
      step();
      const bool idle = game->net().pending() == 0 && game->world().system<DiskJobs>()->pending() == 0;
      quiet = idle ? quiet + 1 : 0;
      if (quiet >= 3) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  template <class F>
  bool stepUntil(F done, double limitSeconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // The menu as a run first opens it: the startup component asks for its interstitial and starts
  // the catalogue download; the interstitial finds no fill, and its loading canvas goes. A menu
  // opened again later in the run asks for nothing.
  void openMenu(bool firstOfTheRun = true) {
    ok(R"({"cmd":"load","scene":0})"_json);
    step();
    if (!firstOfTheRun) return;
    ok(Json{{"cmd", "ads"}, {"settle", build::launchAdUnitId}, {"result", "failed"}, {"message", "no fill"}});
    step();
  }
  void openPromotionPanel() { ok(R"({"cmd":"tap","object":"moreGamesButton"})"_json); }
  void startHunt() {
    setPref("HuntKey", 1);
    setPref("SurviveKey", 0);
    ok(R"({"cmd":"load","scene":1})"_json);
    step();
  }

  // The titles and sprite names of a grid's buttons, in the grid's order.
  struct Shown {
    std::vector<std::string> titles, sprites;
  };
  Shown buttonsIn(const std::string& grid) {
    Shown out;
    SceneObject* g = game->world().find(grid);
    if (!g) return out;
    for (size_t i = 0; i < g->childCount(); ++i) {
      SceneObject* b = g->child(i);
      if (!b->activeInHierarchy() || b->destroyRequested()) continue;
      EXPECT_EQ(b->tag(), "prototype");
      const Text* t = b->child(1) ? b->child(1)->get<Text>() : nullptr;
      const Image* image = b->child(0) ? b->child(0)->get<Image>() : nullptr;
      out.titles.push_back(t ? t->text : "?");
      out.sprites.push_back(image && image->sprite ? image->sprite->name : "");
    }
    return out;
  }
  fs::path cached(const char* name) { return dir.path() / "Resources" / name; }
  fs::path catalogueFile() { return cached("crosspromotion.json"); }
  fs::path bundleFile() { return cached("crosspromotionbundle.zip"); }

  // The first run's cache, filled from `server`.
  void fillCache(const ContentServer& server) {
    run(server.base());
    openMenu();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(fs::exists(bundleFile()));
    ASSERT_EQ(pref("JsonVersionOnDevice"), 1);
  }

  std::vector<std::string> logged(std::string_view part) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

  Json servedCatalogue() { return Json::parse(readText(contentTree() / (content::kCataloguePath + 1))); }
  std::vector<std::string> namesOf(const Json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["name"].get<std::string>());
    return out;
  }

  TempDir dir;
  TempDir trees;
  std::unique_ptr<app::Game> game;
  glm::ivec2 screen{1280, 720};  // the window's size in pixels
  std::unique_ptr<app::Driver> driver;
  std::vector<std::string> lines, debugLines;
};

// --- the promotion panel ------------------------------------------------------------------------

TEST_F(PromotionSession, FirstRunOnlineFillsTheCacheAndTheOpenPanel) {
  ContentServer server;
  // The run starts offline, so the startup download finds no internet and asks the server
  // nothing; the player is online by the time the panel opens, which then fetches everything.
  run(server.base(), false);
  openMenu();
  ASSERT_TRUE(settle());
  EXPECT_EQ(requestsSeen(server).size(), 0u);
  ok(Json{{"cmd", "net"}, {"reachable", true}});
  EXPECT_FALSE(game->log().enabled()) << "the game's debug log is off once the catalogue keeper exists";
  openPromotionPanel();
  EXPECT_TRUE(shown("PromotionPanel/Card/LoadingIndicator")) << "the spinner while nothing is there yet";

  // The version on the device moves only once the bundle file is written whole.
  bool sawCatalogueBeforeVersion = false;
  ASSERT_TRUE(stepUntil([&] {
    const int version = pref("JsonVersionOnDevice");
    if (version == 0 && fs::exists(catalogueFile())) sawCatalogueBeforeVersion = true;
    if (version != 0) {
      EXPECT_EQ(readText(bundleFile()), readText(contentTree() / (content::kBundlePath + 1)));
    }
    return version != 0;
  }));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(sawCatalogueBeforeVersion);
  EXPECT_EQ(pref("JsonVersionOnDevice"), 1);
  EXPECT_EQ(pref("NextGameIndex"), 0);
  // The catalogue is cached as it came (its addresses filled in by the server).
  EXPECT_EQ(Json::parse(readText(catalogueFile()))["PackagesURL"], servedCatalogue()["PackagesURL"]);

  const std::vector<std::string> asked = requestsSeen(server);
  EXPECT_EQ(countOf(asked, content::kCataloguePath), 1);
  EXPECT_EQ(countOf(asked, content::kBundlePath), 2) << "into memory, then as bytes into the cache";

  // One button per game, in catalogue order, each with its own icon and title.
  const Json catalogue = servedCatalogue();
  const Shown buttons = buttonsIn("PromotionPanel/Card/Grid");
  EXPECT_EQ(buttons.titles, namesOf(catalogue["PackagesNAME"]));
  std::vector<std::string> keys;
  for (const std::string& id : namesOf(catalogue["PackagesURL"])) keys.push_back(id.substr(id.rfind('.') + 1));
  EXPECT_EQ(buttons.sprites, keys);
  EXPECT_FALSE(shown("PromotionPanel/Card/LoadingIndicator"));

  // A tap on a game opens its store page.
  SceneObject* third = game->world().find("PromotionPanel/Card/Grid")->child(2);
  ok(Json{{"cmd", "tap"}, {"object", "#" + std::to_string(third->id())}});
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_TRUE(opened()[0].ends_with("?id=" + namesOf(catalogue["PackagesURL"])[2])) << opened()[0];
}

TEST_F(PromotionSession, ASecondRunWithTheSameVersionShowsTheCacheAndANewVersionReplacesTheBundle) {
  ContentServer server;
  fillCache(server);
  const ino_t firstBundle = inodeOf(bundleFile());
  const long bundlesBefore = countOf(requestsSeen(server), content::kBundlePath);

  run(server.base());
  openMenu();
  openPromotionPanel();
  ASSERT_TRUE(settle());
  EXPECT_EQ(countOf(requestsSeen(server), content::kBundlePath), bundlesBefore) << "no bundle for the same version";
  EXPECT_EQ(inodeOf(bundleFile()), firstBundle);
  EXPECT_EQ(buttonsIn("PromotionPanel/Card/Grid").titles.size(), 8u);

  // The server's catalogue goes up a version: the rotation starts over and the bundle is replaced.
  ContentServer newer({}, treeWith(trees.path() / "v2", [](Json& c) { c["Version"] = 2; }));
  setPref("NextGameIndex", 2);
  run(newer.base());
  EXPECT_EQ(pref("NextGameIndex"), 2);
  openMenu();
  ASSERT_TRUE(settle());
  EXPECT_EQ(pref("NextGameIndex"), 0);
  EXPECT_EQ(pref("JsonVersionOnDevice"), 2);
  EXPECT_EQ(countOf(requestsSeen(newer), content::kBundlePath), 2);
  EXPECT_NE(inodeOf(bundleFile()), firstBundle) << "the bundle file was replaced";
  EXPECT_EQ(Json::parse(readText(catalogueFile()))["Version"], 2);
}

// A run killed while it replaced a cache file leaves the replacement's temporary file behind; the
// next start removes it and says so, and leaves every other file in the folder alone.
TEST_F(PromotionSession, TheNextStartRemovesWhatAKilledReplacementLeftAndNothingElse) {
  ContentServer server;
  fillCache(server);
  const std::string catalogue = readText(catalogueFile());
  const pid_t killed = fork();
  if (killed == 0) {
    const std::string half = catalogue.substr(0, catalogue.size() / 2);
    const int fd = ::open((dir.path() / "Resources" / (".crosspromotion.json.part-" + std::to_string(getpid()) + "-0")).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 && ::write(fd, half.data(), half.size()) > 0) _exit(9);  // killed before the rename
    _exit(1);
  }
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  const std::string leftover = ".crosspromotion.json.part-" + std::to_string(killed) + "-0";
  const std::vector<std::string> unrelated = {"notes.txt", ".crosspromotion.json.part-" + std::to_string(getpid()) + "-777",
                                              "crosspromotion.json.part-" + std::to_string(killed) + "-0"};
  for (const auto& name : unrelated) writeText(dir.path() / "Resources" / name, "keep");
  // Beside the store, outside the cache folder: not the promotion cache's to remove.
  writeText(dir.path() / (".settings.db.part-" + std::to_string(killed) + "-0"), "keep");

  run(server.base(), false);
  ok(R"({"cmd":"load","scene":0})"_json);
  // The clearing of both cache files is queued as the menu is built, ahead of any write.
  EXPECT_EQ(ok(R"({"cmd":"paths"})"_json)["diskPending"], 2);
  ASSERT_TRUE(settle());
  EXPECT_EQ(ok(R"({"cmd":"paths"})"_json)["diskPending"], 0);
  EXPECT_FALSE(fs::exists(dir.path() / "Resources" / leftover));
  EXPECT_EQ(logged("promotion cache: removed " + leftover).size(), 1u);
  EXPECT_EQ(logged("promotion cache: removed").size(), 1u);
  for (const auto& name : unrelated) EXPECT_EQ(readText(dir.path() / "Resources" / name), "keep") << name;
  EXPECT_TRUE(fs::exists(dir.path() / (".settings.db.part-" + std::to_string(killed) + "-0")));
  EXPECT_EQ(readText(catalogueFile()), catalogue);

  // A start with nothing left over removes nothing.
  run(server.base(), false);
  openMenu();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(logged("promotion cache: removed").empty());
}

struct OfflineCase {
  const char* name;
  bool catalogue, bundle;
  size_t buttons;
};

TEST_F(PromotionSession, OfflineThePanelShowsWhatTheCacheHolds) {
  const OfflineCase cases[] = {
      {"both files cached", true, true, 8},
      {"a catalogue and no bundle", true, false, 0},
      {"nothing cached", false, false, 0},
  };
  ContentServer server;
  fillCache(server);
  const std::string catalogue = readText(catalogueFile()), bundle = readText(bundleFile());
  for (const OfflineCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path() / "Resources");
    fs::create_directories(dir.path() / "Resources");
    if (c.catalogue) writeText(catalogueFile(), catalogue);
    if (c.bundle) writeText(bundleFile(), bundle);
    run(server.base(), false);
    openMenu();
    // The spinner starts hidden here, so that showing it is the panel's doing.
    show("PromotionPanel/Card/LoadingIndicator", false);
    openPromotionPanel();
    ASSERT_TRUE(settle());
    EXPECT_EQ(buttonsIn("PromotionPanel/Card/Grid").titles.size(), c.buttons);
    EXPECT_EQ(shown("PromotionPanel/Card/LoadingIndicator"), !c.catalogue);
  }
}

struct FaultCase {
  std::vector<std::string> args;
  bool newVersion;  // the catalogue goes up, so that the bundle is fetched (and fails)
};

TEST_F(PromotionSession, ServerFaultsLeaveTheCachedFilesWholeAndThePanelShowingThem) {
  ContentServer good;
  fillCache(good);
  const std::string catalogue = readText(catalogueFile()), bundle = readText(bundleFile());
  const fs::path v2 = treeWith(trees.path() / "v2", [](Json& c) { c["Version"] = 2; });
  const FaultCase cases[] = {
      {{"--fault", "404"}, false},
      {{"--fault", "500"}, false},
      {{"--fault", "stall", "--stall-seconds", "60"}, false},
      {{"--fault", "drop", "--fault-path", content::kBundlePath}, true},
      {{"--fault", "500", "--fault-path", content::kBundlePath}, true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.args[1] + (c.newVersion ? " on the bundle of a new version" : ""));
    ContentServer faulty(c.args, c.newVersion ? v2 : contentTree());
    run(faulty.base());
    openMenu();
    openPromotionPanel();
    if (c.args[1] == "stall") {
      step(30);  // the catalogue's answer never comes while the test looks
    } else {
      ASSERT_TRUE(settle());
    }
    EXPECT_EQ(readText(bundleFile()), bundle);
    if (!c.newVersion) {
      EXPECT_EQ(readText(catalogueFile()), catalogue);
    }
    EXPECT_EQ(pref("JsonVersionOnDevice"), 1);
    EXPECT_EQ(buttonsIn("PromotionPanel/Card/Grid").titles.size(), 8u);
    // The first run's games, now from the cache.
    EXPECT_FALSE(shown("PromotionPanel/Card/LoadingIndicator"));
  }
}

TEST_F(PromotionSession, AMalformedCatalogueShowsItsWholeEntriesAndNamesEachFaultOnce) {
  const fs::path tree = treeWith(trees.path() / "odd", [](Json& c) {
    c["PackagesURL"][1]["name"] = "com.deepscope";             // two parts
    c["PackagesURL"][2]["name"] = "com.deepscope.x\"&evil=1";  // could never be a store address
    c["PackagesNAME"].erase(7);                                 // the last game has no title
    c["VideoTITLE"].erase(2);                                   // nor the last video
  });
  ContentServer server({}, tree);
  run(server.base());
  openMenu();
  openPromotionPanel();
  ASSERT_TRUE(settle());
  const Json served = Json::parse(readText(tree / (content::kCataloguePath + 1)));
  const std::vector<std::string> titles = namesOf(served["PackagesNAME"]);
  EXPECT_EQ(buttonsIn("PromotionPanel/Card/Grid").titles,
            (std::vector<std::string>{titles[0], titles[3], titles[4], titles[5], titles[6]}));
  // Opened again: the same buttons, no second line for the same fault.
  show("PromotionPanel", false);
  step();
  openPromotionPanel();
  ASSERT_TRUE(settle());
  EXPECT_EQ(buttonsIn("PromotionPanel/Card/Grid").titles.size(), 5u);
  EXPECT_EQ(logged("left out").size(), 4u);
  EXPECT_EQ(logged("game 1").size(), 1u);
  for (const std::string& id : opened()) EXPECT_EQ(id.find("evil"), std::string::npos);
}

TEST_F(PromotionSession, ACatalogueWithoutAWholeNumberVersionWritesNothing) {
  int tried = 0;
  for (const Json& version : {Json("one"), Json(1.5), Json()}) {
    SCOPED_TRACE(version.dump());
    fs::remove_all(dir.path() / "Resources");
    const fs::path tree = treeWith(trees.path() / ("bad" + std::to_string(tried++)), [&](Json& c) {
      if (version.is_null())
        c.erase("Version");
      else
        c["Version"] = version;
    });
    ContentServer server({}, tree);
    run(server.base());
    openMenu();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fs::exists(catalogueFile()));
    EXPECT_EQ(pref("JsonVersionOnDevice"), 0);
    EXPECT_EQ(countOf(requestsSeen(server), content::kBundlePath), 0);
    EXPECT_EQ(logged("refused").size(), 1u);
  }
}

// --- the more-games lists ---------------------------------------------------------------------------

TEST_F(PromotionSession, OfflineTheMoreGamesListsShowTheTenBuiltInGames) {
  ContentServer server;
  run(server.base(), false);
  openMenu();
  show("exitPanel");
  step();
  const Shown quit = buttonsIn("exitPanel/Card/MoreGamesGrid");
  ASSERT_EQ(quit.titles.size(), 10u);
  EXPECT_EQ(quit.titles[0], "Storm Sailor");
  EXPECT_EQ(quit.sprites[9], "com.deepscope.starfishsaga");
  EXPECT_FALSE(shown("exitPanel/Card/MoreGamesLoading"));
  ok(Json{{"cmd", "tap"}, {"object", "#" + std::to_string(game->world().find("exitPanel/Card/MoreGamesGrid")->child(1)->id())}});
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_TRUE(opened()[0].ends_with("?id=com.deepscope.glacierdash")) << opened()[0];
  EXPECT_EQ(requestsSeen(server).size(), 0u) << "nothing is asked for offline";

  startHunt();
  call("GameUI", "GameUI", "showGameOver");
  step();
  EXPECT_EQ(buttonsIn("gameOverPanel/Card/MoreGamesGrid").titles.size(), 10u);
}

TEST_F(PromotionSession, OnlineTheListsShowTheServersGamesInTheOrderTheirIconsArrive) {
  const Json list = Json::parse(readText(contentTree() / (content::kMoreGamesPath + 1)));
  const Json quit = list["game_quit_games"];
  // The first game's icon comes a second late.
  const std::string firstIcon = quit[0]["icon_url"].get<std::string>().substr(std::string(content::kBaseToken).size());
  ContentServer server({"--fault", "slow", "--stall-seconds", "1", "--fault-path", firstIcon});
  run(server.base());
  openMenu();
  show("exitPanel");
  ASSERT_TRUE(settle());
  std::vector<std::string> expected;
  for (const auto& e : quit) expected.push_back(e["app_name"]);
  std::vector<std::string> got = buttonsIn("exitPanel/Card/MoreGamesGrid").titles;
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got.back(), expected.front()) << "the late icon's game comes last";
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  // Every opening asks again, with a time parameter the server ignores.
  const auto asked = requestsSeen(server);
  EXPECT_EQ(countOf(asked, content::kMoreGamesPath), 1);

  startHunt();
  call("GameUI", "GameUI", "showGameOver");
  ASSERT_TRUE(settle());
  std::vector<std::string> over;
  for (const auto& e : list["game_over_games"]) over.push_back(e["app_name"]);
  got = buttonsIn("gameOverPanel/Card/MoreGamesGrid").titles;
  std::sort(got.begin(), got.end());
  std::sort(over.begin(), over.end());
  EXPECT_EQ(got, over);
}

TEST_F(PromotionSession, ALastIconThatFailsShowsNoBuiltInGamesAndAnEmptyListLeavesTheGridEmpty) {
  const Json list = Json::parse(readText(contentTree() / (content::kMoreGamesPath + 1)));
  const Json quit = list["game_quit_games"];
  const std::string lastIcon =
      quit[quit.size() - 1]["icon_url"].get<std::string>().substr(std::string(content::kBaseToken).size());
  {
    ContentServer server({"--fault", "404", "--fault-path", lastIcon});
    run(server.base());
    openMenu();
    show("exitPanel");
    ASSERT_TRUE(settle());
    EXPECT_EQ(buttonsIn("exitPanel/Card/MoreGamesGrid").titles.size(), quit.size() - 1);
  }
  const fs::path empty = trees.path() / "empty";
  fs::copy(contentTree(), empty, fs::copy_options::recursive);
  fs::remove(empty / (content::kMoreGamesPath + 1));
  writeText(empty / (content::kMoreGamesPath + 1), R"({"game_quit_games": [], "game_over_games": []})");
  ContentServer server({}, empty);
  run(server.base());
  openMenu();
  show("exitPanel");
  ASSERT_TRUE(settle());
  EXPECT_TRUE(buttonsIn("exitPanel/Card/MoreGamesGrid").titles.empty());
  EXPECT_TRUE(shown("exitPanel/Card/MoreGamesLoading")) << "the spinner stays as the scene set it";
}

// --- the promotion video ----------------------------------------------------------------------------

TEST_F(PromotionSession, TheRevivePopupPlaysTheCataloguesVideosInTurn) {
  ContentServer server;
  run(server.base());
  openMenu();
  ASSERT_TRUE(settle());
  const Json catalogue = servedCatalogue();
  const std::vector<std::string> titles = namesOf(catalogue["VideoTITLE"]);
  const std::vector<std::string> ids = namesOf(catalogue["VideoPackageNAME"]);
  ASSERT_EQ(titles.size(), 3u);

  startHunt();
  EXPECT_EQ(pref("NextGameIndex"), 1) << "the first video is prepared with the scene";
  VideoPlayer* player = game->world().find("StreamVideo")->get<VideoPlayer>();
  const auto revive = [&](size_t expected) {
    call("GameUI", "GameUI", "ShowReviveOptions");
    EXPECT_TRUE(shown("VideoPromoButton"));
    EXPECT_EQ(get("WatchVideoPopupImage", "Image", "enabled"), true);
    EXPECT_EQ(get("GameTitle", "Text", "text"), titles[expected]);
    EXPECT_TRUE(stepUntil([&] { return player->isPrepared(); }));
    step(3);
    EXPECT_EQ(get("PromoVideo", "RawImage", "color")[3], 1.0);
    EXPECT_EQ(get("VideoLoading/Ring", "Image", "color")[3], 0.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->url, catalogue["VideoURL"][expected]["name"].get<std::string>().replace(
                               0, std::string(content::kBaseToken).size(), server.base()));
    const size_t before = opened().size();
    ok(R"({"cmd":"tap","object":"VideoPromoButton"})"_json);
    ASSERT_EQ(opened().size(), before + 1);
    EXPECT_TRUE(opened().back().ends_with("?id=" + ids[expected])) << opened().back();
  };
  // Watching the rewarded video hides the popup and prepares the next one: 0, 1, 2, then 0 again.
  for (size_t expected : {0u, 1u, 2u, 0u}) {
    SCOPED_TRACE(expected);
    revive(expected);
    call("StreamVideo", "StreamVideo", "HideCrossPromotionVideoPopupUI", Json::array({false}));
    EXPECT_FALSE(shown("VideoPromoButton"));
  }
  EXPECT_EQ(pref("NextGameIndex"), 2);

  // Declining ends the game and leaves the rotation where it was.
  revive(1);
  ok(R"({"cmd":"tap","object":"noThanksButton"})"_json);
  EXPECT_FALSE(shown("VideoPromoButton"));
  EXPECT_EQ(pref("NextGameIndex"), 2);

  // A revive video that paid nothing brings the same game back next time.
  call("StreamVideo", "StreamVideo", "VideoAdWatchClosedWithoutReward");
  EXPECT_EQ(pref("NextGameIndex"), 1);
}

TEST_F(PromotionSession, OfflineThePopupPlaysTheBuiltInClipOfTheDefaultGame) {
  ContentServer server;
  fillCache(server);
  run(server.base(), false);
  openMenu();
  startHunt();
  call("GameUI", "GameUI", "ShowReviveOptions");
  EXPECT_EQ(get("GameTitle", "Text", "text"), "Reef Runner");
  VideoPlayer* player = game->world().find("StreamVideo")->get<VideoPlayer>();
  EXPECT_EQ(player->source, VideoSource::VideoClip);
  ASSERT_TRUE(stepUntil([&] { return player->isPrepared() && player->framesShown() > 1; })) << player->error();
  EXPECT_TRUE(player->texture());
  EXPECT_EQ(game->world().find("PromoVideo")->get<RawImage>()->texture, player->texture());
  ok(R"({"cmd":"tap","object":"VideoPromoButton"})"_json);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_TRUE(opened()[0].ends_with("?id=com.deepscope.reefrunner"));
  EXPECT_EQ(pref("NextGameIndex"), 0) << "the default game is not in the rotation";
}

// The popup's frames are converted at the size the picture is shown at on the screen, each of
// their pixels one of the screen's; one whose shape differs from the clip's keeps the clip's
// shape inside opaque black bars.
TEST_F(PromotionSession, ThePopupsFramesAreConvertedAtTheSizeThePictureIsShown) {
  const struct {
    glm::ivec2 screen;
    bool bars;  // left and right of the frame
  } cases[] = {{{1280, 720}, false}, {{1920, 1080}, false}, {{1366, 768}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
    screen = c.screen;
    run("http://127.0.0.1:9", false);
    openMenu();
    startHunt();
    call("GameUI", "GameUI", "ShowReviveOptions");
    VideoPlayer* player = game->world().find("StreamVideo")->get<VideoPlayer>();
    ASSERT_TRUE(stepUntil([&] { return player->isPrepared() && player->framesShown() > 1; })) << player->error();
    const std::optional<Rect> shown = game->world().find("PromoVideo")->get<RectTransform>()->screenRect();
    ASSERT_TRUE(shown);
    const TextureRef frame = player->texture();
    ASSERT_TRUE(frame);
    // Even sizes: the converter's.
    EXPECT_EQ(frame->width, static_cast<int>(std::lround(shown->width)) & ~1);
    EXPECT_EQ(frame->height, static_cast<int>(std::lround(shown->height)) & ~1);
    if (!c.bars) {
      EXPECT_EQ(static_cast<float>(frame->width), shown->width);
      EXPECT_EQ(static_cast<float>(frame->height), shown->height);
    }
    // Along the middle row: black opaque bars at the sides when the shapes differ, the clip's
    // water right to the edges when they do not.
    const int w = frame->width, row = frame->height / 2;
    const auto at = [&](int x) { return &frame->rgba[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; };
    int dark = 0;
    for (int x = 0; x < w; ++x) dark += at(x)[0] + at(x)[1] + at(x)[2] == 0 && at(x)[3] == 255 ? 1 : 0;
    if (c.bars) {
      EXPECT_GT(dark, 0);
      EXPECT_LE(dark, 4);
      EXPECT_EQ(at(0)[2], 0);
      EXPECT_EQ(at(w - 1)[2], 0);
      // The frame between them keeps the clip's shape (16:9) to a pixel.
      EXPECT_NEAR(static_cast<double>(w - dark) / frame->height, 640.0 / 360.0, 1.0 / frame->height + 0.01);
    } else {
      EXPECT_EQ(dark, 0);
    }
    EXPECT_GT(at(w / 2)[2], 60);
  }
}

TEST_F(PromotionSession, OnlineWithACatalogueOfNoVideosNothingIsPrepared) {
  ContentServer server({}, treeWith(trees.path() / "novideo", [](Json& c) {
    c["VideoURL"] = Json::array();
  }));
  run(server.base());
  openMenu();
  ASSERT_TRUE(settle());
  setPref("NextGameIndex", -1);
  startHunt();
  call("GameUI", "GameUI", "ShowReviveOptions");
  step(5);
  VideoPlayer* player = game->world().find("StreamVideo")->get<VideoPlayer>();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_TRUE(player->url.empty() && player->clip.empty()) << "nothing was prepared";
  EXPECT_EQ(get("GameTitle", "Text", "text"), "");
  EXPECT_EQ(get("VideoLoading/Ring", "Image", "color")[3].get<double>(), Json(0.35f).get<double>());
  EXPECT_TRUE(shown("WatchVideoPanelImage/continueButton")) << "the offer's choices still work";
}

}  // namespace
}  // namespace ds::test

namespace ds::test {
namespace {

// --- the catalogue keeper itself ----------------------------------------------------------------------

TEST_F(PromotionSession, TheFirstKeeperServesTheRunAndALaterMenusCopyStaysIdleButAlive) {
  ContentServer server;
  run(server.base(), false);
  openMenu();
  const Json first = ok(R"({"cmd":"find","component":"CrossPromotionAds"})"_json)["objects"];
  ASSERT_EQ(first.size(), 1u);
  startHunt();
  openMenu(false);
  const Json both = ok(R"({"cmd":"find","component":"CrossPromotionAds"})"_json)["objects"];
  ASSERT_EQ(both.size(), 2u) << "the second menu's copy is not destroyed";
  // The registered one is still the first: the one that survived the loads.
  EXPECT_EQ(game->world().find("CrossPromotionAds")->id(), first[0]["id"].get<uint64_t>());
  Component* registered = InstanceSlot::find("CrossPromotionAds");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->object().id(), first[0]["id"].get<uint64_t>());
  EXPECT_FALSE(game->log().enabled());

  // The pause indicator every ad asks follows the application's focus and pause.
  const auto paused = [&] { return get("CrossPromotionAds", "CrossPromotionAds", "isPaused").get<bool>(); };
  EXPECT_FALSE(paused());
  ok(R"({"cmd":"app","focus":false})"_json);
  step();
  EXPECT_TRUE(paused());
  ok(R"({"cmd":"app","focus":true})"_json);
  step();
  EXPECT_FALSE(paused());
  ok(R"({"cmd":"app","paused":true})"_json);
  step();
  EXPECT_TRUE(paused());
  ok(R"({"cmd":"app","paused":false})"_json);
  step();
  EXPECT_FALSE(paused());
}

}  // namespace
}  // namespace ds::test

namespace ds::test {
namespace {

TEST_F(PromotionSession, AListOfTooManyGamesShowsTheFirstTwentyFour) {
  const Json list = Json::parse(readText(contentTree() / (content::kMoreGamesPath + 1)));
  Json many = Json::array();
  for (int i = 0; i < 30; ++i) {
    Json e = list["game_quit_games"][0];
    e["app_name"] = "Game " + std::to_string(i);
    many.push_back(e);
  }
  const fs::path tree = trees.path() / "many";
  fs::copy(contentTree(), tree, fs::copy_options::recursive);
  fs::remove(tree / (content::kMoreGamesPath + 1));
  writeText(tree / (content::kMoreGamesPath + 1), Json{{"game_quit_games", many}, {"game_over_games", many}}.dump());
  ContentServer server({}, tree);
  run(server.base());
  openMenu();
  show("exitPanel");
  ASSERT_TRUE(settle());
  EXPECT_EQ(buttonsIn("exitPanel/Card/MoreGamesGrid").titles.size(), 24u);
  EXPECT_EQ(logged("only the first 24 of 30").size(), 1u);
}

}  // namespace
}  // namespace ds::test
