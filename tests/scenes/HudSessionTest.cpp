// The game's state on its real scenes, driven as a player and a script would: the results stored
// at the start, pause and the Back key, lives running out, the revive offer and the game-over panel.
#include "SceneSession.h"

namespace ds::test {
namespace {

// Starts Hunt or Survive, lets some frames run, then drives the scripts by direct calls, taps and
// the Back key, and reads the outcome from component fields, label texts, the time scale and
// stored preferences. Lives are spent through miss(), which settles a shot without firing the
// rifle, so three calls reach the revive offer and noThanksButton leads on to the game-over panel.
// A preference the scene is meant to find has to be written before the scene starts.
class HudSessionTest : public SceneSession {
 protected:
  // A shot that hit nothing, settled as the bolt cycle settles every shot.
  void miss() { call("GameUI", "GameUI", "checkGameOver"); }
  int lives() { return get("GameUI", "GameUI", "totalLifes").get<int>(); }
  bool paused() { return get("GameManager", "GameManager", "gamePaused").get<bool>(); }
};

TEST_F(HudSessionTest, AFreshInstallationStoresItsBestResultsAndTheHelpFlagAtTheStart) {
  // Read before startHunt(), because starting the scene is what writes these keys; later it could
  // not be shown that the installation began without them.
  for (const char* key : {"HS", "SS", "HL"})
    EXPECT_FALSE(ok(Value{{"cmd", "prefs"}, {"key", key}})["present"].get<bool>()) << key;
  startHunt();
  step(1);
  for (const char* key : {"HS", "SS", "HL"}) {
    const Value answer = ok(Value{{"cmd", "prefs"}, {"key", key}});
    EXPECT_TRUE(answer["present"].get<bool>()) << key;
    EXPECT_EQ(answer["value"].get<int>(), 0) << key;
  }
}

TEST_F(HudSessionTest, TheStateComponentsReferToTheObjectsOfEveryPieceOfTheScene) {
  struct Case {
    const char* component;
    const char* field;
    const char* object;  // in Hunt, then in Survive; empty: none there
    const char* surviveObject;
  };
  // dangerIcon is expected in Hunt alone and timerText in Survive alone, so the null branch below
  // is taken in both passes.
  const Case cases[] = {
      {"GameUI", "gun", "Gun", "Gun"},
      {"GameUI", "fireButton", "fireButton", "fireButton"},
      {"GameUI", "zoomButton", "zoomButton", "zoomButton"},
      {"GameUI", "zoomBackground", "zoomBackground", "zoomBackground"},
      {"GameUI", "CrossHair", "CrossHair", "CrossHair"},
      {"GameUI", "fpsCamera", "FPSCamera", "FPSCamera"},
      {"GameUI", "GameEndObject", "GameEndObject", "GameEndObject"},
      {"GameUI", "dangerIcon", "dangerIcon", ""},
      {"GameManager", "player", "Player", "Player"},
      {"GameManager", "actionCamera", "ActionCamera", "ActionCamera"},
      {"GameManager", "RevivePanel", "RevivePanel", "RevivePanel"},
      {"GameManager", "dangerIcon", "dangerIcon", ""},
      {"GameManager", "HideTimer", "", "timerText"},
  };
  for (const bool hunt : {true, false}) {
    hunt ? startHunt() : startSurvive();
    step(1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(hunt ? "Hunt " : "Survive ") + c.component + "." + c.field);
      const Value value = get(c.component, c.component, c.field);
      const std::string expected = hunt ? c.object : c.surviveObject;
      if (expected.empty())
        EXPECT_TRUE(value.is_null());
      else
        EXPECT_EQ(value.value("name", ""), expected);
    }
  }
}

TEST_F(HudSessionTest, ThePauseControlPausesAndTheBackKeyResumes) {
  startHunt();
  step(2);
  EXPECT_TRUE(tap("pauseButton")["clicked"].get<bool>());
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(paused());
  EXPECT_TRUE(shown("pausePanel"));

  ok(R"({"cmd":"back"})");
  // Frames go on at time scale 0, so this one step is enough for the paused game to handle the
  // key.
  step(1);
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(paused());
  EXPECT_FALSE(shown("pausePanel"));

  // The panel's own control resumes too, and the Back key pauses again from play.
  ok(R"({"cmd":"back"})");
  step(1);
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_EQ(timeScale(), 0);
  tap("resumeButton");
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(paused());
}

TEST_F(HudSessionTest, MissesTakeTheCartridgesOneByOneAndTheLastOpensTheReviveOffer) {
  startHunt();
  step(2);
  EXPECT_FALSE(shown("GameEndObject"));
  miss();
  miss();
  // Three cartridges less two leave one, and the icons numbered below the count stay: Life0 for 1,
  // with Life1 and Life2 gone.
  EXPECT_EQ(lives(), 1);
  EXPECT_TRUE(shown("lifeImages/Life0"));
  EXPECT_FALSE(shown("lifeImages/Life1"));
  EXPECT_FALSE(shown("lifeImages/Life2"));
  EXPECT_TRUE(shown("shootText"));
  stepSeconds(0.25);
  EXPECT_FALSE(shown("shootText"));  // each miss's text goes after a fifth of a second

  miss();
  EXPECT_EQ(lives(), 0);
  EXPECT_TRUE(shown("GameEndObject"));
  EXPECT_TRUE(shown("RevivePanel"));
  // The blank at the end belongs to Hunt's text; Survive shows the same words without it, so both
  // comparisons must stay exact.
  EXPECT_EQ(text("gameoverText"), "Bullets Over ");
  EXPECT_EQ(text("ContinueText"), "+3 Bullets");
  EXPECT_FALSE(shown("lifeImages"));
}

TEST_F(HudSessionTest, DecliningTheOfferShowsTheScoreAndTheBestScore) {
  // Stored ahead of the start, so that the scene finds a best score and must keep it instead of
  // putting 0 there.
  ok(R"({"cmd":"prefs","key":"HS","value":40})");
  startHunt();
  step(2);
  // 5 + 5 = 10 stays under the stored 40, so the panel has to show two different numbers.
  call("GameUI", "GameUI", "increaseScore", {5});
  call("GameUI", "GameUI", "increaseScore", {5});
  for (int i = 0; i < 3; ++i) miss();
  ASSERT_TRUE(shown("GameEndObject"));
  EXPECT_TRUE(shown("zoomKnob"));
  EXPECT_TRUE(tap("noThanksButton")["clicked"].get<bool>());
  EXPECT_TRUE(shown("gameOverPanel"));
  step(1);
  EXPECT_FALSE(shown("zoomKnob"));  // gone with the zoom control
  EXPECT_FALSE(shown("GameEndObject"));
  EXPECT_EQ(text("CurrentscoreText"), "10");
  EXPECT_EQ(text("BestScoreText"), "40");
  EXPECT_EQ(timeScale(), 1);
  EXPECT_TRUE(get("GameUI", "GameUI", "gameOver").get<bool>());

  // A better score becomes the best one, stored.
  ok(R"({"cmd":"load","scene":1})");
  step(2);
  call("GameUI", "GameUI", "increaseScore", {50});
  for (int i = 0; i < 3; ++i) miss();
  tap("noThanksButton");
  EXPECT_EQ(text("BestScoreText"), "50");
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"HS"})")["value"].get<int>(), 50);
}

TEST_F(HudSessionTest, SurviveSaysBulletsOverWithoutTheTrailingBlank) {
  startSurvive();
  step(2);
  for (int i = 0; i < 3; ++i) miss();
  EXPECT_TRUE(shown("GameEndObject"));
  EXPECT_EQ(text("gameoverText"), "Bullets Over");
  EXPECT_EQ(text("ContinueText"), "+3 Bullets");
}

TEST_F(HudSessionTest, ASurviveResultCountsWholeSecondsOnly) {
  startSurvive();
  step(2);
  // 59.9 separates dropping the fraction from rounding: the first gives 59, the second 60.
  ok(R"({"cmd":"set","component":"SurviveGameManger","field":"timer","value":59.9})");
  for (int i = 0; i < 3; ++i) miss();
  tap("noThanksButton");
  EXPECT_TRUE(shown("gameOverPanel"));
  EXPECT_EQ(text("currentTime"), "59");
  EXPECT_EQ(text("bestTime"), "59");
  // With no longer time stored before, the same 59 is shown as the best and saved under SS.
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"SS"})")["value"].get<int>(), 59);
  EXPECT_EQ(timeScale(), 1);
}

TEST_F(HudSessionTest, TheScoreCatchesUpWhenItsPopUpLands) {
  startHunt();
  step(2);
  call("GameUI", "GameUI", "increaseScore", {5});
  EXPECT_EQ(text("scoreAnim"), "+5");
  EXPECT_EQ(text("scoreText"), "0");
  // The two waits bracket the landing: the label still reads 0 after 0.3 s and has caught up by
  // 0.8 s.
  stepSeconds(0.3);
  EXPECT_EQ(text("scoreText"), "0");  // still in the air
  stepSeconds(0.5);
  EXPECT_EQ(text("scoreText"), "5");
  EXPECT_EQ(get("GameUI", "GameUI", "score").get<int>(), 5);
}

TEST_F(HudSessionTest, TheHelpScreenOpensOnceAndItsControlResumes) {
  startHunt();
  step(2);
  call("GameManager", "GameManager", "showHelpScreen");
  EXPECT_TRUE(shown("helpScreen"));
  EXPECT_EQ(timeScale(), 0);
  tap("gotItButton");
  EXPECT_FALSE(shown("helpScreen"));
  EXPECT_EQ(timeScale(), 1);
  // HL is 0 after a first start and 1 once the screen has been opened and closed; the second call
  // then leaves the screen shut.
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"HL"})")["value"].get<int>(), 1);
  call("GameManager", "GameManager", "showHelpScreen");
  EXPECT_FALSE(shown("helpScreen"));  // once per installation
}

}  // namespace
}  // namespace ds::test
