// The bullet and the camera that follows it: the bullet template the rifle fires and the action
// camera with its presets, made for the shooting set-up.
#pragma once

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace ds::scenes {

// The template of the fired bullet, named "Bullets".
TemplateRef bulletTemplate();

// The action camera's object, "ActionCamera", with its camera disabled until a shot takes over.
SceneObject& buildActionCamera(Scene& scene, SceneObject& player);

}  // namespace ds::scenes
