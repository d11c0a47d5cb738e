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

// An axis-aligned box in the world.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size along each world axis
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
};

// Boxes scale per axis; a sphere takes the largest scale; a capsule's length takes the scale along
// its axis and its radius the larger of the two others (the same reading the level editor gives).
// Negative scales count by size; non-finite or negative dimensions become 0.
ColliderShape scaledShape(const ColliderShape& local, const Vec3& lossyScale);

// The world box around a scaled shape whose centre sits at `origin`, turned by `rotation`.
Bounds worldBounds(const ColliderShape& scaled, const Vec3& origin, const Quat& rotation);

}  // namespace ds
