// The camera's math as the game uses it: the bullet's spawn point at the screen centre, rays under
// a finger, points on the screen, the aspect of a resized window, and the draw order of cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTest.h"

namespace ds {
namespace {

using test::RenderTest;

constexpr float kEps = 1e-3f;

void expectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

class CameraTest : public RenderTest {};

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
  struct Case {
    const char* name;
    bool orthographic;
    Vec3 position;
    Vec3 euler;
    Vec3 screen;  // pixels and a distance in front of the camera
  };
  const Case cases[] = {
      {"centre, ahead", false, {0, 0, 0}, {0, 0, 0}, {640, 360, 10}},
      {"corner, far", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 900}},
      {"top right, turned and raised", false, {5, 2, -3}, {20, 135, 0}, {1280, 720, 35}},
      {"rolled", false, {-40, 10, 100}, {-10, 300, 45}, {100, 650, 2.5f}},
      {"orthographic", true, {1, 2, 3}, {0, 90, 0}, {320, 100, 7}},
  };
  for (const Case& c : cases) {
    Camera& cam = camera(c.name, c.position, c.euler);
    cam.orthographic = c.orthographic;
    const Vec3 point = cam.screenToWorldPoint(c.screen);
    expectNear(cam.worldToScreenPoint(point), c.screen, 2e-2f, c.name);
    // The screen point's z is the distance along the camera's forward axis.
    EXPECT_NEAR(glm::dot(point - c.position, cam.transform().forward()), c.screen.z, kEps) << c.name;
  }
}

TEST_F(CameraTest, TheScreenCentreAtDepthZeroIsTheCameraItself) {
  // The gun spawns its bullet here: (width / 2, height / 2) at depth 0 through the view camera.
  Camera& cam = camera("FPS", {12, -3, 40}, {5, 30, 0});
  expectNear(cam.screenToWorldPoint(Vec3(640, 360, 0)), Vec3(12, -3, 40), kEps, "centre at depth 0");
  expectNear(cam.screenToWorldPoint(Vec3(0, 720, 0)), Vec3(12, -3, 40), kEps, "corner at depth 0");
}

TEST_F(CameraTest, RaysLeaveTheNearPlaneAlongTheViewAngle) {
  Camera& cam = camera("Main", {0, 0, 0}, {0, 90, 0});  // looking along +x
  cam.fieldOfView = 60;
  const Ray centre = cam.screenPointToRay({640, 360});
  expectNear(centre.direction, Vec3(1, 0, 0), kEps, "centre ray looks forward");
  expectNear(centre.origin, Vec3(cam.nearClipPlane, 0, 0), kEps, "centre ray starts on the near plane");

  // The top edge is half the vertical field of view above forward; the right edge is wider by the
  // aspect, and lies on the camera's right (world -z once turned to +x).
  const Ray top = cam.screenPointToRay({640, 720});
  EXPECT_NEAR(std::acos(glm::dot(top.direction, centre.direction)) * kRad2Deg, 30.0f, 1e-2f);
  EXPECT_GT(top.direction.y, 0);
  const Ray right = cam.screenPointToRay({1280, 360});
  const float expected = std::atan(std::tan(30.0f * kDeg2Rad) * 1280.0f / 720.0f) * kRad2Deg;
  EXPECT_NEAR(std::acos(glm::dot(right.direction, centre.direction)) * kRad2Deg, expected, 1e-2f);
  EXPECT_LT(right.direction.z, 0);
  EXPECT_NEAR(glm::length(right.direction), 1.0f, 1e-5f);

  cam.orthographic = true;
  expectNear(cam.screenPointToRay({0, 0}).direction, Vec3(1, 0, 0), kEps, "orthographic rays are parallel");
}

TEST_F(CameraTest, PointsRightAndAboveTheCameraShowRightAndAboveTheCentre) {
  Camera& cam = camera("Main", {0, 0, 0}, {0, 0, 0});
  const Vec3 right = cam.worldToScreenPoint({5, 0, 20});
  const Vec3 above = cam.worldToScreenPoint({0, 5, 20});
  const Vec3 behind = cam.worldToScreenPoint({0, 0, -20});
  EXPECT_GT(right.x, 640);
  EXPECT_NEAR(right.y, 360, kEps);
  EXPECT_GT(above.y, 360);
  EXPECT_NEAR(behind.z, -20, kEps);
}

TEST_F(CameraTest, TheProjectionMatrixPutsPointsWhereTheScreenMathDoes) {
  // The renderer draws with these matrices, so what the player sees is where presses and shots go.
  Camera& cam = camera("Main", {3, 1, -2}, {10, 40, 0});
  cam.fieldOfView = 35;
  for (const Vec3& p : {Vec3(10, 4, 30), Vec3(-20, -5, 60), Vec3(3, 1, 300)}) {
    const Vec4 clip = cam.viewProjectionMatrix() * Vec4(p, 1.0f);
    const Vec3 screen = cam.worldToScreenPoint(p);
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1280, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 720, screen.y, 1e-2f);
  }
  // Depth runs from -1 on the near plane to 1 on the far plane.
  const auto ndcDepth = [&](float distance) {
    const Vec4 clip = cam.viewProjectionMatrix() * Vec4(cam.screenToWorldPoint(Vec3(640, 360, distance)), 1.0f);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndcDepth(cam.nearClipPlane), -1.0f, 1e-3f);
  EXPECT_NEAR(ndcDepth(cam.farClipPlane), 1.0f, 1e-3f);
}

TEST_F(CameraTest, AspectFollowsTheScreenAndBadSettingsStayUsable) {
  Camera& cam = camera("Main", {0, 0, 0});
  EXPECT_NEAR(cam.aspect(), 1280.0f / 720.0f, 1e-6f);
  input.setScreenSize(600, 800);  // the window was resized to portrait
  EXPECT_NEAR(cam.aspect(), 0.75f, 1e-6f);
  EXPECT_EQ(cam.pixelWidth(), 600);

  cam.fieldOfView = NAN;
  cam.nearClipPlane = -1;
  cam.farClipPlane = 0;
  const Ray ray = cam.screenPointToRay({300, 400});
  EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.origin.z));
  expectNear(ray.direction, Vec3(0, 0, 1), kEps, "centre with bad settings");
}

TEST_F(CameraTest, DrawOrderIsByDepthAmongEnabledCamerasOnActiveObjects) {
  Camera& ui = camera("UI", {0, 0, 0});
  ui.depth = 5;
  Camera& main = camera("Main", {0, 0, 0});
  main.depth = -1;
  Camera& gun = camera("Gun", {0, 0, 0});
  gun.depth = 1;
  Camera& second = camera("SecondAtOne", {0, 0, 0});
  second.depth = 1;
  Camera& action = camera("Action", {0, 0, 0});
  action.setEnabled(false);
  Camera& hidden = camera("Hidden", {0, 0, 0});
  hidden.object().setActive(false);

  std::vector<std::string> names;
  for (Camera* c : Camera::drawOrder(world)) names.push_back(c->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Main", "Gun", "SecondAtOne", "UI"}));
}

TEST_F(CameraTest, RenderByHandDrawsADisabledCameraInTheFrameItWasAskedFor) {
  Camera& gun = camera("Gun", {0, 0, 0});
  gun.setEnabled(false);
  frames(1);
  EXPECT_TRUE(Camera::renderedByHand(world).empty());

  // Through the driver's operation, as a component's GUI hook would call it.
  FieldTable table = FieldTable::of(gun);
  std::string error;
  table.operation("Render")->call(Value(), error);
  ASSERT_TRUE(error.empty());
  ASSERT_EQ(Camera::renderedByHand(world).size(), 1u);
  EXPECT_EQ(table.field("renderCount")->get(), Value(1));
  frames(1);  // the request was for the frame that has passed
  EXPECT_TRUE(Camera::renderedByHand(world).empty());
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
  Camera& cam = camera("Main", {0, 0, 0});
  cam.cullingMask = (1u << 0) | (1u << 11) | (1u << 31);
  struct Case {
    int layer;
    bool drawn;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{11, true}, Case{30, false}, Case{31, true},
                        Case{-1, false}, Case{32, false}})
    EXPECT_EQ(cam.drawsLayer(c.layer), c.drawn) << "layer " << c.layer;
}

TEST_F(CameraTest, FieldsReadAndSetByName) {
  Camera& cam = camera("Main", {0, 0, 0});
  FieldTable table = FieldTable::of(cam);
  for (const char* name : {"fieldOfView", "enabled", "depth", "cullingMask", "aspect"})
    EXPECT_NE(table.field(name), nullptr) << name;
  EXPECT_TRUE(table.field("fieldOfView")->set(Value(20.0), world).empty());
  EXPECT_FLOAT_EQ(cam.fieldOfView, 20.0f);
  EXPECT_TRUE(table.field("enabled")->set(Value(false), world).empty());
  EXPECT_FALSE(cam.enabled());
  EXPECT_FALSE(table.field("aspect")->set(Value(1.0), world).empty());  // derived from the screen
  EXPECT_FALSE(table.field("depth")->set(Value("high"), world).empty());
}

}  // namespace
}  // namespace ds
