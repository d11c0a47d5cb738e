// A fresh world with audio and one empty scene, loaded; clips made from samples, and helpers that
// read the loopback output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>  // Required for: setenv()
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/TestWorld.h"

namespace ds::test {

// Tests never play on a real sound card, even when run by hand outside CTest (which sets this too).
// OpenAL Soft reads the variable once, at its first call.
inline const bool kNullSoundDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

inline SceneCatalog oneEmptyScene() {
  SceneCatalog catalog;
  catalog.add("Sea", nullptr);
  return catalog;
}

class AudioTest : public WorldTest {
 protected:
  explicit AudioTest(AudioSettings settings = {.output = AudioOutput::Silent})
      : WorldTest(oneEmptyScene()), audio(world.addSystem(std::make_unique<AudioSystem>(world, settings))) {
    world.loadNow(0);
  }

  AudioSource& source(const std::string& name, const AudioClipRef& clip = nullptr) {
    auto& s = world.createObject(name).add<AudioSource>();
    s.clip = clip;
    return s;
  }
  // A mono clip that holds `level` for `seconds`.
  AudioClipRef steady(const std::string& name, float level, double seconds, int rate = 8000) {
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * rate)), level);
    return AudioClip::fromSamples(name, samples, 1, rate, log);
  }
  // A mono clip that rises evenly from `from` to `to` over `seconds`: its level tells where it is.
  AudioClipRef ramp(const std::string& name, float from, float to, double seconds, int rate = 8000) {
    const auto n = static_cast<size_t>(std::lround(seconds * rate));
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i) samples[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
    return AudioClip::fromSamples(name, samples, 1, rate, log);
  }
  int logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }

  AudioSystem& audio;
};

// Loopback output at 48 kHz: what the device really played, frame by frame.
class LoopbackTest : public AudioTest {
 protected:
  LoopbackTest() : AudioTest({.output = AudioOutput::Loopback, .loopbackRate = 48000}) {}

  // Renders `n` frames and appends their output to `heard`.
  void listen(int n, double dt = 1.0 / 60) {
    frames(n, dt);
    auto more = audio.takeOutput();
    heard.insert(heard.end(), more.begin(), more.end());
  }
  size_t heardFrames() const { return heard.size() / 2; }
  float left(size_t frame) const { return heard[2 * frame]; }
  float right(size_t frame) const { return heard[2 * frame + 1]; }
  // Output frames, in [from, to), with any sound on either channel.
  size_t soundingFrames(size_t from = 0, size_t to = SIZE_MAX) const {
    size_t n = 0;
    for (size_t f = from; f < std::min(to, heardFrames()); ++f)
      if (std::fabs(left(f)) > 1e-4f || std::fabs(right(f)) > 1e-4f) ++n;
    return n;
  }
  // The mean left level over [from, to).
  float meanLeft(size_t from, size_t to) const {
    double sum = 0;
    for (size_t f = from; f < to; ++f) sum += left(f);
    return static_cast<float>(sum / static_cast<double>(to - from));
  }
  size_t framesOf(double seconds) const { return static_cast<size_t>(std::lround(seconds * audio.outputRate())); }

  std::vector<float> heard;
};

}  // namespace ds::test
