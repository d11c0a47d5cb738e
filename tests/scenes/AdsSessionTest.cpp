// The ads as a player meets them, with the scripted ad network: the startup interstitial over the
// loading canvas, the revive video in both modes, coins for the power gun, the game-over
// interstitial and every way a video can fail to come.
#include <string>

#include "BuildConfig.h"
#include "SceneSession.h"
#include "platform/core/World.h"
#include "rewards/RewardVideoAds.h"

namespace ds::test {
namespace {

// String copies of the build's unit ids, so they can be compared with the JSON answers and passed
// to settle() and closeAd().
const std::string kLaunch = build::launchAdUnitId;
const std::string kGameOver = build::gameOverAdUnitId;
const std::string kRewarded = build::rewardedAdUnitId;

// Fixture for the scripted ad network. A request stays pending until a test settles it, and a
// shown ad stays up until a test closes it. Both change the fake's own state at once, while the
// game hears of it in the next stepped frame, so settle() or closeAd() is followed by step()
// before the game's reaction is checked.
class AdsSession : public SceneSession {
 protected:
  void online(bool on) { ok(Value{{"cmd", "net"}, {"reachable", on}}); }
  // The menu of a fresh run, online, after its first frame.
  void openMenu() {
    // Set before the load, so the menu's first frame already runs with the network reachable.
    online(true);
    ok(R"({"cmd":"load","scene":0})");
    // The startup request is pending after this frame; settle() needs a pending request to answer.
    step(1);
  }
  // The same with the startup interstitial out of the way (it failed to load).
  void openClearMenu() {
    openMenu();
    // A failure clears the way in one frame, where a successful load would need a show and a close
    // as well. The rewarded request is left pending for the test to settle.
    settle(kLaunch, "failed", "no fill");
    step(1);
    ASSERT_FALSE(shown("LoadingCanvas"));
  }
  // A snapshot taken at the time of the call: ask again after a step instead of keeping the old
  // answer.
  Value ads() { return ok(R"({"cmd":"ads"})"); }
  Value rewarded() { return ads()["rewarded"]; }
  // The newest interstitial of the unit.
  Value interstitial(const std::string& unit) {
    // Stays null when no entry matches, and reading a flag from it with get<bool>() then throws.
    Value found;
    // The list is copied into a named value because ads() returns a temporary; before C++23, a
    // range-for directly over an element of it would read freed memory.
    const Value all = ads()["interstitials"];
    // There is no early exit on purpose: a later match overwrites an earlier one, which is how the
    // last entry in the list wins.
    for (const Value& ad : all)
      if (ad["unit"] == unit) found = ad;
    return found;
  }
  // The target is a unit id for an interstitial and the word "rewarded" for the video. The result
  // is "loaded" or "failed"; an unknown word is refused, as the last test checks.
  void settle(const std::string& target, const std::string& result, const std::string& message = "") {
    ok(Value{{"cmd", "ads"}, {"settle", target}, {"result", result}, {"message", message}});
  }
  // The ad must be showing. For the video, reward says whether it pays out before it closes;
  // interstitials pass false.
  void closeAd(const std::string& target, bool reward) {
    ok(Value{{"cmd", "ads"}, {"close", target}, {"reward", reward}});
  }
  // The same command reads a setting when no value is given and writes it when there is one.
  int pref(const std::string& key) { return ok(Value{{"cmd", "prefs"}, {"key", key}})["value"].get<int>(); }
  void setPref(const std::string& key, int value) { ok(Value{{"cmd", "prefs"}, {"key", key}, {"value", value}}); }
  void app(const char* what, bool value) { ok(Value{{"cmd", "app"}, {what, value}}); }
  Value toasts() { return ok(R"({"cmd":"toasts"})"); }
  int lives() { return get("GameUI", "GameUI", "totalLifes").get<int>(); }
  // Checks before each step and once more after the last one, so a condition that already holds
  // costs no frame. With a limit of 2 that is check, step, check, step, final check.
  template <class Condition>
  bool stepUntil(Condition condition, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      step(1);
    }
    return condition();
  }
};

// --- the startup interstitial -----------------------------------------------------------------------

TEST_F(AdsSession, TheStartupInterstitialShowsAsSoonAsItLoadsAndItsCloseHidesTheCanvas) {
  openMenu();
  const Value state = ads();
  EXPECT_EQ(state["network"], "fake");
  EXPECT_EQ(state["initialised"], build::adsApplicationId);
  EXPECT_TRUE(interstitial(kLaunch)["pending"].get<bool>());
  EXPECT_TRUE(shown("LoadingCanvas"));
  EXPECT_TRUE(shown("LoadingCanvas/Spinner"));
  EXPECT_EQ(text("LoadingCanvas/Title"), "DEEPSCOPE");

  settle(kLaunch, "loaded");
  EXPECT_FALSE(interstitial(kLaunch)["showing"].get<bool>()) << "the news reaches the game with the next frame";
  step(1);
  EXPECT_TRUE(interstitial(kLaunch)["showing"].get<bool>());
  // The status reads 1 while the load is awaited, 2 once the ad has been shown and 3 after a
  // failed load, as this test and the next two see it.
  EXPECT_EQ(get("GameStartup", "GameStartup", "AdCurrentStatus"), 2);
  EXPECT_TRUE(shown("LoadingCanvas")) << "the canvas waits for the close";
  // Half a second at 60 frames a second, to show that no short timer takes the canvas away while
  // the ad is up.
  step(30);
  EXPECT_TRUE(shown("LoadingCanvas"));

  closeAd(kLaunch, false);
  step(1);
  EXPECT_FALSE(shown("LoadingCanvas"));
  const Value ad = interstitial(kLaunch);
  EXPECT_TRUE(ad["destroyed"].get<bool>());
  // A count, not a flag: it catches a second show that the other checks would miss.
  EXPECT_EQ(ad["shows"], 1);
}

TEST_F(AdsSession, APlayerWhoLeavesDuringTheWaitSeesTheInterstitialOnReturn) {
  openMenu();
  // Leaving: the focus goes, then the application pauses, as a phone reports it.
  app("focus", false);
  // Both signals are sent before the ad loads, so the load arrives at a game that already knows it
  // is paused.
  app("paused", true);
  step(1);
  EXPECT_EQ(get("GameStartup", "GameStartup", "AdCurrentStatus"), 1);
  EXPECT_TRUE(get("CrossPromotionAds", "CrossPromotionAds", "isPaused").get<bool>());
  settle(kLaunch, "loaded");
  step(1);
  EXPECT_FALSE(interstitial(kLaunch)["showing"].get<bool>()) << "nobody is there to see it";
  // The ad is kept rather than dropped, which lets the return below show it without a second
  // request.
  EXPECT_TRUE(interstitial(kLaunch)["loaded"].get<bool>());

  // The return undoes the two signals in the same order as they were sent: pause first, then
  // focus.
  app("paused", false);
  app("focus", true);
  step(1);
  EXPECT_TRUE(interstitial(kLaunch)["showing"].get<bool>());
  EXPECT_EQ(get("GameStartup", "GameStartup", "AdCurrentStatus"), 2);
  EXPECT_FALSE(get("CrossPromotionAds", "CrossPromotionAds", "isPaused").get<bool>());
  closeAd(kLaunch, false);
  step(1);
  EXPECT_FALSE(shown("LoadingCanvas"));
}

// Follows one GameStartup through a failed load, then through a trip to Hunt and back, to prove
// that the startup ad is asked for once per run and not once per menu load.
TEST_F(AdsSession, AFailedStartupLoadHidesTheCanvasAtOnceAndAReloadedMenuRequestsNothing) {
  openMenu();
  settle(kLaunch, "failed", "no fill");
  step(1);
  EXPECT_FALSE(shown("LoadingCanvas"));
  EXPECT_EQ(get("GameStartup", "GameStartup", "AdCurrentStatus"), 3);
  EXPECT_TRUE(interstitial(kLaunch)["destroyed"].get<bool>());

  // Back in the menu later: its copy hides its own canvas at once and asks for no ad.
  ok(R"({"cmd":"load","scene":1})");
  step(2);
  ok(R"({"cmd":"load","scene":0})");
  // Checked before any step: the load command alone must leave the canvas hidden. The check after
  // two frames shows that nothing brings it back.
  EXPECT_FALSE(shown("LoadingCanvas"));
  step(2);
  EXPECT_FALSE(shown("LoadingCanvas"));
  // Counts the startup unit over the whole list, where destroyed ads stay listed, so the first
  // request is the one expected entry.
  int launches = 0;
  const Value all = ads()["interstitials"];
  for (const Value& ad : all) launches += ad["unit"] == kLaunch ? 1 : 0;
  EXPECT_EQ(launches, 1);
  // Two are expected: the first menu's component, which outlived both scene changes, and the one
  // the reloaded menu brought.
  const Value copies = ok(R"({"cmd":"find","component":"GameStartup"})")["objects"];
  EXPECT_EQ(copies.size(), 2u) << "the copy stays, unregistered";
  // The rewarded-video component of the first menu lives on; the reloaded menu's copy went.
  EXPECT_EQ(ok(R"({"cmd":"find","component":"RewardVideoAds"})")["objects"].size(), 1u);
  EXPECT_EQ(rewarded()["unit"], kRewarded);
}

// --- the revive flow --------------------------------------------------------------------------------

enum class Ending { LivesUsedUp, AttackStrike, SurviveStrike };

// One way for a round to end. The name becomes the suffix of the generated test's name, so it may
// hold only letters, digits and underscores, and must be unique.
struct ReviveCase {
  const char* name;
  Ending ending;
  int missesFirst;  // lives lost before the ending
  int livesAfter;   // what the reward leaves
};

// Runs each ending through both outcomes of the video, paid out and closed early.
class ReviveFlow : public AdsSession, public ::testing::WithParamInterface<ReviveCase> {
 protected:
  // Plays until the revive offer shows, the way the case ends the game.
  void reachTheOffer(Ending ending, int missesFirst) {
    if (ending == Ending::SurviveStrike) {
      startSurvive();
    } else {
      startHunt();
    }
    step(2);
    // Each call counts as a miss and costs a life: with missesFirst 2, the three starting lives
    // drop to one before the strike.
    for (int i = 0; i < missesFirst; ++i) call("GameUI", "GameUI", "checkGameOver");
    if (ending == Ending::LivesUsedUp) {
      // Three misses use up a full set of lives, so this ending goes with missesFirst 0.
      for (int i = 0; i < 3; ++i) call("GameUI", "GameUI", "checkGameOver");
    } else if (ending == Ending::AttackStrike) {
      // This only sends the shark; the strike comes some frames later, hence the wait below.
      call("AttackSharkSpawnning", "AttackSharkSpawnning", "generateAttackShark");
    }
    // The limit is 2400 frames, 40 seconds at 60 a second. Survive gets no call above, so its
    // strike has to come out of ordinary play within that time.
    ASSERT_TRUE(stepUntil([&] { return shown("GameEndObject"); }, 60 * 40)) << "no revive offer";
  }
};

TEST_P(ReviveFlow, APaidOutVideoBringsTheRewardedLifePanelAtTheEndOfItsFrameAndItsControlResumes) {
  const ReviveCase c = GetParam();
  openMenu();
  // Loaded while still in the menu: the video component outlives the scene change, so the round
  // starts with a video ready to show.
  settle("rewarded", "loaded");
  step(1);
  reachTheOffer(c.ending, c.missesFirst);

  tap("WatchVideoPanelImage/continueButton");
  // These two keys tell the reward what it is for. A revive sets CoinsVideo to 0 and ReviveGame to
  // 1; a coins video sets them the other way round.
  EXPECT_EQ(pref("CoinsVideo"), 0);
  EXPECT_EQ(pref("ReviveGame"), 1);
  EXPECT_TRUE(rewarded()["showing"].get<bool>());
  EXPECT_FALSE(shown("GameEndObject"));

  closeAd("rewarded", true);
  // Nothing may open yet, because the close reaches the game with the next frame.
  EXPECT_FALSE(shown("RewardedLifePanel"));
  step(1);
  EXPECT_EQ(pref("RewardedLife"), 1);
  EXPECT_EQ(lives(), c.livesAfter);
  EXPECT_TRUE(shown("RewardedLifePanel")) << "opened at the end of the frame the video closed in";
  EXPECT_FALSE(shown("gameOverPanel"));
  EXPECT_TRUE(rewarded()["pending"].get<bool>()) << "the next video loads at once";

  tap("RewardedLifePanel/Card/continueButton");
  EXPECT_FALSE(shown("RewardedLifePanel"));
  EXPECT_EQ(pref("RewardedLife"), 0);
  EXPECT_EQ(pref("ReviveGame"), 0);
  // Time has to run at normal speed again, or the resumed round would not play on as before.
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_TRUE(shown("fireButton"));
  EXPECT_TRUE(shown("lifeImages"));
  // While this flag is set, a video that finishes loading shows by itself. Left set, it would make
  // the next load interrupt the round.
  EXPECT_FALSE(get("RewardVideoAds", "RewardVideoAds", "SurePressed").get<bool>());
}

TEST_P(ReviveFlow, AVideoClosedWithoutARewardEndsTheGameAndTheLoadedInterstitialShows) {
  const ReviveCase c = GetParam();
  openMenu();
  settle("rewarded", "loaded");
  step(1);
  reachTheOffer(c.ending, c.missesFirst);
  // The round requests this interstitial in its first frames, so it can be settled only after
  // reachTheOffer().
  settle(kGameOver, "loaded");
  step(1);

  tap("WatchVideoPanelImage/continueButton");
  closeAd("rewarded", false);
  step(1);
  EXPECT_EQ(pref("RewardedLife"), 0);
  EXPECT_FALSE(shown("RewardedLifePanel"));
  EXPECT_TRUE(shown("gameOverPanel"));
  EXPECT_TRUE(get("GameUI", "GameUI", "gameOver").get<bool>());
  // The panel and the interstitial are both expected in the one frame that follows the unpaid
  // close.
  const Value ad = interstitial(kGameOver);
  EXPECT_TRUE(ad["showing"].get<bool>());
  EXPECT_EQ(ad["shows"], 1);
}

// In the third case two misses take 3 lives to 1, and the reward leaves that 1; the other three
// cases end at 3.
INSTANTIATE_TEST_SUITE_P(Endings, ReviveFlow,
                         ::testing::Values(ReviveCase{"HuntLivesUsedUp", Ending::LivesUsedUp, 0, 3},
                                           ReviveCase{"HuntAttackStrike", Ending::AttackStrike, 0, 3},
                                           // a strike with one life left: the reward adds none
                                           ReviveCase{"HuntAttackStrikeOnTheLastLife", Ending::AttackStrike, 2, 1},
                                           ReviveCase{"SurviveStrike", Ending::SurviveStrike, 0, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// The interstitial is shown at the moment of the game over or not at all: a load that arrives
// afterwards stays loaded with a show count of 0.
TEST_F(AdsSession, AGameOverBeforeTheInterstitialLoadedShowsNoneThenOrLater) {
  openMenu();
  startHunt();
  step(2);
  EXPECT_TRUE(interstitial(kGameOver)["pending"].get<bool>());
  for (int i = 0; i < 3; ++i) call("GameUI", "GameUI", "checkGameOver");
  tap("noThanksButton");
  EXPECT_TRUE(shown("gameOverPanel"));
  settle(kGameOver, "loaded");
  step(5);
  const Value ad = interstitial(kGameOver);
  EXPECT_TRUE(ad["loaded"].get<bool>());
  EXPECT_FALSE(ad["showing"].get<bool>());
  EXPECT_EQ(ad["shows"], 0);
}

// --- coins and the power gun -------------------------------------------------------------------------

TEST_F(AdsSession, ACoinsVideoAskedForWhileNoneIsLoadedLoadsShowsAndPaysFifty) {
  openClearMenu();
  // The first load failed while offline: nothing is loaded and nothing loads.
  online(false);
  // The menu's own request is still pending here. Failing it offline matters, since online the
  // game would ask again in the next frame and the tap below would find a request under way.
  settle("rewarded", "failed", "no fill");
  step(1);
  ASSERT_FALSE(rewarded()["pending"].get<bool>());
  online(true);

  tap("powerGunButton");
  tap("videoCoins");
  EXPECT_EQ(pref("CoinsVideo"), 1);
  EXPECT_EQ(pref("ReviveGame"), 0);
  EXPECT_EQ(pref("RewardedLife"), 0);
  EXPECT_TRUE(get("PowerGun", "PowerGun", "AddInterupted").get<bool>());
  EXPECT_TRUE(get("RewardVideoAds", "RewardVideoAds", "watchVideoPressed").get<bool>());
  EXPECT_TRUE(shown("LoadingPanel"));
  // The tap itself made this request, as nothing was pending before it.
  EXPECT_TRUE(rewarded()["pending"].get<bool>());
  EXPECT_EQ(rewarded()["unit"], kRewarded);

  settle("rewarded", "loaded");
  step(1);
  EXPECT_TRUE(rewarded()["showing"].get<bool>()) << "shown by itself once it loaded";
  EXPECT_FALSE(shown("LoadingPanel"));

  closeAd("rewarded", true);
  step(1);
  EXPECT_EQ(pref("Coins"), 50);
  EXPECT_EQ(pref("WatchedVideo"), 1);
  // The payout leaves the key at 1; unlocking the gun is what sets it back to 0.
  EXPECT_EQ(pref("CoinsVideo"), 1);
  EXPECT_TRUE(shown("RewardVideoPanel"));
  EXPECT_EQ(text("CoinsText"), "50");
  EXPECT_FALSE(get("PowerGun", "PowerGun", "AddInterupted").get<bool>());
  EXPECT_FALSE(get("RewardVideoAds", "RewardVideoAds", "watchVideoPressed").get<bool>());
  EXPECT_EQ(ok(R"({"cmd":"scene"})")["buildIndex"], 0) << "in the menu a coins video ends nothing";

  // A second one, with the video already loaded: it shows at once and pays 50 again.
  settle("rewarded", "loaded");
  step(1);
  call("PowerGun", "PowerGun", "AddCoinsClicked");
  // No step comes before this check: with a video in hand, the call shows it directly.
  EXPECT_TRUE(rewarded()["showing"].get<bool>());
  closeAd("rewarded", true);
  step(1);
  EXPECT_EQ(pref("Coins"), 100);
}

TEST_F(AdsSession, ClosingTheLoadingPanelWithdrawsTheCoinsRequest) {
  openClearMenu();
  // The menu's request is still pending, so the call has nothing to show and opens the loading
  // panel to wait.
  call("PowerGun", "PowerGun", "AddCoinsClicked");
  ASSERT_TRUE(shown("LoadingPanel"));
  tap("LoadingPanel/Card/closeButton");
  EXPECT_FALSE(shown("LoadingPanel"));
  settle("rewarded", "loaded");
  step(1);
  // The load itself succeeds and the video is kept; what was withdrawn is the wish to show it on
  // arrival.
  EXPECT_FALSE(rewarded()["showing"].get<bool>());
  EXPECT_TRUE(rewarded()["loaded"].get<bool>());
}

struct UnlockCase {
  int coins;
  bool unlocks;
};

class PowerGunUnlock : public AdsSession, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(PowerGunUnlock, TheGunUnlocksFromTwentyFiveHundredCoinsAndLeavesTheBalance) {
  const UnlockCase c = GetParam();
  // The settings are written before the menu loads, so its objects start up with this balance
  // already stored.
  setPref("Coins", c.coins);
  setPref("WatchedVideo", 1);
  setPref("CoinsVideo", 1);
  openClearMenu();
  tap("powerGunButton");
  tap("buyButton");
  // The coins are a threshold and not a price: 2500 before the unlock is still 2500 after it.
  EXPECT_EQ(pref("Coins"), c.coins);
  EXPECT_EQ(pref("Usedcoins"), c.unlocks ? 1 : 0);
  EXPECT_EQ(pref("GunPurchased"), c.unlocks ? 1 : 0);
  EXPECT_EQ(pref("CoinsVideo"), c.unlocks ? 0 : 1);
  EXPECT_EQ(shown("CoinsPurchasePanel"), !c.unlocks);
  EXPECT_EQ(shown("BoughtButton"), c.unlocks);
  EXPECT_EQ(shown("buyButton"), !c.unlocks);
  EXPECT_EQ(shown("GunCost"), !c.unlocks);
  const Value posted = toasts()["toasts"];
  if (c.unlocks)
    EXPECT_TRUE(posted.empty());
  else
    EXPECT_EQ(posted, Value({"Insufficient Coins,Watch Videos or Purchase"}));
}

// The values sit on both sides of the limit: 2499 is one coin short, 2500 just reaches it, and
// 2550 is one 50-coin video above.
INSTANTIATE_TEST_SUITE_P(Balances, PowerGunUnlock,
                         ::testing::Values(UnlockCase{2499, false}, UnlockCase{2500, true}, UnlockCase{2550, true}));

TEST_F(AdsSession, AfterTheUnlockACoinsVideoAddsNothingButCountsAsWatched) {
  setPref("Coins", 2500);
  openClearMenu();
  call("PowerGun", "PowerGun", "UsedCoinsForpurchase");
  ASSERT_EQ(pref("Usedcoins"), 1);
  settle("rewarded", "loaded");
  step(1);
  call("PowerGun", "PowerGun", "AddCoinsClicked");
  ASSERT_TRUE(rewarded()["showing"].get<bool>());
  closeAd("rewarded", true);
  step(1);
  // Without the unlock the same video would have made this 2550.
  EXPECT_EQ(pref("Coins"), 2500);
  EXPECT_EQ(pref("WatchedVideo"), 1);
  EXPECT_TRUE(shown("RewardVideoPanel"));
}

TEST_F(AdsSession, WithThePowerGunNoMissAndNoStrikeCostsALifeInEitherMode) {
  // Usedcoins is the key that marks the gun as unlocked, so the purchase itself can be left out
  // here.
  setPref("Usedcoins", 1);
  for (int scene : {1, 2}) {
    if (scene == 1)
      startHunt();
    else
      startSurvive();
    step(2);
    // Five misses are more than the three lives could stand, so a miss that still cost a life
    // would show here.
    for (int i = 0; i < 5; ++i) call("GameUI", "GameUI", "checkGameOver");
    EXPECT_EQ(lives(), 3) << "scene " << scene;
    EXPECT_FALSE(shown("GameEndObject")) << "scene " << scene;
    EXPECT_FALSE(shown("gameOverPanel")) << "scene " << scene;
    // Only a shark that reaches the player brings the revive offer, and it takes no life either.
    if (scene == 1) call("AttackSharkSpawnning", "AttackSharkSpawnning", "generateAttackShark");
    ASSERT_TRUE(stepUntil([&] { return shown("GameEndObject"); }, 60 * 40)) << "scene " << scene;
    EXPECT_EQ(lives(), 3) << "scene " << scene;
    EXPECT_EQ(text("gameoverText"), "Lifes Over") << "scene " << scene;
    EXPECT_EQ(text("ContinueText"), "+1 Life") << "scene " << scene;
  }
}

// --- when a video does not come ----------------------------------------------------------------------

TEST_F(AdsSession, AFailedLoadIsRetriedAtOnceOnlineAndNotOffline) {
  openMenu();
  ASSERT_TRUE(rewarded()["pending"].get<bool>());
  settle("rewarded", "failed", "no fill");
  // The fake clears the flag as it settles, before the game has heard of the failure. Without this
  // check, the pending request seen after the step could be the old one.
  EXPECT_FALSE(rewarded()["pending"].get<bool>());
  step(1);
  EXPECT_TRUE(rewarded()["pending"].get<bool>()) << "asked again in the frame the failure arrived";

  online(false);
  // This fails the retry made above; offline, three frames pass without a new request.
  settle("rewarded", "failed", "no fill");
  step(3);
  EXPECT_FALSE(rewarded()["pending"].get<bool>());
  EXPECT_FALSE(rewarded()["loaded"].get<bool>());
}

TEST_F(AdsSession, AVideoThatLoadsWhileTheGameIsInTheBackgroundWaitsForTheNextRequest) {
  openClearMenu();
  call("PowerGun", "PowerGun", "AddCoinsClicked");
  app("paused", true);
  step(1);
  // Pausing clears this flag, which is why the load below finds no one waiting for it.
  EXPECT_FALSE(get("RewardVideoAds", "RewardVideoAds", "AddShow2").get<bool>());
  settle("rewarded", "loaded");
  step(1);
  EXPECT_FALSE(rewarded()["showing"].get<bool>());
  app("paused", false);
  step(3);
  EXPECT_FALSE(rewarded()["showing"].get<bool>()) << "coming back shows nothing by itself";
  EXPECT_TRUE(rewarded()["loaded"].get<bool>());
  // The earlier request is not taken up again, so it takes a fresh call to show the video that was
  // kept.
  call("PowerGun", "PowerGun", "AddCoinsClicked");
  EXPECT_TRUE(rewarded()["showing"].get<bool>());
}

TEST_F(AdsSession, AReviveWithNothingLoadedSaysSoAndShowsTheVideoWhenALaterLoadSucceeds) {
  openMenu();
  startHunt();
  step(2);
  for (int i = 0; i < 3; ++i) call("GameUI", "GameUI", "checkGameOver");
  // The menu's video request was never settled, so nothing is loaded when the player accepts the
  // offer.
  tap("WatchVideoPanelImage/continueButton");
  // The text is compared letter for letter with what the game posts, spelling included.
  EXPECT_EQ(toasts()["toasts"], Value({"Video is not avilable,Try again!"}));
  EXPECT_EQ(toasts()["showing"], "Video is not avilable,Try again!");
  // The accepted offer is remembered here, and that makes the later load show the video without
  // another tap.
  EXPECT_TRUE(get("RewardVideoAds", "RewardVideoAds", "SurePressed").get<bool>());
  EXPECT_FALSE(rewarded()["showing"].get<bool>());

  settle("rewarded", "loaded");
  step(1);
  EXPECT_TRUE(rewarded()["showing"].get<bool>());
  closeAd("rewarded", true);
  step(1);
  EXPECT_TRUE(shown("RewardedLifePanel"));
  EXPECT_EQ(lives(), 3);
}

TEST_F(AdsSession, OfflineARevivesToastAsksForTheConnection) {
  openMenu();
  online(false);
  startHunt();
  step(2);
  // Called directly, without playing up to the offer: the toast depends on the connection and not
  // on how the round ended.
  call("GameManager", "GameManager", "gameRevive");
  EXPECT_EQ(toasts()["toasts"], Value({"Check your internet connection & try again!"}));
}

TEST_F(AdsSession, WithoutTheCrossPromotionNoAdEverShows) {
  // A game scene on its own: no menu ever made the cross-promotion that ads ask first.
  online(true);
  startHunt();
  // The video component normally arrives with the menu, which is not loaded here. Adding it by
  // hand leaves the cross-promotion as the one thing absent.
  game.world().createObject("RewardVideoAds").add<RewardVideoAds>();
  step(2);
  settle("rewarded", "loaded");
  settle(kGameOver, "loaded");
  step(1);
  // Both ads are loaded by now, so these two calls would show them if the cross-promotion were not
  // asked first.
  call("GameManager", "GameManager", "gameRevive");
  call("GameUI", "GameUI", "showGameOver");
  step(2);
  EXPECT_FALSE(rewarded()["showing"].get<bool>());
  EXPECT_TRUE(rewarded()["loaded"].get<bool>());
  EXPECT_FALSE(interstitial(kGameOver)["showing"].get<bool>());
  EXPECT_TRUE(interstitial(kGameOver)["loaded"].get<bool>());
}

TEST_F(AdsSession, WithoutTheCrossPromotionTheStartupInterstitialWaitsAndTheCanvasStays) {
  openMenu();
  // Removed after the request has gone out but before it settles, so the load succeeds and only
  // the show is held back.
  game.world().destroy(*game.world().find("CrossPromotionAds"));
  step(1);
  settle(kLaunch, "loaded");
  step(3);
  EXPECT_FALSE(interstitial(kLaunch)["showing"].get<bool>());
  EXPECT_TRUE(interstitial(kLaunch)["loaded"].get<bool>());
  EXPECT_TRUE(shown("LoadingCanvas")) << "no time limit: the canvas waits";
}

// --- toasts and leaving -------------------------------------------------------------------------------

TEST_F(AdsSession, TwoToastsInQuickSuccessionEachShowTheirOwnTextForThreeAndAHalfSeconds) {
  openClearMenu();
  call("PowerGun", "PowerGun", "makeToast", {"first"});
  call("PowerGun", "PowerGun", "makeToast", {"second"});
  EXPECT_EQ(toasts()["toasts"], Value({"first", "second"}));
  EXPECT_EQ(toasts()["showing"], "first");
  EXPECT_EQ(text("ToastText"), "first");
  // Three and a half seconds are 210 frames at 60 a second. After 209 the first text still stands,
  // and frame 210 brings the second, whose own 210 frames start there.
  step(209);
  EXPECT_EQ(toasts()["showing"], "first");
  step(1);
  EXPECT_EQ(toasts()["showing"], "second");
  step(210);
  EXPECT_EQ(toasts()["showing"], "");
  EXPECT_FALSE(shown("Toast"));
}

TEST_F(AdsSession, LeavingThroughTheWalletEndsTheRunWithTheSettingsDurable) {
  openClearMenu();
  setPref("HS", 12);
  call("PowerGun", "PowerGun", "QuitApplication");
  EXPECT_EQ(ok(R"({"cmd":"device"})")["exits"], 1);
  // Leaving has to write the settings out, so the value set above may not still be waiting.
  EXPECT_EQ(game.prefs().pendingWrites(), 0);
  const auto frame = ok(R"({"cmd":"time"})")["frame"];
  step(3);
  // The frame counter stands still once the application has exited: three more steps leave it
  // where it was.
  EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"], frame);
}

TEST_F(AdsSession, TheDriverCanCallTheHandlersAsTheNetworkWould) {
  openMenu();
  // The handler is called directly, with neither settle() nor step(), so its effect must be there
  // as soon as the call returns.
  call("GameStartup", "GameStartup", "HandleOnAdFailedToLoad", {"no fill"});
  EXPECT_FALSE(shown("LoadingCanvas"));
  EXPECT_EQ(get("GameStartup", "GameStartup", "AdCurrentStatus"), 3);
  // Marks the reward as coins; the handler reads it to choose what to pay.
  setPref("CoinsVideo", 1);
  call("RewardVideoAds", "RewardVideoAds", "HandleRewardBasedVideoRewarded");
  EXPECT_EQ(pref("Coins"), 50);
  EXPECT_EQ(pref("WatchedVideo"), 1);
}

TEST_F(AdsSession, TheFakeAnswersOnlyWhatIsPendingOrShowing) {
  openMenu();
  // The video has been requested but is not showing, so there is nothing to close. send() is used
  // here because a refusal is the expected answer.
  EXPECT_FALSE(send(R"({"cmd":"ads","close":"rewarded"})")["ok"].get<bool>());
  EXPECT_FALSE(send(R"({"cmd":"ads","settle":"ca-app-pub-0000000000000000/0000000000","result":"loaded"})")["ok"]
                   .get<bool>());
  // The request is pending this time, so it is the unknown result that gets refused.
  EXPECT_FALSE(send(R"({"cmd":"ads","settle":"rewarded","result":"maybe"})")["ok"].get<bool>());
}

}  // namespace
}  // namespace ds::test
