// The game as a player starts it: `deepscope --scene 1` with no driver, drawing straight into its
// window at its own pace (on a software renderer the 3D view draws at half size into the
// renderer's own picture and is copied to the window). What the window shows is read back from the
// X server, as a screen grab would, so this checks the path a player sees rather than the
// driver's kept frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "window/Pictures.h"
#include "window/XGrab.h"
#include "window/Xvfb.h"

namespace ds::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

TEST(PlayWindow, TheGameAsAPlayerStartsItDrawsTheSeaAndItsDisplay) {
  Xvfb& x = Xvfb::shared();
  ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
  TempDir data;
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    const std::string dir = data.path().string();
    execl(DS_DEEPSCOPE_BIN, DS_DEEPSCOPE_BIN, "--scene", "1", "--size", "1280x720", "--data-dir", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }

  // The game draws on its own; wait until a full frame of the sea shows, a few seconds at most.
  Screenshot shot;
  bool drawn = false;
  for (int attempt = 0; attempt < 40 && !drawn; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended by itself, status " << status;
    if (!grabWindowOfSize(x.display(), kWidth, kHeight, shot)) continue;  // not mapped yet
    drawn = share(shot, 0, 0, kWidth, kHeight / 3, water) > 0.3f;
  }
  kill(game, SIGTERM);
  waitpid(game, nullptr, 0);

  ASSERT_TRUE(drawn) << "no water on the screen";
  EXPECT_GT(colourCount(shot), 60u);                                     // a drawn scene, not a fill
  EXPECT_GT(share(shot, 1030, 50, 160, 110, brass), 0.05f);             // the three cartridges
  EXPECT_GT(share(shot, 540, 60, 200, 56, navy), 0.5f);                 // the score panel
  EXPECT_GT(share(shot, 1060, 500, 150, 150, orange), 0.5f);            // the fire control
}

}  // namespace
}  // namespace ds::test
