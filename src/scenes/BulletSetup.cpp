#include "scenes/BulletSetup.h"

#include "platform/core/World.h"

namespace ds::scenes {

TemplateRef bulletTemplate() {
  return makeTemplate("Bullets", [](SceneObject&) {});
}

SceneObject& buildActionCamera(Scene& scene, SceneObject&) { return scene.world().createObject("ActionCamera"); }

}  // namespace ds::scenes
