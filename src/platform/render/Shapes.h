// Building blocks for the game's procedural meshes: boxes, balls, tubes, lofted bodies, height
// grids, rings, and ways to combine and paint them. Every builder keeps the winding the renderer
// expects (counter-clockwise seen from outside) by checking each face against the way out.
#pragma once

#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/Mesh.h"

namespace ds {

inline constexpr Color kWhite{1, 1, 1, 1};

// Adds triangle (a, b, c) with its own three vertices, turned so that its front faces `outward`.
void addTriangle(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color color = kWhite);
// Adds quad (a, b, c, d, in order round its edge) as two triangles facing `outward`.
void addQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color = kWhite);

// A box of `size`, centred on the origin; uvs per face.
Mesh boxMesh(Vec3 size, Color color = kWhite);
// A ball; `segments` round the equator, `rings` from pole to pole.
Mesh sphereMesh(float radius, int segments = 16, int rings = 10, Color color = kWhite);
// A closed tube along +z from z = 0 to z = length.
Mesh cylinderMesh(float radius, float length, int segments = 12, Color color = kWhite);
// A ring in the xy plane (facing along z), as a tube of radius `tube` round a circle of `radius`.
Mesh torusMesh(float radius, float tube, int segments = 32, int sides = 8, Color color = kWhite);
// A flat rectangle in the xz plane facing +y, `cells` quads along each side, lifted by `height`
// (x, z) when given; uvs run 0..1 over it.
Mesh gridMesh(Vec2 size, int cellsX, int cellsZ, const std::function<float(float x, float z)>& height = nullptr,
              Color color = kWhite);

// One ring of a lofted body: an ellipse at `z` round (x, y) = `center`, radii `radius`.
struct LoftSection {
  float z = 0.0f;
  Vec2 center{0.0f};
  Vec2 radius{1.0f};
};
// A closed body through the sections (in ascending z), `sides` points round each; the ends are
// capped. Vertex colours come from `paint` (local position, outward direction) when given.
Mesh loftMesh(const std::vector<LoftSection>& sections, int sides,
              const std::function<Color(Vec3 position, Vec3 outward)>& paint = nullptr);

// Adds `part` to `into`, moved by `m` (normals turned with it).
void appendMesh(Mesh& into, const Mesh& part, const glm::mat4& m = glm::mat4(1.0f));
// Gives every triangle its own vertices and its face's normal: the faceted low-poly look.
void flatShade(Mesh& mesh);
// Sets every vertex colour from its position and normal.
void paintMesh(Mesh& mesh, const std::function<Color(Vec3 position, Vec3 normal)>& paint);

}  // namespace ds
