// The interface's part of the frame. Add one to the world after the Input system:
//
//   world.addSystem(std::make_unique<UiSystem>(world));
//
// In the events stage it reads the touches of the frame from Input (every finger, and the mouse
// as one finger) and delivers taps: a finger that comes down on a button and is lifted on the same
// button calls its click listeners once, in the order the touches happened. A finger lifted
// elsewhere, or taken away by the system, clicks nothing; a disabled or non-interactable button
// calls nothing.
//
// It also runs the immediate-mode GUI's pass (Gui.h): the pass opens after the frame hooks and
// closes after the components' GUI hooks, and its commands stay readable until the next one opens.
#pragma once

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/input/Touch.h"
#include "platform/ui/Gui.h"

namespace ds {

class Button;
class SceneObject;

class UiSystem : public WorldSystem {
 public:
  // A finger lifted on the button it came down on, in the last stepped frame.
  struct Tap {
    Ref<Button> button;
    bool clicked = false;  // false when the button was disabled or not interactable
  };

  explicit UiSystem(World& world) : gui_(world) {}

  Gui& gui() { return gui_; }
  const Gui& gui() const { return gui_; }

  // The taps of the last stepped frame, in order.
  const std::vector<Tap>& taps() const { return taps_; }
  // Whether a tap in the last stepped frame clicked the button that `control` belongs to (a
  // button on it or above it).
  bool clicked(const SceneObject& control) const;

  void onEvents(World& world) override;
  void afterFrame(World&) override { gui_.beginPass(); }
  void onGui(World&) override { gui_.endPass(); }
  void onSceneLoaded(World&) override;

 private:
  struct Press {
    TouchId id = 0;
    Ref<Button> button;
  };

  void begin(World& world, const TouchEvent& e);
  void end(World& world, const TouchEvent& e, bool lifted);
  void release(Press& press);

  Gui gui_;
  std::vector<Press> presses_;  // fingers held on buttons
  std::vector<Tap> taps_;
  bool warnedNoInput_ = false;
};

}  // namespace ds
