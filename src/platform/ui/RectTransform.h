// Where a control sits, relative to its parent control's rectangle (or, for a control right under
// a canvas, the whole canvas). Anchors are fractions of the parent's rectangle: equal anchors pin
// the control to one point of it, different anchors stretch the control with it. The control's
// pivot is the fraction of its own rectangle that sits at the anchored position. The object's
// local scale (x, y) scales the control and everything under it about the pivot.
//
// Rectangles are worked out on demand from the canvas down, so they always reflect the current
// screen size and every change made this frame.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace ds {

class Canvas;
class GridLayout;

// Where a control's rectangle lands: its layout rectangle in its parent's space (canvas units), the
// map from that space to canvas units (scales compose down the tree: canvas = offset + scale * p),
// and the canvas's pixels per unit.
struct RectPlacement {
  Rect layout;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  float pixelsPerUnit = 1.0f;

  // The placed rectangle in screen pixels, origin bottom left.
  Rect screenRect() const;
  // A root canvas's own placement: the whole screen.
  static RectPlacement ofCanvas(const Canvas& canvas, Vec2 screen);
};

class RectTransform : public Component {
  DS_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};  // from the anchors' reference point to the pivot, canvas units
  Vec2 sizeDelta{100.0f, 100.0f};     // the size beyond what the anchors span, canvas units

  // The control's rectangle on the screen, in pixels with the origin at the bottom left (touch
  // coordinates), for the Input system's screen; nullopt when the control is under no canvas.
  std::optional<Rect> screenRect() const;
  // The same for a screen of `screen` pixels.
  std::optional<Rect> screenRectFor(Vec2 screen) const;
  // The centre of screenRect(), in touch coordinates.
  std::optional<Vec2> screenCenter() const;
  // The rectangle in its parent's space before this control's scale: what a layout gave it.
  std::optional<Rect> layoutRectFor(Vec2 screen) const;
  // The rectangle the anchors, pivot, position and size give inside `parent` (no grid, no scale).
  Rect anchoredIn(const Rect& parent) const;
  // This control's placement inside the placement of the control it is laid out in; `cell` is its
  // cell when that control's grid lays it out (-1 otherwise).
  RectPlacement placeIn(const RectPlacement& parent, const GridLayout* grid, int cell) const;
  // The root canvas this control is drawn on, or nullptr.
  Canvas* canvas() const;
  // The control's turn on the screen in degrees, counter-clockwise; drawing turns it about its
  // pivot, taps ignore it.
  float rotationDegrees() const;

  // Pins the control to one point of its parent: anchors both at `anchor`, pivot there too.
  void pin(Vec2 anchor, Vec2 position, Vec2 size);
  // Stretches the control over its parent, inset by `inset` on every side.
  void stretch(float inset = 0.0f);

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
