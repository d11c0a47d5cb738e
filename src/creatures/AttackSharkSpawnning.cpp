/*
 * Makes attack sharks in timed waves, aims them at the player and tracks them in a list that
 * decides when the danger icon goes away. A wave is a routine that waits between spawns, and each
 * spawn appends to the list. A dying shark calls forget and then hideDangerIcon, in that order,
 * since the icon is hidden only once the list is empty. Continuing a game clears the list and the
 * game-over flag together.
 */
#include "creatures/AttackSharkSpawnning.h"

#include <string>

#include "creatures/AttackSharkMoving.h"
#include "platform/core/World.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

// The upper bounds are exclusive. The three draws advance the shared generator in the order x, y,
// z, so reordering them changes where sharks appear for a given seed.
Vec3 attackSharkSpawnPoint(Random& random) {
  const int x = random.range(-526, 528);
  const int y = random.range(8, 128);
  const int z = random.range(500, 550);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void AttackSharkSpawnning::onCreate() { registerLatest(instance, *this); }

void AttackSharkSpawnning::generateAttackShark() {
  const int no = world().random().range(1, 4);
  startRoutine(placeAttackShark(no));
}

Routine AttackSharkSpawnning::placeAttackShark(int no) {
  // The wave does not look at the game-over flag between its sharks; each spawn only decides
  // whether its icon shows.
  if (no >= 1 && no <= 3) {
    spawnAttackShark();
    // The first shark is already out, so the loop starts at 1: for no = 3 the sharks come at 0, 5
    // and 10 seconds.
    for (int i = 1; i < no; ++i) {
      co_await seconds(kWaveSpacingSeconds);
      spawnAttackShark();
    }
  }
  co_await nextFrame();
}

void AttackSharkSpawnning::spawnAttackShark() {
  if (!GameUI::instance.read(&GameUI::gameOver))
    setActive(dangerIcon, true);
  else
    world().log().debug("AttackSharkSpawnning: the game is over; an attack shark is made without its warning");
  if (!attackShark) {
    world().log().error("AttackSharkSpawnning: no attack shark template; none made");
    return;
  }
  SceneObject& shark = world().instantiate(attackShark, attackSharkSpawnPoint(world().random()), Quat{1, 0, 0, 0});
  // The shark is made unrotated and turned once here. Its approach moves along its own forward
  // direction and does not steer, so this aim fixes its whole course.
  if (SceneObject* player = targetPlayer.get()) shark.transform().lookAt(player->transform().position(), upVec());
  if (AttackSharkMoving* moving = shark.get<AttackSharkMoving>()) moving->target = targetPlayer;
  totalAttackSharks.push_back(ref(shark));
}

void AttackSharkSpawnning::hideDangerIcon() {
  if (totalAttackSharks.empty()) setActive(dangerIcon, false);
}

void AttackSharkSpawnning::destroyAttckSharks() {
  if (totalAttackSharks.empty()) return;
  // These sharks are removed without sharkDie, so there is no sinking or death animation.
  // References that no longer resolve are skipped.
  for (const Ref<SceneObject>& shark : totalAttackSharks)
    if (SceneObject* s = shark.get()) world().destroy(*s);
  totalAttackSharks.clear();
}

void AttackSharkSpawnning::startSpawnningAttck() {
  destroyAttckSharks();
  GameUI* ui = GameUI::instance.get();
  if (ui) ui->gameOver = false;
  setActive(dangerIcon, false);
  if (ui) setActive(ui->dangerIcon, false);
}

void AttackSharkSpawnning::forget(const SceneObject& shark) {
  // Matches by object identity.
  std::erase_if(totalAttackSharks, [&](const Ref<SceneObject>& s) { return s.get() == &shark; });
}

void AttackSharkSpawnning::visit(FieldVisitor& v) {
  v.field("attackShark", attackShark);
  v.field("targetPlayer", targetPlayer);
  v.field("dangerIcon", dangerIcon);
  v.field("totalAttackSharks", totalAttackSharks);
  v.operation("generateAttackShark", [this] { generateAttackShark(); });
  v.operation("placeAttackShark", [this](int no) { startRoutine(placeAttackShark(no)); });
  v.operation("spawnAttackShark", [this] { spawnAttackShark(); });
  v.operation("hideDangerIcon", [this] { hideDangerIcon(); });
  v.operation("destroyAttckSharks", [this] { destroyAttckSharks(); });
  v.operation("startSpawnningAttck", [this] { startSpawnningAttck(); });
}

}  // namespace ds
