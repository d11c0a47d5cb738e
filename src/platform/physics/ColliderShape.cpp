#include "platform/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>

namespace ds {
namespace {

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
      const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      out.radius = size(local.radius) * across;
      out.height = std::max(size(local.height) * s[a], 2.0f * out.radius);
      break;
    }
  }
  return out;
}

}  // namespace ds
