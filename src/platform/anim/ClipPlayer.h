// Plays an object's animation clips by name: play, queue, stop, cross-fade, the current clip, and
// each clip's playing state, normalized time and speed. Clips move with game time in the animation
// pass after the frame hooks (AnimationSystem), so a frame hook reads where the clips stood at the
// end of the previous frame, plus any play or stop made since. Under time scale 0 nothing moves.
//
//   auto& rifle = model.add<ClipPlayer>();
//   rifle.addClip(idleClip);                 // the first clip is the current one
//   rifle.addClip(boltClip);
//   rifle.setCurrentClip("Bolt");
//   rifle.crossFade("Bolt", 0.5f, PlayMode::StopAll);
//   if (rifle.normalizedTime("Bolt") > 0.9f) ...
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimationMixer.h"
#include "platform/core/Component.h"

namespace ds {

class ClipPlayer : public Component {
  DS_COMPONENT(ClipPlayer)

 public:
  // Plays the current clip at start.
  bool playAutomatically = true;
  // Keep animating while nothing draws the object. Nothing culls animation (a headless game draws
  // nothing at all, and the gun reads its clips' times), so clips always move; the switch is kept
  // for the components that ask for it.
  bool animateOffscreen = false;

  // --- set-up --------------------------------------------------------------------------------
  // Adds a clip on a blend layer; the first clip added becomes the current one. A clip with the
  // name of one already added replaces it.
  void addClip(ClipRef clip, int layer = 0);
  // Binds a handler to the clips' events of that name (see AnimationEvents.h).
  template <class Handler>
  void on(std::string event, Handler handler) {
    events_.on(std::move(event), std::move(handler));
  }

  // --- playing -------------------------------------------------------------------------------
  bool hasClip(std::string_view name) const { return mixer_.has(name); }
  // The clip play() plays; the last one made current, played or cross-faded to. Empty with no clips.
  const std::string& currentClip() const { return current_; }
  // False (and a log line) for an unknown name.
  bool setCurrentClip(std::string_view name);
  // Plays the current clip, stopping the others of its layer.
  bool play();
  // Plays a clip at full weight at once, stopping the others `mode` names, and makes it current.
  // A clip already playing goes on from where it is; a stopped or ended one starts over. False
  // (and one log line per name) for an unknown name.
  bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  // As play, but fades the clip in and the others out over `seconds` of game time.
  bool crossFade(std::string_view name, float seconds = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  // Plays the clip once no clip is playing any more: at once when none is, otherwise in the
  // animation pass in which the last one ends (a looping clip never ends, so it waits for a stop).
  // A later queue replaces an earlier one; play, cross-fade and stop drop it.
  bool playQueued(std::string_view name);
  const std::string& queuedClip() const { return queued_; }
  // Stops one clip, or every clip; a stopped clip's time goes back to 0 and no events fire.
  void stop(std::string_view name);
  void stop();

  // --- reading -------------------------------------------------------------------------------
  // Playing: started and not at its end; a clip fading out still plays.
  bool isPlaying(std::string_view name) const { return mixer_.isPlaying(name); }
  bool isPlaying() const { return mixer_.isPlayingAny(); }
  // time / length; looping clips count their loops, a non-looping clip holds 1 from its end until
  // stopped or played again; 0 for a stopped or unknown clip.
  float normalizedTime(std::string_view name) const { return mixer_.normalizedTime(name); }
  // Seconds of the clip played so far, times its speed.
  double time(std::string_view name) const { return mixer_.time(name); }
  float weight(std::string_view name) const { return mixer_.weight(name); }
  // Playback rate of one clip (1 by default); negative rates count as 0.
  void setSpeed(std::string_view name, float speed) { mixer_.setSpeed(name, speed); }
  float speed(std::string_view name) const { return mixer_.speed(name); }

  // --- engine --------------------------------------------------------------------------------
  // Moves the clips on by this frame's game time, starts a queued clip when its turn has come,
  // writes the pose, then runs the events passed.
  void advance();

  void onStart() override;
  // Fields: playAutomatically, animateOffscreen, enabled, currentClip (set: makes a clip current),
  // isPlaying, clips (the names), normalizedTime (of the current clip) and, for every clip,
  // "normalizedTime.<name>" (read-only); operations: play(text), crossFade(text) over 0.3 s,
  // playQueued(text), stop(), stopClip(text).
  void visit(FieldVisitor& v) override;

 private:
  bool known(std::string_view name);

  AnimationMixer mixer_;
  AnimationEvents events_;
  std::string current_;
  std::string queued_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace ds
