// A line through points: the debug drawing of a bullet's hit ray, trails. Drawn as a strip of the
// given width that faces the camera, unlit, by every camera that draws the object's layer.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class LineRenderer final : public Component {
  DS_COMPONENT(LineRenderer)

 public:
  std::vector<Vec3> positions;  // in the world, or in the object's frame when !useWorldSpace
  bool useWorldSpace = true;
  Color color = Color::rgb8(255, 235, 120);
  Color endColor = Color::rgb8(255, 235, 120);  // the colour blends toward this along the line
  float width = 0.05f;                          // units across

  void setPositions(std::vector<Vec3> points) { positions = std::move(points); }
  // The points in the world.
  std::vector<Vec3> worldPositions() const;

  // Fields: enabled, positions, useWorldSpace, color, endColor, width.
  void visit(FieldVisitor& v) override;

  // Every enabled line with two points or more on an active object, in the world's order.
  static std::vector<LineRenderer*> visible(World& world);
};

// A two-point line object in the loaded scene, destroyed `seconds` of game time later (a debug
// drawing of a ray). Non-finite points are refused with a log line and make no object.
SceneObject* drawLine(World& world, const Vec3& from, const Vec3& to, Color color, float seconds);

}  // namespace ds
