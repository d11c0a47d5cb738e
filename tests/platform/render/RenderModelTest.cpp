// Meshes made by code, the spot light's cone, lights and renderers as the renderer collects them,
// and debug lines that disappear on time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

class RenderModelTest : public test::WorldTest {
 protected:
  void SetUp() override { world.loadNow(1); }
};

TEST(MeshTest, FinishingDropsBrokenTrianglesAndFindsNormalsAndBounds) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.indices = {0, 1, 2, 0, 1, 7, 2};  // a good triangle, one naming a missing vertex, a stray index
  m.colors = {Color{1, 0, 0, 1}};
  EXPECT_EQ(finishMesh(m), 2u);
  EXPECT_EQ(m.triangleCount(), 1u);
  ASSERT_EQ(m.normals.size(), 3u);
  // Counter-clockwise as the viewer sees it, looking along +z: the face looks back at the viewer.
  EXPECT_NEAR(m.normals[0].z, -1.0f, 1e-6f);
  EXPECT_EQ(m.colors.size(), 3u);
  EXPECT_EQ(m.colors[2], (Color{1, 1, 1, 1}));
  EXPECT_EQ(m.boundsMin, Vec3(0, 0, 0));
  EXPECT_EQ(m.boundsMax, Vec3(1, 1, 0));
}

TEST_F(RenderModelTest, ASpotLightReachesInsideItsConeAndRange) {
  SceneObject& o = world.createObject("SpotLight");
  o.transform().setPosition({0, 0, 0});
  Light& spot = o.add<Light>();
  spot.type = LightType::Spot;
  spot.range = 20;
  spot.spotAngle = 60;  // 30 degrees either side of forward (+z)
  struct Case {
    Vec3 point;
    bool lit;
  };
  for (const Case& c : {Case{{0, 0, 5}, true}, Case{{2, 0, 10}, true}, Case{{0, 0, 25}, false},
                        Case{{10, 0, 10}, false}, Case{{0, 0, -5}, false}})
    EXPECT_EQ(spot.reach(c.point) > 0, c.lit) << c.point.x << "," << c.point.z;
  EXPECT_GT(spot.reach({0, 0, 2}), spot.reach({0, 0, 15}));  // fading with distance
  spot.type = LightType::Sun;
  EXPECT_EQ(spot.reach({0, 0, -500}), 1.0f);
}

TEST_F(RenderModelTest, TheRendererCollectsOnlyWhatIsEnabledOnActiveObjects) {
  Mesh triangle;
  triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.indices = {0, 1, 2};
  const MeshRef cube = shareMesh(triangle);
  const auto renderer = [&](const char* name) -> MeshRenderer& {
    auto& r = world.createObject(name).add<MeshRenderer>();
    r.mesh = cube;
    return r;
  };
  renderer("Shark");
  renderer("Dead").setEnabled(false);
  renderer("Hidden").object().setActive(false);
  world.createObject("NoMesh").add<MeshRenderer>();
  std::vector<std::string> names;
  for (MeshRenderer* r : MeshRenderer::visible(world)) names.push_back(r->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Shark"}));

  Light& sun = world.createObject("Sun").add<Light>();
  FieldTable table = FieldTable::of(sun);
  EXPECT_TRUE(table.field("enabled")->set(Value(false), world).empty());
  EXPECT_TRUE(Light::active(world).empty());
}

TEST_F(RenderModelTest, ARaysDebugLineIsRemovedAfterItsTime) {
  SceneObject* line = drawLine(world, {0, 0, 0}, {0, 0, 100}, Color{1, 0, 0, 1}, 0.5f);
  ASSERT_NE(line, nullptr);
  const Ref<SceneObject> handle = ref(line);
  EXPECT_EQ(LineRenderer::visible(world).size(), 1u);
  frames(29);
  EXPECT_TRUE(handle);
  frames(1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(drawLine(world, {NAN, 0, 0}, {0, 0, 1}, Color{}, 1), nullptr);
  EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace ds
