// The bullet and the camera that follows it: the bullet template the rifle fires and the action
// camera with its presets, made for the shooting set-up.
#pragma once

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "scenes/Layers.h"

namespace ds::scenes {

// How far behind the bullet the action camera starts from; it follows at a fifth of this.
inline constexpr float kActionCameraLength = 10.0f;

// The template of the fired bullet, named "Bullets": a falling body (so its path is predicted and
// it homes on the first shark on it), its model and trail, and a burst of sand and bubbles where
// it strikes anything that is not a detected target.
TemplateRef bulletTemplate();

// The action camera's object, "ActionCamera", with its camera disabled until a shot takes over, a
// spot light that goes with it, and the bullet-follow preset first in its list. It hands the view
// back to the player's "FPSCamera" and to the scene's "UICamera" when those exist by then.
SceneObject& buildActionCamera(Scene& scene, SceneObject& player);

}  // namespace ds::scenes
