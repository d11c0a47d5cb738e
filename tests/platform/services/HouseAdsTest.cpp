// House ads from a real cached catalogue and icon bundle in a temporary data folder (the tree the
// build generates for the content server): what a load finds, the card and the video on screen,
// the close control's delay, the countdown that alone earns the reward, and the application going
// to the background and back around the ad's own events, in a phone's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/UrlOpener.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace ds::test {
namespace {

const std::string kUnit = "ca-app-pub-1234567890123456/1234567890";
const std::filesystem::path kPromotion =
    std::filesystem::path(DS_TEST_CONTENT_TREE) / "games/android/crosspromotion/newcrosspromotion";

// Hears the application's pause and focus, in one list with the ad's events.
class AppListener : public Component {
  DS_COMPONENT(AppListener)
 public:
  // Must be set before the first pause or focus change, as the hooks write through it without a
  // check.
  std::vector<std::string>* heard = nullptr;
  void onApplicationPause(bool paused) override { heard->push_back(paused ? "pause" : "resume"); }
  void onApplicationFocus(bool focused) override { heard->push_back(focused ? "focus" : "blur"); }
};

class HouseAds : public WorldTest {
 protected:
  // The data folder is set before the ad network is built. The world owns both systems, and the
  // listener shares the fixture's list, so application and ad events end up in one sequence.
  HouseAds() {
    world.dataDir = data.path();
    world.loadNow(0);
    opener = &world.addSystem(std::make_unique<UrlOpener>(UrlOpener::Mode::Record, "https://store.example/apps", &log));
    ads = &world.addSystem(std::make_unique<HouseAdNetwork>(world, log, DS_DEFAULT_CLIP));
    AppListener& l = world.createObject("Listener").add<AppListener>();
    l.heard = &heard;
  }
  // Puts the catalogue, and the icon bundle if asked, where the network looks for cached content.
  // The catalogue gets another name on the way. copy_file throws when the target exists, so a test
  // can call this once.
  void cache(bool bundle = true) {
    const auto folder = data.path() / "Resources";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kPromotion / "gamespromotion.JSON", folder / "crosspromotion.json");
    if (bundle) std::filesystem::copy_file(kPromotion / "crosspromotionbundle.zip", folder / "crosspromotionbundle.zip");
  }
  // Makes an interstitial whose events are written to `heard`, a failure together with its reason.
  // The caller has to hold the returned pointer for as long as it wants to hear events.
  std::shared_ptr<InterstitialAd> interstitial() {
    auto ad = ads->createInterstitial(kUnit);
    ad->OnAdLoaded = [this] { heard.push_back("loaded"); };
    ad->OnAdFailedToLoad = [this](const std::string& m) { heard.push_back("failed: " + m); };
    ad->OnAdOpening = [this] { heard.push_back("opening"); };
    ad->OnAdClosed = [this] { heard.push_back("closed"); };
    ad->OnAdLeavingApplication = [this] { heard.push_back("left"); };
    return ad;
  }
  // Hooks the network's own rewarded video up to `heard`. It is returned by reference, so there is
  // nothing for the test to keep alive.
  RewardedVideoAd& video() {
    RewardedVideoAd& v = ads->rewardedVideo();
    v.OnAdLoaded = [this] { heard.push_back("loaded"); };
    v.OnAdFailedToLoad = [this](const std::string& m) { heard.push_back("failed: " + m); };
    v.OnAdOpening = [this] { heard.push_back("opening"); };
    v.OnAdStarted = [this] { heard.push_back("started"); };
    v.OnAdRewarded = [this](const AdReward&) { heard.push_back("rewarded"); };
    v.OnAdClosed = [this] { heard.push_back("closed"); };
    return v;
  }
  SceneObject* find(const std::string& path) { return world.find(path); }
  // False both for an object that does not exist and for one that is inactive, itself or through a
  // parent.
  bool shown(const std::string& path) {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // Clicks through the button component, with no touch or screen position involved. A failed
  // ASSERT leaves this helper but not the test that called it.
  void click(const std::string& path) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->get<Button>()->click()) << path << " took no click";
  }
  // The placeholder makes a missing object or label show up as a failed comparison rather than a
  // null access.
  std::string text(const std::string& path) {
    SceneObject* o = find(path);
    return o && o->get<Text>() ? o->get<Text>()->text : std::string("<none>");
  }

  TempDir data;
  UrlOpener* opener = nullptr;
  // A pointer and not a reference, because one test puts another network in its place.
  HouseAdNetwork* ads = nullptr;
  std::vector<std::string> heard;
};

TEST_F(HouseAds, AnInterstitialNeedsTheCachedCatalogueAndBundleAndSaysWhyNot) {
  auto ad = interstitial();
  ad->loadAd(AdRequest{});
  frames(1);
  // Guards the index below and also proves that the failure was reported once.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0].find("failed: no house ad to show: no cached catalogue"), std::string::npos) << heard[0];
  EXPECT_FALSE(ad->isLoaded());

  // With the catalogue in place, the reason must move on to the next missing piece, the bundle.
  cache(/*bundle=*/false);
  auto second = interstitial();
  second->loadAd(AdRequest{});
  frames(1);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NE(heard[1].find("icon bundle"), std::string::npos) << heard[1];
}

TEST_F(HouseAds, TheCardPromotesACachedGameAndItsCloseComesAfterThreeSeconds) {
  cache();
  auto ad = interstitial();
  ad->loadAd(AdRequest{});
  frames(1);
  ASSERT_EQ(heard, (std::vector<std::string>{"loaded"}));
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  // The load is spent at the call itself, before any frame has run.
  EXPECT_FALSE(ad->isLoaded()) << "a load serves one show";
  ASSERT_TRUE(shown("HouseInterstitial"));
  EXPECT_EQ(text("HouseInterstitial/Card/Title"), "Reef Runner");
  EXPECT_NE(find("HouseInterstitial/Card/Icon")->get<Image>()->sprite, nullptr);
  EXPECT_FALSE(shown("HouseInterstitial/CloseButton"));

  frames(1);  // the opening is heard; the application goes to the background after it
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "blur", "pause"}));
  // Two frames have passed since the show, and 60 * 3 - 3 = 177 more make 179, one short of three
  // seconds at 60 frames a second. The next frame is the 180th and brings the close button.
  frames(60 * 3 - 3);
  EXPECT_FALSE(shown("HouseInterstitial/CloseButton"));
  frames(1);
  EXPECT_TRUE(shown("HouseInterstitial/CloseButton"));

  click("HouseInterstitial/Card/InstallButton");
  EXPECT_EQ(opener->opened().size(), 1u);
  // The opener has recorded the address at the click, but the ad's own event waits for the next
  // frame.
  frames(1);
  EXPECT_EQ(heard.back(), "left");

  click("HouseInterstitial/CloseButton");
  frames(1);
  EXPECT_FALSE(shown("HouseInterstitial")) << "the card went with the click";
  // The application comes back before the ad reports its close: resume, focus, then closed.
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "blur", "pause", "left", "resume", "focus", "closed"}));
  EXPECT_FALSE(ad->state().showing);

  // The next load promotes the next game of the catalogue.
  ad->loadAd(AdRequest{});
  frames(1);
  ad->show();
  EXPECT_EQ(text("HouseInterstitial/Card/Title"), "Deep Diver");
}

// One moment of closing. The frames are counted from the show to the click, and the name becomes
// part of the test's name, so it has to be a plain identifier.
struct CountdownCase {
  const char* name;
  int framesBeforeClose;
  bool rewarded;
  const char* countdown;  // what the countdown reads at the close
};

// HouseAds is already a gtest fixture, so the parameter comes in through the interface alone;
// TestWithParam would add a second Test base.
class HouseVideo : public HouseAds, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(HouseVideo, TheRewardComesOnlyWhenTheCountdownHasRunOut) {
  const CountdownCase c = GetParam();
  RewardedVideoAd& v = video();
  v.loadAd(AdRequest{}, kUnit);  // nothing cached, no network: the built-in clip
  frames(1);
  ASSERT_TRUE(v.isLoaded());
  v.show();
  ASSERT_TRUE(shown("HouseRewardedVideo/Video"));
  ASSERT_TRUE(shown("HouseRewardedVideo/CloseButton")) << "a video can be closed at any time";
  frames(c.framesBeforeClose);
  EXPECT_EQ(text("HouseRewardedVideo/CountdownPlate/Countdown"), c.countdown);
  click("HouseRewardedVideo/CloseButton");
  frames(1);
  // A reward belongs between the application's return and the close, and the rest of the sequence
  // is the same with or without it.
  std::vector<std::string> expected{"loaded", "opening", "started", "blur", "pause", "resume", "focus"};
  if (c.rewarded) expected.push_back("rewarded");
  expected.push_back("closed");
  EXPECT_EQ(heard, expected);
}

// The countdown rounds up to whole seconds. After 2 frames 14.97 s are left and it reads 15; after
// 899 frames about 0.02 s are left and it still reads 1, with no reward. Frame 900 completes the
// 15 s. The last case, 1200 frames, shows that waiting longer does not bring a second reward.
INSTANTIATE_TEST_SUITE_P(Closes, HouseVideo,
                         ::testing::Values(CountdownCase{"AtOnce", 2, false, "Reward in 15"},
                                           CountdownCase{"JustBeforeTheEnd", 60 * 15 - 1, false, "Reward in 1"},
                                           CountdownCase{"AtTheEnd", 60 * 15, true, "Reward earned"},
                                           CountdownCase{"Later", 60 * 20, true, "Reward earned"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HouseAds, AVideoThatCannotBePlayedFailsToLoadWithTheReason) {
  // Nothing is cached in this test, so the load falls back to the built-in clip, whose path here
  // names no file. The failure has to come at the load, not at the show.
  ads = &world.addSystem(std::make_unique<HouseAdNetwork>(world, log, data.path() / "missing.mp4"));
  RewardedVideoAd& v = ads->rewardedVideo();
  std::string message;
  v.OnAdFailedToLoad = [&](const std::string& m) { message = m; };
  v.loadAd(AdRequest{}, kUnit);
  frames(1);
  EXPECT_FALSE(v.isLoaded());
  EXPECT_NE(message.find("missing.mp4"), std::string::npos) << message;
}

}  // namespace
}  // namespace ds::test
