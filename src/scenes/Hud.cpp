#include "scenes/SceneParts.h"

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ds::scenes {

SceneObject& buildGameHud(Scene& scene, GameMode) {
  SceneObject& canvas = scene.world().createObject("Canvas");
  canvas.add<Canvas>();
  canvas.add<RectTransform>();
  return canvas;
}

}  // namespace ds::scenes
