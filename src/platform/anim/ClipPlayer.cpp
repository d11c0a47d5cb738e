/*
 * Plays an object's clips by name, using a mixer that holds their times and weights, and adds a
 * current clip, a queue of one and a log line for unknown names. The play and fade calls stamp the
 * mixer with the present game time and write no pose themselves. advance() does the rest once per
 * pass: it moves the clips, starts the queued one if nothing plays any more, writes the pose and
 * runs the events last.
 */
#include "platform/anim/ClipPlayer.h"

#include "platform/core/World.h"

namespace ds {

void ClipPlayer::addClip(ClipRef clip, int layer) {
  if (!clip) return;
  // Copied first, because `clip` is moved from in the next step.
  const std::string name = clip->name();
  // The first clip the mixer accepts becomes current; later ones leave the choice alone.
  if (mixer_.add(std::move(clip), layer) && current_.empty()) current_ = name;
}

bool ClipPlayer::known(std::string_view name) {
  if (mixer_.has(name)) return true;
  // Once per name: a frame hook may ask for a missing clip every frame.
  if (warned_.insert(std::string(name)).second)
    world().log().engine("\"" + object().name() + "\" has no animation clip \"" + std::string(name) + "\"");
  return false;
}

bool ClipPlayer::setCurrentClip(std::string_view name) {
  if (!known(name)) return false;
  current_ = std::string(name);
  return true;
}

bool ClipPlayer::play() { return !current_.empty() && play(current_); }

bool ClipPlayer::play(std::string_view name, PlayMode mode) {
  if (!known(name)) return false;
  current_ = std::string(name);
  // Without this a clip queued earlier would still start once the one played now has ended.
  queued_.clear();
  return mixer_.play(name, mode, world().clock().gameNs());
}

bool ClipPlayer::crossFade(std::string_view name, float seconds, PlayMode mode) {
  if (!known(name)) return false;
  current_ = std::string(name);
  queued_.clear();
  return mixer_.crossFade(name, seconds, mode, world().clock().gameNs());
}

bool ClipPlayer::playQueued(std::string_view name) {
  if (!known(name)) return false;
  if (!mixer_.isPlayingAny()) return play(name, PlayMode::StopAll);
  // Only remembered here: currentClip() keeps naming the old clip until advance() plays this one.
  queued_ = std::string(name);
  return true;
}

void ClipPlayer::stop(std::string_view name) {
  mixer_.stop(name);
  // The queue is dropped whichever clip is named, even one that was not playing.
  queued_.clear();
}

void ClipPlayer::stop() {
  mixer_.stopAll();
  queued_.clear();
}

void ClipPlayer::advance() {
  const Clock& clock = world().clock();
  std::vector<AnimationEvent> fired;
  mixer_.advance(clock.gameNs(), toNs(clock.deltaTime()), fired);
  // Tested after the mixer has moved, so a clip that ended in this very pass already counts as
  // ended, and the pose written below is that of the queued clip.
  if (!queued_.empty() && !mixer_.isPlayingAny()) {
    const std::string next = queued_;  // play() clears the queue
    play(next, PlayMode::StopAll);
  }
  mixer_.apply(object(), world().log());
  // Last, so a handler that plays or stops clips finds this pass's pose already written; its
  // change shows in the pose of a later pass.
  events_.dispatch(*this, fired);
}

void ClipPlayer::onStart() {
  // A clip the game started before this hook is left running.
  if (playAutomatically && !current_.empty() && !mixer_.isPlayingAny()) play();
}

void ClipPlayer::visit(FieldVisitor& v) {
  v.field("playAutomatically", playAutomatically);
  v.field("animateOffscreen", animateOffscreen);
  visitEnabled(v, *this);
  v.visitField("currentClip", FieldAccess{[this] { return Value(current_); },
                                          [this](const Value& in, World& world) {
                                            std::string name;
                                            std::string error = detail::decode(in, name, world);
                                            // The name is tried only if decoding succeeded; an
                                            // empty error string means the value was accepted.
                                            if (error.empty() && !setCurrentClip(name)) error = "no clip of that name";
                                            return error;
                                          }});
  v.readOnly("isPlaying", [this] { return isPlaying(); });
  v.readOnly("clips", [this] { return mixer_.names(); });
  v.readOnly("normalizedTime", [this] { return normalizedTime(current_); });
  // One field for each clip held at the time of the visit. The reader captures its own copy of the
  // name, since the loop's reference does not outlive the loop.
  for (const std::string& name : mixer_.names())
    v.readOnly("normalizedTime." + name, [this, name] { return normalizedTime(name); });
  v.operation("play", [this](const std::string& name) { return play(name); });
  v.operation("crossFade", [this](const std::string& name) { return crossFade(name); });
  v.operation("playQueued", [this](const std::string& name) { return playQueued(name); });
  v.operation("stop", [this] { stop(); });
  v.operation("stopClip", [this](const std::string& name) { stop(name); });
}

}  // namespace ds
