// Ray tests as bullets, the action camera and presses use them: all hits along a bullet's path,
// layer masks, colliders moved between physics steps, rays that start inside a collider.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "PhysicsTest.h"

namespace ds {
namespace {

using test::PhysicsTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sorts its own copy, so tests do not lean on the order raycastAll returns. Hits at equal distance
// would come out in no fixed order, so tests keep their colliders at different distances.
std::vector<std::string> namesByDistance(std::vector<RayHit> hits) {
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  std::vector<std::string> names;
  for (const RayHit& h : hits) names.push_back(h.object->name());
  return names;
}

// A component standing in for a shark's hit receiver.
class Marker final : public Component {
  // Holds no state: the tests only ask whether receiver<Marker>() finds one from a collider.
  DS_COMPONENT(Marker)
};

class RayTest : public PhysicsTest {};

TEST_F(RayTest, AllHitsThroughTwoSharksReportBothWithTheirDistances) {
  // Two sharks lying along the line of fire; their noses are 17 and 47 units out.
  capsule("near", {0, 0, 20}, 1, 6).object().add<Marker>();
  // Height includes the caps, so a centre at 50 and a height of 6 put the nose at 47.
  capsule("far", {0.5f, 0, 50}, 1, 6);
  world.step(1.0 / 60);

  std::vector<RayHit> hits = physics.raycastAll({0, 0, 0}, {0, 0, 1}, 6000);
  ASSERT_EQ(hits.size(), 2u);
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  EXPECT_EQ(hits[0].object->name(), "near");
  EXPECT_NEAR(hits[0].distance, 17.0f, 1e-3f);
  EXPECT_NEAR(hits[0].point.z, 17.0f, 1e-3f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
  EXPECT_NE(hits[0].collider->receiver<Marker>(), nullptr);
  EXPECT_EQ(hits[1].object->name(), "far");
  // Off the far shark's axis by 0.5: the nose's sphere cap is met sqrt(1 - 0.25) before its tip.
  EXPECT_NEAR(hits[1].distance, 47.0f + (1.0f - std::sqrt(0.75f)), 1e-3f);
  EXPECT_EQ(hits[1].collider->receiver<Marker>(), nullptr);

  // The single ray must agree with the nearest of all hits.
  const auto nearest = physics.raycast({0, 0, 0}, {0, 0, 1}, 6000);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->object->name(), "near");
}

TEST_F(RayTest, TheFullDetectionRangeKeepsDistancesExact) {
  // The straight first detection looks 6000 units out, across the whole sea and beyond.
  for (const float z : {590.0f, 3000.0f, 5990.0f}) {
    SCOPED_TRACE(z);
    CapsuleCollider& shark = capsule("far", {0.3f, -0.2f, z}, 1.5f, 10);
    const auto hits = physics.raycastAll({0, 0, 0}, {0, 0, 1}, 6000);
    // The shark of the previous pass was destroyed and a step run, so exactly one is in range each
    // time.
    ASSERT_EQ(hits.size(), 1u);
    // The ray passes the axis at a squared distance of 0.3 * 0.3 + 0.2 * 0.2 = 0.13, so it meets
    // the cap about 0.044 behind the nose at z - 5. That is more than the tolerance of 0.01, so
    // ignoring the offset would fail.
    const float cap = 1.5f - std::sqrt(1.5f * 1.5f - 0.13f);  // the nose's cap, met off its axis
    EXPECT_NEAR(hits[0].distance, z - 5 + cap, 1e-2f);
    EXPECT_NEAR(hits[0].point.z, z - 5 + cap, 1e-2f);
    world.destroy(shark.object());
    world.step(1.0 / 60);
  }
}

TEST_F(RayTest, LayerMaskSkipsLayersOutsideIt) {
  constexpr uint32_t kIgnoreWalkThru = static_cast<uint32_t>(-738197525);  // all but 2, 4, 26, 27, 29
  struct Case {
    uint32_t mask;
    std::vector<std::string> seen;
  };
  // Bit n of a mask admits layer n. The capsules stand in a row along the ray, so each expected
  // list is in order of distance and its front is what the single ray must find.
  capsule("onLayer2", {0, 0, 10}, 1, 4, 2);
  capsule("onLayer4", {0, 0, 20}, 1, 4, 4);
  capsule("onLayer0", {0, 0, 30}, 1, 4, 0);
  capsule("onLayer31", {0, 0, 40}, 1, 4, 31);
  const Case cases[] = {
      {PhysicsWorld::kAllLayers, {"onLayer2", "onLayer4", "onLayer0", "onLayer31"}},
      {~(1u << 2), {"onLayer4", "onLayer0", "onLayer31"}},
      {kIgnoreWalkThru, {"onLayer0", "onLayer31"}},
      {1u << 31, {"onLayer31"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(namesByDistance(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100, c.mask)), c.seen);
    const auto nearest = physics.raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask);
    // For a mask that admits nothing, both sides become the empty string.
    EXPECT_EQ(nearest ? nearest->object->name() : "", c.seen.empty() ? "" : c.seen.front());
  }
}

TEST_F(RayTest, SeesWhereCollidersAreNowNotWhereTheLastStepLeftThem) {
  SphereCollider& ball = sphere("ball", {0, 0, 10}, 1);
  SceneObject& root = object("shark", {0, 0, 30});
  auto& head = root.createChild("head").add<SphereCollider>();
  head.radius = 1;
  // The head's centre is at 30 + 2 = 32 and its near side at 31, behind the ball on the same line.
  head.transform().setLocalPosition({0, 0, 2});
  world.step(1.0 / 60);
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100));

  // Moved, grown, re-parented content: no physics step in between.
  ball.transform().setPosition({5, 0, 10});
  // With the ball moved aside, the same ray reaches the head behind it.
  EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1}, 100)->object->name(), "head");
  ASSERT_TRUE(physics.raycast({5, 0, 0}, {0, 0, 1}, 100));
  EXPECT_NEAR(physics.raycast({5, 0, 0}, {0, 0, 1}, 100)->distance, 9.0f, 1e-3f);

  ball.radius = 2;
  EXPECT_NEAR(physics.raycast({5, 0, 0}, {0, 0, 1}, 100)->distance, 8.0f, 1e-3f);

  root.transform().setPosition({0, 10, 30});  // the head follows its root
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100));
  const auto onHead = physics.raycast({0, 10, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(onHead);
  EXPECT_EQ(onHead->collider, &head);
  EXPECT_NEAR(onHead->distance, 31.0f, 1e-3f);

  root.transform().setLocalScale(Vec3(2.0f));  // head now 4 out, radius 2
  // The parent's scale acts on both the child's offset and its radius: 30 + 2 * 2 - 1 * 2 = 32.
  EXPECT_NEAR(physics.raycast({0, 10, 0}, {0, 0, 1}, 100)->distance, 32.0f, 1e-3f);
  root.transform().setLocalEulerAngles({0, 90, 0});  // forward turns to +x: the head leaves the line
  EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, 0, 1}, 100));
  // The head now stands 4 along x from its root with radius 2, so a ray from the root meets it at
  // 2.
  EXPECT_NEAR(physics.raycast({0, 10, 30}, {1, 0, 0}, 100)->distance, 2.0f, 1e-3f);
}

TEST_F(RayTest, ABatchSeesCollidersWhereTheyStoodWhenItOpened) {
  // The trajectory prediction's probes move nothing, so they check the colliders only once.
  SphereCollider& ball = sphere("ball", {0, 0, 10}, 1);
  // The checked at(0) turns a miss into a test failure instead of a read past the end.
  auto distance = [&] { return physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100).at(0).distance; };
  ball.transform().setPosition({0, 0, 20});
  {
    const PhysicsWorld::RayBatch batch(physics);
    // The move to 20 came before the batch opened, so it is seen: 20 - 1 = 19.
    EXPECT_NEAR(distance(), 19.0f, 1e-3f);
    ball.transform().setPosition({0, 0, 30});  // against the batch's terms, to show them
    {
      const PhysicsWorld::RayBatch nested(physics);
      EXPECT_NEAR(distance(), 29.0f, 1e-3f);  // opening one brings everything up to date
      ball.transform().setPosition({0, 0, 40});
    }
    // Closing the nested batch does not end the outer one, so the move to 40 stays unseen and the
    // ball still counts as standing at 30.
    EXPECT_NEAR(distance(), 29.0f, 1e-3f);
  }
  // With the last batch closed, rays check the colliders again and find the ball at 40.
  EXPECT_NEAR(distance(), 39.0f, 1e-3f);
}

TEST_F(RayTest, ARayStartingInsideAColliderMissesItButHitsWhatLiesBeyond) {
  box("beyond", {0, 0, 50}, {4, 4, 2});
  SphereCollider& ball = sphere("inside", {0, 0, 0}, 2);
  BoxCollider& crate = box("inside", {0, 0, 0}, {4, 4, 4});
  auto& body = capsule("inside", {0, 0, 0}, 2, 8);
  Collider* const shapes[] = {&ball, &crate, &body};
  // Each origin lies inside all three shapes. The last is the tightest for the sphere: sqrt(1.44 +
  // 1.44 + 1) is about 1.97, against a radius of 2.
  const Vec3 origins[] = {{0, 0, 0}, {0, 0, 1.9f}, {1.2f, -1.2f, -1.0f}};
  for (Collider* seen : shapes) {
    // One shape at a time is enabled, so a wrong result can be traced to it. The box beyond is not
    // in the list and stays enabled throughout.
    for (Collider* other : shapes) other->setEnabled(other == seen);
    for (const Vec3& origin : origins) {
      SCOPED_TRACE(std::string(seen->className()) + " from z=" + std::to_string(origin.z));
      EXPECT_THAT(namesByDistance(physics.raycastAll(origin, {0, 0, 1}, 100)), ElementsAre("beyond"));
      EXPECT_EQ(physics.raycast(origin, {0, 0, 1}, 100)->object->name(), "beyond");
      // Looking back at it from outside does hit it.
      EXPECT_EQ(physics.raycast({0, 0, -20}, {0, 0, 1}, 100)->object->name(), "inside");
    }
  }
}

TEST_F(RayTest, AHitExactlyAtTheEndOfTheRayCounts) {
  box("wall", {0, 0, 10.5f}, {4, 4, 1});  // face at z = 10
  struct Case {
    float length;
    bool hit;
  };
  for (const Case c : {Case{10.0f, true}, Case{10.01f, true}, Case{9.99f, false}, Case{2.0f, false}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1}, c.length).has_value(), c.hit);
    // Both calls must treat the end of the ray alike, so that a hit at exactly 10 is not found by
    // one and missed by the other.
    EXPECT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 1}, c.length).size(), c.hit ? 1u : 0u);
  }
}

TEST_F(RayTest, CollidersOfAHierarchyReportThemselvesAndTheirOwnObjects) {
  SceneObject& shark = object("shark", {0, 0, 40});
  shark.setTag("Shark");
  auto& bodyShape = shark.createChild("body").add<CapsuleCollider>();
  bodyShape.axis = CapsuleAxis::Z;
  bodyShape.height = 6;
  auto& headShape = shark.createChild("head").add<SphereCollider>();
  // The head's centre at 40 - 4 = 36 is already in front of the body's tip at 40 - 3 = 37, so the
  // head is met first.
  headShape.transform().setLocalPosition({0, 0, -4});
  headShape.object().add<Marker>();

  std::vector<RayHit> hits = physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100);
  EXPECT_THAT(namesByDistance(hits), ElementsAre("head", "body"));
  for (const RayHit& h : hits) {
    // A hit names the child that carries the collider, not the tagged top of the hierarchy; the
    // tag is reached through root().
    EXPECT_EQ(h.object, &h.collider->object());
    EXPECT_EQ(h.object->root()->tag(), "Shark");
  }
  // The marker sits on the head alone, so finding it also confirms that the nearest hit is the
  // head.
  EXPECT_NE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100)->collider->receiver<Marker>(), nullptr);
}

TEST_F(RayTest, InactiveDisabledAndDestroyedCollidersAreNotSeen) {
  SphereCollider& ball = sphere("ball", {0, 0, 10}, 1);
  SceneObject& hidden = object("hidden", {0, 0, 20});
  hidden.setActive(false);
  hidden.add<SphereCollider>();  // created while inactive
  // Casts anew at each call, so each check below sees the state left by the lines just before it.
  auto seen = [&] { return namesByDistance(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100)); };
  EXPECT_THAT(seen(), ElementsAre("ball"));

  ball.setEnabled(false);
  EXPECT_THAT(seen(), IsEmpty());
  ball.setEnabled(true);
  ball.object().setActive(false);
  // The move must not be lost: once active again, the ball has to appear behind the hidden one at
  // 20.
  ball.transform().setPosition({0, 0, 30});  // moved while inactive
  hidden.setActive(true);
  EXPECT_THAT(seen(), ElementsAre("hidden"));
  ball.object().setActive(true);
  EXPECT_THAT(seen(), ElementsAre("hidden", "ball"));
  // Starts past the hidden sphere, so the ball alone is ahead: 30 - 1 - 25 = 4.
  EXPECT_NEAR(physics.raycast({0, 0, 25}, {0, 0, 1}, 100)->distance, 4.0f, 1e-3f);

  const size_t before = physics.colliderCount();
  world.destroy(ball.object());
  world.step(1.0 / 60);
  // The count is read after a step, so this does not ask for it to drop at the moment of the
  // destroy call.
  EXPECT_EQ(physics.colliderCount(), before - 1);
  EXPECT_THAT(seen(), ElementsAre("hidden"));
}

TEST_F(RayTest, BadRaysFindNothingAndSaySo) {
  sphere("ball", {0, 0, 10}, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec3 origin, direction;
    float length;
  };
  // In turn: a direction without length, an origin that is not a number, a negative length and a
  // direction that is not a number.
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 0}, 100}, Case{{nan, 0, 0}, {0, 0, 1}, 100},
                        Case{{0, 0, 0}, {0, 0, 1}, -1}, Case{{0, 0, 0}, {0, nan, 1}, 100}}) {
    lines.clear();
    EXPECT_FALSE(physics.raycast(c.origin, c.direction, c.length));
    EXPECT_THAT(physics.raycastAll(c.origin, c.direction, c.length), IsEmpty());
    // Two calls, two lines: a refused ray is reported again each time, unlike a collider's bad
    // transform in the next test.
    EXPECT_EQ(lines.size(), 2u);
  }
  // An endless ray is cut at the longest length, not refused; a direction of any length will do.
  EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 0.001f}, std::numeric_limits<float>::infinity()));
}

TEST_F(RayTest, ACollidersTransformGoneBadKeepsItsLastGoodPose) {
  SphereCollider& ball = sphere("ball", {0, 0, 10}, 1);
  // This ray sees the ball at z = 10 while its transform is still good, which is the pose the
  // later rays must fall back on.
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100));
  ball.transform().setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  lines.clear();
  // The distance is still 10 - 1 = 9: the bad position neither hides the ball nor moves it.
  EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1}, 100)->distance, 9.0f, 1e-3f);
  EXPECT_EQ(lines.size(), 1u);
  physics.raycast({0, 0, 0}, {0, 0, 1}, 100);
  EXPECT_EQ(lines.size(), 1u);  // said once
}

}  // namespace
}  // namespace ds
