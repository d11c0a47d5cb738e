// Scrolls its object slowly along its own -x for 5 units, then puts it back where it started, for
// ever: a shaft of light drifting over the sand.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class RayMoving : public Component {
  DS_COMPONENT(RayMoving)
 public:
  Vec3 initialPositoin{0.0f};  // sic: the name the scenes use; the position at start
  float raySpeed = 0.1f;       // units per second

  void onStart() override;
  void visit(FieldVisitor& v) override;
  Routine scroll();
};

}  // namespace ds
