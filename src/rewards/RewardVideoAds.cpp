/*
 * Runs a rewarded video from request to payout. onStart hooks the handlers to the shared video
 * and, when online, requests the first load; ShowRewardedVideo plays it or, for a coins video,
 * leaves a flag so that the load event plays it later. The reward event pays by the settings keys,
 * and the close event starts completeVideo, which reads RewardedLife to choose between the revive
 * panel and the end of the game. While online, the close also requests the next video.
 */
#include "rewards/RewardVideoAds.h"

#include "BuildConfig.h"
#include "platform/core/World.h"
#include "platform/net/Net.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/services/Ads.h"
#include "platform/services/Toast.h"
#include "platform/ui/Image.h"
#include "promotion/CrossPromotionAds.h"
#include "promotion/StreamVideo.h"
#include "rewards/PowerGun.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

// The frame image's enabled state stands for the whole popup; with no StreamVideo the answer is
// no.
bool promotionPopupShown() {
  const StreamVideo* video = StreamVideo::instance.get();
  return video && isEnabled(video->WatchVideoPopupImage);
}

}  // namespace

// Any kind of network counts (carrier data or a local network).
bool RewardVideoAds::InternetStatus(World& world) {
  const Net* net = world.system<Net>();
  return net && net->internetReachable();
}

bool RewardVideoAds::internet() const { return InternetStatus(world()); }

void RewardVideoAds::onStart() {
  // A later copy must stop here, or it would point the shared video's handlers at itself. Its
  // rewardBasedVideo stays null, so its onDestroy leaves the first copy's handlers alone.
  if (!registerFirstAndSurvive(instance, *this)) return;
  AdNetwork* ads = world().system<AdNetwork>();
  if (!ads) return;
  rewardBasedVideo = &ads->rewardedVideo();
  RewardedVideoAd& video = *rewardBasedVideo;
  video.OnAdLoaded = [this] { HandleRewardBasedVideoLoaded(); };
  video.OnAdFailedToLoad = [this](const std::string& message) { HandleRewardBasedVideoFailedToLoad(message); };
  video.OnAdOpening = [this] { HandleRewardBasedVideoOpened(); };
  video.OnAdStarted = [this] { HandleRewardBasedVideoStarted(); };
  video.OnAdRewarded = [this](const AdReward& reward) { HandleRewardBasedVideoRewarded(reward); };
  video.OnAdClosed = [this] { HandleRewardBasedVideoClosed(); };
  video.OnAdLeavingApplication = [this] { HandleRewardBasedVideoLeftApplication(); };
  // After an offline start nothing is loaded, and coming online does not start a load by itself;
  // asking for a coins video while online does.
  if (internet()) RequestRewardedVideo();
}

// The shared video outlives this component only in a torn-down run: it must not call back here.
void RewardVideoAds::onDestroy() {
  if (rewardBasedVideo) rewardBasedVideo->clearHandlers();
  rewardBasedVideo = nullptr;
}

void RewardVideoAds::RequestRewardedVideo() {
  if (rewardBasedVideo) rewardBasedVideo->loadAd(AdRequest{}, build::rewardedAdUnitId);
}

void RewardVideoAds::ShowRewardedVideo() {
  Log& log = world().log();
  SettingsStore& prefs = world().prefs();
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    if (GameUI* ui = GameUI::instance.get()) {
      setActive(ui->GameEndObject, false);
      setText(ui->gameoverText, "");
      setText(ui->ContinueText, "");
      setText(ui->LifesText, "");
    }
    enableandDisableRewardingObjects();
    const CrossPromotionAds* promotion = CrossPromotionAds::instance.get();
    if (!promotion || promotion->isPaused || !AddShow2) return;
    // False says the game is not over, so the popup prepares its next video.
    if (promotionPopupShown()) StreamVideo::instance->HideCrossPromotionVideoPopupUI(false);
    rewardBasedVideo->show();
    log.debug("Video loaded method...");
  } else if (internet()) {
    // A coins video is requested again and the loading panel stays up until the video shows or the
    // player closes it. A revive request gets a message and no new load.
    if (prefs.getInt(keys::CoinsVideo) == 1) {
      RequestRewardedVideo();
      watchVideoPressed = true;
      setActive(PowerGun::instance.read(&PowerGun::LoadingPanel), true);
      log.debug("Coins condition...");
    } else {
      log.debug("Video is not loaded...");
      makeToast("Video is not avilable,Try again!");
      log.debug("Continue not loaded...");
    }
  } else {
    makeToast("Check your internet connection & try again!");
  }
}

void RewardVideoAds::HandleRewardBasedVideoLoaded() {
  // Any one of the three flags counts as a request. None is cleared here, and a failed load leaves
  // them set too, so the retried one still shows by itself.
  const bool asked = watchVideoPressed || PowerGun::instance.read(&PowerGun::AddInterupted) || SurePressed;
  if (asked && AddShow2) ShowRewardedVideo();
  world().log().debug("HandleRewardBasedVideoLoaded event received");
}

// Retried at once while online, with no delay and no limit.
void RewardVideoAds::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  world().log().debug("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
  if (internet()) RequestRewardedVideo();
}

void RewardVideoAds::HandleRewardBasedVideoStarted() {
  world().log().debug("HandleRewardBasedVideoStarted event received");
}

// A coins video always pays 50, whatever the network says the reward is.
void RewardVideoAds::HandleRewardBasedVideoRewarded(const AdReward&) {
  Log& log = world().log();
  SettingsStore& prefs = world().prefs();
  log.debug("VideoRewarded..");
  // CoinsVideo is tested first, so with both keys at 1 the video pays coins and no life.
  if (prefs.getInt(keys::CoinsVideo) == 1) {
    log.debug("Coins Added...");
    prefs.setInt(keys::WatchedVideo, 1);
    PowerGun* wallet = PowerGun::instance.get();
    if (wallet) setActive(wallet->LoadingPanel, false);
    // AddCoins applies its own checks: with the gun locked a balance of 2450 becomes 2500, the
    // gun's price, while with Usedcoins at 1 it stays at 2450.
    if (wallet) wallet->AddCoins(kCoinsPerVideo);
    if (wallet) setActive(wallet->RewardVideoPanel, true);
    log.debug("Video for coins");
  } else if (prefs.getInt(keys::ReviveGame) == 1) {
    log.debug("Video for Revive");
    prefs.setInt(keys::RewardedLife, 1);
    // Lives are added when none are left; RewardedLife is set either way, so completeVideo takes
    // the revive path.
    if (GameUI* ui = GameUI::instance.get(); ui && ui->totalLifes <= 0) ui->increseLife(3);
  }
}

void RewardVideoAds::HandleRewardBasedVideoClosed() {
  // Started before the network check, because the game must go on or end even when the device is
  // offline.
  startRoutine(completeVideo());
  if (!internet()) return;
  enableandDisableRewardingObjects();
  RequestRewardedVideo();
  watchVideoPressed = false;
  if (PowerGun* wallet = PowerGun::instance.get()) wallet->AddInterupted = false;
  SurePressed = false;
}

Routine RewardVideoAds::completeVideo() {
  // Reading RewardedLife at once would miss a reward that arrives after the close in the same
  // frame, and the game would end despite it.
  co_await endOfFrame();
  // When RewardedLife is not 1 and there is no GameManager, there is no game to end and nothing
  // happens.
  if (world().prefs().getInt(keys::RewardedLife) == 1) {
    if (promotionPopupShown()) StreamVideo::instance->HideCrossPromotionVideoPopupUI(false);
    if (GameManager* manager = GameManager::instance.get()) setActive(manager->RewardedLifePanel, true);
  } else if (GameManager::instance.get()) {
    if (promotionPopupShown()) StreamVideo::instance->VideoAdWatchClosedWithoutReward();
    if (GameUI* ui = GameUI::instance.get()) ui->EndtheGame();
  }
}

void RewardVideoAds::enableandDisableRewardingObjects() {
  const Ref<SceneObject> loading = PowerGun::instance.read(&PowerGun::LoadingPanel);
  // The panel is left alone unless CoinsVideo is 1 and the panel is active together with its
  // parents.
  if (world().prefs().getInt(keys::CoinsVideo) == 1 && activeInHierarchy(loading)) setActive(loading, false);
}

void RewardVideoAds::makeToast(const std::string& msg) {
  toastString = msg;
  if (Toasts* toasts = world().system<Toasts>()) toasts->makeToast(msg);
}

void RewardVideoAds::onApplicationPause(bool paused) {
  // While this is false, HandleRewardBasedVideoLoaded and ShowRewardedVideo hold a loaded video
  // back.
  AddShow2 = !paused;
  if (paused) world().log().debug("App in Background2");
}

void RewardVideoAds::visit(FieldVisitor& v) {
  v.field("toastString", toastString);
  v.field("AddShow2", AddShow2);
  // The video belongs to the ad network, so the visitor is told just whether one was fetched.
  v.readOnly("rewardBasedVideo", [this] { return rewardBasedVideo != nullptr; });
  v.field("watchVideoPressed", watchVideoPressed);
  v.field("SurePressed", SurePressed);
  v.operation("RequestRewardedVideo", [this] { RequestRewardedVideo(); });
  v.operation("ShowRewardedVideo", [this] { ShowRewardedVideo(); });
  // The network's events, as if it had sent them (a reward of one, of type "Reward").
  v.operation("HandleRewardBasedVideoLoaded", [this] { HandleRewardBasedVideoLoaded(); });
  v.operation("HandleRewardBasedVideoFailedToLoad", [this](std::string m) { HandleRewardBasedVideoFailedToLoad(m); });
  v.operation("HandleRewardBasedVideoOpened", [this] { HandleRewardBasedVideoOpened(); });
  v.operation("HandleRewardBasedVideoStarted", [this] { HandleRewardBasedVideoStarted(); });
  v.operation("HandleRewardBasedVideoRewarded", [this] { HandleRewardBasedVideoRewarded(AdReward{"Reward", 1}); });
  v.operation("HandleRewardBasedVideoClosed", [this] { HandleRewardBasedVideoClosed(); });
  v.operation("HandleRewardBasedVideoLeftApplication", [this] { HandleRewardBasedVideoLeftApplication(); });
  v.operation("enableandDisableRewardingObjects", [this] { enableandDisableRewardingObjects(); });
  v.operation("makeToast", [this](std::string msg) { makeToast(msg); });
  v.operation("InternetStatus", [this] { return internet(); });
}

}  // namespace ds
