#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace ds {

namespace {

std::vector<Canvas*> rootCanvasesInOrder(World& world) {
  std::vector<Canvas*> canvases;
  world.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    if (Canvas* c = o.get<Canvas>(); c && c->enabled() && c->isRoot()) canvases.push_back(c);
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

void collect(SceneObject& o, Canvas& canvas, Vec2 screen, std::vector<UiElement>& out) {
  if (!o.activeSelf()) return;
  if (const Canvas* nested = o.get<Canvas>(); nested && nested != &canvas && !nested->enabled()) return;
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->showing()) continue;
    const RectTransform* rt = g->rectTransform();
    const std::optional<Rect> r = rt->screenRectFor(screen);
    if (!r || r->empty() || !r->finite()) continue;
    out.push_back(UiElement{g, &canvas, *r, rt->rotationDegrees(), rt->pivot, g->drawColor()});
  }
  for (size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), canvas, screen, out);
}

}  // namespace

std::vector<UiElement> visibleGraphics(World& world) {
  std::vector<UiElement> out;
  const Vec2 screen = Canvas::screenSize(world);
  for (Canvas* c : rootCanvasesInOrder(world)) collect(c->object(), *c, screen, out);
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
    if (Button* b = o->get<Button>()) return b;
    if (o->get<Canvas>()) break;
  }
  return nullptr;
}

}  // namespace ds
