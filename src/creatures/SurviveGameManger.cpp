/*
 * Drives the waves of Survive mode. Creation and each restart go through startSpawnning, which
 * clears the old sharks and the game-over flag and starts a routine that alternates waiting and
 * making a shark until that flag is set again. Meanwhile onFrame advances the timer and, once,
 * changes the `waitingTime` the routine reads before each wait.
 */
#include "creatures/SurviveGameManger.h"

#include <string>

#include "creatures/SurviveShark.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

Vec3 surviveSharkSpawnPoint(Random& random) {
  // The integer range leaves out its upper bound, so x reaches 469 at most.
  const int x = random.range(-158, 470);
  const int y = random.range(8, 73);
  const int z = random.range(500, 600);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void SurviveGameManger::onCreate() {
  registerLatest(instance, *this);
  startSpawnning();
}

void SurviveGameManger::startSpawnning() {
  destroyAllSharks();
  // Cleared before the routine starts, because the routine ends as soon as it finds the flag set.
  if (GameUI* ui = GameUI::instance.get()) ui->gameOver = false;
  startRoutine(startSpawning2());
}

void SurviveGameManger::destroyAllSharks() {
  if (spawnnedSharks.empty()) return;
  // Killed sharks destroy themselves and stay listed: a handle to one that is gone does nothing.
  for (const Ref<SceneObject>& shark : spawnnedSharks)
    if (SceneObject* s = shark.get()) world().destroy(*s);
  spawnnedSharks.clear();
}

void SurviveGameManger::onFrame() {
  // Game over and pause both freeze the timer and its label.
  if (GameUI::instance.read(&GameUI::gameOver) || GameManager::instance.read(&GameManager::gamePaused)) return;
  timer += world().clock().deltaTime() * timeSpeed;
  setText(timerText, std::to_string(static_cast<int>(timer)));
  // `difficult` keeps this to a single change. Since a restart keeps the timer, later waves stay
  // at the longer interval.
  if (timer > kHardAfterSeconds && !difficult) {
    difficult = true;
    waitingTime = kHardWaitingTime;
  }
}

Routine SurviveGameManger::startSpawning2() {
  for (;;) {
    if (GameUI::instance.read(&GameUI::gameOver)) co_return;
    // Read afresh on each round; a wait already begun keeps its old length.
    co_await seconds(waitingTime);
    // Made whatever the flag says now: a shark due when the game ended is made, frozen, and
    // cleared by the next revive.
    makeShark();
    co_await nextFrame();
  }
}

void SurviveGameManger::makeShark() {
  if (!surviveShark) {
    world().log().error("SurviveGameManger: no Survive shark template; none made");
    return;
  }
  SceneObject& shark = world().instantiate(surviveShark, surviveSharkSpawnPoint(world().random()), Quat{1, 0, 0, 0});
  sShark = ref(shark);
  // Without a target the shark would swim but never measure a distance, and so never strike.
  if (SurviveShark* moving = shark.get<SurviveShark>()) moving->target = player;
  // Aimed once, here; the shark then swims straight along this heading. With no player it keeps
  // the unrotated one.
  if (SceneObject* target = player.get()) shark.transform().lookAt(target->transform().position(), upVec());
  spawnnedSharks.push_back(ref(shark));
}

void SurviveGameManger::visit(FieldVisitor& v) {
  v.field("timer", timer);
  v.field("timeSpeed", timeSpeed);
  v.field("timerText", timerText);
  v.field("player", player);
  v.field("surviveSharkCreatingPositions", surviveSharkCreatingPositions);
  v.field("surviveShark", surviveShark);
  v.field("waitingTime", waitingTime);
  v.field("difficult", difficult);
  v.field("sShark", sShark);
  v.field("spawnnedSharks", spawnnedSharks);
  v.operation("startSpawnning", [this] { startSpawnning(); });
  v.operation("destroyAllSharks", [this] { destroyAllSharks(); });
}

}  // namespace ds
