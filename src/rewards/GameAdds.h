// The interstitial shown at game over. Each game scene's copy loads one interstitial as it starts;
// the game-over step asks it to show, which it does only when the ad has loaded and the game is
// in front. It never loads another.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class InterstitialAd;

class GameAdds : public Component {
  DS_COMPONENT(GameAdds)
 public:
  static const char* const INTERSTITIAL_ID;  // the ad unit, from the build's configuration

  std::shared_ptr<InterstitialAd> interstitial;  // released with the component
  static inline Instance<GameAdds> instance;
  bool AddShow3 = true;  // the application is in front

  void RequestInterstitial();
  // Shows the game-over interstitial when one is loaded and ads may show.
  void admobInterstitial();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  void onStart() override;
  void onApplicationPause(bool paused) override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
