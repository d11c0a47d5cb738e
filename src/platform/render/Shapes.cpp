/*
 * Builds procedural meshes and reworks existing ones. The builders lay out vertices through
 * addVertex and pass faces to addTriangle, addQuad or addIndexed, each of which turns the winding
 * towards a given outward direction, so callers need not order corners by hand. Boxes and lofts
 * give each face its own vertices and normal, while spheres, rings and grids share vertices
 * between neighbours. Builders that produce faces end in finishMesh, as do appendMesh and
 * flatShade once they have changed the geometry.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>  // Required for: inverseTranspose()

namespace ds {

namespace {

constexpr float kTau = 6.28318530718f;

// The front normal of (a, b, c) as the renderer sees it: counter-clockwise seen from the front.
Vec3 frontNormal(Vec3 a, Vec3 b, Vec3 c) { return glm::cross(c - a, b - a); }

// Grows all four attribute arrays together, so one index addresses the same vertex in each. The
// returned index is what the triangle lists store.
uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv, Color color) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  m.colors.push_back(color);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// A vector too short to normalise yields the fallback, which avoids dividing by a length near
// zero.
Vec3 unit(Vec3 v, Vec3 fallback = Vec3(0, 1, 0)) {
  const float len = glm::length(v);
  return len > 1e-12f ? v / len : fallback;
}

// Adds a triangle over existing vertices, turned to face `outward`.
void addIndexed(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  if (glm::dot(frontNormal(m.positions[a], m.positions[b], m.positions[c]), outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

}  // namespace

void addTriangle(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color color) {
  // Swapping b and c reverses the cross product, so the normal is negated along with the swap to
  // stay in step with the winding.
  Vec3 n = frontNormal(a, b, c);
  if (glm::dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  // A triangle without area has no normal of its own and takes the outward direction instead.
  n = unit(n, unit(outward));
  const uint32_t i = addVertex(mesh, a, n, Vec2(0, 0), color);
  addVertex(mesh, b, n, Vec2(1, 0), color);
  addVertex(mesh, c, n, Vec2(0, 1), color);
  mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
}

void addQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color) {
  // Each cross product is as long as twice its triangle's area, so in a bent quad the larger half
  // weighs more in the shared normal.
  Vec3 n = unit(frontNormal(a, b, c) + frontNormal(a, c, d), unit(outward));
  if (glm::dot(n, outward) < 0) n = -n;
  const uint32_t i = addVertex(mesh, a, n, Vec2(0, 0), color);
  addVertex(mesh, b, n, Vec2(1, 0), color);
  addVertex(mesh, c, n, Vec2(1, 1), color);
  addVertex(mesh, d, n, Vec2(0, 1), color);
  // Both halves are turned by the shared normal, so the corners may run either way round the edge.
  addIndexed(mesh, i, i + 1, i + 2, n);
  addIndexed(mesh, i, i + 2, i + 3, n);
}

Mesh boxMesh(Vec3 size, Color color) {
  Mesh m;
  m.name = "box";
  const Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 n(0.0f);
      n[axis] = side;
      // The two axes spanning the face, taken cyclically: for axis 1 (y), u is 2 (z) and v is 0
      // (x).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 corner[4];
      const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        corner[k][axis] = side * h[axis];
        corner[k][u] = us[k] * h[u];
        corner[k][v] = vs[k] * h[v];
      }
      addQuad(m, corner[0], corner[1], corner[2], corner[3], n, color);
    }
  }
  finishMesh(m);
  return m;
}

Mesh sphereMesh(float radius, int segments, int rings, Color color) {
  Mesh m;
  m.name = "sphere";
  // Fewer than three segments or two rings could not enclose a volume, so smaller requests are
  // raised.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    const float theta = static_cast<float>(r) / static_cast<float>(rings) * (kTau / 2);
    // Runs one past the last segment: the seam column is stored twice, once with u = 0 and once
    // with u = 1, so the texture does not run backwards across the final strip. 16 segments give
    // 17 vertices a ring.
    for (int s = 0; s <= segments; ++s) {
      const float phi = static_cast<float>(s) / static_cast<float>(segments) * kTau;
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      addVertex(m, n * radius, n,
                Vec2(static_cast<float>(s) / static_cast<float>(segments), 1 - static_cast<float>(r) / static_cast<float>(rings)),
                color);
    }
  }
  const auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      // The ball is centred on the origin, so the sum of the corner positions points outward.
      const Vec3 out = m.positions[a] + m.positions[b] + m.positions[c] + m.positions[d];
      // At the first pole a and b coincide, and at the last one c and d do. Leaving out the
      // triangle that holds both avoids faces without area.
      if (r > 0) addIndexed(m, a, b, c, out);
      if (r < rings - 1) addIndexed(m, a, c, d, out);
    }
  }
  finishMesh(m);
  return m;
}

Mesh cylinderMesh(float radius, float length, int segments, Color color) {
  // Two equal sections make a straight tube, and loftMesh adds the end caps. The sides are
  // therefore flat-faced, with sides and caps all in the one colour.
  return loftMesh({{0.0f, Vec2(0.0f), Vec2(radius)}, {length, Vec2(0.0f), Vec2(radius)}}, segments,
                  [color](Vec3, Vec3) { return color; });
}

Mesh torusMesh(float radius, float tube, int segments, int sides, Color color) {
  Mesh m;
  m.name = "ring";
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  for (int s = 0; s <= segments; ++s) {
    const float a = static_cast<float>(s) / static_cast<float>(segments) * kTau;
    const Vec3 centre(std::cos(a) * radius, std::sin(a) * radius, 0.0f);
    const Vec3 outwardInPlane(std::cos(a), std::sin(a), 0.0f);
    for (int k = 0; k <= sides; ++k) {
      const float b = static_cast<float>(k) / static_cast<float>(sides) * kTau;
      // Angle b goes round the tube: at 0 the normal points away from the ring's centre, and at a
      // quarter turn it points along +z.
      const Vec3 n = outwardInPlane * std::cos(b) + Vec3(0, 0, 1) * std::sin(b);
      addVertex(m, centre + n * tube, n,
                Vec2(static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(k) / static_cast<float>(sides)),
                color);
    }
  }
  const auto at = [&](int s, int k) { return static_cast<uint32_t>(s * (sides + 1) + k); };
  for (int s = 0; s < segments; ++s) {
    for (int k = 0; k < sides; ++k) {
      const uint32_t a = at(s, k), b = at(s + 1, k), c = at(s + 1, k + 1), d = at(s, k + 1);
      // Normals are summed here, not positions: on the inner side of the ring the surface faces
      // the centre, so a position would point the wrong way.
      const Vec3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
      addIndexed(m, a, b, c, out);
      addIndexed(m, a, c, d, out);
    }
  }
  finishMesh(m);
  return m;
}

Mesh gridMesh(Vec2 size, int cellsX, int cellsZ, const std::function<float(float, float)>& height, Color color) {
  Mesh m;
  m.name = "grid";
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  for (int j = 0; j <= cellsZ; ++j) {
    for (int i = 0; i <= cellsX; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(cellsX), v = static_cast<float>(j) / static_cast<float>(cellsZ);
      // Centres the grid on the origin: u = 0 gives x = -size.x / 2 and u = 1 gives +size.x / 2.
      // The second component of size is the extent along z.
      const float x = (u - 0.5f) * size.x, z = (v - 0.5f) * size.y;
      addVertex(m, Vec3(x, height ? height(x, z) : 0.0f, z), Vec3(0, 1, 0), Vec2(u, v), color);
    }
  }
  const auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (cellsX + 1) + i); };
  for (int j = 0; j < cellsZ; ++j) {
    for (int i = 0; i < cellsX; ++i) {
      // Up works as the outward direction even on slopes, because a height per (x, z) point never
      // folds the surface over.
      addIndexed(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), Vec3(0, 1, 0));
      addIndexed(m, at(i, j), at(i + 1, j + 1), at(i, j + 1), Vec3(0, 1, 0));
    }
  }
  if (height) m.normals.clear();  // smooth normals from the lifted faces
  finishMesh(m);
  return m;
}

Mesh loftMesh(const std::vector<LoftSection>& sections, int sides,
              const std::function<Color(Vec3, Vec3)>& paint) {
  Mesh m;
  m.name = "loft";
  // One section or none encloses nothing, so the result is an empty mesh that carries only its
  // name.
  if (sections.size() < 2) return m;
  sides = std::max(sides, 3);
  const auto ringPoint = [&](const LoftSection& s, int k) {
    const float a = static_cast<float>(k) / static_cast<float>(sides) * kTau;
    return Vec3(s.center.x + std::cos(a) * s.radius.x, s.center.y + std::sin(a) * s.radius.y, s.z);
  };
  const auto colorAt = [&](Vec3 p, Vec3 out) { return paint ? paint(p, unit(out)) : kWhite; };
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const LoftSection &s0 = sections[i], &s1 = sections[i + 1];
    for (int k = 0; k < sides; ++k) {
      const Vec3 a = ringPoint(s0, k), b = ringPoint(s0, k + 1), c = ringPoint(s1, k + 1), d = ringPoint(s1, k);
      const Vec3 mid = (a + b + c + d) * 0.25f;
      // The axis point takes the face's own z, so the outward direction is purely radial. It
      // ignores any taper and serves to pick the side and feed paint, not as the final normal.
      const Vec3 axis((s0.center.x + s1.center.x) * 0.5f, (s0.center.y + s1.center.y) * 0.5f, mid.z);
      const Vec3 out = mid - axis;
      // Colour is sampled once at the face's middle, so all its corners match and each face shows
      // a single flat colour.
      const Color col = colorAt(mid, out);
      // Skip faces that collapse to a point (a pointed nose or tail).
      if (glm::length(a - b) > 1e-6f || glm::length(c - d) > 1e-6f) {
        // When one edge has collapsed, two corners coincide and a triangle through the remaining
        // three replaces the quad. A cone tip with 8 sides thus gets 8 triangles.
        if (glm::length(a - b) <= 1e-6f) addTriangle(m, a, c, d, out, col);
        else if (glm::length(c - d) <= 1e-6f) addTriangle(m, a, b, c, out, col);
        else addQuad(m, a, b, c, d, out, col);
      }
    }
  }
  for (const LoftSection* cap : {&sections.front(), &sections.back()}) {
    // A pointed end has no opening to close. An end flat in just one radius still gets its cap.
    if (cap->radius.x < 1e-6f && cap->radius.y < 1e-6f) continue;
    const Vec3 centre(cap->center.x, cap->center.y, cap->z);
    // The first cap faces -z and the last +z, which is outward only while the sections ascend in
    // z.
    const Vec3 out(0, 0, cap == &sections.front() ? -1.0f : 1.0f);
    for (int k = 0; k < sides; ++k)
      addTriangle(m, centre, ringPoint(*cap, k), ringPoint(*cap, k + 1), out, colorAt(centre, out));
  }
  finishMesh(m);
  return m;
}

void appendMesh(Mesh& into, const Mesh& part, const glm::mat4& transform) {
  // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
  // turns a normal along (1, 1, 0) towards (0.5, 1, 0).
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
  // Taken before any vertex is added, since it shifts the part's indices past the existing ones:
  // with 24 vertices present, index 3 becomes 27.
  const auto base = static_cast<uint32_t>(into.positions.size());
  // Bring both to the same set of attributes, so that indices keep pointing at whole vertices.
  if (into.uvs.size() != into.positions.size()) into.uvs.resize(into.positions.size(), Vec2(0.0f));
  if (into.colors.size() != into.positions.size()) into.colors.resize(into.positions.size(), kWhite);
  if (into.normals.size() != into.positions.size()) finishMesh(into);
  for (size_t i = 0; i < part.positions.size(); ++i) {
    into.positions.push_back(Vec3(transform * Vec4(part.positions[i], 1.0f)));
    into.normals.push_back(unit(normalMatrix * (i < part.normals.size() ? part.normals[i] : Vec3(0, 1, 0))));
    into.uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vec2(0.0f));
    into.colors.push_back(i < part.colors.size() ? part.colors[i] : kWhite);
  }
  // A mirroring transform, such as a scale of -1 along x, has a negative determinant and reverses
  // the winding. Swapping two indices below turns the faces back outward.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    const uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
    if (mirrored) into.indices.insert(into.indices.end(), {base + a, base + c, base + b});
    else into.indices.insert(into.indices.end(), {base + a, base + b, base + c});
  }
  finishMesh(into);
}

void flatShade(Mesh& mesh) {
  Mesh flat;
  flat.name = mesh.name;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t idx[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
    // No outward hint is available here, so the existing winding decides the normal and must
    // already be right.
    const Vec3 n = unit(frontNormal(mesh.positions[idx[0]], mesh.positions[idx[1]], mesh.positions[idx[2]]));
    for (uint32_t v : idx)
      addVertex(flat, mesh.positions[v], n, v < mesh.uvs.size() ? mesh.uvs[v] : Vec2(0.0f),
                v < mesh.colors.size() ? mesh.colors[v] : kWhite);
    // Every index yields a vertex of its own: a box with 24 vertices and 36 indices comes out with
    // 36 vertices. Vertices that no triangle uses are dropped.
    const auto base = static_cast<uint32_t>(flat.positions.size() - 3);
    flat.indices.insert(flat.indices.end(), {base, base + 1, base + 2});
  }
  finishMesh(flat);
  mesh = std::move(flat);
}

void paintMesh(Mesh& mesh, const std::function<Color(Vec3, Vec3)>& paint) {
  // The callback receives a normal for every vertex, so the normals must match the positions
  // before the loop reads them.
  if (mesh.normals.size() != mesh.positions.size()) finishMesh(mesh);
  mesh.colors.resize(mesh.positions.size());
  // Unlike in loftMesh, paint is not optional: calling an empty std::function throws.
  for (size_t i = 0; i < mesh.positions.size(); ++i) mesh.colors[i] = paint(mesh.positions[i], mesh.normals[i]);
}

}  // namespace ds
