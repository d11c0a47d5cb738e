/*
 * Gives AudioClip good and bad sound files and raw samples, then checks the 16-bit clip and the
 * log lines that come back. The helpers write a tone to a temporary directory, through libsndfile
 * or as plain bytes, and a test loads it with a CapturedLog of its own. A refused input is not
 * answered with a null pointer: it gives an empty clip, which for a file still carries the name,
 * and one log line with the reason.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace ds {
namespace {

namespace fs = std::filesystem;

// The callback holds this, so a copied or moved CapturedLog would go on writing to the lines of
// the first one. The tests leave each where it was made.
struct CapturedLog {
  std::vector<std::string> lines;
  Log log{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
};

// A tone at half of full scale, `channels` interleaved, the right channel a quarter turn behind.
std::vector<float> tone(int channels, int rate, double seconds) {
  // Rounds to whole frames: 0.25 s at 22050 Hz is 5512.5 and becomes 5513, one reason why loaded
  // lengths are compared with a tolerance.
  const auto n = static_cast<size_t>(std::lround(seconds * rate));
  std::vector<float> samples;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate + c * M_PI / 2)));
  return samples;
}

// Writes a sound file through libsndfile, as a sound tool would.
void writeSound(const fs::path& path, int format, int channels, int rate, const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed ASSERT leaves only this helper, not the test that called it, and it needs a function
  // that returns void.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // This call counts frames, one sample for each channel, so the number of samples is divided by
  // the channels.
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(file);
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the largest magnitude with 32768 taken as 1, and 0 for an empty clip. The maximum is
// kept as an int because the magnitude of -32768 does not fit in int16_t.
float peak(const AudioClip& clip) {
  int peakValue = 0;
  for (int16_t s : clip.samples()) peakValue = std::max(peakValue, std::abs(static_cast<int>(s)));
  return static_cast<float>(peakValue) / 32768.0f;
}

TEST(AudioClipTest, LoadsEveryFormatTheGameShipsAsSixteenBit) {
  struct Case {
    const char* file;
    int format;
    int channels;
    int rate;
    // Room for what the format itself loses: 8-bit samples move in steps of 1/128, about 0.008, so
    // they get 0.01, and lossy Vorbis gets 0.05.
    float peakTolerance;
  };
  const Case cases[] = {
      {"shot.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.001f},
      {"sea.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0.001f},
      {"click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 0.01f},
      {"roar.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 0.001f},
      {"splash.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 0.001f},
      {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 0.05f},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeSound(dir.path() / c.file, c.format, c.channels, c.rate, tone(c.channels, c.rate, 0.25));
    CapturedLog captured;
    const AudioClipRef clip = AudioClip::load(dir.path() / c.file, captured.log);
    ASSERT_NE(clip, nullptr);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(captured.lines.empty()) << captured.lines.front();
    EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_NEAR(clip->length(), 0.25, 0.002);
    EXPECT_NEAR(peak(*clip), 0.5f, c.peakTolerance);
  }
}

// The values hold both ends of the range and small odd numbers, so a changed scale, a lost low bit
// or swapped channels would show. Eight interleaved samples on two channels make four frames.
TEST(AudioClipTest, SixteenBitSamplesComeBackExactly) {
  test::TempDir dir;
  const std::vector<int16_t> written = {0, 1, -1, 12345, -32768, 32767, 16384, -2};
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 11025;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open((dir.path() / "exact.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_short(file, written.data(), static_cast<sf_count_t>(written.size() / 2));
  sf_close(file);

  CapturedLog captured;
  const AudioClipRef clip = AudioClip::load(dir.path() / "exact.wav", captured.log);
  EXPECT_EQ(clip->samples(), written);
  EXPECT_EQ(clip->frames(), 4);
}

TEST(AudioClipTest, BadFilesAreEmptyClipsWithOneLogLine) {
  test::TempDir dir;
  const fs::path good = dir.path() / "good.wav";
  writeSound(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, tone(1, 8000, 0.5));
  // Half a second at 8000 Hz is 4000 samples, or 8000 bytes, which exceeds both caps set below:
  // 1000 for the file and 2000 for its samples. The first 20 bytes stop inside the 44-byte header.
  const std::string goodBytes = readBytes(good);

  struct Case {
    const char* file;
    std::function<void(const fs::path&)> make;  // nullptr: the file does not exist
    ClipLimits limits;
    // Text the log line must contain, so that a file refused for another cause fails the test.
    const char* reason;
  };
  const Case cases[] = {
      {"missing.wav", nullptr, {}, "no such file"},
      {"folder.wav", [](const fs::path& p) { fs::create_directory(p); }, {}, "no such file"},
      {"nothing.wav", [](const fs::path& p) { writeBytes(p, ""); }, {}, "not a sound file"},
      {"garbage.wav", [](const fs::path& p) { writeBytes(p, std::string(4000, '\x5a')); }, {}, "not a sound file"},
      {"header.wav", [&](const fs::path& p) { writeBytes(p, goodBytes.substr(0, 20)); }, {}, "not a sound file"},
      {"surround.wav",
       [](const fs::path& p) { writeSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 8000, tone(3, 8000, 0.1)); },
       {},
       "3 channels"},
      {"slow.wav",
       [](const fs::path& p) { writeSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 400, tone(1, 400, 0.1)); },
       {},
       "400 Hz"},
      {"big.wav", [&](const fs::path& p) { writeBytes(p, goodBytes); }, {.maxFileBytes = 1000}, "over the cap"},
      {"long.wav", [&](const fs::path& p) { writeBytes(p, goodBytes); }, {.maxSampleBytes = 2000}, "over the cap"},
      {"silent.wav",
       [](const fs::path& p) { writeSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, {}); },
       {},
       "holds no sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = dir.path() / c.file;
    if (c.make) c.make(path);
    CapturedLog captured;
    const AudioClipRef clip = AudioClip::load(path, captured.log, c.limits);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isEmpty());
    EXPECT_EQ(clip->length(), 0.0);
    EXPECT_EQ(clip->name(), fs::path(c.file).stem().string()) << "the scene still knows which sound it asked for";
    // This has to be an ASSERT: the checks after it read lines[0], which does not exist if nothing
    // was logged.
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_NE(captured.lines[0].find(path.string()), std::string::npos) << captured.lines[0];
    EXPECT_NE(captured.lines[0].find(c.reason), std::string::npos) << captured.lines[0];
    EXPECT_NE(captured.lines[0].find("silence"), std::string::npos) << captured.lines[0];
  }
}

TEST(AudioClipTest, AFileCutShortPlaysWhatItHolds) {
  test::TempDir dir;
  const fs::path full = dir.path() / "full.wav";
  writeSound(full, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, tone(1, 8000, 1.0));
  const std::string bytes = readBytes(full);
  // The header still announces 16000 bytes of samples, but only 8000 follow. They are 4000 samples
  // at 8000 Hz, so the clip must last 0.5 s by what is there, not 1 s by what is announced.
  writeBytes(dir.path() / "cut.wav", bytes.substr(0, 44 + 8000));  // the header and half a second

  CapturedLog captured;
  const AudioClipRef clip = AudioClip::load(dir.path() / "cut.wav", captured.log);
  EXPECT_NEAR(clip->length(), 0.5, 0.001);
  EXPECT_NEAR(peak(*clip), 0.5f, 0.001f);
}

TEST(AudioClipTest, SamplesInMemoryAreClippedToSixteenBit) {
  CapturedLog captured;
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f, NAN};
  const AudioClipRef clip = AudioClip::fromSamples("synth", samples, 2, 22050, captured.log);
  // The scale is 32768, so 0.5 gives 16384 and -1 gives -32768, while 1.0 would give 32768 and is
  // clipped to 32767. 1.7 and -3 land on the same two ends, and NAN becomes 0.
  EXPECT_EQ(clip->samples(), (std::vector<int16_t>{0, 16384, -16384, 32767, -32768, 32767, -32768, 0}));
  EXPECT_EQ(clip->frames(), 4);
  // Length comes from frames, not samples: eight samples on two channels last 4 / 22050 s.
  EXPECT_NEAR(clip->length(), 4.0 / 22050, 1e-12);
  EXPECT_TRUE(captured.lines.empty());
}

TEST(AudioClipTest, BadSampleLayoutsAreEmptyClipsWithOneLogLine) {
  struct Case {
    size_t samples;
    int channels;
    int rate;
    const char* reason;
  };
  // Six samples would divide evenly into 3 channels, so there the channel count alone is refused.
  // Three samples on 2 channels leave half a frame, with a channel count and rate that are
  // accepted elsewhere.
  const Case cases[] = {
      {6, 3, 22050, "3 channels"},
      {6, 0, 22050, "0 channels"},
      {6, 1, 0, "0 Hz"},
      {6, 1, 1000000, "1000000 Hz"},
      {3, 2, 22050, "whole frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CapturedLog captured;
    const AudioClipRef clip =
        AudioClip::fromSamples("synth", std::vector<float>(c.samples, 0.25f), c.channels, c.rate, captured.log);
    EXPECT_TRUE(clip->isEmpty());
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_NE(captured.lines[0].find(c.reason), std::string::npos) << captured.lines[0];
  }
}

}  // namespace
}  // namespace ds
