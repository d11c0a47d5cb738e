// A procedural animation clip: keyframed tracks of the local position, rotation and scale of the
// animated object or of objects below it, plus named events at moments of the clip. The scene
// set-up defines clips in code:
//
//   auto bolt = makeClip(AnimationClip("Bolt", 0.9f)
//                            .position("Bolt", {{0, {0, 0, 0}}, {0.45f, {0, 0, -0.08f}}, {0.9f, {0, 0, 0}}},
//                                      Interpolation::Smooth)
//                            .event(0.3f, "EjectShell"));
//
// A pose is a clip of length 0 whose tracks have one key each: it sets the channels and holds them.
// A track replaces its channel outright while its clip plays at full weight, so on objects the game
// moves itself (a swimming shark, the bobbing rifle) the tracks animate a child (the model), not the
// object that carries the player.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldVisitor.h"  // Required for: Value, the events' argument
#include "platform/math/Math.h"

namespace ds {

// How a track moves between two keys: at a steady rate, or easing out of one key into the next.
enum class Interpolation { Linear, Smooth };

enum class TrackChannel { Position, Rotation, Scale };

struct VectorKey {
  float time = 0;
  Vec3 value{0.0f};
};

struct RotationKey {
  float time = 0;
  Quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// One channel of one object. Position and scale tracks use `vectors`, rotation tracks `rotations`.
struct TransformTrack {
  std::string target;  // a path of child names below the animated object; empty for the object itself
  TrackChannel channel = TrackChannel::Position;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<VectorKey> vectors;
  std::vector<RotationKey> rotations;

  // The track's value at `time`: the first key's value before it, the last key's after it.
  // Tracks with no keys are never sampled (the clip drops them when they are added).
  Vec3 sampleVector(float time) const;
  Quat sampleRotation(float time) const;
};

// Something the clip announces at a moment of its play: the players hand the name and the optional
// argument to the handlers bound to it (see AnimationEvents.h), e.g. the splash index of the menu
// intro's shark.
struct AnimationEvent {
  float time = 0;
  std::string name;
  Value argument;
};

class AnimationClip {
 public:
  // A clip of `length` seconds; a negative or non-finite length counts as 0. Keys past the end are
  // kept, but playback never reaches them.
  explicit AnimationClip(std::string name, float length = 0, bool loop = false);

  // Tracks: keys may come in any order (they are sorted); an empty key list adds nothing; a key at
  // a non-finite time counts as time 0.
  AnimationClip& position(std::string target, std::vector<VectorKey> keys,
                          Interpolation interpolation = Interpolation::Linear);
  AnimationClip& rotation(std::string target, std::vector<RotationKey> keys,
                          Interpolation interpolation = Interpolation::Linear);
  AnimationClip& scale(std::string target, std::vector<VectorKey> keys,
                       Interpolation interpolation = Interpolation::Linear);
  // An event at `time` seconds, clamped into the clip (a non-finite time counts as 0); an event at
  // the length fires as the clip ends, and in a looping clip at the end of every loop.
  AnimationClip& event(float time, std::string name, Value argument = Value());
  AnimationClip& eventAtEnd(std::string name, Value argument = Value()) {
    return event(length_, std::move(name), std::move(argument));
  }
  AnimationClip& looping(bool loop) {
    loop_ = loop;
    return *this;
  }

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<TransformTrack>& tracks() const { return tracks_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  AnimationClip& addVectorTrack(std::string target, TrackChannel channel, std::vector<VectorKey> keys,
                                Interpolation interpolation);

  std::string name_;
  float length_ = 0;
  bool loop_ = false;
  std::vector<TransformTrack> tracks_;
  std::vector<AnimationEvent> events_;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

// A clip shared by the players that use it; clips never change once made.
inline ClipRef makeClip(AnimationClip clip) { return std::make_shared<const AnimationClip>(std::move(clip)); }

}  // namespace ds
