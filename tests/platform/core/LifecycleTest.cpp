/*
 * Pins down when and in what order a world runs component hooks. Recorders write "name:hook" lines
 * to one shared journal; the tests clear it, step some frames and compare what was added. Within a
 * frame, pause and focus notices come first, then start, physics, frame, gui and end hooks, and
 * destruction last. The closing test counts enable hooks instead, in a world of its own that is
 * never stepped.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Recorder.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

using ::testing::ElementsAre;
using test::Recorder;

// Lives at file scope because the scene builder and the recorders both write to it. It outlasts
// the fixture's world, so hooks that run during teardown still have somewhere to write; the next
// test's constructor clears them out.
std::vector<std::string> journal;

// Builds scene 1 with two recorders in the order the set-up adds them; the second one's creation
// must not run before the first is created, and neither before the build is complete.
SceneCatalog recordedScenes() {
  SceneCatalog catalog;
  catalog.add("Menu", nullptr);
  catalog.add("Hunt", [](Scene& scene) {
    World& world = scene.world();
    SceneObject& a = world.createObject("a");
    a.add<Recorder>(&journal, "a");
    journal.push_back("built a");
    // Being a child of `a`, `b` is hidden and destroyed along with it, which the tests below rely
    // on.
    SceneObject& b = a.createChild("b");
    b.add<Recorder>(&journal, "b");
    journal.push_back("built b");
  });
  return catalog;
}

class LifecycleTest : public test::WorldTest {
 protected:
  LifecycleTest() : WorldTest(recordedScenes()) { journal.clear(); }
};

TEST_F(LifecycleTest, CreationAfterTheBuildInSetUpOrderThenStartBeforeFirstFrame) {
  world.loadNow(1);
  EXPECT_THAT(journal, ElementsAre("built a", "built b", "a:create", "b:create"));
  journal.clear();
  // A physics step as long as the frame gives exactly one physics pass, so the whole order can be
  // written out below.
  world.clock().setPhysicsStep(1.0f / 60);
  world.step(1.0 / 60);
  EXPECT_THAT(journal, ElementsAre("a:start", "b:start", "a:physics", "b:physics", "a:frame", "b:frame", "a:gui",
                                   "b:gui", "a:end", "b:end"));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  world.loadNow(1);
  world.clock().setPhysicsStep(0.02f);
  auto countPhysics = [&] {
    return std::count(journal.begin(), journal.end(), std::string("a:physics"));
  };
  frames(60);  // one second: fifty steps of 0.02 s
  // 1 s / 0.02 s = 50 steps. At half speed the same 60 frames give 0.5 s / 0.02 s = 25.
  EXPECT_EQ(countPhysics(), 50);
  journal.clear();
  world.clock().setTimeScale(0);
  frames(30);
  EXPECT_EQ(countPhysics(), 0);
  journal.clear();
  world.clock().setTimeScale(0.5f);
  frames(60);  // half a second of game time
  EXPECT_EQ(countPhysics(), 25);
}

TEST_F(LifecycleTest, InactiveOrDisabledComponentsGetNoHooksAndStartLate) {
  world.loadNow(1);
  SceneObject& a = *world.find("a");
  // Hides `b` as well, so the journal must stay empty for both recorders.
  a.setActive(false);
  journal.clear();
  frames(2);
  EXPECT_TRUE(journal.empty());

  a.setActive(true);
  // Disabling is per component: `a` is an active object again, so its child `b` runs although this
  // recorder does not.
  a.get<Recorder>()->setEnabled(false);
  frames(1);
  // b starts now, a waits until it is enabled
  EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("b:start")), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("a:start")), 0);
  a.get<Recorder>()->setEnabled(true);
  journal.clear();
  frames(1);
  // The late start comes ahead of the other hooks of that frame, including those of `b`, which has
  // already started.
  EXPECT_EQ(journal.front(), "a:start");
}

TEST_F(LifecycleTest, ComponentAddedDuringPlayIsCreatedAtOnceAndStartsNextFrame) {
  world.loadNow(1);
  frames(1);
  journal.clear();
  SceneObject& late = world.createObject("late");
  late.add<Recorder>(&journal, "late");
  EXPECT_THAT(journal, ElementsAre("late:create"));
  frames(1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("late:start")), 1);
}

TEST_F(LifecycleTest, PauseAndFocusArriveInTheNextFrameBeforeAnythingElse) {
  world.loadNow(1);
  frames(1);
  bool flushed = false;
  world.addFlushHandler([&] { flushed = true; });
  // Both notices only wait here; the hooks and the flush handler run in the next step.
  world.notifyPause(true);
  world.notifyFocus(false);
  EXPECT_FALSE(flushed);
  journal.clear();
  frames(1);
  EXPECT_TRUE(flushed);  // pending settings are made durable when the application pauses
  ASSERT_GE(journal.size(), 4u);
  // The pause reaches both recorders before the blur reaches either, in the order the notices were
  // given.
  EXPECT_THAT(std::vector<std::string>(journal.begin(), journal.begin() + 4),
              ElementsAre("a:pause", "b:pause", "a:blur", "b:blur"));
}

TEST_F(LifecycleTest, DestroyRunsHooksAtTheEndOfTheFrameChildrenFirst) {
  world.loadNow(1);
  frames(1);
  journal.clear();
  SceneObject& a = *world.find("a");
  // The plain reference `a` is invalid once the step has destroyed the object, so the handle is
  // what gets checked afterwards.
  Ref<SceneObject> handle = ref(a);
  world.destroy(a);
  EXPECT_TRUE(handle);
  EXPECT_TRUE(a.destroyRequested());
  world.step(1.0 / 60);
  EXPECT_FALSE(handle);
  // The last two entries are "b:destroy" and then "a:destroy": after the frame's ordinary hooks,
  // and child before parent.
  EXPECT_EQ(journal.back(), "a:destroy");
  EXPECT_EQ(journal[journal.size() - 2], "b:destroy");
  EXPECT_EQ(world.find("a"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestructionHappensInTheFrameTheDelayRunsOut) {
  world.loadNow(1);
  Ref<SceneObject> a = ref(world.find("a"));
  world.destroy(*a, 1.0);
  // 59 frames are about 0.983 s, just short of the 1 s delay.
  frames(59);
  EXPECT_TRUE(a);
  frames(1);  // the 60th frame of 1/60 s ends exactly one second later
  EXPECT_FALSE(a);

  Ref<SceneObject> late = ref(world.createObject("late"));
  world.clock().setTimeScale(0);
  world.destroy(*late, 0.5);
  // Two seconds of real time, well past the 0.5 s delay, but none of game time, which is what the
  // delay counts.
  frames(120);
  EXPECT_TRUE(late);  // game time stands still
  world.clock().setTimeScale(1);
  // 30 frames of 1/60 s make up the whole 0.5 s, so nothing of the delay ran off while time stood
  // still.
  frames(30);
  EXPECT_FALSE(late);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsObject) {
  world.loadNow(1);
  SceneObject& a = *world.find("a");
  Ref<Recorder> r = ref(a.get<Recorder>());
  world.destroy(*a.get<Recorder>());
  frames(1);
  EXPECT_FALSE(r);
  // Only the component is gone: the object is still found by name at the same address.
  EXPECT_TRUE(a.components().empty());
  EXPECT_EQ(world.find("a"), &a);
}

}  // namespace
}  // namespace ds

namespace ds {
namespace {

// Counts its enable hooks.
class EnableCounter : public Component {
  DS_COMPONENT(EnableCounter)
 public:
  int enables = 0;
  void onEnable() override { ++enables; }
};

TEST(EnableHook, RunsAtCreationWhenShownAndEachTimeItIsShownAgain) {
  // No scene is loaded and no frame stepped, so the counts show that enable hooks run inside
  // add(), setActive() and setEnabled() themselves.
  World world(SceneCatalog{});
  SceneObject& panel = world.createObject("panel");
  SceneObject& shown = panel.createChild("shown");
  SceneObject& hidden = panel.createChild("hidden");
  // Set before the component is added, so that its creation meets an inactive object.
  hidden.setActive(false);
  EnableCounter& a = shown.add<EnableCounter>();
  EnableCounter& b = hidden.add<EnableCounter>();
  EXPECT_EQ(a.enables, 1) << "created on an active object";
  EXPECT_EQ(b.enables, 0) << "created on an inactive object";

  panel.setActive(false);
  panel.setActive(true);
  EXPECT_EQ(a.enables, 2) << "its parent shown again";
  EXPECT_EQ(b.enables, 0) << "its own object is still hidden";
  panel.setActive(true);
  EXPECT_EQ(a.enables, 2) << "already shown";

  hidden.setActive(true);
  EXPECT_EQ(b.enables, 1);
  // Switching off and on adds one call, from 1 to 2, because the object and its parent are both
  // active.
  b.setEnabled(false);
  b.setEnabled(true);
  EXPECT_EQ(b.enables, 2) << "enabled again on a shown object";
  panel.setActive(false);
  b.setEnabled(false);
  b.setEnabled(true);
  EXPECT_EQ(b.enables, 2) << "enabled while its parent is hidden";
  // The enabling that had no effect under the hidden parent counts now, once, when the parent is
  // shown: 2 becomes 3.
  panel.setActive(true);
  EXPECT_EQ(b.enables, 3);
}

}  // namespace
}  // namespace ds
