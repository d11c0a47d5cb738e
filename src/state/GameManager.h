// What interrupts play in a game scene: pause and the help screen with the time scale around them,
// the Back key during play, leaving a running game (restart, home, shop), the lock that keeps the
// pause and zoom controls still while a bullet flies, and the request for a revive video.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class AS_ActionCamera;

class GameManager : public Component {
  DS_COMPONENT(GameManager)
 public:
  static inline Instance<GameManager> instance;

  Ref<AS_ActionCamera> actionCamera;  // each bullet takes it when it is made
  float sliderCurrentValue = 0;
  bool gamePaused = false;
  Ref<SceneObject> pausePanel;
  Ref<SceneObject> gameOverPanel;
  Ref<SceneObject> ErrorPopUP;
  Ref<SceneObject> helpScreen;
  bool moreGamesShow = false;
  Ref<SceneObject> dinoHealthBar;
  bool bulletMoving = false;          // a Hunt shot is in flight: pause, zoom and danger controls hold still
  Ref<SceneObject> pauseButton;
  Ref<SceneObject> zoomButton;
  Ref<SceneObject> dangerIcon;
  Ref<SceneObject> player;
  Ref<SceneObject> HideTimer;
  Ref<SceneObject> RevivePanel;
  Ref<SceneObject> RewardedLifePanel;

  void pauseButtonClicked();
  void resumeButtonĆlicked();
  void restartButtonClicked();
  void homeButtonClicked();
  void helpButtonclicked();
  void showHelpScreen();
  void freezeButtons();
  void releaseButtons();
  void gameRevive();
  void gameReviveSurvive();
  void enableShop();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onApplicationPause(bool paused) override;
  void visit(FieldVisitor& v) override;

 private:
  void resumePlay();
  void pausePlay();
  void setButtonsEnabled(bool on);
  bool promotionPopupShown() const;
  void requestReviveVideo();
};

}  // namespace ds
