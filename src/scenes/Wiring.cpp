// The last step of a game scene's set-up: the state components refer to objects that the shooting
// and shark pieces made, found here by the names those pieces give them.
#include <string>

#include "platform/core/World.h"
#include "scenes/SceneParts.h"
#include "shooting/AS_ActionCamera.h"
#include "state/GameManager.h"
#include "state/GameUI.h"

namespace ds::scenes {

namespace {

// The object called `name`, or an empty handle and a line in the log: a scene without one of its
// pieces still plays, with the parts that need the object skipped.
Ref<SceneObject> named(Scene& scene, const std::string& name) {
  if (SceneObject* o = scene.find(name)) return ref(o);
  scene.world().log().engine("scene " + scene.name() + ": no object called " + name + " to refer to");
  return {};
}

// The component T on the object called `name`. The state components register their instances at
// creation, which runs only once the whole scene is built, so the set-up finds them by name.
template <class T>
T* component(Scene& scene, const std::string& name) {
  SceneObject* o = scene.find(name);
  return o ? o->get<T>() : nullptr;
}

}  // namespace

void wireGameHud(Scene& scene, GameMode mode) {
  GameUI* ui = component<GameUI>(scene, "GameUI");
  GameManager* manager = component<GameManager>(scene, "GameManager");
  if (!ui || !manager) return;

  ui->gun = named(scene, "Gun");
  ui->CrossHair = named(scene, "CrossHair");
  ui->fireButton = named(scene, "fireButton");
  ui->zoomButton = manager->zoomButton = named(scene, "zoomButton");
  ui->zoomBackground = named(scene, "zoomBackground");
  ui->fpsCamera = named(scene, "FPSCamera");
  manager->player = named(scene, "Player");
  if (SceneObject* camera = scene.find("ActionCamera"))
    if (AS_ActionCamera* action = camera->get<AS_ActionCamera>()) manager->actionCamera = ref(action);

  if (mode == GameMode::Hunt)
    ui->dangerIcon = manager->dangerIcon = named(scene, "dangerIcon");
  else
    manager->HideTimer = named(scene, "timerText");
}

}  // namespace ds::scenes
