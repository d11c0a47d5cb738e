// A sphere collider of `radius` around `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace ds {

class SphereCollider final : public Collider {
  DS_COMPONENT(SphereCollider)

 public:
  float radius = 0.5f;

  ColliderShape localShape() const override;
  // Fields: radius, center, enabled.
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
