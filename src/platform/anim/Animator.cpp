/*
 * Chooses which clip of its mixer plays, by rules on integer parameters, triggers and clip ends.
 * Setters only record a value and the game time it was set; the rules act on them in advance,
 * which then moves the mixer, follows clip ends, writes the pose and dispatches the events. The
 * recorded time is passed on as the clip's start, so a clip asked for between passes has already
 * moved on by the right amount.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <utility>  // Required for: std::exchange()

#include "platform/core/World.h"

namespace ds {

void Animator::addClip(ClipRef clip) {
  if (!clip) return;
  const std::string name = clip->name();
  // The first clip added becomes the entry clip, which plays at full weight from the first pass.
  if (mixer_.add(std::move(clip)) && entry_.empty()) entry_ = name;
}

void Animator::whenInteger(std::string parameter, int value, std::string clip, float fadeSeconds) {
  integerRules_.push_back({std::move(parameter), value, std::move(clip), fadeSeconds});
}

void Animator::whenTrigger(std::string trigger, std::string clip, float fadeSeconds) {
  triggerRules_.push_back({std::move(trigger), std::move(clip), fadeSeconds});
}

void Animator::afterEnd(std::string clip, std::string next, float fadeSeconds) {
  endRules_.push_back({std::move(clip), std::move(next), fadeSeconds});
}

void Animator::setInteger(std::string_view name, int value) {
  auto it = integers_.find(name);
  if (it == integers_.end()) it = integers_.emplace(std::string(name), Integer{}).first;
  if (it->second.value == value) return;
  it->second.value = value;
  it->second.changedNs = world().clock().gameNs();
}

int Animator::getInteger(std::string_view name) const {
  const auto it = integers_.find(name);
  return it == integers_.end() ? 0 : it->second.value;
}

void Animator::setTrigger(std::string_view name) {
  // Setting a trigger that is already set changes nothing, its time included.
  if (triggers_.find(name) == triggers_.end()) triggers_.emplace(std::string(name), world().clock().gameNs());
}

void Animator::resetTrigger(std::string_view name) {
  if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::isTriggerSet(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

void Animator::moveTo(const std::string& clip, float fade, bool restart, int64_t startNs) {
  if (!mixer_.has(clip)) {
    // Once per name: a rule may name a clip the scene set-up forgot, and fire every time.
    if (std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
      warned_.push_back(clip);
      world().log().engine("animator on \"" + object().name() + "\" has no clip \"" + clip + "\"");
    }
    return;
  }
  // The rewind affects only a clip already in the mix; one outside it is started by the
  // cross-fade. The rewound clip keeps its weight, so a repeated trigger restarts the motion
  // without fading in again.
  if (restart) mixer_.rewind(clip, startNs);
  // One clip at a time, like a state machine: every other clip fades out.
  mixer_.crossFade(clip, fade, PlayMode::StopAll, startNs);
  current_ = clip;
}

void Animator::applyParameterRules(int64_t nowNs) {
  if (!std::exchange(entered_, true) && !entry_.empty()) moveTo(entry_, 0, false, nowNs);
  for (const TriggerRule& rule : triggerRules_) {
    const auto it = triggers_.find(rule.trigger);
    if (it == triggers_.end()) continue;
    const int64_t setNs = it->second;
    // The trigger is used up even if the clip is missing, and before later rules are tried, so of
    // two rules on one trigger only the first acts.
    triggers_.erase(it);
    moveTo(rule.clip, rule.fade, true, setNs);
  }
  for (const IntegerRule& rule : integerRules_) {
    const auto it = integers_.find(rule.parameter);
    if (it == integers_.end()) continue;  // never set: still 0, which is where every parameter starts
    const Integer& p = it->second;
    // Compares with the value at the last pass: going from 1 to 2 and back to 1 in between starts
    // nothing. When several rules match, the last one decides the current clip.
    if (p.value != p.actedOn && p.value == rule.value) moveTo(rule.clip, rule.fade, false, p.changedNs);
  }
  for (auto& entry : integers_) entry.second.actedOn = entry.second.value;
}

void Animator::applyEndRules(int64_t nowNs) {
  for (const EndRule& rule : endRules_) {
    if (rule.clip == current_ && mixer_.hasEnded(rule.clip)) {
      moveTo(rule.next, rule.fade, false, nowNs);
      return;  // one move per pass
    }
  }
}

void Animator::advance() {
  const Clock& clock = world().clock();
  const int64_t nowNs = clock.gameNs();
  applyParameterRules(nowNs);
  std::vector<AnimationEvent> fired;
  mixer_.advance(nowNs, toNs(clock.deltaTime()), fired);
  // Runs after the mixer has moved, so an end is followed in the same pass, and before the pose is
  // written, so a move without a fade already shows the next clip.
  applyEndRules(nowNs);
  mixer_.apply(object(), world().log());
  // Comes last because a handler may destroy this animator. Parameters that handlers set wait for
  // the next pass.
  events_.dispatch(*this, fired);
}

void Animator::visit(FieldVisitor& v) {
  v.visitField("State", FieldAccess{[this] { return Value(getInteger("State")); },
                                    [this](const Value& in, World& world) {
                                      int value = 0;
                                      std::string error = detail::decode(in, value, world);
                                      if (error.empty()) setInteger("State", value);
                                      return error;
                                    }});
  visitEnabled(v, *this);
  v.readOnly("currentClip", [this] { return current_; });
  v.readOnly("normalizedTime", [this] { return normalizedTime(); });
  v.operation("setTrigger", [this](const std::string& name) { setTrigger(name); });
  v.operation("resetTrigger", [this](const std::string& name) { resetTrigger(name); });
}

}  // namespace ds
