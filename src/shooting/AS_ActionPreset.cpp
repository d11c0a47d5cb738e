/*
 * Base reactions to a bullet's reports: they record the detected target and the impact in the
 * action camera found in the scene, and the detection and hit handlers do nothing without one. The
 * first sight of a target also starts a routine that ends the action when the bullet flies past
 * without a hit. The bullet-following preset does its own work first and then calls these, because
 * it reads the camera's flags as they were before the report.
 */
#include "shooting/AS_ActionPreset.h"

#include <functional>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/AS_Bullet.h"
#include "shooting/AS_BulletHiter.h"
#include "state/GameUI.h"

namespace ds {

namespace {

AS_ActionCamera* findActionCamera(SceneObject& object) {
  if (auto* camera = object.get<AS_ActionCamera>()) return camera;
  for (size_t i = 0; i < object.childCount(); ++i)
    if (auto* camera = findActionCamera(*object.child(i))) return camera;
  return nullptr;
}

}  // namespace

void AS_ActionPreset::onStart() { Initialize(); }

void AS_ActionPreset::Initialize() {
  ActionCam.reset();
  for (const auto& root : scene().roots())
    if (AS_ActionCamera* camera = findActionCamera(*root)) {
      ActionCam = ref(camera);
      return;
    }
}

void AS_ActionPreset::Shoot(SceneObject& bullet) { world().log().debug("action preset: shot " + bullet.name()); }

void AS_ActionPreset::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 /*point*/) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  camera->Detected = true;
  camera->ObjectLookAtRoot = target.RootObject;
  startRoutine(checkBulletPassing(ref(bullet.object()), ref(target.object())));
}

void AS_ActionPreset::TargetDetected(AS_Bullet& /*bullet*/, AS_BulletHiter& target, Vec3 /*point*/) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  camera->Detected = true;
  camera->ObjectLookAtRoot = target.RootObject;
}

void AS_ActionPreset::TargetHited(AS_Bullet& /*bullet*/, AS_BulletHiter& /*target*/, Vec3 point) {
  AS_ActionCamera* camera = ActionCam.get();
  if (!camera) return;
  camera->HitTarget = true;
  camera->PositionHit = point;
}

// A bullet finished without reaching its target: the action ends and time eases back to normal.
void AS_ActionPreset::OnBulletDestroy() {
  AS_ActionCamera* camera = ActionCam.get();
  // After a hit the camera must hold on the impact until its own time is up.
  if (!camera || camera->HitTarget) return;
  camera->ClearTarget();
  camera->TimeSet(1);
}

// The bullet's distance to where the target stood shrinks while it closes in; the first frame it
// grows, the bullet has gone past.
Routine AS_ActionPreset::checkBulletPassing(Ref<SceneObject> bullet, Ref<SceneObject> target) {
  const SceneObject* shot = bullet.get();
  const SceneObject* aim = target.get();
  if (!shot || !aim) co_return;
  // Taken once, so a target that moves on does not shift the measure: distances of 30, 12, 4 and 9
  // end the loop at 9.
  const Vec3 targetPosition = aim->transform().position();
  float distance = glm::length(shot->transform().position() - targetPosition);
  for (;;) {
    // Fetched again after each wait, as the bullet may be destroyed on a hit.
    shot = bullet.get();
    if (!shot) co_return;
    const float now = glm::length(shot->transform().position() - targetPosition);
    // Equal distances, as when time stands still, do not count as passing.
    if (now > distance) break;
    distance = now;
    co_await nextFrame();
  }
  world().log().debug("action preset: the bullet passed its target");
  co_await seconds(kPassedGraceSeconds);
  if (!GameUI::instance.read(&GameUI::hitted)) OnBulletDestroy();
}

// --- ground helpers ------------------------------------------------------------------------------------

// The sea has no terrain of its own: whatever collider lies below counts as the ground.
RayHit AS_ActionPreset::PositionOnTerrain(Vec3 position) {
  if (PhysicsWorld* physics = PhysicsWorld::of(world()))
    if (auto hit = physics->raycast(position, Vec3(0, -1, 0))) return *hit;
  RayHit none;
  none.point = position;
  return none;
}

Vec3 AS_ActionPreset::TerrainFloor(Vec3 position) {
  // Starts 100 units up so that ground above the position is found too: at height -5 under ground
  // at -2, the result is -1.
  const RayHit ground = PositionOnTerrain(position + Vec3(0, 100, 0));
  if (position.y < ground.point.y) return {position.x, ground.point.y + 1, position.z};
  return position;
}

Vec3 AS_ActionPreset::GetRandomArea(Vec3 position, float size) {
  Random& random = world().random();
  // Two statements fix the order of the draws, which C++ leaves open among function arguments.
  const float a = random.range(-size, size);
  const float b = random.range(-size, size);
  return position + Vec3(a, 0, b);
}

// Kept apart from visit so that a derived preset can add its own fields after these.
void AS_ActionPreset::visitPreset(FieldVisitor& v) {
  v.field("ActionCam", ActionCam);
  v.operation("Initialize", [this] { Initialize(); });
  v.operation("OnBulletDestroy", [this] { OnBulletDestroy(); });
}

void AS_ActionPreset::visit(FieldVisitor& v) { visitPreset(v); }

}  // namespace ds
