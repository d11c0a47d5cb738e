/*
 * Turns a camera's fields into matrices, converts points between world, viewport and pixels, and
 * lists the cameras to draw in a frame. The math reads its settings through fallbacks and clamps
 * applied at each use, so the public fields keep whatever was written to them. Screen conversions
 * wrap the viewport ones, and deviceToCamera serves both viewportToWorldPoint and
 * screenPointToRay. worldToViewportPoint does the reverse with its own copy of the same formulas,
 * so the two must change together. Render only records a request, which renderedByHand looks for
 * during the same frame.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>  // Required for: perspectiveLH_NO(), orthoLH_NO()
#include <glm/gtc/quaternion.hpp>        // Required for: mat4_cast()

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace ds {

namespace {

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// --- the screen ------------------------------------------------------------------------------------

int Camera::pixelWidth() const {
  const Input* input = world().system<Input>();
  return input ? input->screenWidth() : kDefaultScreenWidth;
}

int Camera::pixelHeight() const {
  const Input* input = world().system<Input>();
  return input ? input->screenHeight() : kDefaultScreenHeight;
}

// The casts keep the fraction: 1280 by 720 gives about 1.78, where integer division would give 1.
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// --- sanitised settings ----------------------------------------------------------------------------

float Camera::fovRadians() const {
  // The finite test comes first because std::clamp lets NaN through. A field of 200 reads as 179,
  // a NaN or infinite one as 60.
  const float fov = finite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
  return fov * kDeg2Rad;
}

float Camera::nearPlane() const { return finite(nearClipPlane) ? std::max(nearClipPlane, 0.001f) : 0.3f; }

float Camera::farPlane() const {
  const float n = nearPlane();
  // Measured from the sanitised near plane, so a far plane set too close is pushed out: near 0.3
  // with far 0.1 gives 0.301. Equal planes would make the projection divide by zero.
  return finite(farClipPlane) ? std::max(farClipPlane, n + 0.001f) : std::max(2000.0f, n + 0.001f);
}

// --- projection ------------------------------------------------------------------------------------

glm::mat4 Camera::worldToCameraMatrix() const {
  // Built from position and rotation alone, then inverted. For an unrotated camera at (0, 0, -10),
  // the world's origin comes out at (0, 0, 10).
  const glm::mat4 cameraToWorld =
      glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  // The camera's frame looks along +z with +y up and +x right: a left-handed frame.
  if (orthographic) {
    // Zero, negative and non-finite sizes read as 5. deviceToCamera and worldToViewportPoint
    // repeat this rule; if one differed, picking would no longer match the picture.
    const float h = finite(orthographicSize) && orthographicSize > 0 ? orthographicSize : 5.0f;
    const float w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearPlane(), farPlane());
  }
  return glm::perspectiveLH_NO(fovRadians(), aspect(), nearPlane(), farPlane());
}

glm::mat4 Camera::viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

Vec3 Camera::deviceToCamera(Vec2 device, float distance) const {
  if (orthographic) {
    const float h = finite(orthographicSize) && orthographicSize > 0 ? orthographicSize : 5.0f;
    // Distance leaves x and y alone here, since an orthographic view is equally wide at every
    // depth.
    return Vec3(device.x * h * aspect(), device.y * h, distance);
  }
  // The tangent of half the angle is the view's half height at distance 1, and it grows with
  // distance. With 90 degrees, aspect 2 and device (1, 1), distance 10 gives (20, 10, 10).
  const float t = std::tan(fovRadians() * 0.5f);
  return Vec3(device.x * t * aspect() * distance, device.y * t * distance, distance);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Vec3 local = Vec3(worldToCameraMatrix() * Vec4(world, 1.0f));
  if (orthographic) {
    const float h = finite(orthographicSize) && orthographicSize > 0 ? orthographicSize : 5.0f;
    return Vec3(local.x / (h * aspect()) * 0.5f + 0.5f, local.y / h * 0.5f + 0.5f, local.z);
  }
  // Dividing by a depth this close to zero would give huge or infinite coordinates.
  if (std::abs(local.z) < 1e-6f) return Vec3(0.5f, 0.5f, 0.0f);
  const float t = std::tan(fovRadians() * 0.5f);
  // A negative z flips both signs, so a point behind the camera lands mirrored about the centre
  // and may still fall within 0 to 1. Check z before using x and y.
  const Vec2 device(local.x / (local.z * t * aspect()), local.y / (local.z * t));
  return Vec3(device.x * 0.5f + 0.5f, device.y * 0.5f + 0.5f, local.z);
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  // Maps 0..1 to -1..1, so 0.75 becomes 0.5.
  const Vec2 device(viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f);
  return transform().position() + ds::rotate(transform().rotation(), deviceToCamera(device, viewport.z));
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  const Vec3 v = worldToViewportPoint(world);
  return Vec3(v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z);
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  return viewportToWorldPoint(
      Vec3(screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z));
}

Ray Camera::screenPointToRay(Vec2 screen) const {
  const Vec2 device(screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f,
                    screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f);
  const Quat rotation = transform().rotation();
  // Starts on the near plane, so nothing nearer than what the camera draws is hit.
  const Vec3 origin = transform().position() + ds::rotate(rotation, deviceToCamera(device, nearPlane()));
  // Orthographic rays all run parallel to the forward axis and differ only in origin; perspective
  // rays fan out through the point at distance 1.
  const Vec3 localDirection = orthographic ? Vec3(0, 0, 1) : glm::normalize(deviceToCamera(device, 1.0f));
  return Ray{origin, glm::normalize(ds::rotate(rotation, localDirection))};
}

bool Camera::drawsLayer(int layer) const {
  // Shifting a 32-bit mask by a negative count or by 32 and more is undefined, so such layers are
  // refused first.
  if (layer < 0 || layer > 31) return false;
  return (cullingMask >> layer) & 1u;
}

// --- drawing by hand -----------------------------------------------------------------------------

void Camera::Render() {
  // Storing the frame number instead of a flag lets the request lapse when the clock moves on,
  // with nothing to reset. Two calls in one frame leave one request but raise the count by two.
  requestedFrame_ = world().clock().frame();
  ++renderCount_;
}

bool Camera::renderRequestedThisFrame() const { return requestedFrame_ == world().clock().frame(); }

void Camera::visit(FieldVisitor& v) {
  v.field("fieldOfView", fieldOfView);
  visitEnabled(v, *this);
  v.field("depth", depth);
  v.field("cullingMask", cullingMask);
  v.field("nearClipPlane", nearClipPlane);
  v.field("farClipPlane", farClipPlane);
  v.field("clearFlags", clearFlags);
  v.field("useFogColor", useFogColor);
  v.field("backgroundColor", backgroundColor);
  v.field("orthographic", orthographic);
  v.field("orthographicSize", orthographicSize);
  v.readOnly("aspect", [this] { return aspect(); });
  v.readOnly("renderCount", [this] { return renderCount_; });
  v.operation("Render", [this] { Render(); });
}

// --- the cameras of a world ------------------------------------------------------------------------

namespace {

std::vector<Camera*> camerasWhere(World& world, bool byHand) {
  std::vector<Camera*> out;
  world.forEachObject([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      auto* camera = dynamic_cast<Camera*>(c.get());
      if (!camera || !o.activeInHierarchy()) continue;
      // By-hand requests ignore the enabled switch, so a disabled camera can be listed, and an
      // enabled one can appear in both lists.
      if (byHand ? camera->renderRequestedThisFrame() : camera->enabled()) out.push_back(camera);
    }
  });
  // A depth that is not a number sorts as 0, so one bad value cannot break the order.
  const auto key = [](const Camera* c) { return std::isfinite(c->depth) ? c->depth : 0.0f; };
  // NaN in the comparison would break the ordering std::stable_sort requires. Depths 1, NaN, 0, -1
  // come out as -1, NaN, 0, 1: NaN and 0 tie and keep their traversal order.
  std::stable_sort(out.begin(), out.end(), [&](const Camera* a, const Camera* b) { return key(a) < key(b); });
  return out;
}

}  // namespace

std::vector<Camera*> Camera::drawOrder(World& world) { return camerasWhere(world, false); }

std::vector<Camera*> Camera::renderedByHand(World& world) { return camerasWhere(world, true); }

}  // namespace ds
