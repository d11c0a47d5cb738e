#include "promotion/StreamVideo.h"

#include "platform/core/World.h"
#include "platform/ui/Image.h"

namespace ds {

void StreamVideo::onCreate() { registerFirst(instance, *this); }

void StreamVideo::PlayCrossPromotionVideo() {
  world().log().debug("StreamVideo: no promotion videos in this build yet");
}

void StreamVideo::HideCrossPromotionVideoPopupUI(bool /*withoutNext*/) {
  if (Image* popup = WatchVideoPopupImage.get()) popup->setEnabled(false);
}

void StreamVideo::VideoAdWatchClosedWithoutReward() {
  world().log().debug("StreamVideo: no promotion list to step back in yet");
}

void StreamVideo::visit(FieldVisitor& v) {
  v.field("WatchVideoPopupImage", WatchVideoPopupImage);
  v.operation("PlayCrossPromotionVideo", [this] { PlayCrossPromotionVideo(); });
  v.operation("HideCrossPromotionVideoPopupUI", [this](bool withoutNext) { HideCrossPromotionVideoPopupUI(withoutNext); });
  v.operation("VideoAdWatchClosedWithoutReward", [this] { VideoAdWatchClosedWithoutReward(); });
}

}  // namespace ds
