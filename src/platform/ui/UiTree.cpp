#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

namespace {

// Components are told apart by class name first: dynamic_cast compares type names character by
// character here, and a full walk of the interface would spend most of its time in it.
Graphic* asGraphic(Component* c) {
  const std::string_view name = c->className();
  if (name == Image::kClassName || name == Text::kClassName || name == RawImage::kClassName)
    return static_cast<Graphic*>(c);
  if (name == RectTransform::kClassName || name == Button::kClassName || name == Canvas::kClassName ||
      name == GridLayout::kClassName)
    return nullptr;
  return dynamic_cast<Graphic*>(c);
}

template <class T>
T* component(const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->className() == T::kClassName) return static_cast<T*>(c.get());
  return nullptr;
}

Graphic* firstGraphic(const SceneObject& o) {
  for (const auto& c : o.components())
    if (Graphic* g = asGraphic(c.get())) return g;
  return nullptr;
}

std::vector<Canvas*> rootCanvasesInOrder(World& world) {
  std::vector<Canvas*> canvases;
  world.forEachObject([&](SceneObject& o) {
    Canvas* c = component<Canvas>(o);
    if (c && c->enabled() && o.activeInHierarchy() && c->isRoot()) canvases.push_back(c);
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

// One walk down a root canvas's tree, placing each control once from its parent's placement.
struct Walk {
  Canvas& canvas;
  std::vector<UiElement>& out;
};

// The button nearest above the controls being walked, and the graphic it tints.
struct Tint {
  const Button* button = nullptr;
  const Graphic* target = nullptr;
};

// An object's own turn about z in degrees; interface controls turn only about z.
float localTurn(const Transform& t) {
  const Quat& q = t.localRotation();
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  return 2.0f * std::atan2(q.z, q.w) * kRad2Deg;
}

float wrap360(float degrees) {
  const float w = std::fmod(degrees, 360.0f);
  return w < 0 ? w + 360.0f : w;
}

void collect(Walk& walk, SceneObject& o, const RectPlacement& parent, const GridLayout* grid, int cell, Tint tint,
             float turn) {
  if (!o.activeSelf()) return;
  const Canvas* ownCanvas = component<Canvas>(o);
  if (ownCanvas && !ownCanvas->enabled()) return;  // a disabled canvas hides its whole tree

  // Objects without a rectangle only group their children, which are laid out in the parent.
  RectPlacement here = parent;
  const RectTransform* rt = component<RectTransform>(o);
  const bool isRoot = &o == &walk.canvas.object();
  if (!isRoot && rt) here = rt->placeIn(parent, grid, cell);
  if (!isRoot) turn += localTurn(o.transform());
  if (const Button* b = component<Button>(o)) {
    const Graphic* target = b->targetGraphic.get();
    tint = Tint{b, target ? target : firstGraphic(o)};
  }

  if (rt) {
    const Rect r = here.screenRect();
    if (!r.empty() && r.finite()) {
      for (const auto& c : o.components()) {
        Graphic* g = asGraphic(c.get());
        if (!g || !g->enabled()) continue;
        const Color color = tint.target == g ? modulate(g->color, tint.button->tint()) : g->color;
        walk.out.push_back(UiElement{g, &walk.canvas, r, wrap360(turn), rt->pivot, color});
      }
    }
  }

  const GridLayout* childGrid = nullptr;
  if (rt || isRoot)
    if (const GridLayout* gl = component<GridLayout>(o); gl && gl->enabled()) childGrid = gl;
  int nextCell = 0;
  for (size_t i = 0; i < o.childCount(); ++i) {
    SceneObject& child = *o.child(i);
    const int childCell = childGrid && GridLayout::takesCell(child) ? nextCell++ : -1;
    collect(walk, child, here, childGrid, childCell, tint, turn);
  }
}

}  // namespace

std::vector<UiElement> visibleGraphics(World& world) {
  std::vector<UiElement> out;
  const Vec2 screen = Canvas::screenSize(world);
  for (Canvas* c : rootCanvasesInOrder(world)) {
    Walk walk{*c, out};
    collect(walk, c->object(), RectPlacement::ofCanvas(*c, screen), nullptr, -1, Tint{}, 0.0f);
  }
  return out;
}

std::optional<UiHit> hitTest(World& world, Vec2 screenPoint) {
  const std::vector<UiElement> elements = visibleGraphics(world);
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->screenRect.contains(screenPoint)) continue;
    SceneObject& o = it->graphic->object();
    return UiHit{it->graphic, &o, buttonFor(o)};
  }
  return std::nullopt;
}

Button* buttonFor(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (Button* b = component<Button>(*o)) return b;
    if (component<Canvas>(*o)) break;
  }
  return nullptr;
}

}  // namespace ds
