// The renderer draws exactly the model: what the camera sees, in the water's fog, with culling
// layers, camera order, render by hand and the interface on top; checked on the picture's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "WindowFixture.h"

namespace ds {
namespace {

using test::Rgb;
using test::WindowTest;
using test::water;

bool reddish(Rgb c) { return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60; }
bool bluish(Rgb c) { return c.b > c.r + 60 && c.b > c.g; }

class RendererTest : public WindowTest {};

// Renders a camera by hand in each GUI pass, as the touch input does with the gun view.
class GunViewPainter final : public Component {
  DS_COMPONENT(GunViewPainter)
 public:
  Camera* camera = nullptr;
  void onGui() override { camera->Render(); }
};

TEST_F(RendererTest, MeshesShowWhereTheCameraProjectsThemInTheWater) {
  const Screenshot shot = frame();
  ASSERT_EQ(shot.width, kWidth);
  EXPECT_TRUE(reddish(pixelAt(shot, {-4, 0, 20}))) << pixelAt(shot, {-4, 0, 20}).r;
  EXPECT_TRUE(bluish(pixelAt(shot, {5, 1, 25})));
  // Above the floor, far off: nothing but water, brighter near the top of the screen.
  const Rgb high = pixel(shot, 320, 10), low = pixel(shot, 320, 150);
  EXPECT_TRUE(water(high)) << high.r << "," << high.g << "," << high.b;
  EXPECT_TRUE(water(low));
  EXPECT_GT(high.g + high.b, low.g + low.b);
  // The sand below is lit and not the water's colour.
  const Rgb sand = pixelAt(shot, {0, -12, 40});
  EXPECT_GT(sand.r, 100);
}

TEST_F(RendererTest, FarThingsFadeIntoTheFogAndTheFogTurnsRed) {
  redBox->transform().setPosition({-4, 0, 20});
  const Rgb nearBox = pixelAt(frame(), {-4, 0, 20});
  redBox->transform().setPosition({-200, 0, 1000});
  blueBall->object().setActive(false);
  const Screenshot farShot = frame();
  const Rgb farBox = pixelAt(farShot, {-200, 0, 1000});
  EXPECT_TRUE(reddish(nearBox));
  EXPECT_TRUE(water(farBox)) << farBox.r << "," << farBox.g << "," << farBox.b;

  world.activeScene().fogColor = Color{1, 0, 0, 1};  // the player was struck
  const Rgb struck = pixel(frame(), 320, 10);
  EXPECT_GT(struck.r, 200);
  EXPECT_LT(struck.g, 20);
}

TEST_F(RendererTest, TheCullingMaskHidesLayersFromACamera) {
  redBox->object().setLayer(9);
  mainCamera->cullingMask = ~(1u << 9);
  EXPECT_FALSE(reddish(pixelAt(frame(), {-4, 0, 20})));
  mainCamera->cullingMask = Camera::kAllLayers;
  EXPECT_TRUE(reddish(pixelAt(frame(), {-4, 0, 20})));
}

TEST_F(RendererTest, HigherCamerasDrawOverLowerOnesAndRenderByHandDrawsOnce) {
  constexpr int kGunLayer = 8;
  mainCamera->cullingMask = ~(1u << kGunLayer);
  SceneObject& gunCam = world.createObject("GunCamera");
  Camera& gun = gunCam.add<Camera>();
  gun.depth = 1;
  gun.clearFlags = CameraClear::DepthOnly;
  gun.cullingMask = 1u << kGunLayer;
  MeshRenderer& rifle = meshObject("Rifle", boxMesh({0.6f, 0.6f, 2}), {0, 0, 4}, Color::rgb8(30, 200, 40));
  rifle.object().setLayer(kGunLayer);

  const auto centre = [&](const Screenshot& s) { return pixel(s, kWidth / 2, kHeight / 2); };
  Rgb c = centre(frame());
  EXPECT_GT(c.g, c.r + 60);  // the rifle over the water
  EXPECT_TRUE(reddish(pixelAt(renderer->readLastFrame(), {-4, 0, 20})));  // the main view still shows

  gun.setEnabled(false);
  EXPECT_TRUE(water(centre(frame())));
  // The touch input renders the gun view by hand at every GUI repaint.
  GunViewPainter& painter = world.createObject("Painter").add<GunViewPainter>();
  painter.camera = &gun;
  c = centre(frame());
  EXPECT_GT(c.g, c.r + 60);
  painter.setEnabled(false);
  EXPECT_TRUE(water(centre(frame())));
}

TEST_F(RendererTest, ASolidColourCameraClearsWhatLowerCamerasDrew) {
  SceneObject& o = world.createObject("Cover");
  Camera& cover = o.add<Camera>();
  cover.depth = 3;
  cover.useFogColor = false;
  cover.backgroundColor = Color::rgb8(250, 250, 0);
  cover.cullingMask = 0;
  const Rgb c = pixelAt(frame(), {-4, 0, 20});
  EXPECT_GT(c.r, 230);
  EXPECT_GT(c.g, 230);
  EXPECT_LT(c.b, 30);
}

TEST_F(RendererTest, TheLastFrameSavesAsAPngWithTheSamePixels) {
  const Screenshot shot = frame();
  const auto path = std::filesystem::temp_directory_path() / ("ds-window-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(renderer->saveLastFrame(path.string(), error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  Screenshot back;
  ASSERT_TRUE(loadPng(path.string(), back, error)) << error;
  EXPECT_EQ(back.width, shot.width);
  EXPECT_EQ(back.rgb, shot.rgb);
  std::filesystem::remove(path);
  EXPECT_FALSE(renderer->saveLastFrame("/nonexistent-folder/x.png", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ds
