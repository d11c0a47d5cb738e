/*
 * Works out a shape's world size and bounding box by arithmetic alone. scaledShape() comes first:
 * worldBounds() applies no scale and uses the axis as an index, relying on the clamp done there.
 */
#include "platform/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>

namespace ds {
namespace {

// Drops the sign of sizes and scales alike: -2 becomes 2.
float size(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }

}  // namespace

ColliderShape scaledShape(const ColliderShape& local, const Vec3& lossyScale) {
  const Vec3 s(size(lossyScale.x), size(lossyScale.y), size(lossyScale.z));
  ColliderShape out = local;
  out.halfExtents = Vec3(size(local.halfExtents.x) * s.x, size(local.halfExtents.y) * s.y,
                         size(local.halfExtents.z) * s.z);
  switch (local.kind) {
    case ShapeKind::Box:
      break;
    case ShapeKind::Sphere:
      out.radius = size(local.radius) * std::max({s.x, s.y, s.z});
      break;
    case ShapeKind::Capsule: {
      const int a = std::clamp(static_cast<int>(local.axis), 0, 2);  // a bad axis reads as z or x
      out.axis = static_cast<CapsuleAxis>(a);
      // The two axes other than `a`: for z (2) they are 3 % 3 = x and 4 % 3 = y.
      const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      out.radius = size(local.radius) * across;
      // Radius 0.5 and height 2 along y under scale (3, 1, 1) give radius 1.5 and height max(2, 3)
      // = 3, a ball.
      out.height = std::max(size(local.height) * s[a], 2.0f * out.radius);
      break;
    }
  }
  return out;
}

Bounds worldBounds(const ColliderShape& scaled, const Vec3& origin, const Quat& rotation) {
  const glm::mat3 turn = glm::mat3_cast(rotation);
  Vec3 extents(scaled.radius);
  switch (scaled.kind) {
    case ShapeKind::Box: {
      // Each world axis gathers every turned local axis's share of the half size.
      const glm::mat3 spread(glm::abs(turn[0]), glm::abs(turn[1]), glm::abs(turn[2]));
      // Half sizes (2, 1, 1) turned 45 degrees about y reach 0.707 * 2 + 0.707 * 1 = 2.12 along x.
      extents = spread * scaled.halfExtents;
      break;
    }
    case ShapeKind::Sphere:
      break;
    case ShapeKind::Capsule: {
      const float halfSegment = std::max(scaled.height * 0.5f - scaled.radius, 0.0f);
      extents += glm::abs(turn[static_cast<int>(scaled.axis)]) * halfSegment;
      break;
    }
  }
  return Bounds{origin, extents};
}

}  // namespace ds
