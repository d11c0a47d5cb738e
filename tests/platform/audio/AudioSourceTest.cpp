// What sources do and read, the same with every output: no device at all, the loopback, the null
// sound card, and a sound card that cannot be opened.
#include <gtest/gtest.h>

#include "platform/audio/AudioTest.h"

namespace ds {
namespace {

// One output to run the whole suite on; heard says whether it is expected to open, and so whether
// sounds get device voices.
struct OutputCase {
  const char* name;
  AudioSettings settings;
  bool heard;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the struct's raw bytes.
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class SourceTest : public test::AudioTest, public testing::WithParamInterface<OutputCase> {
 protected:
  // GetParam() is static, so it can be read here although the WithParamInterface base is not
  // constructed yet.
  SourceTest() : AudioTest(GetParam().settings) {}
};

// Runs each TEST_P of this suite once per output. The lambda makes the case name the end of the
// test name, so the names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryOutput, SourceTest,
    testing::Values(OutputCase{"Silent", {.output = AudioOutput::Silent}, false},
                    OutputCase{"Loopback", {.output = AudioOutput::Loopback}, true},
                    OutputCase{"NullDevice", {.output = AudioOutput::Device}, true},
                    OutputCase{"MissingDevice", {.output = AudioOutput::Device, .deviceName = "no such sound card"},
                               false}),
    [](const testing::TestParamInfo<OutputCase>& param) { return param.param.name; });

TEST_P(SourceTest, APlayRunsInRealTimeTimesPitchAndEndsAtTheClipsEnd) {
  EXPECT_EQ(audio.hasOutput(), GetParam().heard);
  AudioSource& gun = source("Gun", steady("fire", 0.5f, 0.5));
  // The gun plays at pitch 0.5 under a time scale of 0.2: the source follows its pitch, not game time.
  world.clock().setTimeScale(0.2f);
  gun.pitch = 0.5f;
  gun.Play();
  EXPECT_TRUE(gun.isPlaying());
  EXPECT_EQ(gun.playCount(), 1);
  frames(30);  // half a second of real time
  EXPECT_NEAR(gun.time(), 0.25, 1e-6);
  EXPECT_TRUE(gun.isPlaying());
  frames(29);
  EXPECT_TRUE(gun.isPlaying());
  frames(1);
  EXPECT_FALSE(gun.isPlaying()) << "a non-looping clip ends at its end";
  EXPECT_EQ(gun.time(), 0.0);

  world.clock().setTimeScale(0);
  gun.pitch = 1;
  gun.Play();
  frames(15);
  EXPECT_NEAR(gun.time(), 0.25, 1e-6) << "a stopped game clock does not stop sound";
}

TEST_P(SourceTest, ALoopPlaysOnAndWrapsAround) {
  AudioSource& sea = source("Sea", steady("waves", 0.2f, 0.5));
  sea.loop = true;
  sea.Play();
  // 45 frames are 0.75 s: one whole loop and 0.25 s of the next. That leaves 15 frames to the end
  // once the loop is switched off.
  frames(45);
  EXPECT_TRUE(sea.isPlaying());
  EXPECT_NEAR(sea.time(), 0.25, 1e-6);
  sea.loop = false;
  frames(15);
  EXPECT_FALSE(sea.isPlaying()) << "with the loop off the clip ends at its next end";
}

// Puts three sources through the same pause and resume: one playing, one never started and one
// whose 0.1 s clip ended before the pause. Only the first may sound again.
TEST_P(SourceTest, APausedSourceResumesFromItsPosition) {
  AudioSource& music = source("Music", steady("theme", 0.2f, 1.0));
  AudioSource& idle = source("Idle", steady("roar", 0.2f, 1.0));
  AudioSource& ended = source("Ended", steady("click", 0.2f, 0.1));
  music.Play();
  ended.Play();
  frames(15);
  music.Pause();
  idle.Pause();
  ended.Pause();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(music.isPaused());
  frames(60);
  EXPECT_NEAR(music.time(), 0.25, 1e-6) << "paused: time holds";

  music.UnPause();
  idle.UnPause();
  ended.UnPause();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(idle.isPlaying()) << "a source that was not playing stays silent";
  EXPECT_FALSE(ended.isPlaying()) << "so does one whose clip had ended";
  frames(15);
  EXPECT_NEAR(music.time(), 0.5, 1e-6);
  EXPECT_EQ(music.playCount(), 1) << "resuming is not a new play";
}

TEST_P(SourceTest, PlayRestartsTheClipAndStopEndsEverything) {
  AudioSource& dino = source("Dino", steady("kill", 0.3f, 1.0));
  dino.Play();
  frames(20);
  // A second Play() rewinds the source's own clip and counts as a new play; it does not lay a
  // second copy over the first.
  dino.Play();  // a second kill right after the first
  EXPECT_EQ(dino.time(), 0.0);
  EXPECT_EQ(dino.playCount(), 2);
  frames(6);
  EXPECT_NEAR(dino.time(), 0.1, 1e-6);

  dino.Pause();
  dino.Play();
  EXPECT_TRUE(dino.isPlaying()) << "a play after a pause plays";
  EXPECT_EQ(dino.time(), 0.0);

  // The one-shot is started so that Stop() has two sounds to end. The voice count is read a frame
  // later, and it is 0 with or without a device.
  dino.PlayOneShot(steady("roar", 0.3f, 1.0));
  dino.Stop();
  EXPECT_FALSE(dino.isPlaying());
  EXPECT_FALSE(dino.isPaused());
  frames(1);
  EXPECT_EQ(audio.deviceVoiceCount(), 0u);
}

TEST_P(SourceTest, AOneShotOverlapsWithoutTouchingTheSourcesClip) {
  AudioSource& gun = source("Gun", steady("hum", 0.2f, 1.0));
  gun.loop = true;
  gun.Play();
  frames(12);
  gun.PlayOneShot(steady("bolt", 0.3f, 0.25));
  gun.PlayOneShot(steady("shell", 0.3f, 0.5), 0.5f);
  // The count covers the clip's Play() and both one-shots.
  EXPECT_EQ(gun.playCount(), 3);
  EXPECT_EQ(gun.clip->name(), "hum") << "a one-shot leaves the source's clip alone";
  frames(1);
  EXPECT_EQ(audio.deviceVoiceCount(), GetParam().heard ? 3u : 0u) << "three sounds at once";
  // With the frame before, 15 have passed since the one-shots began: the 0.25 s bolt is over and
  // the 0.5 s shell is halfway. The hum has had 12 + 15 = 27 frames, or 0.45 s.
  frames(14);
  EXPECT_NEAR(gun.time(), 0.45, 1e-6) << "the clip went on under the one-shots";
  EXPECT_EQ(gun.oneShots().size(), 1u) << "the short one ended, the long one plays";
  frames(15);
  EXPECT_TRUE(gun.oneShots().empty());
  EXPECT_TRUE(gun.isPlaying());

  gun.Stop();
  gun.PlayOneShot(steady("fire", 0.3f, 0.25));
  EXPECT_TRUE(gun.isPlaying()) << "a one-shot alone counts as playing";
  EXPECT_EQ(gun.time(), 0.0) << "time is the source's own clip's";

  // With the shot still playing this makes 21 one-shots and no frame in between, so none has ended
  // by itself and the limit alone brings the number down.
  for (int i = 0; i < 20; ++i) gun.PlayOneShot(steady("burst", 0.01f, 0.25));
  EXPECT_EQ(gun.oneShots().size(), AudioSource::kMaxOneShots) << "the oldest one-shots make way";
}

// A failed load gives an empty clip, not a null one, and the two differ here: playing an empty
// clip raises playCount without ever sounding, while a null clip is ignored and not counted.
TEST_P(SourceTest, ClipsThatFailedToLoadPlaySilenceForNoTime) {
  AudioSource& gun = source("Gun", AudioClip::load("/no/such/gunfire.wav", log));
  gun.Play();
  EXPECT_EQ(gun.playCount(), 1) << "the game asked for a sound, and got one";
  EXPECT_FALSE(gun.isPlaying());
  gun.PlayOneShot(gun.clip);
  EXPECT_FALSE(gun.isPlaying());
  frames(3);
  EXPECT_EQ(gun.playCount(), 2);

  AudioSource& none = source("None");
  none.Play();
  none.PlayOneShot(nullptr);
  EXPECT_EQ(none.playCount(), 0) << "no clip, no play";
}

// One source goes silent through its object and the other through the component itself. The final
// count of 2 comes from the two plays at the top; those asked for while inactive are refused and
// not counted.
TEST_P(SourceTest, InactiveSourcesStopAndDoNotStart) {
  AudioSource& a = source("A", steady("a", 0.2f, 1.0));
  AudioSource& b = source("B", steady("b", 0.2f, 1.0));
  a.Play();
  b.Play();
  frames(2);
  a.object().setActive(false);
  b.setEnabled(false);
  frames(1);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
  a.Play();
  b.PlayOneShot(b.clip);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
  EXPECT_EQ(a.playCount() + b.playCount(), 2);
}

// Both pauses hold the clip's time without changing the source's own isPlaying() and isPaused().
TEST_P(SourceTest, TheListenersPauseAndTheApplicationsPauseHoldEverySource) {
  auto& ears = world.createObject("Player").add<AudioListener>();
  AudioSource& music = source("Music", steady("theme", 0.2f, 2.0));
  music.Play();
  frames(6);

  ears.setPause(true);
  frames(30);
  EXPECT_NEAR(music.time(), 0.1, 1e-6);
  EXPECT_TRUE(music.isPlaying()) << "held, not paused: the source's own state is untouched";
  EXPECT_FALSE(music.isPaused());
  ears.setPause(false);
  frames(6);
  EXPECT_NEAR(music.time(), 0.2, 1e-6);

  world.notifyPause(true);  // the game went to the background
  frames(30);
  EXPECT_NEAR(music.time(), 0.2, 1e-6) << "the pause reaches the listener in the next frame's events";
  // Resuming takes effect within the next frame, before sound time advances, so a single frame
  // already adds its 1/60 s.
  world.notifyPause(false);
  frames(1);
  EXPECT_NEAR(music.time(), 0.2 + 1.0 / 60, 1e-6);
}

TEST_P(SourceTest, AOneShotAtAPointCleansItselfUp) {
  // The returned Ref does not keep the object alive: it turns false once the object is gone. The
  // 0.25 s clip ends on frame 15, so the object is there after 14 frames and gone after one more.
  const Ref<AudioSource> hit = AudioSource::PlayClipAtPoint(world, steady("hit", 0.3f, 0.25), {3, 0, 40}, 0.8f);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->spatial);
  EXPECT_EQ(hit->object().name(), "One shot audio");
  EXPECT_EQ(hit->transform().position(), Vec3(3, 0, 40));
  frames(14);
  EXPECT_TRUE(hit) << "still sounding";
  frames(1);
  EXPECT_FALSE(hit) << "gone at the end of the frame in which it ended";
  EXPECT_EQ(world.find("One shot audio"), nullptr);

  EXPECT_FALSE(AudioSource::PlayClipAtPoint(world, nullptr, {0, 0, 0})) << "no clip, no object";
  EXPECT_EQ(world.find("One shot audio"), nullptr);
}

TEST_P(SourceTest, TheDriverReadsAndCallsEverythingByName) {
  AudioSource& dino = source("Dino", steady("kill", 0.3f, 1.0));
  // Reads and changes the source by field name. set() returns an empty string on success and an
  // error text otherwise, as for clip, which refuses the new name.
  FieldTable fields = FieldTable::of(dino);
  EXPECT_EQ(fields.field("clip")->get(), "kill");
  EXPECT_NE(fields.field("clip")->set("other", world), "");
  EXPECT_EQ(fields.field("volume")->set(0.5, world), "");
  EXPECT_EQ(fields.field("pitch")->set(2.0, world), "");
  EXPECT_EQ(fields.field("loop")->set(true, world), "");
  EXPECT_EQ(fields.field("mute")->set(true, world), "");
  EXPECT_EQ(dino.volume, 0.5f);
  EXPECT_EQ(dino.pitch, 2.0f);
  EXPECT_TRUE(dino.loop);
  EXPECT_TRUE(dino.mute);
  EXPECT_NE(fields.field("time")->set(0.5, world), "") << "nothing plays to move";

  std::string error;
  fields.operation("Play")->call(Value(), error);
  // At pitch 2, set above by name, 15 frames cover 0.5 s of the clip.
  frames(15);
  EXPECT_EQ(fields.field("isPlaying")->get(), true);
  EXPECT_NEAR(fields.field("time")->get().get<double>(), 0.5, 1e-6);
  // The same write was refused while nothing played; now it moves the position, and time() reads
  // 0.75 at once.
  EXPECT_EQ(fields.field("time")->set(0.75, world), "");
  EXPECT_EQ(dino.time(), 0.75);
  fields.operation("Pause")->call(Value(), error);
  EXPECT_EQ(fields.field("isPaused")->get(), true);
  fields.operation("UnPause")->call(Value(), error);
  fields.operation("PlayOneShot")->call(Value(), error);
  // Play and PlayOneShot make two; UnPause adds nothing.
  EXPECT_EQ(fields.field("playCount")->get(), 2);
  fields.operation("Stop")->call(Value(), error);
  EXPECT_EQ(fields.field("isPlaying")->get(), false);
  EXPECT_TRUE(error.empty()) << error;
  for (const char* name : {"playOnAwake", "spatial", "minDistance", "maxDistance", "enabled"})
    EXPECT_NE(fields.field(name), nullptr) << name;

  auto& ears = world.createObject("Player").add<AudioListener>();
  FieldTable listener = FieldTable::of(ears);
  EXPECT_EQ(listener.field("volume")->get(), 1.0);
  // Writing to the listener's fields changes the AudioSystem itself, which is where the checks
  // below look.
  EXPECT_EQ(listener.field("volume")->set(0.0, world), "");
  EXPECT_EQ(listener.field("pause")->set(true, world), "");
  EXPECT_EQ(audio.volume(), 0.0f) << "the listener's controls are the whole game's";
  EXPECT_TRUE(audio.paused());
  EXPECT_NE(listener.field("enabled"), nullptr);
}

TEST_P(SourceTest, PlayOnAwakePlaysBeforeTheFirstFrame) {
  AudioSource& sea = source("Sea", steady("waves", 0.2f, 1.0));
  // The flag is set after the source was created but before a frame has run, and that is early
  // enough. Six frames give the full 0.1 s, so no frame is lost at the start.
  sea.playOnAwake = true;
  frames(6);
  EXPECT_TRUE(sea.isPlaying());
  EXPECT_NEAR(sea.time(), 0.1, 1e-6);
}

// Uses one fixed device name that cannot be opened, so these checks of the log do not run for the
// other outputs.
class MissingDeviceTest : public test::AudioTest {
 protected:
  MissingDeviceTest() : AudioTest({.output = AudioOutput::Device, .deviceName = "no such sound card"}) {}
};

TEST_F(MissingDeviceTest, IsOneLogLineAndSoundOff) {
  EXPECT_FALSE(audio.hasOutput());
  // The log must hold exactly this one line after construction, and it has to exist before
  // lines[0] is read.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("sound is off"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("no such sound card"), std::string::npos) << lines[0];
  EXPECT_TRUE(audio.takeOutput().empty());
}

}  // namespace
}  // namespace ds
