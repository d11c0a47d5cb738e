// The physics and drawing layers the game scenes use, in one place: which cameras draw what, and
// which rays pass through what, follow from these.
#pragma once

#include <cstdint>

namespace ds::scenes {

// Seen by no ray of the bullet: the bullet and its effects. The hit ray also skips layers 4, 26,
// 27 and 29; the detections and the prediction skip this layer only.
inline constexpr int kIgnoreRaycastLayer = 2;
// Bullets fly through it but still detect targets on it (the sharks' unseen turning layer).
inline constexpr int kBulletsPassLayer = 4;
// The zoom knob and the scope: drawn and pressed through the interface camera only.
inline constexpr int kKnobLayer = 5;
// The rifle, its cases and flash: drawn by the gun view only.
inline constexpr int kGunLayer = 8;
// The player's body and the action camera: the action camera's own collision tests pass them by.
inline constexpr int kActionCameraLayer = 11;
inline constexpr int kPlayerLayer = kActionCameraLayer;

inline constexpr uint32_t layerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }

}  // namespace ds::scenes
