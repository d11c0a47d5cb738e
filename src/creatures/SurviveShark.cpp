/*
 * Each frame the shark swims forward, then measures its distance to the target and strikes when
 * near enough. `sharkDead` is set both by a strike and by a kill, and ends swimming and striking
 * alike. The shared game-over flag, raised by whichever shark strikes, stops the swimming of the
 * others.
 */
#include "creatures/SurviveShark.h"

#include "creatures/SharkBody.h"
#include "frontend/SoundManager.h"
#include "platform/core/World.h"
#include "state/GameManager.h"
#include "state/GameUI.h"

namespace ds {

namespace {
constexpr int kStrikeState = 5;
}  // namespace

void SurviveShark::onStart() { sharkAnimator = ref(get<Animator>()); }

void SurviveShark::onFrame() {
  const bool gameOver = GameUI::instance.read(&GameUI::gameOver);
  const bool paused = GameManager::instance.read(&GameManager::gamePaused);
  if (!gameOver && !paused && !sharkDead) sharkMovingRandom();
  // Measured even while the game is frozen: a shark already in range of a stopped game strikes too.
  SceneObject* player = target.get();
  // A killed shark skips this, so a sinking body cannot strike the player.
  if (!sharkDead && player) {
    distance = glm::distance(player->transform().position(), transform().position());
    // Strictly closer: at exactly 30 units there is no strike yet.
    if (distance < kStrikeDistance) {
      // Set before the attack so that the strike happens once, not on every later frame in range.
      sharkDead = true;
      if (GameUI* ui = GameUI::instance.get()) ui->gameOver = true;
      sharkAttack();
      world().log().debug("GameOver");
    }
  }
}

void SurviveShark::sharkMovingRandom() {
  transform().translate(forwardVec() * (moveSpeed * world().clock().deltaTime()));
}

void SurviveShark::sharkAttack() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->makePlayerDeadSound();
  sharkbody::setState(sharkAnimator, kStrikeState);
  world().log().debug("Game Over");
  startRoutine(gameOver());
}

Routine SurviveShark::gameOver() {
  // The player's death is reported once; the wait after it only keeps the routine for another
  // frame.
  if (GameUI* ui = GameUI::instance.get()) ui->playerDead();
  co_await nextFrame();
}

void SurviveShark::sharkDie() {
  sharkDead = true;
  sharkbody::setState(sharkAnimator, sharkbody::kDeathState);
  // The sinking loop has no end of its own; it is the delayed destroy below that removes the shark
  // it moves.
  startRoutine(sharkFalling());
  world().destroy(object(), sharkbody::kRemoveAfterSeconds);
}

Routine SurviveShark::sharkFalling() {
  for (;;) {
    sharkbody::sinkStep(transform(), world().clock().deltaTime());
    co_await nextFrame();
  }
}

void SurviveShark::visit(FieldVisitor& v) {
  v.field("moveSpeed", moveSpeed);
  v.field("movingVelocity", movingVelocity);
  v.field("sharkAnimator", sharkAnimator);
  v.field("sharkDead", sharkDead);
  v.field("target", target);
  v.field("dinstanceReached", dinstanceReached);
  v.field("distance", distance);
  v.operation("sharkDie", [this] { sharkDie(); });
  v.operation("sharkMovingRandom", [this] { sharkMovingRandom(); });
  v.operation("sharkAttack", [this] { sharkAttack(); });
}

}  // namespace ds
