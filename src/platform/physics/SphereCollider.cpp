/*
 * Supplies the sphere's shape from its current radius, and visits radius before the common fields.
 */
#include "platform/physics/SphereCollider.h"

namespace ds {

ColliderShape SphereCollider::localShape() const {
  return ColliderShape{.kind = ShapeKind::Sphere, .radius = radius};
}

void SphereCollider::visit(FieldVisitor& v) {
  v.field("radius", radius);
  visitCommon(v);
}

}  // namespace ds
