// The game's vector and rotation vocabulary, over glm. The frame is +x right, +y up, +z forward,
// and every angle at this interface is in degrees.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ds {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// Degrees times kDeg2Rad is radians; radians times kRad2Deg is degrees.
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;

// A linear RGBA colour; components nominally in [0, 1]. Defaults to opaque black.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  // Equal when every component is exactly equal.
  friend bool operator==(const Color&, const Color&) = default;
  // Components given in 0..255 (clamped to it), scaled to [0, 1].
  static Color rgb8(int r, int g, int b, int a = 255);
};

// The unit vector the unrotated camera looks along: (0, 0, 1).
inline Vec3 forwardVec() { return {0, 0, 1}; }
// World up: (0, 1, 0).
inline Vec3 upVec() { return {0, 1, 0}; }
// World right: (1, 0, 0).
inline Vec3 rightVec() { return {1, 0, 0}; }

// Rotation by z about forward first, then x about right, then y about up: qy * qx * qz.
// Positive x pitches forward down, positive y turns forward toward +x, positive z turns +x toward +y.
Quat euler(float x, float y, float z);
// euler(e.x, e.y, e.z).
Quat euler(Vec3 e);
// Angles that euler() turns back into q, each in [0, 360); pitch is read within +-90 (so 0..90 or
// 270..360). Straight up or down, roll is folded into yaw and reads 0.
Vec3 eulerAngles(Quat q);

// Rotation by degrees about axis, which need not be unit length; a zero axis gives identity.
Quat angleAxis(float degrees, Vec3 axis);
// v rotated by q.
Vec3 rotate(Quat q, Vec3 v);
// Where q takes forwardVec().
Vec3 forward(Quat q);
// Where q takes upVec().
Vec3 up(Quat q);
// Where q takes rightVec().
Vec3 right(Quat q);
// The rotation undoing q.
Quat inverse(Quat q);

// Rotation whose forward is `forward` (any length) and whose up is as close to `up` as possible.
// A zero forward gives identity. When `up` is zero or parallel to forward, world up is used; if
// that is parallel too (looking straight up or down), right stays +x as if pitched from identity.
Quat lookRotation(Vec3 forward, Vec3 up = upVec());

// Spherical interpolation from a (t = 0) to b (t = 1), t clamped to [0, 1], the short way round.
Quat slerp(Quat a, Quat b, float t);
// As slerp, but t outside [0, 1] carries on past either end at the same angular speed.
Quat slerpUnclamped(Quat a, Quat b, float t);
// a + (b - a) * t with t clamped to [0, 1]; exactly a at t = 0 and exactly b at t = 1.
float lerp(float a, float b, float t);
// Component-wise lerp, t clamped to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
// Component-wise lerp of all four channels, t clamped to [0, 1].
Color lerp(Color a, Color b, float t);
// Where v lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float v);

// One step of turning toward a direction: slerp from current toward lookRotation(direction) by
// k * dt (clamped to [0, 1]). A zero direction leaves current unchanged.
Quat turnToward(Quat current, Vec3 direction, float k, float dt);

// The angle in degrees, [0, 180], of the rotation taking a to b; q and -q count as the same.
float angle(Quat a, Quat b);
// from turned toward to by at most maxDegrees, never past it; a negative step turns away.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
// cur moved toward target by at most maxDelta, never past it; a negative step moves away.
float moveTowards(float cur, float target, float maxDelta);
// The shortest signed turn in degrees from a to b, in (-180, 180].
float deltaAngle(float a, float b);

}  // namespace ds
