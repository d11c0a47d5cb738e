/*
 * Lofts closed solids: each cross-section becomes a closed row of points, stitch joins
 * neighbouring rows with faces, and cap fills an end that is not already a point. Bodies and fins
 * differ in how they lay out their rows and colour their faces, and share the rest. The other
 * helpers facet and colour meshes, make placement matrices and keep finished meshes in a map by
 * key.
 */
#include "scenes/art/Solids.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>  // Required for: translate(), scale()
#include <glm/gtc/quaternion.hpp>        // Required for: mat4_cast()

#include "platform/render/Shapes.h"

namespace ds::scenes::art {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kTiny = 1e-6f;

bool same(Vec3 a, Vec3 b) { return glm::length(a - b) <= kTiny; }

Vec3 unitOr(Vec3 v, Vec3 fallback) {
  const float len = glm::length(v);
  return len > kTiny ? v / len : fallback;
}

// A strip of quads between two closed rows of points, skipping faces that shrink to a point.
void stitch(Mesh& m, const std::vector<Vec3>& a, const std::vector<Vec3>& b, Vec3 axisA, Vec3 axisB,
            const std::function<Color(Vec3 centre, Vec3 outward)>& paint) {
  // Point k of one row pairs with point k of the other, so both rows need the same number of
  // points; the modulo joins the last point back to the first.
  const size_t n = a.size();
  for (size_t k = 0; k < n; ++k) {
    const Vec3 p0 = a[k], p1 = a[(k + 1) % n], p2 = b[(k + 1) % n], p3 = b[k];
    const Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
    const Vec3 out = unitOr(mid - (axisA + axisB) * 0.5f, Vec3(0, 1, 0));
    // An edge shrunk to a point leaves a triangle: with p0 equal to p1, the corners p0, p2 and p3
    // are enough.
    const bool topClosed = same(p0, p1), bottomClosed = same(p2, p3);
    if (topClosed && bottomClosed) continue;
    const Color c = paint(mid, out);
    if (topClosed) addTriangle(m, p0, p2, p3, out, c);
    else if (bottomClosed) addTriangle(m, p0, p1, p2, out, c);
    else addQuad(m, p0, p1, p2, p3, out, c);
  }
}

void cap(Mesh& m, const std::vector<Vec3>& row, Vec3 centre, Vec3 out, Color c) {
  for (size_t k = 0; k < row.size(); ++k) {
    const Vec3 a = row[k], b = row[(k + 1) % row.size()];
    if (!same(a, b)) addTriangle(m, centre, a, b, out, c);
  }
}

bool isPoint(const std::vector<Vec3>& row) {
  return std::all_of(row.begin(), row.end(), [&](Vec3 p) { return same(p, row.front()); });
}

}  // namespace

Mesh bodyMesh(const std::vector<Ring>& rings, int sides, const FacePaint& paint) {
  Mesh m;
  m.name = "body";
  if (rings.size() < 2) return m;
  sides = std::max(sides, 3);
  std::vector<std::vector<Vec3>> rows;
  for (const Ring& r : rings) {
    std::vector<Vec3> row;
    for (int k = 0; k < sides; ++k) {
      const float a = static_cast<float>(k) / static_cast<float>(sides) * kTau;
      const float s = std::sin(a);
      // The sine's sign picks the half height: with 4 sides, k = 1 lands at y + top and k = 3 at y
      // - bottom.
      row.emplace_back(std::cos(a) * r.halfWidth, r.y + s * (s >= 0 ? r.top : r.bottom), r.z);
    }
    rows.push_back(std::move(row));
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    stitch(m, rows[i], rows[i + 1], Vec3(0, rings[i].y, rings[i].z), Vec3(0, rings[i + 1].y, rings[i + 1].z), paint);
  for (size_t end : {size_t{0}, rings.size() - 1}) {
    if (isPoint(rows[end])) continue;
    const Vec3 centre(0, rings[end].y, rings[end].z);
    // The first cap faces -z and the last +z, which is outward only while the rings come in
    // ascending z.
    const Vec3 out(0, 0, end == 0 ? -1.0f : 1.0f);
    cap(m, rows[end], centre, out, paint(centre, out));
  }
  finishMesh(m);
  return m;
}

Mesh bladeMesh(const std::vector<BladeSection>& sections, Vec3 side, const SpanPaint& paint) {
  Mesh m;
  m.name = "blade";
  if (sections.size() < 2) return m;
  side = unitOr(side, Vec3(1, 0, 0));
  std::vector<std::vector<Vec3>> rows;
  std::vector<Vec3> middles;
  for (const BladeSection& s : sections) {
    const Vec3 mid = (s.lead + s.trail) * 0.5f;
    const Vec3 half = side * (s.thickness * 0.5f);
    rows.push_back({s.lead, mid + half, s.trail, mid - half});
    middles.push_back(mid);
  }
  const float last = static_cast<float>(sections.size() - 1);
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    // A strip is painted by its middle: three sections give last = 2 and spans of 0.25 and 0.75.
    const float span = (static_cast<float>(i) + 0.5f) / last;
    stitch(m, rows[i], rows[i + 1], middles[i], middles[i + 1],
           [&](Vec3, Vec3 out) { return paint(span, out); });
  }
  for (size_t end : {size_t{0}, sections.size() - 1}) {
    if (isPoint(rows[end])) continue;
    const size_t next = end == 0 ? 1 : end - 1;
    const Vec3 out = unitOr(middles[end] - middles[next], side);
    cap(m, rows[end], middles[end], out, paint(end == 0 ? 0.0f : 1.0f, out));
  }
  finishMesh(m);
  return m;
}

void facetAndPaint(Mesh& mesh, const FacePaint& paint) {
  // This must come first: while faces still share vertices, painting one would also recolour its
  // neighbours, and normals[a] would not speak for the whole face.
  flatShade(mesh);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    const Color col = paint((mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f, mesh.normals[a]);
    mesh.colors[a] = mesh.colors[b] = mesh.colors[c] = col;
  }
}

Mesh ballMesh(float radius, int segments, int rings, Color color) {
  Mesh m = sphereMesh(radius, segments, rings, color);
  flatShade(m);
  return m;
}

glm::mat4 place(Vec3 at, Vec3 eulerDegrees, Vec3 scale) {
  // The matrices apply from right to left: scale along the part's own axes, then turn, then move,
  // so `at` is never scaled.
  return glm::scale(glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(euler(eulerDegrees)), scale);
}

// The key must tell apart everything that shapes the mesh, because a key already in the map
// returns its stored mesh without calling `build`.
MeshRef sharedMesh(const std::string& key, const std::function<Mesh()>& build) {
  static std::map<std::string, MeshRef> cache;  // built meshes never change, so runs may share them
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, shareMesh(build())).first;
  return it->second;
}

}  // namespace ds::scenes::art
