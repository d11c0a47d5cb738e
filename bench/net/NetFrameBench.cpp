// The game thread's share of the network and the video player.
//
//   HuntFrame/0 to HuntFrame/5: one frame of the Hunt scene in play (sharks swimming, the heads-up
//     display, no renderer), with no requests (0), and with sixteen requests always in flight to a
//     content server that misbehaves on every answer: it stalls until the request times out (1),
//     answers 404 (2) or 500 (3), drops the connection half-way through the body (4), or drips the
//     body 16 bytes at a time (5). The frame must not wait on the network: all should match the
//     first. Per-frame mean and worst in the counters.
//   VideoGameThread: the game thread's work for one frame of a 640 x 360, 30 frames a second
//     video: handing the newest decoded frame to the texture.
//   VideoDecoder: the decoder thread's processor time per video frame (decode and convert to
//     RGBA at 640 x 360), one thread.
//
// Run on one core for the decoder figure, and interleave repetitions for the frame figures:
//   taskset -c 2 build/bench/net/net_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Game.h"
#include "platform/media/VideoPlayer.h"
#include "platform/net/Net.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace ds {
namespace {

using SteadyClock = std::chrono::steady_clock;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void HuntFrame(benchmark::State& state) {
  static const char* const kFaults[] = {"", "stall", "404", "500", "drop", "drip"};
  const char* fault = kFaults[state.range(0)];
  const bool busy = *fault != 0;  // requests in flight
  state.SetLabel(busy ? fault : "no requests");
  test::TempDir data;
  test::ContentServer server({"--fault", busy ? fault : "stall", "--stall-seconds", "600"});
  app::Options options;
  options.dataDir = data.path();
  options.driver = true;
  options.seed = 3;
  app::Game game(options);
  game.prefs().setInt("HuntKey", 1);
  game.prefs().setInt("SurviveKey", 0);
  game.world().loadNow(1);
  Net& net = game.net();
  net.setReachableOverride(true);
  for (int i = 0; i < 120; ++i) game.world().step(1.0 / 60);  // the sharks are out
  std::vector<HttpRequestRef> inFlight;
  double worst = 0, total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (busy) {
      std::erase_if(inFlight, [](const HttpRequestRef& r) { return r->isDone(); });
      while (inFlight.size() < 16)
        inFlight.push_back(net.get(server.url(content::kCataloguePath) + "?n=" + std::to_string(frames),
                                   RequestKind::Catalogue));
    }
    const auto start = SteadyClock::now();
    game.world().step(1.0 / 60);
    const double s = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(s);
    worst = std::max(worst, s);
    total += s;
    ++frames;
  }
  state.counters["mean_ms"] = total / static_cast<double>(frames) * 1e3;
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["pending"] = static_cast<double>(net.pending());
}
BENCHMARK(HuntFrame)->DenseRange(0, 5)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

SceneCatalog oneScene() {
  SceneCatalog catalog;
  catalog.add("Video", nullptr);
  return catalog;
}

// A player on the built-in clip (640 x 360, 30 frames a second), looping.
struct ClipPlayer {
  Log log{[](LogLevel, std::string_view) {}};
  World world{oneScene(), 1, &log};
  VideoPlayer* player = nullptr;
  ClipPlayer() {
    world.loadNow(0);
    player = &world.createObject("video").add<VideoPlayer>();
    player->clip = DS_DEFAULT_CLIP;
    player->isLooping = true;
    player->playOnAwake = false;
    player->prepare();
    while (!player->isPrepared() && player->error().empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      player->advance(0);
    }
    player->play();
  }
  // Waits (untimed) until the decoder has the next frame ready, so each timed call hands one over.
  void waitForNext() {
    for (int i = 0; i < 5000 && player->framesAhead() == 0 && player->error().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
};

void VideoGameThread(benchmark::State& state) {
  ClipPlayer clip;
  double worst = 0;
  for (auto _ : state) {
    clip.waitForNext();
    const auto start = SteadyClock::now();
    clip.player->advance(1.0 / 30);
    const double s = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(s);
    worst = std::max(worst, s);
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["frames"] = clip.player->framesShown();
}
BENCHMARK(VideoGameThread)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void VideoDecoder(benchmark::State& state) {
  ClipPlayer clip;
  const double process0 = processCpuSeconds(), main0 = threadCpuSeconds();
  const int shown0 = clip.player->framesShown();
  for (auto _ : state) {
    clip.waitForNext();
    clip.player->advance(1.0 / 30);
  }
  // Everything but this thread is the decoder (the only other thread of this process).
  const double decoder = (processCpuSeconds() - process0) - (threadCpuSeconds() - main0);
  const int frames = clip.player->framesShown() - shown0;
  state.counters["decoder_ms_per_frame"] = decoder / std::max(1, frames) * 1e3;
  state.counters["frames"] = frames;
}
BENCHMARK(VideoDecoder)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ds

#ifdef DS_HAS_GL
#include <epoxy/gl.h>

#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlWindow.h"

namespace ds {
namespace {

// The renderer's side of a video frame on the game thread: the texture's new pixels sent to the
// card (through Mesa's software renderer with SDL_VIDEODRIVER=offscreen, or a real card), waited
// for with glFinish.
void VideoUpload(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  WindowOptions w;
  w.width = 64;
  w.height = 64;
  w.vsync = false;
  std::unique_ptr<GlWindow> window = GlWindow::open(w, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  ClipPlayer clip;
  gl::TextureCache cache;
  double worst = 0;
  for (auto _ : state) {
    clip.waitForNext();
    clip.player->advance(1.0 / 30);
    const auto start = SteadyClock::now();
    cache.get(clip.player->texture());
    glFinish();
    const double s = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(s);
    worst = std::max(worst, s);
  }
  state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(VideoUpload)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ds
#endif
