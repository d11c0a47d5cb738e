// The game's models, built by code and hung under the objects the scene set-up makes. A model is
// only looks: it adds child objects with mesh renderers (and moving parts the animations reach by
// name) and never colliders or behaviour, so the set-up sizes colliders from the constants here.
// Every part takes the layer its parent has when the model is added (the gun view draws the
// rifle's layer only), and each kind of model shares one mesh, so copying a template is cheap.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/Texture.h"

namespace ds::scenes {

// A shark swims along its local +z; its root sits at the middle of its body.
inline constexpr float kSharkLength = 10.0f;      // nose to tail tip
inline constexpr float kSharkBodyRadius = 1.5f;   // the thickest part of the body
inline constexpr float kSharkHeadZ = 3.5f;        // the head's centre, ahead of the root

enum class SharkLook {
  Target,   // the slim blue-grey sharks that swim about in Hunt: white below, dark fin tips
  Attack,   // the bulky charcoal sharks that come at the player: scarred, mouth open, teeth bared
  Survive,  // the olive-grey hammerheads of Survive, with a tall swept fin
};

// A low-poly shark with a swimming tail, under child "Model" (its child "Body" is the mesh); the
// death roll turns "Model".
void addSharkModel(SceneObject& root, SharkLook look);
// The attack shark's marker: a pulsing red lock-on ring facing along the marker's +z, about 5.5
// units across, that stays clear in the fog. Under child "Ring".
void addAttackMarker(SceneObject& marker);
// A small fish, along +z, about 1.2 units long, under child "Model".
void addFishModel(SceneObject& root);

// The menu's diver, feet at the root and facing +z, about 1.9 units tall, under child "Model":
// "LegL" and "LegR" turn about x at the hips for the walk.
void addDiverModel(SceneObject& root);
// The rifle, along +z from its grip at the origin, about 1.4 units long, with a scope on top and a
// bolt the clips move.
struct RifleParts {
  SceneObject* bolt = nullptr;    // slides back and forth along z, turns round z; rests at (0.06, 0.06, 0.42)
  SceneObject* muzzle = nullptr;  // where the flash and the bullet start
};
RifleParts addRifleModel(SceneObject& gun);
// A bullet along +z, about 0.3 units long, with a short glowing trail behind it (child "Trail").
void addBulletModel(SceneObject& bullet);

// The open water of both game scenes (buildSea), in world y: the surface seen from below and the
// sand. The play box's floor and top belong there too.
inline constexpr float kSeaSurfaceY = 170.0f;
inline constexpr float kSeaFloorY = -22.0f;

// A wall of the play box, a box of `size` round the wall's origin, seen from inside; place the wall
// before adding its model. The floor (`floor`) is sand with rocks and weed on the box's top face; a
// flat wall that is not the floor is the surface, seen from below on its bottom face; an upright
// wall is a ridge of rock on the sea floor along both broad faces, reaching halfway up the water.
// A floor whose top face lies at kSeaFloorY, or a surface whose bottom face lies at kSeaSurfaceY,
// adds nothing when the open sea is already there (buildSea) and replaces the sea's own one
// otherwise, so that what the player sees is where the sharks turn.
void addBoundaryModel(SceneObject& wall, Vec3 size, bool floor);

// Interface pictures.
TextureRef dangerIconTexture();  // a red warning triangle with a white rim and a shark's fin
TextureRef crossHairTexture();   // thin lines with a gap at the centre and a dot, outlined dark
TextureRef scopeTexture();       // the scope's view: a clear disc with a reticle, black beyond

}  // namespace ds::scenes
