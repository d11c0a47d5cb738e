// One collider crossed by a ray test.
#pragma once

#include "platform/math/Math.h"

namespace ds {

class Collider;
class SceneObject;

// The pointers stay valid for the rest of the frame (destruction happens at its end); keep a
// handle (ds::ref) to hold on to a collider for longer.
struct RayHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's own object
  Vec3 point{0.0f};               // where the ray enters the collider, in the world
  Vec3 normal{0.0f};              // the collider's surface normal there, unit length
  float distance = 0.0f;          // from the ray's origin to `point`
};

}  // namespace ds
