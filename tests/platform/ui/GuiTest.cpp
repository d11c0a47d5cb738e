#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/Gui.h"
#include "UiFixture.h"

namespace ds {
namespace {

// Draws the cross hair in the middle of the screen, as the gun does when not zoomed, and renders
// its camera by hand after it when asked.
class CrossHair : public Component {
  DS_COMPONENT(CrossHair)
 public:
  TextureRef image;
  Component* camera = nullptr;
  bool drawInFrame = false;  // a mistake: drawing outside the GUI pass

  void onFrame() override {
    if (drawInFrame) Gui::of(world())->drawTexture({0, 0, 1, 1}, image);
  }
  void onGui() override {
    Gui* gui = Gui::of(world());
    const Vec2 screen = gui->screenSize();
    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    gui->drawTexture({screen.x * 0.5f - w * 0.5f, screen.y * 0.5f - h * 0.5f, w, h}, image, Color{1, 1, 1, 0.8f});
    if (camera) gui->renderCamera(*camera);
  }
};

// Draws a marker square centred on every finger, in GUI coordinates.
class TouchMarker : public Component {
  DS_COMPONENT(TouchMarker)
 public:
  TextureRef image;
  void onGui() override {
    const Input& input = *world().system<Input>();
    for (const Touch& t : input.touches()) {
      const Vec2 p = input.toGui(t.position);
      Gui::of(world())->drawTexture({p.x - 5, p.y - 5, 10, 10}, image);
    }
  }
};

class GuiTest : public test::UiTest {
 protected:
  TextureRef cross = solidTexture("CrosshairImg", 64, 32, 255, 255, 255);
};

TEST_F(GuiTest, EachPassCollectsItsOwnDrawCommandsInOrder) {
  SceneObject& gun = world.createObject("Gun");
  CrossHair& hair = gun.add<CrossHair>();
  hair.image = cross;
  TouchMarker& marker = world.createObject("Aim").add<TouchMarker>();
  marker.image = solidTexture("ImgButton", 8, 8, 0, 0, 0);
  Component& camera = world.createObject("foreGroundCamera").add<TouchMarker>();  // stands for a camera
  hair.camera = &camera;

  frame();
  const std::vector<GuiCommand>* commands = &ui->gui().commands();
  ASSERT_EQ(commands->size(), 2u);
  EXPECT_EQ((*commands)[0].kind, GuiCommand::Kind::Texture);
  EXPECT_EQ((*commands)[0].texture, cross);
  EXPECT_EQ((*commands)[0].rect, (Rect{368, 284, 64, 32}));  // centred on 800 x 600
  EXPECT_EQ((*commands)[0].tint, (Color{1, 1, 1, 0.8f}));
  EXPECT_EQ((*commands)[1].kind, GuiCommand::Kind::RenderCamera);
  EXPECT_EQ((*commands)[1].camera.get(), &camera);
  EXPECT_FALSE(ui->gui().inPass());

  // The next pass starts empty: nothing piles up from frame to frame.
  input->queueTouch(TouchPhase::Began, 1, 100, 50);
  frame();
  commands = &ui->gui().commands();
  ASSERT_EQ(commands->size(), 3u);
  EXPECT_EQ((*commands)[2].texture, marker.image);

  gun.setActive(false);  // an inactive object's GUI hook does not run
  marker.setEnabled(false);
  frame();
  EXPECT_TRUE(ui->gui().commands().empty());
}

TEST_F(GuiTest, ATouchReadsInGuiCoordinatesFromTheTopLeft) {
  TouchMarker& marker = world.createObject("Aim").add<TouchMarker>();
  marker.image = cross;
  struct Case {
    int w, h;
    Vec2 touch;
    Vec2 gui;  // (x, H - y)
  };
  const Case cases[] = {{800, 600, {10, 20}, {10, 580}}, {800, 600, {400, 600}, {400, 0}}, {1280, 720, {1000, 100}, {1000, 620}}};
  TouchId id = 1;
  for (const Case& c : cases) {
    input->setScreenSize(c.w, c.h);
    input->queueTouch(TouchPhase::Began, id, c.touch.x, c.touch.y);
    frame();
    ASSERT_EQ(ui->gui().commands().size(), 1u);
    EXPECT_EQ(ui->gui().commands()[0].rect.center(), c.gui) << c.w << "x" << c.h;
    input->queueTouch(TouchPhase::Ended, id, c.touch.x, c.touch.y);
    frame();
    ++id;
  }
}

TEST_F(GuiTest, DrawsOutsideThePassOrWithoutATextureAreDropped) {
  CrossHair& hair = world.createObject("Gun").add<CrossHair>();
  hair.image = cross;
  hair.drawInFrame = true;
  frame();
  frame();
  EXPECT_EQ(ui->gui().commands().size(), 1u);  // only the GUI hook's draw
  int warnings = 0;
  for (const std::string& line : lines) warnings += line.find("outside the GUI pass") != std::string::npos;
  EXPECT_EQ(warnings, 1);  // said once, not every frame

  ui->gui().beginPass();
  ui->gui().drawTexture({0, 0, 10, 10}, nullptr);  // an optional texture that is not set
  ui->gui().drawTexture({0, std::nanf(""), 10, 10}, cross);
  EXPECT_TRUE(ui->gui().commands().empty());
  ui->gui().endPass();
}

TEST(GuiWithoutSystemTest, AWorldWithoutTheInterfaceSystemHasNoContext) {
  World world(test::threeEmptyScenes());
  EXPECT_EQ(Gui::of(world), nullptr);
}

}  // namespace
}  // namespace ds
