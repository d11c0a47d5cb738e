/*
 * Turns sound files or samples in memory into immutable 16-bit clips. Both ways check channel
 * count and sample rate before a clip is built, and each check that fails goes through one helper
 * that logs the reason and hands back an empty clip, so callers get a clip object and not null.
 * Loading applies its size caps in stages: to the file, to the frame count the header claims, and
 * to the samples as they are decoded.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace ds {
namespace {

// Samples in [-1, 1] scaled by 2^15 and clipped: a 16-bit file read as floats comes back exactly.
int16_t toPcm16(float x) {
  // NaN would pass through the clamp below, and converting it to an integer is undefined;
  // infinities become silence too instead of full-scale clicks.
  if (!std::isfinite(x)) return 0;
  const float scaled = std::nearbyint(x * 32768.0f);
  // The range is lopsided: 0.5 gives 16384 and -1 gives -32768, but 1 scales to 32768, which does
  // not fit 16 bits and is clipped to 32767.
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

bool supportedLayout(int channels, int sampleRate) {
  return (channels == 1 || channels == 2) && sampleRate >= AudioClip::kMinSampleRate &&
         sampleRate <= AudioClip::kMaxSampleRate;
}

// Expects a layout that supportedLayout() turned down: once the channel count is fine, the sample
// rate must be the reason. If both are wrong, only the channels are named.
std::string layoutProblem(int channels, int sampleRate) {
  if (channels != 1 && channels != 2) return std::to_string(channels) + " channels (only mono and stereo play)";
  return "a sample rate of " + std::to_string(sampleRate) + " Hz (" + std::to_string(AudioClip::kMinSampleRate) +
         " to " + std::to_string(AudioClip::kMaxSampleRate) + " play)";
}

AudioClipRef refuse(Log& log, const std::string& what, const std::string& name, const std::string& why) {
  log.engine("audio clip " + what + ": " + why + "; it plays as silence");
  return AudioClip::empty(name);
}

// Closes the file however decoding ends.
struct SndFile {
  SNDFILE* file = nullptr;
  ~SndFile() {
    if (file) sf_close(file);
  }
};

}  // namespace

// Checks nothing itself; load() and fromSamples() validate the layout before they get here.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {}

AudioClipRef AudioClip::empty(std::string name) {
  // Mono at 44100 Hz is a valid layout, so frames() and length() divide as usual and give 0.
  return std::make_shared<const AudioClip>(std::move(name), std::vector<int16_t>{}, 1, 44100);
}

AudioClipRef AudioClip::load(const std::filesystem::path& path, Log& log, const ClipLimits& limits) {
  const std::string name = path.stem().string();
  const std::string what = "\"" + path.string() + "\"";
  std::error_code error;
  // The overloads taking an error code report trouble through it instead of throwing. A directory
  // is refused here as well.
  if (!std::filesystem::is_regular_file(path, error)) return refuse(log, what, name, "no such file");
  const uint64_t fileBytes = std::filesystem::file_size(path, error);
  // The size can still fail to read after the check above, for instance if the file vanishes in
  // between.
  if (error) return refuse(log, what, name, "cannot read its size (" + error.message() + ")");
  if (fileBytes > limits.maxFileBytes)
    return refuse(log, what, name, "the file is " + std::to_string(fileBytes) + " bytes, over the cap of " +
                                       std::to_string(limits.maxFileBytes));

  // libsndfile wants the format field zeroed before a file is opened for reading.
  SF_INFO info{};
  SndFile sound{sf_open(path.c_str(), SFM_READ, &info)};
  // With no handle to ask, the null argument fetches the error of the failed open.
  if (!sound.file) return refuse(log, what, name, std::string("not a sound file libsndfile reads (") + sf_strerror(nullptr) + ")");
  if (!supportedLayout(info.channels, info.samplerate))
    return refuse(log, what, name, "it has " + layoutProblem(info.channels, info.samplerate));

  // The cap is in bytes, the counting below in samples: the default 64 MiB allows 33554432
  // samples, which is 16777216 stereo frames.
  const uint64_t maxSamples = limits.maxSampleBytes / sizeof(int16_t);
  const auto channels = static_cast<uint64_t>(info.channels);
  // Dividing the cap avoids the overflow that multiplying a huge claimed frame count by the
  // channels could cause. The test for a positive count comes first because a negative one would
  // turn enormous in the cast.
  if (info.frames > 0 && static_cast<uint64_t>(info.frames) > maxSamples / channels)
    return refuse(log, what, name, "it holds " + std::to_string(info.frames) + " frames, over the cap of " +
                                       std::to_string(maxSamples / channels));

  // The header's frame count is only a hint (a damaged file may claim more or less): read in
  // chunks and keep to the cap whatever it says.
  constexpr sf_count_t kChunkFrames = 4096;
  // Reads are counted in frames, so the buffer needs room for every channel: 8192 floats for
  // stereo.
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
  std::vector<int16_t> samples;
  // Bounded by the check above, so a false header cannot reserve more than the cap. It only saves
  // regrowing; the loop decides the real size.
  if (info.frames > 0) samples.reserve(static_cast<size_t>(info.frames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(sound.file, chunk.data(), kChunkFrames);
    // Both the end of the sound and a decoding error stop the loop here; sf_error() below tells
    // them apart.
    if (got <= 0) break;
    const auto count = static_cast<size_t>(got) * channels;
    // Tested before the chunk is appended, so `samples` never grows past the cap.
    if (samples.size() + count > maxSamples)
      return refuse(log, what, name, "it decodes to more than " + std::to_string(limits.maxSampleBytes) + " bytes");
    for (size_t i = 0; i < count; ++i) samples.push_back(toPcm16(chunk[i]));
  }
  // Comes before the test for no samples, so that a damaged file is reported as damaged and not as
  // silent. Samples decoded before the error are thrown away.
  if (sf_error(sound.file) != SF_ERR_NO_ERROR)
    return refuse(log, what, name, std::string("decoding failed (") + sf_strerror(sound.file) + ")");
  if (samples.empty()) return refuse(log, what, name, "it holds no sound");
  return std::make_shared<const AudioClip>(name, std::move(samples), info.channels, info.samplerate);
}

AudioClipRef AudioClip::fromSamples(std::string name, std::span<const float> interleaved, int channels,
                                    int sampleRate, Log& log) {
  std::vector<int16_t> pcm(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), pcm.begin(), toPcm16);
  // The layout is checked by the 16-bit overload, so both kinds of input follow the same rules.
  return fromSamples(std::move(name), std::move(pcm), channels, sampleRate, log);
}

AudioClipRef AudioClip::fromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                    int sampleRate, Log& log) {
  const std::string what = "\"" + name + "\"";
  if (!supportedLayout(channels, sampleRate))
    return refuse(log, what, name, "made with " + layoutProblem(channels, sampleRate));
  // The layout check has already limited `channels` to 1 or 2, so the remainder is well defined.
  // Five samples in stereo leave 1 over and are refused; no samples at all pass and make an empty
  // clip without a log line.
  if (interleaved.size() % static_cast<size_t>(channels) != 0)
    return refuse(log, what, name, std::to_string(interleaved.size()) + " samples do not make whole frames of " +
                                       std::to_string(channels) + " channels");
  return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, sampleRate);
}

}  // namespace ds
