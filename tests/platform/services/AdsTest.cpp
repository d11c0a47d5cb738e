// The ad layer's promises, on the scripted network: the form of ad-unit ids, events handed over
// at the start of the next frame in the order they were sent, one show per load, and nothing more
// for an ad that was let go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/FakeAds.h"
#include "support/TestWorld.h"

namespace ds::test {
namespace {

// Well-formed: the fixed prefix, sixteen digits, a slash and ten digits. The cases below each
// break one part of this form.
const std::string kUnit = "ca-app-pub-1234567890123456/1234567890";

struct IdCase {
  const char* id;
  bool valid;
};

class AdUnitIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(AdUnitIds, OnlyThePublisherFormCounts) { EXPECT_EQ(isAdUnitId(GetParam().id), GetParam().valid) << GetParam().id; }

// One good id, then one digit too few in either part, a tilde for the slash, a letter among the
// digits, one digit too many, an empty id and a wrong first letter.
INSTANTIATE_TEST_SUITE_P(Forms, AdUnitIds,
                         ::testing::Values(IdCase{"ca-app-pub-1234567890123456/1234567890", true},
                                           IdCase{"ca-app-pub-123456789012345/1234567890", false},
                                           IdCase{"ca-app-pub-1234567890123456/123456789", false},
                                           IdCase{"ca-app-pub-1234567890123456~1234567890", false},
                                           IdCase{"ca-app-pub-12345678901234a6/1234567890", false},
                                           IdCase{"ca-app-pub-1234567890123456/12345678901", false},
                                           IdCase{"", false}, IdCase{"xa-app-pub-1234567890123456/1234567890", false}));

class AdsTest : public WorldTest {
 protected:
  // The world takes ownership of the network, so the fixture keeps a plain reference to it.
  AdsTest() : ads(world.addSystem(std::make_unique<FakeAdNetwork>(log))) {}
  FakeAdNetwork& ads;
  std::vector<std::string> heard;
};

TEST_F(AdsTest, EventsReachTheHandlersAtTheNextFrameInTheOrderSentRewardBeforeClose) {
  RewardedVideoAd& video = ads.rewardedVideo();
  video.OnAdLoaded = [this] { heard.push_back("loaded"); };
  video.OnAdOpening = [this] { heard.push_back("opening"); };
  video.OnAdStarted = [this] { heard.push_back("started"); };
  video.OnAdRewarded = [this](const AdReward&) { heard.push_back("rewarded"); };
  video.OnAdClosed = [this] { heard.push_back("closed"); };
  video.loadAd(AdRequest{}, kUnit);
  EXPECT_TRUE(video.state().pending);
  // An empty string means the call was accepted. The rewarded video is addressed as "rewarded", an
  // interstitial by its ad-unit id.
  EXPECT_EQ(ads.settle("rewarded", true, ""), "");
  // Settling queues the event; the handler runs in the frame that follows.
  EXPECT_TRUE(heard.empty());
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));
  video.show();
  EXPECT_FALSE(video.isLoaded()) << "a load serves one show";
  // The first show has already used up the load, before any frame has run, so this call must leave
  // the count at 1.
  video.show();
  EXPECT_EQ(video.state().shows, 1);
  frames(1);
  // One close is answered by two events, and the reward has to be heard first.
  EXPECT_EQ(ads.close("rewarded", true), "");
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
}

TEST_F(AdsTest, ABadAdUnitIsLoggedAndTheAdStaysIdle) {
  std::shared_ptr<InterstitialAd> ad = ads.createInterstitial("ca-app-pub-bad");
  ad->loadAd(AdRequest{});
  EXPECT_FALSE(ad->state().pending);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("ca-app-pub-bad"), std::string::npos);
  // The refused load left nothing pending, so there is nothing to settle and the answer is a
  // non-empty message.
  EXPECT_NE(ads.settle("ca-app-pub-bad", true, ""), "");
}

TEST_F(AdsTest, AnAdLetGoHearsNothingMoreAndStaysListedAsDestroyed) {
  std::shared_ptr<InterstitialAd> ad = ads.createInterstitial(kUnit);
  ad->OnAdLoaded = [this] { heard.push_back("loaded"); };
  ad->loadAd(AdRequest{});
  ads.settle(kUnit, true, "");
  // The loaded event is already queued when the last reference goes, so this checks delivery and
  // not just sending.
  ad.reset();
  frames(1);
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(ads.interstitials().size(), 1u);
  EXPECT_TRUE(ads.interstitials()[0]->destroyed);
}

TEST_F(AdsTest, AHandlerThatLoadsAgainIsAnsweredInALaterFrameNotInALoop) {
  NoAdNetwork& none = world.addSystem(std::make_unique<NoAdNetwork>(log));
  RewardedVideoAd& video = none.rewardedVideo();
  int failures = 0;
  video.OnAdFailedToLoad = [&](const std::string& message) {
    ++failures;
    EXPECT_EQ(message, "no ads in this run");
    // Loading from inside the handler queues another failure for the next frame. Three frames
    // therefore give exactly three failures; an immediate answer would call the handler from
    // within itself without end.
    video.loadAd(AdRequest{}, kUnit);
  };
  video.loadAd(AdRequest{}, kUnit);
  frames(3);
  EXPECT_EQ(failures, 3);
}

TEST_F(AdsTest, TheMuteSwitchKeepsWhatItWasToldLast) {
  EXPECT_FALSE(ads.muted().has_value());
  ads.setApplicationMuted(true);
  ads.setApplicationMuted(false);
  // An optional without a value does not equal false, so this also proves that a value was stored.
  EXPECT_EQ(ads.muted(), false);
  EXPECT_EQ(ads.muteCalls(), 2);
}

}  // namespace
}  // namespace ds::test
