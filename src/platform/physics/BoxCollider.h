// A box collider: `size` along the object's local axes, centred on `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace ds {

class BoxCollider final : public Collider {
  DS_COMPONENT(BoxCollider)

 public:
  Vec3 size{1.0f};

  ColliderShape localShape() const override;
  // Fields: size, center, enabled.
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
