// The rewarded videos: the one shared video of the ad network serves coins for the wallet (asked
// for in the menu) and revives (asked for on the revive offer), told apart by settings keys. A
// video is loaded ahead of time, shown when asked (or as soon as it loads, when the player asked
// already), pays out on the network's reward event, and decides when it closes whether the game
// goes on or ends. The first one lives for the rest of the run; later copies remove themselves.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class RewardedVideoAd;
class World;
struct AdReward;

class RewardVideoAds : public Component {
  DS_COMPONENT(RewardVideoAds)
 public:
  static constexpr int kCoinsPerVideo = 50;

  std::string toastString;                    // the text of the toast being posted
  bool AddShow2 = true;                       // the application is in front
  static inline Instance<RewardVideoAds> instance;
  RewardedVideoAd* rewardBasedVideo = nullptr;  // the network's shared video, fetched at start
  bool watchVideoPressed = false;             // a coins video was asked for while none was loaded
  bool SurePressed = false;                   // the player asked for a revive video

  static bool InternetStatus(World& world);

  void RequestRewardedVideo();
  // Shows the loaded rewarded video, or explains why not.
  void ShowRewardedVideo();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened() {}
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const AdReward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication() {}
  void enableandDisableRewardingObjects();
  void makeToast(const std::string& msg);

  void onStart() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;
  void visit(FieldVisitor& v) override;

 private:
  bool internet() const;
  // At the end of the frame in which the video closed, once a reward sent with the close is in.
  Routine completeVideo();
};

}  // namespace ds
