// The clip mixer behind ClipPlayer and Animator: the clips of one animated object, each with its
// own time, speed and blend weight, cross-fades between them, the events they pass, and the
// blended pose written into the object's transforms. Not a component; the two players own one each.
//
// A clip's time is the game time since it started, times its speed: a clip started between frames
// has moved on by the next frame's length at that frame's animation pass, one started during a
// frame has not moved yet at that frame's pass. Nothing moves while the time scale is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Handle.h"

namespace ds {

class Log;
class SceneObject;

// Which other clips a play or a cross-fade stops (or fades out).
enum class PlayMode { StopSameLayer, StopAll };

class AnimationMixer {
 public:
  // Adds a clip on a blend layer (higher layers override lower ones by their weight). A clip of the
  // same name is replaced. A null clip adds nothing and answers false.
  bool add(ClipRef clip, int layer = 0);
  bool has(std::string_view name) const;
  // The clip names in the order they were added.
  std::vector<std::string> names() const;

  // Plays a clip at full weight at once and stops the others `mode` names at once. A clip that is
  // playing goes on from where it is; a stopped or ended one starts from its beginning. False for
  // an unknown name (nothing changes).
  bool play(std::string_view name, PlayMode mode, int64_t nowNs);
  // As play, but the clip's weight rises to 1 over `seconds` while the others `mode` names fall
  // to 0 and stop when they get there. 0 seconds or less is a play.
  bool crossFade(std::string_view name, float seconds, PlayMode mode, int64_t nowNs);
  // Puts a clip back to its beginning, keeping its weight; its start events fire again.
  void rewind(std::string_view name, int64_t nowNs);
  // Takes a clip out of the mix and puts it back to its beginning; no events fire.
  void stop(std::string_view name);
  void stopAll();

  // In the mix and not at its end (a clip fading out still plays).
  bool isPlaying(std::string_view name) const;
  bool isPlayingAny() const;
  // A non-looping clip that reached its end: it holds its last pose until stopped or faded out.
  bool hasEnded(std::string_view name) const;
  // Time in seconds since the clip's start, times its speed; a looping clip counts on across
  // loops. 0 for a stopped or unknown clip.
  double time(std::string_view name) const;
  // time / length: a looping clip counts its loops (2.5 is halfway through the third); a
  // non-looping one holds 1 from its end until it is stopped, so a wait for "past 0.9" is never
  // missed. A clip of length 0 reads 1 from its first animation pass.
  float normalizedTime(std::string_view name) const;
  float weight(std::string_view name) const;
  // Playback rate of one clip; negative rates count as 0. Unknown names are ignored.
  void setSpeed(std::string_view name, float speed);
  float speed(std::string_view name) const;

  // Moves every clip in the mix on to `nowNs`, by at most `frameNs` (the frame's game time), and
  // appends the events passed to `fired`, clip by clip, each clip's in the order they happened.
  // An event fires once each time the clip's time passes it: at or after the start of the window
  // for a clip that has just (re)started, strictly after it otherwise, so an event at a looping
  // clip's length fires at the end of every loop and one at 0 at the start of every loop.
  void advance(int64_t nowNs, int64_t frameNs, std::vector<AnimationEvent>& fired);
  // Writes the blended pose into `root` and the objects its tracks name. A track whose object does
  // not exist is skipped, with one log line per missing object.
  void apply(SceneObject& root, Log& log);

 private:
  struct State {
    ClipRef clip;
    int layer = 0;
    std::vector<size_t> bindingOfTrack;
    double time = 0;
    float speed = 1;
    float weight = 0;
    float targetWeight = 0;
    float fadeRate = 0;  // weight per second; 0 jumps to the target
    bool active = false;
    bool ended = false;
    bool fresh = false;  // not advanced since it (re)started
    int64_t startedNs = 0;
  };
  struct Binding {
    std::string target;
    TrackChannel channel = TrackChannel::Position;
    Ref<SceneObject> object;
    Vec3 restVector{0.0f};
    Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool missingLogged = false;
  };

  State* find(std::string_view name);
  const State* find(std::string_view name) const;
  size_t bindingFor(const TransformTrack& track);
  SceneObject* resolve(Binding& binding, SceneObject& root, const std::string& clipName, Log& log);
  void start(State& state, int64_t nowNs);
  void deactivate(State& state);
  void advanceState(State& state, double seconds, std::vector<std::pair<double, const AnimationEvent*>>& passed);

  std::vector<State> states_;
  std::vector<Binding> bindings_;
};

}  // namespace ds
