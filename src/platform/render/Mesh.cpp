#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {

void dropBadTriangles(Mesh& mesh, size_t& dropped) {
  const size_t n = mesh.positions.size();
  std::vector<uint32_t> kept;
  kept.reserve(mesh.indices.size());
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= n || b >= n || c >= n) {
      ++dropped;
      continue;
    }
    kept.insert(kept.end(), {a, b, c});
  }
  if (mesh.indices.size() % 3 != 0) ++dropped;  // a trailing partial triangle
  mesh.indices = std::move(kept);
}

// Smooth normals: each vertex takes the area-weighted sum of the faces that use it.
void computeNormals(Mesh& mesh) {
  mesh.normals.assign(mesh.positions.size(), Vec3(0.0f));
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // Counter-clockwise seen from the front, in a frame with +x right, +y up, +z forward (away
    // from the viewer): the front face's normal is (c - a) x (b - a).
    const Vec3 face = glm::cross(mesh.positions[c] - mesh.positions[a], mesh.positions[b] - mesh.positions[a]);
    for (uint32_t v : {a, b, c}) mesh.normals[v] += face;
  }
  for (Vec3& normal : mesh.normals) {
    const float len = glm::length(normal);
    normal = len > 1e-12f ? normal / len : Vec3(0, 1, 0);
  }
}

}  // namespace

size_t finishMesh(Mesh& mesh) {
  size_t dropped = 0;
  dropBadTriangles(mesh, dropped);
  const size_t n = mesh.positions.size();
  if (!mesh.uvs.empty()) mesh.uvs.resize(n, Vec2(0.0f));
  if (!mesh.colors.empty()) mesh.colors.resize(n, Color{1, 1, 1, 1});
  if (mesh.normals.size() != n) computeNormals(mesh);
  if (n == 0) {
    mesh.boundsMin = mesh.boundsMax = Vec3(0.0f);
  } else {
    mesh.boundsMin = mesh.boundsMax = mesh.positions[0];
    for (const Vec3& p : mesh.positions) {
      mesh.boundsMin = glm::min(mesh.boundsMin, p);
      mesh.boundsMax = glm::max(mesh.boundsMax, p);
    }
  }
  return dropped;
}

MeshRef shareMesh(Mesh mesh) {
  finishMesh(mesh);
  return std::make_shared<const Mesh>(std::move(mesh));
}

}  // namespace ds
