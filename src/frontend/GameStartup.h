// The first moments of a run: the loading canvas covers the menu while the startup interstitial
// is fetched; the ad shows if it arrives while the canvas is up and the game is in front (or when
// the player comes back after leaving during the wait), and the canvas goes when the ad closes or
// fails to load. The first one survives every scene load; the copy a reloaded menu brings only
// hides its own canvas.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class InterstitialAd;

class GameStartup : public Component {
  DS_COMPONENT(GameStartup)
 public:
  // Where the startup interstitial stands; kept as a 32-bit integer.
  enum AdRequestStatus : int32_t { Request = 0, Pause = 1, Success = 2, Failed = 3 };

  static inline Instance<GameStartup> instance;
  std::string LaunchAdUnitId;                   // the startup interstitial's ad unit
  std::shared_ptr<InterstitialAd> interstitial;  // the one being loaded or shown; empty once released
  Ref<SceneObject> LoadingCanvas;
  std::string GameUnitId;                        // the advertising application id
  AdRequestStatus AdCurrentStatus = Request;

  void RequestInterstitial();
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdClosed();
  void HideLoadingCanvas();

  void onCreate() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;
  void visit(FieldVisitor& v) override;

 private:
  void release();
  void showInterstitial();
};

}  // namespace ds
