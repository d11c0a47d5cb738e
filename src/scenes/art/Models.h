// The meshes behind the models of Art.h, built once per run and shared. Tests read them here to
// check shapes and sizes.
#pragma once

#include <vector>

#include "platform/render/Mesh.h"
#include "scenes/Art.h"
#include "scenes/art/Solids.h"

namespace ds::scenes::art {

// The body of a shark of this look, without fins: its thickest ring is kSharkBodyRadius.
std::vector<Ring> sharkBodyRings(SharkLook look);
// The whole shark, body, fins and eyes, nose at +kSharkLength / 2 and tail tip at -kSharkLength / 2.
MeshRef sharkMesh(SharkLook look);
// The attack marker: a ring with four lock-on ticks, facing along +z.
MeshRef markerMesh();
MeshRef fishMesh();
// The diver of the menu: the body without legs, feet at the origin and facing +z; a leg from the
// hip at its origin down to the fin.
MeshRef diverBodyMesh();
MeshRef diverLegMesh();
inline constexpr float kDiverHipHeight = 1.0f;
inline constexpr float kDiverHipHalfWidth = 0.12f;

}  // namespace ds::scenes::art

namespace ds::scenes::art {

// The rifle's parts, in the frame of its model: grip at the origin, muzzle toward +z.
MeshRef rifleBodyMesh();  // stock, action, barrel, scope, mounts, one mesh of many colours
MeshRef rifleLensMesh();  // the scope's two glasses, which glint
MeshRef boltMesh();       // in the bolt's own frame: its sleeve along z, the handle out to +x
inline const Vec3 kBoltRest{0.06f, 0.06f, 0.42f};  // where the bolt sits in the model at rest
inline const Vec3 kMuzzle{0.0f, 0.06f, 1.43f};

// The bullet along +z, centred on the origin, and the short glowing trail behind it.
MeshRef bulletMesh();
MeshRef bulletTrailMesh();

}  // namespace ds::scenes::art
