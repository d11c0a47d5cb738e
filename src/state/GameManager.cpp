/*
 * Stops and restarts play by driving the world clock's time scale between 0 and 1, and works out
 * each frame what the Back key means from the panels that are active. The bulletMoving flag links
 * the two: freezeButtons raises it, and until releaseButtons lowers it neither Back nor
 * pauseButtonClicked stops the game. A revive request is left in the settings store before the ad
 * component is called. Other components are reached through their instance handles, and an absent
 * one is skipped.
 */
#include "state/GameManager.h"

#include "frontend/MainUI.h"
#include "frontend/SoundManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "promotion/StreamVideo.h"
#include "rewards/PowerGun.h"
#include "rewards/RewardVideoAds.h"
#include "shooting/AS_ActionCamera.h"
#include "state/GameUI.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

void GameManager::onCreate() { registerLatest(instance, *this); }

void GameManager::onStart() {
  SettingsStore& prefs = world().prefs();
  // Written only when the key is absent, so a stored 1 survives and showHelpScreen stays quiet on
  // later runs.
  if (!prefs.hasKey(keys::HL)) prefs.setInt(keys::HL, 0);
}

bool GameManager::promotionPopupShown() const {
  const StreamVideo* video = StreamVideo::instance.get();
  return video && isEnabled(video->WatchVideoPopupImage);
}

void GameManager::onFrame() {
  const Input* input = world().system<Input>();
  const bool back = input && input->backPressed();
  // The branches are tried in order, so one press does one thing: a press that closes the help
  // screen cannot also open the pause panel in the same frame.
  if (back && !bulletMoving) {
    if (activeInHierarchy(helpScreen)) {
      resumePlay();
      setActive(helpScreen, false);
      if (SoundManager* sound = SoundManager::instance.get()) sound->resumeSounds();
    } else if (activeInHierarchy(pausePanel)) {
      resumePlay();
      setActive(pausePanel, false);
      if (SoundManager* sound = SoundManager::instance.get()) sound->resumeSounds();
    } else if (!activeInHierarchy(gameOverPanel) && !promotionPopupShown() && !activeInHierarchy(RewardedLifePanel)) {
      pausePlay();
      setActive(pausePanel, true);
      if (SoundManager* sound = SoundManager::instance.get()) sound->pauseSounds();
    }
  } else if (activeInHierarchy(gameOverPanel)) {
    // Reached when Back was not pressed or a bullet is in flight; it keeps the pause panel from
    // covering the game-over panel.
    setActive(pausePanel, false);
  }
  // Checked after the Back handling on every frame, so a pause panel that onApplicationPause
  // opened over either of these is taken down again.
  if (activeInHierarchy(RewardedLifePanel) || promotionPopupShown()) setActive(pausePanel, false);
}

// Going to the background pauses a running game; coming back leaves it on the pause panel.
void GameManager::onApplicationPause(bool paused) {
  // Returning to the foreground and a game that is already over both stop here, so neither opens
  // the pause panel.
  if (!paused || GameUI::instance.read(&GameUI::gameOver)) return;
  // Help is closed first, which leaves the pause panel as the only one of the two for the next
  // Back press to deal with.
  if (activeInHierarchy(helpScreen)) setActive(helpScreen, false);
  pausePlay();
  setActive(pausePanel, true);
  if (SoundManager* sound = SoundManager::instance.get()) sound->pauseSounds();
}

// Changes only the clock and the flag. Panels and sounds are left to the callers, since each of
// them shows a different screen.
void GameManager::pausePlay() {
  world().clock().setTimeScale(0);
  gamePaused = true;
}

void GameManager::resumePlay() {
  gamePaused = false;
  world().clock().setTimeScale(1);
}

// Leaves pausePanel alone, so helpButtonclicked can pause through here with the help screen on top
// instead.
void GameManager::pauseButtonClicked() {
  if (bulletMoving) return;
  pausePlay();
  if (SoundManager* sound = SoundManager::instance.get()) sound->pauseSounds();
}

void GameManager::resumeButtonĆlicked() {
  world().clock().setTimeScale(1);
  gamePaused = false;
  if (SoundManager* sound = SoundManager::instance.get()) sound->resumeSounds();
}

void GameManager::restartButtonClicked() {
  // Undoes the 0 a pause may have left, so the new game does not depend on the load to restart the
  // clock.
  world().clock().setTimeScale(1);
  world().loadScene(scene().buildIndex());
}

void GameManager::homeButtonClicked() {
  world().prefs().setInt(keys::OldHzap, 1);
  world().clock().setTimeScale(1);
  world().loadScene(0);
}

void GameManager::helpButtonclicked() {
  setActive(helpScreen, true);
  pauseButtonClicked();
}

// Opens the help screen by itself once per installation: the first time an attack shark is due.
void GameManager::showHelpScreen() {
  SettingsStore& prefs = world().prefs();
  if (prefs.getInt(keys::HL) != 0) return;
  // Set before the screen opens, so a second call returns at the check above.
  prefs.setInt(keys::HL, 1);
  helpButtonclicked();
}

void GameManager::setButtonsEnabled(bool on) {
  setComponentEnabled<Button>(pauseButton, on);
  setComponentEnabled<Button>(zoomButton, on);
  setComponentEnabled<Button>(dangerIcon, on);
}

// Both steps are needed: disabled buttons stop the taps, while the flag stops Back, which does not
// go through a button. Each call needs a matching releaseButtons, or the player can no longer
// pause.
void GameManager::freezeButtons() {
  bulletMoving = true;
  setButtonsEnabled(false);
}

void GameManager::releaseButtons() {
  bulletMoving = false;
  setButtonsEnabled(true);
}

// The two keys mark the coming reward as a revive and not coins, so they are written before
// ShowRewardedVideo is called. The red fog left by playerblood is cleared on the way.
void GameManager::requestReviveVideo() {
  SettingsStore& prefs = world().prefs();
  prefs.setInt(keys::CoinsVideo, 0);
  prefs.setInt(keys::ReviveGame, 1);
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->SurePressed = true;
  if (GameUI* ui = GameUI::instance.get()) ui->removeBlood();
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->ShowRewardedVideo();
}

void GameManager::gameRevive() { requestReviveVideo(); }
void GameManager::gameReviveSurvive() { requestReviveVideo(); }

// The shop lives in the menu: the load happens at the end of this frame, and the wallet is asked to
// open its panel now, before the menu exists. The wallet that could open it went with the menu, so
// the load also carries a note, and the new menu opens the panel as it starts.
void GameManager::enableShop() {
  world().loadScene(0, std::string(MainUI::kShopArrival));
  if (PowerGun* wallet = PowerGun::instance.get()) wallet->showPurchasePanel();
}

// A visitor sees the strings, not the C++ identifiers, so renaming a member leaves its published
// name as it was until the string is changed too.
void GameManager::visit(FieldVisitor& v) {
  v.field("actionCamera", actionCamera);
  v.field("sliderCurrentValue", sliderCurrentValue);
  v.field("gamePaused", gamePaused);
  v.field("pausePanel", pausePanel);
  v.field("gameOverPanel", gameOverPanel);
  v.field("ErrorPopUP", ErrorPopUP);
  v.field("helpScreen", helpScreen);
  v.field("moreGamesShow", moreGamesShow);
  v.field("dinoHealthBar", dinoHealthBar);
  v.field("bulletMoving", bulletMoving);
  v.field("pauseButton", pauseButton);
  v.field("zoomButton", zoomButton);
  v.field("dangerIcon", dangerIcon);
  v.field("player", player);
  v.field("HideTimer", HideTimer);
  v.field("RevivePanel", RevivePanel);
  v.field("RewardedLifePanel", RewardedLifePanel);

  v.operation("pauseButtonClicked", [this] { pauseButtonClicked(); });
  v.operation("resumeButtonĆlicked", [this] { resumeButtonĆlicked(); });
  v.operation("restartButtonClicked", [this] { restartButtonClicked(); });
  v.operation("homeButtonClicked", [this] { homeButtonClicked(); });
  v.operation("helpButtonclicked", [this] { helpButtonclicked(); });
  v.operation("showHelpScreen", [this] { showHelpScreen(); });
  v.operation("freezeButtons", [this] { freezeButtons(); });
  v.operation("releaseButtons", [this] { releaseButtons(); });
  v.operation("gameRevive", [this] { gameRevive(); });
  v.operation("gameReviveSurvive", [this] { gameReviveSurvive(); });
  v.operation("enableShop", [this] { enableShop(); });
}

}  // namespace ds
