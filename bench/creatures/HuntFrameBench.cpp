// What a frame of the busiest Hunt costs without a window: the scene as the game builds it, seven
// target sharks, a wave of three attack sharks on their way in, the three fish schools and the
// wandering fish, the moving scenery. Each iteration builds a fresh game, plays until the seventh
// shark is out (untimed), sends the wave, then times 300 frames of 1/60 s (5 s of play, well before
// the wave arrives). The counter ms_per_frame is the figure to read; run it on one core:
//   taskset -c 0 build/bench/creatures/creatures_bench --benchmark_enable_random_interleaving=true
// The second case takes the fish and the moving scenery out first, for their share of the cost.
#include <benchmark/benchmark.h>

#include <chrono>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "creatures/AttackSharkSpawnning.h"
#include "creatures/SharkSpawn.h"
#include "platform/core/World.h"
#include "state/PersistentKeys.h"

namespace ds {
namespace {

constexpr int kTimedFrames = 300;
constexpr double kFrame = 1.0 / 60;

std::filesystem::path dataDir() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "deepscope-creatures-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

class BusyHunt {
 public:
  explicit BusyHunt(bool withFishAndScenery) : game(options()) {
    World& world = game.world();
    world.prefs().setInt(keys::HuntKey, 1);
    world.prefs().setInt(keys::SurviveKey, 0);
    world.prefs().setInt(keys::SC, 1);
    world.loadNow(1);
    for (int i = 0; i < 60 * 60; ++i) {
      world.step(kFrame);
      const SharkSpawn* spawn = SharkSpawn::instance.get();
      if (spawn && spawn->totalSharks.size() >= SharkSpawn::kMaxSharks) break;
    }
    if (AttackSharkSpawnning* attack = AttackSharkSpawnning::instance.get())
      for (int i = 0; i < 3; ++i) attack->spawnAttackShark();
    if (!withFishAndScenery) removeFishAndScenery(world);
    world.step(kFrame);
  }

  void step() { game.world().step(kFrame); }
  size_t sharks() { return game.world().findWithTag("Shark").size() + game.world().findWithTag("Attack").size(); }

 private:
  static app::Options options() {
    app::Options o;
    o.headless = true;
    o.seed = 3;
    o.dataDir = dataDir();
    return o;
  }
  static void removeFishAndScenery(World& world) {
    const std::vector<std::string> prefixes = {"globalFlock", "GF1", "GF2", "SilverFish", "YellowFish", "SmallFish",
                                               "WanderingFish", "MooringBuoy", "Wreck", "Stingray", "SpiderCrab",
                                               "LightRay", "CrabFloor"};
    std::vector<SceneObject*> doomed;
    world.forEachObject([&](SceneObject& o) {
      if (o.parent()) return;
      for (const std::string& p : prefixes)
        if (o.name().rfind(p, 0) == 0) doomed.push_back(&o);
    });
    for (SceneObject* o : doomed) world.destroy(*o);
  }

  app::Game game;
};

void busiestHunt(benchmark::State& state, bool withFishAndScenery) {
  size_t sharks = 0;
  double timedMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto hunt = std::make_unique<BusyHunt>(withFishAndScenery);
    sharks = hunt->sharks();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimedFrames; ++i) hunt->step();
    timedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    hunt.reset();
    state.ResumeTiming();
  }
  state.counters["sharks"] = static_cast<double>(sharks);
  state.counters["ms_per_frame"] = timedMs / (static_cast<double>(state.iterations()) * kTimedFrames);
}

void BM_BusiestHunt(benchmark::State& state) { busiestHunt(state, true); }
void BM_BusiestHuntWithoutFishOrScenery(benchmark::State& state) { busiestHunt(state, false); }

BENCHMARK(BM_BusiestHunt)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_BusiestHuntWithoutFishOrScenery)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace ds
