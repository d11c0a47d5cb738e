// A light: the sun that lights the sea from the surface, or a spot light such as the one the action
// camera carries. A light shines from its object's position along its forward axis (+z). The
// renderer uses the brightest enabled sun and every enabled spot light on active objects.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

enum class LightType {
  Sun = 0,   // parallel light along the forward axis, everywhere
  Spot = 1,  // a cone from the position, fading out toward `range`
};

class Light final : public Component {
  DS_COMPONENT(Light)

 public:
  LightType type = LightType::Sun;
  Color color = Color::rgb8(255, 244, 214);
  float intensity = 1.0f;
  float range = 50.0f;      // spot: units from the light where it has faded out
  float spotAngle = 30.0f;  // spot: the cone's full opening, in degrees

  // The direction the light travels, unit length.
  Vec3 direction() const { return transform().forward(); }
  // How strongly a spot light reaches `point`, from 0 (outside the cone or range) to 1 (on its
  // axis, at the light); a sun reaches everywhere with 1.
  float reach(const Vec3& point) const;

  // Fields: enabled, type, color, intensity, range, spotAngle.
  void visit(FieldVisitor& v) override;

  // Every enabled light on an active object, in the world's order.
  static std::vector<Light*> active(World& world);
};

}  // namespace ds
