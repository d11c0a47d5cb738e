#include "scenes/SceneParts.h"

namespace ds::scenes {

void buildHuntSharks(Scene&, SceneObject&, SceneObject&) {}
void buildSurviveSharks(Scene&, SceneObject&, SceneObject&) {}

}  // namespace ds::scenes
