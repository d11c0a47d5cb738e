#include "scenes/SceneParts.h"

#include "platform/core/World.h"

namespace ds::scenes {

SceneObject& buildShooting(Scene& scene, SceneObject&, GameMode) { return scene.world().createObject("Player"); }

}  // namespace ds::scenes
