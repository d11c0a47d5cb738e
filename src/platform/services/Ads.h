// The advertising network: interstitials, the one shared rewarded video and the application's mute
// switch. One interface; the app plugs in one network per run (house ads of our own on the
// desktop, a fake that the driver scripts, or none).
//
//   std::shared_ptr<InterstitialAd> ad = ads.createInterstitial(unitId);
//   ad->OnAdLoaded = [handle = ref(*this)] { if (auto* me = handle.get()) me->HandleOnAdLoaded(); };
//   ad->loadAd(AdRequest{});
//
// Everything the network reports reaches the handlers on the game thread, in the events stage at
// the start of a frame, in the order the network sent it: a reward and the close that follows it
// arrive together in one frame, reward first, as phones deliver them. An ad object dropped by its
// owner (or destroyed) hears nothing more.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace ds {

// A plain ad request: no keywords, test devices or other targeting.
struct AdRequest {};

// What a rewarded video pays out, as the network reports it.
struct AdReward {
  std::string type;
  double amount = 0;
};

// Whether `id` has the form of an ad-unit id: "ca-app-pub-", 16 digits, "/", 10 digits.
bool isAdUnitId(std::string_view id);

// Where one ad stands; the network keeps it for the driver after its owner let the ad go.
struct AdState {
  enum class Kind { Interstitial, Rewarded };
  Kind kind = Kind::Interstitial;
  std::string unit;        // the ad unit of the last load asked for
  bool validUnit = false;  // the unit had the right form; a bad one leaves the ad idle
  bool pending = false;    // a load is under way
  bool loaded = false;     // a load succeeded and the ad has not been shown since
  bool showing = false;    // on screen, until it closes
  bool destroyed = false;  // released: it loads and shows nothing more and hears nothing
  int shows = 0;           // times it went on screen
};

class AdNetwork;

// One interstitial, made for one ad unit.
class InterstitialAd {
 public:
  ~InterstitialAd();  // an ad dropped by its owner counts as destroyed
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  const std::string& unitId() const { return state_->unit; }
  // Starts a load; nothing while one is under way, while the ad is loaded or on screen, or after
  // it was destroyed. A unit id of the wrong form is logged and the ad stays idle.
  void loadAd(const AdRequest& request);
  bool isLoaded() const { return state_->loaded && !state_->destroyed; }
  // Puts the loaded ad on screen; it is no longer loaded (each load serves one show). Nothing
  // when it is not loaded.
  void show();
  // Releases the ad: an ad on screen goes away without a close event; no event reaches it again.
  void destroy();
  const AdState& state() const { return *state_; }

 private:
  friend class AdNetwork;
  InterstitialAd(AdNetwork& network, std::shared_ptr<AdState> state) : network_(network), state_(std::move(state)) {}
  AdNetwork& network_;
  std::shared_ptr<AdState> state_;
};

// The network's one rewarded-video object, shared by everyone who asks for it.
class RewardedVideoAd {
 public:
  RewardedVideoAd(const RewardedVideoAd&) = delete;
  RewardedVideoAd& operator=(const RewardedVideoAd&) = delete;

  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdStarted;
  std::function<void(const AdReward& reward)> OnAdRewarded;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  // Starts a load for the ad unit; nothing while one is under way, while a video is loaded or on
  // screen. A unit id of the wrong form is logged and nothing happens.
  void loadAd(const AdRequest& request, const std::string& unitId);
  bool isLoaded() const { return state_->loaded; }
  // Puts the loaded video on screen; it is no longer loaded. Nothing when none is loaded.
  void show();
  // Drops every handler (an owner that goes away).
  void clearHandlers();
  const AdState& state() const { return *state_; }

 private:
  friend class AdNetwork;
  explicit RewardedVideoAd(AdNetwork& network);
  AdNetwork& network_;
  std::shared_ptr<AdState> state_;
};

class AdNetwork : public WorldSystem {
 public:
  explicit AdNetwork(Log& log);
  ~AdNetwork() override;

  // Starts the network for the application's advertising id. An empty id (or one with spaces or
  // control characters) is logged and the network stays uninitialised; ads still work as the
  // network allows.
  void initialize(const std::string& applicationId);
  const std::optional<std::string>& initialised() const { return appId_; }

  // A new interstitial for the ad unit, owned by the caller.
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId);
  // The one shared rewarded-video object.
  RewardedVideoAd& rewardedVideo() { return *rewarded_; }

  // Tells the network that the application's sound is off (true) or on (false), so that its ads
  // play silent with the game.
  void setApplicationMuted(bool muted);
  std::optional<bool> muted() const { return muted_; }
  int muteCalls() const { return muteCalls_; }

  // Every interstitial made this run, destroyed ones included, oldest first.
  std::vector<std::shared_ptr<const AdState>> interstitials() const;
  // Any ad on screen now.
  bool anyShowing() const;

  // The queued events are handed to their handlers here, in order.
  void onEvents(World& world) override;

  // What this network is, for the driver: "house", "fake" or "none".
  virtual const char* name() const = 0;

 protected:
  // Implementations: a load was asked for (settle it with finishLoad, now or later), and a
  // loaded ad went on screen (report it with opened, end it with closed).
  virtual void beginLoad(const std::shared_ptr<AdState>& ad) = 0;
  virtual void beginShow(const std::shared_ptr<AdState>& ad) = 0;
  // An ad left the screen without a close event (its owner destroyed it).
  virtual void dropShown(const std::shared_ptr<AdState>& /*ad*/) {}

  void finishLoad(const std::shared_ptr<AdState>& ad, bool ok, const std::string& message = {});
  void opened(const std::shared_ptr<AdState>& ad);
  void closed(const std::shared_ptr<AdState>& ad, const std::optional<AdReward>& reward);
  void leftApplication(const std::shared_ptr<AdState>& ad);
  const std::shared_ptr<AdState>& rewardedState() const { return rewarded_->state_; }
  Log& log() { return log_; }

 private:
  friend class InterstitialAd;
  friend class RewardedVideoAd;
  enum class Event { Loaded, Failed, Opening, Started, Rewarded, Closed, LeftApplication };
  struct Queued {
    std::weak_ptr<AdState> ad;
    Event event;
    std::string message;
    AdReward reward;
  };
  struct Entry {
    std::shared_ptr<AdState> state;
    InterstitialAd* ad;  // null once its owner let it go
  };

  void requestLoad(const std::shared_ptr<AdState>& ad);
  void requestShow(const std::shared_ptr<AdState>& ad);
  void requestDestroy(InterstitialAd& ad);
  void post(const std::shared_ptr<AdState>& ad, Event event, std::string message = {}, AdReward reward = {});
  void deliver(const Queued& q);

  Log& log_;
  std::optional<std::string> appId_;
  std::optional<bool> muted_;
  int muteCalls_ = 0;
  std::vector<Entry> interstitials_;
  std::unique_ptr<RewardedVideoAd> rewarded_;
  std::deque<Queued> queue_;
};

}  // namespace ds
