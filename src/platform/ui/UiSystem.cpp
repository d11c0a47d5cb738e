/*
 * Turns each frame's touch events into presses and taps on buttons. A finger coming down on a
 * button is kept in presses_ and counted in the button's pressCount_; when it is lifted, a second
 * hit test decides whether the button is clicked. The outcome goes into taps_, which clicked()
 * searches until the next events stage clears it.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTree.h"

namespace ds {

bool UiSystem::clicked(const SceneObject& control) const {
  const Button* b = buttonFor(control);
  if (!b) return false;
  return std::any_of(taps_.begin(), taps_.end(), [b](const Tap& t) { return t.clicked && t.button.get() == b; });
}

void UiSystem::onEvents(World& world) {
  taps_.clear();
  Input* input = world.system<Input>();
  if (!input) {
    if (!warnedNoInput_) world.log().engine("ui: the world has no input system; controls take no taps");
    warnedNoInput_ = true;
    return;
  }
  input->update(world);  // this frame's touches, whichever system the world runs first
  for (const TouchEvent& e : input->frameEvents()) {
    switch (e.phase) {
      case TouchPhase::Began: begin(world, e); break;
      case TouchPhase::Ended: end(world, e, true); break;
      case TouchPhase::Cancelled: end(world, e, false); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: break;  // where the finger is lifted decides, not the way there
    }
  }
}

void UiSystem::begin(World& world, const TouchEvent& e) {
  // A finger that comes down again without having been lifted starts over.
  for (Press& p : presses_)
    if (p.id == e.id) release(p);
  std::erase_if(presses_, [&](const Press& p) { return p.id == e.id; });

  const std::optional<UiHit> hit = hitTest(world, e.position);
  if (!hit || !hit->button) return;
  ++hit->button->pressCount_;
  presses_.push_back(Press{e.id, ref(hit->button)});
}

void UiSystem::end(World& world, const TouchEvent& e, bool lifted) {
  const auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == e.id; });
  if (it == presses_.end()) return;
  // The press is dropped and its count given back before the checks below, so a cancelled finger
  // leaves nothing behind.
  Press press = *it;
  presses_.erase(it);
  release(press);
  Button* button = press.button.get();
  if (!lifted || !button) return;
  // Only the lift point counts: a finger that slides off and back still clicks.
  const std::optional<UiHit> hit = hitTest(world, e.position);
  if (!hit || hit->button != button) return;
  const bool done = button->click();
  taps_.push_back(Tap{press.button, done});
}

void UiSystem::release(Press& press) {
  // With two fingers on one button, lifting one takes the count from 2 to 1.
  if (Button* b = press.button.get()) b->pressCount_ = std::max(0, b->pressCount_ - 1);
}

void UiSystem::onSceneLoaded(World&) {
  // A finger still down after the load clicks nothing when lifted, since end() finds no press for
  // it.
  for (Press& p : presses_) release(p);
  presses_.clear();
}

}  // namespace ds
