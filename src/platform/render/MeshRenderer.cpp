/*
 * Computes a mesh's box in the world and gathers the renderers that have something to show.
 */
#include "platform/render/MeshRenderer.h"

#include <glm/mat4x4.hpp>

#include "platform/core/World.h"

namespace ds {

void MeshRenderer::worldBounds(Vec3& min, Vec3& max) const {
  if (!mesh) {
    min = max = transform().position();
    return;
  }
  const glm::mat4 m = transform().worldMatrix();
  // Each bit of i picks max or min on one axis: 5 (binary 101) takes max x, min y, max z. All
  // eight corners are needed because rotation can make any of them the outermost.
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? mesh->boundsMax.x : mesh->boundsMin.x, (i & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                      (i & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
    const Vec3 w = Vec3(m * Vec4(corner, 1.0f));
    if (i == 0) {
      // The first corner seeds the box, so the caller's incoming values don't matter.
      min = max = w;
    } else {
      min = glm::min(min, w);
      max = glm::max(max, w);
    }
  }
}

void MeshRenderer::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("color", material.color);
  v.field("emission", material.emission);
}

std::vector<MeshRenderer*> MeshRenderer::visible(World& world) {
  std::vector<MeshRenderer*> out;
  world.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->enabled() && r->mesh) out.push_back(r);
  });
  return out;
}

}  // namespace ds
