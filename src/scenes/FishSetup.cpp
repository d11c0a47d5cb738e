// The fish of the game scenes: three schools and a few fish that wander on their own.
//
// A school's tank is centred on the origin of the frame it lives in. The origin of the game scenes
// is the player's eyes, where a school would swim through the scope and a fish fill the view; so
// the three schools live in the frame of a tank object out in front, in mid-water between the
// hide's rocks and the sharks, each in a tank of its own size, and never reach the sand. The
// wandering fish cruise out in front too, where the player looks.
#include "creatures/F1.h"
#include "creatures/F2.h"
#include "creatures/FishMoving.h"
#include "creatures/GF1.h"
#include "creatures/GF2.h"
#include "creatures/flock.h"
#include "creatures/globalFlock.h"
#include "platform/core/World.h"
#include "scenes/Art.h"
#include "scenes/Layers.h"
#include "scenes/SceneParts.h"

namespace ds::scenes {

namespace {

// The schools' tanks, round a point in mid-water ahead of the hide and left of the line of fire,
// near enough that a fish reads as a fish: the biggest tank stays clear of the sand.
constexpr Vec3 kTankCentre{-12, -3, 36};
constexpr int kTankSizes[3] = {8, 11, 14};
// Each school's fish a little bigger or smaller than the model, so the schools read as kinds.
constexpr float kFishScales[3] = {1.0f, 1.3f, 0.8f};

template <class Fish>
TemplateRef fishTemplate(const char* name, float scale) {
  return makeTemplate(name, [scale](SceneObject& root) {
    root.setLayer(kIgnoreRaycastLayer);  // scenery: no ray of the game has anything to find here
    addFishModel(root);
    root.transform().setLocalScale(Vec3(scale));
    root.add<Fish>();
  });
}

template <class Manager, class Fish>
void addSchool(SceneObject& tank, const char* name, const char* fishName, int i) {
  auto& manager = tank.createChild(name).add<Manager>();
  manager.tankSize = kTankSizes[i];
  manager.fishTemplate = fishTemplate<Fish>(fishName, kFishScales[i]);
}

struct Wanderer {
  Vec3 at;
  Vec3 heading;
};

// Out in front and a little below the line of sight, between the hide and the first sharks.
const std::vector<Vec3> kWanderGoals = {{-22, -10, 38}, {18, -6, 52}, {2, 4, 30}, {-8, -14, 66}, {26, -12, 34}};
const Wanderer kWanderers[] = {
    {{-10, -6, 30}, {1, 0, 0.3f}}, {{14, -9, 45}, {-1, 0.1f, 0.2f}}, {{0, -2, 60}, {0.2f, 0, -1}}, {{20, -4, 30}, {-0.5f, 0, 1}},
};

}  // namespace

void buildFish(Scene& scene) {
  World& world = scene.world();
  SceneObject& tank = world.createObject("FishTank");
  tank.setLayer(kIgnoreRaycastLayer);
  tank.transform().setPosition(kTankCentre);
  addSchool<globalFlock, flock>(tank, "globalFlock", "SilverFish", 0);
  addSchool<GF1, F1>(tank, "GF1", "YellowFish", 1);
  addSchool<GF2, F2>(tank, "GF2", "SmallFish", 2);

  int n = 0;
  for (const Wanderer& w : kWanderers) {
    SceneObject& fish = world.createObject("WanderingFish" + std::to_string(n++));
    fish.setLayer(kIgnoreRaycastLayer);
    fish.transform().setPositionAndRotation(w.at, lookRotation(w.heading));
    addFishModel(fish);
    fish.transform().setLocalScale(Vec3(1.4f));
    fish.add<FishMoving>().goalPosition = kWanderGoals;
  }
}

}  // namespace ds::scenes
