#include "rewards/RewardVideoAds.h"

#include "platform/core/World.h"

namespace ds {

void RewardVideoAds::onCreate() { registerFirstAndSurvive(instance, *this); }

void RewardVideoAds::ShowRewardedVideo() {
  world().log().debug("RewardVideoAds: no rewarded videos in this build yet");
}

void RewardVideoAds::visit(FieldVisitor& v) {
  v.field("SurePressed", SurePressed);
  v.field("watchVideoPressed", watchVideoPressed);
  v.operation("ShowRewardedVideo", [this] { ShowRewardedVideo(); });
}

}  // namespace ds
