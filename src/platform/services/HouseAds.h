// House ads: the desktop's ad network of our own, filled with the cross-promotion of our other
// games. An interstitial is a full-screen card for one game of the cached catalogue (its icon from
// the cached icon bundle, its title, a control that opens its store page, and a close control that
// appears after 3 s); it loads only when the catalogue and bundle are cached and hold at least one
// game with an icon. The rewarded video plays one of the catalogue's promotion videos (the
// built-in clip offline or with nothing cached) full screen under a 15 s countdown; the reward
// comes only when the countdown has run out, and a video closed early pays nothing.
//
// While an ad is on screen the game is in the background for the player, as on a phone: once the
// ad's opening has been heard the application loses focus and pauses; when the player closes it
// the application resumes and regains focus, and only then hears the close (a reward first). The
// ad draws over every canvas and toast and takes every tap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/services/Ads.h"

namespace ds {

class Text;
class VideoPlayer;

// One promoted game of the cached catalogue.
struct PromotedGame {
  std::string package;  // its store package id
  std::string title;
  std::string icon;     // the icon key: the third part of the package id
};

// What the cache holds for house ads: the games with an icon in the bundle, and the addresses of
// the promotion videos. Anything missing or malformed reads as nothing, with the reason.
struct PromotionCache {
  std::vector<PromotedGame> games;
  std::vector<std::string> videos;
  std::string error;  // why there are no games, when there are none
};
// The cached catalogue and icon bundle under `dataDir`/Resources; without `games`, only the
// catalogue's videos (the bundle is not read).
PromotionCache readPromotionCache(const std::filesystem::path& dataDir, bool games = true);

class HouseAdNetwork final : public AdNetwork {
 public:
  static constexpr double kCloseDelay = 3;     // real seconds before an interstitial can be closed
  static constexpr double kCountdown = 15;     // real seconds of video before the reward is earned
  static constexpr int kSortingOrder = 32500;  // above every canvas of the game and the toasts

  // `defaultClip`: the built-in promotion clip, played offline or when no video is cached.
  HouseAdNetwork(World& world, Log& log, std::filesystem::path defaultClip);
  const char* name() const override { return "house"; }

  void onEvents(World& world) override;
  void afterFrame(World& world) override;

 protected:
  void beginLoad(const std::shared_ptr<AdState>& ad) override;
  void beginShow(const std::shared_ptr<AdState>& ad) override;
  void dropShown(const std::shared_ptr<AdState>& ad) override;

 private:
  struct Prepared {  // what a load found for its show
    PromotedGame game;
    std::string video;  // a promotion video's address; empty: the built-in clip
  };
  struct OnScreen {
    std::shared_ptr<AdState> ad;
    Ref<SceneObject> overlay;
    Ref<SceneObject> closeControl;
    Ref<Text> countdown;
    Ref<VideoPlayer> player;
    double since = 0;          // real time it went on screen
    bool leaveSent = false;    // the application was told it lost focus and paused
    bool earned = false;       // the countdown ran out
    bool closing = false;      // the player closed it; the close is heard next frame
    bool openingInThisPass = false;  // its opening is among the events being handed over
    int64_t closedInFrame = 0;
  };

  void buildInterstitial(OnScreen& shown, const Prepared& p);
  void buildVideo(OnScreen& shown, const Prepared& p);
  SceneObject& buildOverlay(const char* name, Color backdrop);
  SceneObject& buildCloseControl(SceneObject& overlay, const std::shared_ptr<AdState>& ad);
  void closeByPlayer(const std::shared_ptr<AdState>& ad);
  void openStorePage(const std::shared_ptr<AdState>& ad, const std::string& package);
  OnScreen* find(const AdState* ad);

  World& world_;
  std::filesystem::path defaultClip_;
  std::map<const AdState*, Prepared> prepared_;
  std::vector<OnScreen> onScreen_;
  size_t nextGame_ = 0;
  size_t nextVideo_ = 0;
};

}  // namespace ds
