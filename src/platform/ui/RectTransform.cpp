#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"

namespace ds {

namespace {

// A control's place: its layout rectangle, and the scale-and-offset map from that rectangle's
// space to canvas units (scales compose down the tree), and the canvas's pixels per unit.
struct Placement {
  Rect layout;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  float pixelsPerUnit = 1.0f;
};

const Canvas* rootCanvasOn(const SceneObject& o) {
  const Canvas* c = o.get<Canvas>();
  return c && c->isRoot() ? c : nullptr;
}

std::optional<Placement> place(const SceneObject& o, Vec2 screen) {
  if (const Canvas* c = rootCanvasOn(o)) return Placement{c->rectFor(screen), Vec2(0.0f), Vec2(1.0f), c->scaleFor(screen)};
  const RectTransform* rt = o.get<RectTransform>();
  if (!rt) return std::nullopt;
  // Objects without a rectangle between two controls only group them.
  const SceneObject* p = o.parent();
  while (p && !p->get<RectTransform>() && !rootCanvasOn(*p)) p = p->parent();
  if (!p) return std::nullopt;
  const std::optional<Placement> parent = place(*p, screen);
  if (!parent) return std::nullopt;

  Rect inner = rt->anchoredIn(parent->layout);
  if (const GridLayout* grid = o.parent() == p ? p->get<GridLayout>() : nullptr; grid && grid->enabled()) {
    if (const int index = grid->indexOf(o); index >= 0) inner = grid->cellRect(index, parent->layout);
  }
  // Scaling about the pivot q maps x to q + (x - q) * s; composed with the parent's map.
  const Vec2 s(o.transform().localScale().x, o.transform().localScale().y);
  const Vec2 q = inner.min() + inner.size() * rt->pivot;
  return Placement{inner, parent->offset + parent->scale * q * (Vec2(1.0f) - s), parent->scale * s,
                   parent->pixelsPerUnit};
}

}  // namespace

Rect RectTransform::anchoredIn(const Rect& parent) const {
  const Vec2 lo = parent.min() + parent.size() * anchorMin;
  const Vec2 hi = parent.min() + parent.size() * anchorMax;
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const Vec2 corner = pivotAt - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

std::optional<Rect> RectTransform::layoutRectFor(Vec2 screen) const {
  const std::optional<Placement> p = place(object(), screen);
  if (!p) return std::nullopt;
  return p->layout;
}

std::optional<Rect> RectTransform::screenRectFor(Vec2 screen) const {
  const std::optional<Placement> p = place(object(), screen);
  if (!p) return std::nullopt;
  const Vec2 a = (p->offset + p->scale * p->layout.min()) * p->pixelsPerUnit;
  const Vec2 b = (p->offset + p->scale * p->layout.max()) * p->pixelsPerUnit;
  const Vec2 lo = glm::min(a, b);  // a negative scale mirrors the control
  const Vec2 hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Rect> RectTransform::screenRect() const { return screenRectFor(Canvas::screenSize(world())); }

std::optional<Vec2> RectTransform::screenCenter() const {
  const std::optional<Rect> r = screenRect();
  if (!r) return std::nullopt;
  return r->center();
}

Canvas* RectTransform::canvas() const {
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
    return r ? std::vector<float>{r->x, r->y, r->width, r->height} : std::vector<float>{};
  });
}

}  // namespace ds

