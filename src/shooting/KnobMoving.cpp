/*
 * Turns a held knob at a fixed speed and makes zoom steps of the bands it enters. A press starts a
 * routine that calls step once a frame until release; step compares the pointer with ip_, rotates
 * the knob and looks up its band. enter then decides from keys and prevKey whether that band may
 * count before the controls are told to zoom.
 */
#include "shooting/KnobMoving.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "shooting/FPSInputControllerMobile.h"

namespace ds {

// Band 1 is (340, 350] and band 7 is (280, 290], so 345 gives 1 and 335 gives 2.
int knobBandDown(float z) {
  for (int band = 1; band <= 7; ++band) {
    const float top = 360.0f - 10.0f * static_cast<float>(band);
    if (z > top - 10.0f && z <= top) return band;
  }
  return 0;
}

// The same place counts one less than on the way down: 335 is band 2 there and band 1 here.
int knobBandUp(float z) {
  for (int band = 0; band <= 6; ++band) {
    const float bottom = 340.0f - 10.0f * static_cast<float>(band);
    if (z >= bottom && z < bottom + 10.0f) return band;
  }
  return -1;
}

void KnobMoving::onPressBegin(Vec2) {
  moveKnob = true;
  // While the knob is held the drag does not turn the view.
  if (FPSInputControllerMobile* controls = FPSInputControllerMobile::instance.get()) controls->panning = false;
  if (const Input* input = world().system<Input>()) ip_ = Vec3(input->pointerPosition(), 0.0f);
  // moveKnob has to be set by now, as the routine's loop ends at once on a false flag.
  startRoutine(knobMoving());
}

void KnobMoving::onPressEnd(Vec2) { moveKnob = false; }

Routine KnobMoving::knobMoving() {
  while (moveKnob) {
    step();
    co_await nextFrame();
  }
}

void KnobMoving::step() {
  const Input* input = world().system<Input>();
  if (!input) return;
  const Vec2 pointer = input->pointerPosition();
  const float turn = kTurnSpeed * static_cast<float>(world().clock().deltaTime());
  const float z = transform().localEulerAngles().z;
  // Only the direction of the drag matters, not its length. At a stop ip_ stays put, so the
  // pointer must pass it again before the knob turns back.
  if (pointer.y < ip_.y && z >= kLowest) {
    transform().rotate({0.0f, 0.0f, -turn});
    if (const int band = knobBandDown(transform().localEulerAngles().z); band > 0) zooming(band);
    ip_ = Vec3(pointer, 0.0f);
  } else if (pointer.y > ip_.y && z < kHighest) {
    transform().rotate({0.0f, 0.0f, turn});
    if (const int band = knobBandUp(transform().localEulerAngles().z); band >= 0) zoomingReduce(band);
    ip_ = Vec3(pointer, 0.0f);
  }
}

// A band may be entered when `keys` holds it; band 0, the knob's rest, always may. Entering it
// gives the band left behind back, so each band fires once per entry.
bool KnobMoving::enter(int i) {
  const bool held = std::find(keys.begin(), keys.end(), i) != keys.end();
  if ((held ? i : 0) != i) return false;
  // With keys {1, 2, 3} and prevKey 0, entering 1 leaves {2, 3, 0} and prevKey 1, so 1 is refused
  // until another band is entered.
  keys.push_back(prevKey);
  prevKey = i;
  if (auto it = std::find(keys.begin(), keys.end(), i); it != keys.end()) keys.erase(it);
  return true;
}

void KnobMoving::zooming(int i) {
  if (!enter(i)) return;
  if (FPSInputControllerMobile* controls = FPSInputControllerMobile::instance.get()) controls->lenceZooming(1);
}

void KnobMoving::zoomingReduce(int i) {
  if (!enter(i)) return;
  if (FPSInputControllerMobile* controls = FPSInputControllerMobile::instance.get()) controls->lenceZooming(-1);
}

void KnobMoving::visit(FieldVisitor& v) {
  v.field("moveKnob", moveKnob);
  v.field("keys", keys);
  v.field("prevKey", prevKey);
  v.readOnly("ip", [this] { return ip_; });
  v.operation("zooming", [this](int i) { zooming(i); });
  v.operation("zoomingReduce", [this](int i) { zoomingReduce(i); });
}

}  // namespace ds
