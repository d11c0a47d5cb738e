/*
 * Runs the promotion video popup: it picks a video from the cached catalogue, prepares it and
 * shows or hides the popup's parts around it. Hiding the popup normally requests the next video,
 * so a later showing can start a player that is already prepared; until it is, a spinner takes the
 * picture's place. The choice follows a stored index that moves on with a catalogue request and
 * back when a view is closed without reward. With no network or no catalogue file, a built-in clip
 * is used.
 */
#include "promotion/StreamVideo.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "frontend/LoadingCircle.h"
#include "platform/core/World.h"
#include "platform/media/FileCache.h"
#include "platform/media/UrlOpener.h"
#include "platform/media/VideoPlayer.h"
#include "platform/net/Net.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "promotion/CrossPromotionAds.h"
#include "promotion/PromotionCatalogue.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {

constexpr size_t kCatalogueBytes = 1u << 20;
// Both are white and differ only in alpha, so switching between them hides or shows a graphic
// without tinting it or deactivating its object.
const Color kShown{1, 1, 1, 1};
const Color kClear{1, 1, 1, 0};

template <class T>
void setColor(const Ref<T>& graphic, Color c) {
  // A part the scene did not set is skipped, so callers need not test each reference.
  if (T* g = graphic.get()) g->color = c;
}

template <class T>
void setObjectActive(const Ref<T>& component, bool active) {
  // Acts on the whole object that carries the component, not just on the component.
  if (T* c = component.get()) c->object().setActive(active);
}

}  // namespace

void StreamVideo::onCreate() {
  registerFirst(instance, *this);
  // Must be set before the popup is hidden below, because hiding with false already requests the
  // first video and PrepareVideo gives up without a player.
  videoPlayer = ref(get<VideoPlayer>());
  HideCrossPromotionVideoPopupUI(false);
}

bool StreamVideo::InternetStatus() {
  const Net* net = world().system<Net>();
  return net && net->internetReachable();
}

// Answers false for every id, so the request below does not pass over a video on this account.
bool StreamVideo::GameInstalled(const std::string& /*bundleID*/) { return false; }

void StreamVideo::PlayCrossPromotionVideo() { ShowCrossPromotionVideoPopupUI(); }

void StreamVideo::setSpinner(float alpha, bool turning) {
  setColor(LoadingIndicatorImage, Color{1, 1, 1, alpha});
  // The turning is done by a LoadingCircle on the same object as the image; it is stopped
  // separately because a transparent image would otherwise keep turning unseen.
  if (Image* spinner = LoadingIndicatorImage.get())
    if (LoadingCircle* circle = spinner->object().get<LoadingCircle>()) circle->setEnabled(turning);
}

void StreamVideo::setPopupParts(bool shown) {
  // For these two only the image is switched, so their objects stay active along with whatever
  // else they carry; the remaining parts are switched as whole objects. The spinner is not among
  // them and is set by the callers.
  if (Image* panel = WatchVideoPanelImage.get()) panel->setEnabled(shown);
  if (Image* popup = WatchVideoPopupImage.get()) popup->setEnabled(shown);
  setObjectActive(MaskImage, shown);
  setObjectActive(rawImage, shown);
  setObjectActive(GameTitle, shown);
  setObjectActive(VideoPromoButton, shown);
  setObjectActive(NoThanks, shown);
  setObjectActive(WatchNow, shown);
}

void StreamVideo::ShowCrossPromotionVideoPopupUI() {
  setPopupParts(true);
  VideoPlayer* player = videoPlayer.get();
  // An unprepared player has no picture of this video to offer yet, so the picture stays clear
  // behind the spinner until PrepareVideo swaps the two.
  if (player && player->isPrepared()) {
    setColor(LoadingIndicatorImage, kClear);
    setColor(rawImage, kShown);
  } else {
    setColor(rawImage, kClear);
    setSpinner(0.35f, true);
  }
  // Asked for in both cases, since PrepareVideo only prepares and does not start playback itself.
  if (player) player->play();
}

void StreamVideo::HideCrossPromotionVideoPopupUI(bool isGameOverHappened) {
  setPopupParts(false);
  setSpinner(0, false);
  // After a game over no new video is requested, so the stored index does not move.
  if (!isGameOverHappened) RequestCrossPromotionVideo();
}

void StreamVideo::VideoAdWatchClosedWithoutReward() {
  SettingsStore& prefs = world().prefs();
  // Undoes the advance made by the request, so the same video comes up again, provided this runs
  // before another request. If video 1 was prepared, the index stands at 2 and goes back to 1. It
  // may drop to -1, which nextVideoTurn wraps to the last video.
  prefs.setInt(keys::NextGameIndex, prefs.getInt(keys::NextGameIndex) - 1);
}

void StreamVideo::RequestCrossPromotionVideo() {
  if (InternetStatus()) {
    CrossPromotionAds* promotion = CrossPromotionAds::instance.get();
    if (!promotion) return;
    std::error_code ec;
    // The error code form does not throw; a file that is missing or cannot be queried counts as
    // absent and leads to the default video.
    if (std::filesystem::is_regular_file(promotion->jsonPath, ec)) {
      std::string error;
      const auto bytes = readWholeFile(promotion->jsonPath, kCatalogueBytes, error);
      if (!bytes || bytes->empty()) return;
      // The view reads straight from `bytes`, which must live through the parse; the catalogue
      // keeps its own copies of the strings.
      const auto catalogue =
          parsePromotionCatalogue(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
      if (!catalogue) {
        world().log().engine("promotion catalogue: the cached copy is unusable: " + error);
        return;
      }
      promotion->noteCatalogueProblems(*catalogue);
      SettingsStore& prefs = world().prefs();
      const int count = static_cast<int>(catalogue->videos.size());
      const std::optional<VideoTurn> turn = nextVideoTurn(prefs.getInt(keys::NextGameIndex), count);
      if (!turn) return;
      const PromotionVideo& video = catalogue->videos[static_cast<size_t>(turn->index)];
      // Stored when the video is chosen, not when it is watched, so a prepared video uses up its
      // turn even if the popup never opens. With three videos and a stored 3, video 0 is taken and
      // 1 is stored.
      prefs.setInt(keys::NextGameIndex, turn->next);
      (void)GameInstalled(video.packageId);
      if (Text* title = GameTitle.get()) title->text = video.title;
      bindStoreLink(video.packageId);
      startRoutine(PrepareVideo(video.url));
      return;
    }
  }
  ShowDefault();
}

void StreamVideo::ShowDefault() {
  if (Text* title = GameTitle.get()) title->text = DefaultTitle;
  bindStoreLink(DefaultPackage);
  // An empty address is the signal to PrepareVideo to play the built-in clip.
  startRoutine(PrepareVideo(std::string()));
}

void StreamVideo::bindStoreLink(const std::string& package) {
  shownPackage_ = package;
  Button* button = VideoPromoButton.get();
  if (!button) return;
  // The previous link goes first; otherwise handlers would pile up and one tap would also open the
  // store pages of earlier videos.
  if (storeLink_) button->onClick.remove(storeLink_);
  auto self = ref(*this);
  storeLink_ = button->onClick.add([self, package] {
    if (StreamVideo* live = self.get()) live->OnClick(package);
  });
}

// The address is taken by value because the routine goes on over several frames, after the
// catalogue it came from is gone.
Routine StreamVideo::PrepareVideo(std::string url) {
  VideoPlayer* player = videoPlayer.get();
  if (!player) co_return;
  player->playOnAwake = false;
  player->isLooping = true;
  player->aspectRatio = VideoAspectRatio::FitInside;
  // The video is silent by two settings: its track 0 is muted and no audio output is chosen.
  player->setDirectAudioMute(0, true);
  player->audioOutputMode = VideoAudioOutputMode::None;
  convertAtShownSize(*player);
  if (!url.empty()) {
    player->source = VideoSource::Url;
    player->url = url;
  } else {
    player->source = VideoSource::VideoClip;
    player->clip = DefaultVideoToPlay;
  }
  // Source, size and playback settings are all in place before this call. Readiness is then polled
  // once a frame, so the game keeps running meanwhile.
  player->prepare();
  while (videoPlayer.get() && !videoPlayer->isPrepared()) co_await nextFrame();
  // Looked up again because the player may have been destroyed during the wait, which also ends
  // the loop; the earlier pointer must not be used after it.
  player = videoPlayer.get();
  if (!player) co_return;
  world().log().debug("Done Preparing Video");
  // This runs whether or not the popup is open. While it is closed the picture's object is
  // inactive, so nothing appears until the popup is shown.
  setColor(rawImage, kShown);
  setSpinner(0, false);
  if (RawImage* screen = rawImage.get()) screen->texture = player->texture();
}

// The frames are converted at the size the picture is shown on the screen, so that each of their
// pixels lands on one of the screen's and the renderer shows it as it is, instead of blending
// neighbouring pixels of a picture of another size on every frame. Where the picture's place is
// not known, the size the scene set up stays.
void StreamVideo::convertAtShownSize(VideoPlayer& player) {
  RawImage* screen = rawImage.get();
  const RectTransform* place = screen ? screen->object().get<RectTransform>() : nullptr;
  const std::optional<Rect> shown = place ? place->screenRect() : std::nullopt;
  // A place that is unknown, not finite or under two pixels on a side, such as a collapsed layout,
  // leaves the player's target size alone.
  if (!shown || !shown->finite() || !(shown->width >= 2 && shown->height >= 2)) return;
  // Rounded to the nearest whole pixel: a place of 639.6 by 360.2 gives 640 by 360.
  player.targetWidth = static_cast<int>(std::lround(shown->width));
  player.targetHeight = static_cast<int>(std::lround(shown->height));
}

void StreamVideo::OnClick(const std::string& pckgName) {
  // The id may come from the catalogue, the scene's default or a direct call through visit, so it
  // is checked here, where all of them meet.
  if (!validPackageId(pckgName)) {
    world().log().engine("promotion video: no store page for \"" + pckgName + "\"");
    return;
  }
  if (UrlOpener* opener = world().system<UrlOpener>()) opener->open(storeAddress(pckgName));
}

void StreamVideo::visit(FieldVisitor& v) {
  v.field("rawImage", rawImage);
  v.field("videoPlayer", videoPlayer);
  v.field("DefaultVideoToPlay", DefaultVideoToPlay);
  v.field("VideoPromoButton", VideoPromoButton);
  v.field("NoThanks", NoThanks);
  v.field("WatchNow", WatchNow);
  v.field("GameTitle", GameTitle);
  v.field("DefaultTitle", DefaultTitle);
  v.field("DefaultPackage", DefaultPackage);
  v.field("WatchVideoPanelImage", WatchVideoPanelImage);
  v.field("WatchVideoPopupImage", WatchVideoPopupImage);
  v.field("MaskImage", MaskImage);
  v.field("LoadingIndicatorImage", LoadingIndicatorImage);
  // Read only, because the click handler holds its own copy of the package id: changing this text
  // would not change the page that opens.
  v.readOnly("shownPackage", [this] { return shownPackage_; });
  v.operation("PlayCrossPromotionVideo", [this] { PlayCrossPromotionVideo(); });
  v.operation("ShowCrossPromotionVideoPopupUI", [this] { ShowCrossPromotionVideoPopupUI(); });
  v.operation("HideCrossPromotionVideoPopupUI", [this](bool over) { HideCrossPromotionVideoPopupUI(over); });
  v.operation("VideoAdWatchClosedWithoutReward", [this] { VideoAdWatchClosedWithoutReward(); });
  v.operation("GameInstalled", [this](std::string id) { return GameInstalled(id); });
  v.operation("InternetStatus", [this] { return InternetStatus(); });
  v.operation("RequestCrossPromotionVideo", [this] { RequestCrossPromotionVideo(); });
  v.operation("ShowDefault", [this] { ShowDefault(); });
  v.operation("OnClick", [this](std::string id) { OnClick(id); });
}

}  // namespace ds
