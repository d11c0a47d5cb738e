/*
 * Builds the game's panels and display controls in layers. The lowest layer makes a child object
 * and pins or stretches its RectTransform; text and images go on top of that, and buttons, modal
 * cards and titles are put together from those. Each helper applies the shared look first, and the
 * caller or a higher helper may then override it through the reference it gets back.
 */
#include "scenes/Widgets.h"

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ds::scenes {

SceneObject& control(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject& o = parent.createChild(name);
  o.add<RectTransform>().pin(anchor, position, size);
  return o;
}

SceneObject& canvasUnder(SceneObject& display, const std::string& name) {
  // Made in the world rather than as a child of the display, so it doesn't inherit the display's
  // being shown or hidden. The scaling below is copied once and doesn't follow later changes.
  SceneObject& o = display.world().createObject(name);
  Canvas& canvas = o.add<Canvas>();
  if (const Canvas* hud = display.get<Canvas>()) {
    canvas.scaleMode = hud->scaleMode;
    canvas.referenceResolution = hud->referenceResolution;
    canvas.matchWidthOrHeight = hud->matchWidthOrHeight;
    // One below the display: a display at order 5 puts this canvas at 4.
    canvas.sortingOrder = hud->sortingOrder - 1;
  } else {
    canvas.sortingOrder = -1;
  }
  o.add<RectTransform>();
  return o;
}

SceneObject& cover(SceneObject& parent, const std::string& name) {
  SceneObject& o = parent.createChild(name);
  o.add<RectTransform>().stretch();
  return o;
}

Text& label(SceneObject& parent, const std::string& name, const std::string& text, int fontSize, Vec2 anchor,
            Vec2 position, Vec2 size, bool bold) {
  Text& t = control(parent, name, anchor, position, size).add<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  t.color = look::kWhite;
  t.raycastTarget = false;  // labels never keep a tap from the control under them
  return t;
}

Image& panel(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Color color) {
  Image& image = control(parent, name, anchor, position, size).add<Image>();
  image.color = color;
  image.cornerRadius = 18;
  return image;
}

SceneObject& button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor,
                    Vec2 position, Vec2 size, Color color, std::function<void()> onClick) {
  Image& face = panel(parent, name, anchor, position, size, color);
  face.cornerRadius = 14;
  SceneObject& o = face.object();
  Button& b = o.add<Button>();
  b.onClick.add(std::move(onClick));
  // An empty caption makes no text child, leaving a bare face.
  if (!caption.empty()) {
    Text& text = label(o, "Caption", caption, 30, {0.5f, 0.5f}, {0, 0}, size, true);
    text.alignment = TextAlignment::MiddleCenter;
  }
  return o;
}

Image& modal(SceneObject& parent, const std::string& name, Vec2 cardSize) {
  Image& shade = panel(parent, name, {0.5f, 0.5f}, {0, 0}, {0, 0}, look::kShade);
  shade.cornerRadius = 0;
  // Stretching replaces the zero size given above, and square corners let the dimming reach the
  // parent's corners.
  shade.object().get<RectTransform>()->stretch();
  // The card is a child of the shade, so hiding the shade's object hides both; hiding only the
  // card leaves the dimming up.
  return panel(shade.object(), "Card", {0.5f, 0.5f}, {0, 0}, cardSize, look::kCard);
}

Text& title(SceneObject& card, const std::string& name, const std::string& text, float y) {
  // The box is a fixed 520 units wide: on a 400-unit card it would overhang each side by 60.
  Text& t = label(card, name, text, 46, {0.5f, 1.0f}, {0, y}, {520, 64}, true);
  t.alignment = TextAlignment::MiddleCenter;
  return t;
}

Text& body(SceneObject& card, const std::string& name, const std::string& text, Vec2 anchor, Vec2 at, Vec2 size,
           int fontSize) {
  Text& t = label(card, name, text, fontSize, anchor, at, size);
  t.alignment = TextAlignment::MiddleCenter;
  return t;
}

}  // namespace ds::scenes
