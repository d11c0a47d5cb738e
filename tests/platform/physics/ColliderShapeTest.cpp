/*
 * Checks collider shapes in two stages: scaledShape applies an object's scale to a local shape,
 * and worldBounds encloses an already scaled shape in an axis-aligned box once it is turned and
 * placed. The tests of these stages are tables of plain values and need no world. The last test
 * goes through a live BoxCollider in the physics fixture, where size, centre offset, scale and
 * position act together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTest.h"
#include "platform/physics/ColliderShape.h"

namespace ds {
namespace {

TEST(ColliderShapeTest, ScaleReadsLikeTheLevelEditors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    ColliderShape local;
    Vec3 scale;
    ColliderShape expected;
  };
  // Signs are dropped, so a box half extent of 2 under scale -1 stays 2. A capsule's radius takes
  // the larger scale across its axis and its height the scale along it: along z under {2, 1, 3},
  // radius 1 becomes 2 and height 6 becomes 18. In the next row the radius grows to 4 while the
  // height would stay 3, so the height is raised to 8, two radii.
  const Case cases[] = {
      {"box per axis", {.kind = ShapeKind::Box, .halfExtents = {1, 2, 3}}, {2, -1, 0.5f},
       {.kind = ShapeKind::Box, .halfExtents = {2, 2, 1.5f}}},
      {"sphere takes the largest", {.kind = ShapeKind::Sphere, .radius = 1}, {1, -3, 2},
       {.kind = ShapeKind::Sphere, .radius = 3}},
      {"capsule along z", {.kind = ShapeKind::Capsule, .radius = 1, .height = 6, .axis = CapsuleAxis::Z},
       {2, 1, 3}, {.kind = ShapeKind::Capsule, .radius = 2, .height = 18, .axis = CapsuleAxis::Z}},
      {"capsule never shorter than its caps",
       {.kind = ShapeKind::Capsule, .radius = 1, .height = 3, .axis = CapsuleAxis::Y}, {4, 1, 1},
       {.kind = ShapeKind::Capsule, .radius = 4, .height = 8, .axis = CapsuleAxis::Y}},
      {"bad numbers read as nothing", {.kind = ShapeKind::Sphere, .radius = nan}, {1, 1, 1},
       {.kind = ShapeKind::Sphere, .radius = 0}},
      {"bad axis falls back", {.kind = ShapeKind::Capsule, .radius = 1, .height = 4, .axis = CapsuleAxis(7)},
       {1, 1, 1}, {.kind = ShapeKind::Capsule, .radius = 1, .height = 4, .axis = CapsuleAxis::Z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColliderShape got = scaledShape(c.local, c.scale);
    EXPECT_EQ(got.kind, c.expected.kind);
    // Just the fields that have a meaning for the kind are compared.
    if (c.expected.kind == ShapeKind::Box) {
      EXPECT_EQ(got.halfExtents, c.expected.halfExtents);
    } else {
      EXPECT_FLOAT_EQ(got.radius, c.expected.radius);
    }
    if (c.expected.kind == ShapeKind::Capsule) {
      EXPECT_FLOAT_EQ(got.height, c.expected.height);
      EXPECT_EQ(got.axis, c.expected.axis);
    }
  }
}

TEST(ColliderShapeTest, WorldBoundsHoldTheTurnedShape) {
  // A half extent of 1 turned by 45 degrees reaches cos 45 + sin 45 = sqrt(2) along x and y.
  const float r2 = std::sqrt(2.0f);
  struct Case {
    const char* what;
    ColliderShape scaled;
    Vec3 turn;  // Euler angles, degrees
    Vec3 extents;
  };
  // A quarter turn about y swaps the x and z extents. Capsule height counts the caps, so height 6
  // reaches 3 from the centre.
  const Case cases[] = {
      {"box as it is", {.kind = ShapeKind::Box, .halfExtents = {1, 2, 3}}, {0, 0, 0}, {1, 2, 3}},
      {"box turned a quarter about up", {.kind = ShapeKind::Box, .halfExtents = {1, 2, 3}}, {0, 90, 0}, {3, 2, 1}},
      {"cube turned an eighth about forward", {.kind = ShapeKind::Box, .halfExtents = {1, 1, 1}}, {0, 0, 45},
       {r2, r2, 1}},
      {"sphere turns nothing", {.kind = ShapeKind::Sphere, .radius = 2}, {10, 20, 30}, {2, 2, 2}},
      {"upright capsule", {.kind = ShapeKind::Capsule, .radius = 0.5f, .height = 2, .axis = CapsuleAxis::Y},
       {0, 0, 0}, {0.5f, 1, 0.5f}},
      {"shark turned to swim along x",
       {.kind = ShapeKind::Capsule, .radius = 1, .height = 6, .axis = CapsuleAxis::Z}, {0, 90, 0}, {3, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bounds b = worldBounds(c.scaled, {5, -1, 2}, euler(c.turn));
    EXPECT_EQ(b.center, Vec3(5, -1, 2));
    // The turn brings in rounding, hence a tolerance here but an exact match for the centre.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.extents[i], c.extents[i], 1e-5f);
  }
}

class ColliderBoundsTest : public test::PhysicsTest {};

TEST_F(ColliderBoundsTest, FollowTheObjectsPlaceScaleAndCentreOffset) {
  // The wandering walker's ground ray starts at the centre of its collider's bounds.
  BoxCollider& crate = box("crate", {0, 5, 0}, {2, 2, 2});
  crate.center = {0, 1, 0};
  crate.transform().setLocalScale(Vec3(2));
  Bounds b = crate.bounds();
  // The offset is scaled with the object: 5 + 1 * 2 = 7. The edge of 2 doubles to 4, which gives
  // extents of 2.
  EXPECT_EQ(b.center, Vec3(0, 7, 0));
  EXPECT_EQ(b.extents, Vec3(2, 2, 2));
  EXPECT_EQ(b.min(), Vec3(-2, 5, -2));
  crate.transform().setPosition({1, 1, 1});
  // Bounds follow the move without a physics step, and the scaled offset still applies: 1 + 2 = 3.
  EXPECT_EQ(crate.bounds().center, Vec3(1, 3, 1));
}

}  // namespace
}  // namespace ds
