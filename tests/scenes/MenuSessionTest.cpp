// The menu as a player meets it: the sound toggle, the mode controls through the intro clip and
// the loading bar into the game, the Back key over the menu's panels, and the ways back from a game.
#include <string>

#include "SceneSession.h"
#include "support/DriverProcess.h"

namespace ds::test {
namespace {

// Opens the menu, drives it with taps, the Back key and direct field writes, and checks what is
// shown along with stored preferences and the reported state of ads, device and scenes. A mode
// control starts one long chain, from the stored mode through the intro clip and the typed line to
// the loading bar and the game scene, which is followed by stepping frames and polling. Two
// derived fixtures each run a single test body over a table of cases.
class MenuSession : public SceneSession {
 protected:
  // The frame between the load and the skip lets the menu start, so the startup ad is dealt with
  // before a test taps anything.
  void openMenu() {
    ok(R"({"cmd":"load","scene":0})");
    step(1);
    skipStartupAd();
  }
  float alphaOf(const std::string& object) { return get(object, "Image", "color")[3].get<float>(); }
  int pref(const std::string& key) { return ok(Value{{"cmd", "prefs"}, {"key", key}})["value"].get<int>(); }
  // In the answer, loading is null until a scene load begins and then holds the build index being
  // loaded, while buildIndex names the scene that is up.
  Value sceneInfo() { return ok(R"({"cmd":"scene"})"); }
  float barFill() { return get("loadfillArea", "Image", "fillAmount").get<float>(); }
  bool walking() { return get("Hero", "SniperMoving", "move").get<bool>(); }
  void back() {
    ok(R"({"cmd":"back"})");
    step(1);
  }
};

TEST_F(MenuSession, FirstRunStoresSoundOnAndShowsTheSoundControlOpaque) {
  openMenu();
  const Value sc = ok(R"({"cmd":"prefs","key":"SC"})");
  EXPECT_EQ(sc["value"], 1);
  EXPECT_EQ(sc["present"], true);
  EXPECT_FLOAT_EQ(alphaOf("soundButton/Glyph"), 1.0f);
  EXPECT_FLOAT_EQ(get("canvasAudioSource", "AudioSource", "volume").get<float>(), 1.0f);
  EXPECT_EQ(ok(R"({"cmd":"ads"})")["muted"], false);
  EXPECT_EQ(ok(R"({"cmd":"device"})")["screenKeptOn"], true);
}

TEST_F(MenuSession, TheSoundToggleMutesTheMenuAndTheAdsAndIsSavedAtOnce) {
  openMenu();
  tap("soundButton");
  EXPECT_EQ(pref("SC"), 0);
  EXPECT_NEAR(alphaOf("soundButton/Glyph"), 0.35f, 1e-6f);
  for (const char* source : {"canvasAudioSource", "sharkSource"})
    EXPECT_FLOAT_EQ(get(source, "AudioSource", "volume").get<float>(), 0.0f) << source;
  EXPECT_EQ(ok(R"({"cmd":"ads"})")["muted"], true);

  // Saved at once: another process reading the same store sees it while this one still runs.
  DriverProcess other({DS_DEEPSCOPE_BIN, "--driver", "--data-dir", dir.path().string()});
  EXPECT_EQ(other.send(R"({"cmd":"prefs","key":"SC"})")["value"], 0);

  tap("soundButton");
  EXPECT_EQ(pref("SC"), 1);
  EXPECT_FLOAT_EQ(alphaOf("soundButton/Glyph"), 1.0f);
  EXPECT_EQ(ok(R"({"cmd":"ads"})")["muted"], false);
}

struct ModeCase {
  const char* control;
  int buildIndex;
  int hunt, survive;
};

class MenuModes : public MenuSession, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MenuModes, AModeControlPlaysTheIntroThenFillsTheBarAndLoadsTheScene) {
  const ModeCase mode = GetParam();
  openMenu();
  tap(mode.control);
  EXPECT_EQ(pref("HuntKey"), mode.hunt);
  EXPECT_EQ(pref("SurviveKey"), mode.survive);
  EXPECT_EQ(get("MainUI", "MainUI", "loading"), true);
  EXPECT_EQ(get("MainUI", "MainUI", "loadScene"), mode.buildIndex);
  EXPECT_FALSE(shown("titleBubbles"));
  EXPECT_TRUE(shown("IntroCamera"));
  EXPECT_FALSE(shown("MenuCamera"));
  back();  // ignored from now on
  EXPECT_FALSE(shown("exitPanel"));

  // The clip shark hands over to the diver; his walk types the line, one character each 0.05 s.
  int frames = 0;
  while (!walking() && frames++ < 600) step(1);
  ASSERT_TRUE(walking()) << "the diver never set off";
  EXPECT_FALSE(shown("ClipShark"));
  const std::string line = text("inputText");
  ASSERT_FALSE(line.empty());
  std::string typed = text("displayText");
  EXPECT_EQ(typed, "");
  int sinceLast = 0;
  while (!shown("loadingPanel") && frames++ < 2000) {
    step(1);
    ++sinceLast;
    const std::string now = text("displayText");
    if (now == typed) continue;
    EXPECT_EQ(now.size(), typed.size() + 1);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text so far is a prefix of the line.
    EXPECT_EQ(line.rfind(now, 0), 0u) << now;
    // At 60 frames a second, 0.05 s is three frames; the count starts with the walk, so the first
    // character has to keep the pace too.
    EXPECT_EQ(sinceLast, 3) << "after \"" << typed << "\"";
    typed = now;
    sinceLast = 0;
  }
  EXPECT_EQ(typed, line);
  ASSERT_TRUE(shown("loadingPanel"));

  // The bar: one step as the load begins, one per frame after; the load starts on the 496th.
  EXPECT_FLOAT_EQ(barFill(), 0.002f);
  // Starts at 1 because the first 0.002 is already on the bar. At that rate step 496 brings it to
  // 0.992, just past the 0.99 expected below.
  int steps = 1;
  while (sceneInfo()["loading"].is_null() && steps < 600) {
    step(1);
    ++steps;
  }
  EXPECT_EQ(steps, 496);
  EXPECT_EQ(sceneInfo()["loading"], mode.buildIndex);
  EXPECT_GE(barFill(), 0.99f);
  // loading is reported before the switch happens, so a few frames pass before buildIndex is read.
  step(3);
  EXPECT_EQ(sceneInfo()["buildIndex"], mode.buildIndex);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  step(10);
  EXPECT_FALSE(get("GameUI", "GameUI", "gameOver").get<bool>());
}

// The names come from buildIndex, and anything but 1 becomes Survive; a third mode would need a
// name of its own, as GoogleTest wants them unique.
INSTANTIATE_TEST_SUITE_P(BothModes, MenuModes,
                         ::testing::Values(ModeCase{"HuntButton", 1, 1, 0}, ModeCase{"SurviveButton", 2, 0, 1}),
                         [](const auto& p) { return std::string(p.param.buildIndex == 1 ? "Hunt" : "Survive"); });

// Each case opens some panels, presses Back once, and names the panels open afterwards.
struct BackCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> open;
  bool moreButtonClicked;
  // Complete for the five panels the test looks at: one left out here must be closed.
  std::vector<std::string> openAfter;
  bool moreButtonClickedAfter;
};

class MenuBack : public MenuSession, public ::testing::WithParamInterface<BackCase> {};

// The rows together fix an order: exitPanel goes first, then a set morebuttonClicked uses up the
// press, then errorPanel. RewardVideoPanel goes before CoinsPurchasePanel, and both before
// PurchasePanel; with none open, exitPanel appears.
TEST_P(MenuBack, TheInnermostPanelClosesFirst) {
  const BackCase c = GetParam();
  openMenu();
  for (const std::string& panel : c.open)
    ok(Value{{"cmd", "set"}, {"object", panel}, {"component", "Object"}, {"field", "active"}, {"value", true}});
  ok(Value{{"cmd", "set"}, {"object", "MainUI"}, {"component", "MainUI"}, {"field", "morebuttonClicked"},
           {"value", c.moreButtonClicked}});
  back();
  for (const char* panel : {"exitPanel", "errorPanel", "PurchasePanel", "CoinsPurchasePanel", "RewardVideoPanel"}) {
    const bool expected = std::find(c.openAfter.begin(), c.openAfter.end(), panel) != c.openAfter.end();
    EXPECT_EQ(shown(panel), expected) << panel;
  }
  EXPECT_EQ(get("MainUI", "MainUI", "morebuttonClicked"), c.moreButtonClickedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBack,
    ::testing::Values(
        BackCase{"ExitPanelCloses", {"exitPanel", "errorPanel"}, true, {"errorPanel"}, true},
        BackCase{"AProbeResultSwallowsOnePress", {"errorPanel"}, true, {"errorPanel"}, false},
        BackCase{"ErrorPanelCloses", {"errorPanel", "PurchasePanel"}, false, {"PurchasePanel"}, false},
        BackCase{"CoinsVideoPanelBeforePowerGunPanel", {"PurchasePanel", "RewardVideoPanel"}, false, {"PurchasePanel"},
                 false},
        BackCase{"CoinsPurchaseBeforePowerGunPanel", {"PurchasePanel", "CoinsPurchasePanel"}, false, {"PurchasePanel"},
                 false},
        BackCase{"CoinsVideoPanelBeforeCoinsPurchase", {"RewardVideoPanel", "CoinsPurchasePanel"}, false,
                 {"CoinsPurchasePanel"}, false},
        BackCase{"PowerGunPanelCloses", {"PurchasePanel"}, false, {}, false},
        BackCase{"BareMenuOpensTheExitPanel", {}, false, {"exitPanel"}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenuSession, AProbeResultSwallowsExactlyOnePressThenBackOpensTheExitPanel) {
  openMenu();
  ok(R"({"cmd":"set","object":"MainUI","component":"MainUI","field":"morebuttonClicked","value":true})");
  back();
  EXPECT_FALSE(shown("exitPanel"));
  back();
  EXPECT_TRUE(shown("exitPanel"));
  back();
  EXPECT_FALSE(shown("exitPanel"));
}

TEST_F(MenuSession, TheExitPanelsQuitEndsTheRunWithTheSettingsDurable) {
  openMenu();
  back();
  // Written just before the quit, so that the empty queue checked below covers a late change as
  // well.
  ok(R"({"cmd":"prefs","key":"HS","value":77})");
  tap("quitButton");
  EXPECT_EQ(ok(R"({"cmd":"device"})")["exits"], 1);
  EXPECT_EQ(game.prefs().pendingWrites(), 0);
  // A quit request stops the frames: stepping goes no further.
  const auto frame = ok(R"({"cmd":"time"})")["frame"];
  step(5);
  EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"], frame);
}

TEST_F(MenuSession, TheShopControlOfAGameOpensTheMenuWithThePowerGunPanel) {
  startHunt();
  step(2);
  call("GameManager", "GameManager", "enableShop");
  step(1);
  EXPECT_EQ(sceneInfo()["buildIndex"], 0);
  step(1);
  EXPECT_TRUE(shown("PurchasePanel"));
  EXPECT_TRUE(shown("buyButton"));
  EXPECT_FALSE(shown("BoughtButton"));
  // An ordinary way home opens the bare menu.
  ok(R"({"cmd":"load","scene":1})");
  step(1);
  call("GameManager", "GameManager", "homeButtonClicked");
  step(2);
  EXPECT_EQ(sceneInfo()["buildIndex"], 0);
  EXPECT_FALSE(shown("PurchasePanel"));
}

TEST_F(MenuSession, AMenuOpenedFromAStoppedGameRunsItsIntroAndLoad) {
  startHunt();
  step(2);
  call("GameManager", "GameManager", "pauseButtonClicked");
  ASSERT_DOUBLE_EQ(timeScale(), 0.0);
  call("GameManager", "GameManager", "enableShop");  // leaves the time scale alone
  step(2);
  ASSERT_EQ(sceneInfo()["buildIndex"], 0);
  // enableShop left the scale at 0, so the 1 read here was set on the way into the menu; without
  // it the timed intro would stand still.
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  skipStartupAd();
  back();  // closes the power-gun panel
  tap("HuntButton");
  // Twenty seconds is 1200 frames, of which the bar takes 496, leaving some 700 for the intro and
  // the typing.
  stepSeconds(20);
  EXPECT_EQ(sceneInfo()["buildIndex"], 1);
}

TEST_F(MenuSession, TheUnlockedGunShowsTheBoughtMarkerWithoutPricesOrBalance) {
  // Set before the menu opens; this stored 1 is what makes the gun count as bought here.
  ok(R"({"cmd":"prefs","key":"Usedcoins","value":1})");
  openMenu();
  tap("powerGunButton");
  EXPECT_TRUE(shown("PurchasePanel"));
  EXPECT_TRUE(shown("BoughtButton"));
  for (const char* hidden : {"buyButton", "videoCoins", "CoinsDisplay", "GunCost", "GunCost2"})
    EXPECT_FALSE(shown(hidden)) << hidden;
}

}  // namespace
}  // namespace ds::test
