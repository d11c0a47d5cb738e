// The game's models, built by code and hung under the objects the scene set-up makes. A model is
// only looks: it adds child objects with mesh renderers (and moving parts the animations reach by
// name) and never colliders or behaviour, so the set-up sizes colliders from the constants here.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/Texture.h"

namespace ds::scenes {

// A shark swims along its local +z; its root sits at the middle of its body.
inline constexpr float kSharkLength = 10.0f;      // nose to tail tip
inline constexpr float kSharkBodyRadius = 1.5f;   // the thickest part of the body
inline constexpr float kSharkHeadZ = 3.5f;        // the head's centre, ahead of the root

enum class SharkLook {
  Target,   // the blue-grey sharks that swim about in Hunt
  Attack,   // the darker, scarred sharks that come at the player
  Survive,  // the pale, red-finned sharks of Survive
};

// A low-poly shark with a swimming tail, under child "Model".
void addSharkModel(SceneObject& root, SharkLook look);
// A small fish, along +z, about 1.2 units long, under child "Model".
void addFishModel(SceneObject& root);

// The rifle, along +z from its grip at the origin, about 1.4 units long, with a scope on top and a
// bolt the clips move.
struct RifleParts {
  SceneObject* bolt = nullptr;    // slides back and forth along z, turns round z
  SceneObject* muzzle = nullptr;  // where the flash and the bullet start
};
RifleParts addRifleModel(SceneObject& gun);
// A bullet along +z, about 0.3 units long.
void addBulletModel(SceneObject& bullet);

// A wall of the play box seen from inside: a faint net of light, or the sea floor when `floor`.
void addBoundaryModel(SceneObject& wall, Vec3 size, bool floor);

// Interface pictures.
TextureRef dangerIconTexture();  // a red warning triangle with a shark fin
TextureRef crossHairTexture();   // thin lines with a gap at the centre
TextureRef scopeTexture();       // the scope's view: a clear disc with a reticle, black beyond

}  // namespace ds::scenes
