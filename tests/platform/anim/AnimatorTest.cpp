/*
 * Drives an Animator frame by frame and checks which clip it plays, how far along it is and where
 * the object stands. Callers only set parameters and triggers; the animation pass, which runs
 * after the frame hooks, holds them against the rules, changes clip, moves time on, writes the
 * pose and fires events. So a test sets a value, steps frames and then looks. One second is 60
 * frames, and a 0.5 s clip lasts 30.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>  // Required for: std::exchange()
#include <vector>

#include "platform/anim/Animator.h"
#include "AnimationTest.h"

namespace ds {
namespace {

// A single key and no length given make a still clip, which has ended at its first pass.
ClipRef pose(const std::string& name, float x) {
  return makeClip(AnimationClip(name).position("", {{0, {x, 0, 0}}}));
}

// A shark as the sharks' set-up makes one: swimming, a strike that goes back to swimming, and a
// death pose, driven by the integer "State".
class AnimatorTest : public test::AnimationTest {
 protected:
  // Each clip puts the object at its own x, 0 for Swim, 5 for Strike and 6 for Dead, so x() tells
  // which one is posing it. Swim is added first, which makes it the entry.
  AnimatorTest() {
    shark = &world.createObject("Shark");
    animator = &shark->add<Animator>();
    animator->addClip(makeClip(AnimationClip("Swim", 1.0f, true).position("", {{0, {0, 0, 0}}})));
    animator->addClip(makeClip(AnimationClip("Strike", 0.5f).position("", {{0, {5, 0, 0}}})));
    animator->addClip(pose("Dead", 6));
    animator->whenInteger("State", 5, "Strike", 0);
    animator->whenInteger("State", 6, "Dead", 0);
    animator->afterEnd("Strike", "Swim", 0);
  }
  float x() const { return shark->transform().localPosition().x; }

  SceneObject* shark = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersReadBackAndShowThroughTheVisitor) {
  EXPECT_EQ(animator->getInteger("State"), 0) << "a parameter never set reads 0";
  animator->setInteger("State", 5);
  animator->setInteger("Speed", -2);
  EXPECT_EQ(animator->getInteger("State"), 5);
  EXPECT_EQ(animator->getInteger("Speed"), -2);

  EXPECT_EQ(read(*animator, "State"), 5);
  EXPECT_EQ(write(*animator, "State", 6), "");
  EXPECT_EQ(animator->getInteger("State"), 6);
  EXPECT_NE(write(*animator, "State", "six"), "") << "a wrong type is refused";
  EXPECT_EQ(animator->getInteger("State"), 6);

  EXPECT_EQ(read(*animator, "enabled"), true);
  EXPECT_EQ(write(*animator, "enabled", false), "");
  EXPECT_FALSE(animator->enabled());
  EXPECT_NE(write(*animator, "enabled", 1), "");

  call(*animator, "setTrigger", "Set");
  EXPECT_TRUE(animator->isTriggerSet("Set"));
  call(*animator, "resetTrigger", "Set");
  EXPECT_FALSE(animator->isTriggerSet("Set"));

  // The visitor switched the animator off above, and while off it would not act on State 6.
  animator->setEnabled(true);
  frames(1);
  EXPECT_EQ(read(*animator, "currentClip"), "Dead");
  EXPECT_EQ(read(*animator, "normalizedTime"), 1.0f) << "a pose has ended at its first pass";
}

TEST_F(AnimatorTest, IntegerRulesMoveOnAChangeOfValue) {
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Swim") << "the first clip is the entry";

  animator->setInteger("State", 5);
  EXPECT_EQ(animator->currentClip(), "Swim") << "clips follow in the animation pass";
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Strike");
  EXPECT_NEAR(x(), 5.0f, 1e-5f);

  frames(10);
  animator->setInteger("State", 5);  // the same value again is no change
  frames(1);
  // 1 + 10 + 1 frames since the change: set between frames, the strike also counts the frame that
  // starts it.
  EXPECT_NEAR(animator->normalizedTime(), 12.0f / 30, 1e-4f) << "the strike was not restarted";

  frames(17);
  EXPECT_EQ(animator->currentClip(), "Strike");
  // State still holds 5 here, yet the strike does not begin again: a rule answers a change of
  // value, not the value itself.
  frames(1);  // 30 frames of 1/60 s: the 0.5 s strike ends
  EXPECT_EQ(animator->currentClip(), "Swim") << "in the pass in which the strike ends it goes back to swimming";
  EXPECT_NEAR(x(), 0.0f, 1e-5f);

  animator->setInteger("State", 6);
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Dead");
  EXPECT_NEAR(x(), 6.0f, 1e-5f);
}

// Sets the shark's state from its frame hook, as the game's sharks do.
struct StrikesInFrame : Component {
  DS_COMPONENT(StrikesInFrame)
  bool strike = false;
  void onFrame() override {
    // exchange clears the flag as it reads it, so one request sets State in one frame only.
    if (std::exchange(strike, false)) get<Animator>()->setInteger("State", 5);
  }
};

TEST_F(AnimatorTest, AClipCountsFromTheChangeThatStartedIt) {
  auto& hook = shark->add<StrikesInFrame>();
  frames(1);
  hook.strike = true;
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Strike");
  EXPECT_EQ(animator->normalizedTime(), 0.0f) << "set during the frame: not moved at that frame's pass";
  frames(1);
  EXPECT_NEAR(animator->normalizedTime(), 1.0f / 30, 1e-5f);

  // The pass reads just the value it finds, 0, which no rule names; the 6 in between leaves no
  // trace, so the strike plays on.
  animator->setInteger("State", 6);
  animator->setInteger("State", 0);
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Strike") << "a change undone before the pass is no change";
}

TEST_F(AnimatorTest, DisabledOrStoppedInTimeTheAnimatorHoldsStill) {
  // This pass enters Swim; without it the animator would be switched off before it had a clip to
  // hold.
  frames(1);
  animator->setEnabled(false);
  animator->setInteger("State", 5);
  frames(5);
  EXPECT_EQ(animator->currentClip(), "Swim");
  EXPECT_EQ(animator->normalizedTime(), 0.0f) << "entered at the first pass, held since";
  animator->setEnabled(true);
  frames(1);
  EXPECT_EQ(animator->currentClip(), "Strike") << "enabled again, it acts on the change it missed";
  EXPECT_NEAR(animator->normalizedTime(), 1.0f / 30, 1e-5f) << "by one frame, not by the time it was off";

  world.clock().setTimeScale(0);
  frames(120);
  EXPECT_NEAR(animator->normalizedTime(), 1.0f / 30, 1e-5f);
  EXPECT_EQ(animator->currentClip(), "Strike") << "under time scale 0 the strike never ends";
  world.clock().setTimeScale(1);
  // The one frame before the stop and these 29 make up the strike's 30.
  frames(29);
  EXPECT_EQ(animator->currentClip(), "Swim");
}

// Answers the pop-up's end event by name, as the score pop-up's own component does.
struct PopupListener : Component {
  DS_COMPONENT(PopupListener)
  int completed = 0;
  bool onMessage(std::string_view name, const Value&) override {
    if (name != "AnimationComplete") return false;
    ++completed;
    return true;
  }
};

// The score pop-up: the trigger "Set" plays it from its start; its end event reports completion.
TEST_F(AnimatorTest, TriggerPlaysTheClipFromItsStartAndItsEndEventFiresOnce) {
  auto& popup = world.createObject("ScorePopup");
  auto& pop = popup.add<Animator>();
  auto& listener = popup.add<PopupListener>();
  // The first clip is the entry, so the pop-up rests here until the trigger.
  pop.addClip(pose("Hidden", 0));
  pop.addClip(makeClip(AnimationClip("Pop", 0.5f)
                           .position("", {{0, {0, 0, 0}}, {0.5f, {0, 40, 0}}})
                           .event(0.25f, "Halfway", 25)
                           .eventAtEnd("AnimationComplete")));
  pop.whenTrigger("Set", "Pop");
  std::vector<int> halfway;
  pop.on("Halfway", [&](const Value& argument) { halfway.push_back(argument.get<int>()); });

  pop.setTrigger("Set");
  EXPECT_TRUE(pop.isTriggerSet("Set"));
  frames(1);
  EXPECT_FALSE(pop.isTriggerSet("Set")) << "the rule consumed the trigger";
  EXPECT_EQ(pop.currentClip(), "Pop");
  // Four times the clip's length: it stays on its last pose and must not report its end a second
  // time.
  frames(120);
  EXPECT_EQ(listener.completed, 1) << "an event no handler takes reaches the object's components";
  EXPECT_EQ(halfway, std::vector<int>{25}) << "a bound handler gets the event's argument";
  EXPECT_NEAR(popup.transform().localPosition().y, 40.0f, 1e-4f);

  frames(10);
  pop.setTrigger("Set");
  frames(6);
  EXPECT_NEAR(pop.normalizedTime(), 0.2f, 1e-4f) << "set again, the pop-up starts over";
  EXPECT_LT(popup.transform().localPosition().y, 40.0f);
  // With the 6 before, 16 frames or 0.27 s: past Halfway at 0.25 s but short of the end at 0.5 s.
  // The restart cuts this run off, so of three runs three reach Halfway and two complete.
  frames(10);
  pop.setTrigger("Set");  // set again while it plays: it starts over once more
  frames(1);
  EXPECT_NEAR(pop.normalizedTime(), 1.0f / 30, 1e-4f);
  frames(40);
  EXPECT_EQ(listener.completed, 2);
  EXPECT_EQ(halfway.size(), 3u);

  pop.setTrigger("Shake");
  frames(3);
  EXPECT_TRUE(pop.isTriggerSet("Shake")) << "a trigger no rule uses stays set";
  pop.resetTrigger("Shake");
  EXPECT_FALSE(pop.isTriggerSet("Shake"));
}

TEST_F(AnimatorTest, RulesNamingMissingClipsAreLoggedOnce) {
  animator->whenInteger("State", 2, "Circle");
  frames(1);
  animator->setInteger("State", 2);
  frames(3);
  // Going through 0 makes the second 2 a change again, so the rule comes up twice and yet logs one
  // line.
  animator->setInteger("State", 0);
  frames(1);
  animator->setInteger("State", 2);
  frames(1);
  EXPECT_EQ(logged("\"Circle\""), 1);
  EXPECT_EQ(animator->currentClip(), "Swim");
}

}  // namespace
}  // namespace ds
