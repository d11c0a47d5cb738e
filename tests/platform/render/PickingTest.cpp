// Presses on colliders find what the player sees under the finger: through the camera that draws
// that layer, the topmost camera first, wired into the Input system as its press picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTest.h"
#include "platform/input/PressHandler.h"
#include "platform/render/Picking.h"

namespace ds {
namespace {

using test::RenderTest;

class Knob final : public Component, public PressHandler {
  DS_COMPONENT(Knob)
 public:
  int begun = 0;
  int ended = 0;
  void onPressBegin(Vec2) override { ++begun; }
  void onPressEnd(Vec2) override { ++ended; }
};

class PickingTest : public RenderTest {
 protected:
  std::string picked(Vec2 at) {
    SceneObject* o = pickObject(world, at);
    return o ? o->name() : "";
  }
};

TEST_F(PickingTest, ThePointUnderAColliderPicksItAndEmptyWaterPicksNothing) {
  Camera& cam = camera("Main", {0, 0, 0}, {0, 30, 0});
  box("Rock", {30, 5, 40}, 4);
  const Vec3 onScreen = cam.worldToScreenPoint({30, 5, 40});
  EXPECT_EQ(picked(Vec2(onScreen)), "Rock");
  EXPECT_EQ(picked({5, 5}), "");
  EXPECT_EQ(picked({NAN, 5}), "");
}

TEST_F(PickingTest, TheTopmostCameraThatDrawsTheLayerAnswers) {
  constexpr int kGunLayer = 8;
  Camera& main = camera("Main", {0, 0, 0});
  main.cullingMask = ~(1u << kGunLayer);
  Camera& gun = camera("Gun", {0, 0, 0});
  gun.depth = 1;
  gun.cullingMask = 1u << kGunLayer;
  box("Shark", {0, 0, 50}, 4);           // far, seen by the main camera only
  box("Knob", {0, 0, 2}, 0.5f, kGunLayer);  // near, on the gun camera's layer
  box("Bait", {-3, 0, 10}, 1, kGunLayer);   // on the gun's layer, at the left edge of the view

  EXPECT_EQ(picked({640, 360}), "Knob");
  gun.setEnabled(false);  // the action camera took over: the gun view is gone
  EXPECT_EQ(picked({640, 360}), "Shark");

  // The main camera does not draw the gun's layer, so it does not press it either.
  const Vec3 bait = main.worldToScreenPoint({-3, 0, 10});
  EXPECT_EQ(picked(Vec2(bait)), "");
  gun.setEnabled(true);
  EXPECT_EQ(picked(Vec2(bait)), "Bait");
}

TEST_F(PickingTest, NothingBeyondTheFarPlaneOrWithoutACamera) {
  box("Wall", {0, 0, 500}, 10);
  EXPECT_EQ(picked({640, 360}), "");  // no camera
  Camera& cam = camera("Main", {0, 0, 0});
  EXPECT_EQ(picked({640, 360}), "Wall");
  cam.farClipPlane = 400;
  EXPECT_EQ(picked({640, 360}), "");
}

TEST_F(PickingTest, ThePressPickerDeliversPressesToTheObjectUnderTheFinger) {
  Camera& cam = camera("Main", {0, 0, 0});
  BoxCollider& knobCollider = box("ZoomKnob", {4, -2, 12}, 1);
  Knob& knob = knobCollider.object().add<Knob>();
  input.setPressPicker(pressPicker(world));

  const Vec3 at = cam.worldToScreenPoint({4, -2, 12});
  input.queueMouseButton(true, at.x, at.y);
  frames(1);
  EXPECT_EQ(knob.begun, 1);
  EXPECT_EQ(input.pressedObject(), &knobCollider.object());
  input.queueMouseButton(false, 10, 10);
  frames(1);
  EXPECT_EQ(knob.ended, 1);

  input.queueMouseButton(true, 10, 10);  // beside the knob
  input.queueMouseButton(false, 10, 10);
  frames(1);
  EXPECT_EQ(knob.begun, 1);
}

}  // namespace
}  // namespace ds
