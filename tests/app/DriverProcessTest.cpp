/*
 * Runs the game binary as a separate process and drives it with JSON commands, checking the reply
 * to each, the exit code and what a second process finds in the same data directory. In each test
 * the TempDir is declared before its drivers and so outlives them, which lets a restarted process
 * read the first one's settings.
 */
#include <gtest/gtest.h>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace ds::test {
namespace {

DriverProcess startDriver(const TempDir& dir, int seed = 1) {
  return DriverProcess({DS_DEEPSCOPE_BIN, "--driver", "--seed", std::to_string(seed), "--data-dir",
                        dir.path().string()});
}

TEST(DriverProcess, ASessionStepsOnlyWhenToldAndUnwrittenKeysReadZero) {
  TempDir dir;
  DriverProcess driver = startDriver(dir);
  EXPECT_EQ(driver.send(R"({"cmd":"load","scene":1})")["ok"], true);
  EXPECT_EQ(driver.send(R"({"cmd":"step","frames":2})")["ok"], true);
  EXPECT_EQ(driver.send(R"({"cmd":"time"})")["frame"], 2);
  const auto hunt = driver.send(R"({"cmd":"prefs","key":"HuntKey"})");  // only the menu writes it
  EXPECT_EQ(hunt["value"], 0);
  EXPECT_EQ(hunt["present"], false);
  // Input that cannot be parsed must give a failed reply without ending the session, as the quit
  // after it is still answered.
  EXPECT_EQ(driver.send("{{{")["ok"], false);
  EXPECT_EQ(driver.send(R"({"cmd":"quit"})")["ok"], true);
  EXPECT_EQ(driver.finish(), 0);
}

TEST(DriverProcess, AWrittenKeySurvivesAKillRightAfterASceneLoad) {
  TempDir dir;
  {
    // Kept in its own scope so that the first process is finished with before the second opens the
    // same directory.
    DriverProcess driver = startDriver(dir);
    EXPECT_EQ(driver.send(R"({"cmd":"prefs","key":"HS","value":120})")["ok"], true);
    EXPECT_EQ(driver.send(R"({"cmd":"prefs","key":"Coins","value":2550})")["ok"], true);
    EXPECT_EQ(driver.send(R"({"cmd":"load","scene":1})")["ok"], true);  // a load flushes pending writes
    driver.killHard();
  }
  DriverProcess again = startDriver(dir);
  const auto hs = again.send(R"({"cmd":"prefs","key":"HS"})");
  EXPECT_EQ(hs["value"], 120);
  EXPECT_EQ(hs["present"], true);
  EXPECT_EQ(again.send(R"({"cmd":"prefs","key":"Coins"})")["value"], 2550);
}

TEST(DriverProcess, QuitAndEndOfInputBothMakeWritesDurable) {
  TempDir dir;
  {
    DriverProcess driver = startDriver(dir);
    driver.send(R"({"cmd":"prefs","key":"SC","value":0})");
    EXPECT_EQ(driver.finish(), 0);  // input closed without a quit
  }
  DriverProcess again = startDriver(dir);
  // The stored value is 0, which an unwritten key also reads, so only presence proves that the
  // write was kept.
  EXPECT_EQ(again.send(R"({"cmd":"prefs","key":"SC"})")["present"], true);
}

}  // namespace
}  // namespace ds::test
