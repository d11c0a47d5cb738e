#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/GridLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "support/TestWorld.h"
#include "UiFixture.h"

namespace ds {
namespace {

void expectRect(const std::optional<Rect>& actual, const Rect& expected, const std::string& what) {
  ASSERT_TRUE(actual.has_value()) << what;
  EXPECT_NEAR(actual->x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual->y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual->width, expected.width, 1e-3) << what;
  EXPECT_NEAR(actual->height, expected.height, 1e-3) << what;
}

class LayoutTest : public test::UiTest {};

TEST_F(LayoutTest, CanvasScaleFollowsTheScreenByTheMatchRule) {
  struct Case {
    float match;
    Vec2 screen;
    float scale;
  };
  const Case cases[] = {
      {1.0f, {1280, 720}, 1.0f},     // the reference screen
      {1.0f, {2560, 1440}, 2.0f},    // same shape, twice the pixels
      {1.0f, {2340, 1080}, 1.5f},    // a wide phone: the height decides
      {1.0f, {1024, 768}, 768.0f / 720.0f},
      {0.0f, {2340, 1080}, 2340.0f / 1280.0f},  // matching the width instead
      {0.5f, {2560, 360}, 1.0f},     // twice as wide and half as tall: the blend keeps 1
      {0.5f, {2340, 1080}, std::sqrt(2340.0f / 1280.0f * 1.5f)},
      {7.0f, {2340, 1080}, 1.5f},    // out of range reads as the nearest end
  };
  Canvas& canvas = world.createObject("Canvas").add<Canvas>();
  for (const Case& c : cases) {
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFor(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST_F(LayoutTest, UnusableReferenceResolutionDrawsAtScaleOneAndIsLoggedOnce) {
  Canvas& canvas = world.createObject("Broken").add<Canvas>();
  canvas.referenceResolution = Vec2(0.0f, 720.0f);
  EXPECT_EQ(canvas.scaleFor({1280, 720}), 1.0f);
  EXPECT_EQ(canvas.scaleFor({2340, 1080}), 1.0f);
  int warnings = 0;
  for (const std::string& line : lines) warnings += line.find("'Broken'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// The game's layout, designed at 1280 x 720, on the reference screen and on a wide phone: the
// edge controls stay at their edges, scaled with the height; a stretched panel follows the screen.
TEST_F(LayoutTest, ControlsKeepTheirPlacesAtTwoScreenSizes) {
  SceneObject& root = world.createObject("Canvas");
  root.add<Canvas>();  // reference 1280 x 720, matching the height
  SceneObject& pause = root.createChild("pause");
  pause.add<RectTransform>().pin({0, 1}, {20, -20}, {100, 50});  // top left
  SceneObject& fire = root.createChild("fire");
  RectTransform& fireRect = fire.add<RectTransform>();
  fireRect.anchorMin = fireRect.anchorMax = Vec2(1, 0);
  fireRect.pivot = Vec2(1, 0);
  fireRect.anchoredPosition = Vec2(-30, 40);
  fireRect.sizeDelta = Vec2(200, 200);  // bottom right
  SceneObject& score = root.createChild("score");
  score.add<RectTransform>().pin({0.5f, 1}, {0, -10}, {300, 60});  // top centre
  SceneObject& back = root.createChild("back");
  back.add<RectTransform>().stretch(10);
  SceneObject& inner = back.createChild("inner");  // the middle of the stretched panel, 50 % wide
  RectTransform& innerRect = inner.add<RectTransform>();
  innerRect.anchorMin = Vec2(0.25f, 0.25f);
  innerRect.anchorMax = Vec2(0.75f, 0.75f);
  innerRect.sizeDelta = Vec2(0.0f);

  struct Case {
    int w, h;
    Rect pause, fire, score, back, inner;
  };
  const Case cases[] = {
      {1280, 720, {20, 650, 100, 50}, {1050, 40, 200, 200}, {490, 650, 300, 60}, {10, 10, 1260, 700},
       {325, 185, 630, 350}},
      // 1.5 pixels per unit; the canvas is 1560 x 720 units.
      {2340, 1080, {30, 975, 150, 75}, {1995, 60, 300, 300}, {945, 975, 450, 90}, {15, 15, 2310, 1050},
       {592.5f, 277.5f, 1155, 525}},
  };
  for (const Case& c : cases) {
    input->setScreenSize(c.w, c.h);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    expectRect(pause.get<RectTransform>()->screenRect(), c.pause, "pause " + at);
    expectRect(fireRect.screenRect(), c.fire, "fire " + at);
    expectRect(score.get<RectTransform>()->screenRect(), c.score, "score " + at);
    expectRect(back.get<RectTransform>()->screenRect(), c.back, "back " + at);
    expectRect(innerRect.screenRect(), c.inner, "inner " + at);
  }
}

TEST_F(LayoutTest, PivotAndScaleOfAParentCarryToItsChildren) {
  SceneObject& root = pixelCanvas();
  SceneObject& box = control(root, "box", 100, 100, 200, 100);
  box.get<RectTransform>()->pivot = Vec2(0.5f);  // scales about its centre (200, 150)
  box.get<RectTransform>()->anchoredPosition = Vec2(200, 150);
  box.transform().setLocalScale(Vec3(0.5f, 0.5f, 1));
  SceneObject& child = control(box, "child", 0, 0, 40, 20);  // the box's bottom left corner
  SceneObject& group = box.createChild("group");              // no rectangle: only groups
  SceneObject& grouped = control(group, "grouped", 100, 50, 20, 20);

  expectRect(box.get<RectTransform>()->screenRect(), {150, 125, 100, 50}, "box");
  expectRect(child.get<RectTransform>()->screenRect(), {150, 125, 20, 10}, "child");
  expectRect(grouped.get<RectTransform>()->screenRect(), {200, 150, 10, 10}, "grouped");

  SceneObject& loose = world.createObject("loose");  // not under a canvas
  EXPECT_FALSE(loose.add<RectTransform>().screenRect().has_value());
}

// The renderer draws the list that one walk down each canvas makes; every control in it must sit
// where its own rectangle says, in draw order: canvases by sort order, then the hierarchy.
TEST_F(LayoutTest, DrawListPlacesEveryControlWhereItsOwnRectangleIs) {
  input->setScreenSize(2340, 1080);
  SceneObject& top = world.createObject("Top");
  top.add<Canvas>().sortingOrder = 3;
  panel(top, "popup", 100, 100, 300, 200);
  SceneObject& hud = world.createObject("Hud");
  hud.add<Canvas>();
  SceneObject& list = panel(hud, "list", 50, 60, 700, 500);
  list.transform().setLocalScale(Vec3(0.8f, 0.9f, 1));
  list.transform().setLocalEulerAngles(Vec3(0, 0, 30));
  GridLayout& grid = list.add<GridLayout>();
  grid.cellSize = Vec2(200, 80);
  grid.spacing = Vec2(10, 10);
  for (const char* name : {"game0", "game1", "game2", "game3"}) {
    Button& b = button(list, name, 0, 0, 1, 1);
    control(b.object(), std::string(name) + "Title", 0, 0, 200, 20).add<Text>();
    b.object().find(std::string(name) + "Title")->transform().setLocalEulerAngles(Vec3(0, 0, 10));
  }
  list.find("game1")->setActive(false);
  SceneObject& group = hud.createChild("group");  // no rectangle: only groups
  SceneObject& inner = group.createChild("innerCanvas");
  inner.add<RectTransform>().stretch(40);
  inner.add<Canvas>();
  panel(inner, "mask", 10, 10, 50, 50);

  std::vector<std::string> names;
  for (const UiElement& e : visibleGraphics(world)) {
    const SceneObject& o = e.graphic->object();
    names.push_back(o.name());
    expectRect(o.get<RectTransform>()->screenRect(), e.screenRect, o.name());
    EXPECT_NEAR(e.rotationDegrees, o.get<RectTransform>()->rotationDegrees(), 1e-3) << o.name();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"list", "game0", "game0Title", "game2", "game2Title", "game3",
                                             "game3Title", "mask", "popup"}));
}

class GridTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    content = &control(pixelCanvas(), "content", 0, 0, 340, 200);
    grid = &content->add<GridLayout>();
    grid->cellSize = Vec2(100, 50);
    grid->spacing = Vec2(10, 5);
    grid->padding.left = 5;
    grid->padding.top = 8;
  }
  // A copy of the list's button, placed the way the list adds them.
  SceneObject& addCell(const std::string& name) {
    SceneObject& o = content->createChild(name);
    o.add<RectTransform>().pin(Vec2(0.5f), Vec2(999, 999), Vec2(1, 1));  // ignored inside the grid
    return o;
  }
  Rect cell(const std::string& name) { return *content->find(name)->get<RectTransform>()->screenRect(); }

  SceneObject* content = nullptr;
  GridLayout* grid = nullptr;
};

TEST_F(GridTest, CellsFillRowsFromTheTopLeftInSiblingOrder) {
  for (const char* name : {"a", "b", "c", "d", "e"}) addCell(name);
  // 340 wide with padding 5 holds three 100-wide cells 10 apart; rows are 55 apart from y 192 down.
  EXPECT_EQ(grid->columnCount(340), 3);
  EXPECT_EQ(cell("a"), (Rect{5, 142, 100, 50}));
  EXPECT_EQ(cell("b"), (Rect{115, 142, 100, 50}));
  EXPECT_EQ(cell("c"), (Rect{225, 142, 100, 50}));
  EXPECT_EQ(cell("d"), (Rect{5, 87, 100, 50}));
  EXPECT_EQ(cell("e"), (Rect{115, 87, 100, 50}));
  EXPECT_EQ(grid->cellCount(), 5);
  EXPECT_FLOAT_EQ(grid->contentHeight(5, 340), 8 + 50 + 5 + 50);

  content->find("b")->setActive(false);  // an inactive child takes no cell
  EXPECT_EQ(cell("c"), (Rect{115, 142, 100, 50}));
  EXPECT_EQ(cell("e"), (Rect{5, 87, 100, 50}));
}

TEST_F(GridTest, FixedColumnsAndCellsWidenedToFillTheWidth) {
  for (const char* name : {"a", "b", "c"}) addCell(name);
  grid->columns = 2;
  EXPECT_EQ(cell("c"), (Rect{5, 87, 100, 50}));
  grid->fitWidth = true;  // (340 - 5 - 10) / 2 = 162.5 per cell
  EXPECT_EQ(cell("b"), (Rect{177.5f, 142, 162.5f, 50}));
  EXPECT_EQ(cell("c"), (Rect{5, 87, 162.5f, 50}));
  grid->setEnabled(false);  // a disabled grid leaves its children where they put themselves
  EXPECT_EQ(cell("a").width, 1.0f);
}

}  // namespace
}  // namespace ds
