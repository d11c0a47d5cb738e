// The renderer draws exactly the model: what the camera sees, in the water's fog, with culling
// layers, camera order, render by hand and the interface on top; checked on the picture's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/ui/Texture.h"

#include "WindowFixture.h"

namespace ds {
namespace {

using test::Rgb;
using test::WindowTest;
using test::water;

bool reddish(Rgb c) { return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60; }
bool bluish(Rgb c) { return c.b > c.r + 60 && c.b > c.g; }

class RendererTest : public WindowTest {
 protected:
  // A spot light to the left of the view, pointing down the view's way.
  Light& spotLamp() {
    SceneObject& lamp = world.createObject("Lamp");
    lamp.transform().setPosition({-4, 0, 5});
    Light& spot = lamp.add<Light>();
    spot.type = LightType::Spot;
    return spot;
  }
};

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

TEST_F(RendererTest, AStackedCameraDrawsOverTheOneBelowAndItsOwnMeshesHideEachOther) {
  constexpr int kTop = 8;
  mainCamera->cullingMask = ~(1u << kTop);
  SceneObject& o = world.createObject("TopCamera");
  Camera& top = o.add<Camera>();
  top.depth = 1;
  top.clearFlags = CameraClear::DepthOnly;
  top.cullingMask = 1u << kTop;
  // Both lie behind the red box in the world, in line with it; the top camera draws them over it
  // all the same, the nearer of the two in front.
  MeshRenderer& far = meshObject("Far", boxMesh({6, 6, 1}), {-12, 0, 60}, Color::rgb8(30, 200, 40));
  MeshRenderer& near = meshObject("Near", boxMesh({2, 2, 1}), {-8, 0, 40}, Color::rgb8(240, 230, 20));
  far.object().setLayer(kTop);
  near.object().setLayer(kTop);
  // A see-through pane of the main camera's, in front of everything: it tints the red box, but
  // the top camera's meshes are drawn over it.
  MeshRenderer& pane = meshObject("Pane", boxMesh({30, 30, 0.5f}), {0, 0, 8}, Color{1, 1, 1, 0.5f});
  pane.material.blend = BlendMode::Transparent;
  pane.material.lit = false;

  const Screenshot shot = frame();
  const Rgb centre = pixelAt(shot, {-4, 0, 20});
  // The yellow box, untinted by the pane (which turns the red box pink).
  EXPECT_GT(centre.r, centre.b + 50) << centre.r << "," << centre.g << "," << centre.b;
  EXPECT_GT(centre.g, centre.b + 50);
  const Rgb edge = pixelAt(shot, {-12, 2.4f, 60});  // the green one, above the yellow
  EXPECT_GT(edge.g, edge.r + 60) << edge.r << "," << edge.g << "," << edge.b;
  EXPECT_EQ(renderer->stats().cameras, 2);
}

TEST_F(RendererTest, ACameraThatKeepsDepthHidesItsMeshesBehindWhatWasDrawn) {
  constexpr int kOver = 9;
  mainCamera->cullingMask = ~(1u << kOver);
  SceneObject& o = world.createObject("OverCamera");
  Camera& over = o.add<Camera>();
  over.depth = 1;
  over.clearFlags = CameraClear::Nothing;
  over.cullingMask = 1u << kOver;
  // Behind the red box and larger: only its edge above the box shows.
  MeshRenderer& behind = meshObject("Behind", boxMesh({6, 9, 1}), {-8, 0, 40}, Color::rgb8(30, 200, 40));
  behind.object().setLayer(kOver);
  const Screenshot shot = frame();
  EXPECT_TRUE(reddish(pixelAt(shot, {-4, 0, 20})));
  const Rgb above = pixelAt(shot, {-8, 4, 40});
  EXPECT_GT(above.g, above.r + 60) << above.r << "," << above.g << "," << above.b;
}

TEST_F(RendererTest, TheWindowShowsAPictureBeforeTheFirstFrame) {
  EXPECT_NE(window->firstShown(), std::chrono::steady_clock::time_point{});
}

TEST_F(RendererTest, EveryVariantTheMeshesMayNeedIsBuiltBeforeItIsDrawn) {
  // A spot light that is off until later, as the action camera's is.
  Light& spot = spotLamp();
  spot.range = 60;
  spot.spotAngle = 45;
  spot.setEnabled(false);
  for (int i = 0; i < 10; ++i) frame();
  const int built = renderer->meshVariantsBuilt();
  spot.setEnabled(true);
  const Screenshot lit = frame();
  EXPECT_EQ(renderer->meshVariantsBuilt(), built);  // the spot-lit variants were ready
  EXPECT_TRUE(reddish(pixelAt(lit, {-4, 0, 20})));
}

// Building ahead goes one shader a frame: a frame whose own first draw of something (here the
// first particles) had one built builds nothing ahead, and the next frame goes on.
TEST_F(RendererTest, AFrameThatBuiltForItsOwnFirstDrawBuildsNothingAhead) {
  Light& spot = spotLamp();
  spot.setEnabled(false);
  frame();  // builds what it draws and finds the spot-lit variants still to build
  const int first = renderer->meshVariantsBuilt();
  SceneObject& puff = world.createObject("Puff");
  puff.transform().setPosition({0, 2, 15});
  ParticleSystem& p = puff.add<ParticleSystem>();
  p.playOnAwake = false;
  p.lifetime = {10, 10};
  p.Emit(5);
  frame();
  EXPECT_GT(renderer->stats().particles, 0);
  EXPECT_EQ(renderer->meshVariantsBuilt(), first) << "the particles' frame built a variant ahead too";
  frame();
  EXPECT_EQ(renderer->meshVariantsBuilt(), first + 1) << "the next frame builds the next variant";
}

// A variant built ahead of its first real draw reads its pictures from the units the draws bind
// them to (the mesh's picture on 0, the caustics on 1), as a drawn one does: built for other
// samplers, the software renderer would build it again at its first real draw.
TEST_F(RendererTest, EveryVariantBuiltAheadReadsItsPicturesFromTheUnitsTheDrawsUse) {
  Light& spot = spotLamp();
  spot.setEnabled(false);
  for (int i = 0; i < 10; ++i) frame();
  int caustics = 0;
  for (const auto& [features, program] : renderer->meshPrograms()) {
    const struct {
      const char* sampler;
      unsigned feature;
      GLint unit;
    } samplers[] = {{"uTexture", gl::kMeshTextured, 0}, {"uCaustics", gl::kMeshCaustics, 1}};
    for (const auto& s : samplers) {
      const GLint at = glGetUniformLocation(program, s.sampler);
      EXPECT_EQ(at >= 0, (features & s.feature) != 0) << meshVariantName(features) << ": " << s.sampler;
      if (at < 0) continue;
      GLint unit = -1;
      glGetUniformiv(program, at, &unit);
      EXPECT_EQ(unit, s.unit) << meshVariantName(features) << ": " << s.sampler;
    }
    caustics += (features & gl::kMeshCaustics) && ((features >> gl::kMeshSpotShift) & 7u) > 0 ? 1 : 0;
  }
  EXPECT_GT(caustics, 0) << "the floor's spot-lit variant was built ahead";
}

TEST_F(RendererTest, TheProfileNamesTheVariantsItTimed) {
  renderer->options().profile = true;
  frame();
  std::vector<std::string> names;
  for (const auto& [features, ms] : renderer->stats().variantMs) names.push_back(meshVariantName(features));
  EXPECT_NE(std::find(names.begin(), names.end(), "lit fog"), names.end());           // the box and the ball
  EXPECT_NE(std::find(names.begin(), names.end(), "lit caustics fog"), names.end());  // the floor
}

// The floor's rows near the bottom of the picture, as their blue: the sand's weakest colour, which
// the white light of the caustics lifts most.
std::vector<int> floorRows(const Screenshot& shot) {
  std::vector<int> out;
  for (int y = 300; y < 350; y += 2)
    for (int x = 40; x < 600; x += 2) out.push_back(test::pixelOf(shot, x, y).b);
  return out;
}

TEST_F(RendererTest, TheCausticsLightTheFloorInANetThatDriftsWhileTimeRuns) {
  redBox->object().setActive(false);
  blueBall->object().setActive(false);
  const std::vector<int> first = floorRows(frame());
  const auto [low, high] = std::minmax_element(first.begin(), first.end());
  EXPECT_GT(*high - *low, 30) << "a net of light and shade, not a flat floor";

  world.clock().setTimeScale(0);  // paused: the light holds still
  std::vector<int> still;
  for (int i = 0; i < 10; ++i) still = floorRows(frame());
  EXPECT_EQ(still, first);

  world.clock().setTimeScale(1);
  std::vector<int> later;
  for (int i = 0; i < 60; ++i) later = floorRows(frame());
  size_t moved = 0;
  for (size_t i = 0; i < first.size(); ++i) moved += std::abs(later[i] - first[i]) > 8 ? 1 : 0;
  EXPECT_GT(moved, first.size() / 10) << "a second later the net has moved";
  const auto [laterLow, laterHigh] = std::minmax_element(later.begin(), later.end());
  EXPECT_GT(*laterHigh - *laterLow, 30);
}

TEST_F(RendererTest, AnOpaqueMeshsPictureIsSmoothedBetweenItsTexels) {
  blueBall->object().setActive(false);
  // Black and white side by side over red and blue, filling much of the view up close.
  auto picture = std::make_shared<Texture>();
  picture->setPixels(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255});
  redBox->mesh = shareMesh(boxMesh({12, 12, 1}));
  redBox->transform().setPosition({0, 0, 20});
  redBox->material = Material{};
  redBox->material.texture = picture;
  redBox->material.lit = false;
  redBox->material.fogged = false;
  const Screenshot shot = frame();
  // Along the row through the black and white texels' centres, from one centre to the other.
  const Vec3 leftCentre = mainCamera->worldToScreenPoint({-3, 3, 19.5f});
  const Vec3 rightCentre = mainCamera->worldToScreenPoint({3, 3, 19.5f});
  const int row = kHeight - 1 - static_cast<int>(leftCentre.y);
  int a = static_cast<int>(leftCentre.x), b = static_cast<int>(rightCentre.x);
  if (a > b) std::swap(a, b);
  ASSERT_GT(b - a, 60);
  std::vector<int> levels;
  for (int x = a + 2; x <= b - 2; ++x) levels.push_back(pixel(shot, x, row).g);
  const bool rising = levels.front() < levels.back();
  EXPECT_GT(std::abs(levels.back() - levels.front()), 150) << "black at one end, white at the other";
  for (size_t i = 1; i < levels.size(); ++i) {
    if (rising) EXPECT_GE(levels[i], levels[i - 1] - 1) << "at " << i;
    else EXPECT_LE(levels[i], levels[i - 1] + 1) << "at " << i;
  }
  std::vector<int> distinct = levels;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_GE(distinct.size(), 4u) << "greys between the two texels, not a hard step";
}

TEST_F(RendererTest, AnOpaqueMeshsPictureShrunkFarBelowItsSizeShowsItsMeanNotItsTexels) {
  blueBall->object().setActive(false);
  // A checkerboard of single black and white texels, repeated so often over the card that
  // hundreds of texels fall on each pixel: read from the picture's own level, neighbouring
  // pixels would land on black or white or the blends between them at random.
  constexpr int kSide = 64;
  std::vector<uint8_t> checks(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &checks[static_cast<size_t>(y * kSide + x) * 4];
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  auto picture = std::make_shared<Texture>();
  picture->setPixels(kSide, kSide, std::move(checks));
  redBox->mesh = shareMesh(boxMesh({12, 12, 1}));
  redBox->transform().setPosition({0, 0, 20});
  redBox->material = Material{};
  redBox->material.texture = picture;
  redBox->material.textureScale = {40, 40};
  redBox->material.lit = false;
  redBox->material.fogged = false;
  const Screenshot shot = frame();
  const Vec3 centre = mainCamera->worldToScreenPoint({0, 0, 19.5f});
  const int cx = static_cast<int>(centre.x), cy = kHeight - 1 - static_cast<int>(centre.y);
  int low = 255, high = 0;
  for (int y = cy - 30; y <= cy + 30; ++y)
    for (int x = cx - 30; x <= cx + 30; ++x) {
      low = std::min(low, pixel(shot, x, y).g);
      high = std::max(high, pixel(shot, x, y).g);
    }
  EXPECT_GE(low, 118) << "every pixel the checkerboard's grey, none toward black";
  EXPECT_LE(high, 137) << "nor toward white";
}

TEST_F(RendererTest, TheWaterIsPaintedWhereverTheFloorAndTheCeilingLeaveTheViewOpen) {
  redBox->object().setActive(false);
  blueBall->object().setActive(false);
  // A ceiling over the floor, seen from below; the open water shows between them.
  Mesh ceiling;
  appendMesh(ceiling, gridMesh({300, 300}, 6, 6), glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0)));
  MeshRenderer& top = meshObject("Ceiling", ceiling, {0, 40, 60}, Color::rgb8(60, 200, 90));
  top.material.lit = false;
  // A red card over the whole view, drawn for one frame: the water must paint over all of it
  // wherever the floor and the ceiling do not.
  MeshRenderer& card = meshObject("Card", boxMesh({400, 400, 1}), {0, 0, 4}, Color::rgb8(250, 0, 0));
  card.material.lit = false;
  card.material.fogged = false;
  for (const float pitch : {0.0f, 12.0f, -12.0f}) {
    mainCamera->transform().setEulerAngles({pitch, 0, 0});
    card.object().setActive(true);
    const Screenshot covered = frame();
    ASSERT_TRUE(reddish(pixel(covered, kWidth / 2, kHeight / 2)));
    card.object().setActive(false);
    const Screenshot shot = frame();
    const int rows = renderer->stats().backdropRows;
    EXPECT_GT(rows, 0) << "the horizon's water is painted, pitch " << pitch;
    EXPECT_LT(rows, kHeight * 3 / 4) << "and little else, pitch " << pitch;
    int red = 0, open = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Rgb c = pixel(shot, x, y);
        red += reddish(c) ? 1 : 0;
        open += water(c) ? 1 : 0;
      }
    EXPECT_EQ(red, 0) << "pixels left from the frame before, pitch " << pitch;
    EXPECT_GT(open, kWidth * 4) << "pitch " << pitch;
  }
}

TEST(MeshVariantNameTest, SaysEachFeatureInWords) {
  const struct {
    unsigned features;
    const char* name;
  } cases[] = {
      {gl::kMeshLit | gl::kMeshFog, "lit fog"},
      {gl::kMeshLit | gl::kMeshCaustics | gl::kMeshFog | gl::kMeshSwim | (1u << gl::kMeshSpotShift), "lit caustics fog swim 1 spot"},
      {gl::kMeshLit | (3u << gl::kMeshSpotShift), "lit 3 spots"},
      {gl::kMeshTextured | gl::kMeshCutout, "unlit textured cut-out"},
      {gl::kMeshCutout | gl::kMeshAdditive | gl::kMeshFog, "unlit fog cut-out additive"},
  };
  for (const auto& c : cases) EXPECT_EQ(meshVariantName(c.features), c.name) << c.features;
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
