/*
 * Checks how a game is scored, lost, revived and ended. A shot is settled by checkGameOver, which
 * takes a life unless the shot hit; the last life opens the revive offer, from which the player
 * either gets lives back or goes on to the results. Lives start afresh with each play(), while
 * best results and flags sit in the integer store and carry over from one scene to the next.
 * Delays are counted in frames of a sixtieth of a second.
 */
#include <gtest/gtest.h>

#include <set>

#include "creatures/SurviveGameManger.h"
#include "state/ScoreMove.h"
#include "state/StateFixture.h"

namespace ds::test {
namespace {

using GameUITest = StateTest;

TEST_F(GameUITest, FirstGameSceneStoresTheBestResultsAndTheHelpFlag) {
  play(1);
  for (auto key : {keys::HS, keys::SS, keys::HL}) {
    EXPECT_TRUE(prefs->hasKey(key)) << key;
    EXPECT_EQ(prefs->getInt(key), 0) << key;
  }
  // Stored only when missing: a best score survives the next game scene.
  prefs->setInt(keys::HS, 40);
  play(1);
  EXPECT_EQ(prefs->getInt(keys::HS), 40);
}

TEST_F(GameUITest, AHitCostsNothingAndAMissCostsALifeWithAFailTextForAFifthOfASecond) {
  play(1);
  ui().hitted = true;
  ui().checkGameOver();
  // The call uses up the hit: the flag is cleared, so the next call without a new hit costs a
  // life.
  EXPECT_FALSE(ui().hitted);
  EXPECT_EQ(ui().totalLifes, 3);

  ui().checkGameOver();
  EXPECT_EQ(ui().totalLifes, 2);
  EXPECT_EQ(lifeImages(), "110");
  EXPECT_TRUE(shown("shootText"));
  EXPECT_EQ(object("shootText").get<Text>()->text, "Missed");
  // The text lasts 0.2 s, and the checks stand on either side of that: 11 frames make 0.183 s and
  // 13 make 0.217 s.
  frames(11);  // 0.183 s
  EXPECT_TRUE(shown("shootText"));
  frames(2);
  EXPECT_FALSE(shown("shootText"));
}

// Only entries before the last one are ever drawn; a single entry is always shown.
TEST_F(GameUITest, TheLastShotTextIsNeverChosen) {
  play(1);
  std::set<std::string> seen;
  // The text is picked at random, so many draws are needed to be sure that both possible texts
  // turn up and the last one never does.
  for (int i = 0; i < 200; ++i) {
    ui().selectShootSuccessText();
    seen.insert(object("shootText").get<Text>()->text);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Nice Shot", "Great"}));
  ui().shootFailText = {"Only"};
  ui().selectShootFailText();
  EXPECT_EQ(object("shootText").get<Text>()->text, "Only");
  ui().shootFailText.clear();  // bad content: logged, nothing chosen, no crash
  ui().selectShootFailText();
  EXPECT_EQ(object("shootText").get<Text>()->text, "Only");
}

TEST_F(GameUITest, TheThirdMissOpensTheReviveOfferWithTheTextsOfTheMode) {
  struct Case {
    int scene;
    const char* headline;
  };
  // The headlines differ only in a space at the end, and the comparison is exact.
  for (const Case c : {Case{1, "Bullets Over "}, Case{2, "Bullets Over"}}) {
    SCOPED_TRACE(c.scene);
    play(c.scene);
    ui().checkGameOver();
    ui().checkGameOver();
    EXPECT_EQ(ui().totalLifes, 1);
    EXPECT_EQ(lifeImages(), "100");
    EXPECT_FALSE(shown("GameEndObject"));
    // The miss that empties the lives opens the offer twice in one frame; the second call
    // repeats the first.
    ui().checkGameOver();
    EXPECT_EQ(ui().totalLifes, 0);
    EXPECT_FALSE(shown("lifeImages"));
    EXPECT_TRUE(ui().gameOver);
    EXPECT_TRUE(shown("GameEndObject"));
    EXPECT_EQ(text(ui().gameoverText), c.headline);
    EXPECT_EQ(text(ui().ContinueText), "+3 Bullets");
    EXPECT_EQ(world.clock().timeScale(), 1.0f);
  }
}

TEST_F(GameUITest, NegativeLivesLeaveTheImagesAndTheOfferAloneAndARevivedAddsThree) {
  play(1);
  for (int i = 0; i < 3; ++i) ui().checkGameOver();
  // The offer is closed by hand so that a second opening would show. It opens when the lives reach
  // exactly 0, not below: the extra shot takes them to -1, and three more then make 2.
  setActive(ui().GameEndObject, false);
  ui().checkGameOver();  // a shot fired from the revive offer
  EXPECT_EQ(ui().totalLifes, -1);
  EXPECT_FALSE(shown("GameEndObject"));
  ui().increseLife(3);
  EXPECT_EQ(ui().totalLifes, 2);
}

TEST_F(GameUITest, ThePowerGunNeverLosesALifeAndHidesTheLivesAtCreation) {
  // This has to be stored before play(), because the lives are hidden while the scene is being
  // created.
  prefs->setInt(keys::Usedcoins, 1);
  play(1);
  EXPECT_FALSE(object("lifeImages").activeSelf());
  for (int i = 0; i < 5; ++i) ui().checkGameOver();
  EXPECT_EQ(ui().totalLifes, 3);
  EXPECT_FALSE(shown("GameEndObject"));
}

TEST_F(GameUITest, ScoringCountsTargetKillsOnlyAndTheLabelCatchesUpWhenThePopUpEnds) {
  play(1);
  SceneObject& popup = object("scoreAnim");
  popup.add<Text>();
  ScoreMove& move = popup.add<ScoreMove>();
  move.txt = ref(popup.get<Text>());
  // Both amounts add to the score, 5 + 10 = 15, but only the 10 counts as a kill. The pop-up shows
  // the latest amount and not the sum, and the score label stays empty until the animation reports
  // its end.
  ui().increaseScore(5);
  ui().increaseScore(10);
  EXPECT_EQ(ui().score, 15);
  EXPECT_EQ(ui().killedCount, 1);
  EXPECT_EQ(popup.get<Text>()->text, "+10");
  EXPECT_EQ(text(ui().scoreText), "");
  move.AnimationComplete();
  EXPECT_EQ(text(ui().scoreText), "15");
  EXPECT_EQ(popup.get<Text>()->text, "");
}

TEST_F(GameUITest, TheThirdKillOpensTheHelpScreenOnceAnInstallationAndResetsTheCount) {
  play(1);
  ui().killedCount = 2;
  ui().spawnAttackShark();
  // Two kills are below the threshold, so the count is kept. At three it goes back to 0 and the
  // help screen opens.
  EXPECT_EQ(ui().killedCount, 2);
  ui().killedCount = 3;
  ui().spawnAttackShark();
  EXPECT_EQ(ui().killedCount, 0);
  EXPECT_TRUE(shown("helpScreen"));
  EXPECT_TRUE(manager().gamePaused);
  EXPECT_EQ(world.clock().timeScale(), 0.0f);
  EXPECT_EQ(prefs->getInt(keys::HL), 1);

  back();  // closes the help screen and resumes
  EXPECT_FALSE(shown("helpScreen"));
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
  // The new scene finds HL set in the store, so a third kill no longer opens the help or pauses
  // the game.
  play(1);
  ui().killedCount = 3;
  ui().spawnAttackShark();
  EXPECT_FALSE(shown("helpScreen"));
  EXPECT_FALSE(manager().gamePaused);
}

TEST_F(GameUITest, AStrikeTurnsTheFogRedAndOffersALifeTwoAndAHalfSecondsLater) {
  play(1);
  const Color water = world.activeScene().fogColor;
  ui().playerDead();
  EXPECT_FALSE(shown("fireButton"));
  EXPECT_FALSE(shown("Gun"));
  // The fog turns at 0.5 s, between frames 29 and 31, and the offer opens at 2.5 s, between frames
  // 149 and 151. The counts add up, as the clock runs on from the strike.
  frames(29);  // 0.483 s
  EXPECT_EQ(world.activeScene().fogColor, water);
  frames(2);
  EXPECT_EQ(world.activeScene().fogColor, (Color{1, 0, 0, 1}));
  frames(118);  // 2.483 s in all
  EXPECT_FALSE(shown("GameEndObject"));
  frames(2);
  EXPECT_TRUE(shown("GameEndObject"));
  EXPECT_EQ(text(ui().gameoverText), "Lifes Over");
  EXPECT_EQ(text(ui().ContinueText), "+1 Life");
  ui().removeBlood();
  EXPECT_EQ(world.activeScene().fogColor, Color::rgb8(0, 190, 240));
}

TEST_F(GameUITest, DecliningShowsTheResultAndTheBestAndHidesThePlayNextFrame) {
  prefs->setInt(keys::HS, 20);
  play(1);
  ui().score = 35;
  // A stopped clock stands for a game that ends from a paused state; EndtheGame must set it
  // running again.
  world.clock().setTimeScale(0);
  ui().EndtheGame();
  EXPECT_TRUE(shown("gameOverPanel"));
  EXPECT_EQ(text(ui().CurrentscoreText), "35");
  EXPECT_EQ(text(ui().BestScoreText), "35");
  EXPECT_EQ(prefs->getInt(keys::HS), 35);
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
  EXPECT_TRUE(ui().gameOver);
  // The play objects outlast the call and go with the next frame, after which HideOverlap is down
  // again.
  EXPECT_TRUE(shown("CrossHair"));
  frames(1);
  EXPECT_FALSE(shown("CrossHair"));
  EXPECT_FALSE(ui().HideOverlap);
  EXPECT_FALSE(shown("pauseButton"));
}

TEST_F(GameUITest, SurviveResultsAreWholeSecondsAndAnEqualBestIsNotStoredAgain) {
  prefs->setInt(keys::SS, 59);
  play(2);
  SurviveGameManger& director = world.createObject("SurviveGameManger").add<SurviveGameManger>();
  // Seconds are cut off, not rounded: 59.9 gives 59, which only equals the stored best. No frame
  // may run before EndtheGame, or the timer could move on.
  director.timer = 59.9f;
  // Counted after the setup, so that only writes made by EndtheGame would show up as a difference.
  const int writesBefore = prefs->pendingWrites();
  ui().EndtheGame();
  EXPECT_EQ(text(ui().currentTime), "59");
  EXPECT_EQ(text(ui().bestTime), "59");
  EXPECT_EQ(prefs->pendingWrites(), writesBefore);
  // A better result is returned and stored under the key of the running mode: scene 2 writes SS
  // and leaves HS untouched.
  EXPECT_EQ(ui().checkHiscore(61), 61);
  EXPECT_EQ(prefs->getInt(keys::SS), 61);
  EXPECT_EQ(prefs->getInt(keys::HS), 0);
}

TEST_F(GameUITest, APaidOutReviveBringsThePlayBack) {
  play(1);
  for (int i = 0; i < 3; ++i) ui().checkGameOver();
  ui().hidePlayerObjects();
  // The lives come first, because resumeGameplay redraws the images from the current count: 0 + 3
  // gives "111". It also clears both stored flags, which would otherwise carry over into later
  // scenes.
  ui().increseLife(3);
  prefs->setInt(keys::ReviveGame, 1);
  prefs->setInt(keys::RewardedLife, 1);
  world.clock().setTimeScale(0);
  ui().resumeGameplay();
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
  EXPECT_EQ(lifeImages(), "111");
  EXPECT_TRUE(shown("fireButton"));
  EXPECT_TRUE(shown("Gun"));
  EXPECT_TRUE(shown("zoomBackground"));
  EXPECT_EQ(prefs->getInt(keys::ReviveGame), 0);
  EXPECT_EQ(prefs->getInt(keys::RewardedLife), 0);
}

TEST_F(GameUITest, BackKeyClosesRateUsThenLeavesTheGameOverPanelForTheMenu) {
  play(1);
  setActive(ui().rateUsPanel, true);
  ui().EndtheGame();
  // Each press closes one layer. The first takes away only the rating panel and stays in scene 1,
  // and the second leaves for the menu.
  back();
  EXPECT_FALSE(shown("rateUsPanel"));
  EXPECT_EQ(world.activeScene().buildIndex(), 1);
  back();
  frames(1);
  EXPECT_EQ(world.activeScene().buildIndex(), 0);
}

TEST_F(GameUITest, BackKeyOnTheReviveOfferWithThePromotionPopupEndsTheGameWithoutPausing) {
  play(1);
  SceneObject& popup = world.createObject("StreamVideo");
  StreamVideo& video = popup.add<StreamVideo>();
  video.WatchVideoPopupImage = ref(&popup.add<Image>());
  for (int i = 0; i < 3; ++i) ui().checkGameOver();
  // A single press has to decline the offer, switch off the popup's image and not reach the
  // manager's pause as well.
  back();
  EXPECT_TRUE(shown("gameOverPanel"));
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_FALSE(manager().gamePaused);
  EXPECT_FALSE(video.WatchVideoPopupImage->enabled());
}

}  // namespace
}  // namespace ds::test
