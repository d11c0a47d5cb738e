// The Hunt scene in play at 1280 x 720, in a real window: a slow drag sweeps the view over the
// water, the scope goes up and down, shots are fired. The frames run as the game's loop runs
// them, and each is timed from its start to the next one's (the window's events, the game's step,
// rendering, and showing the frame before: each is shown at the start of the next one's drawing). Prints the figures and, with --json, one JSON line of them.
//
// With --revive the revive offer opens a second in, offline, and stays: its promotion clip plays
// over the dimmed game for the rest of the run.
//
//   render_bench [--frames N] [--size WxH] [--render-scale S] [--scene N] [--revive] [--profile] [--pixels] [--json] [--shots DIR]
//   render_bench --compare OTHER_RENDER_BENCH [--rounds N] [--frames N] [--size WxH] [--render-scale S] [--scene N] [--revive]
//
// --scene 0 plays the menu instead, as the game opens (the script's taps find no controls there).
// --profile waits for the drawing after every stage of the frame and every mesh, and prints where
// the time goes, per stage, per mesh shader variant and per mesh; --pixels adds each mesh's count of
// pixels written (which slows them). --compare runs this build and another one
// in turns, each with an empty and then a warm shader cache, and prints both and their ratios.
// --shots DIR saves the picture at a few moments of the script (frame-N.png): the frames are kept
// for it, which costs a little, so its timings are not the bench's.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Compare.h"
#include "app/Desktop.h"
#include "app/Game.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/Net.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/TapCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time the process has used so far, every thread of it (the software renderer's too).
double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto toMs = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
  return toMs(usage.ru_utime) + toMs(usage.ru_stime);
}

// Processor time this thread has used so far: the game's own thread, which also runs the software
// renderer's vertex work and hands it the triangles.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Milliseconds from the process's launch (the kernel's record of its start) to now.
double sinceLaunchMs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields after the command's name: state is field 3, start time (ticks since boot) field 22.
  const char* p = text.c_str() + close + 2;
  unsigned long long start = 0;
  for (int field = 3; field <= 22 && *p; ++field) {
    if (field == 22) start = std::strtoull(p, nullptr, 10);
    p = std::strchr(p, ' ');
    if (!p) return -1;
    ++p;
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - static_cast<double>(start) / ticks) *
         1000.0;
}

// Where the process's resident memory is, in MB, from the kernel's list of its mappings.
struct Resident {
  double total = 0;
  double driverCode = 0;  // the GL driver's code: Mesa and the LLVM compiler its software renderer uses
  double otherFiles = 0;  // every other library, the game's own code, mapped files
  double shared = 0;      // shared memory: the window's picture handed to the X server
  double own = 0;         // heap, stacks and other private memory
};

Resident residentNow() {
  Resident r;
  std::ifstream maps("/proc/self/smaps");
  std::string line, path;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "Rss:") {
      double kb = 0;
      fields >> kb;
      const double mb = kb / 1024.0;
      r.total += mb;
      const bool driver = path.find("/dri/") != std::string::npos || path.find("libLLVM") != std::string::npos ||
                          path.find("libz3") != std::string::npos;
      if (driver) r.driverCode += mb;
      else if (path.rfind("/SYSV", 0) == 0) r.shared += mb;
      else if (!path.empty() && path[0] == '/') r.otherFiles += mb;
      else r.own += mb;
    } else if (!first.empty() && first.back() != ':') {
      // A mapping's first line (its fields all end in a colon): range, permissions, offset, device,
      // inode, then the path if any.
      std::string skip;
      fields >> skip >> skip >> skip >> skip;
      path.clear();
      std::getline(fields >> std::ws, path);
    }
  }
  return r;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

void tap(ds::World& world, ds::Input& input, const char* control) {
  ds::SceneObject* o = world.find(control);
  if (!o) return;
  const ds::TapCheck check = ds::checkTap(world, *o);
  if (check.ok) ds::queueTap(input, check.point);
}

// The first target shark, held still in the middle of the line of fire, so that the next shot is
// followed by the action camera.
void sharkAhead(ds::World& world) {
  const std::vector<ds::SceneObject*> sharks = world.findWithTag("Shark");
  ds::SceneObject* view = world.find("FPSCamera");
  if (sharks.empty() || !view) return;
  if (ds::Component* moving = sharks.front()->getByClassName("SharkMoving")) {
    const ds::FieldTable fields = ds::FieldTable::of(*moving);
    if (const ds::FieldAccess* speed = fields.field("moveSpeed")) speed->set(ds::Value(0), world);
  }
  sharks.front()->transform().setPosition(view->transform().position() + view->transform().forward() * 150.0f);
}

// The player's script for frame `i` (60 a second): a held drag that sweeps slowly left and right
// and a little up and down, looking round the sea as a player does (the sea floor, the cliffs, the
// sharks and the surface above them); a shot into open water at 1.5 s; the scope raised at 4 s and
// lowered at 7 s; at 9 s a shot at a shark ahead, which the action camera follows in slow motion;
// then play goes on.
void play(ds::World& world, ds::Input& input, int i) {
  const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
  const float t = static_cast<float>(i) / 60.0f;
  // The view turns with the pointer's movement: a drag that sways up and down by a few pixels
  // tilts the view by a few degrees either side of level.
  const float x = w * (0.5f + 0.15f * std::sin(t * 0.8f)), y = h * (0.45f + 0.006f * std::sin(t * 0.5f));
  if (i == 1) input.queueMouseButton(true, x, y);
  else input.queuePointerMove(x, y);
  if (i == 90 || i == 540) tap(world, input, "fireButton");
  if (i == 539) sharkAhead(world);
  if (i == 240 || i == 420) tap(world, input, "zoomButton");
}

// Opens the revive offer, as a lost last life does.
void openReviveOffer(ds::World& world) {
  ds::SceneObject* o = world.find("GameUI");
  ds::Component* ui = o ? o->getByClassName("GameUI") : nullptr;
  if (!ui) return;
  const ds::FieldTable fields = ds::FieldTable::of(*ui);
  if (const ds::OperationAccess* show = fields.operation("ShowReviveOptions")) {
    std::string error;
    show->call(ds::Value(), error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double launchToMain = sinceLaunchMs();
  const Clock::time_point mainStart = Clock::now();
  int frames = 900;
  bool json = false, revive = false;
  bool profile = false, pixels = false;
  std::string shots;
  bench::CompareOptions compare;
  std::vector<std::string> passed;  // the options both sides of a comparison run with
  ds::app::Options options;
  options.vsync = false;  // the figures are the game's own, not the display's pace
  options.scene = 1;
  setenv("ALSOFT_DRIVERS", "null", 0);  // the sound is mixed, into no device
  options.dataDir = "/tmp/deepscope-render-bench-" + std::to_string(getpid());
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (!std::strcmp(argv[i], "--frames") && valued) frames = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--size") && valued && std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2) {
    } else if (!std::strcmp(argv[i], "--render-scale") && valued) options.renderScale = static_cast<float>(std::atof(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--scene") && valued) options.scene = std::clamp(std::atoi(argv[i + 1]), 0, 2);
    else if (!std::strcmp(argv[i], "--compare") && valued) compare.other = argv[++i];
    else if (!std::strcmp(argv[i], "--rounds") && valued) compare.rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--json")) json = true;
    else if (!std::strcmp(argv[i], "--revive")) {
      revive = true;
      passed.push_back(argv[i]);
    } else if (!std::strcmp(argv[i], "--profile")) profile = true;
    else if (!std::strcmp(argv[i], "--pixels")) profile = pixels = true;
    else if (!std::strcmp(argv[i], "--shots") && valued) shots = argv[++i];
    else {
      std::fprintf(stderr, "usage: render_bench [--frames N] [--size WxH] [--render-scale S] [--scene N] [--revive] [--profile] [--pixels] [--json] "
                           "[--shots DIR]\n"
                           "       render_bench --compare OTHER_RENDER_BENCH [--rounds N] [--frames N] [--size WxH] [--render-scale S] [--scene N] [--revive]\n");
      return 2;
    }
    if (!std::strcmp(argv[i], "--frames") || !std::strcmp(argv[i], "--size") || !std::strcmp(argv[i], "--render-scale") ||
        !std::strcmp(argv[i], "--scene")) {
      passed.insert(passed.end(), {argv[i], argv[i + 1]});
      ++i;
    }
  }
  if (!compare.other.empty()) {
    compare.args = passed;
    compare.args.push_back("--json");
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return bench::compare(failed ? std::string(argv[0]) : self.string(), compare);
  }

  std::string error;
  std::error_code ignoredError;
  std::unique_ptr<ds::app::Desktop> desktop = ds::app::Desktop::open(options, error);
  if (!desktop) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 2;
  }
  std::vector<double> frameMs, renderMs;
  double firstFrameMs = 0, firstPictureMs = 0;
  std::string glName;
  double cpuAtStart = 0, cpuPerFrame = 0;
  double threadCpuAtStart = 0, threadCpuPerFrame = 0;
  float sceneScale = 1;
  ds::GlRenderer::Stats most;  // the largest counts any frame drew
  ds::GlRenderer::Stats spent;  // with --profile: each stage's and variant's time, summed over the frames
  Resident resident;
  {
    ds::app::Game game(options);
    if (!desktop->attach(game, error)) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      return 2;
    }
    glName = desktop->window().glRenderer();
    desktop->renderer().options().profile = profile;
    desktop->renderer().options().countPixels = pixels;
    if (!shots.empty()) {
      desktop->renderer().options().keepLastFrame = true;
      std::filesystem::create_directories(shots, ignoredError);
    }
    const ds::RendererOptions& drawing = desktop->renderer().options();
    sceneScale = drawing.sceneScale > 0 ? drawing.sceneScale
                 : desktop->renderer().softwareRenderer() ? ds::softwareSceneScale(options.width, options.height)
                                                          : 1.0f;
    ds::World& world = game.world();
    if (revive) game.net().setReachableOverride(false);
    world.loadNow(options.scene);
    frameMs.reserve(static_cast<size_t>(frames));
    // The frames run as the game's own loop runs them: each is shown at the start of the next
    // one's drawing, so a frame's time is from the start of its loop to the start of the next.
    // The first frame is shown and finished at once, for the time to the first frame of play.
    ds::GlRenderer& renderer = desktop->renderer();
    Clock::time_point began{};
    const auto frameEnded = [&](Clock::time_point ended) {
      frameMs.push_back(ms(ended - began));
      const ds::GlRenderer::Stats& s = renderer.stats();
      renderMs.push_back(s.milliseconds);
      most.cameras = std::max(most.cameras, s.cameras);
      most.meshesDrawn = std::max(most.meshesDrawn, s.meshesDrawn);
      most.meshesCulled = std::max(most.meshesCulled, s.meshesCulled);
      most.particles = std::max(most.particles, s.particles);
      most.lines = std::max(most.lines, s.lines);
      most.uiQuads = std::max(most.uiQuads, s.uiQuads);
      most.textsDrawn = std::max(most.textsDrawn, s.textsDrawn);
      for (int k = 0; k < static_cast<int>(ds::RenderStage::Count); ++k) spent.stageMs[k] += s.stageMs[k];
      spent.backdropPixels += s.backdropPixels;
      for (const auto& c : s.meshCosts) {
        auto at = std::find_if(spent.meshCosts.begin(), spent.meshCosts.end(),
                               [&](const auto& m) { return m.name == c.name && m.features == c.features; });
        if (at == spent.meshCosts.end()) spent.meshCosts.push_back(c);
        else at->ms += c.ms, at->pixels += c.pixels, at->draws += c.draws;
      }
      for (const auto& [features, time] : s.variantMs) {
        auto at = std::find_if(spent.variantMs.begin(), spent.variantMs.end(), [&](const auto& v) { return v.first == features; });
        if (at == spent.variantMs.end()) spent.variantMs.emplace_back(features, time);
        else at->second += time;
      }
    };
    for (int i = 0;; ++i) {
      const Clock::time_point now = Clock::now();
      if (i >= 2) frameEnded(now);
      if (i == frames + 1) break;  // the last frame ends where the game's next one would start
      if (i == 1) {
        cpuAtStart = cpuMs();
        threadCpuAtStart = threadCpuMs();
      }
      began = now;
      desktop->pump();
      if (i > 0 && !(revive && i > 60)) play(world, game.input(), i);
      if (revive && i == 60) openReviveOffer(world);
      world.step(1.0 / 60);
      // The script's moments: looking round, through the scope, following a shot, after it.
      if (!shots.empty() && (i == 120 || i == 200 || i == 330 || i == 560 || i == 800)) {
        const std::string path = shots + "/frame-" + std::to_string(i) + ".png";
        if (!renderer.saveLastFrame(path, error)) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      }
      if (i == 0) {
        renderer.showPending();
        renderer.finish();
        firstFrameMs = launchToMain + ms(Clock::now() - mainStart);
        firstPictureMs = launchToMain + ms(desktop->window().firstShown() - mainStart);
      }
    }
    renderer.showPending();
    renderer.finish();  // the processor time of every frame's drawing counts
    cpuPerFrame = (cpuMs() - cpuAtStart) / frames;
    threadCpuPerFrame = (threadCpuMs() - threadCpuAtStart) / frames;
    resident = residentNow();  // still in play: the peak is reached here
  }
  std::error_code ignored;
  std::filesystem::remove_all(options.dataDir, ignored);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double mean = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
  const double median = percentile(frameMs, 50), p99 = percentile(frameMs, 99);
  const double worst = *std::max_element(frameMs.begin(), frameMs.end());
  const double renderMedian = percentile(renderMs, 50);
  // A player forgives the first second; after it, a frame over 50 ms is a stall they notice.
  double worstAfterFirstSecond = 0;
  int stalls = 0;
  for (size_t i = 60; i < frameMs.size(); ++i) {
    worstAfterFirstSecond = std::max(worstAfterFirstSecond, frameMs[i]);
    stalls += frameMs[i] > 50 ? 1 : 0;
  }
  const char* sceneNames[] = {"the menu", "Hunt", "Survive"};
  std::printf("render_bench: %s%s at %dx%d on %s, %d frames, the 3D view at %.0f %% of the window's size\n",
              sceneNames[options.scene], revive ? " with the revive offer's promotion clip" : "", options.width,
              options.height, glName.c_str(), frames, sceneScale * 100.0);
  std::printf("  frames per second   %.1f (mean frame %.2f ms)\n", 1000.0 / mean, mean);
  std::printf("  frame time          median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", median, p99, worst);
  std::printf("  after the first s   worst %.2f ms, %d frames over 50 ms\n", worstAfterFirstSecond, stalls);
  std::printf("  rendering stage     median %.2f ms of each frame\n", renderMedian);
  // The script's stretches: the view before the scope goes up, through the scope, and after it.
  const auto stretch = [&](int from, int to) {
    from = std::clamp(from, 0, static_cast<int>(frameMs.size()));
    to = std::clamp(to, from, static_cast<int>(frameMs.size()));
    return percentile(std::vector<double>(frameMs.begin() + from, frameMs.begin() + to), 50);
  };
  if (frames >= 900 && !revive)
    std::printf("  median by stretch   %.2f ms before the scope, %.2f ms through it, %.2f ms following a shot, "
                "%.2f ms after\n",
                stretch(30, 239), stretch(250, 419), stretch(545, 660), stretch(700, frames));
  std::printf("  processor time      %.2f ms a frame, all threads (the X server's not counted), %.2f ms of it the "
              "game's own thread\n",
              cpuPerFrame, threadCpuPerFrame);
  std::printf("  most in a frame     %d cameras, %d meshes (%d culled), %d particles, %d lines, %d interface quads, "
              "%d texts\n",
              most.cameras, most.meshesDrawn, most.meshesCulled, most.particles, most.lines, most.uiQuads, most.textsDrawn);
  std::printf("  launch to first picture        %.0f ms\n", firstPictureMs);
  std::printf("  launch to first frame of play  %.0f ms (%.0f ms before main)\n", firstFrameMs, launchToMain);
  std::printf("  peak resident memory  %.1f MB\n", peakMb);
  std::printf("  resident at the end  %.1f MB: %.1f MB the GL driver's code (Mesa, LLVM), %.1f MB other libraries and "
              "files, %.1f MB shared with the X server, %.1f MB the process's own (heap, stacks)\n",
              resident.total, resident.driverCode, resident.otherFiles, resident.shared, resident.own);
  if (profile) {
    // Every stage and variant waited for: the sums are larger than a normal frame, the shares hold.
    const double n = static_cast<double>(frameMs.size());
    double total = 0;
    for (double t : spent.stageMs) total += t;
    std::printf("  profile, ms a frame with the drawing finished after each stage and mesh (%.2f ms in all):\n", total / n);
    for (int k = 0; k < static_cast<int>(ds::RenderStage::Count); ++k)
      std::printf("    %-20s %6.2f ms  %4.1f %%\n", ds::renderStageName(static_cast<ds::RenderStage>(k)), spent.stageMs[k] / n,
                  total > 0 ? 100.0 * spent.stageMs[k] / total : 0.0);
    std::sort(spent.variantMs.begin(), spent.variantMs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::printf("  mesh variants, ms a frame:\n");
    for (const auto& [features, time] : spent.variantMs)
      std::printf("    %6.2f ms  %s\n", time / n, ds::meshVariantName(features).c_str());
    // Per mesh: the time, and with --pixels the pixels written (depth test passed) a frame, in
    // thousands (counting them slows the pixels: the times are then the counts' only).
    std::sort(spent.meshCosts.begin(), spent.meshCosts.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    if (pixels)
      std::printf("  meshes, ms and thousands of pixels written a frame (the water backdrop %.0f):\n",
                  static_cast<double>(spent.backdropPixels) / n / 1000.0);
    else
      std::printf("  meshes, ms a frame (--pixels counts their pixels):\n");
    for (const auto& c : spent.meshCosts)
      if (c.ms / n >= 0.02) {
        if (pixels)
          std::printf("    %6.2f ms %6.0f  %.1f draws  %s (%s)\n", c.ms / n, static_cast<double>(c.pixels) / n / 1000.0,
                      static_cast<double>(c.draws) / n, c.name.c_str(), ds::meshVariantName(c.features).c_str());
        else
          std::printf("    %6.2f ms  %.1f draws  %s (%s)\n", c.ms / n, static_cast<double>(c.draws) / n, c.name.c_str(),
                      ds::meshVariantName(c.features).c_str());
      }
  }
  if (json)
    std::printf("{\"fps\":%.2f,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"worst_ms\":%.3f,\"render_median_ms\":%.3f,"
                "\"cpu_ms_per_frame\":%.3f,\"first_frame_ms\":%.1f,\"peak_rss_mb\":%.1f,\"driver_code_mb\":%.1f,"
                "\"own_mb\":%.1f,\"first_picture_ms\":%.1f,\"worst_after_1s_ms\":%.3f,\"stalls_after_1s\":%d,"
                "\"game_thread_cpu_ms_per_frame\":%.3f}\n",
                1000.0 / mean, median, p99, worst, renderMedian, cpuPerFrame, firstFrameMs, peakMb, resident.driverCode,
                resident.own, firstPictureMs, worstAfterFirstSecond, stalls, threadCpuPerFrame);
  return 0;
}
