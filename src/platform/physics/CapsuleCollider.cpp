/*
 * Passes the capsule's unscaled sizes to the shared collider code and lists them as fields ahead
 * of the common ones.
 */
#include "platform/physics/CapsuleCollider.h"

namespace ds {

ColliderShape CapsuleCollider::localShape() const {
  return ColliderShape{.kind = ShapeKind::Capsule, .radius = radius, .height = height, .axis = axis};
}

void CapsuleCollider::visit(FieldVisitor& v) {
  v.field("radius", radius);
  v.field("height", height);
  v.field("axis", axis);
  visitCommon(v);
}

}  // namespace ds
