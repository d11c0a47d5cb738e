#include "platform/render/OpenWater.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace ds {

bool sheetOf(const Mesh& mesh, const glm::mat4& model, Sheet& out) {
  if (mesh.positions.empty() || mesh.indices.size() < 3) return false;
  // Shared corners by their place in the world: a faceted mesh repeats a corner for each face,
  // at exactly the same place.
  std::vector<Vec3> world(mesh.positions.size());
  std::map<std::array<float, 3>, uint32_t> placeIds;
  std::vector<uint32_t> idOf(mesh.positions.size());
  Vec3 lo(INFINITY), hi(-INFINITY);
  for (size_t i = 0; i < world.size(); ++i) {
    world[i] = Vec3(model * Vec4(mesh.positions[i], 1.0f));
    if (!std::isfinite(world[i].x) || !std::isfinite(world[i].y) || !std::isfinite(world[i].z)) return false;
    idOf[i] = placeIds.emplace(std::array<float, 3>{world[i].x, world[i].y, world[i].z}, static_cast<uint32_t>(placeIds.size())).first->second;
  }
  // Only the corners the triangles use make the box.
  const size_t triangles = mesh.indices.size() / 3;
  for (size_t t = 0; t < triangles * 3; ++t) {
    if (mesh.indices[t] >= world.size()) return false;
    lo = glm::min(lo, world[mesh.indices[t]]);
    hi = glm::max(hi, world[mesh.indices[t]]);
  }
  const float spanX = hi.x - lo.x, spanZ = hi.z - lo.z;
  if (!(spanX > 0) || !(spanZ > 0)) return false;
  // Each edge, by its two corners, with how often it is run one way and the other.
  std::map<std::pair<uint32_t, uint32_t>, std::pair<int, int>> edges;
  double area = 0;
  int facing = 0;
  for (size_t t = 0; t < triangles; ++t) {
    const uint32_t i[3] = {mesh.indices[t * 3], mesh.indices[t * 3 + 1], mesh.indices[t * 3 + 2]};
    const Vec3 a = world[i[0]], b = world[i[1]], c = world[i[2]];
    const Vec3 front = glm::cross(c - a, b - a);  // the side it is seen from (Shapes' frontNormal)
    const float length = glm::length(front);
    if (!(length > 0)) continue;  // no area: draws nothing, hides nothing
    if (std::abs(front.y) < length * 1e-4f) return false;  // a wall, not a floor or a ceiling
    const int way = front.y > 0 ? 1 : -1;
    if (facing != 0 && way != facing) return false;
    facing = way;
    area += 0.5 * std::abs(static_cast<double>(front.y));
    for (int k = 0; k < 3; ++k) {
      const uint32_t from = idOf[i[k]], to = idOf[i[(k + 1) % 3]];
      if (from == to) return false;
      auto& runs = edges[{std::min(from, to), std::max(from, to)}];
      (from < to ? runs.first : runs.second) += 1;
    }
  }
  if (facing == 0) return false;
  const double box = static_cast<double>(spanX) * static_cast<double>(spanZ);
  if (std::abs(area - box) > box * 1e-3) return false;
  // Inside the box every edge joins exactly two triangles, run once each way (no crack, no fold,
  // no corner of one triangle on another's edge); an edge with one triangle lies on the box's rim.
  std::vector<Vec3> place(placeIds.size());
  for (size_t v = 0; v < world.size(); ++v) place[idOf[v]] = world[v];
  const float ex = spanX * 1e-4f, ez = spanZ * 1e-4f;
  const auto onRim = [&](const Vec3& p, const Vec3& q) {
    return (std::abs(p.x - lo.x) <= ex && std::abs(q.x - lo.x) <= ex) || (std::abs(p.x - hi.x) <= ex && std::abs(q.x - hi.x) <= ex) ||
           (std::abs(p.z - lo.z) <= ez && std::abs(q.z - lo.z) <= ez) || (std::abs(p.z - hi.z) <= ez && std::abs(q.z - hi.z) <= ez);
  };
  for (const auto& [edge, runs] : edges) {
    if (runs.first == 1 && runs.second == 1) continue;
    if (runs.first + runs.second == 1 && onRim(place[edge.first], place[edge.second])) continue;
    return false;
  }
  out.lo = lo;
  out.hi = hi;
  out.facesUp = facing > 0;
  return true;
}

RowSpan openWaterRows(const glm::mat4& viewProjection, const Vec3& eye, int height, const std::vector<Sheet>& sheets) {
  const RowSpan whole{0, std::max(height, 0)};
  if (height <= 0 || sheets.empty()) return whole;
  const glm::mat4 inverse = glm::inverse(viewProjection);
  // A point of the far plane from its place on the screen (-1..1 each way).
  const auto point = [&](float x, float y, float z) {
    const Vec4 p = inverse * Vec4(x, y, z, 1.0f);
    return Vec3(p) / p.w;
  };
  const auto farPoint = [&](float x, float y) { return point(x, y, 1.0f); };
  // The clipping planes' distances straight ahead.
  const float nearPlane = glm::length(point(0, 0, -1.0f) - eye), farPlane = glm::length(farPoint(0, 0) - eye);
  if (!std::isfinite(nearPlane) || !std::isfinite(farPlane) || !(farPlane > nearPlane)) return whole;
  const Vec3 across = farPoint(1, 0) - farPoint(-1, 0);
  const float acrossLength = glm::length(across);
  if (!(acrossLength > 0) || !std::isfinite(acrossLength) || std::abs(across.y) > acrossLength * 1e-4f) return whole;
  // The nearest a point of the view can be to the eye, for a given distance straight from it: at
  // the picture's corners. A sheet nearer than the near plane there would be cut away.
  const Vec3 middle = glm::normalize(farPoint(0, 0) - eye);
  float corner = 1;
  for (float cx : {-1.0f, 1.0f})
    for (float cy : {-1.0f, 1.0f}) corner = std::min(corner, glm::dot(glm::normalize(farPoint(cx, cy) - eye), middle));
  if (!(corner > 0)) return whole;
  struct Plane {
    const Sheet* sheet;
    bool below;  // under the eye
    float y;     // the height a ray has crossed the sheet by
    float mx, mz;
  };
  std::vector<Plane> planes;
  for (const Sheet& s : sheets) {
    const float mx = (s.hi.x - s.lo.x) * 1e-3f, mz = (s.hi.z - s.lo.z) * 1e-3f;
    if (!(eye.x > s.lo.x + mx && eye.x < s.hi.x - mx && eye.z > s.lo.z + mz && eye.z < s.hi.z - mz)) continue;
    const bool below = eye.y > s.hi.y, above = eye.y < s.lo.y;
    // Seen from its front: a floor from above, a ceiling from below, or either side if drawn both.
    if (!((below && (s.facesUp || s.doubleSided)) || (above && (!s.facesUp || s.doubleSided)))) continue;
    const float gap = below ? eye.y - s.hi.y : s.lo.y - eye.y;
    if (!(gap * corner > nearPlane * 1.01f)) continue;
    planes.push_back({&s, below, below ? s.lo.y : s.hi.y, mx, mz});
  }
  if (planes.empty()) return whole;
  // A point's depth in the view is at most its distance from the eye.
  const float farthest = farPlane * 0.999f;
  // Whether the ray from the eye along `d` crosses the plane's height over its sheet, in sight.
  const auto reaches = [&](const Plane& p, const Vec3& d) {
    if (p.below ? !(d.y < 0) : !(d.y > 0)) return false;
    const Vec3 hit = eye + d * ((p.y - eye.y) / d.y);
    const Sheet& s = *p.sheet;
    return hit.x > s.lo.x + p.mx && hit.x < s.hi.x - p.mx && hit.z > s.lo.z + p.mz && hit.z < s.hi.z - p.mz &&
           glm::length(hit - eye) < farthest;
  };
  int first = height, last = -1;
  for (int row = 0; row < height; ++row) {
    // The row's pixel centres lie between its two ends; the points where their rays reach a level
    // plane lie on the line between the ends' points (the row is level), and the sheet's box
    // holds that line when it holds both ends.
    const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
    const Vec3 left = farPoint(-1, y) - eye, right = farPoint(1, y) - eye;
    bool covered = false;
    for (const Plane& p : planes) covered = covered || (reaches(p, left) && reaches(p, right));
    if (!covered) {
      first = std::min(first, row);
      last = row;
    }
  }
  if (last < 0) return RowSpan{};
  // A row more each side, for the rounding of the corners' positions on the way to the screen.
  return RowSpan{std::max(first - 1, 0), std::min(last + 2, height)};
}

}  // namespace ds
