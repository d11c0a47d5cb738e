/*
 * Shows the game's own promotions as ads: a card for another game as the interstitial, a looping
 * video with a countdown as the rewarded ad. A load picks its content from the cached catalogue
 * and parks it in prepared_; the show takes it out, builds an overlay and adds an entry to
 * onScreen_. From then on afterFrame moves the timers, the buttons mark the entry as closing, and
 * onEvents reports the close in a later frame. Pause and focus notices are kept in pairs through
 * leaveSent, whichever way the ad ends.
 */
#include "platform/services/HouseAds.h"

#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/media/FileCache.h"
#include "platform/media/IconBundle.h"
#include "platform/media/UrlOpener.h"
#include "platform/media/VideoPlayer.h"
#include "platform/net/Net.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

namespace {

constexpr size_t kMaxCatalogueBytes = 1u << 20;

// The "name" of entry i of a list of {"name": ...} objects, or empty.
std::string nameAt(const nlohmann::json& catalogue, const char* list, size_t i) {
  // A missing list, an index past its end or an entry of another shape all give an empty string,
  // so callers need no checks of their own.
  const auto it = catalogue.find(list);
  if (it == catalogue.end() || !it->is_array() || i >= it->size()) return {};
  const nlohmann::json& entry = (*it)[i];
  if (!entry.is_object()) return {};
  const auto name = entry.find("name");
  return name != entry.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// A missing or mistyped list counts as empty, so the loops over it do not run.
size_t sizeOf(const nlohmann::json& catalogue, const char* list) {
  const auto it = catalogue.find(list);
  return it != catalogue.end() && it->is_array() ? it->size() : 0;
}

// The third part of a package id split at its dots; empty when it has fewer than three.
std::string iconKey(const std::string& package) {
  // For "com.studio.game.free" the loop moves start past "com." to 4 and past "studio." to 11; the
  // next dot is at 15, so the key is "game". "com.studio" has no second dot and gives an empty
  // key.
  size_t start = 0;
  for (int part = 0; part < 2; ++part) {
    const size_t dot = package.find('.', start);
    if (dot == std::string::npos) return {};
    start = dot + 1;
  }
  const size_t end = package.find('.', start);
  return package.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Text& label(SceneObject& parent, const char* name, const std::string& text, int size, Vec2 anchor, Vec2 at, Vec2 box,
            Color color, FontStyle style = FontStyle::Normal) {
  SceneObject& o = parent.createChild(name);
  o.add<RectTransform>().pin(anchor, at, box);
  Text& t = o.add<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.fontStyle = style;
  t.alignment = TextAlignment::MiddleCenter;
  // Text lets taps through, so a label on a button does not block the button below it.
  t.raycastTarget = false;
  return t;
}

// Unlike a label, a plate keeps the image's own tap setting; callers turn it off where the plate
// is only decoration.
Image& plate(SceneObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 box, Color color, float radius) {
  SceneObject& o = parent.createChild(name);
  o.add<RectTransform>().pin(anchor, at, box);
  Image& image = o.add<Image>();
  image.color = color;
  image.cornerRadius = radius;
  return image;
}

// Anchors are fractions of the parent with y pointing up, so offsets from the top corners need a
// negative y to stay on screen.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};

}  // namespace

// Reads as much as the files allow and explains a shortfall in `error`. Videos come first and do
// not depend on the icon bundle, so they remain usable when the bundle is missing. With `games`
// false the bundle is not opened at all.
PromotionCache readPromotionCache(const std::filesystem::path& dataDir, bool games) {
  PromotionCache cache;
  const std::filesystem::path folder = dataDir / "Resources";
  std::string error;
  const auto bytes = readWholeFile(folder / "crosspromotion.json", kMaxCatalogueBytes, error);
  if (!bytes) {
    cache.error = "no cached catalogue (" + error + ")";
    return cache;
  }
  const nlohmann::json catalogue = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!catalogue.is_object()) {
    cache.error = "the cached catalogue is not a JSON object";
    return cache;
  }
  for (size_t i = 0; i < sizeOf(catalogue, "VideoURL"); ++i)
    if (std::string url = nameAt(catalogue, "VideoURL", i); !url.empty()) cache.videos.push_back(std::move(url));
  if (!games) return cache;

  const auto bundle = IconBundle::fromFile(folder / (std::string("crosspromotionbundle") + kIconBundleExtension), error);
  if (!bundle) {
    cache.error = "no usable cached icon bundle (" + error + ")";
    return cache;
  }
  // The two package lists are matched by index. A game without a title stays in with an empty one,
  // but a game whose icon is not in the bundle is left out, since the card is built around the
  // icon.
  for (size_t i = 0; i < sizeOf(catalogue, "PackagesURL"); ++i) {
    PromotedGame game{nameAt(catalogue, "PackagesURL", i), nameAt(catalogue, "PackagesNAME", i), {}};
    game.icon = iconKey(game.package);
    if (game.icon.empty() || !bundle->contains(game.icon)) continue;
    cache.games.push_back(std::move(game));
  }
  if (cache.games.empty()) cache.error = "no game of the cached catalogue has an icon in the bundle";
  return cache;
}

HouseAdNetwork::HouseAdNetwork(World& world, Log& log, std::filesystem::path defaultClip)
    : AdNetwork(log), world_(world), defaultClip_(std::move(defaultClip)) {}

// --- loads ----------------------------------------------------------------------------------------

void HouseAdNetwork::beginLoad(const std::shared_ptr<AdState>& ad) {
  // The cache is read again for every load, so a catalogue replaced on disk counts from the next
  // load on.
  const PromotionCache cache = readPromotionCache(world_.dataDir, ad->kind == AdState::Kind::Interstitial);
  Prepared p;
  if (ad->kind == AdState::Kind::Interstitial) {
    if (cache.games.empty()) {
      finishLoad(ad, false, "no house ad to show: " + cache.error);
      return;
    }
    // The counter goes round the list: with three games, successive loads take 0, 1, 2 and 0
    // again. The check for an empty list above also keeps the remainder from dividing by zero.
    p.game = cache.games[nextGame_++ % cache.games.size()];
  } else {
    const Net* net = world_.system<Net>();
    // A promotion video is streamed from its address, so it is chosen only while the network is
    // reachable. Otherwise p.video stays empty, which buildVideo reads as the built-in clip.
    if (net && net->internetReachable() && !cache.videos.empty()) {
      p.video = cache.videos[nextVideo_++ % cache.videos.size()];
    } else {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(defaultClip_, ec)) {
        finishLoad(ad, false, "no promotion video: none cached or online, and no built-in clip at " + defaultClip_.string());
        return;
      }
    }
  }
  // Stored before the load is reported as done, so beginShow finds the choice under the same ad.
  prepared_[ad.get()] = std::move(p);
  finishLoad(ad, true);
}

// --- on screen ------------------------------------------------------------------------------------

void HouseAdNetwork::beginShow(const std::shared_ptr<AdState>& ad) {
  // Copied out before the entry is erased, because the builders still need it.
  const Prepared p = prepared_[ad.get()];
  prepared_.erase(ad.get());
  OnScreen shown;
  shown.ad = ad;
  // The close button's delay and the reward countdown are both measured from this moment.
  shown.since = world_.clock().realTime();
  if (ad->kind == AdState::Kind::Interstitial) {
    buildInterstitial(shown, p);
  } else {
    buildVideo(shown, p);
  }
  // The entry must be in the list before the opening is announced: onEvents goes through onScreen_
  // to send the game to the background.
  onScreen_.push_back(std::move(shown));
  opened(ad);
}

SceneObject& HouseAdNetwork::buildOverlay(const char* name, Color backdrop) {
  SceneObject& o = world_.createObject(name);
  o.add<Canvas>().sortingOrder = kSortingOrder;
  o.add<RectTransform>();
  SceneObject& back = o.createChild("Backdrop");
  back.add<RectTransform>().stretch();
  back.add<Image>().color = backdrop;  // takes every tap meant for the game below
  // The overlay has to outlive a scene change, because the ad stays open until it is closed or
  // dropped.
  world_.keepAcrossLoads(o);
  return o;
}

SceneObject& HouseAdNetwork::buildCloseControl(SceneObject& overlay, const std::shared_ptr<AdState>& ad) {
  Image& disc = plate(overlay, "CloseButton", kTopRight, {-64, -64}, {76, 76}, Color{0.1f, 0.1f, 0.12f, 0.85f}, 38);
  label(disc.object(), "Cross", "X", 38, kCentre, {0, 0}, {76, 76}, kWhite, FontStyle::Bold);
  // The button holds the ad weakly, so it does not keep the ad alive, and a tap after the ad has
  // gone does nothing.
  std::weak_ptr<AdState> which = ad;
  disc.object().add<Button>().onClick.add([this, which] {
    if (const auto a = which.lock()) closeByPlayer(a);
  });
  return disc.object();
}

// A card for one of our games: its icon, its title and the way to its store page.
void HouseAdNetwork::buildInterstitial(OnScreen& shown, const Prepared& p) {
  SceneObject& o = buildOverlay("HouseInterstitial", Color{0.03f, 0.09f, 0.18f, 1.0f});
  label(o, "AdMark", "Ad", 24, kTopLeft, {48, -40}, {60, 36}, Color{1, 0.85f, 0.3f, 1});
  Image& card = plate(o, "Card", kCentre, {0, 0}, {760, 540}, Color{0.94f, 0.96f, 0.99f, 1}, 30);
  card.raycastTarget = false;
  SceneObject& c = card.object();
  Image& icon = plate(c, "Icon", kCentre, {0, 105}, {250, 250}, kWhite, 0);
  std::string error;
  // The bundle is opened again here because the load kept only the icon's key. If the icon is
  // missing by now, the card still appears without it and the log says so.
  const auto bundle = IconBundle::fromFile(
      world_.dataDir / "Resources" / (std::string("crosspromotionbundle") + kIconBundleExtension), error);
  if (bundle) icon.sprite = bundle->sprite(p.game.icon);
  if (!icon.sprite) log().engine("ads: the icon \"" + p.game.icon + "\" did not decode: " + error);
  icon.preserveAspect = true;
  icon.raycastTarget = false;
  label(c, "Title", p.game.title, 46, kCentre, {0, -70}, {720, 64}, Color{0.08f, 0.12f, 0.2f, 1}, FontStyle::Bold);
  label(c, "Caption", "Free on the store", 26, kCentre, {0, -122}, {720, 40}, Color{0.3f, 0.35f, 0.45f, 1});
  Image& install = plate(c, "InstallButton", kCentre, {0, -200}, {340, 80}, Color{0.12f, 0.68f, 0.3f, 1}, 40);
  label(install.object(), "Label", "INSTALL", 34, kCentre, {0, 0}, {340, 80}, kWhite, FontStyle::Bold);
  std::weak_ptr<AdState> which = shown.ad;
  // The click handler needs its own copy, since `p` belongs to beginShow and is gone when the
  // player taps.
  const std::string package = p.game.package;
  install.object().add<Button>().onClick.add([this, which, package] {
    if (const auto a = which.lock()) openStorePage(a, package);
  });
  SceneObject& close = buildCloseControl(o, shown.ad);
  close.setActive(false);  // it appears after a moment
  shown.overlay = ref(o);
  shown.closeControl = ref(close);
}

// A promotion video over the whole screen, with the countdown to its reward.
void HouseAdNetwork::buildVideo(OnScreen& shown, const Prepared& p) {
  SceneObject& o = buildOverlay("HouseRewardedVideo", Color{0, 0, 0, 1});
  SceneObject& screen = o.createChild("Video");
  screen.add<RectTransform>().stretch();
  RawImage& picture = screen.add<RawImage>();
  picture.color = Color{0, 0, 0, 1};  // black until the first frame is in
  picture.raycastTarget = false;
  VideoPlayer& player = screen.add<VideoPlayer>();
  // Looping covers a clip that is shorter than the countdown.
  player.isLooping = true;
  player.audioOutputMode = VideoAudioOutputMode::None;
  player.aspectRatio = VideoAspectRatio::FitInside;
  player.targetWidth = 1280;
  player.targetHeight = 720;
  if (p.video.empty()) {
    player.source = VideoSource::VideoClip;
    player.clip = defaultClip_.string();
  } else {
    player.source = VideoSource::Url;
    player.url = p.video;
  }
  Image& pill = plate(o, "CountdownPlate", kTopLeft, {190, -64}, {300, 64}, Color{0.1f, 0.1f, 0.12f, 0.85f}, 32);
  pill.raycastTarget = false;
  Text& countdown = label(pill.object(), "Countdown", "", 28, kCentre, {0, 0}, {300, 64}, kWhite, FontStyle::Bold);
  // Unlike the interstitial's, this button is there from the start; closing before the countdown
  // has run out gives no reward.
  SceneObject& close = buildCloseControl(o, shown.ad);
  shown.overlay = ref(o);
  shown.closeControl = ref(close);
  shown.countdown = ref(countdown);
  shown.player = ref(player);
}

void HouseAdNetwork::afterFrame(World& world) {
  const double now = world.clock().realTime();
  for (OnScreen& s : onScreen_) {
    // A closing ad is frozen: its overlay is being destroyed, and time that passes after the tap
    // must not earn the reward.
    if (s.closing) continue;
    const double elapsed = now - s.since;
    if (s.ad->kind == AdState::Kind::Interstitial) {
      // The small tolerance keeps rounding in the clock from putting the button off by a frame.
      if (SceneObject* close = s.closeControl.get(); close && elapsed >= kCloseDelay - 1e-9) close->setActive(true);
      continue;
    }
    // Once set, the reward stays earned however long the ad remains open.
    if (elapsed >= kCountdown - 1e-9) s.earned = true;
    if (Text* t = s.countdown.get())
      t->text = s.earned ? "Reward earned" : "Reward in " + std::to_string(static_cast<int>(std::ceil(kCountdown - elapsed - 1e-9)));
    VideoPlayer* player = s.player.get();
    if (!player) continue;
    // A promotion video that will not play gives way to the built-in clip.
    if (player->source == VideoSource::Url && !player->error().empty()) {
      log().engine("ads: the promotion video did not play (" + player->error() + "); the built-in clip plays instead");
      // Changing the source also makes the test above false from now on, so the switch happens
      // once for each ad.
      player->source = VideoSource::VideoClip;
      player->clip = defaultClip_.string();
      player->play();
    }
    // The picture leaves its initial black only when the player has a texture, and takes the
    // current one again each frame.
    if (auto* picture = player->object().get<RawImage>(); picture && player->texture()) {
      picture->texture = player->texture();
      picture->color = Color{1, 1, 1, 1};
    }
  }
}

// The pointer goes into the vector and holds only until onScreen_ next grows or shrinks.
HouseAdNetwork::OnScreen* HouseAdNetwork::find(const AdState* ad) {
  for (OnScreen& s : onScreen_)
    if (s.ad.get() == ad) return &s;
  return nullptr;
}

// The ad goes from the screen now; the game comes back to the front first and hears the close
// (with the reward, when the countdown ran out) in the next frame's events.
void HouseAdNetwork::closeByPlayer(const std::shared_ptr<AdState>& ad) {
  OnScreen* s = find(ad.get());
  if (!s || s->closing) return;
  // The entry stays in the list, because onEvents still needs its ad and its `earned` mark. The
  // flag also makes a second tap do nothing.
  s->closing = true;
  s->closedInFrame = world_.clock().frame();
  // The game is brought back only if it was sent away; an ad closed before onEvents announced its
  // opening has nothing to undo.
  if (s->leaveSent) {
    world_.notifyPause(false);
    world_.notifyFocus(true);
  }
  if (SceneObject* overlay = s->overlay.get()) world_.destroy(*overlay);
}

void HouseAdNetwork::openStorePage(const std::shared_ptr<AdState>& ad, const std::string& package) {
  // The ad stays on screen behind the store page, and leaving the application is reported even
  // when there is no opener.
  if (auto* opener = world_.system<UrlOpener>()) opener->open("market://details?id=" + package);
  leftApplication(ad);
}

// Takes an ad off the screen without reporting a close or a reward. If the player had already
// closed it, the return to the game was sent then and is not repeated.
void HouseAdNetwork::dropShown(const std::shared_ptr<AdState>& ad) {
  OnScreen* s = find(ad.get());
  if (!s) return;
  if (s->leaveSent && !s->closing) {
    world_.notifyPause(false);
    world_.notifyFocus(true);
  }
  if (SceneObject* overlay = s->overlay.get()) world_.destroy(*overlay);
  // The index is worked out from the pointer into the vector; `s` must not be used after this.
  onScreen_.erase(onScreen_.begin() + (s - onScreen_.data()));
}

void HouseAdNetwork::onEvents(World& world) {
  // The order matters: finished closes are reported and removed, then the base class delivers its
  // events, and only then is the game sent to the background, so it hears of an opening before it
  // is paused.
  const int64_t frame = world.clock().frame();
  // Closes from an earlier frame: the application's return was delivered before this stage.
  for (OnScreen& s : onScreen_) {
    // Marked before the base class runs, so the last loop can pick out the ads that were already
    // waiting when this pass began.
    s.openingInThisPass = !s.leaveSent && !s.closing;
    // An ad closed in frame 100 is reported from frame 101 on, after the pause and focus notices
    // sent by closeByPlayer.
    if (s.closing && s.closedInFrame < frame)
      closed(s.ad, s.earned ? std::optional<AdReward>(AdReward{"reward", 1}) : std::nullopt);
  }
  // Uses the same test as the loop above, so exactly the entries just reported are removed.
  std::erase_if(onScreen_, [&](const OnScreen& s) { return s.closing && s.closedInFrame < frame; });
  AdNetwork::onEvents(world);
  // The openings just heard take the game to the background, as a phone's ad does.
  for (OnScreen& s : onScreen_) {
    if (!s.openingInThisPass || s.leaveSent || s.closing) continue;
    // Set once for each ad, and later the sign that a return is owed. The return undoes these two
    // notices in reverse order: pause first, then focus.
    s.leaveSent = true;
    world.notifyFocus(false);
    world.notifyPause(true);
  }
}

}  // namespace ds
