// The real game in a real window: `deepscope --driver --window` on this test's own Xvfb, played
// through the driver and a real X pointer, with the frames it drew saved as PNG files and checked
// for what a player would see in each state. DS_WINDOW_SHOTS names a folder to keep the pictures
// in (scripts/window-test sets it); otherwise they go to a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "support/ContentServer.h"
#include "support/DriverProcess.h"
#include "support/TempDir.h"
#include "window/Pictures.h"
#include "window/Xvfb.h"

namespace ds::test {
namespace {

using Json = nlohmann::json;

constexpr int kWidth = 1280, kHeight = 720;

// Runs a program with these arguments (no shell) and answers its exit status, -1 if it could
// not run.
int run(std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override { launch({}); }

  // Starts the game in its window on a data folder of its own, with these further arguments.
  void launch(const std::vector<std::string>& more) {
    Xvfb& x = Xvfb::shared();
    ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
    if (const char* keep = std::getenv("DS_WINDOW_SHOTS"); keep && *keep) shots = keep;
    else shots = temp.path() / "shots";
    std::filesystem::create_directories(shots);
    std::vector<std::string> args{DS_DEEPSCOPE_BIN, "--driver", "--window", "--seed", "1", "--size", "1280x720",
                                  "--data-dir", dataDir().string()};
    args.insert(args.end(), more.begin(), more.end());
    driver = std::make_unique<DriverProcess>(args);
    const Json window = driver->send(R"({"cmd":"window"})");
    ASSERT_EQ(window["ok"], true) << "the game's window did not open: " << window.dump();
    xid = window["xid"].get<uint64_t>();
  }

  // Sends a command that must succeed and answers its answer.
  Json ok(const std::string& line) {
    const Json answer = driver->send(line);
    EXPECT_EQ(answer["ok"], true) << line << " -> " << answer.dump();
    return answer;
  }

  void step(int frames) { ok(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }

  // Saves the last frame as <name>.png and reads it back.
  Screenshot shoot(const std::string& name) {
    const std::string path = (shots / (name + ".png")).string();
    ok(R"({"cmd":"screenshot","path":")" + path + R"("})");
    Screenshot shot;
    std::string error;
    EXPECT_TRUE(loadPng(path, shot, error)) << error;
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_EQ(shot.height, kHeight);
    return shot;
  }

  // Moves the X pointer over the control and clicks it, as a player's mouse would: the window
  // hears of it only through the X server.
  void clickControl(const std::string& name) {
    const Json o = ok(R"({"cmd":"object","object":")" + name + R"("})");
    ASSERT_TRUE(o.contains("screen")) << name << " is not on the screen";
    const int x = static_cast<int>(o["screen"][0].get<double>());
    const int y = kHeight - static_cast<int>(o["screen"][1].get<double>());  // X counts from the top
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", std::to_string(xid), std::to_string(x), std::to_string(y),
                   "click", "1"}),
              0)
        << "xdotool did not run (scripts/setup installs it)";
  }

  // Steps single frames until `done` holds, at most `frames` of them; the X server hands the
  // window its events a moment after xdotool sent them.
  bool stepUntil(const std::function<bool()>& done, int frames = 60) {
    for (int i = 0; i < frames; ++i) {
      step(1);
      if (done()) return true;
    }
    return false;
  }

  // The first target shark to come, held still `distance` units ahead of the view camera, and
  // every other one well away from the line of fire.
  void sharkAhead(double distance) {
    const auto sharks = [&] { return ok(R"({"cmd":"find","tag":"Shark"})")["objects"]; };
    ASSERT_TRUE(stepUntil([&] { return !sharks().empty(); }, 600)) << "no shark came";
    const Json all = sharks();
    const auto set = [&](const Json& shark, const char* component, const char* field, const Json& value) {
      ok(Json{{"cmd", "set"}, {"object", "#" + std::to_string(shark["id"].get<int>())}, {"component", component},
              {"field", field}, {"value", value}}
             .dump());
    };
    const Json camera = ok(R"({"cmd":"object","object":"FPSCamera"})");
    for (size_t i = 0; i < all.size(); ++i) {
      set(all[i], "SharkMoving", "moveSpeed", 0);
      Json at = Json::array({300.0 + 40.0 * static_cast<double>(i), 120, 450});
      if (i == 0)
        for (int k = 0; k < 3; ++k)
          at[k] = camera["position"][k].get<double>() + distance * camera["forward"][k].get<double>();
      set(all[i], "Transform", "position", at);
    }
  }

  Json set(const std::string& object, const char* component, const char* field, const Json& value) {
    return ok(Json{{"cmd", "set"}, {"object", object}, {"component", component}, {"field", field}, {"value", value}}
                  .dump());
  }
  std::filesystem::path dataDir() const { return temp.path() / "data"; }

  TempDir temp;
  std::filesystem::path shots;
  std::unique_ptr<DriverProcess> driver;
  uint64_t xid = 0;
};

// The first frames of play: the water and the heads-up display over it.
void checkStart(const Screenshot& shot) {
  EXPECT_GT(colourCount(shot), 12u) << "the first frame is nearly flat";
  // The score's navy panel at the top centre, the brass cartridges at the top right.
  EXPECT_GT(share(shot, 560, 60, 160, 56, navy), 0.6f);
  EXPECT_GT(share(shot, 1040, 60, 140, 90, brass), 0.15f);
  EXPECT_LT(share(shot, 1040, 60, 140, 90, brass), 0.8f);
  // Above the middle, away from the controls, the water shows.
  EXPECT_GT(share(shot, 200, 200, 880, 100, water), 0.5f);
}

// Through the scope: black beyond its round rim at the sides, the water inside it with only the
// thin reticle across it and its red posts at the centre.
void checkScope(const Screenshot& shot, const Screenshot& before) {
  EXPECT_GT(share(shot, 0, 180, 250, 540, black), 0.95f);
  EXPECT_LT(share(before, 0, 180, 250, 540, black), 0.05f);
  EXPECT_GT(share(shot, 440, 160, 400, 180, water), 0.8f);
  EXPECT_LT(share(shot, 440, 160, 400, 400, black), 0.1f);
  // The red posts of the reticle at the centre.
  EXPECT_GT(share(shot, 570, 350, 140, 20, red, 1), 0.05f);
  EXPECT_EQ(share(before, 570, 350, 140, 20, red, 1), 0.0f);
}

// The bullet followed by the action camera: the scope is gone, and so is the zoom knob, which
// only the interface camera draws and the action camera turns off with the player's cameras; the
// heads-up display stays over the view.
void checkFollow(const Screenshot& shot, const Screenshot& start) {
  EXPECT_GT(colourCount(shot), 12u);
  EXPECT_LT(share(shot, 0, 180, 250, 540, black), 0.05f);
  // The top of the knob's housing, above the wheel.
  EXPECT_GT(share(start, 1084, 181, 100, 9, knobHousing, 1), 0.9f);
  EXPECT_LT(share(shot, 1084, 181, 100, 9, knobHousing, 1), 0.05f);
  EXPECT_GT(share(shot, 560, 60, 160, 56, navy), 0.6f);
}

// The card of the revive offer, inside its rounded corners, and the promotion video's frame on it.
constexpr int kCardLeft = 100, kCardTop = 80, kCardWidth = 1080, kCardHeight = 560;
constexpr int kVideoLeft = 118, kVideoTop = 216, kVideoWidth = 480, kVideoHeight = 284;

// The pixels of the card outside the video's frame that differ between two pictures.
int changedOnCard(const Screenshot& a, const Screenshot& b) {
  return changedPixels(a, b, kCardLeft, kCardTop, kCardWidth, kCardHeight) -
         changedPixels(a, b, kVideoLeft, kVideoTop, kVideoWidth, kVideoHeight);
}

// The revive offer: a navy card over the dimmed game, the promotion video playing in its frame at
// the left (moving: two pictures a few frames apart differ there), the orange continue control
// at the right.
void checkReviveOffer(const Screenshot& shot, const Screenshot& later, const Screenshot& before) {
  EXPECT_GT(share(shot, 780, 560, 220, 70, navy), 0.9f) << "no card";
  EXPECT_GT(share(shot, 790, 284, 280, 8, orange), 0.8f) << "no continue control";
  EXPECT_LT(share(before, 790, 284, 280, 8, orange), 0.05f);
  // The video's frame: a light blue rim round the picture.
  const auto rim = [](Rgb c) { return c.b > 150 && c.b > c.r + 40 && c.g > 100; };
  EXPECT_GT(share(shot, 140, 220, 440, 5, rim, 1), 0.8f) << "no frame round the video";
  // The picture is the clip, not the card behind it, and it moves.
  EXPECT_LT(share(shot, 150, 245, 420, 225, navy), 0.2f) << "the video area is empty";
  int moved = 0, total = 0;
  for (int y = 245; y < 470; y += 4)
    for (int x = 150; x < 570; x += 4) {
      const Rgb a = pixelOf(shot, x, y), b = pixelOf(later, x, y);
      moved += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
      ++total;
    }
  EXPECT_GT(moved, total / 50) << "the video does not play";
  // The right column holds still meanwhile.
  EXPECT_GT(share(later, 780, 560, 220, 70, navy), 0.9f);
  // The dim layer: the water beside the card is darker than before.
  const Rgb was = pixelOf(before, 50, 400), now = pixelOf(shot, 50, 400);
  EXPECT_LT(now.g + now.b, (was.g + was.b) * 3 / 4);
}

// The menu as it opens: the water behind the white title, the orange Hunt control with the
// Survive control under it, the round navy controls at the bottom corners.
void checkMenu(const Screenshot& shot) {
  EXPECT_GT(colourCount(shot), 40u) << "the menu is nearly flat";
  const auto white = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
  EXPECT_GT(share(shot, 340, 60, 600, 120, white, 1), 0.08f) << "no title";
  EXPECT_GT(share(shot, 450, 330, 380, 90, orange), 0.6f) << "no Hunt control";
  EXPECT_GT(share(shot, 450, 455, 380, 90, navy), 0.4f) << "no Survive control";
  // The round controls are navy panels over the bright sand, with a white or gold glyph.
  const auto overSand = [](Rgb c) { return c.r < 90 && c.b > c.r + 20; };
  EXPECT_GT(share(shot, 60, 580, 56, 56, overSand), 0.5f) << "no sound control";
  EXPECT_GT(share(shot, 1164, 580, 56, 56, overSand), 0.5f) << "no power-gun control";
  EXPECT_GT(share(shot, 40, 250, 250, 200, water), 0.5f) << "no water beside the controls";
}

// The intro clip under way: the menu's front layer is gone, and the charcoal attack shark shows
// large round the point where the driver says it is.
void checkIntro(const Screenshot& shot, const Screenshot& menu, int sharkX, int sharkYFromTop) {
  EXPECT_LT(share(shot, 450, 330, 380, 90, orange), 0.05f) << "the mode controls still show";
  EXPECT_GT(share(menu, 450, 330, 380, 90, orange), 0.6f);
  EXPECT_LT(share(shot, 340, 60, 600, 120, [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }, 1), 0.01f)
      << "the title still shows";
  const auto charcoal = [](Rgb c) { return c.r < 110 && c.g < 120 && c.b < 130; };
  EXPECT_GT(share(shot, sharkX - 60, sharkYFromTop - 40, 120, 80, charcoal, 1), 0.12f)
      << "no shark round (" << sharkX << ", " << sharkYFromTop << ")";
  EXPECT_LT(share(menu, sharkX - 60, sharkYFromTop - 40, 120, 80, charcoal, 1), 0.02f);
}

TEST_F(GameWindow, TheMenuOpensAndARealClickOnHuntStartsTheIntroClip) {
  ok(R"({"cmd":"load","scene":0})");
  // The startup interstitial fails to load, and the loading canvas over the menu goes.
  ok(R"({"cmd":"ads","settle":")" + std::string(build::launchAdUnitId) + R"(","result":"failed"})");
  step(20);
  const Screenshot menu = shoot("0-menu");
  checkMenu(menu);

  clickControl("HuntButton");
  const auto loading = [&] {
    return ok(R"({"cmd":"get","object":"MainUI","component":"MainUI","field":"loading"})")["value"].get<bool>();
  };
  ASSERT_TRUE(stepUntil(loading)) << "the click on the Hunt control did not arrive";
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"HuntKey"})")["value"], 1);
  step(80);  // the shark is upon the viewer
  const Json shark = ok(R"({"cmd":"object","object":"ClipShark/Model"})");
  ASSERT_TRUE(shark.contains("screen")) << "the clip shark is off the screen";
  checkIntro(shoot("0-menu-intro"), menu, static_cast<int>(shark["screen"][0].get<double>()),
             kHeight - static_cast<int>(shark["screen"][1].get<double>()));
}

TEST_F(GameWindow, TheGameOverPanelsControlsReplayGoHomeAndOpenTheShopUnderARealPointer) {
  const auto scene = [&] { return ok(R"({"cmd":"scene"})")["buildIndex"].get<int>(); };
  const auto shown = [&](const std::string& name) {
    return ok(R"({"cmd":"object","object":")" + name + R"("})")["activeInHierarchy"].get<bool>();
  };
  const auto gameOver = [&] {
    ok(R"({"cmd":"load","scene":1})");
    step(10);
    ok(R"({"cmd":"call","component":"GameUI","method":"EndtheGame"})");
    ASSERT_TRUE(stepUntil([&] { return shown("gameOverPanel"); }, 120)) << "no game-over panel";
  };
  gameOver();
  clickControl("gameOverPanel/Card/replayButton");
  EXPECT_TRUE(stepUntil([&] { return !shown("gameOverPanel"); })) << "replay did not start a new round";
  EXPECT_EQ(scene(), 1);
  EXPECT_EQ(ok(R"({"cmd":"get","component":"GameUI","field":"gameOver"})")["value"], false);

  gameOver();
  clickControl("gameOverPanel/Card/homeButton");
  EXPECT_TRUE(stepUntil([&] { return scene() == 0; })) << "home did not open the menu";
  step(2);
  EXPECT_FALSE(shown("PurchasePanel"));

  gameOver();
  clickControl("gameOverPanel/Card/shopButton");
  EXPECT_TRUE(stepUntil([&] { return scene() == 0; })) << "the shop control did not open the menu";
  step(2);
  EXPECT_TRUE(shown("PurchasePanel"));
}

TEST_F(GameWindow, HuntFromTheFirstFrameToTheReviveOffer) {
  // Offline the revive offer plays the built-in promotion clip.
  ok(R"({"cmd":"net","reachable":false})");
  EXPECT_EQ(ok(R"({"cmd":"load","scene":1})")["buildIndex"], 1);
  step(30);
  const Screenshot start = shoot("1-start");
  checkStart(start);

  ok(R"({"cmd":"tap","object":"zoomButton"})");
  step(60);  // the view narrows to the scope's first step
  checkScope(shoot("2-scope"), start);
  ok(R"({"cmd":"tap","object":"zoomButton"})");
  step(60);

  // A shark held still ahead and a shot at it: the action camera takes the view and follows the
  // bullet in slow motion.
  sharkAhead(150);
  EXPECT_TRUE(ok(R"({"cmd":"tap","object":"fireButton"})")["clicked"].get<bool>());
  const auto following = [&] {
    return ok(R"({"cmd":"object","object":"ActionCamera"})")["enabled"].get<bool>() &&
           ok(R"({"cmd":"time"})")["timeScale"].get<double>() < 0.9;
  };
  ASSERT_TRUE(stepUntil(following, 30)) << "the action camera did not take the shot";
  step(4);
  checkFollow(shoot("3-bullet-follow"), start);
  stepUntil([&] { return ok(R"({"cmd":"time"})")["timeScale"].get<double>() == 1.0; }, 600);

  // The offer comes up over play as it is: the cross hair up and a kill's text still showing.
  set("shootText", "Object", "active", true);
  set("shootText", "Text", "text", "Bullseye!");
  step(1);
  const Screenshot inPlay = shoot("4-before-the-offer");
  ok(R"({"cmd":"call","component":"GameUI","method":"ShowReviveOptions"})");
  const auto playing = [&] {
    return ok(R"({"cmd":"get","object":"StreamVideo","component":"VideoPlayer","field":"framesShown"})")["value"]
               .get<int>() > 2;
  };
  ASSERT_TRUE(stepUntil(playing, 300)) << "the promotion clip never played";
  const Screenshot offer = shoot("4-revive-offer");
  step(12);
  const Screenshot later = shoot("4-revive-offer-later");
  checkReviveOffer(offer, later, start);
  EXPECT_EQ(changedOnCard(offer, later), 0) << "only the video moves on the card";
  // Both were up in play: the gold text above the middle, the white cross hair at the centre.
  EXPECT_GT(share(inPlay, 290, 155, 700, 70, gold, 1), 0.02f);
  EXPECT_GT(share(inPlay, 610, 330, 60, 60, whiteGlyph, 1), 0.02f);
  // Nothing of play shows on the card: without the text and the cross hair it looks the same.
  set("shootText", "Object", "active", false);
  set("Gun", "Gun", "Active", false);
  step(1);
  const Screenshot bare = shoot("4-revive-offer-over-nothing");
  EXPECT_EQ(changedOnCard(offer, bare), 0);
}

// Twenty seconds into Hunt, the scope down: the sharks the driver says are in view show in the
// picture where it says they are. Each is found by taking it away: the pixels round its place
// change, while the rest of the picture stays as it was.
TEST_F(GameWindow, HuntInPlayShowsTheNearestSharksWithoutTheScope) {
  ok(R"({"cmd":"load","scene":1})");
  ok(R"({"cmd":"step","seconds":20})");
  const Screenshot play = shoot("5-hunt-in-play");
  // The cross hair at the centre of the view.
  EXPECT_GT(share(play, 610, 330, 60, 60, whiteGlyph, 1), 0.02f);

  struct Seen {
    std::string id;
    int x = 0, y = 0;  // from the top left
  };
  std::vector<Seen> inView;
  const Json sharks = ok(R"({"cmd":"find","tag":"Shark"})")["objects"];
  for (const Json& shark : sharks) {
    const std::string id = "#" + std::to_string(shark["id"].get<int>());
    const Json o = ok(Json{{"cmd", "object"}, {"object", id}}.dump());
    if (!o.contains("screen")) continue;
    const int x = static_cast<int>(o["screen"][0].get<double>());
    const int y = kHeight - static_cast<int>(o["screen"][1].get<double>());
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) inView.push_back({id, x, y});
  }
  ASSERT_GE(inView.size(), 2u) << "sharks in view without the scope";

  for (const Seen& s : inView) set(s.id, "Object", "active", false);
  // A frame in which next to no time passes: the fish, the light and the scenery stay where they
  // were, so only the sharks taken away change the picture.
  ok(R"({"cmd":"step","frames":1,"dt":0.0001})");
  const Screenshot empty = shoot("5-hunt-in-play-sharks-taken-away");
  constexpr int kReach = 45;  // pixels round a shark's centre that its body may cover
  int found = 0, inBoxes = 0;
  for (const Seen& s : inView) {
    const int changed = changedPixels(play, empty, s.x - kReach, s.y - kReach, 2 * kReach, 2 * kReach);
    SCOPED_TRACE(s.id + " at " + std::to_string(s.x) + "," + std::to_string(s.y) + ": " + std::to_string(changed));
    inBoxes += changed;
    // A shark a player sees without hunting for it: a body of some hundred pixels, not a speck.
    found += changed >= 150 ? 1 : 0;
  }
  EXPECT_GE(found, 2) << "of " << inView.size() << " sharks in view";
  const int all = changedPixels(play, empty, 0, 0, kWidth, kHeight);
  EXPECT_LT(all - inBoxes, all / 5) << "the picture changed away from the sharks";
}

TEST_F(GameWindow, TheRealPointerAndKeysPressControlsAimAndFire) {
  ok(R"({"cmd":"load","scene":1})");
  step(30);  // past the rifle's first fire interval
  const auto shown = [&](const char* name) {
    return ok(R"({"cmd":"object","object":")" + std::string(name) + R"("})")["activeInHierarchy"].get<bool>();
  };
  // A click on the pause control opens the pause panel, and one on its resume control closes it.
  clickControl("pauseButton");
  EXPECT_TRUE(stepUntil([&] { return shown("pausePanel"); })) << "the click on the pause control did not arrive";
  EXPECT_EQ(ok(R"({"cmd":"time"})")["timeScale"], 0.0);
  clickControl("resumeButton");
  EXPECT_TRUE(stepUntil([&] { return !shown("pausePanel"); }));
  step(5);  // a frame with no finger down lets a drag aim again after the pause

  // Dragging with the left button held turns the view, as a finger does.
  const auto yaw = [&] {
    return ok(R"({"cmd":"get","object":"Player","component":"FPSController","field":"rotationX"})")["value"].get<double>();
  };
  const double yawBefore = yaw();
  const std::string window = std::to_string(xid);
  ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, "640", "300", "mousedown", "1"}), 0);
  step(2);
  for (int x = 660; x <= 740; x += 20) {
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, std::to_string(x), "300"}), 0);
    step(1);
  }
  ASSERT_EQ(run({"xdotool", "mouseup", "1"}), 0);
  step(30);
  EXPECT_GT(yaw(), yawBefore + 5) << "dragging right did not turn the view right";

  const auto bullets = [&] { return ok(R"({"cmd":"find","component":"AS_Bullet"})")["objects"].size(); };
  ASSERT_EQ(bullets(), 0u);
  clickControl("fireButton");
  EXPECT_TRUE(stepUntil([&] { return bullets() == 1; })) << "the click on the fire control fired nothing";
  EXPECT_EQ(ok(R"({"cmd":"get","object":"Gun","component":"Gun","field":"gunState"})")["value"], 1);  // fired
  EXPECT_EQ(ok(R"({"cmd":"get","component":"GameManager","field":"bulletMoving"})")["value"], true);

  // Once the shot has settled, the Z key raises the scope as the zoom control does.
  ASSERT_TRUE(stepUntil(
      [&] { return !ok(R"({"cmd":"get","component":"GameManager","field":"bulletMoving"})")["value"].get<bool>(); },
      240));
  ASSERT_FALSE(shown("zoomBackground"));
  ASSERT_EQ(run({"xdotool", "key", "--window", window, "z"}), 0);
  EXPECT_TRUE(stepUntil([&] { return shown("zoomBackground"); })) << "the Z key did not raise the scope";
}

// --- house ads ----------------------------------------------------------------------------------------

// The game with house ads, its data folder holding the catalogue and icon bundle as the cache keeps
// them, the catalogue's video addresses pointing at the real content server on loopback.
class HouseAdWindow : public GameWindow {
 protected:
  void SetUp() override {}
  void start(bool withBundle) {
    ASSERT_FALSE(server.base().empty()) << "the content server did not start";
    const auto from = contentTree() / "games/android/crosspromotion/newcrosspromotion";
    const auto to = dataDir() / "Resources";
    std::filesystem::create_directories(to);
    std::ifstream in(from / "gamespromotion.JSON");
    std::stringstream text;
    text << in.rdbuf();
    std::string catalogue = text.str();
    for (size_t at; (at = catalogue.find(content::kBaseToken)) != std::string::npos;)
      catalogue.replace(at, std::string(content::kBaseToken).size(), server.base());
    std::ofstream(to / "crosspromotion.json") << catalogue;
    if (withBundle) std::filesystem::copy_file(from / "crosspromotionbundle.zip", to / "crosspromotionbundle.zip");
    launch({"--ads", "house"});
    ok(R"({"cmd":"net","reachable":true})");
    ok(R"({"cmd":"load","scene":0})");
  }
  Json ads() { return ok(R"({"cmd":"ads"})"); }
  bool startupShowing() {
    const Json all = ads()["interstitials"];
    return !all.empty() && all[0]["showing"].get<bool>();
  }
  bool shown(const std::string& name) {
    return ok(R"({"cmd":"object","object":")" + name + R"("})")["activeInHierarchy"].get<bool>();
  }
  int pref(const std::string& key) { return ok(R"({"cmd":"prefs","key":")" + key + R"("})")["value"].get<int>(); }

  ContentServer server;
};

const auto lightCard = [](Rgb c) { return c.r > 220 && c.g > 225 && c.b > 230; };
const auto installGreen = [](Rgb c) { return c.g > 140 && c.g > c.r + 60 && c.g > c.b + 40; };
const auto darkNavy = [](Rgb c) { return c.r < 30 && c.g < 50 && c.b > 25 && c.b < 90 && c.b > c.r; };

TEST_F(HouseAdWindow, TheStartupInterstitialPromotesACachedGameAndARealClickOnItsCloseHidesTheCanvas) {
  start(/*withBundle=*/true);
  ASSERT_TRUE(stepUntil([&] { return startupShowing(); }, 30)) << "the startup interstitial never showed";
  EXPECT_EQ(ok(R"({"cmd":"get","component":"GameStartup","field":"AdCurrentStatus"})")["value"], 2);
  step(5);
  const Screenshot card = shoot("5-startup-interstitial");
  EXPECT_GT(share(card, 0, 0, 200, 200, darkNavy), 0.9f) << "no backdrop over the menu";
  EXPECT_GT(share(card, 280, 110, 60, 500, lightCard), 0.9f) << "no card";
  EXPECT_GT(share(card, 500, 524, 280, 14, installGreen), 0.8f) << "no install control";
  // The icon from the bundle: a picture of many colours where the card is otherwise plain.
  const auto notCard = [](Rgb c) { return !(c.r > 220 && c.g > 225 && c.b > 230); };
  EXPECT_GT(share(card, 540, 160, 200, 190, notCard), 0.3f) << "no icon";
  EXPECT_LT(share(card, 1184, 24, 40, 40, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }, 1), 0.01f)
      << "the close control shows before its time";
  EXPECT_TRUE(shown("LoadingCanvas"));

  ok(R"({"cmd":"step","seconds":3,"dt":0.25})");
  ASSERT_TRUE(shown("HouseInterstitial/CloseButton"));
  clickControl("HouseInterstitial/CloseButton");
  EXPECT_TRUE(stepUntil([&] { return !shown("LoadingCanvas"); })) << "the click on the close control did not arrive";
  EXPECT_FALSE(startupShowing());
  step(5);
  checkMenu(shoot("5-startup-closed"));
}

TEST_F(HouseAdWindow, ARewardedVideoPaysOnlyWhenItsCountdownHasRunOutBeforeTheRealClickOnItsClose) {
  start(/*withBundle=*/false);  // no icons: the startup interstitial fails and the menu shows
  ASSERT_TRUE(stepUntil([&] { return !shown("LoadingCanvas"); }, 30));
  ASSERT_TRUE(stepUntil([&] { return ads()["rewarded"]["loaded"].get<bool>(); }, 30));
  ok(R"({"cmd":"tap","object":"powerGunButton"})");
  const auto playVideo = [&] {
    ok(R"({"cmd":"tap","object":"videoCoins"})");
    ASSERT_TRUE(stepUntil([&] { return ads()["rewarded"]["showing"].get<bool>(); }, 10));
  };

  playVideo();
  // The promotion video streams from the server: wait for its picture.
  const auto lit = [](Rgb c) { return c.r + c.g + c.b > 90; };
  Screenshot shot;
  for (int i = 0; i < 240; ++i) {
    step(1);
    shot = shoot("6-rewarded-video");
    if (share(shot, 320, 200, 640, 320, lit) > 0.3f) break;
  }
  EXPECT_GT(share(shot, 320, 200, 640, 320, lit), 0.3f) << "no video picture";
  EXPECT_GT(colourCount(shot), 40u) << "the video is a flat fill";
  const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  const auto plate = [](Rgb c) { return c.r < 60 && c.g < 70 && c.b < 80; };
  EXPECT_GT(share(shot, 200, 70, 280, 10, plate), 0.8f) << "no countdown plate";
  EXPECT_GT(share(shot, 230, 84, 220, 26, white, 1), 0.05f) << "no countdown text";
  EXPECT_GT(share(shot, 1150, 75, 56, 56, plate), 0.4f) << "no close control";
  EXPECT_EQ(ok(R"({"cmd":"object","object":"HouseRewardedVideo/CountdownPlate/Countdown"})")["text"].get<std::string>()
                .rfind("Reward in ", 0),
            0u);
  clickControl("HouseRewardedVideo/CloseButton");
  ASSERT_TRUE(stepUntil([&] { return !ads()["rewarded"]["showing"].get<bool>(); }));
  step(2);
  EXPECT_EQ(pref("Coins"), 0) << "closed early, yet paid";
  EXPECT_EQ(pref("WatchedVideo"), 0);
  EXPECT_FALSE(shown("RewardVideoPanel"));

  ASSERT_TRUE(stepUntil([&] { return ads()["rewarded"]["loaded"].get<bool>(); }, 30)) << "no next video";
  playVideo();
  ok(R"({"cmd":"step","seconds":15,"dt":0.25})");  // coarse frames: the countdown counts real time
  EXPECT_EQ(ok(R"({"cmd":"object","object":"HouseRewardedVideo/CountdownPlate/Countdown"})")["text"], "Reward earned");
  clickControl("HouseRewardedVideo/CloseButton");
  ASSERT_TRUE(stepUntil([&] { return !ads()["rewarded"]["showing"].get<bool>(); }));
  step(2);
  EXPECT_EQ(pref("Coins"), 50);
  EXPECT_EQ(pref("WatchedVideo"), 1);
  EXPECT_TRUE(shown("RewardVideoPanel"));
}

}  // namespace
}  // namespace ds::test
