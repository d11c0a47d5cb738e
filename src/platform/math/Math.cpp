#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace ds {
namespace {

const Quat kIdentity{1, 0, 0, 0};

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Into [0, 360). Adding 360 to a tiny negative can round to exactly 360, hence the second check;
// the final + 0 turns -0 into +0.
float wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r = 0;
  return r + 0.0f;
}

Quat axisRotation(float degrees, Vec3 unitAxis) { return glm::angleAxis(degrees * kDeg2Rad, unitAxis); }

// Right for a unit forward and an up hint, unless the hint is zero or too near forward to say.
bool rightFromHint(Vec3 f, Vec3 hint, Vec3& r) {
  const float hintLen = glm::length(hint);
  if (!(hintLen > 0)) return false;
  const Vec3 c = glm::cross(hint / hintLen, f);
  const float cLen = glm::length(c);
  // Below this sine between hint and forward the cross product is mostly rounding noise.
  if (!(cLen > 1e-4f)) return false;
  r = c / cLen;
  return true;
}

}  // namespace

Color Color::rgb8(int r, int g, int b, int a) {
  auto unit = [](int c) { return static_cast<float>(std::clamp(c, 0, 255)) / 255.0f; };
  return {unit(r), unit(g), unit(b), unit(a)};
}

Quat euler(float x, float y, float z) {
  return axisRotation(y, upVec()) * axisRotation(x, rightVec()) * axisRotation(z, forwardVec());
}

Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }

Vec3 eulerAngles(Quat q) {
  const float n = glm::length(q);
  if (!(n > 0)) return {0, 0, 0};
  q /= n;
  // Yaw and pitch come from where forward points, which atan2 recovers well at any pitch. Roll is
  // then read from what is left once yaw and pitch are undone, so the three always rebuild q even
  // where yaw alone is poorly conditioned near straight up or down.
  const Vec3 f = forward(q);
  const float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
  const float pitch = std::atan2(-f.y, horizontal);
  float yaw;
  // Straight up or down yaw and roll turn about the same axis; all of it goes to yaw, read from
  // right, which is then horizontal. The bound sits well above float noise at exactly +-90.
  if (horizontal < 1e-5f) {
    const Vec3 r = right(q);
    yaw = std::atan2(-r.z, r.x);
  } else {
    yaw = std::atan2(f.x, f.z);
  }
  const Quat yawPitch = glm::angleAxis(yaw, upVec()) * glm::angleAxis(pitch, rightVec());
  const Vec3 rolledRight = rotate(glm::conjugate(yawPitch) * q, rightVec());
  const float roll = std::atan2(rolledRight.y, rolledRight.x);
  return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

Quat angleAxis(float degrees, Vec3 axis) {
  const float len = glm::length(axis);
  if (!(len > 0)) return kIdentity;
  return axisRotation(degrees, axis / len);
}

Vec3 rotate(Quat q, Vec3 v) { return q * v; }
Vec3 forward(Quat q) { return q * forwardVec(); }
Vec3 up(Quat q) { return q * upVec(); }
Vec3 right(Quat q) { return q * rightVec(); }
Quat inverse(Quat q) { return glm::inverse(q); }

Quat lookRotation(Vec3 forwardDir, Vec3 upHint) {
  const float len = glm::length(forwardDir);
  if (!(len > 1e-12f)) return kIdentity;
  const Vec3 f = forwardDir / len;
  Vec3 r{};
  if (!rightFromHint(f, upHint, r) && !rightFromHint(f, upVec(), r)) {
    // Straight up or down: right stays +x, as pitching there from identity would leave it.
    r = glm::normalize(glm::cross(Vec3{0, 0, f.y > 0 ? -1.0f : 1.0f}, f));
  }
  const Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
  float d = glm::dot(a, b);
  if (d < 0) {
    b = -b;
    d = -d;
  }
  // Nearly equal rotations: sin(theta) would vanish, and a straight blend is as good.
  if (d > 0.9995f) return glm::normalize(a * (1.0f - t) + b * t);
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return glm::normalize(a * wa + b * wb);
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

float lerp(float a, float b, float t) { return std::lerp(a, b, clamp01(t)); }

Vec3 lerp(Vec3 a, Vec3 b, float t) {
  t = clamp01(t);
  return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t)};
}

Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {std::lerp(a.r, b.r, t), std::lerp(a.g, b.g, t), std::lerp(a.b, b.b, t), std::lerp(a.a, b.a, t)};
}

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0;
  return clamp01((v - a) / (b - a));
}

Quat turnToward(Quat current, Vec3 direction, float k, float dt) {
  if (glm::length(direction) <= 1e-12f) return current;
  return slerp(current, lookRotation(direction), k * dt);
}

float angle(Quat a, Quat b) {
  // atan2 of the relative rotation's parts stays exact for tiny angles, where acos(dot) rounds to 0.
  const Quat d = glm::conjugate(a) * b;
  const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return 2.0f * std::atan2(s, std::abs(d.w)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  const float total = angle(from, to);
  if (total == 0 || total <= maxDegrees) return to;
  return slerpUnclamped(from, to, maxDegrees / total);
}

float moveTowards(float cur, float target, float maxDelta) {
  if (std::abs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  else if (d <= -180.0f) d += 360.0f;
  return d + 0.0f;
}

}  // namespace ds
