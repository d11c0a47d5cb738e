#include "creatures/AttackSharkMoving.h"

#include "creatures/AttackSharkSpawnning.h"
#include "creatures/SharkBody.h"
#include "frontend/SoundManager.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "state/GameUI.h"

namespace ds {

namespace {

constexpr int kStrikeState = 5;
constexpr int kSwimPastState = 2;
constexpr double kSwimPastAfter = 3;    // seconds from the strike until it swims on past

}  // namespace

void AttackSharkMoving::onStart() {
  sharkAnimator = ref(get<Animator>());
  moveSpeed = getMoveSpeed();
  calculateDistance();
}

void AttackSharkMoving::onFrame() {
  // Approach; the heading stays as the spawner aimed it, only the marker follows the player.
  if (!sharkDead && !distanceReached && !GameUI::instance.read(&GameUI::gameOver)) {
    sharkMovingRandom();
    moveSpeed += kAcceleration * world().clock().deltaTime();
    SceneObject* marker = object().child(0);
    if (SceneObject* player = target.get(); marker && player) marker->transform().lookAt(player->transform().position());
  }
  // The strike test runs dead or alive, game over or not (a shark with no target has nothing to
  // strike).
  if (!distanceReached && target) {
    calculateDistance();
    if (distance < kStrikeDistance) {
      distanceReached = true;
      setMarkerActive(false);
      sharkAttack();
    }
  }
  if (sharkKilled) sharkMovingRandom();  // swims on past at its last speed
}

void AttackSharkMoving::sharkMovingRandom() {
  transform().translate(forwardVec() * (moveSpeed * world().clock().deltaTime()));
}

void AttackSharkMoving::calculateDistance() {
  if (SceneObject* player = target.get())
    distance = glm::distance(player->transform().position(), transform().position());
}

float AttackSharkMoving::getMoveSpeed() { return static_cast<float>(world().random().range(20, 30)); }

int AttackSharkMoving::getSwimID() { return world().random().range(1, 3); }

void AttackSharkMoving::setMarkerActive(bool on) {
  if (SceneObject* marker = object().child(0)) marker->setActive(on);
}

// --- the strike ----------------------------------------------------------------------------------

void AttackSharkMoving::sharkAttack() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->makePlayerDeadSound();
  sharkbody::setState(sharkAnimator, kStrikeState);
  world().log().debug("Game Over");
  startRoutine(gameOver());
}

Routine AttackSharkMoving::gameOver() {
  // The blood routine belongs to the game state: it goes on even when this shark is cleared away.
  if (GameUI* ui = GameUI::instance.get()) ui->startRoutine(ui->playerblood());
  co_await seconds(kSwimPastAfter);
  sharkbody::setState(sharkAnimator, kSwimPastState);
  sharkKilled = true;
  co_await nextFrame();
}

// --- death ---------------------------------------------------------------------------------------

void AttackSharkMoving::sharkDie() {
  sharkDead = true;
  setMarkerActive(false);
  sharkbody::setState(sharkAnimator, sharkbody::kDeathState);
  startRoutine(sharkFalling());
  if (AttackSharkSpawnning* spawner = AttackSharkSpawnning::instance.get()) {
    spawner->forget(object());
    spawner->hideDangerIcon();
  }
  world().destroy(object(), sharkbody::kRemoveAfterSeconds);
}

Routine AttackSharkMoving::sharkFalling() {
  for (;;) {
    sharkbody::sinkStep(transform(), world().clock().deltaTime());
    co_await nextFrame();
  }
}

void AttackSharkMoving::visit(FieldVisitor& v) {
  v.field("moveSpeed", moveSpeed);
  v.field("sharkAnimator", sharkAnimator);
  v.field("sharkDead", sharkDead);
  v.field("distance", distance);
  v.field("target", target);
  v.field("distanceReached", distanceReached);
  v.field("sharkKilled", sharkKilled);
  v.operation("sharkDie", [this] { sharkDie(); });
  v.operation("sharkMovingRandom", [this] { sharkMovingRandom(); });
  v.operation("calculateDistance", [this] { calculateDistance(); });
  v.operation("sharkAttack", [this] { sharkAttack(); });
  v.operation("getMoveSpeed", [this] { return getMoveSpeed(); });
  v.operation("getSwimID", [this] { return getSwimID(); });
}

}  // namespace ds
