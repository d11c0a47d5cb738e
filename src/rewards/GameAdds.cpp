/*
 * Connects the ad network's interstitial to the end of a game. onStart requests the ad, the
 * network reports back through handlers that write log lines and change nothing, and
 * admobInterstitial later asks the ad itself whether it has loaded. onApplicationPause keeps
 * AddShow3 in step with the application, and that flag or CrossPromotionAds::isPaused can hold the
 * ad back.
 */
#include "rewards/GameAdds.h"

#include "BuildConfig.h"
#include "platform/core/World.h"
#include "platform/services/Ads.h"
#include "promotion/CrossPromotionAds.h"

namespace ds {

const char* const GameAdds::INTERSTITIAL_ID = build::gameOverAdUnitId;

void GameAdds::onStart() {
  registerLatest(instance, *this);
  RequestInterstitial();
}

void GameAdds::RequestInterstitial() {
  AdNetwork* ads = world().system<AdNetwork>();
  if (!ads) return;
  // The ad is this component's: its events end with it.
  interstitial = ads->createInterstitial(INTERSTITIAL_ID);
  // The handlers are set before loadAd, so an event that comes during the load finds them in
  // place.
  interstitial->OnAdLoaded = [this] { HandleInterstitialLoaded(); };
  interstitial->OnAdFailedToLoad = [this](const std::string& message) { HandleInterstitialFailedToLoad(message); };
  interstitial->OnAdOpening = [this] { HandleInterstitialOpened(); };
  interstitial->OnAdClosed = [this] { HandleInterstitialClosed(); };
  interstitial->OnAdLeavingApplication = [this] { HandleInterstitialLeftApplication(); };
  interstitial->loadAd(AdRequest{});
}

void GameAdds::admobInterstitial() {
  world().log().debug("GameAdds: the game is over, the interstitial may show");
  const CrossPromotionAds* promotion = CrossPromotionAds::instance.get();
  // The conditions hold for this moment and nothing is remembered: an ad that finishes loading a
  // second later does not show by itself. With no CrossPromotionAds in place, no ad shows either.
  if (interstitial && interstitial->isLoaded() && promotion && !promotion->isPaused && AddShow3) interstitial->show();
}

void GameAdds::HandleInterstitialLoaded() { world().log().debug("HandleInterstitialLoaded event received."); }

// A failed load is not retried here, so admobInterstitial has nothing to show until
// RequestInterstitial runs again.
void GameAdds::HandleInterstitialFailedToLoad(const std::string& message) {
  world().log().debug("HandleInterstitialFailedToLoad event received with message: " + message);
}

void GameAdds::HandleInterstitialOpened() { world().log().debug("Handle Interstitial Opened event received"); }

void GameAdds::HandleInterstitialClosed() { world().log().debug("Handle Interstitial Closed event received"); }

void GameAdds::HandleInterstitialLeftApplication() {
  world().log().debug("HandleInterstitialLeftApplication event received");
}

void GameAdds::onApplicationPause(bool paused) {
  AddShow3 = !paused;
  if (paused) world().log().debug("App in Background3");
}

void GameAdds::visit(FieldVisitor& v) {
  v.readOnly("INTERSTITIAL_ID", [] { return std::string(INTERSTITIAL_ID); });
  // Empty until RequestInterstitial has made an ad, which needs the AdNetwork system.
  v.readOnly("interstitial", [this] { return interstitial ? interstitial->unitId() : std::string(); });
  v.field("AddShow3", AddShow3);
  v.operation("RequestInterstitial", [this] { RequestInterstitial(); });
  v.operation("admobInterstitial", [this] { admobInterstitial(); });
  v.operation("HandleInterstitialLoaded", [this] { HandleInterstitialLoaded(); });
  v.operation("HandleInterstitialFailedToLoad", [this](std::string m) { HandleInterstitialFailedToLoad(m); });
  v.operation("HandleInterstitialOpened", [this] { HandleInterstitialOpened(); });
  v.operation("HandleInterstitialClosed", [this] { HandleInterstitialClosed(); });
  v.operation("HandleInterstitialLeftApplication", [this] { HandleInterstitialLeftApplication(); });
}

}  // namespace ds
