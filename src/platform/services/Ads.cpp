/*
 * Runs the life of interstitials and of the one rewarded video. Calls on an ad object are passed
 * to AdNetwork, which tests the flags in the shared AdState, changes them and then calls beginLoad
 * or beginShow in the implementation. The implementation answers through finishLoad, opened,
 * closed and leftApplication, which only queue events. onEvents takes that queue at a frame's
 * start and deliver finds the handler for each event. An ad so goes from pending to loaded to
 * showing to idle, and may then load again unless it was destroyed.
 */
#include "platform/services/Ads.h"

#include <algorithm>
#include <cctype>

namespace ds {

bool isAdUnitId(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  // The length must be 11 + 16 + 1 + 10 = 38 characters. Testing it first leaves exactly 27
  // characters in rest, so that index 16 is where the slash belongs.
  if (id.size() != kPrefix.size() + 16 + 1 + 10 || id.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view rest = id.substr(kPrefix.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // The cast matters: isdigit is undefined for a negative char, which a byte outside ASCII can
    // be.
    const bool digit = std::isdigit(static_cast<unsigned char>(rest[i])) != 0;
    if (i == 16 ? rest[i] != '/' : !digit) return false;
  }
  return true;
}

namespace {

// The empty test is needed because all_of is true for an empty range. isgraph refuses spaces and
// control characters.
bool isPlainId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isgraph(c) != 0; });
}

}  // namespace

// --- the ad objects -------------------------------------------------------------------------------

InterstitialAd::~InterstitialAd() { network_.requestDestroy(*this); }

void InterstitialAd::loadAd(const AdRequest&) { network_.requestLoad(state_); }

void InterstitialAd::show() { network_.requestShow(state_); }

// The destructor makes the same request later. By then the entry's pointer is null, so the second
// request matches nothing and changes nothing.
void InterstitialAd::destroy() { network_.requestDestroy(*this); }

RewardedVideoAd::RewardedVideoAd(AdNetwork& network) : network_(network), state_(std::make_shared<AdState>()) {
  state_->kind = AdState::Kind::Rewarded;
}

// The guard repeats part of requestLoad's because the unit is overwritten before that call.
// Without it, asking for unit B while A is loading would relabel A's state as B.
void RewardedVideoAd::loadAd(const AdRequest&, const std::string& unitId) {
  if (state_->pending || state_->loaded || state_->showing) return;
  state_->unit = unitId;
  state_->validUnit = isAdUnitId(unitId);
  network_.requestLoad(state_);
}

void RewardedVideoAd::show() { network_.requestShow(state_); }

// Events already queued still come up for delivery but find empty handlers. The ad's state is
// untouched, so a load under way or a video on screen goes on.
void RewardedVideoAd::clearHandlers() {
  OnAdLoaded = nullptr;
  OnAdFailedToLoad = nullptr;
  OnAdOpening = nullptr;
  OnAdStarted = nullptr;
  OnAdRewarded = nullptr;
  OnAdClosed = nullptr;
  OnAdLeavingApplication = nullptr;
}

// --- the network ----------------------------------------------------------------------------------

AdNetwork::AdNetwork(Log& log) : log_(log), rewarded_(new RewardedVideoAd(*this)) {}

AdNetwork::~AdNetwork() {
  // Ads still held by their owners outlive the network only in a torn-down world: cut them loose.
  for (Entry& e : interstitials_)
    if (e.ad) e.state->destroyed = true;
}

// A refused id returns before the assignment, so appId_ keeps whatever it held.
void AdNetwork::initialize(const std::string& applicationId) {
  if (!isPlainId(applicationId)) {
    log_.engine("ads: the advertising application id \"" + applicationId + "\" is not usable; the network is not initialised");
    return;
  }
  appId_ = applicationId;
}

// The network shares the state but keeps only a raw pointer to the ad, so the caller's shared_ptr
// alone decides how long the ad lives. A malformed unit still yields an ad object; it is refused
// when a load is asked for.
std::shared_ptr<InterstitialAd> AdNetwork::createInterstitial(const std::string& unitId) {
  auto state = std::make_shared<AdState>();
  state->kind = AdState::Kind::Interstitial;
  state->unit = unitId;
  state->validUnit = isAdUnitId(unitId);
  // The constructor is private, which make_shared could not reach; this friend can call it through
  // new.
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(*this, state));
  interstitials_.push_back({state, ad.get()});
  return ad;
}

void AdNetwork::setApplicationMuted(bool muted) {
  muted_ = muted;
  ++muteCalls_;
}

std::vector<std::shared_ptr<const AdState>> AdNetwork::interstitials() const {
  std::vector<std::shared_ptr<const AdState>> out;
  for (const Entry& e : interstitials_) out.push_back(e.state);
  return out;
}

bool AdNetwork::anyShowing() const {
  if (rewarded_->state_->showing) return true;
  return std::any_of(interstitials_.begin(), interstitials_.end(), [](const Entry& e) { return e.state->showing; });
}

void AdNetwork::requestLoad(const std::shared_ptr<AdState>& ad) {
  if (ad->destroyed || ad->pending || ad->loaded || ad->showing) return;
  if (!ad->validUnit) {
    log_.engine("ads: the ad-unit id \"" + ad->unit + "\" is not of the form ca-app-pub-<16 digits>/<10 digits>; that ad stays idle");
    return;
  }
  // Set before beginLoad because an implementation may settle the load inside that call, and
  // finishLoad ignores an ad that is not pending.
  ad->pending = true;
  beginLoad(ad);
}

void AdNetwork::requestShow(const std::shared_ptr<AdState>& ad) {
  if (ad->destroyed || !ad->loaded || ad->showing) return;
  // The flags change before beginShow, so an implementation that closes the ad inside that call is
  // heard: closed ignores an ad that is not showing.
  ad->loaded = false;
  ad->showing = true;
  ++ad->shows;
  beginShow(ad);
}

// Finds the entry by the ad's address and keeps it in the list with a null pointer, so
// interstitials() can still report its state.
void AdNetwork::requestDestroy(InterstitialAd& ad) {
  for (Entry& e : interstitials_) {
    if (e.ad != &ad) continue;
    // Remembered here because the next lines clear the flag that decides whether dropShown is
    // called.
    const bool wasShowing = e.state->showing;
    e.state->destroyed = true;
    // With these cleared, a late finishLoad or closed from the implementation returns without
    // queuing anything.
    e.state->pending = e.state->loaded = e.state->showing = false;
    if (wasShowing) dropShown(e.state);
    e.ad = nullptr;
    return;
  }
}

void AdNetwork::finishLoad(const std::shared_ptr<AdState>& ad, bool ok, const std::string& message) {
  // Only the first answer to a load counts; a repeated one, or one for an ad destroyed meanwhile,
  // is ignored.
  if (!ad->pending) return;
  ad->pending = false;
  ad->loaded = ok;
  post(ad, ok ? Event::Loaded : Event::Failed, message);
}

// A rewarded video gets two events, Opening and then Started; an interstitial gets Opening alone.
void AdNetwork::opened(const std::shared_ptr<AdState>& ad) {
  post(ad, Event::Opening);
  if (ad->kind == AdState::Kind::Rewarded) post(ad, Event::Started);
}

// The reward is queued ahead of Closed, so a handler knows of the payout when the close arrives.
// Without a reward only Closed is sent, and a reward given for an interstitial is ignored.
void AdNetwork::closed(const std::shared_ptr<AdState>& ad, const std::optional<AdReward>& reward) {
  if (!ad->showing) return;
  ad->showing = false;
  if (reward && ad->kind == AdState::Kind::Rewarded) post(ad, Event::Rewarded, {}, *reward);
  post(ad, Event::Closed);
}

void AdNetwork::leftApplication(const std::shared_ptr<AdState>& ad) { post(ad, Event::LeftApplication); }

void AdNetwork::post(const std::shared_ptr<AdState>& ad, Event event, std::string message, AdReward reward) {
  queue_.push_back({ad, event, std::move(message), std::move(reward)});
}

// Only what was sent before this frame: a handler that loads again (and a network that answers at
// once) is heard in the next frame, not in a loop within this one.
void AdNetwork::onEvents(World&) {
  std::deque<Queued> due;
  due.swap(queue_);
  for (const Queued& q : due) deliver(q);
}

// The destroyed flag is tested at delivery, not when queuing, so an ad destroyed by an earlier
// handler in the same batch hears none of its remaining events.
void AdNetwork::deliver(const Queued& q) {
  const std::shared_ptr<AdState> state = q.ad.lock();
  if (!state || state->destroyed) return;
  // Handlers are copied before they run: a handler may release its own ad.
  if (state->kind == AdState::Kind::Rewarded) {
    RewardedVideoAd& r = *rewarded_;
    switch (q.event) {
      case Event::Loaded: if (auto h = r.OnAdLoaded) h(); break;
      case Event::Failed: if (auto h = r.OnAdFailedToLoad) h(q.message); break;
      case Event::Opening: if (auto h = r.OnAdOpening) h(); break;
      case Event::Started: if (auto h = r.OnAdStarted) h(); break;
      case Event::Rewarded: if (auto h = r.OnAdRewarded) h(q.reward); break;
      case Event::Closed: if (auto h = r.OnAdClosed) h(); break;
      case Event::LeftApplication: if (auto h = r.OnAdLeavingApplication) h(); break;
    }
    return;
  }
  // Looked up afresh for each event, since a handler may create or release interstitials and so
  // change the list or its pointers.
  const auto it = std::find_if(interstitials_.begin(), interstitials_.end(),
                               [&](const Entry& e) { return e.state == state && e.ad; });
  if (it == interstitials_.end()) return;
  InterstitialAd& ad = *it->ad;
  switch (q.event) {
    case Event::Loaded: if (auto h = ad.OnAdLoaded) h(); break;
    case Event::Failed: if (auto h = ad.OnAdFailedToLoad) h(q.message); break;
    case Event::Opening: if (auto h = ad.OnAdOpening) h(); break;
    case Event::Closed: if (auto h = ad.OnAdClosed) h(); break;
    case Event::LeftApplication: if (auto h = ad.OnAdLeavingApplication) h(); break;
    case Event::Started:
    case Event::Rewarded: break;  // a rewarded video's events only
  }
}

}  // namespace ds
