/*
 * Checks when coroutines started on a component resume, and what ends them early. The Waiter
 * component supplies one small routine per kind of wait; each notes its progress in steps or
 * resumedOnFrame, and the tests step the world and compare those notes with the frame number.
 * Starting a routine already runs it up to its first wait, so notes can exist before a frame is
 * stepped. routineCount tells whether a routine is still pending, which the notes alone cannot
 * show.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Recorder.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

using ::testing::ElementsAre;

class Waiter : public Component {
  DS_COMPONENT(Waiter)
 public:
  std::vector<std::string> steps;
  // Stays at -1 until a timed wait has finished, so -1 in a test means the routine never got past
  // its co_await.
  int64_t resumedOnFrame = -1;
  bool flag = false;

  Routine waitSeconds(double s) {
    steps.push_back("first");
    co_await seconds(s);
    resumedOnFrame = world().clock().frame();
    steps.push_back("after wait");
  }
  // It suspends after the last note as well, so the routine finishes one resume later than its
  // final entry in steps.
  Routine everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back("frame " + std::to_string(world().clock().frame()));
      co_await nextFrame();
    }
  }
  Routine atEndOfFrame() {
    co_await endOfFrame();
    steps.push_back("end of frame " + std::to_string(world().clock().frame()));
  }
  Routine whenFlagged() {
    // The condition is a named local, so it lives in the coroutine's own frame and stays valid for
    // as long as the routine is suspended.
    auto flagged = [this] { return flag; };
    co_await until(flagged);
    steps.push_back("flagged");
  }
  Routine realTimeWait(double s) {
    co_await realSeconds(s);
    resumedOnFrame = world().clock().frame();
  }
  // Off by default, so that steps holds only what the routines write unless a test asks for the
  // hook too.
  bool recordEndHook = false;
  void onEndOfFrame() override {
    if (recordEndHook) steps.push_back("hook end");
  }
};

class RoutineTest : public test::WorldTest {
 protected:
  void SetUp() override {
    world.loadNow(1);
    waiter = &world.createObject("waiter").add<Waiter>();
  }
  Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheCallThatStartsIt) {
  waiter->startRoutine(waiter->waitSeconds(1));
  EXPECT_THAT(waiter->steps, ElementsAre("first"));
  EXPECT_EQ(world.routineCount(), 1u);
}

TEST_F(RoutineTest, OneSecondAtSixtyFramesResumesOnFrameSixty) {
  waiter->startRoutine(waiter->waitSeconds(1));
  frames(59);
  // 59 frames of a sixtieth are about 0.983 seconds, still short of the wait; frame 60 reaches it.
  EXPECT_EQ(waiter->resumedOnFrame, -1);
  frames(1);
  EXPECT_EQ(waiter->resumedOnFrame, 60);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, WaitsCountGameTimeForEveryFrameRate) {
  // Frame lengths that do not add up exactly in binary: the boundary frame still resumes.
  for (const int fps : {30, 60, 90, 144}) {
    // A new world for each rate starts its frame count afresh, so the resume frame equals the
    // number of steps: 2 seconds at 144 frames per second is frame 288.
    World w(test::threeEmptyScenes(), 1, &log);
    w.loadNow(0);
    Waiter& wt = w.createObject("w").add<Waiter>();
    wt.startRoutine(wt.waitSeconds(2));
    for (int i = 0; i < 2 * fps; ++i) w.step(1.0 / fps);
    EXPECT_EQ(wt.resumedOnFrame, 2 * fps) << fps << " frames per second";
  }
}

TEST_F(RoutineTest, HalfASecondUnderTimeScaleZeroNeverResumes) {
  world.clock().setTimeScale(0);
  waiter->startRoutine(waiter->waitSeconds(0.5));
  // These 600 frames add no game time, but the frame counter goes on. The full half second is then
  // still to wait, which is 30 more frames and gives 630.
  frames(600);
  EXPECT_EQ(waiter->resumedOnFrame, -1);
  world.clock().setTimeScale(1);
  frames(30);
  EXPECT_EQ(waiter->resumedOnFrame, 630);
}

TEST_F(RoutineTest, RealTimeWaitsIgnoreTheTimeScale) {
  world.clock().setTimeScale(0);
  waiter->startRoutine(waiter->realTimeWait(0.5));
  frames(30);
  EXPECT_EQ(waiter->resumedOnFrame, 30);
}

TEST_F(RoutineTest, ZeroSecondsAndNextFrameResumeInTheFollowingFrame) {
  waiter->startRoutine(waiter->waitSeconds(0));
  EXPECT_EQ(waiter->resumedOnFrame, -1);
  frames(1);
  EXPECT_EQ(waiter->resumedOnFrame, 1);

  waiter->steps.clear();
  // The clock already stands at frame 1 and the first step runs inside this call, so the notes
  // begin with frame 1 and not with frame 2.
  waiter->startRoutine(waiter->everyFrame(3));
  frames(3);
  EXPECT_THAT(waiter->steps, ElementsAre("frame 1", "frame 2", "frame 3"));
  EXPECT_EQ(world.routineCount(), 0u);  // the loop ran out in frame 4
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheFrameInTheSameFrame) {
  frames(1);
  waiter->recordEndHook = true;
  waiter->startRoutine(waiter->atEndOfFrame());
  EXPECT_TRUE(waiter->steps.empty());
  frames(1);
  // Both entries belong to frame 2. The order shows that waiting routines resume before the
  // components get their onEndOfFrame hook.
  EXPECT_THAT(waiter->steps, ElementsAre("end of frame 2", "hook end"));
}

TEST_F(RoutineTest, ConditionIsCheckedEachFrame) {
  waiter->startRoutine(waiter->whenFlagged());
  frames(5);
  EXPECT_TRUE(waiter->steps.empty());
  waiter->flag = true;
  frames(1);
  EXPECT_THAT(waiter->steps, ElementsAre("flagged"));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivatedOrDestroyed) {
  waiter->startRoutine(waiter->waitSeconds(0.1));
  waiter->object().setActive(false);
  waiter->object().setActive(true);  // reactivating does not bring it back
  frames(30);
  EXPECT_EQ(waiter->resumedOnFrame, -1);
  EXPECT_EQ(world.routineCount(), 0u);

  waiter->startRoutine(waiter->waitSeconds(0.1));
  world.destroy(waiter->object());
  // 30 frames are half a second, well past the 0.1 second wait, so a routine that was still alive
  // would have resumed by now.
  frames(30);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingAParentEndsRoutinesBelowIt) {
  SceneObject& parent = world.createObject("parent");
  Waiter& child = parent.createChild("child").add<Waiter>();
  child.startRoutine(child.waitSeconds(0.1));
  // Only the parent is switched off; the child's own flag is untouched, yet its routine ends
  // because the child is no longer active in the hierarchy.
  parent.setActive(false);
  parent.setActive(true);
  frames(30);
  EXPECT_EQ(child.resumedOnFrame, -1);
}

TEST_F(RoutineTest, StartedOnAnInactiveObjectRunsItsFirstStepOnly) {
  waiter->object().setActive(false);
  waiter->startRoutine(waiter->waitSeconds(0.1));
  // The code before the first co_await runs as part of the call, whatever the state of the object.
  // The wait itself is not kept, so activating the object later has nothing to resume.
  EXPECT_THAT(waiter->steps, ElementsAre("first"));
  waiter->object().setActive(true);
  frames(30);
  EXPECT_EQ(waiter->resumedOnFrame, -1);
}

TEST_F(RoutineTest, StopAllEndsEveryRoutineOfTheComponent) {
  waiter->startRoutine(waiter->waitSeconds(0.1));
  waiter->startRoutine(waiter->everyFrame(100));
  waiter->stopAllRoutines();
  frames(30);
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_EQ(waiter->resumedOnFrame, -1);
}

}  // namespace
}  // namespace ds
