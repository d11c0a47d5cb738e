/*
 * Works out where a control lands on the screen. place climbs to the root canvas by recursion,
 * then placeIn builds each control's placement from its parent's on the way back down. Layout
 * rectangles stay unscaled; offset and scale carry the accumulated scaling separately, and
 * screenRect applies them together with the pixel ratio at the end. Nothing is cached, so each
 * query repeats the climb.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"

namespace ds {

namespace {

const Canvas* rootCanvasOn(const SceneObject& o) {
  const Canvas* c = o.get<Canvas>();
  return c && c->isRoot() ? c : nullptr;
}

std::optional<RectPlacement> place(const SceneObject& o, Vec2 screen) {
  // Ends the recursion. It comes before the RectTransform lookup, so a root canvas fills the
  // screen whatever rectangle its own object has.
  if (const Canvas* c = rootCanvasOn(o)) return RectPlacement::ofCanvas(*c, screen);
  const RectTransform* rt = o.get<RectTransform>();
  if (!rt) return std::nullopt;
  // Objects without a rectangle between two controls only group them.
  const SceneObject* p = o.parent();
  while (p && !p->get<RectTransform>() && !rootCanvasOn(*p)) p = p->parent();
  if (!p) return std::nullopt;
  const std::optional<RectPlacement> parent = place(*p, screen);
  if (!parent) return std::nullopt;
  // Only a direct child can sit in a cell; a control below a grouping object falls back to its
  // anchors, taken against the same rectangle.
  const GridLayout* grid = o.parent() == p ? p->get<GridLayout>() : nullptr;
  return rt->placeIn(*parent, grid, grid ? grid->indexOf(o) : -1);
}

}  // namespace

Rect RectPlacement::screenRect() const {
  const Vec2 a = (offset + scale * layout.min()) * pixelsPerUnit;
  const Vec2 b = (offset + scale * layout.max()) * pixelsPerUnit;
  const Vec2 lo = glm::min(a, b);  // a negative scale mirrors the control
  const Vec2 hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

RectPlacement RectPlacement::ofCanvas(const Canvas& canvas, Vec2 screen) {
  return RectPlacement{canvas.rectFor(screen), Vec2(0.0f), Vec2(1.0f), canvas.scaleFor(screen)};
}

RectPlacement RectTransform::placeIn(const RectPlacement& parent, const GridLayout* grid, int cell) const {
  Rect inner = anchoredIn(parent.layout);
  // A cell replaces the anchored rectangle completely, but the control's pivot and scale still
  // apply to it below.
  if (grid && grid->enabled() && cell >= 0) inner = grid->cellRect(cell, parent.layout);
  // Scaling about the pivot q maps x to q + (x - q) * s; composed with the parent's map.
  const Vec2 s(transform().localScale().x, transform().localScale().y);
  const Vec2 q = inner.min() + inner.size() * pivot;
  // The offset keeps the pivot still: under an unscaled parent, a pivot at 50 with scale 2 gives
  // offset 50 * (1 - 2) = -50, and -50 + 2 * 50 is 50 again.
  return RectPlacement{inner, parent.offset + parent.scale * q * (Vec2(1.0f) - s), parent.scale * s,
                       parent.pixelsPerUnit};
}

Rect RectTransform::anchoredIn(const Rect& parent) const {
  const Vec2 lo = parent.min() + parent.size() * anchorMin;
  const Vec2 hi = parent.min() + parent.size() * anchorMax;
  // sizeDelta adds to the anchors' span. In a parent 400 wide from 0, anchors 0 and 1 with
  // sizeDelta -20 and a centred pivot give width 380, the pivot at 200 and the left edge at 10.
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const Vec2 corner = pivotAt - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

std::optional<Rect> RectTransform::layoutRectFor(Vec2 screen) const {
  const std::optional<RectPlacement> p = place(object(), screen);
  if (!p) return std::nullopt;
  return p->layout;
}

std::optional<Rect> RectTransform::screenRectFor(Vec2 screen) const {
  const std::optional<RectPlacement> p = place(object(), screen);
  if (!p) return std::nullopt;
  return p->screenRect();
}

std::optional<Rect> RectTransform::screenRect() const { return screenRectFor(Canvas::screenSize(world())); }

std::optional<Vec2> RectTransform::screenCenter() const {
  const std::optional<Rect> r = screenRect();
  if (!r) return std::nullopt;
  return r->center();
}

Canvas* RectTransform::canvas() const {
  // Each canvas found higher up overwrites the last, so the outermost one is returned.
  Canvas* found = nullptr;
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (Canvas* c = o->get<Canvas>()) found = c;
  return found;
}

float RectTransform::rotationDegrees() const { return transform().eulerAngles().z; }

void RectTransform::pin(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::stretch(float inset) {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  pivot = Vec2(0.5f);
  anchoredPosition = Vec2(0.0f);
  // The inset comes off both sides and the centred pivot splits it evenly: 10 gives -20, leaving
  // 10 at each edge.
  sizeDelta = Vec2(-2.0f * inset);
}

void RectTransform::visit(FieldVisitor& v) {
  v.field("anchorMin", anchorMin);
  v.field("anchorMax", anchorMax);
  v.field("pivot", pivot);
  v.field("anchoredPosition", anchoredPosition);
  v.field("sizeDelta", sizeDelta);
  v.readOnly("screenRect", [this] {
    const std::optional<Rect> r = screenRect();
    // An empty list stands for a control that has no placement.
    return r ? std::vector<float>{r->x, r->y, r->width, r->height} : std::vector<float>{};
  });
}

}  // namespace ds

