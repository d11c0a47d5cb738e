#include "platform/render/Picking.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace ds {

std::optional<RayHit> pickAt(World& world, Vec2 screenPoint) {
  if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return std::nullopt;
  PhysicsWorld* physics = PhysicsWorld::of(world);
  if (!physics) return std::nullopt;
  const std::vector<Camera*> cameras = Camera::drawOrder(world);
  for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
    const Camera& camera = **it;
    if (camera.cullingMask == 0) continue;
    const Ray ray = camera.screenPointToRay(screenPoint);
    // The ray starts on the near plane, so it is cut short by that much to end on the far plane.
    const float length = std::max(camera.farClipPlane - camera.nearClipPlane, 0.001f);
    if (auto hit = physics->raycast(ray.origin, ray.direction, length, camera.cullingMask)) return hit;
  }
  return std::nullopt;
}

SceneObject* pickObject(World& world, Vec2 screenPoint) {
  const auto hit = pickAt(world, screenPoint);
  return hit ? hit->object : nullptr;
}

Input::PressPicker pressPicker(World& world) {
  return [&world](Vec2 screenPoint) { return pickObject(world, screenPoint); };
}

}  // namespace ds
