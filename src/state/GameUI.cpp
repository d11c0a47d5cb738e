/*
 * Carries a game from the outcome of each shot to the game-over panel. A miss goes from
 * checkGameOver through loseLife to manageLifeImages, and at zero lives the revive offer appears
 * or, with the power gun, the game ends. From the offer, ContinueGamePlay passes the request to
 * GameManager, resumeGameplay brings the play objects back, and EndtheGame leads to showGameOver.
 * That last step raises HideOverlap, which makes onFrame hide the leftover play objects once.
 * Mode, power gun and best results are read from the settings store whenever they are needed.
 */
#include "state/GameUI.h"

#include <string>

#include "creatures/AttackSharkSpawnning.h"
#include "creatures/SurviveGameManger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/StreamVideo.h"
#include "rewards/GameAdds.h"
#include "rewards/RewardVideoAds.h"
#include "shooting/FPSInputControllerMobile.h"
#include "state/GameManager.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {
// Compared with scene().buildIndex() to choose between the score and the survival time, so it must
// match the scene's place in the build.
constexpr int kHuntScene = 1;
constexpr int kMenuScene = 0;
}  // namespace

// Only the value 1 counts, so a key that was never written means no. Hunt and Survive are separate
// keys and both can be off; resumeGameplay and gameOverHidingThings then take neither mode's
// branch.
bool GameUI::usesPowerGun() const { return world().prefs().getInt(keys::Usedcoins) == 1; }
bool GameUI::isHunt() const { return world().prefs().getInt(keys::HuntKey) == 1; }
bool GameUI::isSurvive() const { return world().prefs().getInt(keys::SurviveKey) == 1; }

// --- lifecycle --------------------------------------------------------------------------------------

void GameUI::onCreate() {
  if (usesPowerGun()) setActive(lifeImages, false);  // the power gun has no lives to show
  gameOver = false;
  // Registered last, so code that finds this object through the handle sees gameOver already
  // cleared.
  registerLatest(instance, *this);
}

void GameUI::onStart() {
  SettingsStore& prefs = world().prefs();
  // Only an absent key is seeded, so an earlier best is not overwritten with 0.
  if (!prefs.hasKey(keys::HS)) prefs.setInt(keys::HS, 0);
  if (!prefs.hasKey(keys::SS)) prefs.setInt(keys::SS, 0);
}

void GameUI::onFrame() {
  GameManager* manager = GameManager::instance.get();
  AttackSharkSpawnning* attacks = AttackSharkSpawnning::instance.get();

  // In Hunt the danger icon gives way as soon as the revive panel is up.
  if (manager && activeInHierarchy(manager->RevivePanel) && isHunt() && activeInHierarchy(dangerIcon))
    setActive(dangerIcon, false);
  // This is the spawner's own icon reference, separate from the dangerIcon member above; it is
  // switched off while no attack shark is left.
  if (isHunt() && attacks && attacks->totalAttackSharks.empty()) setActive(attacks->dangerIcon, false);

  // CrossHair is hidden here because neither gameOverHidingThings nor hidePlayerObjects touches
  // it. Clearing the flag keeps this from running again on later frames.
  if (HideOverlap) {
    if (activeInHierarchy(CrossHair)) setActive(CrossHair, false);
    gameOverHidingThings();
    HideOverlap = false;
  }

  const Input* input = world().system<Input>();
  // GameManager::onFrame looks at the same key press, but it does not open the pause panel while
  // the game-over panel or the promotion popup is up, so those two cases are answered here. Back
  // on the popup counts as turning the revive down.
  if (input && input->backPressed()) {
    StreamVideo* video = StreamVideo::instance.get();
    if (activeInHierarchy(rateUsPanel)) {
      setActive(rateUsPanel, false);
    } else if (activeInHierarchy(gameOverPanel)) {
      world().loadScene(kMenuScene);
    } else if (video && isEnabled(video->WatchVideoPopupImage)) {
      EndtheGame();
    }
  }
}

// --- a shot -----------------------------------------------------------------------------------------

void GameUI::checkGameOver() {
  // A hit spends the flag and costs nothing; a miss costs a life unless the power gun is in use.
  // The flag must therefore be set before this call, with one call per shot. Starting from 3
  // lives, miss, hit, miss goes 2, 2, 1.
  if (hitted) {
    hitted = false;
  } else if (!usesPowerGun()) {
    loseLife();
  }
  if (totalLifes == 0) {
    if (usesPowerGun())
      showGameOver();
    else
      ShowReviveOptions();
  }
}

void GameUI::loseLife() {
  // Lowered first, because manageLifeImages works from the new count: going from 3 to 2 hides the
  // third image, and going from 1 to 0 hides the whole row and sets gameOver.
  totalLifes -= 1;
  selectShootFailText();
  manageLifeImages();
  startRoutine(hideShootStatusText());
}

void GameUI::manageLifeImages() {
  // A count outside 0 to 3 falls to the default and leaves the row as it was, so a life gained
  // above three shows no extra image.
  switch (totalLifes) {
    case 0:
      setActive(lifeImages, false);
      gameOver = true;
      if (usesPowerGun())
        showGameOver();
      else
        ShowReviveOptions();
      break;
    case 1:
      setLifeChildren(1);
      break;
    case 2:
      setLifeChildren(2);
      break;
    case 3:
      if (!usesPowerGun()) setLifeChildren(3);
      break;
    default:
      break;
  }
}

// Sets all three children on each call, so it serves gains as well as losses. With shown = 2,
// children 0 and 1 are active and child 2 is not.
void GameUI::setLifeChildren(int shown) {
  SceneObject* lives = lifeImages.get();
  if (!lives) return;
  for (int i = 0; i < 3; ++i)
    if (SceneObject* life = lives->child(static_cast<size_t>(i))) life->setActive(i < shown);
}

// A routine, so the shot's own code carries on while the text stays up for the wait.
Routine GameUI::hideShootStatusText() {
  co_await seconds(0.2f);
  setActive(shootText, false);
}

void GameUI::increaseScore(int sc) {
  scoreIncreaseAinmation(sc);
  // Only an award of exactly 5 counts as a kill towards the next attack shark; other amounts raise
  // the score alone. The running score label is not touched in this method: ScoreMove calls
  // displayText once the pop-up's animation has ended.
  if (sc == 5) killedCount += 1;
  selectShootSuccessText();
  score += sc;
}

void GameUI::scoreIncreaseAinmation(int s) {
  SceneObject* popup = scoreAnim.get();
  if (!popup) return;
  // The pop-up may still be up from the previous hit, so it is taken down before its label
  // changes, and the trigger is sent only once it is active again.
  popup->setActive(false);
  if (Text* label = popup->get<Text>()) label->text = "+" + std::to_string(s);
  popup->setActive(true);
  if (Animator* animator = popup->get<Animator>()) animator->setTrigger("Set");
}

void GameUI::selectShootSuccessText() { showShootText(shootSuccessText); }
void GameUI::selectShootFailText() { showShootText(shootFailText); }

// The index is drawn from 0 up to, not including, length - 1: the last entry is never shown.
void GameUI::showShootText(const std::vector<std::string>& texts) {
  setActive(shootText, true);
  // Has to come before the draw, since an empty list would make the upper bound -1.
  if (texts.empty()) {
    world().log().error("GameUI: no shot texts to choose from; the shot text stays as it is");
    return;
  }
  // Four texts give range(0, 3), so the index is 0, 1 or 2.
  const int index = world().random().range(0, static_cast<int>(texts.size()) - 1);
  if (SceneObject* o = shootText.get())
    if (Text* label = o->get<Text>()) label->text = texts[static_cast<size_t>(index)];
}

void GameUI::spawnAttackShark() {
  // Acts only when the count stands at exactly 3, then starts it again from 0. It has to be called
  // after each step of the count, because a count that has moved past 3 no longer matches.
  if (killedCount != 3) return;
  if (!gameOver)
    if (AttackSharkSpawnning* attacks = AttackSharkSpawnning::instance.get()) attacks->generateAttackShark();
  if (GameManager* manager = GameManager::instance.get()) manager->showHelpScreen();
  killedCount = 0;
}

// Moves the counter one step towards the next attack shark without adding to the score.
void GameUI::startAttack() { killedCount += 1; }

// --- the player struck ------------------------------------------------------------------------------

void GameUI::playerDead() { startRoutine(playerblood()); }

// The play objects go at once, the fog turns red after 0.5 seconds, and the revive offer follows 2
// seconds later, 2.5 in all. The fog stays red when the routine ends, until removeBlood is called.
Routine GameUI::playerblood() {
  hidePlayerObjects();
  co_await seconds(0.5f);
  scene().fogColor = Color{1, 0, 0, 1};
  co_await seconds(2.0f);
  ShowReviveOptions();
  co_await nextFrame();
}

// Changes the count only; the images follow at the next manageLifeImages or UnhideObjects.
void GameUI::increseLife(int li) { totalLifes += li; }

// The fog gets this fixed colour and not a remembered one, as playerblood saves nothing before it
// sets the red.
void GameUI::removeBlood() { scene().fogColor = Color{0.0f, 0.74509805f, 0.9411765f, 1.0f}; }

void GameUI::displayText() { setText(scoreText, std::to_string(score)); }

// --- the revive offer -------------------------------------------------------------------------------

void GameUI::ShowReviveOptions() {
  if (StreamVideo* video = StreamVideo::instance.get()) video->PlayCrossPromotionVideo();
  // hidePlayerObjects deactivates this object and empties both labels, so it must run before this
  // method, as it does in playerblood, and not after it.
  setActive(GameEndObject, true);
  const bool hunt = isHunt();
  // The life count tells the two causes apart. At 0 or below the shots ran out and bullets are
  // offered; a player struck with 2 lives left reads "Lifes Over" and is offered "+1 Life".
  if (totalLifes <= 0) {
    setText(gameoverText, hunt ? "Bullets Over " : "Bullets Over");
    setText(ContinueText, "+3 Bullets");
  } else {
    setText(gameoverText, "Lifes Over");
    setText(ContinueText, "+1 Life");
  }
  if (hunt)
    if (AttackSharkSpawnning* attacks = AttackSharkSpawnning::instance.get()) attacks->startSpawnningAttck();
}

// Only asks for the video; bringing play back is the separate step resumeGameplay. Without a
// GameManager nothing happens and the offer stays up.
void GameUI::ContinueGamePlay() {
  GameManager* manager = GameManager::instance.get();
  if (!manager) return;
  if (isSurvive())
    manager->gameReviveSurvive();
  else
    manager->gameRevive();
}

// Grants no lives itself. They have to be added beforehand, because UnhideObjects draws the row
// from totalLifes as it stands.
void GameUI::resumeGameplay() {
  if (isSurvive()) {
    if (SurviveGameManger* director = SurviveGameManger::instance.get()) director->startSpawnning();
  } else if (isHunt()) {
    setActive(scoreButton, true);
  }
  world().clock().setTimeScale(1);
  UnhideObjects();
}

void GameUI::UnhideObjects() {
  if (!usesPowerGun()) {
    setActive(lifeImages, true);
    // A count of 0 or less still shows one image, and 2 or 3 show that many. Above 3 the children
    // keep the state they had.
    if (totalLifes <= 1)
      setLifeChildren(1);
    else if (totalLifes <= 3)
      setLifeChildren(totalLifes);
  }
  setActive(zoomButton, true);
  setActive(fireButton, true);
  setActive(gun, true);
  setActive(zoomBackground, true);
  SettingsStore& prefs = world().prefs();
  // Both marks are cleared once play is back, so a revive already used is not taken for a pending
  // one later.
  prefs.setInt(keys::ReviveGame, 0);
  prefs.setInt(keys::RewardedLife, 0);
}

// --- the end ----------------------------------------------------------------------------------------

void GameUI::EndtheGame() {
  if (StreamVideo* video = StreamVideo::instance.get()) video->HideCrossPromotionVideoPopupUI(true);
  // Withdraws the mark that requestReviveVideo sets, since the player has chosen to end the game.
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->SurePressed = false;
  showGameOver();
}

void GameUI::showGameOver() {
  HideOverlap = true;
  if (GameAdds* adds = GameAdds::instance.get()) adds->admobInterstitial();
  setActive(pauseButton, false);
  setActive(scoreButton, false);
  // Runs before the panel is activated, so the panel opens with its results filled in. A new best
  // is stored here as well.
  displayGameOverScore();
  hidePlayerObjects();
  // Lifts a time scale of 0 if the game ended while the clock was stopped.
  world().clock().setTimeScale(1);
  gameOver = true;
  if (GameManager* manager = GameManager::instance.get()) setActive(manager->RevivePanel, false);
  setActive(gameOverPanel, true);
}

// Decides by scene index, not by the mode keys. checkHiscore makes the same test, so scores go
// with HS and seconds with SS; the two conditions must stay alike. Any scene other than kHuntScene
// is treated as Survive.
void GameUI::displayGameOverScore() {
  if (scene().buildIndex() == kHuntScene) {
    setText(CurrentscoreText, std::to_string(score));
    setText(BestScoreText, std::to_string(checkHiscore(score)));
  } else {
    // Whole seconds survived, truncated toward zero: 59.9 s is shown and compared as 59.
    const int seconds = static_cast<int>(SurviveGameManger::instance.read(&SurviveGameManger::timer));
    setText(currentTime, std::to_string(seconds));
    setText(bestTime, std::to_string(checkHiscore(seconds)));
  }
}

// Returns the best after the comparison and writes only on a strict improvement. With 120 stored,
// a result of 150 is saved and returned, while 120 or 90 returns 120 and writes nothing, so
// repeating the call with the same result changes nothing.
int GameUI::checkHiscore(int cS) {
  SettingsStore& prefs = world().prefs();
  const std::string_view key = scene().buildIndex() == kHuntScene ? keys::HS : keys::SS;
  const int best = prefs.getInt(key);
  if (best < cS) {
    prefs.setInt(key, cS);
    return cS;
  }
  return best;
}

void GameUI::hidePlayerObjects() {
  setActive(lifeImages, false);
  setActive(zoomButton, false);
  setActive(GameEndObject, false);
  setText(gameoverText, "");
  setText(ContinueText, "");
  setText(LifesText, "");
  // An active background is left to the controller's zoom click and is not hidden directly. The
  // other branch still matters when the object is inactive only through a parent: it clears the
  // object's own flag, so it does not reappear with that parent.
  if (activeInHierarchy(zoomBackground)) {
    if (FPSInputControllerMobile* controls = FPSInputControllerMobile::instance.get()) controls->zoomButtonClicked();
  } else {
    setActive(zoomBackground, false);
  }
  setActive(fireButton, false);
  setActive(gun, false);
}

void GameUI::gameOverHidingThings() {
  setActive(shootText, false);
  if (isSurvive()) {
    if (GameManager* manager = GameManager::instance.get()) setActive(manager->HideTimer, false);
  } else if (isHunt()) {
    // Three components each hold their own danger icon reference in Hunt, so all three are
    // switched off.
    setActive(dangerIcon, false);
    if (GameManager* manager = GameManager::instance.get()) setActive(manager->dangerIcon, false);
    if (AttackSharkSpawnning* attacks = AttackSharkSpawnning::instance.get()) setActive(attacks->dangerIcon, false);
  }
  hidePlayerObjects();
}

void GameUI::homeButtonClick() {
  world().prefs().setInt(keys::OldHzap, 1);
  // hidePlayerObjects turned the gun off at the end of the game; it is turned on again before the
  // load is requested.
  setActive(gun, true);
  world().loadSceneAsync(kMenuScene);
}

void GameUI::replayButtonClick() {
  setActive(gun, true);
  // Loads the current scene by its own name, so the same button serves either game scene.
  world().loadSceneAsync(scene().name());
}

// --- fields -----------------------------------------------------------------------------------------

void GameUI::visit(FieldVisitor& v) {
  // The fields follow the order of their declarations in the header, so a new one goes in the same
  // place in both.
  v.field("scoreDisplay", scoreDisplay);
  v.field("scoreText", scoreText);
  v.field("scoreAnim", scoreAnim);
  v.field("score", score);
  v.field("highScoreText", highScoreText);
  v.field("gameOverPanel", gameOverPanel);
  v.field("totalLifes", totalLifes);
  v.field("gun", gun);
  v.field("CrossHair", CrossHair);
  v.field("lifeImages", lifeImages);
  v.field("gameOver", gameOver);
  v.field("shootText", shootText);
  v.field("shootSuccessText", shootSuccessText);
  v.field("shootFailText", shootFailText);
  v.field("hitted", hitted);
  v.field("blood", blood);
  v.field("fireButton", fireButton);
  v.field("zoomButton", zoomButton);
  v.field("zoomBackground", zoomBackground);
  v.field("fpsCamera", fpsCamera);
  v.field("dinoAttacked", dinoAttacked);
  v.field("dangerIcon", dangerIcon);
  v.field("CurrentscoreText", CurrentscoreText);
  v.field("BestScoreText", BestScoreText);
  v.field("currentTime", currentTime);
  v.field("bestTime", bestTime);
  v.field("O2", O2);
  v.field("O2Cylinder", O2Cylinder);
  v.field("cylinderAnimator", cylinderAnimator);
  v.field("O2ReduceSpeed", O2ReduceSpeed);
  v.field("killedCount", killedCount);
  v.field("o2cylinderAnimation", o2cylinderAnimation);
  v.field("o2DeadPanel", o2DeadPanel);
  v.field("pauseButton", pauseButton);
  v.field("scoreButton", scoreButton);
  v.field("rateUsPanel", rateUsPanel);
  v.field("HideOverlap", HideOverlap);
  v.field("gameoverText", gameoverText);
  v.field("ContinueText", ContinueText);
  v.field("LifesText", LifesText);
  v.field("GameEndObject", GameEndObject);
  v.field("newGameButton", newGameButton);

  v.operation("checkGameOver", [this] { checkGameOver(); });
  v.operation("loseLife", [this] { loseLife(); });
  v.operation("increaseScore", [this](int sc) { increaseScore(sc); });
  v.operation("scoreIncreaseAinmation", [this](int s) { scoreIncreaseAinmation(s); });
  v.operation("selectShootSuccessText", [this] { selectShootSuccessText(); });
  v.operation("selectShootFailText", [this] { selectShootFailText(); });
  v.operation("spawnAttackShark", [this] { spawnAttackShark(); });
  v.operation("startAttack", [this] { startAttack(); });
  v.operation("playerDead", [this] { playerDead(); });
  v.operation("increseLife", [this](int li) { increseLife(li); });
  v.operation("removeBlood", [this] { removeBlood(); });
  v.operation("displayText", [this] { displayText(); });
  v.operation("ContinueGamePlay", [this] { ContinueGamePlay(); });
  v.operation("EndtheGame", [this] { EndtheGame(); });
  v.operation("resumeGameplay", [this] { resumeGameplay(); });
  v.operation("homeButtonClick", [this] { homeButtonClick(); });
  v.operation("replayButtonClick", [this] { replayButtonClick(); });
  v.operation("showGameOver", [this] { showGameOver(); });
  v.operation("ShowReviveOptions", [this] { ShowReviveOptions(); });
  v.operation("hidePlayerObjects", [this] { hidePlayerObjects(); });
  v.operation("UnhideObjects", [this] { UnhideObjects(); });
  v.operation("manageLifeImages", [this] { manageLifeImages(); });
  v.operation("displayGameOverScore", [this] { displayGameOverScore(); });
  v.operation("gameOverHidingThings", [this] { gameOverHidingThings(); });
  // Unlike the other operations here, this one hands back a result. It is not a plain query, as it
  // can store a new best.
  v.operation("checkHiscore", [this](int cS) { return checkHiscore(cS); });
}

}  // namespace ds
