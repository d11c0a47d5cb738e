// What the renderer draws besides meshes, read back from real frames: the interface over the scene
// (images with their colour and fill, text, raw images, the GUI pass's textures), sharp at full
// size even when the 3D view is drawn smaller; particles, lines and spot lights in the scene; and
// frames that can be read back only when they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "WindowFixture.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {
namespace {

using test::pixelOf;
using test::Rgb;
using test::share;
using test::WindowTest;
using test::orange;

bool white(Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }
bool pureRed(Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; }
bool pureGreen(Rgb c) { return c.g > 200 && c.r < 50 && c.b < 50; }
bool pureBlue(Rgb c) { return c.b > 200 && c.r < 50 && c.g < 50; }

// How far two pictures of the same size are apart: the largest step of any channel, and how many
// channels differ by more than one step.
struct Difference {
  int worst = 0;
  size_t overOne = 0;
};
Difference difference(const Screenshot& a, const Screenshot& b) {
  Difference d;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    const int step = std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
    d.worst = std::max(d.worst, step);
    d.overOne += step > 1 ? 1 : 0;
  }
  return d;
}

// Draws one texture in the GUI pass, as the aim area and the cross hair do.
class GuiPainter final : public Component {
  DS_COMPONENT(GuiPainter)
 public:
  TextureRef texture;
  void onGui() override {
    if (Gui* gui = Gui::of(world())) gui->drawTexture({20, 20, 40, 30}, texture);  // pixels from the top left
  }
};

// A 2 x 2 picture: red, green on top; blue, white below.
TextureRef quadrants() {
  auto t = std::make_shared<Texture>();
  t->name = "quadrants";
  t->setPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  return t;
}

class InterfaceTest : public WindowTest, public ::testing::WithParamInterface<float> {
 protected:
  // A canvas of one pixel per unit, and a control on it whose bottom left sits at `at` (pixels from
  // the bottom left of the screen).
  SceneObject& control(const char* name, Vec2 at, Vec2 size) {
    if (!canvas) {
      canvas = &world.createObject("Canvas");
      Canvas& c = canvas->add<Canvas>();
      c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
      canvas->add<RectTransform>();
    }
    SceneObject& o = canvas->createChild(name);
    o.add<RectTransform>().pin({0, 0}, at, size);
    return o;
  }
  SceneObject* canvas = nullptr;
};

TEST_P(InterfaceTest, TheInterfaceIsDrawnSharpOverTheSceneAtAnyScaleOfThe3DView) {
  renderer->options().sceneScale = GetParam();
  // A plain panel, an image filled halfway from the left, a label, a raw picture and a GUI texture,
  // all over the open water of the upper screen.
  Image& panel = control("panel", {100, 250}, {100, 60}).add<Image>();
  panel.color = Color::rgb8(250, 140, 30);
  Image& bar = control("bar", {250, 250}, {100, 60}).add<Image>();
  bar.color = Color::rgb8(250, 140, 30);
  bar.type = Image::Type::Filled;
  bar.setFillAmount(0.5f);
  Text& label = control("label", {400, 250}, {200, 60}).add<Text>();
  label.text = "HELLO";
  label.fontSize = 40;
  label.fontStyle = FontStyle::Bold;
  label.shadow = false;
  RawImage& raw = control("raw", {20, 150}, {80, 80}).add<RawImage>();
  raw.texture = quadrants();
  world.createObject("painter").add<GuiPainter>().texture = quadrants();

  const Screenshot shot = frame();
  // Rows from the top: the panels span y = 360 - 310 .. 360 - 250.
  EXPECT_GT(share(shot, 102, 52, 96, 56, orange, 1), 0.99f);
  // Its edges are sharp whichever size the 3D view was drawn at.
  EXPECT_TRUE(orange(pixelOf(shot, 100, 80)));
  EXPECT_FALSE(orange(pixelOf(shot, 99, 80)));
  EXPECT_TRUE(orange(pixelOf(shot, 199, 80)));
  EXPECT_FALSE(orange(pixelOf(shot, 200, 80)));
  // The filled bar shows its left half only.
  EXPECT_GT(share(shot, 252, 52, 46, 56, orange, 1), 0.99f);
  EXPECT_EQ(share(shot, 302, 52, 46, 56, orange, 1), 0.0f);
  // The label's glyphs are white, set in the middle of its box; the box's edges show water.
  const float glyphs = share(shot, 400, 50, 200, 60, white, 1);
  EXPECT_GT(glyphs, 0.05f);
  EXPECT_LT(glyphs, 0.6f);
  EXPECT_EQ(share(shot, 400, 50, 20, 60, white, 1), 0.0f);
  // The raw picture's four texels, stretched over 80 x 80 pixels (y 130 .. 210 from the top): each
  // shows unblended at its centre.
  EXPECT_TRUE(pureRed(pixelOf(shot, 40, 150)));
  EXPECT_TRUE(pureGreen(pixelOf(shot, 80, 150)));
  EXPECT_TRUE(pureBlue(pixelOf(shot, 40, 190)));
  EXPECT_TRUE(white(pixelOf(shot, 80, 190)));
  // The GUI pass's texture in its rectangle of 40 x 30 pixels from (20, 20) at the top left.
  EXPECT_TRUE(pureRed(pixelOf(shot, 30, 27)));
  EXPECT_TRUE(white(pixelOf(shot, 50, 42)));
  // And the scene under it all is where the camera sees it.
  const Rgb box = pixelAt(shot, {-4, 0, 20});
  EXPECT_GT(box.r, box.g + 60);
}

// An opaque panel hides what is under it, so the scene's copy and the pieces drawn before it leave
// its pixels out: the picture is the one a panel of a hair less than full colour gives, whose
// pixels are all drawn, the same to a unit everywhere, at its rim and round it too.
TEST_P(InterfaceTest, AnOpaquePanelLooksAsItDidAndSoDoesEverythingRoundIt) {
  renderer->options().sceneScale = GetParam();
  world.clock().setTimeScale(0);  // the caustics hold still between the two pictures
  // Under it: a half-dark shade over the whole screen and a translucent bar half under its edge.
  Image& shade = control("shade", {0, 0}, {kWidth, kHeight}).add<Image>();
  shade.color = {0, 0, 0, 0.45f};
  Image& bar = control("bar", {20, 150}, {200, 40}).add<Image>();
  bar.color = {1.0f, 0.5f, 0.1f, 0.6f};
  bar.cornerRadius = 8;
  Image& panel = control("panel", {0, 0}, {1, 1}).add<Image>();
  // Over it: a lighter rim round a smaller opaque panel of its own, as a video's frame and mask,
  // and a label that reaches past its edge.
  Image& rim = control("rim", {190, 110}, {180, 110}).add<Image>();
  rim.color = {0.36f, 0.55f, 0.8f, 0.95f};
  rim.cornerRadius = 20;
  Image& inner = control("inner", {200, 120}, {160, 90}).add<Image>();
  inner.cornerRadius = 10;
  // On that one a picture of its own as a video's frame: opaque, so it hides the inner panel.
  RawImage& picture = control("picture", {204, 124}, {152, 82}).add<RawImage>();
  auto frameTexture = std::make_shared<Texture>(*quadrants());
  frameTexture->opaque = true;
  picture.texture = frameTexture;
  Text& label = control("label", {150, 200}, {300, 50}).add<Text>();
  label.text = "OVER THE EDGE";
  label.fontSize = 30;
  const struct {
    Vec2 at, size;
    float radius;
    bool whole;
  } cases[] = {
      {{120, 60}, {400, 240}, 18, true},    // a rounded card in the middle
      {{150, 90}, {300, 180}, 0, true},     // square corners
      {{-100, 200}, {300, 300}, 24, true},  // past the screen's top left corner
      {{120, 60}, {400, 240}, 18, false},   // filled part way: a shape that is no panel
  };
  for (const auto& c : cases) {
    panel.object().get<RectTransform>()->pin({0, 0}, c.at, c.size);
    panel.cornerRadius = c.radius;
    panel.type = c.whole ? Image::Type::Simple : Image::Type::Filled;
    panel.setFillAmount(c.whole ? 1.0f : 0.7f);
    panel.color = {0.05f, 0.17f, 0.3f, 1.0f};
    inner.color = {0.01f, 0.03f, 0.08f, 1.0f};
    picture.color = {1, 1, 1, 1};
    const Screenshot opaque = frame();
    const int64_t covered = renderer->stats().pixelsCovered;
    panel.color.a = inner.color.a = picture.color.a = 0.998f;
    const Screenshot translucent = frame();
    EXPECT_EQ(renderer->stats().pixelsCovered, 0);
    if (c.whole) EXPECT_GT(covered, static_cast<int64_t>((c.size.x - 2 * c.radius) * (c.size.y - 2 * c.radius) / 2));
    else EXPECT_GT(covered, 0);  // the inner panel's
    ASSERT_EQ(opaque.rgb.size(), translucent.rgb.size());
    const Difference d = difference(opaque, translucent);
    EXPECT_LE(d.worst, 1) << "panel at " << c.at.x << "," << c.at.y << ": " << d.overOne << " channels differ by more";
    // The panel is there, its colour clear of the inner one.
    const Rgb middle = pixelOf(opaque, static_cast<int>(c.at.x + c.size.x / 2), kHeight - static_cast<int>(c.at.y + 12));
    EXPECT_NEAR(middle.r, 13, 2);
    EXPECT_NEAR(middle.b, 77, 2);
  }
}

// Round an opaque panel, every pixel shows this frame's scene: each picture follows one of a quite
// different scene (turned away, in purple water), so a pixel round the panel that the scene's copy
// left out still shows that one. The picture must be the one a panel of a hair less than full
// colour gives, the scene copied whole under it.
TEST_P(InterfaceTest, RoundAnOpaquePanelEveryPixelShowsThisFramesScene) {
  renderer->options().sceneScale = GetParam();
  world.clock().setTimeScale(0);
  Image& panel = control("panel", {0, 0}, {1, 1}).add<Image>();
  const struct {
    Vec2 at, size;
    float radius;
  } cases[] = {
      {{70.5f, 40.5f}, {499, 279}, 24},  // a rounded card in the middle, off the pixel grid
      {{60.5f, 30.5f}, {519, 299}, 0},   // a square one
      {{0, 0}, {520, 300}, 0},           // flush with the left and bottom edges
      {{150, 90}, {600, 400}, 0},        // past the top right corner
      {{-10, -10}, {660, 380}, 0},       // over the whole screen
      {{200, 100}, {200, 150}, 0},       // a small one
  };
  const Vec3 facing = mainCamera->transform().eulerAngles();
  const Color water = world.activeScene().fogColor;
  for (const auto& c : cases) {
    panel.object().get<RectTransform>()->pin({0, 0}, c.at, c.size);
    panel.cornerRadius = c.radius;
    panel.color = {0.05f, 0.17f, 0.3f, 0.998f};
    mainCamera->transform().setEulerAngles(facing + Vec3(0, 90, 0));
    world.activeScene().fogColor = Color::rgb8(200, 0, 200);
    frame();
    mainCamera->transform().setEulerAngles(facing);
    world.activeScene().fogColor = water;
    const Screenshot translucent = frame();

    mainCamera->transform().setEulerAngles(facing + Vec3(0, 90, 0));
    world.activeScene().fogColor = Color::rgb8(200, 0, 200);
    frame();
    mainCamera->transform().setEulerAngles(facing);
    world.activeScene().fogColor = water;
    panel.color.a = 1.0f;
    const Screenshot opaque = frame();
    EXPECT_GT(renderer->stats().pixelsCovered, 0);

    ASSERT_EQ(opaque.rgb.size(), translucent.rgb.size());
    const Difference d = difference(opaque, translucent);
    EXPECT_LE(d.worst, 1) << "panel at " << c.at.x << "," << c.at.y << ": " << d.overOne << " channels differ by more";
  }
}

// A black shade over the whole window is not drawn: the copy of the scene and every piece under
// it come out that much darker instead (when the scene is copied in under the interface: at the
// smaller size). The picture is the one a shade of a hair more than black gives, blended over
// everything as it is drawn, the same but for a unit's rounding here and there where several
// blended layers lie over each other; pieces over the shade keep their own colours.
TEST_P(InterfaceTest, AShadeOverTheWholeWindowDarkensWhatIsUnderItAsIfBlendedOverIt) {
  renderer->options().sceneScale = GetParam();
  world.clock().setTimeScale(0);
  // Under the shade: a translucent rounded bar, an opaque panel, a label, a raw picture and the
  // GUI pass's picture (drawn before every canvas of order 0).
  Image& bar = control("bar", {20, 150}, {200, 40}).add<Image>();
  bar.color = {1.0f, 0.5f, 0.1f, 0.6f};
  bar.cornerRadius = 8;
  control("panel", {300, 40}, {120, 80}).add<Image>().color = Color::rgb8(250, 140, 30);
  Text& label = control("label", {250, 200}, {300, 50}).add<Text>();
  label.text = "UNDER THE SHADE";
  label.fontSize = 30;
  control("raw", {40, 40}, {80, 80}).add<RawImage>().texture = quadrants();
  world.createObject("painter").add<GuiPainter>().texture = quadrants();
  Image& shade = control("shade", {0, 0}, {kWidth, kHeight}).add<Image>();
  // Over it, a panel of its own.
  Image& over = control("over", {460, 60}, {120, 90}).add<Image>();
  over.color = {0.36f, 0.55f, 0.8f, 0.95f};
  over.cornerRadius = 12;
  for (const float alpha : {0.45f, 0.8f}) {
    shade.color = {0, 0, 0, alpha};
    const Screenshot folded = frame();
    if (GetParam() < 1) {
      EXPECT_EQ(renderer->stats().shadesFolded, 1);
    }
    shade.color = {0.002f, 0, 0, alpha};
    const Screenshot blended = frame();
    EXPECT_EQ(renderer->stats().shadesFolded, 0);
    ASSERT_EQ(folded.rgb.size(), blended.rgb.size());
    const Difference d = difference(folded, blended);
    EXPECT_LE(d.worst, 2) << "shade of " << alpha;
    EXPECT_LT(d.overOne, folded.rgb.size() / 10000) << "shade of " << alpha;
    // The orange panel under it is darkened; the blue one over it is not.
    const Rgb under = pixelOf(folded, 360, kHeight - 80), top = pixelOf(folded, 520, kHeight - 105);
    EXPECT_NEAR(under.r, 250 * (1 - alpha), 2);
    EXPECT_GT(top.b, 190);
  }
  // One that does not reach every edge is blended as it is.
  shade.object().get<RectTransform>()->pin({0, 0}, {0, 1}, {kWidth, kHeight});
  shade.color = {0, 0, 0, 0.45f};
  const Screenshot part = frame();
  EXPECT_EQ(renderer->stats().shadesFolded, 0);
  EXPECT_NEAR(pixelOf(part, 360, kHeight - 80).r, 250 * 0.55, 2);
}

// A picture shown texel for texel on whole pixels comes out exactly as its texels; scaled up or
// off the pixel grid it is blended between them as before.
TEST_P(InterfaceTest, APictureShownTexelForTexelKeepsItsTexelsAndOneScaledIsBlended) {
  renderer->options().sceneScale = GetParam();
  auto picture = std::make_shared<Texture>();
  picture->name = "ramp";
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 32), static_cast<uint8_t>(y * 32), 128, 255});
  picture->setPixels(8, 8, rgba);
  picture->opaque = true;
  RawImage& raw = control("raw", {100, 100}, {8, 8}).add<RawImage>();
  raw.texture = picture;
  // The texture's first row is its top; the control's top row is 360 - 108 from the top.
  const auto texel = [&](const Screenshot& shot, int x, int y) { return pixelOf(shot, 100 + x, kHeight - 108 + y); };
  const Screenshot exact = frame();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Rgb c = texel(exact, x, y);
      EXPECT_NEAR(c.r, x * 32, 1) << x << "," << y;
      EXPECT_NEAR(c.g, y * 32, 1) << x << "," << y;
    }
  const struct {
    Vec2 at, size;
  } blended[] = {{{100, 100}, {16, 16}}, {{100.5f, 100}, {8, 8}}};
  for (const auto& c : blended) {
    raw.object().get<RectTransform>()->pin({0, 0}, c.at, c.size);
    const Screenshot shot = frame();
    // Across the second row of texels: some pixel lies between two of them.
    int between = 0;
    for (int x = 0; x < static_cast<int>(c.size.x); ++x) {
      const int r = pixelOf(shot, 100 + x, kHeight - 100 - static_cast<int>(c.size.y) + 2).r;
      between += r % 32 > 2 && r % 32 < 30 ? 1 : 0;
    }
    EXPECT_GT(between, 0) << "at " << c.at.x << " size " << c.size.x;
  }
}

// A rounded panel on whole pixels: its sides are its colour to the last pixel, each pixel drawn
// once (a translucent one shows the same colour along its sides as in its middle), the pixels
// just past its edges untouched, its corners rounded off.
TEST_P(InterfaceTest, ARoundedPanelOnWholePixelsFillsItsSidesOnceAndRoundsItsCorners) {
  renderer->options().sceneScale = GetParam();
  control("ground", {100, 60}, {440, 240}).add<Image>().color = Color::rgb8(20, 200, 40);
  Image& panel = control("panel", {140, 100}, {300, 160}).add<Image>();
  panel.cornerRadius = 20;
  for (const float alpha : {1.0f, 0.6f}) {
    panel.color = {0.9f, 0.2f, 0.1f, alpha};
    const Screenshot shot = frame();
    // In rows from the top: the panel spans x 140 .. 439 and y 100 .. 259.
    const Rgb middle = pixelOf(shot, 290, 180);
    const auto same = [&](int x, int y) {
      const Rgb c = pixelOf(shot, x, y);
      return c.r == middle.r && c.g == middle.g && c.b == middle.b;
    };
    const auto ground = [&](int x, int y) {
      const Rgb c = pixelOf(shot, x, y);
      return c.r < 30 && c.g > 190 && c.b < 50;
    };
    for (int x = 161; x < 419; x += 7) {
      EXPECT_TRUE(same(x, 100) && same(x, 101) && same(x, 119) && same(x, 259) && same(x, 240)) << "alpha " << alpha << " x " << x;
      EXPECT_TRUE(ground(x, 99) && ground(x, 260)) << "alpha " << alpha << " x " << x;
    }
    for (int y = 121; y < 239; y += 7) {
      EXPECT_TRUE(same(140, y) && same(159, y) && same(439, y) && same(420, y)) << "alpha " << alpha << " y " << y;
      EXPECT_TRUE(ground(139, y) && ground(440, y)) << "alpha " << alpha << " y " << y;
    }
    // The corners: the outermost pixel is the ground's; one on the diagonal, inside the curve, the panel's.
    for (const auto& [x, y] : {std::pair{140, 100}, {439, 100}, {140, 259}, {439, 259}}) {
      EXPECT_TRUE(ground(x, y)) << "alpha " << alpha << " corner " << x << "," << y;
      const int in = 10;
      EXPECT_TRUE(same(x < 200 ? x + in : x - in, y < 200 ? y + in : y - in)) << "alpha " << alpha << " corner " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SceneScales, InterfaceTest, ::testing::Values(1.0f, 0.5f));

// A picture rewritten every frame, as a video's is: each frame shows the pixels it was given, also
// once the renderer's copies of it have all been written and are taken again.
TEST_P(InterfaceTest, ARawPictureRewrittenEveryFrameShowsItsNewestPixels) {
  renderer->options().sceneScale = GetParam();
  auto picture = std::make_shared<Texture>();
  picture->name = "moving";
  RawImage& raw = control("raw", {20, 150}, {80, 80}).add<RawImage>();
  raw.texture = picture;
  using Shows = bool (*)(Rgb);
  const struct {
    std::vector<uint8_t> rgba;
    Shows shows;
  } frames[] = {{{255, 0, 0, 255}, pureRed},    {{0, 255, 0, 255}, pureGreen}, {{0, 0, 255, 255}, pureBlue},
                {{255, 255, 255, 255}, white},  {{255, 0, 0, 255}, pureRed},   {{0, 0, 255, 255}, pureBlue},
                {{0, 255, 0, 255}, pureGreen}, {{255, 255, 255, 255}, white}};
  int i = 0;
  for (const auto& f : frames) {
    std::vector<uint8_t> pixels;
    for (int p = 0; p < 4; ++p) pixels.insert(pixels.end(), f.rgba.begin(), f.rgba.end());
    picture->setPixels(2, 2, pixels);
    const Screenshot shot = frame();
    EXPECT_TRUE(f.shows(pixelOf(shot, 60, 170))) << "frame " << i;
    ++i;
  }
}

using SceneTest = WindowTest;

// A root canvas of its own at `order`, one pixel per unit, with an opaque panel whose bottom left
// sits at `at` (pixels from the bottom left of the screen). Answers the canvas.
SceneObject& panelOnCanvas(World& world, const char* name, int order, Vec2 at, Vec2 size, Color color) {
  SceneObject& root = world.createObject(name);
  Canvas& c = root.add<Canvas>();
  c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
  c.sortingOrder = order;
  root.add<RectTransform>();
  SceneObject& o = root.createChild("Panel");
  o.add<RectTransform>().pin({0, 0}, at, size);
  o.add<Image>().color = color;
  return root;
}

// The GUI pass's pictures lie over the canvases of a negative order and under the others, so a
// panel on an ordinary canvas covers the cross hair whichever was made first.
TEST_F(SceneTest, PanelsOnOrdinaryCanvasesCoverTheGuiPassAndThoseBelowZeroLieUnderIt) {
  struct Case {
    int order;
    bool panelOnTop;
  };
  for (const Case c : {Case{0, true}, Case{3, true}, Case{-1, false}}) {
    SCOPED_TRACE("sorting order " + std::to_string(c.order));
    // The GUI texture covers 40 x 30 pixels from (20, 20) at the top left; the panel covers it all.
    SceneObject& canvas = panelOnCanvas(world, "Panels", c.order, {10, kHeight - 60}, {60, 50}, Color::rgb8(250, 140, 30));
    SceneObject& painter = world.createObject("painter");
    painter.add<GuiPainter>().texture = quadrants();
    const Screenshot shot = frame();
    const Rgb at = pixelOf(shot, 30, 27);  // the red quadrant of the GUI texture
    EXPECT_EQ(orange(at), c.panelOnTop) << at.r << "," << at.g << "," << at.b;
    EXPECT_EQ(pureRed(at), !c.panelOnTop);
    EXPECT_TRUE(orange(pixelOf(shot, 15, 15))) << "the panel beside the GUI texture";
    world.destroy(canvas);
    world.destroy(painter);
    frame();
  }
}


// A 2 x 2 picture painted on demand, as the game's art is (red, green on top; blue, white below),
// that counts its paintings. Painted once as it is made.
std::shared_ptr<Texture> paintedQuadrants(int& paintings) {
  auto t = std::make_shared<Texture>();
  t->name = "painted quadrants";
  t->width = 2;
  t->height = 2;
  t->paint = [&paintings] {
    ++paintings;
    return std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  };
  t->painted = t->paint();
  ++t->revision;
  return t;
}

// The GUI texture's four quadrants where GuiPainter draws them (40 x 30 pixels from (20, 20)).
bool quadrantsShow(const Screenshot& shot) {
  return pureRed(pixelOf(shot, 30, 27)) && pureGreen(pixelOf(shot, 50, 27)) && pureBlue(pixelOf(shot, 30, 43)) &&
         white(pixelOf(shot, 50, 43));
}

TEST_F(SceneTest, APaintedPictureLetsItsPixelsGoOnceOnTheCardAndStillShowsAfterAResizeAndInANewContext) {
  int paintings = 0, meshPaintings = 0;
  const std::shared_ptr<Texture> picture = paintedQuadrants(paintings);
  world.createObject("painter").add<GuiPainter>().texture = picture;
  // On a mesh too: an opaque mesh takes a small picture's enlarged copy. The red box shows the
  // picture's white quadrant towards the camera (its front face's bottom right, uv (1, 0)).
  const std::shared_ptr<Texture> onBox = paintedQuadrants(meshPaintings);
  redBox->material.texture = onBox;
  redBox->material.color = Color{1, 1, 1, 1};
  redBox->material.textureScale = {0.01f, 0.01f};  // a sliver round uv (0, 0): blue the whole face
  const auto boxIsBlue = [&](const Screenshot& shot) {
    const Rgb c = pixelAt(shot, redBox->object().transform().position());
    return c.b > c.r + 40 && c.b > c.g + 40;
  };
  Screenshot shot = frame();
  EXPECT_TRUE(quadrantsShow(shot));
  EXPECT_TRUE(boxIsBlue(shot));
  EXPECT_TRUE(picture->painted.empty()) << "the painted pixels are still kept once the card has them";
  EXPECT_TRUE(onBox->painted.empty()) << "the mesh's painted pixels are still kept once the card has them";
  EXPECT_EQ(paintings, 1) << "painted again for its first upload";
  EXPECT_EQ(meshPaintings, 1) << "painted again for its first upload";

  // A larger window: the card's copies serve every frame, nothing is painted again.
  window->place(800, 450, 0, 0);
  for (int i = 0; i < 3; ++i) {
    shot = frame();
    EXPECT_TRUE(quadrantsShow(shot)) << "frame " << i << " after the resize";
    EXPECT_TRUE(boxIsBlue(shot)) << "frame " << i << " after the resize";
  }
  EXPECT_EQ(paintings, 1);
  EXPECT_EQ(meshPaintings, 1);

  // Anything that asks for the pixels later gets them whole, painted again.
  const std::vector<uint8_t>& pixels = picture->pixels();
  ASSERT_EQ(pixels.size(), 16u);
  EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(paintings, 2);
  picture->letPaintedPixelsGo();
  ASSERT_TRUE(picture->painted.empty());

  // Another window with a renderer of its own (a new context, as after the first one was lost):
  // its card has no copy, so the picture is painted again for it, shows, and lets go again.
  std::string error;
  WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.vsync = false;
  std::unique_ptr<GlWindow> second = GlWindow::open(options, error);
  ASSERT_NE(second, nullptr) << error;
  {
    World other(test::reefScene(), 7, &log);
    other.loadNow(0);
    other.addSystem(std::make_unique<Input>(kWidth, kHeight));
    other.addSystem(std::make_unique<UiSystem>(other));
    GlRenderer& drawing = other.addSystem(std::make_unique<GlRenderer>(other, *second));
    ASSERT_TRUE(drawing.ready());
    other.createObject("MainCamera").add<Camera>();
    other.createObject("painter").add<GuiPainter>().texture = picture;
    other.step(1.0 / 60);
    EXPECT_TRUE(quadrantsShow(drawing.readLastFrame()));
    EXPECT_EQ(paintings, 3);
    EXPECT_TRUE(picture->painted.empty());
  }
}

TEST_F(SceneTest, ParticlesAndLinesShowInTheirColours) {
  redBox->object().setActive(false);
  blueBall->object().setActive(false);
  SceneObject& puff = world.createObject("Puff");
  puff.transform().setPosition({0, 2, 15});
  ParticleSystem& p = puff.add<ParticleSystem>();
  p.playOnAwake = false;
  p.speed = {0, 0};
  p.size = {3, 3};
  p.lifetime = {10, 10};
  p.startColor = p.endColor = Color{1, 0, 0, 1};
  p.material.fogged = false;
  p.Emit(5);
  drawLine(world, {-20, -3, 30}, {20, -3, 30}, Color::rgb8(0, 255, 0), 10)->get<LineRenderer>()->width = 1;
  const Screenshot shot = frame();
  const Rgb centre = pixelAt(shot, {0, 2, 15});
  EXPECT_GT(centre.r, 200) << centre.r << "," << centre.g << "," << centre.b;
  EXPECT_LT(centre.g, 60);
  const Rgb line = pixelAt(shot, {0, -3, 30});
  EXPECT_GT(line.g, line.r + 60);
  EXPECT_GT(line.g, line.b);
  // Cleared, the particles are gone.
  p.Clear();
  EXPECT_LT(pixelAt(frame(), {0, 2, 15}).r, 60);
}

TEST_F(SceneTest, ASpotLightLightsOnlyWhatItsConeReaches) {
  world.find("Sun")->get<Light>()->intensity = 0;
  world.activeScene().fogColor = Color{0, 0, 0, 1};  // no water light either: only the spot
  SceneObject& lamp = world.createObject("Lamp");
  Light& spot = lamp.add<Light>();
  spot.type = LightType::Spot;
  spot.color = Color{1, 1, 1, 1};
  spot.intensity = 2;
  spot.range = 80;
  spot.spotAngle = 20;
  lamp.transform().lookAt({-4, 0, 20});  // at the red box, from the camera
  const Screenshot lit = frame();
  spot.setEnabled(false);
  const Screenshot dark = frame();
  EXPECT_GT(pixelAt(lit, {-4, 0, 20}).r, 120);
  EXPECT_LT(pixelAt(dark, {-4, 0, 20}).r, 40);
  // The ball lies outside the cone: the spot adds nothing to it.
  EXPECT_NEAR(pixelAt(lit, {5, 1, 25}).b, pixelAt(dark, {5, 1, 25}).b, 3);
}

TEST_F(SceneTest, FramesCanBeReadBackOnlyWhenTheyAreKept) {
  renderer->options().keepLastFrame = false;
  world.step(1.0 / 60);
  EXPECT_EQ(renderer->readLastFrame().width, 0);
  std::string error;
  EXPECT_FALSE(renderer->saveLastFrame("/tmp/never.png", error));
  renderer->options().keepLastFrame = true;
  EXPECT_EQ(frame().width, kWidth);
}

}  // namespace
}  // namespace ds
