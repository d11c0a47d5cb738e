#include "creatures/SharkSpawn.h"

#include <string>

#include "platform/core/World.h"
#include "state/GameUI.h"

namespace ds {

void SharkSpawn::onStart() {
  registerLatest(instance, *this);
  startRoutine(sharkSpawn());
}

void SharkSpawn::BlueSharkSpannings() { startRoutine(sharkSpawn()); }

void SharkSpawn::forget(const SceneObject& shark) {
  std::erase_if(totalSharks, [&](const Ref<SceneObject>& s) { return s.get() == &shark; });
}

Routine SharkSpawn::sharkSpawn() {
  for (;;) {
    if (GameUI::instance.read(&GameUI::gameOver)) co_return;
    // A shark destroyed behind our back (the scene going, a test) must not hold a place for ever.
    std::erase_if(totalSharks, [](const Ref<SceneObject>& s) { return !s; });
    // The count is tested before the wait, so one routine never keeps more than seven.
    if (totalSharks.size() >= kMaxSharks) {
      co_await nextFrame();
      continue;
    }
    co_await seconds(waitingTime);
    spawnOne();
    co_await nextFrame();
  }
}

void SharkSpawn::spawnOne() {
  if (sharkObjects.empty() || creatingPositions.empty()) {
    world().log().error("SharkSpawn: no shark template or no spawn point; no shark made");
    return;
  }
  Random& random = world().random();
  const TemplateRef& pattern = sharkObjects[static_cast<size_t>(random.range(0, static_cast<int>(sharkObjects.size())))];
  const Vec3& at = creatingPositions[static_cast<size_t>(random.range(0, static_cast<int>(creatingPositions.size())))];
  SceneObject& shark = world().instantiate(pattern, at, Quat{1, 0, 0, 0});
  totalSharks.push_back(ref(shark));
}

void SharkSpawn::visit(FieldVisitor& v) {
  v.field("creatingPositions", creatingPositions);
  v.field("totalSharks", totalSharks);
  v.field("sharkObjects", sharkObjects);
  v.field("waitingTime", waitingTime);
  v.operation("BlueSharkSpannings", [this] { BlueSharkSpannings(); });
}

}  // namespace ds
