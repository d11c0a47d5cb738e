// A sound emitter on a scene object: one clip of its own (played, paused, resumed, stopped, looped)
// and any number of one-shots laid over it. What a source is doing is kept here, as logic, and the
// audio system (AudioSystem.h) plays it on the sound device; with no device the source behaves and
// reads exactly the same, it is only not heard.
//
//   source.clip = killSound;
//   source.Play();                  // from the start, cutting off what the clip was playing
//   gun.PlayOneShot(fireSound);     // over whatever plays; Stop() ends it too
//   source.Pause(); ... source.UnPause();   // goes on from where it paused
//
// Time: a source moves on with real (unscaled) time times its pitch, so slow motion changes sound
// only where the game sets a pitch itself (the gun sets it from the time scale). The audio system
// moves every source on once a frame, after the components' frame hooks; nothing plays while the
// listener's pause is on or the application is paused.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {

class AudioSystem;

// One sound playing on a source: its own clip or a one-shot.
struct AudioVoice {
  uint64_t serial = 0;     // new for every play, so that the device can tell a restart
  AudioClipRef clip;
  double time = 0;         // seconds into the clip
  float volumeScale = 1;   // a one-shot's share of the source's volume
  bool paused = false;
  uint32_t seeks = 0;      // counts moves of `time` made from outside
};

class AudioSource final : public Component {
  DS_COMPONENT(AudioSource)

 public:
  // At most this many one-shots sound on one source; a further one replaces the oldest.
  static constexpr size_t kMaxOneShots = 16;

  AudioClipRef clip;        // what Play() plays; a change takes effect at the next Play()
  float volume = 1.0f;      // 0 to 1
  float pitch = 1.0f;       // playback rate, 0 to kMaxPitch (Playback.h)
  bool loop = false;        // the source's own clip starts over at its end
  bool mute = false;        // silent, but time goes on
  bool playOnAwake = false; // plays `clip` just before its first frame
  bool spatial = false;     // placed at its object and heard from the listener; else heard flat
  float minDistance = 1.0f;   // spatial: full volume up to here, then volume falls as min / distance ...
  float maxDistance = 500.0f; // ... until here, and stays there beyond

  ~AudioSource() override;

  // Plays `clip` from the start, replacing what the source's own clip was playing (paused or not);
  // one-shots go on. Does nothing without a clip or on a source that is not active and enabled.
  void Play();
  // Plays a clip once over whatever the source plays, at volume × volumeScale, with the source's
  // pitch, mute and place; it never loops and does not change `clip`, `time` or a pause. Nothing
  // without a clip or on a source that is not active and enabled.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
  // Ends everything the source plays; `time` goes back to 0.
  void Stop();
  // Holds everything that plays where it is.
  void Pause();
  // Resumes what Pause() held from where it stood; a source that was not playing stays silent.
  void UnPause();

  // Something plays and is not paused (a held listener pause still counts as playing).
  bool isPlaying() const;
  // Something is held by Pause().
  bool isPaused() const;
  // Seconds into the source's own clip; 0 when it is not playing or paused.
  double time() const { return main_ ? main_->time : 0.0; }
  // Moves the playing or paused clip to `seconds` (clamped into the clip). False, and nothing
  // changes, when the source's own clip is not playing or paused.
  bool setTime(double seconds);
  // Plays started: every Play() and PlayOneShot() that played something.
  int64_t playCount() const { return playCount_; }

  // Plays `oneShot` at a world point on a new object named "One shot audio", with a spatial
  // source, and destroys that object once the sound has ended. Answers the source (empty without a
  // clip).
  static Ref<AudioSource> PlayClipAtPoint(World& world, const AudioClipRef& oneShot, const Vec3& position,
                                          float volume = 1.0f);

  // Fields: clip (its name, read-only), volume, pitch, loop, mute, playOnAwake, spatial,
  // minDistance, maxDistance, enabled, isPlaying (read-only), isPaused (read-only), time,
  // playCount (read-only); operations Play, Stop, Pause, UnPause, PlayOneShot (plays `clip` once).
  void visit(FieldVisitor& v) override;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  // --- for the audio system -------------------------------------------------------------------
  const std::optional<AudioVoice>& mainVoice() const { return main_; }
  const std::vector<AudioVoice>& oneShots() const { return oneShots_; }
  bool hasVoices() const { return main_.has_value() || !oneShots_.empty(); }
  // Moves every voice that is not paused on by `seconds` of real time; ended voices go.
  void advance(double seconds);
  // Set on the sources of PlayClipAtPoint: their object goes once nothing plays.
  bool destroyWhenDone() const { return destroyWhenDone_; }

 private:
  friend class AudioSystem;
  AudioVoice newVoice(const AudioClipRef& c, float volumeScale);

  std::optional<AudioVoice> main_;
  std::vector<AudioVoice> oneShots_;
  uint64_t nextSerial_ = 1;
  int64_t playCount_ = 0;
  bool destroyWhenDone_ = false;
  AudioSystem* system_ = nullptr;
};

}  // namespace ds
