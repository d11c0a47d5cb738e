// A sound the game plays: 16-bit samples, mono or stereo, at the clip's own sample rate. Clips are
// loaded from WAV or OGG files, or made from samples in memory (the game synthesizes its effects).
// A clip is immutable and shared: sources hold it by AudioClipRef, and the audio system uploads it
// to the sound device the first time it is played.
//
//   AudioClipRef shot = AudioClip::load(assets / "gunfire.wav", world.log());
//   gunSource.PlayOneShot(shot);
//
// Loading never fails loudly: a missing, damaged, unsupported or oversized file gives one log line
// and an empty clip, which plays silence for no time at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace ds {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

// Caps on what a clip file may hold; sounds from the assets are a few seconds long.
struct ClipLimits {
  uint64_t maxFileBytes = 64ull << 20;     // larger files are not opened
  uint64_t maxSampleBytes = 64ull << 20;   // decoded 16-bit samples, all channels
};

class AudioClip {
 public:
  static constexpr int kMinSampleRate = 1000;
  static constexpr int kMaxSampleRate = 192000;

  // Decodes a WAV or OGG file (anything libsndfile reads) of one or two channels to 16-bit samples.
  // The clip is named after the file's stem ("gunfire" for "sounds/gunfire.wav").
  static AudioClipRef load(const std::filesystem::path& path, Log& log, const ClipLimits& limits = {});
  // A clip from interleaved samples in [-1, 1] (values beyond are clipped), `channels` 1 or 2.
  // Bad arguments (other channel counts, a sample rate out of range, a partial frame) give one log
  // line and an empty clip.
  static AudioClipRef fromSamples(std::string name, std::span<const float> interleaved, int channels,
                                  int sampleRate, Log& log);
  static AudioClipRef fromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                  int sampleRate, Log& log);
  // A clip with no samples: plays silence for no time.
  static AudioClipRef empty(std::string name);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Sample frames (one sample per channel each).
  int64_t frames() const { return channels_ > 0 ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
  // Seconds at pitch 1.
  double length() const { return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0.0; }
  bool isEmpty() const { return samples_.empty(); }
  // Interleaved 16-bit samples.
  const std::vector<int16_t>& samples() const { return samples_; }

  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);

 private:
  std::string name_;
  std::vector<int16_t> samples_;
  int channels_ = 1;
  int sampleRate_ = 44100;
};

}  // namespace ds
