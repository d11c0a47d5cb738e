/*
 * Applies the sound setting by volume and plays effects by swapping clips on shared sources.
 * onStart reads the setting into currentStatus, and manageSound turns it into a volume of 1 or 0
 * on gameAudioSources, the list that pausing and resuming also walk. Most effects play without
 * looking at the setting, so they are silent only if their source is in that list.
 */
#include "frontend/SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/prefs/SettingsStore.h"
#include "state/PersistentKeys.h"

namespace ds {

namespace {

// Every effect replaces its source's clip and restarts it, cutting off what played there.
void playOn(const Ref<AudioSource>& source, const AudioClipRef& clip) {
  // An unset source skips the effect.
  if (AudioSource* s = source.get()) {
    s->clip = clip;
    s->Play();
  }
}

}  // namespace

void SoundManager::onCreate() { registerLatest(instance, *this); }

// The setting is read once per scene: a change of the sound toggle is heard in the next game.
void SoundManager::onStart() {
  // Until this runs currentStatus is 0, which keeps makePlayerDeadSound silent.
  currentStatus = world().prefs().getInt(keys::SC);
  manageSound(currentStatus);
}

// Changes volumes only and leaves currentStatus as it was, so after a direct call the player's
// death sound still follows the value read at start.
void SoundManager::manageSound(int status) {
  for (const Ref<AudioSource>& source : gameAudioSources)
    if (AudioSource* s = source.get()) s->volume = status == 1 ? 1.0f : 0.0f;
}

void SoundManager::pauseSounds() {
  for (const Ref<AudioSource>& source : gameAudioSources)
    if (AudioSource* s = source.get()) s->Pause();
}

void SoundManager::resumeSounds() {
  for (const Ref<AudioSource>& source : gameAudioSources)
    if (AudioSource* s = source.get()) s->UnPause();
}

// Shares dinoAudioSource with the roar, the big creature's death and the button click, so a click
// right after a kill cuts the death sound short.
void SoundManager::makeSharkDeadSound() { playOn(dinoAudioSource, dinoDeadSound); }

// The only effect that checks the setting itself: the player's source need not be in the list.
void SoundManager::makePlayerDeadSound() {
  if (currentStatus == 1) playOn(playerSource, playerDeadSound);
}

void SoundManager::makeDinoRoaring() { playOn(dinoAudioSource, dinoRoaring); }
void SoundManager::makeBigDinoDeadSound() { playOn(dinoAudioSource, bigDinoDeadSound); }
void SoundManager::makebuttonClickSound() { playOn(dinoAudioSource, buttonClickSound); }
// Replaces whatever bgSource was playing, and nothing here puts the earlier clip back.
void SoundManager::makeGameOverSound() { playOn(bgSource, gameOverClip); }

void SoundManager::visit(FieldVisitor& v) {
  // The getters capture this helper by copy, so they do not depend on a local of visit once it has
  // returned.
  auto clipName = [](const AudioClipRef& clip) { return clip ? clip->name() : std::string(); };
  v.field("dinoAudioSource", dinoAudioSource);
  v.field("bgSource", bgSource);
  v.field("playerSource", playerSource);
  v.readOnly("dinoDeadSound", [this, clipName] { return clipName(dinoDeadSound); });
  v.readOnly("bigDinoDeadSound", [this, clipName] { return clipName(bigDinoDeadSound); });
  v.readOnly("dinoRoaring", [this, clipName] { return clipName(dinoRoaring); });
  v.readOnly("gameOverClip", [this, clipName] { return clipName(gameOverClip); });
  v.readOnly("playerDeadSound", [this, clipName] { return clipName(playerDeadSound); });
  v.field("gameAudioSources", gameAudioSources);
  v.readOnly("buttonClickSound", [this, clipName] { return clipName(buttonClickSound); });
  v.field("currentStatus", currentStatus);

  v.operation("manageSound", [this](int status) { manageSound(status); });
  v.operation("pauseSounds", [this] { pauseSounds(); });
  v.operation("resumeSounds", [this] { resumeSounds(); });
  v.operation("makeSharkDeadSound", [this] { makeSharkDeadSound(); });
  v.operation("makePlayerDeadSound", [this] { makePlayerDeadSound(); });
  v.operation("makeDinoRoaring", [this] { makeDinoRoaring(); });
  v.operation("makeBigDinoDeadSound", [this] { makeBigDinoDeadSound(); });
  v.operation("makebuttonClickSound", [this] { makebuttonClickSound(); });
  v.operation("makeGameOverSound", [this] { makeGameOverSound(); });
}

}  // namespace ds
