/*
 * Checks how the pointer's down and up become press calls on scene objects. When the pointer goes
 * down, Input asks a picker function which object lies there, remembers that object, and tells its
 * press handlers about the begin. The matching end goes to the same object wherever the pointer is
 * by then. The tests use a Knob that notes its calls and a picker that notes the points it was
 * asked about.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/PressReceiver.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

// A component that hears presses itself, as the zoom knob does.
class Knob : public Component, public PressHandler {
  DS_COMPONENT(Knob)
 public:
  std::vector<std::string> heard;
  // No point on the screen has this value, so it shows whether onPressBegin has run.
  Vec2 pointerAtBegin{-1.0f};
  void onPressBegin(Vec2) override {
    heard.push_back("begin");
    // Read inside the handler on purpose: the pointer must already hold this frame's position when
    // presses are delivered.
    pointerAtBegin = object().world().system<Input>()->pointerPosition();
  }
  void onPressEnd(Vec2) override { heard.push_back("end"); }
};

class PressTest : public test::WorldTest {
 protected:
  void SetUp() override {
    world.loadNow(0);
    input = &world.addSystem(std::make_unique<Input>(800, 600));
    knobObject = &world.createObject("ZoomKnob");
    knob = &knobObject->add<Knob>();
    // The picker stands in for the camera's ray: the knob's collider covers x >= 700.
    input->setPressPicker([this](Vec2 p) -> SceneObject* {
      // Noting each request lets the tests count how often the picker is asked, not only what it
      // answers.
      picks.push_back(p);
      return p.x >= 700 ? knobObject : nullptr;
    });
  }
  void frame() { world.step(1.0 / 60); }

  Input* input = nullptr;
  SceneObject* knobObject = nullptr;
  Knob* knob = nullptr;
  std::vector<Vec2> picks;
};

TEST_F(PressTest, PressBeginsOnTheColliderAndEndsWhereverThePointerIsLifted) {
  input->queueTouch(TouchPhase::Began, 1, 750, 300);
  frame();
  EXPECT_EQ(knob->heard, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(knob->pointerAtBegin, Vec2(750, 300));  // handlers read this frame's pointer
  EXPECT_EQ(input->pressedObject(), knobObject);
  // The picker is asked once, when the press begins; moving and lifting do not ask again.
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0], Vec2(750, 300));

  input->queueTouch(TouchPhase::Moved, 1, 100, 100);  // off the knob: still its press
  frame();
  EXPECT_EQ(knob->heard.size(), 1u);
  input->queueTouch(TouchPhase::Ended, 1, 100, 100);
  frame();
  EXPECT_EQ(knob->heard, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(PressTest, OnlyThePointerPressesAndOnlyWhereThePickerFindsSomething) {
  input->queueTouch(TouchPhase::Began, 1, 100, 100);  // nothing there
  input->queueTouch(TouchPhase::Began, 2, 750, 300);  // a second finger is not the pointer
  frame();
  EXPECT_TRUE(knob->heard.empty());
  // Only finger 1 leads to a request. Finger 2 lies on the knob, but as it is not the pointer the
  // picker is never asked about it.
  EXPECT_EQ(picks.size(), 1u);
  input->queueTouch(TouchPhase::Ended, 2, 750, 300);
  input->queueTouch(TouchPhase::Ended, 1, 100, 100);
  frame();
  EXPECT_TRUE(knob->heard.empty());
}

TEST_F(PressTest, CancelEndsThePressAndAQuickTapDeliversBothInOneFrame) {
  input->queueMouseButton(true, 720, 10);
  // Down and up arrive together. The press calls are both made in that frame, although the touch
  // list shows such a tap over two frames.
  input->queueMouseButton(false, 720, 10);
  frame();
  EXPECT_EQ(knob->heard, (std::vector<std::string>{"begin", "end"}));

  knob->heard.clear();
  input->queueTouch(TouchPhase::Began, 3, 720, 10);
  frame();
  input->queueTouch(TouchPhase::Cancelled, 3, 720, 10);
  frame();
  EXPECT_EQ(knob->heard, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(PressTest, DisabledComponentsAndDestroyedObjectsHearNothing) {
  auto& receiver = knobObject->add<PressReceiver>();
  int begins = 0;
  int ends = 0;
  receiver.onBegin = [&](Vec2) { ++begins; };
  receiver.onEnd = [&](Vec2) { ++ends; };
  // The knob and the receiver sit on the same object, so switching off one shows that the choice
  // is made per component and not per object.
  knob->setEnabled(false);

  input->queueTouch(TouchPhase::Began, 1, 750, 300);
  frame();
  EXPECT_TRUE(knob->heard.empty());
  EXPECT_EQ(begins, 1);
  EXPECT_TRUE(receiver.held());

  world.destroy(*knobObject);
  frame();  // destroyed at the end of this frame
  // The finger is lifted only after the object is gone. The press is forgotten, so the end reaches
  // nobody and onEnd stays at zero.
  input->queueTouch(TouchPhase::Ended, 1, 750, 300);
  frame();
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(PressTest, WithoutAPickerPressesGoNowhere) {
  // Without a picker no object can be found, but the pointer itself is still followed.
  input->setPressPicker(nullptr);
  input->queueTouch(TouchPhase::Began, 1, 750, 300);
  frame();
  EXPECT_EQ(input->pressedObject(), nullptr);
  EXPECT_TRUE(input->pointerHeld());
  EXPECT_TRUE(knob->heard.empty());
}

}  // namespace
}  // namespace ds
