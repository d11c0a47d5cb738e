// The main menu: the mode choice and the hand-over to the intro clip, the loading bar and the load
// of the chosen scene, the sound toggle of the whole game, the menu's Back key and its panels, the
// exit of the application and the menu's own sounds.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class AudioSource;
class Button;
class Image;

class MainUI : public Component {
  DS_COMPONENT(MainUI)
 public:
  static inline Instance<MainUI> instance;
  // The note a load of the menu carries when it should open with the power-gun panel shown.
  static constexpr std::string_view kShopArrival = "shop";

  Ref<Image> soundButtonImage;                  // its alpha shows the sound setting
  std::vector<Ref<AudioSource>> gameAudioSources;  // muted and unmuted by the sound toggle
  Ref<SceneObject> exitPanel;
  Ref<SceneObject> optionsPanel;                // closes itself on Back (OptionsMenu)
  Ref<SceneObject> PurchasePanel;               // the power-gun panel
  Ref<SceneObject> errorPanel;
  bool morebuttonClicked = false;               // the next Back press only clears it
  Ref<AudioSource> canvasAudioSource;           // clicks and the intro clip's splash
  Ref<AudioSource> sharkSource;                 // the intro clip shark's roar
  AudioClipRef buttonClickSound;
  AudioClipRef waterSplash;
  AudioClipRef sharkRoar;
  Ref<SceneObject> soundButton;
  Ref<SceneObject> moreGamesButton;
  bool loading = false;                         // a mode was chosen: the Back key is ignored from then on
  Ref<SceneObject> loadingPanel;
  Ref<Image> loadfillArea;                      // the loading bar, a filled image
  float loadingSpeed = 1;                       // bar growth per frame, in units of 0.002
  int loadScene = 0;                            // build index the mode control chose
  Ref<SceneObject> titleBubbles;
  Ref<SceneObject> mainCamera;                  // the intro clip's camera
  Ref<SceneObject> loadingEnvironment;          // the intro clip's set
  Ref<Button> newGameButton;                    // kept for the scene set-up; nothing reads it

  void playButtonClicked(int index);
  void loadGame();
  void SoundButtonClicked();
  void manageSoundImage(int status);
  void quiteGame();  // sic: the exit panel's control is wired to this name
  void makeButtonClickSound();
  void makeWaterSplashSound();
  void makeSharkRoar();
  void ShowRewardVideoAgain();
  void startButtonsAnimation();

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

  Routine loadingScene(int index);

 private:
  void handleBack();
  Routine enableButtonAnimators();
};

}  // namespace ds
