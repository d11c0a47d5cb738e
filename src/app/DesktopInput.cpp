#include "app/DesktopInput.h"

#include <cmath>

#include "platform/core/FieldVisitor.h"
#include "platform/core/Instance.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/TapCheck.h"

namespace ds::app {

DesktopInput::DesktopInput(World& world, Input& input, DesktopBindings bindings)
    : world_(world), input_(input), bindings_(std::move(bindings)) {}

Vec2 DesktopInput::toScreen(Vec2 p) const { return Vec2(p.x, static_cast<float>(input_.screenHeight()) - p.y); }

// A shortcut presses the control where a player would, so a hidden, covered or frozen control
// ignores the key exactly as it ignores a finger.
void DesktopInput::tapControl(const std::string& name) {
  SceneObject* control = world_.find(name);
  if (!control) return;
  const TapCheck check = checkTap(world_, *control);
  if (check.ok) queueTap(input_, check.point);
}

void DesktopInput::zoomStep(int step) {
  Component* target = InstanceSlot::find(bindings_.zoomStepClass);
  if (!target) return;
  const FieldTable table = FieldTable::of(*target);
  const OperationAccess* op = table.operation(bindings_.zoomStepOperation);
  if (!op || op->arity != 1) return;
  std::string error;
  op->call(Value(step), error);
  if (!error.empty()) world_.log().engine("desktop: a zoom step was refused: " + error);
}

DesktopInput::Request DesktopInput::key(const WindowEvent& e) {
  if (e.kind != WindowEvent::Kind::KeyDown || e.repeat) return Request::None;
  switch (e.key) {
    case Key::Space: tapControl(bindings_.fireControl); break;
    case Key::Z: tapControl(bindings_.zoomControl); break;
    case Key::PageUp: zoomStep(+1); break;
    case Key::PageDown: zoomStep(-1); break;
    case Key::Escape: input_.queueBack(); break;
    case Key::F11: return Request::ToggleFullscreen;
    case Key::Other: break;
  }
  return Request::None;
}

DesktopInput::Request DesktopInput::handle(const WindowEvent& e) {
  using Kind = WindowEvent::Kind;
  switch (e.kind) {
    case Kind::Quit:
      world_.requestQuit();
      break;
    case Kind::Resized:
      if (e.width > 0 && e.height > 0) input_.setScreenSize(e.width, e.height);
      break;
    case Kind::FocusGained:
    case Kind::FocusLost:
      if (focused_ != (e.kind == Kind::FocusGained)) {
        focused_ = !focused_;
        world_.notifyFocus(focused_);
      }
      break;
    case Kind::Minimized:
    case Kind::Restored:
      if (minimized_ != (e.kind == Kind::Minimized)) {
        minimized_ = !minimized_;
        world_.notifyPause(minimized_);
      }
      break;
    case Kind::MouseDown:
    case Kind::MouseUp: {
      const Vec2 at = toScreen(e.position);
      if (e.button == MouseButton::Left) input_.queueMouseButton(e.kind == Kind::MouseDown, at.x, at.y);
      else if (e.button == MouseButton::Right && e.kind == Kind::MouseDown) tapControl(bindings_.zoomControl);
      break;
    }
    case Kind::MouseMove: {
      const Vec2 at = toScreen(e.position);
      input_.queuePointerMove(at.x, at.y);
      break;
    }
    case Kind::Wheel:
      // One step per notch; a smooth wheel's fractions round to the nearest notch.
      if (std::isfinite(e.wheel))
        for (int i = 0, n = static_cast<int>(std::lround(std::fabs(e.wheel))); i < n && i < 10; ++i)
          zoomStep(e.wheel > 0 ? +1 : -1);
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      return key(e);
    case Kind::FingerDown:
    case Kind::FingerMove:
    case Kind::FingerUp: {
      const Vec2 at = toScreen(e.position);
      const TouchPhase phase = e.kind == Kind::FingerDown ? TouchPhase::Began
                               : e.kind == Kind::FingerUp ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
      // Touch ids of the system's fingers stay clear of the mouse's and the scripted taps' ids.
      input_.queueTouch(phase, static_cast<TouchId>(e.finger & 0x3fffffff), at.x, at.y);
      break;
    }
  }
  return Request::None;
}

}  // namespace ds::app
