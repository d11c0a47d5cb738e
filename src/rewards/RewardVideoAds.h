// The rewarded videos: coins for the wallet, or a revive.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class RewardVideoAds : public Component {
  DS_COMPONENT(RewardVideoAds)
 public:
  static inline Instance<RewardVideoAds> instance;

  bool SurePressed = false;        // the player asked for a revive video
  bool watchVideoPressed = false;  // a requested video is shown by itself once it has loaded

  // Shows the loaded rewarded video, or explains why not.
  void ShowRewardedVideo();

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
