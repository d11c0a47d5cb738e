// The arithmetic of playback, shared by the sources' logical clocks and by what the sound device
// is told, so that the two agree.
#pragma once

namespace ds {

// Pitch is a playback rate: 2 plays a clip twice as fast, in half the time, an octave up.
constexpr float kMaxPitch = 3.0f;

// The rate a source really plays at: pitch clamped to [0, kMaxPitch]; 0 holds the clip where it is;
// a value that is not a number counts as 1.
float effectivePitch(float pitch);

// A volume clamped to [0, 1]; a value that is not a number counts as 0.
float effectiveVolume(float volume);

// Where a voice stands after `seconds` of playing at `pitch`.
struct PlaybackStep {
  double time = 0;     // seconds into the clip (0 once a non-looping clip has ended)
  bool ended = false;  // a non-looping clip reached its end (an empty clip ends at once)
};

// Moves a voice at `time` seconds into a clip of `length` seconds on by `seconds` of real time.
// A looping clip wraps around; a non-looping one ends when it reaches its length (within a
// microsecond, so that frames of 1/60 s add up to whole seconds).
PlaybackStep advancePlayback(double time, double seconds, float pitch, double length, bool loop);

}  // namespace ds
