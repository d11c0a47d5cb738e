// What the device really played: the loopback output renders each frame's real time of sound, so
// the tests listen to it sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioTest.h"

namespace ds {
namespace {

using test::LoopbackTest;

// Gain and pause changes reach the output within OpenAL's short fade; levels are read past it.
constexpr size_t kSettleFrames = 1024;

// The 1 s clip should last 30, 60 and 120 frames at pitch 2, 1 and 0.5. The source's state is read
// one frame before the end and at it, then the rendered output is measured against the same
// length.
TEST_F(LoopbackTest, PitchChangesHowLongAClipSounds) {
  ASSERT_TRUE(audio.hasOutput());
  const AudioClipRef second = steady("second", 0.5f, 1.0);
  AudioSource& gun = source("Gun", second);
  struct Case {
    float pitch;
    int frames;  // at 60 frames per second
  };
  for (const Case& c : {Case{2.0f, 30}, Case{1.0f, 60}, Case{0.5f, 120}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
    // The output keeps growing from case to case, so each one counts from its own start.
    const size_t start = heardFrames();
    gun.pitch = c.pitch;
    gun.Play();
    listen(c.frames - 1);
    EXPECT_TRUE(gun.isPlaying());
    listen(1);
    EXPECT_FALSE(gun.isPlaying()) << "the source ends when the sound does";
    // Renders some output past the end, so that there is something to find silent.
    listen(10);
    const size_t sounding = soundingFrames(start);
    // The allowance of 48 output frames is 1 ms at 48000 Hz.
    EXPECT_NEAR(static_cast<double>(sounding), static_cast<double>(framesOf(c.frames / 60.0)), 48.0)
        << "a second of sound lasts 1 / pitch seconds";
    EXPECT_EQ(soundingFrames(start + framesOf(c.frames / 60.0) + 48), 0u) << "and then the output is silent";
  }
}

TEST_F(LoopbackTest, APausedSourceResumesFromWhereItPausedOnTheOutput) {
  // A rising clip: the output's level says how far into the clip the device is.
  AudioSource& music = source("Music", ramp("theme", 0.1f, 0.9f, 1.0));
  music.Play();
  listen(15);
  const size_t paused = heardFrames();
  // After 15 frames, 0.25 s, the ramp stands at 0.1 + 0.8 * 0.25 = 0.3; the last 64 output frames
  // read that level.
  const float before = meanLeft(paused - 64, paused);
  music.Pause();
  listen(30);
  const size_t resumed = heardFrames();
  EXPECT_EQ(soundingFrames(paused + kSettleFrames, resumed), 0u) << "silent while paused";
  music.UnPause();
  // 0.75 s of the clip remain, which is 45 frames, so 50 carry it past its end.
  listen(50);
  const float after = meanLeft(resumed + kSettleFrames, resumed + kSettleFrames + 64);
  // Levels are compared as ratios to the clip's first moments, so the test does not depend on the
  // overall gain of the output.
  const float start = meanLeft(0, 64);
  const size_t endsAt = resumed + framesOf(0.75);
  // The window closes 32 output frames before the end, so the silence after the clip does not
  // lower the mean.
  const float end = meanLeft(endsAt - 96, endsAt - 32);
  EXPECT_GT(before, 0.0f);
  // From 0.1 to 0.9 over the second: a quarter in, the clip stands at 0.3.
  EXPECT_NEAR(before / start, 3.0f, 0.05f);
  // The level is read 1024 output frames after the resume, when the ramp has climbed by 0.8 * 1024
  // / 48000 = 0.017, so the ratio is about 1.057. A restart from 0.1 would give about 0.39.
  EXPECT_NEAR(after / before, 1.0f + (0.8f * kSettleFrames / 48000.0f) / 0.3f, 0.02f)
      << "the sound goes on from where it paused, not from the start";
  EXPECT_NEAR(end / start, 9.0f, 0.1f) << "and plays to the end";
  EXPECT_NEAR(static_cast<double>(soundingFrames()), 48000.0, 100.0) << "the clip played once, whole";
  EXPECT_FALSE(music.isPlaying());
}

TEST_F(LoopbackTest, AOneShotSoundsOverTheClipAndDoesNotStopIt) {
  AudioSource& gun = source("Gun", steady("hum", 0.2f, 0.5));
  gun.loop = true;
  gun.Play();
  listen(15);
  const float hum = meanLeft(heardFrames() - 1000, heardFrames());
  gun.PlayOneShot(steady("fire", 0.3f, 0.25));
  listen(15);
  // The shot fills exactly the 15 frames just heard. Cutting 1024 output frames from both ends
  // keeps its start and finish out of the mean.
  const float both = meanLeft(heardFrames() - framesOf(0.25) + kSettleFrames, heardFrames() - kSettleFrames);
  listen(15);
  const float humAgain = meanLeft(heardFrames() - framesOf(0.25) + kSettleFrames, heardFrames());
  EXPECT_GT(hum, 0.0f);
  EXPECT_NEAR(both / hum, 2.5f, 0.02f) << "the shot's 0.3 adds to the hum's 0.2";
  EXPECT_NEAR(humAgain / hum, 1.0f, 0.01f) << "the hum goes on alone after the shot";
  EXPECT_TRUE(gun.isPlaying());
}

TEST_F(LoopbackTest, MuteVolumeAndPauseSilenceTheOutput) {
  auto& ears = world.createObject("Player").add<AudioListener>();
  AudioSource& sea = source("Sea", steady("waves", 0.3f, 0.5));
  sea.loop = true;
  struct Case {
    const char* name;
    std::function<void(bool)> silence;
    // True where the silence also stops the clip's time; muting or zero volume lets it run on.
    bool holdsTime;
  };
  const Case cases[] = {
      {"the source's mute", [&](bool on) { sea.mute = on; }, false},
      {"the source's volume", [&](bool on) { sea.volume = on ? 0.0f : 1.0f; }, false},
      {"the listener's volume", [&](bool on) { ears.setVolume(on ? 0.0f : 1.0f); }, false},
      {"the listener's pause", [&](bool on) { ears.setPause(on); }, true},
  };
  sea.Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listen(6);
    // The last listen rendered 0.1 s, or 4800 output frames. The first 1024 are skipped and the
    // other 3776 must all sound, which from the second case on also shows that the previous
    // silence was lifted.
    const size_t heardFrom = heardFrames() - framesOf(0.1) + kSettleFrames;
    EXPECT_EQ(soundingFrames(heardFrom), heardFrames() - heardFrom) << "heard before";
    const double time = sea.time();
    c.silence(true);
    listen(6);
    EXPECT_EQ(soundingFrames(heardFrames() - framesOf(0.1) + kSettleFrames), 0u) << "silent";
    // The clip loops every 0.5 s, so the expected time wraps there. In the second case it moves
    // from 0.3 to 0.4 while nothing is heard.
    EXPECT_NEAR(sea.time(), c.holdsTime ? time : std::fmod(time + 0.1, 0.5), 1e-6);
    EXPECT_TRUE(sea.isPlaying());
    c.silence(false);
  }
  listen(6);
  const size_t heardFrom = heardFrames() - framesOf(0.1) + kSettleFrames;
  EXPECT_EQ(soundingFrames(heardFrom), heardFrames() - heardFrom) << "heard again";
}

TEST_F(LoopbackTest, SpatialSoundsComeFromWhereTheyAreAroundTheListener) {
  auto& ears = world.createObject("Player").add<AudioListener>();
  AudioSource& shark = source("Shark", steady("roar", 0.5f, 0.5));
  shark.loop = true;
  shark.spatial = true;
  shark.Play();
  struct Level {
    float left, right;
  };
  // Moves the shark, renders 0.1 s and averages each channel past the settling time. Magnitudes
  // are summed because positive and negative samples would cancel.
  auto levelWith = [&](Vec3 at) {
    shark.transform().setPosition(at);
    listen(6);
    const size_t from = heardFrames() - framesOf(0.1) + kSettleFrames;
    double l = 0, r = 0;
    for (size_t f = from; f < heardFrames(); ++f) {
      l += std::fabs(left(f));
      r += std::fabs(right(f));
    }
    const auto n = static_cast<double>(heardFrames() - from);
    return Level{static_cast<float>(l / n), static_cast<float>(r / n)};
  };
  const Level onRight = levelWith({5, 0, 0});
  EXPECT_GT(onRight.right, 3 * onRight.left) << "a shark to the right is heard on the right";
  const Level ahead2 = levelWith({0, 0, 2});
  const Level ahead8 = levelWith({0, 0, 8});
  EXPECT_NEAR(ahead2.left, ahead2.right, 1e-4f) << "one straight ahead, in the middle";
  EXPECT_NEAR(ahead2.left / ahead8.left, 4.0f, 0.05f) << "four times as far, a quarter as loud";

  // Facing the other way, the listener has world +x on its left, so the same position must now
  // favour the left channel.
  ears.transform().setEulerAngles({0, 180, 0});  // the player turns round
  const Level behind = levelWith({5, 0, 0});
  EXPECT_GT(behind.left, 3 * behind.right) << "the listener follows its object";
  shark.spatial = false;
  const Level flat = levelWith({5, 0, 0});
  EXPECT_NEAR(flat.left, flat.right, 1e-4f) << "a flat source ignores where it is";
  // A flat source loses nothing over distance, so at 5 units it is louder than the spatial one was
  // at 2.
  EXPECT_GT(flat.left, ahead2.left);
}

TEST_F(LoopbackTest, BeyondTheDevicesVoicesSoundsPlayOnInLogicUnheard) {
  const AudioClipRef tick = steady("tick", 0.001f, 0.5);
  std::vector<AudioSource*> crowd;
  // Starts six sounds more than the device has voices for; all of them must still report that they
  // play.
  for (size_t i = 0; i < AudioSystem::kMaxDeviceVoices + 6; ++i) {
    crowd.push_back(&source("Fish" + std::to_string(i), tick));
    crowd.back()->Play();
  }
  listen(1);
  EXPECT_EQ(audio.deviceVoiceCount(), AudioSystem::kMaxDeviceVoices);
  EXPECT_EQ(logged("sounds at once"), 1);
  for (AudioSource* s : crowd) EXPECT_TRUE(s->isPlaying());
  // One of the six waiting sounds takes the freed voice, so the count stays at its maximum.
  crowd.front()->Stop();
  listen(1);
  EXPECT_EQ(audio.deviceVoiceCount(), AudioSystem::kMaxDeviceVoices) << "a freed voice goes to a waiting sound";
  // The clips last 30 frames, so by now the heard and the unheard ones have both run out.
  listen(30);
  EXPECT_EQ(audio.deviceVoiceCount(), 0u);
  EXPECT_EQ(logged("sounds at once"), 1) << "said once";
}

}  // namespace
}  // namespace ds
