// The pieces a game scene is put together from. Each builds its own objects into the scene and
// names them after the fields that reference them, so later pieces (and the driver) find them by
// name; GameScenes composes them in this order: sea, heads-up display, shooting, sharks, fish,
// scenery, wiring.
#pragma once

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace ds {
class MainUI;
}

namespace ds::scenes {

enum class GameMode { Hunt, Survive };

// The open water: sun, sea surface and floor, the colour grade that goes with the fog; with
// `withHide`, the rocks of the player's hide too (the menu looks out over open sand).
void buildSea(Scene& scene, bool withHide = true);

// The menu, scene 0: the open water behind the title, the mode controls, the sound, more-games,
// power-gun and coins controls with their panels, the exit, error and loading panels, and the intro
// clip that plays once a mode is chosen.
void buildMenuScene(Scene& scene);
// The menu's services (app events, push, the repeating notification) and its outside links and
// connectivity probe, with their controls on the menu's front layer.
void buildMenuServices(Scene& scene, SceneObject& front, MainUI& ui);

// The heads-up display's canvas with the game's state components, its panels and their controls;
// answers the canvas that later pieces add their controls to.
SceneObject& buildGameHud(Scene& scene, GameMode mode);

// The player with the view and gun-view cameras, the rifle, the bullet template, the action camera
// and the shooting controls on the canvas; answers the player object.
SceneObject& buildShooting(Scene& scene, SceneObject& hudCanvas, GameMode mode);

// Hunt: the target sharks and their spawner, the play box, the attack sharks and the danger icon.
void buildHuntSharks(Scene& scene, SceneObject& player, SceneObject& hudCanvas);
// Survive: the director with its timer text and the Survive shark template.
void buildSurviveSharks(Scene& scene, SceneObject& player, SceneObject& hudCanvas);

// The three fish schools round the hide and a few fish that wander out in front.
void buildFish(Scene& scene);
// The moving scenery of the sea floor: a swaying buoy, a wreck's propeller, a stingray on its round,
// a wandering crab and a drifting shaft of light.
void buildScenery(Scene& scene, GameMode mode);

// Points the state components' references at the objects the other pieces made, by name.
void wireGameHud(Scene& scene, GameMode mode);

}  // namespace ds::scenes
