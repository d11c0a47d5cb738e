// The fish schools: the rules' arithmetic, the tank, the three schools that never see one another,
// the goal that starts at the origin, and the single wandering fish.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <set>
#include <vector>

#include "CreatureTest.h"
#include "creatures/F1.h"
#include "creatures/F2.h"
#include "creatures/FishMoving.h"
#include "creatures/FlockRules.h"
#include "creatures/GF1.h"
#include "creatures/GF2.h"
#include "creatures/flock.h"
#include "creatures/globalFlock.h"

namespace ds {
namespace {

using flockrules::Schoolmate;
using test::CreatureTest;
using test::kHunt;

constexpr float kEps = 1e-5f;

void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// --- the arithmetic --------------------------------------------------------------------------------

TEST(FlockRules, TheTankEndsJustShortOfItsSize) {
  struct Case {
    Vec3 at;
    float tank;
    bool outside;
  };
  const Case cases[] = {
      {{10, 0, 0}, 10, true},     {{9.999f, 0, 0}, 10, false}, {{0, -10, 0}, 10, true},
      {{6, 8, 0}, 10, true},      {{6, 7.99f, 0}, 10, false},  {{0, 0, 0}, 10, false},
      {{0, 0, 0}, 0, true},       {{3, 4, 12}, 13, true},      {{3, 4, 12}, 13.01f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flockrules::outsideTank(c.at, c.tank), c.outside) << c.at.x << "," << c.at.y << "," << c.at.z;
}

TEST(FlockRules, OneStepOfTheThreeRules) {
  struct Case {
    const char* what;
    Vec3 self;
    std::vector<Schoolmate> others;
    float reach;
    Vec3 goal;
    bool steers;
    Vec3 direction;
    float speed;
  };
  const Case cases[] = {
      {"nobody at all", {1, 2, 3}, {}, 20, {5, 5, 5}, false, {0, 0, 0}, 0},
      {"everyone out of reach", {0, 0, 0}, {{{0, 0, 20.01f}, 2}, {{-30, 0, 0}, 3}}, 20, {9, 9, 9}, false, {0, 0, 0}, 0},
      // centre (0,0,20) + goal pull (0,0,0) - self: straight ahead; speed (0.1 + 2) / 1.
      {"one at the edge of reach", {0, 0, 0}, {{{0, 0, 20}, 2}}, 20, {0, 0, 0}, true, {0, 0, 20}, 2.1f},
      // centre (4,0,0) + goal (0,6,0) - self (0,0,0) = (4,6,0); speed (0.1 + 2 + 4) / 2.
      {"two neighbours and a goal", {0, 0, 0}, {{{2, 0, 0}, 2}, {{6, 0, 0}, 4}}, 20, {0, 6, 0}, true, {4, 6, 0}, 3.05f},
      // centre (0.5,0,0) + goal pull (-1,0,0) = (-0.5,0,0); avoid (0.5,0,0) - (0.5,0,0) = (0.5,0,0)... summed:
      // direction = (-0.5,0,0) + (0.5,0,0) - (1,0,0) = (-1,0,0).
      {"too close pushes by the whole difference", {1, 0, 0}, {{{0.5f, 0, 0}, 2}}, 20, {0, 0, 0}, true, {-1, 0, 0}, 2.1f},
      // exactly 1 apart is not too close: no push. centre (2,0,0) + goal (-1,0,0) - self (1,0,0) = (0,0,0).
      {"one unit apart is no push", {1, 0, 0}, {{{2, 0, 0}, 2}}, 20, {0, 0, 0}, true, {0, 0, 0}, 2.1f},
      // only the near one counts: centre (0,1,0) + goal (0,-1,0) - self = (0,0,0) + avoid (0,-0.5... )
      {"the far one plays no part", {0, 1.5f, 0}, {{{0, 1, 0}, 1}, {{0, 100, 0}, 50}}, 20, {0, 0, 0}, true,
       Vec3(0, 1, 0) + Vec3(0, -1.5f, 0) + Vec3(0, 0.5f, 0) - Vec3(0, 1.5f, 0), 1.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const flockrules::Steering s = flockrules::applyRules(c.self, c.others, c.reach, c.goal);
    EXPECT_EQ(s.steers, c.steers);
    if (!c.steers) continue;
    expectNear(s.direction, c.direction);
    EXPECT_NEAR(s.speed, c.speed, kEps);
  }
}

// --- the schools in a scene ------------------------------------------------------------------------

class FlockTest : public CreatureTest {
 protected:
  template <class Manager, class Fish>
  Manager& school(int tank) {
    auto& m = world.createObject(std::string(Manager::kClassName)).template add<Manager>();
    m.tankSize = tank;
    m.fishTemplate = makeTemplate(std::string(Fish::kClassName) + "Fish", [](SceneObject& root) { root.add<Fish>(); });
    return m;
  }
  // The three schools, each with its own tank.
  void loadSchools(int tank0 = 10, int tank1 = 10, int tank2 = 10) {
    load(kHunt, [=, this](Scene&) {
      school0 = &school<globalFlock, flock>(tank0);
      school1 = &school<GF1, F1>(tank1);
      school2 = &school<GF2, F2>(tank2);
    });
  }
  template <class Fish, class Manager>
  Fish& fishOf(size_t i) {
    return *Manager::allFish[i].get()->template get<Fish>();
  }
  // Puts fish i of the first school at `at`, heading along `heading`.
  flock& place(size_t i, const Vec3& at, const Vec3& heading = {0, 0, 1}) {
    flock& f = fishOf<flock, globalFlock>(i);
    f.transform().setPositionAndRotation(at, lookRotation(heading));
    return f;
  }
  // Sends every fish of the first school but those listed far out of everyone's reach.
  void scatterExcept(std::set<size_t> keep) {
    for (size_t i = 0; i < globalFlock::allFish.size(); ++i)
      if (!keep.count(i)) place(i, {1000.0f * static_cast<float>(i + 1), 0, 0});
  }

  globalFlock* school0 = nullptr;
  GF1* school1 = nullptr;
  GF2* school2 = nullptr;
};

template <class Manager, class Fish>
void expectSchoolInCube(int tank) {
  std::set<const SceneObject*> seen;
  for (const Ref<SceneObject>& slot : Manager::allFish) {
    const SceneObject* fish = slot.get();
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(seen.insert(fish).second) << "each slot holds a fish of its own";
    EXPECT_NE(fish->template get<Fish>(), nullptr) << Fish::kClassName;
    // Made at whole numbers from -tank to tank - 1, unrotated; it has swum one step since.
    const Vec3 p = fish->transform().position();
    for (float c : {p.x, p.y}) {
      EXPECT_GE(c, -tank - 0.1f);
      EXPECT_LE(c, tank - 1 + 0.1f);
    }
    EXPECT_GE(p.z, -tank - 0.1f);
    EXPECT_LE(p.z, tank - 1 + 0.1f);
  }
  EXPECT_EQ(Manager::numFish, 15);
}

TEST_F(FlockTest, EachSchoolMakesFifteenFishInsideItsCubeAndStartsThemAtTwo) {
  loadSchools(1000, 4, 25);
  EXPECT_EQ(globalFlock::goalPos, Vec3(0.0f)) << "before the first goal is drawn the goal is the origin";
  EXPECT_EQ(GF1::goalPos, Vec3(0.0f));
  EXPECT_EQ(GF2::goalPos, Vec3(0.0f));
  world.step(1.0 / 60);
  expectSchoolInCube<globalFlock, flock>(1000);
  expectSchoolInCube<GF1, F1>(4);
  expectSchoolInCube<GF2, F2>(25);
  EXPECT_EQ(globalFlock::instance.get(), school0);
  EXPECT_EQ(GF1::instance.get(), school1);
  EXPECT_EQ(GF2::instance.get(), school2);
  // Fish spread so wide that none has a neighbour keep the speed of their start.
  for (size_t i = 0; i < 15; ++i) EXPECT_FLOAT_EQ((fishOf<flock, globalFlock>(i).speed), 2);
}

TEST_F(FlockTest, TheGoalMovesNowAndThenToWholeNumbersInsideTheCube) {
  loadSchools(10, 3, 10);
  std::set<std::vector<float>> goals;
  for (int i = 0; i < 60 * 60; ++i) {
    world.step(1.0 / 60);
    const Vec3 g = GF1::goalPos;
    goals.insert({g.x, g.y, g.z});
    ASSERT_EQ(g, glm::round(g));
    for (float c : {g.x, g.y, g.z}) ASSERT_TRUE(c >= -3 && c <= 2) << c;
  }
  // One frame in 200 on average: about 18 draws in a minute.
  EXPECT_GT(goals.size(), 5u);
}

TEST_F(FlockTest, AFishExactlyAtTheTanksSizeTurnsBackAtTwo) {
  loadSchools();
  world.step(1.0 / 60);
  scatterExcept({0});
  flock& f = place(0, {10, 0, 0}, {1, 0, 0});  // heading out
  f.speed = 5;
  world.step(1.0 / 60);
  EXPECT_TRUE(f.turning);
  EXPECT_FLOAT_EQ(f.speed, 2);
  // One turning step toward the origin by rotationSpeed x dt, then one step along the new heading.
  const Quat expected = slerp(lookRotation({1, 0, 0}), lookRotation({-1, 0, 0}), 4.0f / 60);
  EXPECT_LT(angle(f.transform().rotation(), expected), 0.01f);
  expectNear(f.transform().position(), Vec3(10, 0, 0) + forward(expected) * (2.0f / 60), 1e-4f);

  // Just inside it swims on without turning.
  place(0, {9.9f, 0, 0}, {1, 0, 0});
  world.step(1.0 / 60);
  EXPECT_FALSE(f.turning);
}

TEST_F(FlockTest, ASchoolHungUnderATankObjectLivesRoundThatObjectsOrigin) {
  const Vec3 tankAt{100, 5, 60};
  load(kHunt, [&, this](Scene&) {
    SceneObject& tank = world.createObject("FishTank");
    tank.transform().setPosition(tankAt);
    globalFlock& m = school<globalFlock, flock>(10);
    m.object().setParent(&tank);
    m.transform().setLocalPosition({-40, 0, 0});  // the manager's own place plays no part
  });
  world.step(1.0 / 60);
  for (const Ref<SceneObject>& slot : globalFlock::allFish) {
    const SceneObject* fish = slot.get();
    ASSERT_NE(fish, nullptr);
    EXPECT_LT(glm::length(fish->transform().position() - tankAt), 10 * 1.8f) << "made in the tank's cube";
  }
  // At the tank's size from its origin a fish turns back toward that origin, not the world's.
  scatterExcept({0});
  flock& f = fishOf<flock, globalFlock>(0);
  f.transform().setLocalPosition({10, 0, 0});
  f.transform().setLocalRotation(lookRotation({1, 0, 0}));
  world.step(1.0 / 60);
  EXPECT_TRUE(f.turning);
  const Quat expected = slerp(lookRotation({1, 0, 0}), lookRotation({-1, 0, 0}), 4.0f / 60);
  EXPECT_LT(angle(f.transform().rotation(), expected), 0.01f);
  expectNear(f.transform().position(), tankAt + Vec3(10, 0, 0) + forward(expected) * (2.0f / 60), 1e-3f);
}

TEST_F(FlockTest, AFishWithNoNeighbourKeepsItsHeadingAndSpeedWhenTheRulesRun) {
  loadSchools();
  world.step(1.0 / 60);
  scatterExcept({0});
  flock& f = place(0, {0, -4, -4}, {0, 1, 1});  // its path stays well inside the tank
  f.speed = 3.5f;
  globalFlock::goalPos = {5, 5, 5};
  const Quat before = f.transform().rotation();
  f.ApplyRules();
  EXPECT_FLOAT_EQ(f.speed, 3.5f);
  EXPECT_EQ(f.transform().rotation(), before);
  // Nor over a few seconds of swimming, in which the rules run on about one frame in five.
  for (int i = 0; i < 180; ++i) {
    world.step(1.0 / 60);
    ASSERT_FALSE(f.turning);
  }
  EXPECT_FLOAT_EQ(f.speed, 3.5f);
  EXPECT_LT(angle(f.transform().rotation(), before), 1e-3f);
}

TEST_F(FlockTest, TwoFishCloserThanOneUnitPushApartByTheWholeDifference) {
  loadSchools();
  world.step(1.0 / 60);
  scatterExcept({0, 1});
  globalFlock::goalPos = {0, 0, 0};
  flock& a = place(0, {1, 0, 0}, {0, 0, 1});
  place(1, {0.5f, 0, 0}).speed = 2;
  a.ApplyRules();
  // centre (0.5,0,0) + goal pull (-1,0,0) + push (0.5,0,0) - self (1,0,0): straight toward -x.
  const Quat expected = slerp(lookRotation({0, 0, 1}), lookRotation({-1, 0, 0}), 4.0f / 60);
  EXPECT_LT(angle(a.transform().rotation(), expected), 0.01f);
  EXPECT_FLOAT_EQ(a.speed, 2.1f);
}

TEST_F(FlockTest, TheSchoolsShareTheRegionButNeverSeeOneAnother) {
  loadSchools(1000, 1, 10);
  world.step(1.0 / 60);
  world.step(1.0 / 60);
  // The second school's tiny tank turns its own fish only.
  // (A fish has swum at most 2/60 of a unit since its tank was tested.)
  for (size_t i = 0; i < 15; ++i) {
    const F1& f = fishOf<F1, GF1>(i);
    const float d = glm::length(f.transform().position());
    if (d > 1.1f) {
      EXPECT_TRUE(f.turning) << d;
    }
    if (d < 0.9f) {
      EXPECT_FALSE(f.turning) << d;
    }
    const flock& wide = fishOf<flock, globalFlock>(i);
    if (glm::length(wide.transform().position()) < 999) {
      EXPECT_FALSE(wide.turning);
    }
  }

  // A fish of another school right beside one of the first is no neighbour of it.
  scatterExcept({0});
  flock& f = place(0, {3, 3, 3});
  const Quat before = f.transform().rotation();
  F1& stranger = fishOf<F1, GF1>(0);
  stranger.transform().setPosition({3.2f, 3, 3});
  f.ApplyRules();
  EXPECT_EQ(f.transform().rotation(), before);
}

TEST_F(FlockTest, TheSchoolsStateGoesWithTheWorldAndAWorldWithoutAManagerReadsTheDefaultTank) {
  globalFlock::goalPos = {1, 2, 3};
  GF2::goalPos = {4, 5, 6};
  {
    Log quiet([](LogLevel, std::string_view) {});
    World another(test::threeEmptyScenes(), 1, &quiet);
  }  // a world torn down resets what the schools keep, as it resets the registered instances
  EXPECT_EQ(globalFlock::goalPos, Vec3(0.0f));
  EXPECT_EQ(GF2::goalPos, Vec3(0.0f));
  EXPECT_EQ(globalFlock::allFish[0].get(), nullptr);
  // A lone fish with no manager in the world reads the default tank of 10.
  load(kHunt, [this](Scene&) {
    SceneObject& o = world.createObject("Stray");
    o.transform().setPositionAndRotation({10, 0, 0}, lookRotation({1, 0, 0}));
    o.add<F2>();
  });
  world.step(1.0 / 60);
  EXPECT_TRUE(world.activeScene().find("Stray")->get<F2>()->turning);
}

TEST_F(FlockTest, AManagerWithoutAFishTemplateSaysSoAndMakesNoFish) {
  load(kHunt, [this](Scene&) { world.createObject("GF1").add<GF1>(); });
  world.step(1.0 / 60);
  EXPECT_EQ(GF1::allFish[0].get(), nullptr);
  bool said = false;
  for (const std::string& line : lines) said = said || line.find("GF1: no fish template") != std::string::npos;
  EXPECT_TRUE(said);
}

// --- the wandering fish ------------------------------------------------------------------------------

TEST_F(FlockTest, AWanderingFishSwimsAtTwoAndTurnsTowardItsGoalsNowAndThen) {
  FishMoving* fish = nullptr;
  load(kHunt, [&](Scene&) {
    SceneObject& o = world.createObject("Wanderer");
    o.transform().setPositionAndRotation({0, 0, 0}, lookRotation({0, 0, 1}));
    fish = &o.add<FishMoving>();
    fish->goalPosition = {{100, 0, 0}};
  });
  EXPECT_FLOAT_EQ(fish->speed, 0.001f);
  world.step(1.0 / 60);
  EXPECT_FLOAT_EQ(fish->speed, 2);
  const Vec3 start = fish->transform().forward();
  int turns = 0;
  Vec3 last = start;
  for (int i = 0; i < 60 * 30; ++i) {
    world.step(1.0 / 60);
    const Vec3 now = fish->transform().forward();
    if (glm::dot(now, last) < 0.999999f) ++turns;
    last = now;
  }
  EXPECT_FLOAT_EQ(fish->speed, 2);
  // One frame in 100: about 18 turns in half a minute, each a step toward the goal at +x.
  EXPECT_GT(turns, 5);
  EXPECT_LT(turns, 45);
  EXPECT_GT(last.x, start.x + 0.3f);
}

}  // namespace
}  // namespace ds
