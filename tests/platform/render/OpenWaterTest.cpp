// Where a camera can see open water past a floor and a ceiling: which meshes count as sheets
// nothing shows through, and that every row left out of the band is covered at every pixel, found
// by casting each pixel's ray at the sheets' own triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Random.h"
#include "platform/render/OpenWater.h"
#include "platform/render/Shapes.h"

namespace ds {
namespace {

float dunes(float x, float z) { return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 1.5f * std::sin(z * 0.11f + 1.0f); }

Mesh turnedOver(const Mesh& m) {
  Mesh out;
  appendMesh(out, m, glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0)));
  return out;
}

TEST(OpenWaterTest, OnlyMeshesThatTileTheirBoxOnceFacingOneWayAreSheets) {
  const Mesh grid = gridMesh({200, 120}, 10, 6, dunes);
  Mesh faceted = grid;
  flatShade(faceted);
  Mesh holed = grid;
  holed.indices.erase(holed.indices.begin() + 30, holed.indices.begin() + 36);  // one cell inside gone
  Mesh flipped = grid;
  std::swap(flipped.indices[31], flipped.indices[32]);  // one triangle inside turned to face down
  Mesh doubled = grid;
  doubled.indices.insert(doubled.indices.end(), grid.indices.begin() + 30, grid.indices.begin() + 33);  // a fold
  Mesh cracked = gridMesh({200, 120}, 10, 6, dunes);
  // One corner inside pulled apart: its triangles no longer share it.
  cracked.positions.push_back(cracked.positions[cracked.indices[30]] + Vec3(0.5f, 0, 0));
  cracked.indices[30] = static_cast<uint32_t>(cracked.positions.size() - 1);
  Mesh split = gridMesh({100, 120}, 5, 6, dunes);  // two halves side by side whose edges meet
  appendMesh(split, gridMesh({100, 120}, 7, 4, dunes), glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)));
  struct Case {
    std::string name;
    Mesh mesh;
    glm::mat4 model;
    bool sheet;
    bool facesUp;
  };
  const std::vector<Case> cases = {
      {"a grid of dunes", grid, glm::mat4(1.0f), true, true},
      {"the same, each face its own corners", faceted, glm::mat4(1.0f), true, true},
      {"turned over, as a ceiling", turnedOver(grid), glm::mat4(1.0f), true, false},
      {"placed and turned about the vertical", grid,
       glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(5, 160, 30)), glm::radians(90.0f), glm::vec3(0, 1, 0)), true, true},
      {"with a hole", holed, glm::mat4(1.0f), false, true},
      {"with a triangle facing down", flipped, glm::mat4(1.0f), false, true},
      {"with a triangle twice", doubled, glm::mat4(1.0f), false, true},
      {"with a crack", cracked, glm::mat4(1.0f), false, true},
      {"two grids whose corners do not meet along their seam", split, glm::mat4(1.0f), false, true},
      {"a box", boxMesh({10, 2, 10}), glm::mat4(1.0f), false, true},
      {"turned on its side", grid, glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)), false, true},
  };
  for (const Case& c : cases) {
    Sheet s;
    ASSERT_EQ(sheetOf(c.mesh, c.model, s), c.sheet) << c.name;
    if (c.sheet) {
      EXPECT_EQ(s.facesUp, c.facesUp) << c.name;
    }
  }
  Sheet s;
  ASSERT_TRUE(sheetOf(grid, glm::translate(glm::mat4(1.0f), glm::vec3(5, 160, 30)), s));
  EXPECT_NEAR(s.lo.x, -95, 1e-3);
  EXPECT_NEAR(s.hi.z, 90, 1e-3);
  EXPECT_LE(s.hi.y, 160 + 4.5f + 1e-3f);
  EXPECT_GE(s.lo.y, 160 - 4.5f - 1e-3f);
}

// A camera's view-projection as the render model makes it: looking along +z in its own frame,
// with +y up (a left-handed frame).
glm::mat4 viewProjection(const Vec3& eye, float yawDegrees, float pitchDegrees, float rollDegrees, float fov, float aspect) {
  const glm::quat turn = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0)) *
                         glm::angleAxis(glm::radians(rollDegrees), glm::vec3(0, 0, 1));
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(turn);
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, 0.3f, 2000.0f) * glm::inverse(cameraToWorld);
}

struct Placed {
  std::vector<Vec3> triangles;  // three corners each, in the world
};

Placed placed(const Mesh& m, const glm::mat4& model) {
  Placed p;
  for (uint32_t i : m.indices) p.triangles.push_back(Vec3(model * Vec4(m.positions[i], 1.0f)));
  return p;
}

// Whether the ray from `eye` along `d` meets the front of one of the triangles, between the
// clipping planes (depth along the view `forward`).
bool seesFront(const std::vector<Placed>& meshes, const Vec3& eye, const Vec3& d, const Vec3& forward) {
  for (const Placed& p : meshes)
    for (size_t t = 0; t + 2 < p.triangles.size(); t += 3) {
      const Vec3 a = p.triangles[t], b = p.triangles[t + 1], c = p.triangles[t + 2];
      if (glm::dot(glm::cross(c - a, b - a), d) >= 0) continue;  // its back, culled
      const Vec3 e1 = b - a, e2 = c - a, q = glm::cross(d, e2);
      const float det = glm::dot(e1, q);
      if (std::abs(det) < 1e-12f) continue;
      const Vec3 s = eye - a;
      const float u = glm::dot(s, q) / det;
      const Vec3 r = glm::cross(s, e1);
      const float v = glm::dot(d, r) / det;
      const float k = glm::dot(e2, r) / det;
      const float depth = k * glm::dot(d, forward);
      if (u >= 0 && v >= 0 && u + v <= 1 && depth > 0.3f && depth < 2000.0f) return true;
    }
  return false;
}

class OpenWaterRowsTest : public ::testing::Test {
 protected:
  OpenWaterRowsTest() {
    const Mesh floor = gridMesh({900, 700}, 18, 14, dunes);
    const glm::mat4 floorAt = glm::translate(glm::mat4(1.0f), glm::vec3(0, -22, 200));
    const Mesh surface = turnedOver(gridMesh({800, 800}, 12, 12));
    const glm::mat4 surfaceAt = glm::translate(glm::mat4(1.0f), glm::vec3(0, 170, 150));
    Sheet s;
    EXPECT_TRUE(sheetOf(floor, floorAt, s));
    sheets.push_back(s);
    EXPECT_TRUE(sheetOf(surface, surfaceAt, s));
    sheets.push_back(s);
    meshes = {placed(floor, floorAt), placed(surface, surfaceAt)};
  }
  // Casts the rays of every pixel centre of every eighth column (and the last) of the rows outside
  // the band: each must meet a sheet's front. Answers the rows that failed.
  int uncoveredRowsOutside(const RowSpan& rows, const glm::mat4& vp, const Vec3& eye, int width, int height) const {
    const glm::mat4 inverse = glm::inverse(vp);
    const auto farPoint = [&](float x, float y) {
      const Vec4 p = inverse * Vec4(x, y, 1, 1);
      return Vec3(p) / p.w;
    };
    const Vec3 forward = glm::normalize(farPoint(0, 0) - eye);
    int failed = 0;
    for (int row = 0; row < height; ++row) {
      if (row >= rows.from && row < rows.to) continue;
      const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(height) * 2 - 1;
      std::vector<int> columns;
      for (int col = 0; col < width; col += 8) columns.push_back(col);
      columns.push_back(width - 1);
      for (int col : columns) {
        const float x = (static_cast<float>(col) + 0.5f) / static_cast<float>(width) * 2 - 1;
        if (!seesFront(meshes, eye, glm::normalize(farPoint(x, y) - eye), forward)) {
          ++failed;
          break;
        }
      }
    }
    return failed;
  }
  std::vector<Sheet> sheets;
  std::vector<Placed> meshes;
};

TEST_F(OpenWaterRowsTest, EveryRowLeftOutIsCoveredAtEveryPixel) {
  Random random(0x0be2u);
  constexpr int kWidth = 320, kHeight = 180;
  int narrowBands = 0;
  for (int pose = 0; pose < 40; ++pose) {
    const Vec3 eye(random.range(-150.0f, 150.0f), random.range(-10.0f, 60.0f), random.range(-50.0f, 300.0f));
    const float yaw = random.range(-180.0f, 180.0f), pitch = random.range(-50.0f, 50.0f);
    const float fov = pose % 4 == 0 ? random.range(8.0f, 20.0f) : 60.0f;  // the scope's view too
    const glm::mat4 vp = viewProjection(eye, yaw, pitch, 0, fov, 16.0f / 9.0f);
    const RowSpan rows = openWaterRows(vp, eye, kHeight, sheets);
    ASSERT_GE(rows.from, 0);
    ASSERT_LE(rows.to, kHeight);
    EXPECT_EQ(uncoveredRowsOutside(rows, vp, eye, kWidth, kHeight), 0) << "pose " << pose << " rows " << rows.from << ".." << rows.to;
    if (rows.to - rows.from < kHeight) ++narrowBands;
  }
  EXPECT_GT(narrowBands, 25) << "most views leave rows out";
}

TEST_F(OpenWaterRowsTest, TheBandFollowsTheViewAndIsTheWholePictureWhenItCannotBeTrusted) {
  constexpr int kHeight = 360;
  const Vec3 eye(0, 5, 20);
  const auto rows = [&](float pitch, float roll, const std::vector<Sheet>& s) {
    return openWaterRows(viewProjection(eye, 0, pitch, roll, 60, 16.0f / 9.0f), eye, kHeight, s);
  };
  // Looking level from the middle of the sea, a band round the horizon.
  const RowSpan level = rows(0, 0, sheets);
  EXPECT_GT(level.from, kHeight / 3) << level.from;
  EXPECT_LT(level.to, kHeight) << level.to;
  EXPECT_LT(level.to - level.from, kHeight / 2);
  // Looking straight down at the sand or up at the surface, no open water shows at all.
  EXPECT_TRUE(rows(80, 0, sheets).empty());
  EXPECT_TRUE(rows(-80, 0, sheets).empty());
  // Leaning sideways the rows are not level: the whole picture.
  const RowSpan leaning = rows(0, 10, sheets);
  EXPECT_EQ(leaning.from, 0);
  EXPECT_EQ(leaning.to, kHeight);
  // Without sheets, or with the eye outside a sheet's span or on its back, the sheet hides nothing.
  const RowSpan none = rows(60, 0, {});
  EXPECT_EQ(none.to - none.from, kHeight);
  std::vector<Sheet> floorOnly = {sheets[0]};
  EXPECT_TRUE(rows(80, 0, floorOnly).empty());
  floorOnly[0].facesUp = false;  // seen from its back, culled
  const RowSpan back = rows(80, 0, floorOnly);
  EXPECT_EQ(back.to - back.from, kHeight);
  floorOnly[0].doubleSided = true;
  EXPECT_TRUE(rows(80, 0, floorOnly).empty());
  const Vec3 beyond(2000, 5, 20);
  const RowSpan outside = openWaterRows(viewProjection(beyond, 0, 80, 0, 60, 16.0f / 9.0f), beyond, kHeight, {sheets[0]});
  EXPECT_EQ(outside.to - outside.from, kHeight);
}

}  // namespace
}  // namespace ds
