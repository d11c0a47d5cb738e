// What a bullet's trajectory prediction costs in a Hunt-like sea: seven sharks (a capsule body and
// a round head, each with its hit receiver), the four boundary walls, the fish schools and the
// heads-up display's objects. Each case runs the prediction the literal way, a one-unit probe at
// every step of the 6000, and the bullet's way, probing only where a receiver's collider can be;
// both find the same receiver at the same point (the shooting tests check that on many shots).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "shooting/AS_Trajectory.h"
#include "shooting/Hit_Body.h"
#include "shooting/Hit_Head.h"

namespace ds {
namespace {

const Vec3 kCamera{0, 2, 0};

SceneCatalog oneScene() {
  SceneCatalog catalog;
  catalog.add("Hunt", nullptr);
  return catalog;
}

class Sea {
 public:
  Sea() : log([](LogLevel, std::string_view) {}), world(oneScene(), 11, &log) {
    physics = &world.addSystem(std::make_unique<PhysicsWorld>(world));
    world.loadNow(0);
    wall("Ground", {-25, -315, 275}, {1500, 10, 650});
    wall("Top", {-25, 45, 275}, {1500, 10, 650});
    wall("Right", {730, -135, 275}, {10, 370, 650});
    wall("Front", {-25, -135, 595}, {1500, 370, 10});
    Random& r = world.random();
    for (int i = 0; i < 7; ++i)
      shark({r.range(-300.0f, 300.0f), r.range(-150.0f, 0.0f), r.range(80.0f, 560.0f)}, r.range(-180.0f, 180.0f));
    // One more in the line of fire of the hitting shot, 400 units out.
    sharks[6]->setPosition(kCamera + glm::normalize(Vec3(30, -10, 400)) * 400.0f);
    for (int i = 0; i < 45; ++i) world.createObject("Fish").transform().setPosition({r.range(-10.0f, 10.0f), 0, 0});
    SceneObject& hud = world.createObject("HUD");
    for (int i = 0; i < 150; ++i) hud.createChild("Widget");
    world.step(0.02);
  }

  // A shot at 790 units per second along `aim`, falling under the world's gravity.
  TrajectoryShot shot(Vec3 aim) const {
    TrajectoryShot s;
    s.start = kCamera;
    s.velocity = glm::normalize(aim) * 790.0f;
    s.gravity = physics->gravity();
    return s;
  }

  Log log;
  World world;
  PhysicsWorld* physics = nullptr;
  std::vector<Transform*> sharks;

 private:
  void wall(const std::string& tag, const Vec3& at, const Vec3& size) {
    SceneObject& o = world.createObject(tag);
    o.setTag(tag);
    o.transform().setPosition(at);
    o.add<BoxCollider>().size = size;
  }
  void shark(const Vec3& at, float heading) {
    SceneObject& root = world.createObject("Shark" + std::to_string(sharks.size()));
    root.setTag("Shark");
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0, heading, 0});
    SceneObject& body = root.createChild("Body");
    auto& capsule = body.add<CapsuleCollider>();
    capsule.axis = CapsuleAxis::Z;
    capsule.radius = 1.5f;
    capsule.height = 10;
    body.add<Hit_Body>();
    SceneObject& head = root.createChild("Head");
    head.transform().setLocalPosition({0, 0, 3.5f});
    head.add<SphereCollider>().radius = 1.2f;
    head.add<Hit_Head>();
    sharks.push_back(&root.transform());
  }
};

Sea& sea() {
  static Sea s;
  return s;
}

// A shot that reaches no shark: the whole 6000 steps.
const Vec3 kMissAim{-80, -5, 600};
// A shot at the shark 400 units out.
const Vec3 kHitAim{30, -10, 400};

void report(benchmark::State& state, const TrajectoryResult& result) {
  state.counters["probes"] = result.probes;
  state.counters["found"] = result.found ? 1 : 0;
  state.counters["step"] = result.found ? result.found->step : 0;
}

void LiteralMiss(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) benchmark::DoNotOptimize(result = predictTrajectoryByProbes(*s.physics, s.shot(kMissAim)));
  report(state, result);
}
BENCHMARK(LiteralMiss)->Unit(benchmark::kMicrosecond);

void LiteralMissInABatch(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) {
    const PhysicsWorld::RayBatch batch(*s.physics);
    benchmark::DoNotOptimize(result = predictTrajectoryByProbes(*s.physics, s.shot(kMissAim)));
  }
  report(state, result);
}
BENCHMARK(LiteralMissInABatch)->Unit(benchmark::kMicrosecond);

void NearReceiversMiss(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) benchmark::DoNotOptimize(result = predictTrajectory(s.world, *s.physics, s.shot(kMissAim)));
  report(state, result);
}
BENCHMARK(NearReceiversMiss)->Unit(benchmark::kMicrosecond);

void LiteralHit(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) benchmark::DoNotOptimize(result = predictTrajectoryByProbes(*s.physics, s.shot(kHitAim)));
  report(state, result);
}
BENCHMARK(LiteralHit)->Unit(benchmark::kMicrosecond);

void LiteralHitInABatch(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) {
    const PhysicsWorld::RayBatch batch(*s.physics);
    benchmark::DoNotOptimize(result = predictTrajectoryByProbes(*s.physics, s.shot(kHitAim)));
  }
  report(state, result);
}
BENCHMARK(LiteralHitInABatch)->Unit(benchmark::kMicrosecond);

void NearReceiversHit(benchmark::State& state) {
  Sea& s = sea();
  TrajectoryResult result;
  for (auto _ : state) benchmark::DoNotOptimize(result = predictTrajectory(s.world, *s.physics, s.shot(kHitAim)));
  report(state, result);
}
BENCHMARK(NearReceiversHit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ds
