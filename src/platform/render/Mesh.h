// Triangle meshes made by the game's own code (sharks, rifle, sea floor, walls): positions with
// normals, texture coordinates and vertex colours, in the object's local frame. A mesh is built
// once and shared by every object that shows it; the renderer uploads it the first time it draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace ds {

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;    // one per position, unit length; empty: worked out from the faces
  std::vector<Vec2> uvs;        // one per position, or empty
  std::vector<Color> colors;    // one per position (multiplied with the material's), or empty
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front
  Vec3 boundsMin{0.0f};         // the box around every position
  Vec3 boundsMax{0.0f};

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
};

using MeshRef = std::shared_ptr<const Mesh>;

// Makes a built mesh ready to share: drops triangles that name a vertex that does not exist,
// pads or cuts uvs and colours to one per position, works out smooth normals from the faces when
// there are none, and sets the bounds. Answers the number of triangles dropped.
size_t finishMesh(Mesh& mesh);

// finishMesh, then shared.
MeshRef shareMesh(Mesh mesh);

}  // namespace ds
