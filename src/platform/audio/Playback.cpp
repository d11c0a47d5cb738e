/*
 * Moves a playback position on by elapsed time and wraps or ends it, keeping no state between
 * calls.
 */
#include "platform/audio/Playback.h"

#include <algorithm>
#include <cmath>

namespace ds {
namespace {

constexpr double kEndSlackSeconds = 1e-6;

}  // namespace

float effectivePitch(float pitch) {
  if (std::isnan(pitch)) return 1.0f;
  return std::clamp(pitch, 0.0f, kMaxPitch);
}

float effectiveVolume(float volume) {
  if (std::isnan(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

PlaybackStep advancePlayback(double time, double seconds, float pitch, double length, bool loop) {
  // Negated so that a NaN length counts as empty too.
  if (!(length > kEndSlackSeconds)) return {0.0, true};
  const double moved = std::max(0.0, seconds) * effectivePitch(pitch);
  double next = std::clamp(time, 0.0, length) + moved;
  if (next + kEndSlackSeconds < length) return {next, false};
  if (!loop) return {0.0, true};
  next = std::fmod(next, length);
  // A remainder within the slack of the length counts as a full turn.
  if (next + kEndSlackSeconds >= length) next = 0.0;
  return {next, false};
}

}  // namespace ds
