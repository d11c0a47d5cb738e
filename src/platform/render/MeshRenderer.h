// Shows a mesh on its object, with a material, at the object's world position, rotation and scale.
// Drawn by every camera whose culling mask holds the object's layer, while enabled on an active
// object.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace ds {

class MeshRenderer final : public Component {
  DS_COMPONENT(MeshRenderer)

 public:
  MeshRef mesh;
  Material material;

  // The mesh's bounds in the world (the box around the transformed local bounds); a point at the
  // object's position when there is no mesh.
  void worldBounds(Vec3& min, Vec3& max) const;

  // Fields: enabled, color (the material's), emission.
  void visit(FieldVisitor& v) override;

  // Every enabled renderer with a mesh on an active object, in the world's order.
  static std::vector<MeshRenderer*> visible(World& world);
};

}  // namespace ds
