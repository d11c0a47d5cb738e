/*
 * Works out how strongly a light reaches a point and gathers the lights in use; reach ignores
 * intensity and the enabled switch.
 */
#include "platform/render/Light.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace ds {

float Light::reach(const Vec3& point) const {
  if (type == LightType::Sun) return 1.0f;
  const Vec3 toPoint = point - transform().position();
  const float distance = glm::length(toPoint);
  // Written as a negation so that a NaN range also gives 0.
  if (!(range > 0) || distance >= range) return 0.0f;
  // At the light itself there is no direction to divide out, so this precedes the cone test.
  if (distance < 1e-6f) return 1.0f;
  const float cosAngle = glm::dot(toPoint / distance, direction());
  // The opening is halved because the angle is measured from the axis: 30 degrees allows 15 each
  // way.
  const float cosEdge = std::cos(std::clamp(spotAngle, 0.0f, 179.0f) * 0.5f * kDeg2Rad);
  if (cosAngle <= cosEdge) return 0.0f;
  // Soft at the cone's edge and fading with distance, as the renderer's shader does.
  const float cone = std::clamp((cosAngle - cosEdge) / std::max(1.0f - cosEdge, 1e-6f), 0.0f, 1.0f);
  const float fall = 1.0f - distance / range;
  // On the axis, 25 units into a range of 50, this gives 1 * 0.5 * 0.5 = 0.25.
  return cone * fall * fall;
}

void Light::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("type", type);
  v.field("color", color);
  v.field("intensity", intensity);
  v.field("range", range);
  v.field("spotAngle", spotAngle);
}

std::vector<Light*> Light::active(World& world) {
  std::vector<Light*> out;
  world.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* light = dynamic_cast<Light*>(c.get()); light && light->enabled()) out.push_back(light);
  });
  return out;
}

}  // namespace ds
