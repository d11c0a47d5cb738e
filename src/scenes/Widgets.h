// The building blocks of the game's panels and heads-up display, in the game's one look: rounded
// navy panels, white DejaVu titles, a warm orange for each panel's main action, and text with a
// soft shadow so it reads over the water.
#pragma once

#include <functional>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ds::scenes {

namespace look {
inline const Color kPanel{0.06f, 0.11f, 0.24f, 0.8f};    // navy, about 80 % opaque
inline const Color kAccent{0.98f, 0.55f, 0.15f, 1.0f};   // warm orange: the main action
inline const Color kQuiet{0.22f, 0.33f, 0.52f, 0.95f};   // the other actions
inline const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color kShade{0.0f, 0.0f, 0.0f, 0.45f};      // dims the game behind a panel
// The card of a panel that interrupts play: the navy as it shows over the dimmed water, but solid,
// so that nothing of play (the shot text, the rifle, the cross hair) shows through it.
inline const Color kCard{0.05f, 0.17f, 0.30f, 1.0f};
}  // namespace look

// A control of `size` canvas units whose pivot sits at `anchor` of its parent (0..1 each way),
// moved by `position`.
SceneObject& control(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
// A canvas of its own called `name`, scaled as `display` is and drawn just under it, so that the
// display's panels cover what it holds.
SceneObject& canvasUnder(SceneObject& display, const std::string& name);
// A control that covers its parent.
SceneObject& cover(SceneObject& parent, const std::string& name);

Text& label(SceneObject& parent, const std::string& name, const std::string& text, int fontSize, Vec2 anchor,
            Vec2 position, Vec2 size, bool bold = false);
// A rounded panel in the panel colour (or `color`).
Image& panel(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
             Color color = look::kPanel);
// A rounded button with a caption; `onClick` is its one listener.
SceneObject& button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor,
                    Vec2 position, Vec2 size, Color color, std::function<void()> onClick);

// The dim layer called `name` that keeps taps off whatever is behind a panel, stretched over
// `parent`, with the panel's solid card of `cardSize` at its centre; answers the card.
Image& modal(SceneObject& parent, const std::string& name, Vec2 cardSize);
// A card's title, centred `y` below its top edge.
Text& title(SceneObject& card, const std::string& name, const std::string& text, float y);
// Centred body text.
Text& body(SceneObject& card, const std::string& name, const std::string& text, Vec2 anchor, Vec2 at, Vec2 size,
           int fontSize = 28);

}  // namespace ds::scenes
