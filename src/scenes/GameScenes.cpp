#include "scenes/GameScenes.h"

namespace ds::scenes {

SceneCatalog gameScenes() {
  SceneCatalog catalog;
  catalog.add("Menu", buildMenu);
  catalog.add("Hunt", buildHunt);
  catalog.add("Survive", buildSurvive);
  return catalog;
}

// The scenes are filled in as the game's components arrive; until then each is the open water,
// whose colour the fog carries.
void buildMenu(Scene& scene) { scene.fogColor = Color::rgb8(0, 190, 240); }
void buildHunt(Scene& scene) { scene.fogColor = Color::rgb8(0, 190, 240); }
void buildSurvive(Scene& scene) { scene.fogColor = Color::rgb8(0, 190, 240); }

}  // namespace ds::scenes
