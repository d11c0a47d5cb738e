// Spins its object about its own forward axis at a steady rate: a propeller, a wheel.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class Rotate : public Component {
  DS_COMPONENT(Rotate)
 public:
  float speed = -500;  // degrees per second

  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
