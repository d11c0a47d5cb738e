#include "creatures/SharkMoving.h"

#include <algorithm>  // Required for: std::sort(), std::erase_if()
#include <vector>

#include "creatures/SharkBody.h"
#include "creatures/SharkSpawn.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "state/GameManager.h"

namespace ds {

namespace {

constexpr int kAlternativeSwimState = 1;
constexpr float kTurnRate = 3;            // fraction of the way per second a turning step takes
constexpr int kRandomTurnOdds = 8000;     // one draw per frame below this...
constexpr int kRandomTurnBelow = 10;      // ...starts a random turn when under this (1 in 800)

// The play box, in world coordinates; a shark strictly beyond any face leaves the game. There is
// no ceiling: the tagged surface turns sharks down long before they could escape upward.
constexpr float kBoxMaxZ = 590, kBoxMinZ = -40;
constexpr float kBoxMinX = -770, kBoxMaxX = 720;
constexpr float kBoxMinY = -310;

bool isPartOf(const SceneObject& part, const SceneObject& root) {
  for (const SceneObject* o = &part; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

bool outsidePlayBox(const Vec3& p) {
  return p.z > kBoxMaxZ || p.x < kBoxMinX || p.x > kBoxMaxX || p.y < kBoxMinY || p.z < kBoxMinZ;
}

// --- start and the frame -------------------------------------------------------------------------

void SharkMoving::onStart() {
  sharkAnimator = ref(get<Animator>());
  if (object().compareTag("Shark")) {
    GameManager* manager = GameManager::instance.get();
    if (SceneObject* player = manager ? manager->player.get() : nullptr)
      transform().lookAt(player->transform().position(), upVec());
  }
  moveSpeed = getMoveSpeed();
  if (getSwimID() == 1) sharkbody::setState(sharkAnimator, kAlternativeSwimState);
  startRoutine(sharkUpdating());
}

Routine SharkMoving::sharkUpdating() {
  for (;;) {
    if (!sharkDead) {
      sharkMovingRandom();
      const int draw = world().random().range(0, kRandomTurnOdds);
      if (draw < kRandomTurnBelow && object().compareTag("Shark")) startRoutine(shrakRotation());
    }
    // The look-ahead keeps running on a dead shark: a sinking body still turns at the borders and
    // is removed at once if it sinks out of the box.
    detectObstacles();
    co_await nextFrame();
  }
}

float SharkMoving::getMoveSpeed() { return world().random().range(minMoveSpeed, maxMoveSpeed); }

int SharkMoving::getSwimID() { return world().random().range(1, 3); }

void SharkMoving::sharkMovingRandom() {
  transform().translate(forwardVec() * (moveSpeed * world().clock().deltaTime()));
}

// --- the look-ahead and the play box ------------------------------------------------------------

void SharkMoving::detectObstacles() {
  hit = LookAhead{};
  if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
    // The nearest collider ahead that is not part of this shark (the ray starts at the shark's
    // origin, so its own head would hide every border from it) nor the player's body: a shark that
    // has just turned to face the player looks straight at it, and would never see the floor
    // beyond and swim on into the player.
    std::vector<RayHit> hits =
        physics->raycastAll(transform().position(), transform().forward(), static_cast<float>(playerSensor));
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    SceneObject& self = *object().root();
    for (const RayHit& h : hits) {
      if (isPartOf(*h.object, self) || h.object->compareTag("Player")) continue;
      hit = LookAhead{ref(h.object), h.point, h.distance};
      break;
    }
  }

  if (const SceneObject* other = hit.object.get()) {
    Routine (SharkMoving::*routine)() = nullptr;
    if (other->compareTag("Ground"))
      routine = &SharkMoving::shrakUpRotation;
    else if (other->compareTag("Top"))
      routine = &SharkMoving::shrakDownRotation;
    else if (other->compareTag("Right"))
      routine = &SharkMoving::shrakLeftRotation;
    else if (other->compareTag("Front"))
      routine = &SharkMoving::shrakFrontRotation;
    if (routine) {
      rotating = true;
      startRoutine((this->*routine)());
    }
  }

  if (outsidePlayBox(transform().position())) leaveGame();
}

void SharkMoving::leaveGame() {
  sharkDead = true;
  if (SharkSpawn* spawner = SharkSpawn::instance.get()) spawner->forget(object());
  world().destroy(object());
}

// --- turns ---------------------------------------------------------------------------------------

Routine SharkMoving::shrakRotation() { return turn(Turn::Random); }
Routine SharkMoving::shrakUpRotation() { return turn(Turn::Up); }
Routine SharkMoving::shrakDownRotation() { return turn(Turn::Down); }
Routine SharkMoving::shrakLeftRotation() { return turn(Turn::Left); }
Routine SharkMoving::shrakFrontRotation() { return turn(Turn::Front); }

Vec3 SharkMoving::drawTarget(Turn kind) {
  Random& random = world().random();
  switch (kind) {
    case Turn::Random: {
      // Whole numbers from -2 to 1 each: one target in 16 is zero and leaves the heading alone.
      const int a = random.range(-2, 2);
      const int b = random.range(-2, 2);
      return {static_cast<float>(a), static_cast<float>(b), 0};
    }
    case Turn::Up: {  // off the floor: up and back toward -x
      const float x = random.range(-10.0f, -8.0f);
      const float y = random.range(8.0f, 10.0f);
      return {x, y, 0};
    }
    case Turn::Down: {  // away from the surface: down and toward -x
      const float x = random.range(-10.0f, -8.0f);
      const float y = random.range(-10.0f, -8.0f);
      return {x, y, 0};
    }
    case Turn::Left:  // away from the right wall, toward world +x
      return {static_cast<float>(random.range(10, 80)), 0, 0};
    case Turn::Front:  // away from the far wall: straight up
      return {0, random.range(40.0f, 80.0f), 0};
  }
  return Vec3{0.0f};
}

Routine SharkMoving::turn(Turn kind) {
  const bool randomTurn = kind == Turn::Random;
  bool& guard = randomTurn ? rotating : groundFound;
  if (guard) co_return;  // a turn of this kind is under way
  guard = true;
  int counter = randomTurn ? 250 : kind == Turn::Down ? 150 : 250;
  Vec3 to = drawTarget(kind);
  for (;;) {
    if (counter <= 0) {
      to = Vec3{0.0f};
      co_return;
    }
    --counter;
    if (randomTurn)
      rotateTowards(to);
    else
      rotateTowardsUP(to);
    if (counter == 0) {
      rotating = false;
      if (!randomTurn) groundFound = false;
    }
    co_await nextFrame();
  }
}

void SharkMoving::rotateTowards(Vec3 to) {
  transform().setRotation(turnToward(transform().rotation(), to, kTurnRate, world().clock().deltaTime()));
}

void SharkMoving::rotateTowardsUP(Vec3 to) { rotateTowards(to); }

// --- death ---------------------------------------------------------------------------------------

void SharkMoving::sharkDie() {
  sharkDead = true;
  sharkbody::setState(sharkAnimator, sharkbody::kDeathState);
  startRoutine(sharkFalling());
  if (SharkSpawn* spawner = SharkSpawn::instance.get()) spawner->forget(object());
  world().destroy(object(), sharkbody::kRemoveAfterSeconds);
}

Routine SharkMoving::sharkFalling() {
  for (;;) {
    sharkbody::sinkStep(transform(), world().clock().deltaTime());
    co_await nextFrame();
  }
}

// --- fields --------------------------------------------------------------------------------------

void SharkMoving::visit(FieldVisitor& v) {
  v.field("moveSpeed", moveSpeed);
  v.field("sharkAnimator", sharkAnimator);
  v.field("sharkDead", sharkDead);
  v.field("maxMoveSpeed", maxMoveSpeed);
  v.field("minMoveSpeed", minMoveSpeed);
  v.field("rotating", rotating);
  v.field("groundFound", groundFound);
  v.readOnly("hit", [this] { return hit.object; });
  v.readOnly("hitDistance", [this] { return hit.distance; });
  v.field("playerSensor", playerSensor);
  v.operation("sharkDie", [this] { sharkDie(); });
  v.operation("getMoveSpeed", [this] { return getMoveSpeed(); });
  v.operation("getSwimID", [this] { return getSwimID(); });
  v.operation("sharkMovingRandom", [this] { sharkMovingRandom(); });
  v.operation("detectObstacles", [this] { detectObstacles(); });
}

}  // namespace ds
