// The Hunt scene in play at 1280 x 720, in a real window: a slow drag sweeps the view over the
// water, the scope goes up and down, shots are fired. Every frame is timed from the window's
// events to the finished picture (the game's step, rendering and showing it, with the card
// finished). Prints the figures and, with --json, one JSON line of them.
//
// With --revive the revive offer opens a second in, offline, and stays: its promotion clip plays
// over the dimmed game for the rest of the run.
//
//   render_bench [--frames N] [--size WxH] [--render-scale S] [--revive] [--json]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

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

// The player's script for frame `i` (60 a second): a held drag that sweeps slowly left and right;
// a shot into open water at 1.5 s; the scope raised at 4 s and lowered at 7 s; at 9 s a shot at a
// shark ahead, which the action camera follows in slow motion; then play goes on.
void play(ds::World& world, ds::Input& input, int i) {
  const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
  const float t = static_cast<float>(i) / 60.0f;
  const float x = w * (0.5f + 0.15f * std::sin(t * 0.8f)), y = h * (0.45f + 0.05f * std::sin(t * 0.5f));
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
  ds::app::Options options;
  options.vsync = false;  // the figures are the game's own, not the display's pace
  options.scene = 1;
  setenv("ALSOFT_DRIVERS", "null", 0);  // the sound is mixed, into no device
  options.dataDir = "/tmp/deepscope-render-bench-" + std::to_string(getpid());
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2) ++i;
    else if (!std::strcmp(argv[i], "--json")) json = true;
    else if (!std::strcmp(argv[i], "--revive")) revive = true;
    else if (!std::strcmp(argv[i], "--render-scale") && i + 1 < argc) options.renderScale = static_cast<float>(std::atof(argv[++i]));
    else {
      std::fprintf(stderr, "usage: render_bench [--frames N] [--size WxH] [--render-scale S] [--revive] [--json]\n");
      return 2;
    }
  }

  std::string error;
  std::unique_ptr<ds::app::Desktop> desktop = ds::app::Desktop::open(options, error);
  if (!desktop) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 2;
  }
  std::vector<double> frameMs, renderMs;
  double firstFrameMs = 0;
  std::string glName;
  double cpuAtStart = 0, cpuPerFrame = 0;
  float sceneScale = 1;
  ds::GlRenderer::Stats most;  // the largest counts any frame drew
  Resident resident;
  {
    ds::app::Game game(options);
    if (!desktop->attach(game, error)) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      return 2;
    }
    glName = desktop->window().glRenderer();
    const ds::RendererOptions& drawing = desktop->renderer().options();
    sceneScale = drawing.sceneScale > 0 ? drawing.sceneScale
                 : desktop->renderer().softwareRenderer() ? ds::softwareSceneScale(options.width, options.height)
                                                          : 1.0f;
    ds::World& world = game.world();
    if (revive) game.net().setReachableOverride(false);
    world.loadNow(options.scene);
    frameMs.reserve(static_cast<size_t>(frames));
    for (int i = 0; i <= frames; ++i) {
      if (i == 1) cpuAtStart = cpuMs();
      const Clock::time_point began = Clock::now();
      desktop->pump();
      if (i > 0 && !(revive && i > 60)) play(world, game.input(), i);
      if (revive && i == 60) openReviveOffer(world);
      world.step(1.0 / 60);
      desktop->renderer().finish();
      const Clock::time_point ended = Clock::now();
      if (i == 0) {
        firstFrameMs = launchToMain + ms(ended - mainStart);
      } else {
        frameMs.push_back(ms(ended - began));
        const ds::GlRenderer::Stats& s = desktop->renderer().stats();
        renderMs.push_back(s.milliseconds);
        most.cameras = std::max(most.cameras, s.cameras);
        most.meshesDrawn = std::max(most.meshesDrawn, s.meshesDrawn);
        most.meshesCulled = std::max(most.meshesCulled, s.meshesCulled);
        most.particles = std::max(most.particles, s.particles);
        most.lines = std::max(most.lines, s.lines);
        most.uiQuads = std::max(most.uiQuads, s.uiQuads);
        most.textsDrawn = std::max(most.textsDrawn, s.textsDrawn);
      }
    }
    cpuPerFrame = (cpuMs() - cpuAtStart) / frames;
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
  std::printf("render_bench: Hunt%s at %dx%d on %s, %d frames, the 3D view at %.0f %% of the window's size\n",
              revive ? " with the revive offer's promotion clip" : "", options.width, options.height, glName.c_str(), frames,
              sceneScale * 100.0);
  std::printf("  frames per second   %.1f (mean frame %.2f ms)\n", 1000.0 / mean, mean);
  std::printf("  frame time          median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", median, p99, worst);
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
  std::printf("  processor time      %.2f ms a frame, all threads (the X server's not counted)\n", cpuPerFrame);
  std::printf("  most in a frame     %d cameras, %d meshes (%d culled), %d particles, %d lines, %d interface quads, "
              "%d texts\n",
              most.cameras, most.meshesDrawn, most.meshesCulled, most.particles, most.lines, most.uiQuads, most.textsDrawn);
  std::printf("  launch to first frame of play  %.0f ms (%.0f ms before main)\n", firstFrameMs, launchToMain);
  std::printf("  peak resident memory  %.1f MB\n", peakMb);
  std::printf("  resident at the end  %.1f MB: %.1f MB the GL driver's code (Mesa, LLVM), %.1f MB other libraries and "
              "files, %.1f MB shared with the X server, %.1f MB the process's own (heap, stacks)\n",
              resident.total, resident.driverCode, resident.otherFiles, resident.shared, resident.own);
  if (json)
    std::printf("{\"fps\":%.2f,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"worst_ms\":%.3f,\"render_median_ms\":%.3f,"
                "\"cpu_ms_per_frame\":%.3f,\"first_frame_ms\":%.1f,\"peak_rss_mb\":%.1f,\"driver_code_mb\":%.1f,"
                "\"own_mb\":%.1f}\n",
                1000.0 / mean, median, p99, worst, renderMedian, cpuPerFrame, firstFrameMs, peakMb, resident.driverCode,
                resident.own);
  return 0;
}
