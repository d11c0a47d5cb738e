// The size of a collider's shape in the world, worked out from its own fields and its object's
// world scale. A pure description: the physics world turns it into the engine's shapes.
#pragma once

#include "platform/math/Math.h"

namespace ds {

enum class ShapeKind { Box, Sphere, Capsule };

// The axis a capsule runs along, in its object's local frame.
enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

struct ColliderShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 halfExtents{0.5f};              // box: half the size along each local axis
  float radius = 0.5f;                 // sphere and capsule
  float height = 2.0f;                 // capsule: end to end, caps included; never below 2 * radius
  CapsuleAxis axis = CapsuleAxis::Y;   // capsule

  // Equal when every dimension is exactly equal (the physics world rebuilds a shape on change).
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// Boxes scale per axis; a sphere takes the largest scale; a capsule's length takes the scale along
// its axis and its radius the larger of the two others (the same reading the level editor gives).
// Negative scales count by size; non-finite or negative dimensions become 0.
ColliderShape scaledShape(const ColliderShape& local, const Vec3& lossyScale);

}  // namespace ds
