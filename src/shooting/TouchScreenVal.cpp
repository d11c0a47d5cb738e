/*
 * Places a touch area on the screen and turns finger or stick movement into a drag per frame.
 * Update places the area again for the current screen size, and OnDragDirection reads the touches
 * inside it. Draw runs Update itself, then paints the knob where the last OnDragDirection left it.
 * StickDrag keeps its own state and shares only the glide factor.
 */
#include "shooting/TouchScreenVal.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/ui/Gui.h"

namespace ds {

Rect placeTouchArea(const Rect& area, TouchPosition position, Vec2 screen, const Rect& previous) {
  const float w = screen.x;
  const float h = screen.y;
  // The screen's half sizes are whole pixels, rounded toward zero.
  const float wh = static_cast<float>(static_cast<int>(w) / 2);
  const float hh = static_cast<float>(static_cast<int>(h) / 2);
  const float bx = area.x, by = area.y, bw = area.width, bh = area.height;
  Vec2 at;
  switch (position) {
    case TouchPosition::Top: at = {bx + wh - bw / 2, by}; break;
    case TouchPosition::Middle: at = {bx + wh - bw / 2, by + hh - bh / 2}; break;
    case TouchPosition::Bottom: at = {bx + wh - bw / 2, by + h - bh}; break;
    case TouchPosition::TopLeft: at = {bx, by}; break;
    case TouchPosition::TopRight: at = {bx + w - bw, by}; break;
    case TouchPosition::MiddleLeft: at = {bx, by + hh - bh / 2}; break;
    case TouchPosition::MiddleRight: at = {bx + w - bw, by + hh - bh / 2}; break;
    case TouchPosition::BottomLeft: at = {bx, by + h - bh}; break;
    // Offsets are added as they are, so a negative one moves inward from the right or bottom: x
    // -20 and width 200 on a 1280 screen give 1060.
    case TouchPosition::BottomRight: at = {bx + w - bw, by + h - bh}; break;
    default: return previous;
  }
  return {at.x, at.y, bw, bh};
}

// Held at 10 pixels a frame, the drag grows 10, 15, 17.5 toward 20; once let go, it halves each
// frame until the cutoff clears the gap and moving() turns false.
Vec2 StickDrag::step(Vec2 stick, float pixels) {
  // Screen up is GUI down.
  gap_ += Vec2(stick.x, -stick.y) * pixels;
  const Vec2 drag = gap_;
  gap_ -= gap_ * kDragGlide;
  // A glide that has died out ends, so that no tiny drag lingers.
  if (std::fabs(gap_.x) < 1e-3f && std::fabs(gap_.y) < 1e-3f) gap_ = Vec2(0.0f);
  return drag;
}

TouchScreenVal::TouchScreenVal() { Initial({kDefaultScreenWidth, kDefaultScreenHeight}); }

TouchScreenVal::TouchScreenVal(const Rect& area, TouchPosition position) : Position(position), ButtonArea(area) {
  Initial({kDefaultScreenWidth, kDefaultScreenHeight});
}

void TouchScreenVal::Initial(Vec2 screen) {
  AreaTouch = placeTouchArea(ButtonArea, Position, screen, AreaTouch);
  buttonPositionInitial_ = AreaTouch.center();
}

void TouchScreenVal::Update(const Input& input) {
  // A finished touch clears the flag even when it was outside the area; OnDragDirection sets it
  // again for a finger still inside.
  for (const Touch& touch : input.touches())
    if (isFinished(touch.phase)) IsPressed = false;
  Initial(input.screenSize());
}

Vec2 TouchScreenVal::OnDragDirection(bool fixdrag, const Input& input) {
  buttonPosition_ = buttonPositionInitial_;
  Vec2 drag{0.0f};
  for (const Touch& touch : input.touches()) {
    const Vec2 p = input.toGui(touch.position);
    if (!AreaTouch.contains(p)) continue;
    if (touch.phase == TouchPhase::Began) {
      // Both points start at the finger, so the next drag is not measured from where an earlier
      // touch ended.
      controllerPositionTemp_ = controllerPositionNext_ = p;
    } else {
      controllerPositionNext_ = p;
      drag = p - controllerPositionTemp_;
      // Moved after the drag is taken: a finger that jumps 40 pixels and stops gives 40, 20, 10.
      // Without fixdrag the point stays where the finger came down.
      if (fixdrag) controllerPositionTemp_ += (p - controllerPositionTemp_) * kDragGlide;
    }
    buttonPosition_ = p;
    IsPressed = true;
  }
  return drag;
}

void TouchScreenVal::Draw(Gui& gui, const Input& input) {
  Update(input);
  if (ImgBG) gui.drawTexture(AreaTouch, ImgBG);
  if (ImgButton) {
    const float side = AreaTouch.width * 0.5f * (IsPressed ? 1.5f : 1.0f);
    gui.drawTexture({buttonPosition_.x - side / 2, buttonPosition_.y - side / 2, side, side}, ImgButton);
  }
}

}  // namespace ds
