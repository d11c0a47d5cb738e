// The solids the game's models are made of: lofted bodies with flat bellies and round backs,
// fins, and the shared cache that builds each model's mesh once per run. Every solid is closed and
// its faces are turned outward, so the renderer may cull back faces; colours are painted per face,
// which gives the faceted low-poly look.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/Mesh.h"

namespace ds::scenes::art {

// One cross-section of a body at `z`: centred on (0, y), `halfWidth` to each side, `top` above the
// centre and `bottom` below it. A ring of zero size is a point (a nose or a tail tip).
struct Ring {
  float z = 0;
  float y = 0;
  float halfWidth = 0;
  float top = 0;
  float bottom = 0;
};

// A face's colour from its centre and the direction out of the solid.
using FacePaint = std::function<Color(Vec3 centre, Vec3 outward)>;

// A closed body through `rings` (ascending z), `sides` points round each; rings of non-zero size
// at the ends are capped.
Mesh bodyMesh(const std::vector<Ring>& rings, int sides, const FacePaint& paint);

// One cross-section of a fin: a flat rhombus from the leading edge to the trailing edge, as thick
// as `thickness` at its middle. A section whose edges meet and which has no thickness is a tip.
struct BladeSection {
  Vec3 lead{0.0f};
  Vec3 trail{0.0f};
  float thickness = 0;
};

// A fin's face colour from how far along the fin it lies (0 at the root, 1 at the tip).
using SpanPaint = std::function<Color(float span, Vec3 outward)>;

// A closed fin through `sections` from root to tip, thick across `side`.
Mesh bladeMesh(const std::vector<BladeSection>& sections, Vec3 side, const SpanPaint& paint);

// Gives every face its own vertices and normal, and paints each face as one colour.
void facetAndPaint(Mesh& mesh, const FacePaint& paint);

// A low ball of one colour (eyes, knobs).
Mesh ballMesh(float radius, int segments, int rings, Color color);

// Where a part goes: moved to `at`, turned by Euler angles (degrees, the game's convention), scaled.
glm::mat4 place(Vec3 at, Vec3 eulerDegrees = Vec3(0.0f), Vec3 scale = Vec3(1.0f));

// Builds the mesh of `key` once per run and shares it afterwards: all sharks of one kind, all
// fish, all bullets show the same mesh, so copying a template costs no mesh building.
MeshRef sharedMesh(const std::string& key, const std::function<Mesh()>& build);

}  // namespace ds::scenes::art
