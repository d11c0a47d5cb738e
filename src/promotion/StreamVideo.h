// The promotion video beside the revive offer. While the player decides whether to watch a
// rewarded video to go on, the popup plays a short, silent video of one of our other games with
// its title; a tap on the video opens that game's store page. The videos come from the cached
// promotion catalogue and are streamed from their addresses, one after the other from one revive
// offer to the next (NextGameIndex). Offline, or with no catalogue cached, the built-in clip of a
// default game plays. The popup also carries the offer's two choices, WatchNow and NoThanks.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/ui/ClickEvent.h"

namespace ds {

class Button;
class Image;
class RawImage;
class Text;
class VideoPlayer;

class StreamVideo : public Component {
  DS_COMPONENT(StreamVideo)
 public:
  static inline Instance<StreamVideo> instance;

  Ref<RawImage> rawImage;          // shows the video's frames
  Ref<VideoPlayer> videoPlayer;    // on this object, found at creation
  std::string DefaultVideoToPlay;  // the built-in clip
  Ref<Button> VideoPromoButton;    // over the video: opens the shown game's store page
  Ref<Button> NoThanks;            // the offer's decline
  Ref<Button> WatchNow;            // the offer's rewarded video
  Ref<Text> GameTitle;             // the promoted game's title
  std::string DefaultTitle;        // the default game's
  std::string DefaultPackage;      // the default game's package id
  Ref<Image> WatchVideoPanelImage;  // the popup's background
  Ref<Image> WatchVideoPopupImage;  // the popup's frame: enabled while the popup shows
  Ref<Image> MaskImage;             // round the video
  Ref<Image> LoadingIndicatorImage; // turns (its LoadingCircle) until the video is ready

  // Shows the popup and plays the prepared video (the revive offer opens).
  void PlayCrossPromotionVideo();
  void ShowCrossPromotionVideoPopupUI();
  // Hides the popup; unless the game is over, prepares the next video.
  void HideCrossPromotionVideoPopupUI(bool isGameOverHappened);
  // The revive video closed without paying out: the game just promoted comes again next time.
  void VideoAdWatchClosedWithoutReward();
  // There is no lookup of installed games on any of our platforms: always false.
  bool GameInstalled(const std::string& bundleID);
  bool InternetStatus();

  void onCreate() override;
  void visit(FieldVisitor& v) override;

  void RequestCrossPromotionVideo();
  void ShowDefault();
  Routine PrepareVideo(std::string url);
  void OnClick(const std::string& pckgName);

 private:
  void bindStoreLink(const std::string& package);
  void convertAtShownSize(VideoPlayer& player);
  void setSpinner(float alpha, bool turning);
  void setPopupParts(bool shown);
  ClickEvent::Handle storeLink_;
  std::string shownPackage_;
};

}  // namespace ds
