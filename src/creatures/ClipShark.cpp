/*
 * Swims the shark forward while `move` is set, and offers operations that play a splash, roar, or
 * end the shark's part. Sounds go through the MainUI instance and are skipped when there is none.
 */
#include "creatures/ClipShark.h"

#include <string>

#include "creatures/SniperMoving.h"
#include "frontend/MainUI.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace ds {

namespace {
constexpr int kCameraMoveState = 1;
}  // namespace

void ClipShark::onFrame() {
  if (move) transform().translate(forwardVec() * (moveSpeed * world().clock().deltaTime()));
}

// A missing camera, animator, hero or walker skips its own step alone, so the shark is hidden in
// any case.
void ClipShark::makeMove() {
  if (SceneObject* camera = mainCamera.get())
    if (Animator* a = camera->get<Animator>()) a->setInteger("State", kCameraMoveState);
  if (SceneObject* h = hero.get())
    if (SniperMoving* walker = h->get<SniperMoving>()) walker->startMoving();
  object().setActive(false);
}

void ClipShark::playParticles(int index) {
  if (index < 0 || index >= static_cast<int>(P.size())) {
    world().log().error("ClipShark: no splash " + std::to_string(index));
  } else if (ParticleSystem* splash = P[static_cast<size_t>(index)].get()) {
    splash->Play();
  }
  // This stands outside the index check, so a bad index or an empty slot still gives the sound.
  if (MainUI* ui = MainUI::instance.get()) ui->makeWaterSplashSound();
}

void ClipShark::sharkRoaring() {
  if (MainUI* ui = MainUI::instance.get()) ui->makeSharkRoar();
}

void ClipShark::visit(FieldVisitor& v) {
  v.field("move", move);
  v.field("moveSpeed", moveSpeed);
  v.field("hero", hero);
  v.field("mainCamera", mainCamera);
  v.field("P", P);
  v.operation("makeMove", [this] { makeMove(); });
  v.operation("playParticles", [this](int index) { playParticles(index); });
  v.operation("sharkRoaring", [this] { sharkRoaring(); });
}

}  // namespace ds
