/*
 * Tells whether a tap at a control's centre would reach it, and queues a scripted tap. checkTap
 * looks first at the control itself (rectangle, canvas, visibility, size, position) and then at
 * what the hit test finds at its centre. It stops at the first failure, so the message names the
 * earliest obstacle. The point in the result is meaningful only on success; a failure carries (0,
 * 0).
 */
#include "platform/ui/TapCheck.h"

#include <cstdio>
#include <optional>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace ds {

namespace {

TapCheck fail(const SceneObject& control, const std::string& why) {
  return TapCheck{false, Vec2(0.0f), "'" + control.name() + "' " + why};
}

std::string pointText(Vec2 p) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buffer;
}

bool isAtOrBelow(const SceneObject& object, const SceneObject& top) {
  for (const SceneObject* o = &object; o; o = o->parent())
    if (o == &top) return true;
  return false;
}

}  // namespace

TapCheck checkTap(World& world, SceneObject& control) {
  const RectTransform* rt = control.get<RectTransform>();
  if (!rt) return fail(control, "is not an interface control (it has no RectTransform)");
  if (!rt->canvas()) return fail(control, "is not on a canvas");
  if (!control.activeInHierarchy()) return fail(control, "is hidden: it or an object above it is inactive");
  // Checks canvases all the way up, the same rule Graphic::showing follows.
  for (const SceneObject* o = &control; o; o = o->parent())
    if (const Canvas* c = o->get<Canvas>(); c && !c->enabled()) return fail(control, "is hidden: its canvas is disabled");

  const Vec2 screen = Canvas::screenSize(world);
  const std::optional<Rect> rect = rt->screenRectFor(screen);
  // empty() is also true for negative sizes, and finite() catches infinite positions that it would
  // let through.
  if (!rect || rect->empty() || !rect->finite()) return fail(control, "is hidden: it has zero size");
  const Vec2 centre = rect->center();
  // Only the centre has to be on the screen, edges included; a control that is partly outside can
  // still pass.
  if (!Rect{0, 0, screen.x, screen.y}.contains(centre)) return fail(control, "is off screen: its centre is at " + pointText(centre));

  const std::optional<UiHit> hit = hitTest(world, centre);
  if (!hit) return fail(control, "takes no taps: nothing that takes taps shows at its centre " + pointText(centre));
  const Button* own = buttonFor(control);
  // With a button at or above the control, the hit must belong to that same button, whichever
  // graphic took it. Without one, the hit object must be the control or something below it, such
  // as a child picture.
  const bool reaches = own ? hit->button == own : isAtOrBelow(*hit->object, control);
  if (!reaches) {
    // Names the covering button where there is one, rather than the graphic inside it that was
    // hit.
    const SceneObject& cover = hit->button ? hit->button->object() : *hit->object;
    return fail(control, "is covered by '" + cover.name() + "' at " + pointText(centre));
  }
  return TapCheck{true, centre, {}};
}

void queueTap(Input& input, Vec2 point) {
  // Both phases share one touch id and one point, with Began queued first, so that they form a
  // single tap without movement.
  input.queueTouch(TouchPhase::Began, kScriptedTapTouchId, point.x, point.y);
  input.queueTouch(TouchPhase::Ended, kScriptedTapTouchId, point.x, point.y);
}

}  // namespace ds
