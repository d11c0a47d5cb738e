#include "app/DesktopInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/FieldVisitor.h"
#include "platform/core/Instance.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TapCheck.h"
#include "platform/ui/UiTree.h"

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

bool DesktopInput::inPlay() const {
  SceneObject* fire = world_.find(bindings_.fireControl);
  return fire && checkTap(world_, *fire).ok;
}

// --- the game pad ------------------------------------------------------------------------------------

namespace {

// A stick's tilt with its dead zone taken out, so that it rises from 0 at the dead zone's edge
// to 1 at full tilt.
Vec2 live(Vec2 stick) {
  const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
  if (!(length > DesktopInput::kDeadZone)) return Vec2(0.0f);
  const float scaled = std::min((length - DesktopInput::kDeadZone) / (1 - DesktopInput::kDeadZone), 1.0f);
  return stick * (scaled / length);
}

constexpr float kTriggerDown = 0.5f;  // a trigger presses past this and lets go below kTriggerUp
constexpr float kTriggerUp = 0.3f;
constexpr float kFlick = 0.6f;        // the left stick moves the focus past this tilt
constexpr float kFocusGrow = 1.1f;
// The focused control's colour is lit until its brightest channel comes near this (a dark control
// lights up most), and at least by a quarter.
constexpr float kFocusLight = 0.8f;

}  // namespace

void DesktopInput::pad(const WindowEvent& e) {
  using Kind = WindowEvent::Kind;
  switch (e.kind) {
    case Kind::PadAdded: ++pads_; break;
    case Kind::PadRemoved:
      pads_ = std::max(pads_ - 1, 0);
      leftStick_ = rightStick_ = Vec2(0.0f);
      leftTrigger_ = rightTrigger_ = false;
      updateLookStick();
      break;
    case Kind::PadButtonDown: padButton(e.padButton); break;
    case Kind::PadAxisMoved: padAxis(e.padAxis, e.axis); break;
    default: break;
  }
}

void DesktopInput::padButton(PadButton button) {
  if (button == PadButton::Start) {
    input_.queueBack();
    return;
  }
  if (inPlay()) {
    switch (button) {
      case PadButton::South: tapControl(bindings_.fireControl); break;
      case PadButton::East: tapControl(bindings_.zoomControl); break;
      case PadButton::LeftShoulder: zoomStep(-1); break;
      case PadButton::RightShoulder: zoomStep(+1); break;
      default: break;
    }
    return;
  }
  switch (button) {
    case PadButton::South: pressFocused(); break;
    case PadButton::East: input_.queueBack(); break;
    case PadButton::DpadUp: moveFocus(Move::Up); break;
    case PadButton::DpadDown: moveFocus(Move::Down); break;
    case PadButton::DpadLeft: moveFocus(Move::Left); break;
    case PadButton::DpadRight: moveFocus(Move::Right); break;
    default: break;
  }
}

void DesktopInput::padAxis(PadAxis axis, float value) {
  if (!std::isfinite(value)) return;
  switch (axis) {
    case PadAxis::LeftX: leftStick_.x = value; break;
    case PadAxis::LeftY: leftStick_.y = value; break;
    case PadAxis::RightX: rightStick_.x = value; break;
    case PadAxis::RightY: rightStick_.y = value; break;
    case PadAxis::LeftTrigger:
    case PadAxis::RightTrigger: {
      bool& held = axis == PadAxis::LeftTrigger ? leftTrigger_ : rightTrigger_;
      if (!held && value > kTriggerDown) {
        held = true;
        const bool play = inPlay();
        if (axis == PadAxis::RightTrigger) {
          if (play) tapControl(bindings_.fireControl);
          else pressFocused();
        } else if (play) {
          tapControl(bindings_.zoomControl);
        }
      } else if (held && value < kTriggerUp) {
        held = false;
      }
      return;
    }
    case PadAxis::Other: return;
  }
  updateLookStick();
  // Out of play the left stick flicks the focus from control to control.
  if (axis == PadAxis::LeftX || axis == PadAxis::LeftY) {
    const Vec2 tilt = leftStick_;
    const float reach = std::max(std::fabs(tilt.x), std::fabs(tilt.y));
    if (stickFlicked_ && reach < kTriggerUp) stickFlicked_ = false;
    if (!stickFlicked_ && reach > kFlick && !inPlay()) {
      stickFlicked_ = true;
      if (std::fabs(tilt.x) > std::fabs(tilt.y)) moveFocus(tilt.x > 0 ? Move::Right : Move::Left);
      else moveFocus(tilt.y > 0 ? Move::Up : Move::Down);
    }
  }
}

// Either stick aims; together they add up, as far as full tilt.
void DesktopInput::updateLookStick() {
  Vec2 aim = live(leftStick_) + live(rightStick_);
  aim = Vec2(std::clamp(aim.x, -1.0f, 1.0f), std::clamp(aim.y, -1.0f, 1.0f));
  input_.setLookStick(aim);
}

std::vector<SceneObject*> DesktopInput::focusable() const {
  std::vector<SceneObject*> out;
  world_.forEachObject([&](SceneObject& o) {
    const Button* button = o.get<Button>();
    if (button && button->acceptsClicks() && !o.destroyRequested() && checkTap(world_, o).ok) out.push_back(&o);
  });
  return out;
}

bool DesktopInput::moveFocus(Move move) {
  const std::vector<SceneObject*> candidates = focusable();
  if (candidates.empty()) return false;
  SceneObject* from = focus_.get();
  if (!from || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
    // Nothing focused yet: the topmost control, leftmost among equals.
    SceneObject* first = *std::min_element(candidates.begin(), candidates.end(), [this](SceneObject* a, SceneObject* b) {
      const Vec2 pa = checkTap(world_, *a).point, pb = checkTap(world_, *b).point;
      return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
    });
    setFocus(first);
    return true;
  }
  const Vec2 at = checkTap(world_, *from).point;
  const Vec2 way = move == Move::Up ? Vec2(0, 1) : move == Move::Down ? Vec2(0, -1) : move == Move::Left ? Vec2(-1, 0) : Vec2(1, 0);
  SceneObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (SceneObject* c : candidates) {
    if (c == from) continue;
    const Vec2 d = checkTap(world_, *c).point - at;
    const float along = d.x * way.x + d.y * way.y;
    if (along <= 1) continue;
    const float across = std::fabs(d.x * way.y - d.y * way.x);
    // Nearest along the way, with controls off to the side counting as further away.
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (!best) return false;
  setFocus(best);
  return true;
}

void DesktopInput::setFocus(SceneObject* control) {
  if (SceneObject* old = focus_.get()) {
    old->transform().setLocalScale(focusScale_);
    if (Button* button = old->get<Button>()) button->normalColor = focusColor_;
  }
  focus_ = control ? ref(*control) : Ref<SceneObject>();
  if (!control) return;
  focusScale_ = control->transform().localScale();
  control->transform().setLocalScale(focusScale_ * kFocusGrow);
  // Lit up as well as larger, so that even a small control reads as the focused one.
  if (Button* button = control->get<Button>()) {
    focusColor_ = button->normalColor;
    const Graphic* graphic = button->target();
    const Color shown = graphic ? modulate(graphic->color, focusColor_) : focusColor_;
    const float light = std::clamp(kFocusLight / std::max({shown.r, shown.g, shown.b, 0.01f}), 1.25f, 3.0f);
    button->normalColor = Color{focusColor_.r * light, focusColor_.g * light, focusColor_.b * light, focusColor_.a};
  }
}

void DesktopInput::pressFocused() {
  SceneObject* control = focus_.get();
  const TapCheck check = control ? checkTap(world_, *control) : TapCheck{};
  if (!check.ok) {
    moveFocus(Move::Down);  // nothing to press yet: the first press shows where the focus is
    return;
  }
  queueTap(input_, check.point);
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
      if (e.button == MouseButton::Left) {
        mouseHeld_ = e.kind == Kind::MouseDown;
        // A press on a control is a click, not an aim.
        aimingDrag_ = mouseHeld_ && inPlay() && !hitTest(world_, at);
        input_.queueMouseButton(mouseHeld_, at.x, at.y);
      }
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
    case Kind::PadAdded:
    case Kind::PadRemoved:
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
    case Kind::PadAxisMoved:
      pad(e);
      break;
  }
  return Request::None;
}

}  // namespace ds::app
