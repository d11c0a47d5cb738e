// The player's options across runs of the real binary: what the panel changes is there in the next
// process and reaches the look there; a command-line flag holds for its own run only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace ds::test {
namespace {

// Runs the binary on the given directory. Two starts with the same directory are two runs by the
// same player; extra flags apply to this process alone.
DriverProcess start(const TempDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {DS_DEEPSCOPE_BIN, "--driver", "--data-dir", dir.path().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return DriverProcess(args);
}

// An answer without "ok" counts as a failure, because false is the fallback.
nlohmann::json ok(DriverProcess& p, const std::string& line) {
  nlohmann::json answer = p.send(line);
  EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
  return answer;
}

nlohmann::json options(DriverProcess& p) { return ok(p, R"({"cmd":"options"})")["options"]; }

// The inner block ends the first process before the second starts, so whatever the second knows
// must have come from the data directory.
TEST(OptionsAcrossRuns, WhatThePanelChangedIsThereInTheNextRunAndReachesTheLook) {
  TempDir dir;
  {
    DriverProcess first = start(dir);
    ok(first, R"({"cmd":"prefs","key":"HuntKey","value":1})");
    ok(first, R"({"cmd":"load","scene":1})");
    ok(first, R"({"cmd":"step","frames":3})");
    // The options panel is opened from the pause menu, so the taps have to come in this order.
    ok(first, R"({"cmd":"tap","object":"pauseButton"})");
    ok(first, R"({"cmd":"tap","object":"optionsButton"})");
    ok(first, R"({"cmd":"tap","object":"lookSensitivityDown"})");
    ok(first, R"({"cmd":"tap","object":"invertLookSwitch"})");
    ok(first, R"({"cmd":"tap","object":"volumeDown"})");
    ok(first, R"({"cmd":"tap","object":"volumeDown"})");
    ok(first, R"({"cmd":"quit"})");
    // Waits for the process to end by itself, so its settings are written before the second run
    // reads them.
    EXPECT_EQ(first.finish(), 0);
  }
  DriverProcess second = start(dir);
  const nlohmann::json o = options(second);
  EXPECT_EQ(o["lookSensitivity"]["value"], 75);
  EXPECT_EQ(o["invertLook"]["value"], 1);
  EXPECT_EQ(o["volume"]["value"], 80);
  EXPECT_EQ(o["fullscreen"]["value"], 0);
  EXPECT_EQ(o["renderScale"]["text"], "Auto");
  ok(second, R"({"cmd":"load","scene":1})");
  ok(second, R"({"cmd":"step","frames":1})");
  const auto look = [&](const char* field) {
    return ok(second, std::string(R"({"cmd":"get","object":"Player","component":"FPSController","field":")") + field +
                          "\"}")["value"]
        .get<double>();
  };
  // 75 percent of the base 15 gives 11.25 on both axes; the inverted look shows up only as the
  // minus sign on Y.
  EXPECT_DOUBLE_EQ(look("sensitivityX"), 15 * 0.75);
  EXPECT_DOUBLE_EQ(look("sensitivityY"), -15 * 0.75);
  // The stored volume is a percentage, so 80 reaches the listener as 0.8.
  EXPECT_NEAR(ok(second, R"({"cmd":"get","object":"Player","component":"AudioListener","field":"volume"})")["value"]
                  .get<double>(),
              0.8, 1e-6);
}

TEST(OptionsAcrossRuns, ACommandLineFlagHoldsForItsOwnRunOnly) {
  TempDir dir;
  {
    DriverProcess flagged = start(dir, {"--fullscreen", "--render-scale", "0.5"});
    const nlohmann::json o = options(flagged);
    EXPECT_EQ(o["fullscreen"]["value"], 1);
    EXPECT_TRUE(o["fullscreen"]["overridden"].get<bool>());
    // The flag takes a fraction and the option holds a percentage: 0.5 reads as 50.
    EXPECT_EQ(o["renderScale"]["value"], 50);
    ok(flagged, R"({"cmd":"quit"})");
    EXPECT_EQ(flagged.finish(), 0);
  }
  DriverProcess plain = start(dir);
  const nlohmann::json o = options(plain);
  EXPECT_EQ(o["fullscreen"]["value"], 0);
  EXPECT_FALSE(o["fullscreen"]["overridden"].get<bool>());
  EXPECT_EQ(o["renderScale"]["value"], 0);
  // The key is absent, not merely 0, which shows that the flag never reached the stored settings.
  EXPECT_FALSE(ok(plain, R"({"cmd":"prefs","key":"options/fullscreen"})")["present"].get<bool>());
  // The driver sets options as the panel does, and refuses what is not one.
  EXPECT_EQ(ok(plain, R"({"cmd":"options","set":{"volume":35}})")["options"]["volume"]["value"], 35);
  // Here the fallback is true, so an answer without "ok" fails the check instead of passing for a
  // refusal.
  EXPECT_FALSE(plain.send(R"({"cmd":"options","set":{"loudness":3}})").value("ok", true));
  EXPECT_FALSE(plain.send(R"({"cmd":"options","set":{"volume":"high"}})").value("ok", true));
}

}  // namespace
}  // namespace ds::test
