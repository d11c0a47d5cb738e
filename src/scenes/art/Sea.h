// The open water's pieces: the sand with its rocks and weed, the surface seen from below, the cliffs, the light shafts, and the pictures they wear. Both the open sea of a game
// scene (buildSea) and the play box's walls (addBoundaryModel) are made of them.
#pragma once

#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Texture.h"

namespace ds::scenes::art {

// The height of the sand above its base plane at (x, z), in units (dunes and ripples).
float duneHeight(float x, float z);

// A sea bed over `extent` (x by z) centred on `parent`: low-poly sand with caustics, rocks with
// moss, weed that sways in the current. Objects "SeaFloor", "Rocks" and "Weed" under `parent`.
void addSeaBed(SceneObject& parent, Vec2 extent, uint32_t seed);
// The surface seen from below over `extent`, centred on `parent`: bright moving waves with glints,
// brightest above the player's end of the world. Object "Waves".
void addSurface(SceneObject& parent, Vec2 extent);
// A rocky ridge along a wall of `size` (thin along x or z), from `bottom` up to a ragged crest
// round `top` (local y): both broad sides are slopes of rock, scree at the foot.
Mesh cliffMesh(Vec3 size, float bottom, float top, uint32_t seed);
// Slanted, fading shafts of light between the surface at `top` and the sea bed at `bottom`,
// along the sun's direction `sun`.
Mesh lightShaftMesh(float top, float bottom, Vec3 sun);
// One jagged stone of about unit radius; `detail` 1 for stones far off, 2 or 3 for those close by.
Mesh rockMesh(uint32_t seed, int detail);

TextureRef wavesTexture();
TextureRef bubbleTexture();

}  // namespace ds::scenes::art
