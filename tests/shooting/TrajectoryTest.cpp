/*
 * Checks that two ways of predicting a bullet's path agree. predictTrajectoryByProbes is the plain
 * reference, and predictTrajectory must give the same answer with no more probes. Small hand-made
 * scenes first pin down what ends a path and what it passes through, then a run of random shots
 * compares the two in bulk. Each scene is built from objects with a collider and, where the path
 * is to stop, a receiver component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "shooting/AS_Trajectory.h"
#include "shooting/Hit_Body.h"
#include "shooting/Hit_Head.h"
#include "shooting/Hit_Normal.h"
#include "support/TestWorld.h"

namespace ds::test {
namespace {

class TrajectoryTest : public WorldTest {
 protected:
  // The world owns the physics system and the fixture keeps only the reference that addSystem
  // returns. Scene 1 is loaded before a test creates its first object.
  TrajectoryTest() : physics(world.addSystem(std::make_unique<PhysicsWorld>(world))) { world.loadNow(1); }

  SceneObject& ball(const std::string& name, const Vec3& at, float radius, bool receiver = true) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    o.add<SphereCollider>().radius = radius;
    if (receiver) o.add<Hit_Normal>();
    return o;
  }

  // A shark as the game builds one: a capsule body and a round head, each with its receiver, under
  // a root without a collider.
  SceneObject& shark(const Vec3& at, float heading) {
    SceneObject& root = world.createObject("Shark");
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
    // The head's centre lies 3.5 along the body's axis, within the capsule's half height of 5, so
    // the two colliders overlap. A shot at the front has two receivers close together, and both
    // predictions must choose the same one.
    head.transform().setLocalPosition({0, 0, 3.5f});
    head.add<SphereCollider>().radius = 1.2f;
    head.add<Hit_Head>();
    return root;
  }

  // Both predictions, which must agree exactly.
  std::optional<TrajectoryHit> predict(const TrajectoryShot& shot) {
    const TrajectoryResult literal = predictTrajectoryByProbes(physics, shot);
    const TrajectoryResult fast = predictTrajectory(world, physics, shot);
    expectSame(literal, fast);
    return fast.found;
  }

  // ASSERT_EQ needs a function that returns void, and a failure leaves only this helper, not the
  // calling test. It has to come first, because the lines below read both results once the literal
  // one is known to hold a hit. Points are compared without a tolerance, so the fast way must
  // arrive at the very same numbers.
  static void expectSame(const TrajectoryResult& literal, const TrajectoryResult& fast) {
    ASSERT_EQ(literal.found.has_value(), fast.found.has_value());
    EXPECT_LE(fast.probes, literal.probes);
    if (!literal.found) return;
    EXPECT_EQ(literal.found->hit.collider, fast.found->hit.collider);
    EXPECT_EQ(literal.found->receiver, fast.found->receiver);
    EXPECT_EQ(literal.found->hit.point, fast.found->hit.point);
    EXPECT_EQ(literal.found->step, fast.found->step);
  }

  static TrajectoryShot shotAlong(Vec3 direction, Vec3 gravity = {0, -9.81f, 0}) {
    TrajectoryShot shot;
    // Normalizing first makes the speed 790 whatever the length of the direction passed in.
    shot.velocity = glm::normalize(direction) * 790.0f;
    shot.gravity = gravity;
    return shot;
  }

  PhysicsWorld& physics;
};

TEST_F(TrajectoryTest, ThePathFallsOnTheWayAndStopsAtTheFirstReceiver) {
  const Vec3 ahead{0, 0, 1};
  struct Case {
    const char* name;
    Vec3 gravity;
    Vec3 ballAt;
    bool found;
  };
  // At 790 units a second, 300 units take about 0.38 s, in which gravity pulls the path down by
  // 0.5 * 9.81 * 0.38 * 0.38, or about 0.7. That clears a ball of radius 0.5 at height 0 and meets
  // the one at -0.7.
  const Case cases[] = {
      {"a level shot falls under a small target", {0, -9.81f, 0}, {0, 0, 300}, false},
      {"where the path has fallen to", {0, -9.81f, 0}, {0, -0.7f, 300}, true},
      {"no gravity, no fall", {0, 0, 0}, {0, 0, 300}, true},
      {"beyond the path's 6000 steps", {0, 0, 0}, {0, 0, 6100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = ball("Target", c.ballAt, 0.5f);
    const auto found = predict(shotAlong(ahead, c.gravity));
    ASSERT_EQ(found.has_value(), c.found);
    if (found) {
      EXPECT_EQ(found->hit.object, &target);
      EXPECT_NEAR(found->hit.point.z, c.ballAt.z - 0.5f, 0.05f);
      // A step covers about one unit along z here and steps count from 1: a hit at z 299.5 falls
      // in step 300.
      EXPECT_EQ(found->step, static_cast<int>(found->hit.point.z) + 1);
    }
    // A ball left over at z 300 would be hit in the last case, which expects to find nothing.
    world.destroy(target);
    world.step(0.02);
  }
}

TEST_F(TrajectoryTest, OnlyReceiversThatARaySeesStopThePrediction) {
  // Without gravity the path is a straight line through the centres of all five balls. The four
  // decoys stand nearer than the target, so one that wrongly counted would be reported in its
  // place.
  const TrajectoryShot shot = shotAlong({0, 0, 1}, Vec3(0.0f));
  ball("Rock", {0, 0, 100}, 2, false);  // no receiver: the probes go through it
  SceneObject& hidden = ball("Hidden", {0, 0, 150}, 2);
  hidden.setLayer(2);
  SceneObject& off = ball("Off", {0, 0, 200}, 2);
  off.get<SphereCollider>()->setEnabled(false);
  SceneObject& gone = ball("Inactive", {0, 0, 250}, 2);
  gone.setActive(false);
  SceneObject& target = ball("Target", {0, 0, 300}, 2);
  const auto found = predict(shot);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->hit.object, &target);
  // The lookup by the base type finds the Hit_Normal that ball() added, which is how the
  // prediction reports its receiver.
  EXPECT_EQ(found->receiver, target.get<AS_BulletHiter>());
}

// Many shots in a sea of seven sharks that move between shots, at and past them, with and without
// gravity and wind, at several speeds: the prediction that probes only near receivers finds the
// same receiver at the same point on the same step as the one that probes every step.
TEST_F(TrajectoryTest, ProbingOnlyNearReceiversFindsWhatProbingEveryStepFinds) {
  Random& r = world.random();
  std::vector<SceneObject*> sharks;
  for (int i = 0; i < 7; ++i) sharks.push_back(&shark({0, 0, 100}, 0));
  // The slabs have no receiver and lie at heights -320 to -310 and 40 to 50, outside the range of
  // -60 to 20 in which the sharks are placed.
  for (const Vec3& wall : {Vec3(-25, -315, 275), Vec3(-25, 45, 275)}) {
    SceneObject& o = world.createObject("Wall");
    o.transform().setPosition(wall);
    o.add<BoxCollider>().size = {1500, 10, 650};
  }
  const Vec3 gravities[] = {{0, -9.81f, 0}, {0, 0, 0}, {0, -60, 0}};
  int found = 0;
  int literalProbes = 0;
  int fastProbes = 0;
  constexpr int kShots = 120;
  for (int shotIndex = 0; shotIndex < kShots; ++shotIndex) {
    for (SceneObject* s : sharks) {
      s->transform().setPosition({r.range(-150.0f, 150.0f), r.range(-60.0f, 20.0f), r.range(40.0f, 560.0f)});
      s->transform().setEulerAngles({r.range(-20.0f, 20.0f), r.range(-180.0f, 180.0f), 0});
    }
    TrajectoryShot shot;
    shot.start = {r.range(-2.0f, 2.0f), r.range(0.0f, 3.0f), r.range(-2.0f, 2.0f)};
    // The choices below hang on the shot's index modulo 2, 3 and 5, so their combinations repeat
    // every 30 shots and each comes up four times in 120.
    const float speed = shotIndex % 3 == 0 ? r.range(200.0f, 1200.0f) : 790.0f;
    shot.gravity = gravities[shotIndex % 3];
    Vec3 aim = glm::normalize(Vec3(r.range(-0.4f, 0.4f), r.range(-0.2f, 0.1f), 1));
    if (shotIndex % 2 == 0) {  // every other shot aims at a shark, over the fall and a little off
      Vec3 at = sharks[static_cast<size_t>(r.range(0, 7))]->transform().position();
      const float flight = glm::distance(at, shot.start) / speed;
      // Aims above the shark by the fall during the flight. At 790 units a second a shark 395 away
      // takes 0.5 s, so a gravity of -60 raises the aim by 0.5 * 60 * 0.25 = 7.5.
      at -= 0.5f * shot.gravity * flight * flight;
      aim = glm::normalize(at + Vec3(r.range(-2.0f, 2.0f), r.range(-2.0f, 2.0f), 0) - shot.start);
    }
    shot.velocity = aim * speed;
    if (shotIndex % 5 == 0) shot.wind = {r.range(-30.0f, 30.0f), 0, r.range(-30.0f, 30.0f)};
    SCOPED_TRACE(shotIndex);
    const TrajectoryResult literal = predictTrajectoryByProbes(physics, shot);
    const TrajectoryResult fast = predictTrajectory(world, physics, shot);
    expectSame(literal, fast);
    found += literal.found ? 1 : 0;
    literalProbes += literal.probes;
    fastProbes += fast.probes;
  }
  // Both outcomes have to occur, at least 31 hits and at least one miss, or the comparison would
  // cover only half of the behaviour.
  EXPECT_GT(found, kShots / 4);  // a good share of the shots do reach a shark
  EXPECT_LT(found, kShots);
  EXPECT_LT(fastProbes * 20, literalProbes);
}

}  // namespace
}  // namespace ds::test
