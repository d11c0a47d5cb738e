// Where a camera can see open water past the sea bed and the surface. The water behind every mesh
// is painted over the picture before the meshes; a floor spread out under the eye and a ceiling
// over it hide most of it again (looking level, all but a band round the horizon). Painting only
// the rows of that band costs a software renderer a fraction of a full picture.
//
// A sheet counts only when nothing can show through it: a mesh whose triangles, seen from above,
// tile the box round it exactly once (no hole, no fold, no crack), all facing the eye's side. A ray
// from an eye above such a floor that comes down to its lowest point while still over the box has
// crossed the mesh on the way, through a triangle that faces it; likewise up through a ceiling.
#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace ds {

// A heightfield mesh as it lies in the world: the box round it, and which way its triangles face.
struct Sheet {
  Vec3 lo{0.0f}, hi{0.0f};
  bool facesUp = true;      // every triangle's front faces up (a floor), or every one down (a ceiling)
  bool doubleSided = false;  // drawn from both sides
};

// Whether `mesh`, placed by `model`, tiles its box seen from above exactly once with every triangle
// facing the same way up or down; `out` then holds it in the world. Anything else (a hole, an
// overlap, an edge with a triangle on one side only inside the box, a wall) answers false.
bool sheetOf(const Mesh& mesh, const glm::mat4& model, Sheet& out);

// The rows of a picture `height` pixels tall (counted from the bottom, [from, to)) in which a
// perspective camera with this view-projection and eye may see past every sheet; the rows outside
// are covered by a sheet at every pixel. The whole picture when the camera leans sideways (its
// rows are not level) or is not a perspective one.
struct RowSpan {
  int from = 0, to = 0;
  bool empty() const { return to <= from; }
};
RowSpan openWaterRows(const glm::mat4& viewProjection, const Vec3& eye, int height, const std::vector<Sheet>& sheets);

}  // namespace ds
