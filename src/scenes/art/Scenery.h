// The meshes of the moving scenery: a spider crab and a stingray (both along +z), a mooring buoy
// from its sinker at the origin up its chain, a wreck along +z with its propeller shaft at the
// stern, the propeller (its blades round +z), and a shaft of light hanging down from the origin.
#pragma once

#include <string>

#include "platform/render/Mesh.h"

namespace ds::scenes::art {

MeshRef crabMesh();                      // about 5 units across the legs, standing on y = 0
MeshRef stingrayMesh();                  // about 5 units wide and 6 long, flat on y = 0
MeshRef buoyMesh(float chainLength);     // the sinker's top at y = 0.4, the float above the chain
MeshRef wreckMesh();                     // about 20 units long, keel at y = 0, shaft end at (0, 0.6, -10.2)
MeshRef propellerMesh();                 // 2.6 units across
MeshRef lightRayMesh(float length, float width);

}  // namespace ds::scenes::art
