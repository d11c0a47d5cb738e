// A real window on the test process's own Xvfb with the renderer drawing a small
// underwater test scene of our own: a sandy floor, a red box and a blue ball in the water, a sun,
// and a camera looking along +z from the origin. Tests change the scene, draw a frame and read
// the picture's RGB back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"
#include "window/Pictures.h"
#include "window/Xvfb.h"

namespace ds::test {

inline SceneCatalog reefScene() {
  SceneCatalog catalog;
  catalog.add("Reef", nullptr);
  return catalog;
}

class WindowTest : public WorldTest {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

  WindowTest() : WorldTest(reefScene()) {}

  void SetUp() override {
    Xvfb& x = Xvfb::shared();
    ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
    std::string error;
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    window = GlWindow::open(options, error);
    ASSERT_NE(window, nullptr) << "the window did not open: " << error;
    world.loadNow(0);
    input = &world.addSystem(std::make_unique<Input>(kWidth, kHeight));
    ui = &world.addSystem(std::make_unique<UiSystem>(world));
    renderer = &world.addSystem(std::make_unique<GlRenderer>(world, *window));
    ASSERT_TRUE(renderer->ready());
    buildScene();
  }

  void buildScene() {
    SceneObject& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({70, 20, 0});  // from above, a little slanted
    sun.add<Light>();

    SceneObject& cam = world.createObject("MainCamera");
    mainCamera = &cam.add<Camera>();

    SceneObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -12, 60});
    auto& floorRenderer = floor.add<MeshRenderer>();
    floorRenderer.mesh = shareMesh(gridMesh({300, 300}, 8, 8));
    floorRenderer.material.color = Color::rgb8(214, 196, 150);
    floorRenderer.material.caustics = true;

    redBox = &meshObject("RedBox", boxMesh({3, 3, 3}), {-4, 0, 20}, Color::rgb8(230, 30, 30));
    blueBall = &meshObject("BlueBall", sphereMesh(2, 20, 12), {5, 1, 25}, Color::rgb8(40, 60, 230));
  }

  MeshRenderer& meshObject(const std::string& name, const Mesh& mesh, const Vec3& at, Color color) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& r = o.add<MeshRenderer>();
    r.mesh = shareMesh(mesh);
    r.material.color = color;
    return r;
  }

  // Steps one frame, which draws and shows it, and reads it back.
  Screenshot frame() {
    world.step(1.0 / 60);
    return renderer->readLastFrame();
  }

  // The pixel under a world point as the main camera sees it.
  static Rgb pixel(const Screenshot& shot, int x, int yFromTop) { return pixelOf(shot, x, yFromTop); }
  Rgb pixelAt(const Screenshot& shot, const Vec3& worldPoint) const {
    const Vec3 s = mainCamera->worldToScreenPoint(worldPoint);
    return pixel(shot, static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
  }

  std::unique_ptr<GlWindow> window;
  Input* input = nullptr;
  UiSystem* ui = nullptr;
  GlRenderer* renderer = nullptr;
  Camera* mainCamera = nullptr;
  MeshRenderer* redBox = nullptr;
  MeshRenderer* blueBall = nullptr;
};

}  // namespace ds::test
