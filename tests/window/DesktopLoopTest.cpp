// The desktop's frame loop in its real window, on a scripted clock: in play each frame is shown at
// the start of the next one's drawing, but never left unshown while the loop sleeps for the
// frame-rate cap, waits while minimized, or ends; the driver shows every frame it steps at once.
#include <gtest/gtest.h>

#include <SDL.h>  // Required for: SDL_PushEvent(), the window system's minimize as the window gets it

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Desktop.h"
#include "app/Game.h"
#include "platform/core/World.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "support/TempDir.h"
#include "window/GameInWindow.h"
#include "window/XGrab.h"
#include "window/Xvfb.h"

namespace ds::test {
namespace {

using Clock = std::chrono::steady_clock;

// A clock that moves a millisecond each time it is read, so every frame is well inside the
// cap's period and the loop sleeps after each. At every sleep and wait it notes what the window
// has shown against what was drawn, and runs the test's script.
class ScriptedPacer final : public app::FramePacer {
 public:
  struct Wait {
    bool sleep = false;  // a sleep for the cap, else a wait while minimized
    int64_t drawn = 0;
    int64_t shown = 0;  // pictures the window showed since the loop started
    bool pending = false;
  };
  ScriptedPacer(GlRenderer& renderer, GlWindow& window) : renderer_(renderer), window_(window), firstShown_(window.picturesShown()) {}

  Clock::time_point now() override { return time_ += std::chrono::milliseconds(1); }
  void sleepUntil(Clock::time_point when) override {
    note(true);
    if (when > time_) time_ = when;
  }
  void waitForEvent(int milliseconds) override {
    note(false);
    time_ += std::chrono::milliseconds(milliseconds);
  }

  std::vector<Wait> waits;
  std::function<void(size_t)> script;  // called after each noted wait with its index

 private:
  void note(bool sleep) {
    waits.push_back({sleep, renderer_.framesDrawn(), window_.picturesShown() - firstShown_, renderer_.framePending()});
    if (script) script(waits.size() - 1);
  }
  GlRenderer& renderer_;
  GlWindow& window_;
  int64_t firstShown_;
  Clock::time_point time_{};
};

void pushWindowEvent(const GlWindow& window, SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window.id();
  e.window.event = static_cast<Uint8>(what);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A game in play in its window on this process's X server, offline, with the options' cap.
struct PlayInWindow {
  explicit PlayInWindow(int fpsCap) {
    o.dataDir = data.path();
    o.scene = 1;
    o.vsync = false;  // the cap, if any, paces the loop
    o.fpsCap = fpsCap;
    o.ads = "none";
    o.contentUrl = "http://127.0.0.1:9";  // nothing answers there: the game plays offline
  }
  bool open() {
    std::string error;
    desktop = app::Desktop::open(o, error);
    if (!desktop) return fail(error);
    game = std::make_unique<app::Game>(o);
    if (!desktop->attach(*game, error)) return fail(error);
    return true;
  }
  bool fail(const std::string& error) {
    ADD_FAILURE() << error;
    return false;
  }
  TempDir data;
  app::Options o;
  std::unique_ptr<app::Desktop> desktop;
  std::unique_ptr<app::Game> game;
};

// Notes, as each frame starts, how many frames were drawn before it and how many pictures the
// window has shown since the loop started.
struct FrameWatch final : WorldSystem {
  FrameWatch(GlRenderer& r, GlWindow& w) : renderer(r), window(w), firstShown(w.picturesShown()) {}
  void afterFrame(World& world) override {
    seen.emplace_back(renderer.framesDrawn(), window.picturesShown() - firstShown);
    if (onFrame) onFrame(seen.size(), world);
  }
  GlRenderer& renderer;
  GlWindow& window;
  int64_t firstShown;
  std::vector<std::pair<int64_t, int64_t>> seen;  // (drawn, shown)
  std::function<void(size_t frame, World& world)> onFrame;
};

TEST(DesktopLoop, EveryFrameDrawnIsShownBeforeTheLoopSleepsForTheCapAndTheLastWhenItEnds) {
  Xvfb& x = Xvfb::shared();
  ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
  PlayInWindow play(60);
  ASSERT_TRUE(play.open());
  ASSERT_TRUE(play.desktop->renderer().options().showLater);  // play shows each frame late

  ScriptedPacer pacer(play.desktop->renderer(), play.desktop->window());
  pacer.script = [&](size_t i) {
    if (i == 4) play.game->world().requestQuit();
  };
  EXPECT_EQ(play.desktop->run(pacer), 0);

  ASSERT_EQ(pacer.waits.size(), 5u);
  for (size_t i = 0; i < pacer.waits.size(); ++i) {
    const ScriptedPacer::Wait& w = pacer.waits[i];
    EXPECT_TRUE(w.sleep) << "wait " << i;
    EXPECT_EQ(w.drawn, static_cast<int64_t>(i) + 1) << "wait " << i;
    EXPECT_EQ(w.shown, w.drawn) << "wait " << i << ": a drawn frame is left unshown while the loop sleeps";
    EXPECT_FALSE(w.pending) << "wait " << i;
  }
  EXPECT_FALSE(play.desktop->renderer().framePending());
}

TEST(DesktopLoop, UncappedEachFrameIsShownAsTheNextOnesDrawingStartsAndTheLastBeforeTheMinimizedWindowWaits) {
  Xvfb& x = Xvfb::shared();
  ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
  PlayInWindow play(0);
  ASSERT_TRUE(play.open());
  GlRenderer& renderer = play.desktop->renderer();
  GlWindow& window = play.desktop->window();
  FrameWatch& watch = play.game->world().addSystem(std::make_unique<FrameWatch>(renderer, window));
  watch.onFrame = [&](size_t frame, World& world) {
    if (frame == 3) pushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);  // heard by the next frame
    if (frame == 5) world.requestQuit();
  };
  ScriptedPacer pacer(renderer, window);
  pacer.script = [&](size_t) { pushWindowEvent(window, SDL_WINDOWEVENT_RESTORED); };
  EXPECT_EQ(play.desktop->run(pacer), 0);

  // The fourth frame is the paused one; the loop then waits, once, until the window is restored.
  ASSERT_EQ(pacer.waits.size(), 1u);
  EXPECT_FALSE(pacer.waits[0].sleep);
  EXPECT_EQ(pacer.waits[0].drawn, 4);
  EXPECT_EQ(pacer.waits[0].shown, 4) << "the paused frame is left unshown while the minimized window waits";
  const std::vector<std::pair<int64_t, int64_t>> expected{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 4}};
  EXPECT_EQ(watch.seen, expected);
  EXPECT_EQ(window.picturesShown() - watch.firstShown, 5);  // the last frame, as the loop ended
  EXPECT_FALSE(renderer.framePending());
}

class DriverInWindow : public GameInWindow {};

TEST_F(DriverInWindow, EveryFrameTheDriverStepsIsShownBeforeItAnswers) {
  EXPECT_FALSE(desktop->renderer().options().showLater);
  ok({{"cmd", "load"}, {"scene", 1}});
  const int64_t shown = desktop->window().picturesShown();
  const int64_t drawn = desktop->renderer().framesDrawn();
  step(3);
  EXPECT_EQ(desktop->renderer().framesDrawn(), drawn + 3);
  EXPECT_EQ(desktop->window().picturesShown(), shown + 3);
  EXPECT_FALSE(desktop->renderer().framePending());
  // What the X server shows is the frame just stepped, the one a screenshot saves.
  const Screenshot kept = desktop->renderer().readLastFrame();
  Screenshot onScreen;
  ASSERT_TRUE(grabWindow(Xvfb::shared().display(), desktop->window().nativeId(), kept.width, kept.height, onScreen));
  EXPECT_EQ(onScreen.rgb, kept.rgb) << "the window does not show the frame just stepped";
}

}  // namespace
}  // namespace ds::test
