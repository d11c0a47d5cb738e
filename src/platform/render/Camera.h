// A camera: a view of the scene from its object's position along its forward axis (+z), drawn over
// the whole screen. Cameras draw in ascending `depth` (a higher depth draws on top), each only the
// objects whose layer is in its `cullingMask`. The projection math lives here so that headless
// runs aim, shoot and press colliders exactly as the desktop does; the renderer only draws.
//
// Screen points are pixels with the origin at the bottom left (as touches are); a screen point's z
// is the distance in front of the camera, along its forward axis. The screen is the Input system's
// (1280 x 720 when the world has none).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 at(float distance) const { return origin + direction * distance; }
};

// What a camera does to the picture before it draws.
enum class CameraClear {
  SolidColor = 0,  // fills with the background colour (the scene's fog colour, by default)
  DepthOnly = 1,   // keeps what cameras below drew and draws over it (the gun view)
  Nothing = 2,     // keeps colour and depth
};

class Camera final : public Component {
  DS_COMPONENT(Camera)

 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;  // bit i set: layer i is drawn
  static constexpr int kDefaultScreenWidth = 1280;
  static constexpr int kDefaultScreenHeight = 720;

  float fieldOfView = 60.0f;        // vertical, in degrees; read within [0.01, 179]
  float nearClipPlane = 0.3f;       // read as at least 0.001
  float farClipPlane = 2000.0f;     // read as at least nearClipPlane + 0.001
  float depth = 0.0f;               // draw order: lower first, higher on top
  uint32_t cullingMask = kAllLayers;
  CameraClear clearFlags = CameraClear::SolidColor;
  bool useFogColor = true;          // SolidColor clears with the scene's fog colour ...
  Color backgroundColor = Color::rgb8(0, 150, 200);  // ... or with this one
  bool orthographic = false;
  float orthographicSize = 5.0f;    // half the view's height in units, when orthographic

  // --- the screen ------------------------------------------------------------------------------
  int pixelWidth() const;
  int pixelHeight() const;
  // Width over height of the screen.
  float aspect() const;

  // --- projection --------------------------------------------------------------------------------
  // World to the camera's own frame (+x right, +y up, +z forward); the object's scale is ignored.
  glm::mat4 worldToCameraMatrix() const;
  // The camera's frame to clip space (OpenGL's, depth from -1 at the near plane to 1 at the far).
  glm::mat4 projectionMatrix() const;
  // projectionMatrix() * worldToCameraMatrix().
  glm::mat4 viewProjectionMatrix() const;

  // A world point on the screen: x, y in pixels (origin bottom left), z its distance in front of
  // the camera (negative behind it). A point in the camera's own plane reads as the screen centre
  // with z 0.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  // The world point at screen point (x, y) and distance z in front of the camera; z 0 is the
  // camera's own position for a perspective camera.
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  // The ray from the near plane through a screen point, away from the camera.
  Ray screenPointToRay(Vec2 screen) const;
  // Viewport points run from (0, 0) at the bottom left of the screen to (1, 1) at the top right.
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;

  // Whether objects on `layer` (0..31) are drawn by this camera.
  bool drawsLayer(int layer) const;

  // --- drawing by hand ----------------------------------------------------------------------------
  // Asks the renderer to draw this camera once more this frame, enabled or not (its object must be
  // active), after the cameras that draw by themselves: the gun view is drawn this way at every
  // GUI repaint.
  void Render();
  // Whether Render() was called during the frame now running.
  bool renderRequestedThisFrame() const;
  // How many times Render() has been called.
  int64_t renderCount() const { return renderCount_; }

  // Fields: fieldOfView, enabled, depth, cullingMask, nearClipPlane, farClipPlane, clearFlags,
  // useFogColor, backgroundColor, orthographic, orthographicSize, aspect (read-only), renderCount
  // (read-only); operation Render.
  void visit(FieldVisitor& v) override;

  // --- the cameras of a world --------------------------------------------------------------------
  // Every camera that is enabled on an active object, lowest depth first; cameras of equal depth
  // keep the world's order (survivors first, then the scene, depth first).
  static std::vector<Camera*> drawOrder(World& world);
  // Cameras on active objects that were rendered by hand this frame, in the same order, enabled
  // or not.
  static std::vector<Camera*> renderedByHand(World& world);

 private:
  // The sanitised values the math uses.
  float fovRadians() const;
  float nearPlane() const;
  float farPlane() const;
  // From a normalised device point (x, y in [-1, 1]) and a distance to the camera's own frame.
  Vec3 deviceToCamera(Vec2 device, float distance) const;

  int64_t requestedFrame_ = -1;
  int64_t renderCount_ = 0;
};

}  // namespace ds
