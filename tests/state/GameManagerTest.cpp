/*
 * Checks when the game may pause and what each way of leaving or resuming does to the panels, the
 * clock and the stored flags. A test enters a scene with play(), then presses the back key, calls
 * a button's handler or tells the world that the application went to the background. A time scale
 * of 0 means paused and 1 means running.
 */
#include <gtest/gtest.h>

#include "state/StateFixture.h"

namespace ds::test {
namespace {

using GameManagerTest = StateTest;

TEST_F(GameManagerTest, BackKeyPausesThenResumes) {
  play(1);
  back();
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_TRUE(manager().gamePaused);
  EXPECT_EQ(world.clock().timeScale(), 0.0f);
  back();
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_FALSE(manager().gamePaused);
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
}

// Between freezeButtons and releaseButtons a pause is refused both from the back key and from the
// button's own handler, so disabling the button is not the only guard.
TEST_F(GameManagerTest, BackKeyWhileABulletFliesDoesNothingHere) {
  play(1);
  manager().freezeButtons();
  EXPECT_FALSE(object("pauseButton").get<Button>()->enabled());
  EXPECT_FALSE(object("zoomButton").get<Button>()->enabled());
  EXPECT_FALSE(object("managerDangerIcon").get<Button>()->enabled());
  EXPECT_TRUE(shown("pauseButton"));  // frozen controls stay on screen
  back();
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
  manager().pauseButtonClicked();  // refused too
  EXPECT_FALSE(manager().gamePaused);
  // Help while the bullet flies shows the screen without pausing.
  manager().helpButtonclicked();
  EXPECT_TRUE(shown("helpScreen"));
  EXPECT_FALSE(manager().gamePaused);
  manager().releaseButtons();
  EXPECT_TRUE(object("pauseButton").get<Button>()->enabled());
  EXPECT_FALSE(manager().bulletMoving);
}

TEST_F(GameManagerTest, NoPausePanelOverTheGameOverPanelOrTheRewardedLifePanel) {
  play(1);
  setActive(manager().RewardedLifePanel, true);
  back();
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_FALSE(manager().gamePaused);
  setActive(manager().RewardedLifePanel, false);
  setActive(manager().pausePanel, true);  // a pause panel left open under the game-over panel closes
  setActive(manager().gameOverPanel, true);
  frames(1);
  EXPECT_FALSE(shown("pausePanel"));
}

TEST_F(GameManagerTest, GoingToTheBackgroundPausesARunningGameOnly) {
  play(1);
  setActive(manager().helpScreen, true);
  world.notifyPause(true);
  frames(1);
  EXPECT_FALSE(shown("helpScreen"));
  EXPECT_TRUE(shown("pausePanel"));
  EXPECT_EQ(world.clock().timeScale(), 0.0f);
  world.notifyPause(false);  // coming back leaves the player on the pause panel
  frames(1);
  EXPECT_TRUE(shown("pausePanel"));

  // Once the game has ended there is nothing to pause, so the clock must keep running behind the
  // result.
  play(1);
  ui().EndtheGame();
  world.notifyPause(true);
  frames(1);
  EXPECT_FALSE(shown("pausePanel"));
  EXPECT_EQ(world.clock().timeScale(), 1.0f);
}

TEST_F(GameManagerTest, TheReviveRequestMarksTheStoreAndClearsTheBlood) {
  play(1);
  // Red fog and a set CoinsVideo are put in place first, so that the values checked below can only
  // come from gameRevive.
  world.activeScene().fogColor = Color{1, 0, 0, 1};
  prefs->setInt(keys::CoinsVideo, 1);
  manager().gameRevive();
  EXPECT_EQ(prefs->getInt(keys::CoinsVideo), 0);
  EXPECT_EQ(prefs->getInt(keys::ReviveGame), 1);
  EXPECT_EQ(world.activeScene().fogColor, Color::rgb8(0, 190, 240));
}

TEST_F(GameManagerTest, LeavingAGameRestoresTheTimeScale) {
  struct Case {
    void (GameManager::*leave)();
    int scene;
    int oldHzap;
  };
  // Restarting stays in scene 2 and leaves OldHzap alone, while going home loads scene 0 and sets
  // it. The flag is reset for each case because the store outlives a scene.
  for (const Case c : {Case{&GameManager::restartButtonClicked, 2, 0}, Case{&GameManager::homeButtonClicked, 0, 1}}) {
    play(2);
    prefs->setInt(keys::OldHzap, 0);
    world.clock().setTimeScale(0);
    (manager().*c.leave)();
    // The clock is restored within the call itself; the scene changes only with the next frame.
    EXPECT_EQ(world.clock().timeScale(), 1.0f);
    frames(1);
    EXPECT_EQ(world.activeScene().buildIndex(), c.scene);
    EXPECT_EQ(prefs->getInt(keys::OldHzap), c.oldHzap);
  }
}

}  // namespace
}  // namespace ds::test
