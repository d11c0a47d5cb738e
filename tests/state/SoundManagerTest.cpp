/*
 * Checks how the game's sounds follow the stored setting, a pause and repeated kills, using clips
 * made in memory and a silent output. The fixture gives the world its settings store and audio
 * system; each test then calls `build`, which leaves a new manager in `sound`, and drives it
 * directly. Time passes only through stepped frames of 1/60 s, so playback positions follow from
 * frame counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/prefs/SettingsStore.h"
#include "state/PersistentKeys.h"
#include "support/TestWorld.h"

namespace ds::test {
namespace {

class SoundManagerTest : public WorldTest {
 protected:
  SoundManagerTest() : prefs(SettingsStore::inMemory()) {
    world.setPrefs(prefs.get());
    world.addSystem(std::make_unique<AudioSystem>(world, AudioSettings{.output = AudioOutput::Silent, .deviceName = {}}));
  }

  AudioClipRef tone(const char* name, float seconds) {
    // A constant level at 8000 samples per second: 2.0 seconds gives 16000 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.25f);
    return AudioClip::fromSamples(name, std::span<const float>(samples), 1, 8000, log);
  }

  // A sound manager with three sources; `listed` of them follow the setting and the pause.
  SoundManager& build(int sc, int listed = 2) {
    // Stored before the manager exists, because the setting is taken up at its start, in the frame
    // stepped below.
    prefs->setInt(keys::SC, sc);
    SceneObject& o = world.createObject("SoundManager");
    sound = &o.add<SoundManager>();
    auto& dino = o.createChild("dino").add<AudioSource>();
    auto& bg = o.createChild("bg").add<AudioSource>();
    auto& player = o.createChild("player").add<AudioSource>();
    sound->dinoAudioSource = ref(&dino);
    sound->bgSource = ref(&bg);
    sound->playerSource = ref(&player);
    sound->dinoDeadSound = tone("kill", 1.0f);
    sound->playerDeadSound = tone("death", 1.0f);
    sound->gameOverClip = tone("gameover", 2.0f);
    std::vector<Ref<AudioSource>> all{ref(&dino), ref(&bg), ref(&player)};
    // Takes the first `listed` entries, so the order above matters: the default 2 lists dino and
    // bg and leaves player out.
    sound->gameAudioSources.assign(all.begin(), all.begin() + listed);
    frames(1);
    return *sound;
  }

  std::unique_ptr<SettingsStore> prefs;
  SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, TheSettingSetsTheListedVolumesOnceAtStart) {
  for (int sc : {1, 0, 7}) {
    SCOPED_TRACE(sc);
    build(sc);
    EXPECT_EQ(sound->currentStatus, sc);
    // Only 1 turns the sound on: 7 is kept as the status yet mutes like 0.
    const float expected = sc == 1 ? 1.0f : 0.0f;
    EXPECT_EQ(sound->dinoAudioSource->volume, expected);
    EXPECT_EQ(sound->bgSource->volume, expected);
    EXPECT_EQ(sound->playerSource->volume, 1.0f);  // not listed
  }
}

TEST_F(SoundManagerTest, WithTheSoundOffAStrikePlaysNoDeathSoundEvenOnAnUnlistedSource) {
  build(0);
  sound->makePlayerDeadSound();
  EXPECT_FALSE(sound->playerSource->isPlaying());
  build(1);
  sound->makePlayerDeadSound();
  EXPECT_TRUE(sound->playerSource->isPlaying());
}

TEST_F(SoundManagerTest, PauseAndResumeGoOnFromWhereEachSourceStopped) {
  build(1);
  sound->makeGameOverSound();
  // 30 frames are 0.5 s, well inside the 2 s clip, so the pause catches it still playing.
  frames(30);
  const double at = sound->bgSource->time();
  EXPECT_GT(at, 0.4);
  sound->pauseSounds();
  frames(30);
  EXPECT_EQ(sound->bgSource->time(), at);
  sound->resumeSounds();
  EXPECT_TRUE(sound->bgSource->isPlaying());
  EXPECT_FALSE(sound->dinoAudioSource->isPlaying());  // one that was not playing stays silent
  frames(6);
  EXPECT_NEAR(sound->bgSource->time(), at + 0.1, 0.02);
}

TEST_F(SoundManagerTest, AKillCutsOffTheKillBeforeIt) {
  build(1);
  sound->makeSharkDeadSound();
  // 20 frames are a third of a second, so the first 1 s clip is still playing at the second call.
  // No frame follows that call, hence a position of exactly 0.
  frames(20);
  sound->makeSharkDeadSound();
  EXPECT_EQ(sound->dinoAudioSource->playCount(), 2);
  EXPECT_EQ(sound->dinoAudioSource->time(), 0.0);
  EXPECT_EQ(sound->dinoAudioSource->clip->name(), "kill");
}

}  // namespace
}  // namespace ds::test
