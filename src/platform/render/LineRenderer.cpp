/*
 * Supplies line points in world space, gathers the lines worth drawing and creates short-lived
 * debug lines.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace ds {

std::vector<Vec3> LineRenderer::worldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vec3> out;
  out.reserve(positions.size());
  // Uses the object's transform as it is now, so local points follow the object and the result
  // goes stale once it moves.
  for (const Vec3& p : positions) out.push_back(transform().transformPoint(p));
  return out;
}

void LineRenderer::visit(FieldVisitor& v) {
  visitEnabled(v, *this);
  v.field("positions", positions);
  v.field("useWorldSpace", useWorldSpace);
  v.field("color", color);
  v.field("endColor", endColor);
  v.field("width", width);
}

std::vector<LineRenderer*> LineRenderer::visible(World& world) {
  std::vector<LineRenderer*> out;
  world.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* l = dynamic_cast<LineRenderer*>(c.get()); l && l->enabled() && l->positions.size() >= 2)
        out.push_back(l);
  });
  return out;
}

SceneObject* drawLine(World& world, const Vec3& from, const Vec3& to, Color color, float seconds) {
  const auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // Checked before createObject, so a refused line leaves no empty object behind; callers must
  // expect null.
  if (!finite(from) || !finite(to)) {
    world.log().engine("lines: a line with a point that is not a number was not drawn");
    return nullptr;
  }
  SceneObject& o = world.createObject("Line");
  auto& line = o.add<LineRenderer>();
  // useWorldSpace stays at its default of true, so the points are used as given.
  line.positions = {from, to};
  line.color = line.endColor = color;
  // Schedules the removal up front, so the caller need not clean up. Negative or non-finite times
  // count as 0.
  world.destroy(o, std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0);
  return &o;
}

}  // namespace ds
