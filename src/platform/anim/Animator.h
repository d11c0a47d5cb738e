// An animator: integer parameters and triggers that the game sets, and per object a mapping from
// them to clips (poses are clips of length 0) that the scene set-up defines. The game drives a
// shark through its integer "State"; the score pop-up through its trigger "Set".
//
//   auto& anim = shark.add<Animator>();
//   anim.addClip(swim);                        // the first clip is the entry clip
//   anim.addClip(die);
//   anim.whenInteger("State", 6, "Die", 0.2f);
//   ...
//   anim.setInteger("State", 6);               // the shark dies in this frame's animation pass
//
// Parameters and triggers change at once; the clips follow in the animation pass after the frame
// hooks (AnimationSystem). A clip a rule starts counts its time from the change that asked for it,
// as ClipPlayer::play does: a change made between frames has moved the clip on by the next frame's
// length at that frame's pass, a change made during a frame has not moved it yet. Only one clip
// plays at a time (every move fades the others out). A disabled animator keeps its parameters and
// holds still; when enabled again it acts on what changed meanwhile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimationMixer.h"
#include "platform/core/Component.h"

namespace ds {

class Animator : public Component {
  DS_COMPONENT(Animator)

 public:
  // --- set-up --------------------------------------------------------------------------------
  // Adds a clip; the first becomes the entry clip, played at the first animation pass. A clip
  // with the name of one already added replaces it.
  void addClip(ClipRef clip);
  void setEntryClip(std::string name) { entry_ = std::move(name); }
  // When `parameter` takes the value `value` (it differs from what the animator last acted on and
  // now equals it), cross-fade to `clip`; a clip already playing goes on. Rules are checked in the
  // order they were added; when several act in one pass, the last one added wins.
  void whenInteger(std::string parameter, int value, std::string clip, float fadeSeconds = 0.1f);
  // When `trigger` is set, consume it and play `clip` from its beginning, even if it is playing.
  void whenTrigger(std::string trigger, std::string clip, float fadeSeconds = 0);
  // When `clip` is current and has run to its end (non-looping clips only), cross-fade to `next`.
  void afterEnd(std::string clip, std::string next, float fadeSeconds = 0.1f);
  // Binds a handler to the clips' events of that name (see AnimationEvents.h).
  template <class Handler>
  void on(std::string event, Handler handler) {
    events_.on(std::move(event), std::move(handler));
  }

  // --- parameters ----------------------------------------------------------------------------
  void setInteger(std::string_view name, int value);
  // The value last set; 0 for a parameter never set.
  int getInteger(std::string_view name) const;
  // A trigger stays set until a rule consumes it or resetTrigger clears it.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;

  // --- reading -------------------------------------------------------------------------------
  // The clip the animator last moved to; empty before the first animation pass.
  const std::string& currentClip() const { return current_; }
  // Of the current clip (see AnimationMixer::normalizedTime).
  float normalizedTime() const { return mixer_.normalizedTime(current_); }
  bool isPlaying(std::string_view clip) const { return mixer_.isPlaying(clip); }

  // --- engine --------------------------------------------------------------------------------
  // Applies the parameter and trigger rules, moves the clips on by this frame's game time, applies
  // the end rules, writes the pose, then runs the events passed.
  void advance();

  // Fields: State (the integer parameter of that name), enabled, currentClip and normalizedTime
  // (of the current clip; read-only); operations: setTrigger(text), resetTrigger(text).
  void visit(FieldVisitor& v) override;

 private:
  struct IntegerRule {
    std::string parameter;
    int value = 0;
    std::string clip;
    float fade = 0;
  };
  struct TriggerRule {
    std::string trigger;
    std::string clip;
    float fade = 0;
  };
  struct EndRule {
    std::string clip;
    std::string next;
    float fade = 0;
  };
  struct Integer {
    int value = 0;
    int64_t changedNs = 0;  // game time of the last change
    int actedOn = 0;        // the value the rules last saw
  };

  void applyParameterRules(int64_t nowNs);
  void applyEndRules(int64_t nowNs);
  void moveTo(const std::string& clip, float fade, bool restart, int64_t startNs);

  AnimationMixer mixer_;
  AnimationEvents events_;
  std::string entry_;
  std::string current_;
  bool entered_ = false;
  std::vector<IntegerRule> integerRules_;
  std::vector<TriggerRule> triggerRules_;
  std::vector<EndRule> endRules_;
  std::map<std::string, Integer, std::less<>> integers_;
  std::map<std::string, int64_t, std::less<>> triggers_;  // set triggers, with the game time they were set
  std::vector<std::string> warned_;
};

}  // namespace ds
