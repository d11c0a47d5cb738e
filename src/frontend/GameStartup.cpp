/*
 * Drives the startup ad from its own events and from the application's pause and focus events.
 * onCreate lets the first instance initialize the ad network and request one interstitial, and the
 * callbacks then show it or take the canvas down. An active LoadingCanvas means the wait is still
 * on: both paths that show the ad check it, and hiding the canvas also gives up the ad.
 * AdCurrentStatus records how far this got, and onApplicationFocus reads it to decide whether a
 * return may show the ad.
 */
#include "frontend/GameStartup.h"

#include "platform/core/World.h"
#include "platform/services/Ads.h"
#include "promotion/CrossPromotionAds.h"
#include "state/SceneRefs.h"

namespace ds {

void GameStartup::onCreate() {
  // A later copy requests nothing, so its interstitial is empty and HideLoadingCanvas only has the
  // canvas to deal with.
  if (!registerFirst(instance, *this)) {
    HideLoadingCanvas();
    return;
  }
  keepAcrossLoads(*this);
  if (AdNetwork* ads = world().system<AdNetwork>()) ads->initialize(GameUnitId);
  RequestInterstitial();
}

void GameStartup::RequestInterstitial() {
  AdCurrentStatus = Request;
  if (AdNetwork* ads = world().system<AdNetwork>()) {
    // The ad is this component's: its events end with it.
    interstitial = ads->createInterstitial(LaunchAdUnitId);
    // The handlers are attached before loadAd, so that an event raised early in the load still
    // finds them.
    interstitial->OnAdLoaded = [this] { HandleOnAdLoaded(); };
    interstitial->OnAdFailedToLoad = [this](const std::string& message) { HandleOnAdFailedToLoad(message); };
    interstitial->OnAdClosed = [this] { HandleOnAdClosed(); };
    interstitial->loadAd(AdRequest{});
  }
  if (CrossPromotionAds* promotion = CrossPromotionAds::instance.get()) promotion->startRoutine(promotion->GetJSONFile());
}

void GameStartup::HandleOnAdLoaded() {
  world().log().debug("GameStartup: startup interstitial loaded");
  const CrossPromotionAds* promotion = CrossPromotionAds::instance.get();
  // If a condition fails, the ad is kept in interstitial, where onApplicationFocus can still find
  // it loaded.
  if (interstitial && interstitial->isLoaded() && activeInHierarchy(LoadingCanvas) && promotion &&
      !promotion->isPaused)
    showInterstitial();
}

void GameStartup::HandleOnAdFailedToLoad(const std::string& message) {
  world().log().debug("GameStartup: startup interstitial failed to load: " + message);
  AdCurrentStatus = Failed;
  HideLoadingCanvas();
}

void GameStartup::HandleOnAdClosed() {
  world().log().debug("GameStartup: startup interstitial closed");
  // HideLoadingCanvas returns before its release when the canvas is already down, so release is
  // called again here. After a first release the second finds interstitial empty and does nothing.
  HideLoadingCanvas();
  release();
}

void GameStartup::HideLoadingCanvas() {
  if (!activeInHierarchy(LoadingCanvas)) return;
  // Dropping the ad along with the canvas keeps a late load from showing over the menu.
  release();
  setActive(LoadingCanvas, false);
}

void GameStartup::release() {
  if (!interstitial) return;
  interstitial->destroy();
  interstitial.reset();
}

// Callers must have checked that interstitial is set and loaded.
void GameStartup::showInterstitial() {
  interstitial->show();
  AdCurrentStatus = Success;
}

void GameStartup::onApplicationPause(bool paused) {
  // Resuming leaves the status alone, because the focus handler has to see Pause to know the
  // player was away.
  if (paused) AdCurrentStatus = Pause;
}

// Back in front after leaving during the wait: the ad that loaded meanwhile shows now.
void GameStartup::onApplicationFocus(bool focused) {
  if (!focused || AdCurrentStatus != Pause || !interstitial || !interstitial->isLoaded() ||
      !activeInHierarchy(LoadingCanvas))
    return;
  world().log().debug("GameStartup: showing the startup interstitial on return");
  showInterstitial();
}

void GameStartup::visit(FieldVisitor& v) {
  v.field("LaunchAdUnitId", LaunchAdUnitId);
  v.readOnly("interstitial", [this] { return interstitial ? interstitial->unitId() : std::string(); });
  v.field("LoadingCanvas", LoadingCanvas);
  v.field("GameUnitId", GameUnitId);
  v.field("AdCurrentStatus", AdCurrentStatus);
  v.operation("RequestInterstitial", [this] { RequestInterstitial(); });
  v.operation("HideLoadingCanvas", [this] { HideLoadingCanvas(); });
  v.operation("HandleOnAdLoaded", [this] { HandleOnAdLoaded(); });
  v.operation("HandleOnAdFailedToLoad", [this](std::string m) { HandleOnAdFailedToLoad(m); });
  v.operation("HandleOnAdClosed", [this] { HandleOnAdClosed(); });
}

}  // namespace ds
