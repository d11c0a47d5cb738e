// The menu's intro clip: its set (the clip shark with its splashes, the diver on the sea bed with
// the sand his fins stir up), its camera, and the line that types itself out under it.
#pragma once

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace ds::scenes {

struct IntroParts {
  SceneObject& camera;       // the clip's camera, inactive until a mode is chosen
  SceneObject& environment;  // the clip's set, inactive until a mode is chosen
};

// Builds the clip; its camera starts where the menu's camera stands (`cameraAt`, turned by
// `cameraTurn`), so the cut to it does not show. The typing line goes on `canvas`.
IntroParts buildIntroClip(Scene& scene, SceneObject& canvas, Vec3 cameraAt, Vec3 cameraTurn);

// The moments of the clip, in seconds from the mode choice.
inline constexpr float kIntroSplashAt = 0.35f;  // the shark bursts out of a cloud of bubbles
inline constexpr float kIntroStrikeAt = 1.2f;   // it lunges (the strike pose) ...
inline constexpr float kIntroRoarAt = 1.4f;     // ... roars ...
inline constexpr float kIntroTurnAt = 2.4f;     // ... and thrashes away in a second cloud
inline constexpr float kIntroHandOverAt = 3.4f; // the camera moves on to the diver

}  // namespace ds::scenes
