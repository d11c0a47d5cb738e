// The fish and the moving scenery on the real game scenes: three schools of fifteen round the hide
// and the wandering fish, seen in the player's view as they swim; every scenery mover at work in
// both scenes, on the layer no bullet ray sees; the crab on the sand.
#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "SceneSession.h"
#include "creatures/Enemy.h"
#include "creatures/FishMoving.h"
#include "creatures/GF1.h"
#include "creatures/GF2.h"
#include "creatures/globalFlock.h"
#include "platform/render/Camera.h"
#include "scenes/Layers.h"

namespace ds::test {
namespace {

class ScenerySessionTest : public SceneSession {
 protected:
  // The fish of every school and the wanderers.
  std::vector<SceneObject*> allFish() {
    // The schools keep their fish in static lists, whose references may be empty, so these are
    // skipped. The wanderers are in no list and are found by their component across the whole
    // world.
    std::vector<SceneObject*> fish;
    for (const auto* school : {&globalFlock::allFish, &GF1::allFish, &GF2::allFish})
      for (const Ref<SceneObject>& f : *school)
        if (f) fish.push_back(f.get());
    game.world().forEachObject([&](SceneObject& o) {
      if (o.get<FishMoving>()) fish.push_back(&o);
    });
    return fish;
  }
  // Fish inside the player's view, no farther than `reach`.
  int fishInView(float reach) {
    const Camera* view = game.world().activeScene().find("Player")->find("FPSCamera")->get<Camera>();
    const Transform& eye = view->transform();
    // Half the view's height and width at a distance of one, for a 16:9 screen. A field of view of
    // 60 degrees gives tan 30 = 0.577 for the height and 1.026 for the width.
    const float halfHeight = std::tan(view->fieldOfView * 0.5f * kDeg2Rad);
    const float halfWidth = halfHeight * 16.0f / 9.0f;
    int seen = 0;
    for (SceneObject* f : allFish()) {
      // In the eye's own space z runs forward, so the visible half extents grow with z: at z = 10
      // and 60 degrees a fish counts while its y is within 5.77 of the centre line.
      const Vec3 local = eye.inverseTransformPoint(f->transform().position());
      if (local.z < 0.5f || local.z > reach) continue;
      if (std::abs(local.x) < local.z * halfWidth && std::abs(local.y) < local.z * halfHeight) ++seen;
    }
    return seen;
  }
  void expectSchoolsAndMovers() {
    for (const char* manager : {"globalFlock", "GF1", "GF2"}) EXPECT_EQ(get(manager, manager, "allFish").size(), 15u);
    // Three schools of fifteen make 45, which leaves four wanderers.
    EXPECT_EQ(allFish().size(), 49u);
    const std::vector<std::pair<std::string, std::string>> movers = {
        {"MooringBuoy", "MovePendulum"}, {"Wreck/Propeller", "Rotate"}, {"Stingray", "BarbarianMoving"},
        {"SpiderCrab", "Enemy"},         {"LightRay", "RayMoving"}};
    for (const auto& [object, component] : movers) {
      // A path such as "Wreck/Propeller" is split at the slash: the first part is looked up in the
      // scene, the rest below it. Without a slash find gives npos, and substr then takes the whole
      // name.
      SceneObject* o = game.world().activeScene().find(object.substr(0, object.find('/')));
      ASSERT_NE(o, nullptr) << object;
      if (object.find('/') != std::string::npos) o = o->find(object.substr(object.find('/') + 1));
      ASSERT_NE(o, nullptr) << object;
      EXPECT_NE(o->getByClassName(component), nullptr) << object;
      EXPECT_EQ(o->layer(), scenes::kIgnoreRaycastLayer) << object << " is seen by no bullet ray";
    }
    for (SceneObject* f : allFish()) EXPECT_EQ(f->layer(), scenes::kIgnoreRaycastLayer);
  }
};

TEST_F(ScenerySessionTest, HuntHasThreeSchoolsTheWanderersAndEveryMoverAndThePlayerSeesFish) {
  startHunt();
  step(2);
  expectSchoolsAndMovers();
  int framesWithFish = 0, samples = 0;
  for (int i = 0; i < 60; ++i) {
    step(10);
    ++samples;
    if (fishInView(60) > 0) ++framesWithFish;
  }
  // The bound is 60 * 3 / 4 = 45, and the comparison is strict, so at least 46 of the samples must
  // have a fish in view within 60 units.
  EXPECT_GT(framesWithFish, samples * 3 / 4) << "fish swim in the player's view most of the time";
}

TEST_F(ScenerySessionTest, SurviveHasThemTooAndTheCrabStandsOnTheSandInBoth) {
  startSurvive();
  step(2);
  expectSchoolsAndMovers();
  step(120);
  const Enemy* crab = game.world().activeScene().find("SpiderCrab")->get<Enemy>();
  EXPECT_TRUE(crab->isGrounded);
  // The height is checked beside the grounded flag, so a crab that came to rest below the sand
  // does not pass.
  EXPECT_GT(crab->transform().position().y, -22.5f);

  startHunt();
  step(120);
  // Looked up anew, because the earlier pointer belongs to the Survive scene that this load
  // replaced.
  const Enemy* huntCrab = game.world().activeScene().find("SpiderCrab")->get<Enemy>();
  EXPECT_TRUE(huntCrab->isGrounded);
  EXPECT_GT(huntCrab->transform().position().y, -22.5f);
}

TEST_F(ScenerySessionTest, ThePendulumTheSpinnerAndTheRayMoveAsTheSceneRuns) {
  startHunt();
  step(2);
  const Value buoyBefore = get("MooringBuoy", "Transform", "eulerAngles");
  const Value propBefore = get("Propeller", "Transform", "eulerAngles");
  const Value rayBefore = get("LightRay", "Transform", "position");
  const Value walkerBefore = get("Stingray", "Transform", "position");
  step(60);
  EXPECT_NE(get("MooringBuoy", "Transform", "eulerAngles"), buoyBefore);
  EXPECT_NE(get("Propeller", "Transform", "eulerAngles"), propBefore);
  // The light ray has a known direction, towards smaller x, so its sign is checked. For the other
  // movers only a change is asked for.
  EXPECT_LT(get("LightRay", "Transform", "position")[0].get<double>(), rayBefore[0].get<double>());
  EXPECT_NE(get("Stingray", "Transform", "position"), walkerBefore);
}

}  // namespace
}  // namespace ds::test
