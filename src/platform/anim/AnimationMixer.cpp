/*
 * Keeps a play state for each clip, moves those states on through time and blends them into one
 * pose. Play, cross-fade and stop calls only change states; advance then moves times and weights
 * and collects the events passed, and apply samples the clips at those times and writes the
 * transforms. Calling advance before apply in a pass makes the pose match the events reported.
 * Tracks of different clips that animate the same channel of the same target share one binding,
 * which is where their values meet and where the object's rest pose is kept.
 */
#include "platform/anim/AnimationMixer.h"

#include <algorithm>
#include <cmath>  // Required for: std::floor(), std::fmod()
#include <utility>  // Required for: std::exchange()

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace ds {
namespace {

// A very short looping clip under a long frame would otherwise flood the handlers.
constexpr size_t kMaxEventsPerAdvance = 64;

// Maps the running time to a moment inside the clip. With a length of 2, a looping clip at 5
// samples at 1, while a non-looping one stays at 2. The early return keeps a pose of length 0 out
// of fmod, which gives NaN for a zero divisor.
double sampleTime(const AnimationClip& clip, double time) {
  const double length = clip.length();
  if (length <= 0) return 0;
  if (clip.loop()) return std::fmod(time, length);
  return std::min(time, length);
}

}  // namespace

bool AnimationMixer::add(ClipRef clip, int layer) {
  if (!clip) return false;
  State* state = find(clip->name());
  // A replaced clip keeps its place in the list but loses everything else, speed and weight
  // included, so it is out of the mix until it is played again.
  if (!state) state = &states_.emplace_back();
  *state = State{};
  state->layer = layer;
  for (const TransformTrack& track : clip->tracks()) state->bindingOfTrack.push_back(bindingFor(track));
  state->clip = std::move(clip);
  return true;
}

// States store the returned index for each track, so bindings are only ever appended. Removing or
// reordering them would point tracks at the wrong object or channel.
size_t AnimationMixer::bindingFor(const TransformTrack& track) {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].target == track.target && bindings_[i].channel == track.channel) return i;
  Binding binding;
  binding.target = track.target;
  binding.channel = track.channel;
  bindings_.push_back(std::move(binding));
  return bindings_.size() - 1;
}

// The pointer refers into a vector, so it must not be kept across an add, which may move the
// states.
AnimationMixer::State* AnimationMixer::find(std::string_view name) {
  for (State& s : states_)
    if (s.clip->name() == name) return &s;
  return nullptr;
}

const AnimationMixer::State* AnimationMixer::find(std::string_view name) const {
  return const_cast<AnimationMixer*>(this)->find(name);  // NOLINT: one lookup for both constnesses
}

bool AnimationMixer::has(std::string_view name) const { return find(name) != nullptr; }

std::vector<std::string> AnimationMixer::names() const {
  std::vector<std::string> out;
  for (const State& s : states_) out.push_back(s.clip->name());
  return out;
}

// --- playing -------------------------------------------------------------------------------------

void AnimationMixer::start(State& state, int64_t nowNs) {
  state.active = true;
  state.ended = false;
  state.fresh = true;
  state.time = 0;
  state.startedNs = nowNs;
}

// Speed and layer survive, so a clip played again later keeps its rate. Clearing `ended` means
// hasEnded answers true only while the clip still holds its last pose in the mix.
void AnimationMixer::deactivate(State& state) {
  state.active = false;
  state.ended = false;
  state.fresh = false;
  state.time = 0;
  state.weight = 0;
  state.targetWeight = 0;
  state.fadeRate = 0;
}

bool AnimationMixer::play(std::string_view name, PlayMode mode, int64_t nowNs) {
  State* state = find(name);
  if (!state) return false;
  for (State& other : states_)
    if (&other != state && other.active && (mode == PlayMode::StopAll || other.layer == state->layer))
      deactivate(other);
  // A clip that was fading out but has not ended keeps its time here; the lines below cancel the
  // fade and put it at full weight.
  if (!state->active || state->ended) start(*state, nowNs);
  state->weight = 1;
  state->targetWeight = 1;
  state->fadeRate = 0;
  return true;
}

bool AnimationMixer::crossFade(std::string_view name, float seconds, PlayMode mode, int64_t nowNs) {
  // Written as a negation so that NaN also becomes a plain play and never reaches the division.
  if (!(seconds > 0)) return play(name, mode, nowNs);
  State* state = find(name);
  if (!state) return false;
  const float rate = 1.0f / seconds;
  for (State& other : states_) {
    if (&other == state || !other.active || (mode == PlayMode::StopSameLayer && other.layer != state->layer))
      continue;
    other.targetWeight = 0;
    other.fadeRate = rate;
  }
  // A clip that is active and not ended falls through both branches, so reversing a fade halfway
  // continues from its present time and weight without a jump.
  if (!state->active) {
    start(*state, nowNs);
    state->weight = 0;
  } else if (state->ended) {
    start(*state, nowNs);  // fades back in from the weight it holds
  }
  state->targetWeight = 1;
  state->fadeRate = rate;
  return true;
}

void AnimationMixer::rewind(std::string_view name, int64_t nowNs) {
  if (State* state = find(name); state && state->active) start(*state, nowNs);
}

void AnimationMixer::stop(std::string_view name) {
  if (State* state = find(name)) deactivate(*state);
}

void AnimationMixer::stopAll() {
  for (State& s : states_) deactivate(s);
}

// --- reading -------------------------------------------------------------------------------------

bool AnimationMixer::isPlaying(std::string_view name) const {
  const State* state = find(name);
  return state && state->active && !state->ended;
}

bool AnimationMixer::isPlayingAny() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.active && !s.ended; });
}

bool AnimationMixer::hasEnded(std::string_view name) const {
  const State* state = find(name);
  return state && state->ended;
}

double AnimationMixer::time(std::string_view name) const {
  const State* state = find(name);
  return state ? state->time : 0.0;
}

float AnimationMixer::normalizedTime(std::string_view name) const {
  const State* state = find(name);
  if (!state) return 0;
  const double length = state->clip->length();
  if (length <= 0) return state->ended ? 1.0f : 0.0f;
  return static_cast<float>(state->time / length);
}

float AnimationMixer::weight(std::string_view name) const {
  const State* state = find(name);
  return state ? state->weight : 0.0f;
}

void AnimationMixer::setSpeed(std::string_view name, float speed) {
  // NaN fails the comparison and becomes 0 as well. At speed 0 the clip's time stands still, but
  // its weight goes on fading, since fades run on unscaled seconds.
  if (State* state = find(name)) state->speed = speed > 0 ? speed : 0.0f;
}

float AnimationMixer::speed(std::string_view name) const {
  const State* state = find(name);
  return state ? state->speed : 1.0f;
}

// --- advancing -----------------------------------------------------------------------------------

void AnimationMixer::advance(int64_t nowNs, int64_t frameNs, std::vector<AnimationEvent>& fired) {
  std::vector<std::pair<double, const AnimationEvent*>> passed;
  for (State& state : states_) {
    if (!state.active) continue;
    // A clip started during this frame has not been playing for the whole of it.
    const int64_t elapsed = state.fresh ? std::clamp<int64_t>(nowNs - state.startedNs, 0, frameNs) : frameNs;
    // A fresh clip goes through even with no time elapsed, so that its events at 0 fire and its
    // first pass is counted. Otherwise a pass without game time changes nothing.
    if (elapsed <= 0 && !state.fresh) continue;
    advanceState(state, toSeconds(elapsed), passed);
    std::stable_sort(passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The events are copied, so `fired` stays valid if a handler later replaces the clip that
    // `passed` points into.
    for (const auto& p : passed) fired.push_back(*p.second);
    passed.clear();
  }
}

void AnimationMixer::advanceState(State& state, double seconds,
                                  std::vector<std::pair<double, const AnimationEvent*>>& passed) {
  state.weight = state.fadeRate > 0
                     ? moveTowards(state.weight, state.targetWeight, state.fadeRate * static_cast<float>(seconds))
                     : state.targetWeight;
  // A clip that has faded out leaves the mix before its events are looked at, so those of its last
  // stretch do not fire. The target is tested too, because a clip starting a cross-fade also has
  // weight 0.
  if (state.targetWeight <= 0 && state.weight <= 0) {
    deactivate(state);
    return;
  }
  const bool fromStart = std::exchange(state.fresh, false);
  // Comes after the weight update so that a clip holding its last pose can still fade out.
  if (state.ended) return;

  const AnimationClip& clip = *state.clip;
  const double length = clip.length();
  const double t0 = state.time;
  double t1 = t0 + seconds * state.speed;
  // Clip time is summed from frame lengths rounded to nanoseconds; the slack makes a moment that a
  // whole number of frames reaches exactly (the end of a 0.5 s clip after 30 frames of 1/60 s)
  // count as reached on that frame, as timed waits do. Windows chain, so each moment fires once.
  const double slack = toSeconds(Clock::kSlackNs);
  const auto inWindow = [&](double t) { return (fromStart ? t >= t0 : t > t0 + slack) && t <= t1 + slack; };

  if (clip.loop() && length > 0) {
    for (const AnimationEvent& e : clip.events()) {
      // Every loop k >= 0 whose moment e.time + k * length lies in the window. k starts at 0, not
      // below: an event at the length belongs to the end of the first loop, not to the clip's start.
      double k = std::max(0.0, std::floor((t0 - e.time) / length));
      // With length 1, an event at 0.25 and a window from 2.5 to 3.5, k starts at 2: 2.25 lies
      // before the window, 3.25 fires and 4.25 ends the search.
      for (; passed.size() < kMaxEventsPerAdvance; k += 1) {
        const double t = e.time + k * length;
        if (t > t1 + slack) break;
        if (inWindow(t)) passed.emplace_back(t, &e);
      }
    }
  } else {
    if (clip.loop()) {
      t1 = 0;  // a looping pose holds for ever
    } else if (t1 + slack >= length) {
      // Clamping to the length makes the held pose exact. A clip of length 0 ends on its first
      // pass, and its events at 0 still fire because that window includes its start.
      t1 = length;
      state.ended = true;
    }
    for (const AnimationEvent& e : clip.events())
      if (inWindow(e.time)) passed.emplace_back(e.time, &e);
  }
  state.time = t1;
}

// --- the pose ------------------------------------------------------------------------------------

SceneObject* AnimationMixer::resolve(Binding& binding, SceneObject& root, const std::string& clipName, Log& log) {
  // A target that was not found is looked up again on each later pass that needs it, so a child
  // added afterwards is picked up, and its rest pose is read at that moment.
  if (SceneObject* o = binding.object.get()) return o;
  SceneObject* o = binding.target.empty() ? &root : root.find(binding.target);
  if (!o) {
    if (!std::exchange(binding.missingLogged, true))
      log.engine("animation clip \"" + clipName + "\" on \"" + root.name() + "\" animates \"" + binding.target +
                 "\", which it does not have; that track is skipped");
    return nullptr;
  }
  binding.object = ref(o);
  // Weights below 1 blend toward the pose the object had before any clip moved it.
  binding.restVector = binding.channel == TrackChannel::Scale ? o->transform().localScale()
                                                                : o->transform().localPosition();
  binding.restRotation = o->transform().localRotation();
  return o;
}

void AnimationMixer::apply(SceneObject& root, Log& log) {
  struct Sum {
    float weight = 0;
    Vec3 vector{0.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    bool hasRotation = false;
    Quat first{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct Result {
    bool touched = false;
    Vec3 vector{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  std::vector<const State*> order;
  for (const State& s : states_)
    if (s.active && s.weight > 0) order.push_back(&s);
  // With nothing in the mix the transforms are left alone: stopping a clip leaves the object in
  // the last pose written, not in its rest pose.
  if (order.empty()) return;
  // The grouping below needs states of one layer to be adjacent.
  std::stable_sort(order.begin(), order.end(), [](const State* a, const State* b) { return a->layer < b->layer; });

  std::vector<SceneObject*> objects(bindings_.size(), nullptr);
  std::vector<Result> results(bindings_.size());
  std::vector<Sum> sums(bindings_.size());
  // Layer by layer, lowest first: a layer's blend covers what lies below by its total weight.
  for (size_t begin = 0; begin < order.size();) {
    size_t end = begin;
    while (end < order.size() && order[end]->layer == order[begin]->layer) ++end;
    std::fill(sums.begin(), sums.end(), Sum{});
    for (size_t i = begin; i < end; ++i) {
      const State& state = *order[i];
      const auto t = static_cast<float>(sampleTime(*state.clip, state.time));
      const auto& tracks = state.clip->tracks();
      for (size_t k = 0; k < tracks.size(); ++k) {
        const size_t b = state.bindingOfTrack[k];
        if (!objects[b] && !(objects[b] = resolve(bindings_[b], root, state.clip->name(), log))) continue;
        Sum& sum = sums[b];
        sum.weight += state.weight;
        if (tracks[k].channel == TrackChannel::Rotation) {
          Quat q = tracks[k].sampleRotation(t);
          if (!sum.hasRotation) sum.first = q;
          // Without the flip, two nearly equal rotations stored with opposite signs would cancel
          // out in the sum.
          if (glm::dot(q, sum.first) < 0) q = -q;  // q and -q are one rotation: blend the near one
          sum.rotation += q * state.weight;
          sum.hasRotation = true;
        } else {
          sum.vector += tracks[k].sampleVector(t) * state.weight;
        }
      }
    }
    for (size_t b = 0; b < bindings_.size(); ++b) {
      const Sum& sum = sums[b];
      if (sum.weight <= 0) continue;
      Result& r = results[b];
      if (!r.touched) {
        r.touched = true;
        r.vector = bindings_[b].restVector;
        r.rotation = bindings_[b].restRotation;
      }
      // With rest value 0, a clip at 4 with weight 0.25 and one at 1 with weight 0.5 sum to 1.5
      // over 0.75, an average of 2. Covering 0.75 of the rest value gives 1.5. A higher layer at
      // 5.5 with weight 0.5 then moves that to 3.5. Weights totalling more than 1 are averaged and
      // cover fully.
      const float cover = std::min(1.0f, sum.weight);
      if (bindings_[b].channel == TrackChannel::Rotation) {
        r.rotation = slerp(r.rotation, glm::normalize(sum.rotation), cover);
      } else {
        r.vector = lerp(r.vector, sum.vector / sum.weight, cover);
      }
    }
    begin = end;
  }

  for (size_t b = 0; b < bindings_.size(); ++b) {
    // Channels that no clip in the mix drives are not written, so values set by other code stay.
    if (!results[b].touched) continue;
    Transform& t = objects[b]->transform();
    switch (bindings_[b].channel) {
      case TrackChannel::Position: t.setLocalPosition(results[b].vector); break;
      case TrackChannel::Rotation: t.setLocalRotation(results[b].rotation); break;
      case TrackChannel::Scale: t.setLocalScale(results[b].vector); break;
    }
  }
}

}  // namespace ds
