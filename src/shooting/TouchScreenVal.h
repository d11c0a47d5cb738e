// One rectangular touch area of the screen: where it sits (an anchor on the screen and an offset),
// the drag a finger makes inside it frame by frame, and its pictures. The aim area of the touch
// controls is one of these, sized to the whole screen. A plain value, not a component: its owner
// hands it the frame's input.
//
// Areas and drawings are in GUI pixels (origin top left); touches come in screen pixels (origin
// bottom left) and are flipped on the way in.
#pragma once

#include "platform/math/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Texture.h"

namespace ds {

class Gui;
class Input;

// Where an area is anchored on the screen.
enum class TouchPosition {
  Top = 0,
  Middle = 1,
  Bottom = 2,
  TopLeft = 3,
  TopRight = 4,
  MiddleLeft = 5,
  MiddleRight = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

// With a gliding drag the point dragged from moves this share of the way to the finger each
// frame, so a finger that stops lets the drag glide out: d, d/2, d/4...
inline constexpr float kDragGlide = 0.5f;

// The look a game pad's stick gives, as a finger's drag would: the stick moves a point of its own
// (pixels per second at full tilt, in GUI axes), and the drag is measured from a point that glides
// after it exactly as a finger's does, so the stick turns the view with the same smoothing.
class StickDrag {
 public:
  // This frame's drag for the stick held at `stick` (right and up positive) over `pixels` of
  // travel at full tilt.
  Vec2 step(Vec2 stick, float pixels);
  // Whether it still gives a drag (the stick is tilted, or a drag is gliding out).
  bool moving() const { return gap_ != Vec2(0.0f); }

 private:
  Vec2 gap_{0.0f};  // from the point dragged from to the stick's own point
};

// The place of an area of `buttonArea`'s size, offset by its x and y from the anchor `position`,
// on a screen of `screen` pixels. An anchor outside the enumeration keeps `previous`.
Rect placeTouchArea(const Rect& buttonArea, TouchPosition position, Vec2 screen, const Rect& previous);

class TouchScreenVal {
 public:
  // The screen the constructors place the area on until the owner places it on the real one.
  static constexpr float kDefaultScreenWidth = 1280;
  static constexpr float kDefaultScreenHeight = 720;

  TouchPosition Position = TouchPosition::Middle;
  Rect ButtonArea;         // offset from the anchor, and size
  Rect AreaTouch;          // where the area is on the screen
  TextureRef ImgBG;        // optional: drawn over the whole area
  TextureRef ImgButton;    // optional: the knob graphic drawn under the finger
  bool IsPressed = false;  // a finger is inside the area

  TouchScreenVal();
  TouchScreenVal(const Rect& area, TouchPosition position);

  // Places the area on a screen of `screen` pixels; the knob graphic's rest point is its centre.
  void Initial(Vec2 screen);
  // Lets go of the area when a finger has been lifted or taken away, and places it again.
  void Update(const Input& input);
  // The drag of this frame in pixels, from where the finger was to where it is (GUI axes: +y is
  // down). A finger that has just come down gives nothing yet. With `fixdrag` the point dragged
  // from moves halfway toward the finger every frame, so a finger that stops lets the drag glide
  // out: d, d/2, d/4... With several fingers inside, the last one decides.
  Vec2 OnDragDirection(bool fixdrag, const Input& input);
  // Places the area again and draws its pictures: the background over the area, the knob graphic
  // as a square of half the area's width at the finger (three quarters while pressed).
  void Draw(Gui& gui, const Input& input);

  Vec2 controllerPositionTemp() const { return controllerPositionTemp_; }
  Vec2 controllerPositionNext() const { return controllerPositionNext_; }
  Vec2 buttonPosition() const { return buttonPosition_; }
  Vec2 buttonPositionInitial() const { return buttonPositionInitial_; }

 private:
  Vec2 controllerPositionTemp_{0.0f};  // the smoothed point the drag is measured from
  Vec2 controllerPositionNext_{0.0f};  // the latest finger point
  Vec2 buttonPosition_{0.0f};
  Vec2 buttonPositionInitial_{0.0f};
};

}  // namespace ds
