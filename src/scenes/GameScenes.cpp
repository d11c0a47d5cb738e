/*
 * Registers the three scenes and builds both game modes through one shared routine, which differs
 * by mode only in its sharks and in what the mode passed on selects.
 */
#include "scenes/GameScenes.h"

#include "scenes/SceneParts.h"

namespace ds::scenes {

SceneCatalog gameScenes() {
  SceneCatalog catalog;
  // Added in the order of kMenu, kHunt and kSurvive; keep the two in step.
  catalog.add("Menu", buildMenu);
  catalog.add("Hunt", buildHunt);
  catalog.add("Survive", buildSurvive);
  return catalog;
}

namespace {

void buildGame(Scene& scene, GameMode mode) {
  scene.fogColor = Color::rgb8(0, 190, 240);
  buildSea(scene);
  SceneObject& hud = buildGameHud(scene, mode);
  // Needs the display, and yields the player that the sharks are built around.
  SceneObject& player = buildShooting(scene, hud, mode);
  if (mode == GameMode::Hunt)
    buildHuntSharks(scene, player, hud);
  else
    buildSurviveSharks(scene, player, hud);
  buildFish(scene);
  buildScenery(scene, mode);
  wireGameHud(scene, mode);
}

}  // namespace

void buildMenu(Scene& scene) { buildMenuScene(scene); }
void buildHunt(Scene& scene) { buildGame(scene, GameMode::Hunt); }
void buildSurvive(Scene& scene) { buildGame(scene, GameMode::Survive); }

}  // namespace ds::scenes
