/*
 * Runs a walker frame by frame: count down to a random decision, test the ground, turn toward the
 * target, then move. The decision sets the target and the state, and the state picks the clip and
 * whether the walking direction follows the target or is zeroed. Gravity is added after the move,
 * so a gain in fall speed first shows in the next frame's step.
 */
#include "creatures/Enemy.h"

#include <glm/geometric.hpp>  // Required for: glm::length(), glm::normalize()

#include "platform/anim/ClipPlayer.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {

namespace {

constexpr float kGravity = -90;        // units per second per second, before GravityMult
constexpr float kTurnRate = 5;
constexpr float kFadeSeconds = 0.3f;
constexpr float kRayExtra = 0.1f;

// Dividing a zero vector by its length would give NaN; onFrame tests for the zero to tell that
// there is no direction.
Vec3 normalizedOrZero(const Vec3& v) {
  const float length = glm::length(v);
  return length > 0 ? v / length : Vec3(0.0f);
}

// The straight blend of two rotations, normalised, the short way round.
Quat blend(Quat a, Quat b, float t) {
  // At kTurnRate 5 a frame longer than 0.2 s would give t above 1 and turn past the target; the
  // clamp stops there.
  t = glm::clamp(t, 0.0f, 1.0f);
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

ClipPlayer* Enemy::clips() const {
  const SceneObject* own = Myself.get();
  return own ? own->get<ClipPlayer>() : nullptr;
}

void Enemy::onStart() {
  // Myself is settled first because clips() finds the player through it.
  if (!Myself) Myself = ref(object());
  characterController = ref(get<CharacterBody>());
  if (ClipPlayer* c = clips()) c->playQueued(IdlePose);
}

// The upper bound of range is exclusive: x and z fall in -200 to 199, the wait in 100 to 499
// frames, and the state is 0 or 1. The point is in world coordinates, not relative to the walker.
void Enemy::decide() {
  Random& random = world().random();
  const int x = random.range(-200, 200);
  const int z = random.range(-200, 200);
  targetPosition = {static_cast<float>(x), 0, static_cast<float>(z)};
  timethink = random.range(100, 500);
  state = random.range(0, 2);
}

bool Enemy::groundTest() {
  const Collider* collider = get<Collider>();
  if (!collider) return false;
  if (const CharacterBody* body = characterController.get(); body && body->isGrounded()) return true;
  PhysicsWorld* physics = PhysicsWorld::of(world());
  if (!physics) return false;
  return physics->raycast(collider->bounds().center, {0, -1, 0}, DistanceToGround + kRayExtra).has_value();
}

void Enemy::onFrame() {
  const float dt = world().clock().deltaTime();
  if (timethink <= 0)
    decide();
  else
    --timethink;
  isGrounded = groundTest();

  const Vec3 position = transform().position();
  // Levelling the target with the walker keeps `toward` horizontal, so a height difference neither
  // tilts the facing nor shortens the run.
  targetPosition.y = position.y;
  const Vec3 toward = normalizedOrZero(targetPosition - position);
  // Standing on its target there is no way to face: it keeps its heading.
  if (toward != Vec3(0.0f)) transform().setRotation(blend(transform().rotation(), lookRotation(toward), kTurnRate * dt));

  if (state == 0) {
    if (ClipPlayer* c = clips()) c->crossFade(RunPose, kFadeSeconds);
    moveDirection = lerp(moveDirection, toward, Slip * dt);
  } else if (state == 1) {
    if (ClipPlayer* c = clips()) c->crossFade(IdlePose, kFadeSeconds);
    moveDirection = Vec3(0.0f);
  }

  // Speed scales the fall as well as the walk: at Speed 3, a fallvelocity of -2 drops 6 units per
  // second.
  const Vec3 step = Vec3(moveDirection.x, fallvelocity, moveDirection.z) * (Speed * dt);
  if (CharacterBody* body = characterController.get())
    body->move(step);
  else
    transform().translate(step, true);
  moveDirection.y = fallvelocity;

  // The fall speed builds up while nothing holds the walker and is kept on landing.
  if (!isGrounded) fallvelocity += GravityMult * kGravity * dt;
}

void Enemy::visit(FieldVisitor& v) {
  v.field("GravityMult", GravityMult);
  v.field("Slip", Slip);
  v.field("fallvelocity", fallvelocity);
  v.field("moveDirection", moveDirection);
  v.field("Myself", Myself);
  v.field("Speed", Speed);
  v.field("targetPosition", targetPosition);
  v.field("timethink", timethink);
  v.field("RunPose", RunPose);
  v.field("IdlePose", IdlePose);
  v.field("state", state);
  v.field("characterController", characterController);
  v.field("DistanceToGround", DistanceToGround);
  v.field("isGrounded", isGrounded);
  v.operation("groundTest", [this] { return groundTest(); });
}

}  // namespace ds
