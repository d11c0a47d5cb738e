/*
 * Builds animation clips from keyed tracks and timed events, and samples the tracks at a given
 * time. The builder methods clean and sort keys as they come in, and the samplers rely on that
 * order because bracket searches by halves without checking it. Each builder returns the clip, so
 * calls can be chained.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>  // Required for: std::isfinite()

namespace ds {
namespace {

// The key pair around `time` and the fraction between them, eased for smooth tracks.
template <class Key>
bool bracket(const std::vector<Key>& keys, float time, Interpolation interpolation, size_t& i, float& u) {
  // The keys must not be empty; both samplers return before calling in that case. A false result
  // means no blend: keys[i] alone holds the value, so times outside the keys hold the first or
  // last one.
  if (time <= keys.front().time) {
    i = 0;
    u = 0;
    return false;
  }
  if (time >= keys.back().time) {
    i = keys.size() - 1;
    u = 0;
    return false;
  }
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
  // The end tests above leave a key on either side. With keys at 0, 1 and 3 and a time of 2, the
  // search finds the key at 3, so i is 1 and u is (2 - 1) / 2 = 0.5.
  i = static_cast<size_t>(next - keys.begin()) - 1;
  const float span = keys[i + 1].time - keys[i].time;
  u = span > 0 ? (time - keys[i].time) / span : 1.0f;
  // Eases in and out with no slope at either end: 0.25 becomes 0.15625, while 0.5 stays 0.5.
  if (interpolation == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return true;
}

// A NaN time would break the ordering that sorting needs, and an infinite one would spoil the span
// between keys.
float finiteOrZero(float t) { return std::isfinite(t) ? t : 0.0f; }

template <class Key>
void sortKeys(std::vector<Key>& keys) {
  for (Key& k : keys) k.time = finiteOrZero(k.time);
  // Stable, so keys at the same time keep the order they were given. Two keys at time 1 thus make
  // a jump: the blend runs up to the first and continues from the second.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

Vec3 TransformTrack::sampleVector(float time) const {
  // A track without keys gives the neutral value: 1 for scale, 0 otherwise.
  if (vectors.empty()) return Vec3(channel == TrackChannel::Scale ? 1.0f : 0.0f);
  size_t i = 0;
  float u = 0;
  if (!bracket(vectors, time, interpolation, i, u)) return vectors[i].value;
  return ds::lerp(vectors[i].value, vectors[i + 1].value, u);
}

Quat TransformTrack::sampleRotation(float time) const {
  if (rotations.empty()) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  size_t i = 0;
  float u = 0;
  if (!bracket(rotations, time, interpolation, i, u)) return rotations[i].value;
  return ds::slerp(rotations[i].value, rotations[i + 1].value, u);
}

// A negative or non-finite length becomes 0.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(0.0f, finiteOrZero(length))), loop_(loop) {}

AnimationClip& AnimationClip::addVectorTrack(std::string target, TrackChannel channel, std::vector<VectorKey> keys,
                                             Interpolation interpolation) {
  if (keys.empty()) return *this;
  sortKeys(keys);
  TransformTrack track;
  track.target = std::move(target);
  track.channel = channel;
  track.interpolation = interpolation;
  track.vectors = std::move(keys);
  tracks_.push_back(std::move(track));
  return *this;
}

AnimationClip& AnimationClip::position(std::string target, std::vector<VectorKey> keys,
                                       Interpolation interpolation) {
  return addVectorTrack(std::move(target), TrackChannel::Position, std::move(keys), interpolation);
}

AnimationClip& AnimationClip::scale(std::string target, std::vector<VectorKey> keys, Interpolation interpolation) {
  return addVectorTrack(std::move(target), TrackChannel::Scale, std::move(keys), interpolation);
}

AnimationClip& AnimationClip::rotation(std::string target, std::vector<RotationKey> keys,
                                       Interpolation interpolation) {
  if (keys.empty()) return *this;
  sortKeys(keys);
  // A zero quaternion has no direction; it stands for no rotation rather than poisoning the blend.
  for (auto& k : keys) k.value = glm::length(k.value) > 1e-6f ? glm::normalize(k.value) : Quat(1, 0, 0, 0);
  TransformTrack track;
  track.target = std::move(target);
  track.channel = TrackChannel::Rotation;
  track.interpolation = interpolation;
  track.rotations = std::move(keys);
  tracks_.push_back(std::move(track));
  return *this;
}

AnimationClip& AnimationClip::event(float time, std::string name, Value argument) {
  // In a clip of length 2, an event at 5 moves to 2 and one at -1 to 0, so none falls outside the
  // clip.
  events_.push_back({std::clamp(finiteOrZero(time), 0.0f, length_), std::move(name), std::move(argument)});
  sortKeys(events_);
  return *this;
}

}  // namespace ds
