// What a bullet's ray tests cost in a Hunt-like sea: 50 sharks (capsules along their heading) and
// the four boundary walls (boxes). The trajectory prediction casts up to 6000 one-unit rays in a
// bullet's first frame; every hit ray collects all the colliders along its path.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {
namespace {

constexpr uint32_t kAllButLayer2 = ~(1u << 2);
const Vec3 kCamera{0, 2, 0};
// The line of fire: from the player toward a point low on the far wall.
const Vec3 kAim = glm::normalize(Vec3(60, -22, 590));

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
    // Six sharks swim across the line of fire, the rest anywhere in the play area.
    for (float along : {80.0f, 150.0f, 230.0f, 320.0f, 410.0f, 500.0f})
      shark(kCamera + kAim * along + Vec3(0.4f, -0.3f, 0), world.random().range(-180.0f, 180.0f));
    Random& r = world.random();
    while (sharks.size() < 50)
      shark({r.range(-400.0f, 400.0f), r.range(-200.0f, 0.0f), r.range(60.0f, 560.0f)}, r.range(-180.0f, 180.0f));
    world.step(0.02);
  }

  // Every shark swims a little, as they do each frame (back and forth, to stay in place).
  void swim() {
    step_ = -step_;
    for (Transform* t : sharks) t->translate({0, 0, step_});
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
    SceneObject& o = world.createObject("Shark" + std::to_string(sharks.size()));
    o.setTag("Shark");
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0, heading, 0});
    auto& body = o.add<CapsuleCollider>();
    body.axis = CapsuleAxis::Z;
    body.radius = 1.5f;
    body.height = 10;
    sharks.push_back(&o.transform());
  }

  float step_ = 0.05f;
};

Sea& sea() {
  static Sea s;
  return s;
}

void NearestRayLength1OpenWater(benchmark::State& state) {
  PhysicsWorld& physics = *sea().physics;
  const Vec3 from = kCamera + kAim * 40.0f;
  for (auto _ : state) benchmark::DoNotOptimize(physics.raycast(from, kAim, 1, kAllButLayer2));
}
BENCHMARK(NearestRayLength1OpenWater);

void NearestRayLength1AtAShark(benchmark::State& state) {
  PhysicsWorld& physics = *sea().physics;
  const auto first = physics.raycast(kCamera, kAim, 6000, kAllButLayer2);
  const Vec3 from = kCamera + kAim * (first->distance - 0.5f);  // half a unit before the first shark
  if (!physics.raycast(from, kAim, 1, kAllButLayer2)) state.SkipWithError("the probe misses the shark");
  for (auto _ : state) benchmark::DoNotOptimize(physics.raycast(from, kAim, 1, kAllButLayer2));
}
BENCHMARK(NearestRayLength1AtAShark);

void AllHitsRayLength6000(benchmark::State& state) {
  PhysicsWorld& physics = *sea().physics;
  std::vector<RayHit> hits;
  for (auto _ : state) {
    physics.raycastAll(kCamera, kAim, 6000, kAllButLayer2, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(AllHitsRayLength6000);

// The same after every shark moved: the ray test first brings their 50 colliders up to date.
void AllHitsRayLength6000AfterTheSharksSwam(benchmark::State& state) {
  Sea& s = sea();
  std::vector<RayHit> hits;
  for (auto _ : state) {
    state.PauseTiming();
    s.swim();
    state.ResumeTiming();
    s.physics->raycastAll(kCamera, kAim, 6000, kAllButLayer2, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(AllHitsRayLength6000AfterTheSharksSwam);

// A whole trajectory prediction that finds nothing to stop at: 6000 one-unit probes along the
// falling path of a bullet at 790 units per second, checking every collider before each probe,
// or once for all of them in a ray batch.
size_t predict(PhysicsWorld& physics, std::vector<RayHit>& hits) {
  const Vec3 g = physics.gravity();
  const float dt = 1.0f / 790.0f;
  Vec3 p = kCamera;
  Vec3 v = kAim * 790.0f;
  size_t seen = 0;
  for (int i = 0; i < 6000; ++i) {
    const Vec3 next = p + v * dt + 0.5f * g * dt * dt;
    v += g * dt;
    physics.raycastAll(p, next - p, 1, kAllButLayer2, hits);
    seen += hits.size();
    p = next;
  }
  return seen;
}

void Prediction6000Probes(benchmark::State& state) {
  PhysicsWorld& physics = *sea().physics;
  std::vector<RayHit> hits;
  size_t seen = 0;
  for (auto _ : state) benchmark::DoNotOptimize(seen = predict(physics, hits));
  state.counters["probeHits"] = static_cast<double>(seen);
}
BENCHMARK(Prediction6000Probes)->Unit(benchmark::kMillisecond);

void Prediction6000ProbesInABatch(benchmark::State& state) {
  PhysicsWorld& physics = *sea().physics;
  std::vector<RayHit> hits;
  size_t seen = 0;
  for (auto _ : state) {
    const PhysicsWorld::RayBatch batch(physics);
    benchmark::DoNotOptimize(seen = predict(physics, hits));
  }
  state.counters["probeHits"] = static_cast<double>(seen);
}
BENCHMARK(Prediction6000ProbesInABatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ds
