/*
 * Turns a fill method, origin and amount into the polygon that shows. Straight fills are a box cut
 * at the amount; a radial fill is a fan from the centre, whose rim points are the start, the
 * square's corners passed on the way, and the end.
 */
#include "platform/ui/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {

std::vector<Vec2> box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Where a ray from the centre at `degrees` (counter-clockwise from +x) leaves the unit square.
Vec2 edgePoint(float degrees) {
  const float r = degrees * kDeg2Rad;
  const Vec2 dir(std::cos(r), std::sin(r));
  // Stretches the direction until its larger component is 0.5, the distance to an edge. At 45
  // degrees both are about 0.707, so t is about 0.707 and the point is the corner (1, 1).
  const float t = 0.5f / std::max(std::abs(dir.x), std::abs(dir.y));
  return Vec2(0.5f) + dir * t;
}

float wrap360(float degrees) {
  const float w = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input, so -45 needs the extra turn to become 315.
  return w < 0 ? w + 360.0f : w;
}

std::vector<Vec2> radial(int origin, bool clockwise, float amount) {
  static constexpr float kStart[] = {270.0f, 0.0f, 90.0f, 180.0f};  // down, right, up, left
  const float start = kStart[origin];
  const float sweep = amount * 360.0f;
  const float sign = clockwise ? -1.0f : 1.0f;
  std::vector<Vec2> points{Vec2(0.5f), edgePoint(start)};
  // The corners passed on the way, in the order the sweep meets them.
  std::vector<float> passed;
  for (const float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    // Distance from the start in the sweep's direction. From 270 clockwise with amount 0.5 the
    // sweep is 180: corner 225 lies at 45 and 135 at 135, so both are kept; 45 and 315 lie at 225
    // and 315, past the end.
    const float along = wrap360(clockwise ? start - corner : corner - start);
    if (along > 0 && along < sweep) passed.push_back(along);
  }
  std::sort(passed.begin(), passed.end());
  for (const float along : passed) points.push_back(edgePoint(start + sign * along));
  points.push_back(edgePoint(start + sign * sweep));
  return points;
}

}  // namespace

std::vector<Vec2> fillPolygon(FillMethod method, int origin, bool clockwise, float amount) {
  // The negated test also sends NaN to the empty polygon.
  if (!(amount > 0)) return {};
  const float a = std::min(amount, 1.0f);
  switch (method) {
    case FillMethod::Horizontal:
      return origin == 1 ? box(1.0f - a, 0.0f, 1.0f, 1.0f) : box(0.0f, 0.0f, a, 1.0f);
    case FillMethod::Vertical:
      return origin == 1 ? box(0.0f, 1.0f - a, 1.0f, 1.0f) : box(0.0f, 0.0f, 1.0f, a);
    case FillMethod::Radial360:
      if (a >= 1.0f) return box(0.0f, 0.0f, 1.0f, 1.0f);
      // The origin indexes a table of four in radial, so it must be brought into range here.
      return radial(origin >= 0 && origin <= 3 ? origin : 0, clockwise, a);
  }
  return box(0.0f, 0.0f, 1.0f, 1.0f);
}

float clampFillAmount(float amount, float previous) {
  if (std::isnan(amount)) return previous;
  return std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace ds
