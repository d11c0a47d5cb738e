// A marker of the scene's weather: the wind that bullets would drift in. Each bullet carries its
// own wind (AS_Bullet::WindSpeed), so nothing reads this one.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class AS_Environment : public Component {
  DS_COMPONENT(AS_Environment)
 public:
  Vec3 WindSpeed{0.0f};

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
