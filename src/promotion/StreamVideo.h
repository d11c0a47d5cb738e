// The promotion video beside the revive offer.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class Image;

class StreamVideo : public Component {
  DS_COMPONENT(StreamVideo)
 public:
  static inline Instance<StreamVideo> instance;

  Ref<Image> WatchVideoPopupImage;  // the popup's frame: enabled while the popup shows

  // Shows the popup beside the revive offer and plays the next promotion video.
  void PlayCrossPromotionVideo();
  // Hides the popup; with true, without fetching the next video.
  void HideCrossPromotionVideoPopupUI(bool withoutNext);
  // A revive video closed without its reward while the popup showed: the same game comes again.
  void VideoAdWatchClosedWithoutReward();

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
