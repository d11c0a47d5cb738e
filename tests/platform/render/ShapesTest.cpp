// The mesh builders keep the winding the renderer culls by: every face of a closed shape looks
// away from its inside, also after mirroring, and flat shading keeps the faces as they were.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Shapes.h"

namespace ds {
namespace {

// How many triangles face toward `inside` instead of away from it.
int inwardFaces(const Mesh& m, Vec3 inside) {
  int inward = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    const Vec3 front = glm::cross(c - a, b - a);  // the renderer's front: counter-clockwise seen from it
    if (glm::dot(front, (a + b + c) / 3.0f - inside) <= 0) ++inward;
  }
  return inward;
}

TEST(ShapesTest, ClosedShapesFaceOutward) {
  struct Case {
    std::string name;
    Mesh mesh;
    Vec3 inside;
  };
  Case cases[] = {
      {"box", boxMesh({2, 3, 4}), Vec3(0.0f)},
      {"sphere", sphereMesh(2, 12, 8), Vec3(0.0f)},
      {"cylinder", cylinderMesh(1, 5, 10), Vec3(0, 0, 2.5f)},
      {"pointed loft", loftMesh({{0, {0, 0}, {0, 0}}, {2, {0, 0.2f}, {1, 0.8f}}, {5, {0, 0}, {0.1f, 0.1f}}}, 8),
       Vec3(0, 0.1f, 2.5f)},
  };
  for (Case& c : cases) {
    ASSERT_GT(c.mesh.triangleCount(), 0u) << c.name;
    EXPECT_EQ(inwardFaces(c.mesh, c.inside), 0) << c.name;
    for (const Vec3& n : c.mesh.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name;
    flatShade(c.mesh);
    EXPECT_EQ(inwardFaces(c.mesh, c.inside), 0) << c.name << " flat";
  }
}

TEST(ShapesTest, AppendingKeepsFacesOutwardEvenMirrored) {
  Mesh body;
  appendMesh(body, boxMesh({1, 1, 1}), glm::translate(glm::mat4(1.0f), Vec3(3, 0, 0)));
  appendMesh(body, boxMesh({1, 1, 1}), glm::scale(glm::translate(glm::mat4(1.0f), Vec3(-3, 0, 0)), Vec3(-1, 1, 1)));
  ASSERT_EQ(body.triangleCount(), 24u);
  Mesh right, left;
  right.positions = left.positions = body.positions;
  right.indices.assign(body.indices.begin(), body.indices.begin() + 36);
  left.indices.assign(body.indices.begin() + 36, body.indices.end());
  EXPECT_EQ(inwardFaces(right, {3, 0, 0}), 0);
  EXPECT_EQ(inwardFaces(left, {-3, 0, 0}), 0);
  EXPECT_NEAR(body.boundsMin.x, -3.5f, 1e-5f);
}

TEST(ShapesTest, AGridFacesUpAndFollowsItsHeight) {
  const Mesh floor = gridMesh({100, 50}, 10, 5, [](float x, float) { return x * 0.1f; });
  EXPECT_EQ(floor.triangleCount(), 100u);
  EXPECT_EQ(inwardFaces(floor, {0, -1000, 0}), 0);
  EXPECT_NEAR(floor.boundsMax.y, 5.0f, 1e-4f);
  EXPECT_NEAR(floor.boundsMin.z, -25.0f, 1e-4f);
}

}  // namespace
}  // namespace ds
