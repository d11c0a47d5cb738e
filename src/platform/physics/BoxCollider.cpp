/*
 * Gives the physics half extents, so a `size` of 2 reaches 1 each way from the centre.
 */
#include "platform/physics/BoxCollider.h"

namespace ds {

ColliderShape BoxCollider::localShape() const {
  return ColliderShape{.kind = ShapeKind::Box, .halfExtents = size * 0.5f};
}

void BoxCollider::visit(FieldVisitor& v) {
  v.field("size", size);
  visitCommon(v);
}

}  // namespace ds
