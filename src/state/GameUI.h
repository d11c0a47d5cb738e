// One game, from its first shot to its end: the score, the lives (shown as three bullets), the kill
// counter that sends attack sharks, the revive offer, the game-over panel and the best results.
// One lives in each game scene; everything else reaches it through `instance`.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class Animator;
class Button;
class Image;
class Text;

class GameUI : public Component {
  DS_COMPONENT(GameUI)
 public:
  static inline Instance<GameUI> instance;

  // Fields, in the order the scene set-up knows them. References come from the scene.
  Ref<Text> scoreDisplay;
  Ref<Text> scoreText;           // the running score
  Ref<SceneObject> scoreAnim;    // the "+5" pop-up: a label, an animator with trigger "Set", a ScoreMove
  int score = 0;
  Ref<Text> highScoreText;
  Ref<SceneObject> gameOverPanel;
  int totalLifes = 3;
  Ref<SceneObject> gun;
  Ref<SceneObject> CrossHair;
  Ref<SceneObject> lifeImages;   // exactly three life images, children 0, 1 and 2
  bool gameOver = false;
  Ref<SceneObject> shootText;
  std::vector<std::string> shootSuccessText;
  std::vector<std::string> shootFailText;
  bool hitted = false;           // the bullet hit a target; consumed by checkGameOver
  Ref<SceneObject> blood;
  Ref<SceneObject> fireButton;
  Ref<SceneObject> zoomButton;
  Ref<SceneObject> zoomBackground;
  Ref<SceneObject> fpsCamera;
  bool dinoAttacked = false;
  Ref<SceneObject> dangerIcon;
  Ref<Text> CurrentscoreText;
  Ref<Text> BestScoreText;
  Ref<Text> currentTime;
  Ref<Text> bestTime;
  Ref<Image> O2;
  Ref<SceneObject> O2Cylinder;
  Ref<Animator> cylinderAnimator;
  float O2ReduceSpeed = 0.1f;
  int killedCount = 0;           // target sharks killed since the last attack shark was sent
  Ref<SceneObject> o2cylinderAnimation;
  Ref<SceneObject> o2DeadPanel;
  Ref<SceneObject> pauseButton;
  Ref<SceneObject> scoreButton;
  Ref<SceneObject> rateUsPanel;
  bool HideOverlap = false;      // the frame after showGameOver hides the play objects once
  Ref<Text> gameoverText;
  Ref<Text> ContinueText;
  Ref<Text> LifesText;
  Ref<SceneObject> GameEndObject;  // the revive offer
  Ref<Button> newGameButton;

  // --- a shot ---------------------------------------------------------------------------------
  void checkGameOver();
  void loseLife();
  void increaseScore(int sc);
  void scoreIncreaseAinmation(int s);
  void selectShootSuccessText();
  void selectShootFailText();
  void spawnAttackShark();
  void startAttack();
  void manageLifeImages();

  // --- the player struck, the revive offer and the end ------------------------------------------
  void playerDead();
  void increseLife(int li);
  void removeBlood();
  void displayText();
  void ShowReviveOptions();
  void ContinueGamePlay();
  void resumeGameplay();
  void UnhideObjects();
  void EndtheGame();
  void showGameOver();
  void displayGameOverScore();
  int checkHiscore(int cS);
  void hidePlayerObjects();
  void gameOverHidingThings();
  void homeButtonClick();
  void replayButtonClick();

  Routine hideShootStatusText();
  Routine playerblood();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  void showShootText(const std::vector<std::string>& texts);
  void setLifeChildren(int shown);
  bool usesPowerGun() const;
  bool isHunt() const;
  bool isSurvive() const;
};

}  // namespace ds
