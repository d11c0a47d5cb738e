/*
 * Runs the menu through handlers that switch panels, write settings and start routines. A mode
 * choice enters at playButtonClicked, which stores the scene index and the mode flags and shows
 * the intro set; loadGame then starts loadingScene with the stored index, so it has to come
 * second. The loading flag, set by both steps, shuts off Back in onFrame. The sound setting under
 * keys::SC goes through manageSoundImage at start and on each toggle, so the button's look and the
 * sources follow the same value.
 */
#include "frontend/MainUI.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/services/Ads.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rewards/PowerGun.h"
#include "rewards/RewardVideoAds.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

// A muted sound button is dimmed, not hidden, so it can still be seen and pressed.
constexpr float kMutedAlpha = 0.35f;
// From an empty bar, 0.99 / 0.002 gives about 495 frames, some 8 seconds at 60 frames a second; a
// loadingSpeed of 2 halves that. The growth counts frames and not time, so a lower frame rate
// makes the wait longer.
constexpr float kBarStep = 0.002f;      // bar growth per frame at loadingSpeed 1
constexpr float kBarFull = 0.99f;       // the load starts once the bar shows this much
constexpr double kSecondAnimatorDelay = 0.5;

// An unset clip reads as an empty name instead of being dereferenced.
std::string clipName(const AudioClipRef& clip) { return clip ? clip->name() : std::string(); }

void setAnimatorEnabled(const Ref<SceneObject>& object, bool on) { setComponentEnabled<Animator>(object, on); }

}  // namespace

void MainUI::onStart() {
  registerLatest(instance, *this);
  World& w = world();
  // The menu never pauses: a game left while its time stood still must not freeze the intro clip
  // and the load that follows it.
  w.clock().setTimeScale(1);
  if (auto* app = w.system<ApplicationServices>()) app->keepScreenOn();
  SettingsStore& prefs = w.prefs();
  // On a first run the key is missing; storing 1 makes the game start with sound on, and the read
  // below then finds a real value.
  if (!prefs.hasKey(keys::SC)) prefs.setInt(keys::SC, 1);
  manageSoundImage(prefs.getInt(keys::SC));
  // A shop control in a game asked for the menu with the power-gun panel open.
  if (w.arrivalNote() == kShopArrival)
    if (PowerGun* wallet = PowerGun::instance.get()) wallet->showPurchasePanel();
}

void MainUI::onFrame() {
  const Input* input = world().system<Input>();
  // The options panel handles its own Back, returning to the menu.
  if (input && input->backPressed() && !loading && !activeInHierarchy(optionsPanel)) handleBack();
}

// The innermost open panel closes first; the exit panel opens only from the bare menu.
void MainUI::handleBack() {
  // These two panels belong to PowerGun, so they are looked up anew on each press instead of being
  // kept here.
  const Ref<SceneObject> rewardVideoPanel = PowerGun::instance.read(&PowerGun::RewardVideoPanel);
  const Ref<SceneObject> coinsPurchasePanel = PowerGun::instance.read(&PowerGun::CoinsPurchasePanel);
  if (activeInHierarchy(exitPanel)) {
    setActive(exitPanel, false);
  } else if (morebuttonClicked) {
    morebuttonClicked = false;
  } else if (activeInHierarchy(errorPanel)) {
    setActive(errorPanel, false);
  } else if (!activeInHierarchy(exitPanel) && !activeInHierarchy(PurchasePanel) &&
             !activeInHierarchy(rewardVideoPanel) && !activeInHierarchy(coinsPurchasePanel)) {
    // Reached only when none of the other panels is open, so the branches below each close one
    // panel per press. With coinsPurchasePanel and PurchasePanel both open, the first press closes
    // the coins panel, the second closes PurchasePanel and the third opens the exit panel.
    setActive(exitPanel, true);
  } else if (activeInHierarchy(rewardVideoPanel)) {
    setActive(rewardVideoPanel, false);
  } else if (activeInHierarchy(coinsPurchasePanel)) {
    setActive(coinsPurchasePanel, false);
  } else if (activeInHierarchy(PurchasePanel)) {
    setActive(PurchasePanel, false);
  }
}

void MainUI::playButtonClicked(int index) {
  loadScene = index;
  // Set here and not only in loadingScene, so that Back is already ignored while the intro clip
  // plays.
  loading = true;
  setActive(loadingEnvironment, true);
  setActive(mainCamera, true);
  setActive(titleBubbles, false);
  SettingsStore& prefs = world().prefs();
  // The index picks the mode as well as the scene: 1 means hunt, and any other index means
  // survive. Both keys are written each time, so exactly one of them is 1 and the flag of an
  // earlier choice does not linger.
  if (index == 1) {
    prefs.setInt(keys::SurviveKey, 0);
    prefs.setInt(keys::HuntKey, 1);
  } else {
    prefs.setInt(keys::HuntKey, 0);
    prefs.setInt(keys::SurviveKey, 1);
  }
}

// Takes the index playButtonClicked left in loadScene, which is 0 until a mode has been chosen.
void MainUI::loadGame() { startRoutine(loadingScene(loadScene)); }

Routine MainUI::loadingScene(int index) {
  setActive(loadingPanel, true);
  // The routine can also be started directly through its operation, without playButtonClicked, so
  // it sets the flag itself.
  loading = true;
  for (;;) {
    bool full = false;
    if (Image* bar = loadfillArea.get()) {
      // The bar grows per frame, summed in single precision as the image keeps it.
      bar->setFillAmount(bar->fillAmount() + loadingSpeed * kBarStep);
      full = bar->fillAmount() >= kBarFull;
    }
    if (full) {
      // The load is requested once: the routine ends here, so no later frame can ask again.
      world().loadSceneAsync(index);
      co_return;
    }
    co_await nextFrame();
  }
}

void MainUI::SoundButtonClicked() {
  SettingsStore& prefs = world().prefs();
  // Any stored value other than 1 counts as off, so the toggle turns it into 1.
  const int next = prefs.getInt(keys::SC) == 1 ? 0 : 1;
  prefs.setInt(keys::SC, next);
  manageSoundImage(next);
  prefs.save();
}

void MainUI::manageSoundImage(int status) {
  // The same test as in SoundButtonClicked: only 1 is on.
  const bool on = status == 1;
  if (Image* image = soundButtonImage.get()) image->color = Color{1, 1, 1, on ? 1.0f : kMutedAlpha};
  AdNetwork* mute = world().system<AdNetwork>();
  for (const Ref<AudioSource>& source : gameAudioSources) {
    // Muting sets the volume and does not stop the source. The level is overwritten with 1 or 0,
    // so a source in this list cannot keep a volume of its own across a toggle.
    if (AudioSource* s = source.get()) s->volume = on ? 1.0f : 0.0f;
    if (mute) mute->setApplicationMuted(!on);
  }
}

// Ends the application, then asks the platform to quit. The settings are made durable first and
// the run ends the normal way: cutting the process short could lose what was not yet written.
void MainUI::quiteGame() {
  World& w = world();
  if (auto* app = w.system<ApplicationServices>()) app->exitApplication();
  w.requestQuit();
}

// The click and the water splash share canvasAudioSource, so whichever is asked for later replaces
// the other's clip.
void MainUI::makeButtonClickSound() {
  if (AudioSource* source = canvasAudioSource.get()) {
    source->clip = buttonClickSound;
    source->Play();
  }
}

void MainUI::makeWaterSplashSound() {
  if (AudioSource* source = canvasAudioSource.get()) {
    source->clip = waterSplash;
    source->Play();
  }
}

// The roar has a source of its own and leaves a splash or click on the canvas source alone.
void MainUI::makeSharkRoar() {
  if (AudioSource* source = sharkSource.get()) {
    source->clip = sharkRoar;
    source->Play();
  }
}

void MainUI::ShowRewardVideoAgain() {
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->ShowRewardedVideo();
}

void MainUI::startButtonsAnimation() { startRoutine(enableButtonAnimators()); }

Routine MainUI::enableButtonAnimators() {
  setAnimatorEnabled(soundButton, true);
  // Staggers the two buttons, so that their animations do not start in step.
  co_await seconds(kSecondAnimatorDelay);
  setAnimatorEnabled(moreGamesButton, true);
}

void MainUI::visit(FieldVisitor& v) {
  v.field("soundButtonImage", soundButtonImage);
  v.field("gameAudioSources", gameAudioSources);
  v.field("exitPanel", exitPanel);
  v.field("optionsPanel", optionsPanel);
  v.field("PurchasePanel", PurchasePanel);
  v.field("errorPanel", errorPanel);
  v.field("morebuttonClicked", morebuttonClicked);
  v.field("canvasAudioSource", canvasAudioSource);
  v.field("sharkSource", sharkSource);
  // Clips are shown by name and read-only, since a name alone could not be turned back into a clip
  // here.
  v.readOnly("buttonClickSound", [this] { return clipName(buttonClickSound); });
  v.readOnly("waterSplash", [this] { return clipName(waterSplash); });
  v.readOnly("sharkRoar", [this] { return clipName(sharkRoar); });
  v.field("soundButton", soundButton);
  v.field("moreGamesButton", moreGamesButton);
  v.field("loading", loading);
  v.field("loadingPanel", loadingPanel);
  v.field("loadfillArea", loadfillArea);
  v.field("loadingSpeed", loadingSpeed);
  v.field("loadScene", loadScene);
  v.field("titleBubbles", titleBubbles);
  v.field("mainCamera", mainCamera);
  v.field("loadingEnvironment", loadingEnvironment);
  v.field("newGameButton", newGameButton);

  v.operation("playButtonClicked", [this](int index) { playButtonClicked(index); });
  v.operation("loadGame", [this] { loadGame(); });
  // loadingScene returns a Routine that has to be carried on from frame to frame, so the operation
  // hands it to startRoutine instead of just calling it.
  v.operation("loadingScene", [this](int index) { startRoutine(loadingScene(index)); });
  v.operation("SoundButtonClicked", [this] { SoundButtonClicked(); });
  v.operation("manageSoundImage", [this](int status) { manageSoundImage(status); });
  v.operation("quiteGame", [this] { quiteGame(); });
  v.operation("makeButtonClickSound", [this] { makeButtonClickSound(); });
  v.operation("makeWaterSplashSound", [this] { makeWaterSplashSound(); });
  v.operation("makeSharkRoar", [this] { makeSharkRoar(); });
  v.operation("ShowRewardVideoAgain", [this] { ShowRewardVideoAgain(); });
  v.operation("startButtonsAnimation", [this] { startButtonsAnimation(); });
}

}  // namespace ds
