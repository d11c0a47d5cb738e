// A world with the input system and the interface system, a screen of 800 x 600 pixels, and
// helpers that build controls the way the scene set-up does.
#pragma once

#include <memory>
#include <string>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace ds::test {

class UiTest : public WorldTest {
 protected:
  void SetUp() override {
    world.loadNow(0);
    input = &world.addSystem(std::make_unique<Input>(800, 600));
    ui = &world.addSystem(std::make_unique<UiSystem>(world));
  }

  // A canvas whose units are screen pixels, so rectangles read directly in pixels.
  SceneObject& pixelCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    SceneObject& o = world.createObject(name);
    Canvas& c = o.add<Canvas>();
    c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c.sortingOrder = sortingOrder;
    return o;
  }

  // A control pinned by its bottom left corner at `x`, `y` of its parent, `w` x `h` in size.
  static SceneObject& control(SceneObject& parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject& o = parent.createChild(name);
    o.add<RectTransform>().pin(Vec2(0.0f), Vec2(x, y), Vec2(w, h));
    return o;
  }
  static SceneObject& panel(SceneObject& parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject& o = control(parent, name, x, y, w, h);
    o.add<Image>();
    return o;
  }
  static Button& button(SceneObject& parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject& o = panel(parent, name, x, y, w, h);
    return o.add<Button>();
  }

  // A finger down and up at one screen point (origin bottom left), within the next frame.
  void tap(Vec2 at, TouchId id = 1) {
    input->queueTouch(TouchPhase::Began, id, at.x, at.y);
    input->queueTouch(TouchPhase::Ended, id, at.x, at.y);
    frame();
  }
  void frame() { world.step(1.0 / 60); }

  Input* input = nullptr;
  UiSystem* ui = nullptr;
};

}  // namespace ds::test
