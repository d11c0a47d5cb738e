// A capsule collider: `height` end to end (caps included) along `axis`, `radius` across it,
// centred on `center`. The sharks' bodies are capsules along their forward (z) axis.
#pragma once

#include "platform/physics/Collider.h"

namespace ds {

class CapsuleCollider final : public Collider {
  DS_COMPONENT(CapsuleCollider)

 public:
  float radius = 0.5f;
  float height = 2.0f;
  CapsuleAxis axis = CapsuleAxis::Y;

  ColliderShape localShape() const override;
  // Fields: radius, height, axis (0 x, 1 y, 2 z), center, enabled.
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
