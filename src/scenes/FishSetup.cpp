// The fish of the game scenes: three schools and a few fish that wander on their own.
//
// A school's tank is centred on the world origin, and the player's hide is the origin of both
// game scenes: so the schools swim round the diver, through the water right in front of the scope
// and over the rocks of the hide, each in a tank of its own size (the smallest keeps closest), and
// never reach the sand. The wandering fish cruise out in front, where the player looks.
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

// The schools' tanks: the sand lies 22 units below the hide, so the biggest stays clear of it.
constexpr int kTankSizes[3] = {9, 13, 17};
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
void addSchool(Scene& scene, const char* name, const char* fishName, int i) {
  auto& manager = scene.world().createObject(name).add<Manager>();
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
  addSchool<globalFlock, flock>(scene, "globalFlock", "SilverFish", 0);
  addSchool<GF1, F1>(scene, "GF1", "YellowFish", 1);
  addSchool<GF2, F2>(scene, "GF2", "SmallFish", 2);

  World& world = scene.world();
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
