// The options panel, for any scene with a canvas: the pause panel of both game scenes opens it,
// and so can the menu.
//
//   SceneObject& options = buildOptionsPanel(canvas);           // hidden until opened
//   optionsButton(card, "optionsButton", options, from, anchor, position, size);
//   or a control of the scene's own look whose click is opensOptions(options, from).
//
// The panel covers the screen (its dim layer keeps taps off what is behind it) and holds one row
// per option (a value between - and + controls, or one switch control) and a Done control.
#pragma once

#include <functional>
#include <string>

#include "platform/core/SceneObject.h"

namespace ds::scenes {

// Adds the hidden options panel, "optionsPanel", to `canvas` (drawn over what the canvas holds
// so far) and answers it; it carries the OptionsMenu component.
SceneObject& buildOptionsPanel(SceneObject& canvas);

// What an options control does: opens `optionsPanel` over `from`, which is hidden while the
// options show and comes back when they close.
std::function<void()> opensOptions(SceneObject& optionsPanel, SceneObject& from);

// Adds a control called `name` to `parent` that opens `optionsPanel` over `from`: `from` is
// hidden while the options show and comes back when they close.
SceneObject& optionsButton(SceneObject& parent, const std::string& name, SceneObject& optionsPanel, SceneObject& from,
                           Vec2 anchor, Vec2 position, Vec2 size);

}  // namespace ds::scenes
