// The player's options: their defaults are the game without options, they live in the settings
// store under keys of their own, the command line overrides them for one run, and a stored value
// that makes no sense falls back to the default with one log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/GameOptions.h"
#include "platform/core/Log.h"
#include "platform/prefs/SettingsStore.h"

namespace ds {
namespace {

// Members are built in this order and destroyed in reverse. The log writes into lines, and options
// keeps plain pointers to the store and the log, so each must be declared before whatever uses it.
struct Fixture : ::testing::Test {
  std::vector<std::string> lines;
  Log log{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
  std::unique_ptr<SettingsStore> store = SettingsStore::inMemory();
  GameOptions options{store.get(), &log};
};

TEST_F(Fixture, EveryDefaultIsTheGameWithoutOptionsAndNothingIsStoredUntilChanged) {
  EXPECT_EQ(options.get(Option::LookSensitivity), 100);
  EXPECT_EQ(options.get(Option::InvertLook), 0);
  EXPECT_EQ(options.get(Option::Volume), 100);
  EXPECT_EQ(options.get(Option::Fullscreen), 0);
  EXPECT_EQ(options.get(Option::RenderScale), 0);  // the renderer chooses
  EXPECT_EQ(options.lookScale(), 1.0f);
  EXPECT_EQ(options.volume(), 1.0f);
  EXPECT_FALSE(options.invertLook());
  // The reads above must not have written their defaults back.
  for (const OptionRange& s : optionRanges()) EXPECT_FALSE(store->hasKey(s.key)) << s.key;
}

// The game's own keys (the persistent integers every component shares) never meet an option's.
TEST_F(Fixture, OptionKeysStayApartFromTheGameKeys) {
  // This list is kept by hand: a new key of the game is covered only once it is added here.
  const std::vector<std::string> gameKeys = {"HS",          "SS",           "SC",          "HL",
                                             "HuntKey",     "SurviveKey",   "Coins",       "Usedcoins",
                                             "GunPurchased", "CoinsVideo",  "WatchedVideo", "ReviveGame",
                                             "RewardedLife", "OldHzap",     "NextGameIndex", "JsonVersionOnDevice",
                                             "com.deepscope.sniper"};
  for (const OptionRange& s : optionRanges()) {
    // The common prefix of eight characters is what keeps the two groups apart, since no key in
    // the list above begins with it.
    EXPECT_EQ(s.key.substr(0, 8), "options/") << s.key;
    for (const std::string& k : gameKeys) EXPECT_NE(s.key, k);
  }
}

TEST_F(Fixture, ASetValueIsClampedStoredAndSeenByANewReaderOfTheStore) {
  // The revision only has to have grown after the three changes; by how much is left open.
  const uint64_t before = options.revision();
  options.set(Option::LookSensitivity, 150);
  options.set(Option::Volume, 400);  // beyond the range: the top of it
  options.set(Option::InvertLook, 1);
  EXPECT_GT(options.revision(), before);
  EXPECT_EQ(store->getInt("options/look-sensitivity"), 150);
  EXPECT_EQ(store->getInt("options/volume"), 100);
  // A second reader shares nothing with the first but the store, so it proves that the values were
  // written and not merely remembered. A stored 150 is a percentage and gives a look scale of 1.5.
  GameOptions again(store.get(), &log);
  EXPECT_EQ(again.get(Option::LookSensitivity), 150);
  EXPECT_EQ(again.lookScale(), 1.5f);
  EXPECT_TRUE(again.invertLook());
}

TEST_F(Fixture, TheCommandLineOverridesForOneRunUntilThePlayerChangesTheOption) {
  store->setInt("options/fullscreen", 0);
  options.overrideForRun(Option::Fullscreen, 1);
  EXPECT_EQ(options.get(Option::Fullscreen), 1);
  EXPECT_TRUE(options.overridden(Option::Fullscreen));
  EXPECT_EQ(store->getInt("options/fullscreen"), 0);  // nothing stored for the next run
  // The store already holds 0, so this call changes no stored number, yet it must still drop the
  // override. Otherwise the player's choice would have no effect until the next run.
  options.set(Option::Fullscreen, 0);
  EXPECT_FALSE(options.overridden(Option::Fullscreen));
  EXPECT_EQ(options.get(Option::Fullscreen), 0);
}

// Reading treats a bad value differently from setting one: set() clamps 400 to the top of the
// range, while get() turns a stored 9000 into the default. For the render scale, 10 falls in the
// gap between 0, which means automatic, and 25, the lowest percentage.
TEST_F(Fixture, AStoredValueOutsideItsRangeReadsAsTheDefaultWithOneLogLine) {
  store->setInt("options/look-sensitivity", 9000);
  store->setInt("options/render-scale", 10);
  EXPECT_EQ(options.get(Option::LookSensitivity), 100);
  // The repeated read must stay silent: three reads of two bad options give two lines.
  EXPECT_EQ(options.get(Option::LookSensitivity), 100);
  EXPECT_EQ(options.get(Option::RenderScale), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("options/look-sensitivity holds 9000"), std::string::npos) << lines[0];
  EXPECT_EQ(store->getInt("options/look-sensitivity"), 9000);  // the player's file is left as it is
}

TEST(OptionSteps, EachOptionStepsWithinItsRangeAndSwitchesFlip) {
  struct Case {
    Option option;
    int from, direction, to;
  };
  // Sensitivity moves by 25 between 25 and 300 and volume by 10 down to 0, and a step past an end
  // stays there. A switch flips whatever the direction, so +1 from 1 gives 0. The render scale
  // steps between 0 and 25 directly, over the gap.
  const Case cases[] = {
      {Option::LookSensitivity, 100, +1, 125}, {Option::LookSensitivity, 300, +1, 300},
      {Option::LookSensitivity, 25, -1, 25},   {Option::Volume, 100, -1, 90},
      {Option::Volume, 0, -1, 0},              {Option::InvertLook, 0, +1, 1},
      {Option::InvertLook, 1, -1, 0},          {Option::Fullscreen, 1, +1, 0},
      {Option::RenderScale, 0, +1, 25},        {Option::RenderScale, 25, -1, 0},
      {Option::RenderScale, 0, -1, 0},         {Option::RenderScale, 75, +1, 100},
      {Option::RenderScale, 100, +1, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stepOption(c.option, c.from, c.direction), c.to)
        << optionRange(c.option).name << " from " << c.from << " by " << c.direction;
}

// Zero has a meaning of its own for the render scale and reads as a word, not as 0%.
TEST(OptionSteps, ThePanelShowsPercentagesSwitchesAndAuto) {
  EXPECT_EQ(optionText(Option::LookSensitivity, 125), "125%");
  EXPECT_EQ(optionText(Option::InvertLook, 1), "On");
  EXPECT_EQ(optionText(Option::Fullscreen, 0), "Off");
  EXPECT_EQ(optionText(Option::RenderScale, 0), "Auto");
  EXPECT_EQ(optionText(Option::RenderScale, 50), "50%");
  // Options are looked up by a short name without the key's prefix. An unknown name gives a null
  // pointer, so callers have to test the result before using it.
  EXPECT_EQ(findOption("volume")->option, Option::Volume);
  EXPECT_EQ(findOption("loudness"), nullptr);
}

}  // namespace
}  // namespace ds
