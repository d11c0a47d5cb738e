// Which scene object a screen point presses: a ray from each camera that draws there, topmost
// camera first, against the colliders of the layers that camera draws. The app sets
// `pressPicker(world)` as the Input system's PressPicker, so presses on colliders (the zoom knob)
// find the object the player sees under the finger.
#pragma once

#include <optional>

#include "platform/input/Input.h"
#include "platform/physics/RayHit.h"

namespace ds {

class World;

// The nearest collider under `screenPoint` (pixels, origin bottom left) seen by the cameras that
// draw by themselves, highest depth first: the first camera whose ray (from its near plane up to
// its far plane, on the layers of its culling mask) hits something answers. Nothing without a
// physics world or a camera.
std::optional<RayHit> pickAt(World& world, Vec2 screenPoint);

// pickAt's object, or nullptr.
SceneObject* pickObject(World& world, Vec2 screenPoint);

// A PressPicker for Input::setPressPicker over pickObject; the world must outlive the Input system
// that holds it (the world owns both).
Input::PressPicker pressPicker(World& world);

}  // namespace ds
