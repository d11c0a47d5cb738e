#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace ds
