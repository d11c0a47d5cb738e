// The options panel's window options in the real window: the fullscreen switch fills the display
// and gives the window its size and place back when switched off, and the 3D view's scale reaches
// the renderer; over play the panel's card is solid.
#include <filesystem>
#include <utility>

#include "platform/render/gl/GlWindow.h"
#include "window/GameInWindow.h"
#include "window/Pictures.h"

namespace ds::test {
namespace {

class OptionsWindow : public GameInWindow {
 protected:
  Value window() { return ok({{"cmd", "window"}}); }
  // Where the options' Done control is on the screen, in pixels.
  // The window's last frame, read back from a picture file.
  Screenshot picture(const std::string& name) {
    const std::string path = (dir.path() / (name + ".png")).string();
    ok({{"cmd", "screenshot"}, {"path", path}});
    keepPicture(name);
    Screenshot shot;
    std::string error;
    EXPECT_TRUE(loadPng(path, shot, error)) << error;
    return shot;
  }
  Value doneAt() { return ok({{"cmd", "object"}, {"object", "optionsDoneButton"}})["screen"]; }
  // Steps until the window answers `done`, at most a second of frames; answers whether it did.
  template <typename Done>
  bool stepUntil(Done done) {
    for (int i = 0; i < 60; ++i) {
      if (done(window())) return true;
      step(1);
    }
    return done(window());
  }
};

TEST_F(OptionsWindow, TheFullscreenSwitchFillsTheDisplayAndSwitchedOffGivesTheWindowItsSizeAndPlaceBack) {
  ok({{"cmd", "load"}, {"scene", 0}});
  skipStartupAd();
  step(5);
  const Value before = window();
  ASSERT_FALSE(before["fullscreen"].get<bool>());
  ASSERT_EQ(before["width"], 1280);

  ok({{"cmd", "tap"}, {"object", "optionsButton"}});
  ok({{"cmd", "tap"}, {"object", "fullscreenSwitch"}});
  EXPECT_TRUE(stepUntil([](const Value& w) { return w["fullscreen"].get<bool>() && w["width"] == 1920; }))
      << window().dump();
  EXPECT_EQ(window()["height"], 1080);
  EXPECT_EQ(ok({{"cmd", "prefs"}, {"key", "options/fullscreen"}})["value"], 1);
  step(1);
  EXPECT_EQ(doneAt()[0], 960.0);  // the game lays itself out for the display: Done stays centred
  EXPECT_EQ(text("optionsPanel/Card/fullscreenRow/fullscreenSwitch/Value"), "On");

  ok({{"cmd", "tap"}, {"object", "fullscreenSwitch"}});
  EXPECT_TRUE(stepUntil([](const Value& w) { return !w["fullscreen"].get<bool>() && w["width"] == 1280; }))
      << window().dump();
  const Value after = window();
  for (const char* f : {"width", "height", "x", "y"}) EXPECT_EQ(after[f], before[f]) << f;
  step(1);
  EXPECT_EQ(doneAt()[0], 640.0);
  EXPECT_EQ(ok({{"cmd", "prefs"}, {"key", "options/fullscreen"}})["value"], 0);
}

// The driver's screen is the size the game lays itself out for now: it follows the window when it
// is resized and when it goes full screen, not the size the run opened at.
TEST_F(OptionsWindow, TheScreenCommandFollowsTheWindowsLiveSize) {
  ok({{"cmd", "load"}, {"scene", 0}});
  skipStartupAd();
  step(2);
  const auto screen = [this] {
    const Value s = ok({{"cmd", "screen"}});
    return std::make_pair(s["width"].get<int>(), s["height"].get<int>());
  };
  ASSERT_EQ(screen(), std::make_pair(1280, 720));

  const struct {
    int width, height;
  } sizes[] = {{1024, 600}, {800, 640}, {1280, 720}};
  for (const auto& size : sizes) {
    const Value before = window();
    desktop->window().place(size.width, size.height, before["x"].get<int>(), before["y"].get<int>());
    EXPECT_TRUE(stepUntil([&](const Value& w) { return w["width"] == size.width && w["height"] == size.height; }))
        << window().dump();
    step(1);
    EXPECT_EQ(screen(), std::make_pair(size.width, size.height)) << "after a resize to " << size.width << "x" << size.height;
  }

  ok({{"cmd", "tap"}, {"object", "optionsButton"}});
  ok({{"cmd", "tap"}, {"object", "fullscreenSwitch"}});
  EXPECT_TRUE(stepUntil([](const Value& w) { return w["fullscreen"].get<bool>() && w["width"] == 1920; }));
  step(1);
  EXPECT_EQ(screen(), std::make_pair(1920, 1080)) << "full screen";
}

TEST_F(OptionsWindow, TheViewScaleReachesTheRendererAndAutoGivesItsChoiceBack) {
  ok({{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
  ok({{"cmd", "load"}, {"scene", 1}});
  step(5);
  ASSERT_EQ(window()["sceneScale"], 0.0);  // the renderer's own choice
  ok({{"cmd", "tap"}, {"object", "pauseButton"}});
  ok({{"cmd", "tap"}, {"object", "optionsButton"}});
  ok({{"cmd", "tap"}, {"object", "renderScaleUp"}});
  ok({{"cmd", "tap"}, {"object", "renderScaleUp"}});
  step(1);
  keepPicture("options-over-pause");
  EXPECT_DOUBLE_EQ(window()["sceneScale"].get<double>(), 0.5);
  ok({{"cmd", "tap"}, {"object", "renderScaleDown"}});
  ok({{"cmd", "tap"}, {"object", "renderScaleDown"}});
  step(1);
  EXPECT_EQ(window()["sceneScale"], 0.0);
  EXPECT_EQ(ok({{"cmd", "options"}})["options"]["renderScale"]["text"], "Auto");
}

// Over a game scene nothing of play shows through the options' card: taking the rifle away changes
// the picture below the card and nothing on it.
TEST_F(OptionsWindow, NothingOfPlayShowsThroughTheCardOverAGameScene) {
  ok({{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
  ok({{"cmd", "load"}, {"scene", 1}});
  step(30);
  ok({{"cmd", "tap"}, {"object", "pauseButton"}});
  ok({{"cmd", "tap"}, {"object", "optionsButton"}});
  step(2);
  const Screenshot withRifle = picture("options-over-the-rifle");
  ok({{"cmd", "set"}, {"object", "Gun"}, {"component", "Object"}, {"field", "active"}, {"value", false}});
  step(2);
  const Screenshot without = picture("options-without-the-rifle");
  // The card, inside its rounded corners, and the strip of play below it where the rifle shows.
  EXPECT_EQ(changedPixels(withRifle, without, 330, 150, 620, 480), 0);
  EXPECT_GT(changedPixels(withRifle, without, 700, 660, 300, 60), 200);
}

}  // namespace
}  // namespace ds::test
