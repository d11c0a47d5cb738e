/*
 * Checks the frame clock, the random source and the log switch as plain objects, with no world
 * built. The clock tests open a frame with beginFrame() and read the times it gives, and then
 * drain the physics steps that fit with nextPhysicsStep(). The random tests use fixed seeds, so a
 * run repeats the same draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "Recorder.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

TEST(Clock, GameTimeScalesRealTimeDoesNotAndAStallIsCapped) {
  Clock clock;
  // The 0.5 s stall counts as a third of a second of game time, while real time keeps the full 0.5
  // s.
  clock.beginFrame(0.5);
  EXPECT_NEAR(clock.deltaTime(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(clock.time(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(clock.realTime(), 0.5, 1e-9);

  clock.setTimeScale(0.25f);
  clock.beginFrame(0.1);
  EXPECT_NEAR(clock.deltaTime(), 0.025, 1e-6);
  EXPECT_NEAR(clock.unscaledDeltaTime(), 0.1, 1e-6);
  EXPECT_NEAR(clock.realTime(), 0.6, 1e-9);
  EXPECT_EQ(clock.frame(), 2);

  clock.setTimeScale(-1);
  EXPECT_EQ(clock.timeScale(), 0.0f);
}

TEST(Clock, PhysicsStepsReportTheirOwnTimeAndLength) {
  Clock clock;
  clock.setPhysicsStep(0.02f);
  clock.beginFrame(0.05);
  std::vector<double> times;
  while (clock.nextPhysicsStep()) {
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.02f);
    times.push_back(clock.time());
  }
  // 0.05 s holds two whole steps of 0.02 s and leaves 0.01 s over for the next frame.
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0], 0.02, 1e-9);
  EXPECT_NEAR(times[1], 0.04, 1e-9);
  EXPECT_NEAR(clock.deltaTime(), 0.05, 1e-6);  // outside the steps: the frame's time again
  clock.beginFrame(0.01);                      // the leftover 0.01 s completes a step now
  int steps = 0;
  while (clock.nextPhysicsStep()) ++steps;
  EXPECT_EQ(steps, 1);
}

TEST(Random, WholeNumberRangesExcludeTheUpperEnd) {
  Random random(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(random.range(0, 4));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
  // An array of one entry drawn from 0 up to length - 1 always gives its only entry.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random.range(0, 0), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random.range(5, 6), 5);
  std::set<int> reversed;
  // With the bounds reversed the first one, 3, is still included and the second, 0, is left out.
  for (int i = 0; i < 500; ++i) reversed.insert(random.range(3, 0));
  EXPECT_EQ(reversed, (std::set<int>{1, 2, 3}));
}

TEST(Random, RealRangesIncludeBothEndsAndStayInside) {
  Random random(3);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = random.range(-2.0f, 2.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 2.0f);
    // The two bounds use separate draws; with 200000 each, about 20 should fall within 1e-4 of
    // either end.
    lo = std::min(lo, random.value());
    hi = std::max(hi, random.value());
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Random, ASeedReplaysTheSameDraws) {
  Random a(2024), b(2024), c(2025);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // Unlike ||, |= evaluates its right side on each pass, so `c` keeps drawing in step with the
    // others.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

TEST(Log, TheSwitchSilencesGameLinesButNotEngineDiagnostics) {
  std::vector<std::string> lines;
  Log log([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  log.debug("one");
  log.setEnabled(false);
  log.debug("two");
  log.error("three");
  log.engine("settings store was corrupt");
  log.setEnabled(true);
  log.error("four");
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "settings store was corrupt", "four"}));
}

}  // namespace
}  // namespace ds
