/*
 * Keeps the record of what a source is sounding: at most one main voice, which Play() replaces,
 * and a capped list of one-shots that overlap it. The playing calls only edit these voices;
 * advance() moves their times on by the seconds it is given and drops those that have ended. The
 * source is registered with the world's audio system from onCreate() until onDestroy() or, failing
 * that, its destructor.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Playback.h"
#include "platform/core/World.h"

namespace ds {

AudioSource::~AudioSource() {
  // A source freed without its destruction hook (a component removed outside the runtime).
  if (system_) system_->remove(*this);
}

void AudioSource::onCreate() {
  system_ = AudioSystem::of(world());
  if (system_) {
    system_->add(*this);
  } else {
    world().log().engine("audio source on \"" + object().name() + "\": the world has no audio system, it will not play");
  }
}

void AudioSource::onStart() {
  if (playOnAwake && clip) Play();
}

void AudioSource::onDestroy() {
  if (system_) system_->remove(*this);
  // Cleared so that the destructor does not remove the source again.
  system_ = nullptr;
}

// --- playing -----------------------------------------------------------------------------------

AudioVoice AudioSource::newVoice(const AudioClipRef& c, float volumeScale) {
  AudioVoice v;
  // A fresh number per voice tells a restart from the voice it replaces, even when both play the
  // same clip.
  v.serial = nextSerial_++;
  v.clip = c;
  v.volumeScale = volumeScale;
  return v;
}

void AudioSource::Play() {
  // A call on a disabled or inactive source is dropped, not postponed: it is not counted, and a
  // voice already there stays as it was.
  if (!clip || !isActiveAndEnabled()) return;
  // Counted before the test for an empty clip, so playCount also includes plays that make no
  // sound.
  ++playCount_;
  // An empty clip (a sound that failed to load) cuts off the old one and plays silence for no time.
  if (clip->isEmpty()) {
    main_.reset();
    return;
  }
  // Replaces the main voice, so the clip restarts if it was already playing. One-shots go on.
  main_ = newVoice(clip, 1.0f);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  ++playCount_;
  if (oneShot->isEmpty()) return;
  // New voices go to the back, so the front is the oldest; giving it up makes room for the new
  // sound and holds the list at the cap.
  if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back(newVoice(oneShot, volumeScale));
}

void AudioSource::Stop() {
  main_.reset();
  oneShots_.clear();
}

void AudioSource::Pause() {
  // The pause is marked on the voices that exist now; the source itself does not remember it for
  // voices started later.
  if (main_) main_->paused = true;
  for (AudioVoice& v : oneShots_) v.paused = true;
}

void AudioSource::UnPause() {
  if (main_) main_->paused = false;
  for (AudioVoice& v : oneShots_) v.paused = false;
}

bool AudioSource::isPlaying() const {
  // One unpaused voice is enough here, and one paused voice is enough for isPaused(), so with a
  // mix of the two both are true.
  if (main_ && !main_->paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return !v.paused; });
}

bool AudioSource::isPaused() const {
  if (main_ && main_->paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return v.paused; });
}

bool AudioSource::setTime(double seconds) {
  // Only the main voice can be moved; one-shots run through from start to end.
  if (!main_ || !std::isfinite(seconds)) return false;
  const double length = main_->clip->length();
  // Stays just below the end, because a time equal to the length would already be past the last
  // sample. In a 2 s clip, 5 becomes the largest double below 2 and -1 becomes 0. Play() makes no
  // main voice from an empty clip, so the length is above 0 and the bounds are in order.
  main_->time = std::clamp(seconds, 0.0, std::nextafter(length, 0.0));
  // Marks the new time as a jump, which the time alone would not tell from ordinary progress.
  ++main_->seeks;
  return true;
}

void AudioSource::advance(double seconds) {
  if (main_ && !main_->paused) {
    // Pitch and loop are read from the source at each step, so changing them affects a voice that
    // is already playing.
    const PlaybackStep step = advancePlayback(main_->time, seconds, pitch, main_->clip->length(), loop);
    if (step.ended) {
      main_.reset();
    } else {
      main_->time = step.time;
    }
  }
  // The test also moves each voice's time on, which works because erase_if applies it exactly once
  // per element. Paused voices are kept with their time untouched.
  std::erase_if(oneShots_, [&](AudioVoice& v) {
    if (v.paused) return false;
    // Looping is off whatever the source's own switch says; otherwise a one-shot on a looping
    // source would never end and would hold its place in the list.
    const PlaybackStep step = advancePlayback(v.time, seconds, pitch, v.clip->length(), false);
    v.time = step.time;
    return step.ended;
  });
}

Ref<AudioSource> AudioSource::PlayClipAtPoint(World& world, const AudioClipRef& oneShot, const Vec3& position,
                                              float volume) {
  // Checked before anything is created, so a null clip leaves no stray object in the world.
  if (!oneShot) return {};
  SceneObject& object = world.createObject("One shot audio");
  object.transform().setPosition(position);
  auto& source = object.add<AudioSource>();
  source.clip = oneShot;
  source.volume = volume;
  source.spatial = true;
  source.destroyWhenDone_ = true;
  // Comes after the clip is assigned, since Play() does nothing without one.
  source.Play();
  // Without an audio system nothing would ever end the sound; there is nothing to hear anyway.
  if (!AudioSystem::of(world)) world.destroy(object);
  return ref(source);
}

// --- fields --------------------------------------------------------------------------------------

void AudioSource::visit(FieldVisitor& v) {
  // A source without a clip reads as an empty value, not as an empty name.
  v.visitField("clip", FieldAccess{[this] { return clip ? Value(clip->name()) : Value(); },
                                   [](const Value&, World&) { return std::string("the field is read-only"); }});
  v.field("volume", volume);
  v.field("pitch", pitch);
  v.field("loop", loop);
  v.field("mute", mute);
  v.field("playOnAwake", playOnAwake);
  v.field("spatial", spatial);
  v.field("minDistance", minDistance);
  v.field("maxDistance", maxDistance);
  visitEnabled(v, *this);
  v.readOnly("isPlaying", [this] { return isPlaying(); });
  v.readOnly("isPaused", [this] { return isPaused(); });
  v.visitField("time", FieldAccess{[this] { return Value(time()); },
                                   [this](const Value& in, World&) -> std::string {
                                     if (!in.is_number()) return "expected a number";
                                     if (!setTime(in.get<double>())) return "the source's clip is not playing";
                                     return {};
                                   }});
  v.readOnly("playCount", [this] { return playCount_; });
  v.operation("Play", [this] { Play(); });
  v.operation("Stop", [this] { Stop(); });
  v.operation("Pause", [this] { Pause(); });
  v.operation("UnPause", [this] { UnPause(); });
  // Takes no argument: it lays the source's own clip over whatever is playing, and does nothing if
  // no clip is set.
  v.operation("PlayOneShot", [this] { PlayOneShot(clip); });
}

}  // namespace ds
