// The game as a player starts it: `deepscope --scene 1` with no driver, drawing straight into its
// window at its own pace (on a software renderer the 3D view draws at half size into the
// renderer's own picture and is copied to the window). What the window shows is read back from the
// X server, as a screen grab would, so this checks the path a player sees rather than the
// driver's kept frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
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
  // The window shows plain water before the first frame is drawn: a frame of the scene has many
  // colours.
  Screenshot shot;
  bool drawn = false;
  for (int attempt = 0; attempt < 40 && !drawn; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended by itself, status " << status;
    if (!grabWindowOfSize(x.display(), kWidth, kHeight, shot)) continue;  // not mapped yet
    drawn = share(shot, 0, 0, kWidth, kHeight / 3, water) > 0.3f && colourCount(shot) > 60u;
  }
  kill(game, SIGTERM);
  waitpid(game, nullptr, 0);

  ASSERT_TRUE(drawn) << "no frame of the sea on the screen";
  EXPECT_GT(colourCount(shot), 60u);                                     // a drawn scene, not a fill
  EXPECT_GT(share(shot, 1030, 50, 160, 110, brass), 0.05f);             // the three cartridges
  EXPECT_GT(share(shot, 540, 60, 200, 56, navy), 0.5f);                 // the score panel
  EXPECT_GT(share(shot, 1060, 500, 150, 150, orange), 0.5f);            // the fire control
}

// Runs a command line (this test's own words only) and answers what it printed.
std::string output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> chunk{};
  while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
  pclose(pipe);
  return out;
}

pid_t startGame(const TempDir& data) {
  const pid_t game = fork();
  if (game == 0) {
    const std::string dir = data.path().string();
    execl(DS_DEEPSCOPE_BIN, DS_DEEPSCOPE_BIN, "--scene", "1", "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return game;
}

// The game's window, once it is mapped: its X id, or empty.
std::string windowOf(pid_t game) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    const std::string id = output("xdotool search --onlyvisible --pid " + std::to_string(game));
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return {};
}

// "WIDTHxHEIGHT at X,Y" as the X server has the window.
std::string geometryOf(const std::string& window) {
  const std::string g = output("xdotool getwindowgeometry " + window);
  const size_t at = g.find("Position: "), size = g.find("Geometry: ");
  if (at == std::string::npos || size == std::string::npos) return g;
  const std::string position = g.substr(at + 10, g.find(' ', at + 10) - at - 10);
  return g.substr(size + 10, g.find('\n', size) - size - 10) + " at " + position;
}

TEST(PlayWindow, TheWindowOpensWhereAndAsLargeAsTheLastRunLeftIt) {
  Xvfb& x = Xvfb::shared();
  ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
  TempDir data;
  pid_t game = startGame(data);
  ASSERT_GT(game, 0);
  std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << "the game's window did not show";
  EXPECT_EQ(geometryOf(window).substr(0, 8), "1280x720");  // a first run: the default size
  output("xdotool windowsize " + window + " 960 540 windowmove " + window + " 70 50");
  std::string placed;
  for (int attempt = 0; attempt < 20 && placed != "960x540 at 70,50"; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    placed = geometryOf(window);
  }
  ASSERT_EQ(placed, "960x540 at 70,50");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the game hears of it
  kill(game, SIGTERM);  // as the desktop ends a program: the game closes its window and ends
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  game = startGame(data);
  window = windowOf(game);
  ASSERT_FALSE(window.empty());
  std::string again;
  for (int attempt = 0; attempt < 20 && again != "960x540 at 70,50"; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    again = geometryOf(window);
  }
  kill(game, SIGTERM);
  waitpid(game, nullptr, 0);
  EXPECT_EQ(again, "960x540 at 70,50");
}

}  // namespace
}  // namespace ds::test
