/*
 * Checks how queued touch, mouse and back key events turn into the state that game code reads each
 * frame. The queue calls only store events; stepping the world takes them over into the touch
 * list, the pointer and the back key state. A finger shows at most one phase change per frame, and
 * later changes wait for the following frames, while frameEvents holds everything taken over in
 * the current one. Tests therefore alternate between queueing and frame(), and read the captured
 * log lines to see what was refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

class InputTest : public test::WorldTest {
 protected:
  void SetUp() override {
    world.loadNow(0);
    // The world owns the Input; the fixture keeps a plain pointer that is valid as long as the
    // world is.
    input = &world.addSystem(std::make_unique<Input>(800, 600));
  }
  void frame() { world.step(1.0 / 60); }
  TouchPhase phaseOf(TouchId id) const {
    // EXPECT_NE does not stop the test, so a missing touch is reported here and a substitute phase
    // returned instead of reading through null.
    const Touch* t = input->findTouch(id);
    EXPECT_NE(t, nullptr) << "touch " << id << " is not in the list";
    return t ? t->phase : TouchPhase::Cancelled;
  }

  Input* input = nullptr;
};

TEST_F(InputTest, TouchReadsInGuiCoordinatesWithTheOriginTopLeft) {
  struct Case {
    int width, height;
    Vec2 touch, gui;
  };
  // Touches count y from the bottom and the GUI from the top, so gui y is height - y: 600 - 20 =
  // 580, and 1080 - 1000 = 80. x stays the same.
  const Case cases[] = {
      {800, 600, {10, 20}, {10, 580}},
      {800, 600, {0, 0}, {0, 600}},
      {800, 600, {800, 600}, {800, 0}},
      {1920, 1080, {100, 1000}, {100, 80}},
  };
  TouchId id = 1;
  for (const Case& c : cases) {
    input->setScreenSize(c.width, c.height);
    input->queueTouch(TouchPhase::Began, id, c.touch.x, c.touch.y);
    frame();
    const Touch* t = input->findTouch(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->position, c.touch);
    EXPECT_EQ(input->toGui(t->position), c.gui) << c.width << "x" << c.height;
    EXPECT_EQ(input->fromGui(c.gui), c.touch);
    // This lift is taken over in the next case's frame, together with the next finger. The id has
    // to change for that reason: a new finger with the same id would have to wait for the lift to
    // be shown first.
    input->queueTouch(TouchPhase::Ended, id, c.touch.x, c.touch.y);
    ++id;
  }
}

TEST_F(InputTest, QueuedEventsWaitForTheNextSteppedFrame) {
  input->queueTouch(TouchPhase::Began, 3, 5, 5);
  input->queueBack();
  EXPECT_EQ(input->touchCount(), 0);
  EXPECT_FALSE(input->backPressed());
  frame();
  EXPECT_EQ(input->touchCount(), 1);
  EXPECT_TRUE(input->backPressed());
}

TEST_F(InputTest, PhasesAcrossFrames) {
  input->queueTouch(TouchPhase::Began, 7, 100, 100);
  frame();
  EXPECT_EQ(phaseOf(7), TouchPhase::Began);
  // A finger that has just come down has no earlier position, so its delta is zero.
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(0, 0));

  frame();  // nothing happened: the finger rests
  EXPECT_EQ(phaseOf(7), TouchPhase::Stationary);

  // Several moves in one frame merge into one. The last position counts, and the delta runs from
  // the previous frame: 130 - 100 = 30 and 90 - 100 = -10.
  input->queueTouch(TouchPhase::Moved, 7, 110, 95);
  input->queueTouch(TouchPhase::Moved, 7, 130, 90);
  frame();
  EXPECT_EQ(phaseOf(7), TouchPhase::Moved);
  EXPECT_EQ(input->touch(0).position, Vec2(130, 90));
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(30, -10));

  input->queueTouch(TouchPhase::Moved, 7, 130, 90);  // reported, but it did not move
  frame();
  EXPECT_EQ(phaseOf(7), TouchPhase::Stationary);

  input->queueTouch(TouchPhase::Ended, 7, 131, 90);
  frame();
  // A lifted finger stays in the list for one frame with its last position, so that game code can
  // see the lift; the next frame removes it.
  EXPECT_EQ(phaseOf(7), TouchPhase::Ended);
  EXPECT_EQ(input->touch(0).position, Vec2(131, 90));

  frame();
  EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputTest, CancelledTouchDisappearsTheFrameAfter) {
  input->queueTouch(TouchPhase::Began, 1, 1, 1);
  frame();
  input->queueTouch(TouchPhase::Cancelled, 1, 1, 1);
  frame();
  EXPECT_EQ(phaseOf(1), TouchPhase::Cancelled);
  frame();
  EXPECT_EQ(input->findTouch(1), nullptr);
}

TEST_F(InputTest, TouchesKeepTheOrderTheyCameDownInAndTheirCount) {
  input->queueTouch(TouchPhase::Began, 20, 1, 1);
  input->queueTouch(TouchPhase::Began, 10, 2, 2);
  frame();
  input->queueTouch(TouchPhase::Began, 30, 3, 3);
  input->queueTouch(TouchPhase::Ended, 20, 1, 1);
  frame();
  // Finger 20 keeps its place while its end is shown, and the new finger goes to the back. Order
  // follows arrival, not the ids. Once 20 is gone the others move up by one index.
  ASSERT_EQ(input->touchCount(), 3);
  EXPECT_EQ(input->touch(0).id, 20);
  EXPECT_EQ(input->touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input->touch(1).id, 10);
  EXPECT_EQ(input->touch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(input->touch(2).id, 30);
  frame();
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->touch(0).id, 10);
  EXPECT_EQ(input->touch(1).id, 30);
}

// The list shows one phase change per finger and frame; the rest waits, so no finger is missed.
TEST_F(InputTest, AQuickTapShowsAsBeganThenEnded) {
  input->queueTouch(TouchPhase::Began, 4, 50, 60);
  input->queueTouch(TouchPhase::Moved, 4, 52, 60);
  input->queueTouch(TouchPhase::Ended, 4, 53, 61);
  input->queueTouch(TouchPhase::Began, 4, 200, 200);  // the same id, a new finger
  frame();
  EXPECT_EQ(phaseOf(4), TouchPhase::Began);
  // The move is merged into the frame in which the finger came down, so the position is already
  // {52, 60} while the phase is still Began. The lift is a second phase change and waits.
  EXPECT_EQ(input->findTouch(4)->position, Vec2(52, 60));
  EXPECT_EQ(input->frameEvents().size(), 4u);  // the UI still sees all of it this frame
  frame();
  EXPECT_EQ(phaseOf(4), TouchPhase::Ended);
  EXPECT_EQ(input->findTouch(4)->position, Vec2(53, 61));
  // The waiting changes still feed the touch list, but they are not reported again as events of
  // this frame.
  EXPECT_TRUE(input->frameEvents().empty());
  frame();
  // The second finger under id 4 had to wait until the end of the first had been shown.
  EXPECT_EQ(phaseOf(4), TouchPhase::Began);
  EXPECT_EQ(input->findTouch(4)->position, Vec2(200, 200));
  frame();
  EXPECT_EQ(phaseOf(4), TouchPhase::Stationary);
}

TEST_F(InputTest, BackKeyIsDownOnlyOnTheFrameItWentDown) {
  frame();
  EXPECT_FALSE(input->backPressed());
  input->queueBack();
  frame();
  EXPECT_TRUE(input->backPressed());
  frame();
  EXPECT_FALSE(input->backPressed());

  // Two presses between frames are two presses, one per frame.
  input->queueBack();
  input->queueBack();
  frame();
  EXPECT_TRUE(input->backPressed());
  frame();
  EXPECT_TRUE(input->backPressed());
  frame();
  EXPECT_FALSE(input->backPressed());
}

TEST_F(InputTest, MouseButtonIsOneFingerAndThePointer) {
  // Moving the mouse with no button down moves the pointer without creating a touch.
  input->queuePointerMove(10, 10);
  frame();
  EXPECT_EQ(input->touchCount(), 0);
  EXPECT_FALSE(input->pointerHeld());
  EXPECT_EQ(input->pointerPosition(), Vec2(10, 10));

  input->queueMouseButton(true, 12, 14);
  frame();
  EXPECT_EQ(phaseOf(Input::kMouseTouchId), TouchPhase::Began);
  EXPECT_TRUE(input->pointerHeld());

  input->queuePointerMove(40, 20);
  frame();
  EXPECT_EQ(phaseOf(Input::kMouseTouchId), TouchPhase::Moved);
  // Measured from where the button went down: 40 - 12 = 28 and 20 - 14 = 6.
  EXPECT_EQ(input->touch(0).deltaPosition, Vec2(28, 6));
  EXPECT_EQ(input->pointerPosition(), Vec2(40, 20));

  input->queueMouseButton(false, 40, 20);
  input->queueMouseButton(false, 40, 20);  // a second release has nothing to lift
  frame();
  EXPECT_EQ(phaseOf(Input::kMouseTouchId), TouchPhase::Ended);
  EXPECT_FALSE(input->pointerHeld());
  frame();
  EXPECT_EQ(input->touchCount(), 0);
  // The surplus release is ignored without a log line, unlike the end of an unknown touch.
  EXPECT_TRUE(lines.empty());
}

TEST_F(InputTest, PointerFollowsTheFirstFingerOnly) {
  input->queueTouch(TouchPhase::Began, 1, 100, 100);
  input->queueTouch(TouchPhase::Began, 2, 300, 300);
  frame();
  EXPECT_EQ(input->pointerPosition(), Vec2(100, 100));
  input->queueTouch(TouchPhase::Moved, 2, 310, 310);
  input->queueTouch(TouchPhase::Moved, 1, 120, 100);
  frame();
  // The pointer takes the move of finger 1, although finger 2 moved in the same frame.
  EXPECT_EQ(input->pointerPosition(), Vec2(120, 100));
  input->queueTouch(TouchPhase::Ended, 1, 120, 100);
  frame();
  EXPECT_FALSE(input->pointerHeld());  // the second finger does not take over
  // After the lift the pointer stays at the last position of the first finger.
  EXPECT_EQ(input->pointerPosition(), Vec2(120, 100));
}

TEST_F(InputTest, BadInputIsLoggedAndIgnored) {
  // Three faults, one log line each: a move and an end for fingers that never came down, and a
  // position that is not a number.
  input->queueTouch(TouchPhase::Moved, 99, 1, 1);
  input->queueTouch(TouchPhase::Ended, 98, 1, 1);
  input->queueTouch(TouchPhase::Began, 5, std::nanf(""), 1);
  frame();
  EXPECT_EQ(input->touchCount(), 0);
  EXPECT_EQ(lines.size(), 3u);

  lines.clear();
  // Three more fingers than the list can hold; each one over the limit is refused with its own
  // line.
  for (TouchId id = 0; id < static_cast<TouchId>(Input::kMaxTouches) + 3; ++id)
    input->queueTouch(TouchPhase::Began, id, 1, 1);
  frame();
  EXPECT_EQ(input->touchCount(), static_cast<int>(Input::kMaxTouches));
  EXPECT_EQ(lines.size(), 3u);
  // The fingers over the bound lift without further complaint.
  lines.clear();
  // Ids start at 0, so this id is the first one that was refused. Its later events are expected
  // and must not fill the log.
  input->queueTouch(TouchPhase::Moved, static_cast<TouchId>(Input::kMaxTouches), 2, 2);
  input->queueTouch(TouchPhase::Ended, static_cast<TouchId>(Input::kMaxTouches), 2, 2);
  frame();
  EXPECT_TRUE(lines.empty());

  input->setScreenSize(0, -5);
  frame();
  // Both sides are raised to at least 1, with one line for the call.
  EXPECT_EQ(input->screenSize(), Vec2(1, 1));
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(InputTest, AFloodOfEventsIsBounded) {
  input->queueTouch(TouchPhase::Began, 1, 0, 0);
  // With the first touch this queues 11 events more than fit. The surplus is dropped, the finger
  // that came down first is kept, and a single line covers the whole loss.
  for (size_t i = 0; i < Input::kMaxQueuedEvents + 10; ++i)
    input->queueTouch(TouchPhase::Moved, 1, static_cast<float>(i % 100), 1);
  frame();
  EXPECT_EQ(input->frameEvents().size(), Input::kMaxQueuedEvents);
  EXPECT_EQ(input->touchCount(), 1);
  EXPECT_EQ(lines.size(), 1u);  // one line for what was dropped
}

}  // namespace
}  // namespace ds
