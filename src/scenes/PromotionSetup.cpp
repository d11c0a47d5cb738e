/*
 * Builds the parts that show other games to the player: painted icons for ten built-in titles, a
 * button template, a spinner, and the grids these go into. buildMoreGames puts a complete list on
 * a card and gives its component the built-in icons and titles, while makePromotionPanel wires up
 * an existing panel without them. Both hand over a template, a grid and a spinner's holder, and
 * leave the filling to the component. The template must be made for the same cell size as the
 * grid, or buttons and cells don't match.
 */
#include "scenes/PromotionSetup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/LoadingCircle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "promotion/CrossPromotionAds.h"
#include "promotion/CrossPromotionNew.h"
#include "scenes/Assets.h"
#include "scenes/MenuArt.h"
#include "scenes/Widgets.h"
#include "scenes/art/Paint.h"

namespace ds::scenes {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr int kIcon = 128;
const Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
const Color kTile{0.12f, 0.2f, 0.36f, 0.95f};

struct BuiltInGame {
  // Part of both the texture's and the sprite's name, so it must be unique in the table.
  const char* key;
  const char* title;
  Color top, bottom;
  int glyph;  // 0 pearl, 1 fin, 2 wave, 3 star, 4 diamond
};

const BuiltInGame kBuiltIn[] = {
    {"stormsailor", "Storm Sailor", Color::rgb8(70, 90, 160), Color::rgb8(20, 30, 80), 2},
    {"glacierdash", "Glacier Dash", Color::rgb8(150, 220, 250), Color::rgb8(40, 120, 190), 4},
    {"jellydrift", "Jelly Drift", Color::rgb8(240, 120, 200), Color::rgb8(120, 40, 150), 0},
    {"turtletrek", "Turtle Trek", Color::rgb8(120, 200, 90), Color::rgb8(30, 110, 60), 3},
    {"subcaptain", "Sub Captain", Color::rgb8(250, 200, 60), Color::rgb8(200, 110, 20), 1},
    {"harborhero", "Harbor Hero", Color::rgb8(240, 100, 80), Color::rgb8(140, 30, 40), 4},
    {"mantaglide", "Manta Glide", Color::rgb8(90, 220, 210), Color::rgb8(20, 100, 130), 2},
    {"wreckraider", "Wreck Raider", Color::rgb8(190, 150, 100), Color::rgb8(90, 60, 40), 1},
    {"pufferpop", "Puffer Pop", Color::rgb8(255, 170, 70), Color::rgb8(210, 70, 40), 0},
    {"starfishsaga", "Starfish Saga", Color::rgb8(200, 130, 250), Color::rgb8(70, 40, 160), 3},
};

// Signed distance to a rectangle with half sizes hx and hy, negative inside. With both at 0.36,
// the point (0.5, 0) gives 0.14 and the centre gives -0.36.
float box(float x, float y, float hx, float hy) {
  const float dx = std::abs(x) - hx, dy = std::abs(y) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// Signed distance to the glyph, in picture units round the centre (x right, y up).
float glyphDistance(int glyph, float x, float y) {
  // Negative means inside. min() joins two shapes and max() keeps just where they overlap, which
  // is also how the waves are cut off at the sides. A number without a case of its own gives the
  // diamond.
  switch (glyph) {
    case 0: {  // a pearl in an open shell ring
      const float r = std::hypot(x, y);
      // The ring runs from 0.23 to 0.31 and the pearl fills up to 0.12.
      return std::min(std::abs(r - 0.27f) - 0.04f, r - 0.12f);
    }
    case 1: {  // a fin over a wavy water line
      // Distance to the line from a to b, negative on its left. The fin's corners run
      // anticlockwise, so its inside is negative for all three edges; listing them the other way
      // round would turn the shape inside out.
      const auto edge = [x, y](float ax, float ay, float bx, float by) {
        const float ex = bx - ax, ey = by - ay;
        return ((x - ax) * ey - (y - ay) * ex) / std::hypot(ex, ey);
      };
      const float fin = std::max({edge(-0.22f, -0.1f, 0.2f, -0.1f), edge(0.2f, -0.1f, 0.06f, 0.3f),
                                  edge(0.06f, 0.3f, -0.22f, -0.1f)});
      const float line = std::abs(y + 0.17f + 0.03f * std::sin(x * 30.0f)) - 0.025f;
      return std::min(fin, std::max(line, std::abs(x) - 0.34f));
    }
    case 2: {  // two waves
      const float a = std::abs(y - 0.08f - 0.07f * std::sin(x * 14.0f)) - 0.045f;
      const float b = std::abs(y + 0.12f - 0.07f * std::sin(x * 14.0f + 1.5f)) - 0.045f;
      return std::max(std::min(a, b), std::abs(x) - 0.32f);
    }
    case 3: {  // a five-pointed star
      // With x given first, the angle is 0 straight up and grows clockwise.
      const float angle = std::atan2(x, y);
      const float r = std::hypot(x, y);
      // Folds the circle into five sectors of 72 degrees, with k at 1 in the middle of each. The
      // radius is 0.30 there and about 0.18 at the borders. The full turn is added because atan2
      // can be negative and fmod would keep the sign.
      const float k = std::cos(std::fmod(angle + 2 * std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float> / 5) -
                               std::numbers::pi_v<float> / 5);
      return r - (0.14f + 0.16f * std::pow(std::max(k, 0.0f), 6.0f));
    }
    default:  // a diamond
      // 0.7071 is one over the square root of two and turns the sum into the distance from a
      // slanted side. The tips lie about 0.28 from the centre.
      return (std::abs(x) + std::abs(y)) * 0.7071f - 0.2f;
  }
}

TextureRef builtInIcon(size_t i) {
  const BuiltInGame& g = kBuiltIn[i];
  const std::string name = std::string("promo_icon_") + g.key;
  // The painter captures its own copy of the table entry, not the reference.
  return art::sharedTexture(name.c_str(), kIcon, kIcon, [g](float u, float v) {
    const float x = u - 0.5f, y = 0.5f - v;
    // Taking 0.1 off the distance grows the box to 0.46 each way and rounds its corners by 0.1,
    // leaving a clear margin of 0.04 round the tile.
    const float inTile = art::coverage(box(x, y, 0.36f, 0.36f) - 0.1f, kIcon);
    if (inTile <= 0) return Color{0, 0, 0, 0};
    Color c = art::mix(g.bottom, g.top, 1.0f - v);
    // Light from above, a soft shadow under the glyph, then the glyph itself.
    c = art::mix(c, Color{1, 1, 1, 1}, 0.18f * std::max(0.0f, y - 0.15f) / 0.35f);
    // The same glyph, moved 0.015 right and 0.02 down and grown by 0.01, so that it shows past the
    // white one painted over it.
    const float shadow = art::coverage(glyphDistance(g.glyph, x - 0.015f, y + 0.02f) - 0.01f, kIcon);
    c = art::mix(c, art::shade(g.bottom, 0.45f), 0.6f * shadow);
    const float glyph = art::coverage(glyphDistance(g.glyph, x, y), kIcon);
    c = art::mix(c, Color{1, 1, 1, 1}, glyph);
    // Set last, so that the mixing above can't change the soft edge of the tile.
    c.a = inTile;
    return c;
  });
}

}  // namespace

TemplateRef gameButtonTemplate(const std::string& name, Vec2 cell) {
  return makeTemplate(name, [cell](SceneObject& root) {
    root.setTag("prototype");
    root.add<RectTransform>().pin(kCentre, {0, 0}, cell);
    Image& face = root.add<Image>();
    face.color = kTile;
    face.cornerRadius = 14;
    root.add<Button>();
    // The 44 is 10 above the icon, 28 for the title and 6 below it. A 180 by 150 cell gives an
    // icon of 106, and a 150 by 120 cell one of 76.
    const float side = std::min(cell.x - 24, cell.y - 44);
    Image& icon = control(root, "Icon", {0.5f, 1.0f}, {0, -10}, {side, side}).add<Image>();
    icon.preserveAspect = true;
    icon.raycastTarget = false;
    Text& title = label(root, "Title", "", cell.x < 140 ? 14 : 18, {0.5f, 0.0f}, {0, 6}, {cell.x - 6, 28}, true);
    title.alignment = TextAlignment::MiddleCenter;
  });
}

BuiltInGames builtInGames() {
  BuiltInGames out;
  // Icons and titles are paired by index, so both lists must grow together.
  for (size_t i = 0; i < std::size(kBuiltIn); ++i) {
    out.icons.push_back(wholeTextureSprite(std::string("com.deepscope.") + kBuiltIn[i].key, builtInIcon(i)));
    out.titles.emplace_back(kBuiltIn[i].title);
  }
  return out;
}

std::string defaultPromotionClip() { return (assetDir() / "video" / "default-promo.mp4").string(); }

SceneObject& overlayCanvas(SceneObject& display, const std::string& name) {
  SceneObject& o = display.world().createObject(name);
  Canvas& canvas = o.add<Canvas>();
  // Copying the scaling makes a size mean the same on both canvases, and one more in the sorting
  // order draws this one above the display.
  if (const Canvas* hud = display.get<Canvas>()) {
    canvas.scaleMode = hud->scaleMode;
    canvas.referenceResolution = hud->referenceResolution;
    canvas.matchWidthOrHeight = hud->matchWidthOrHeight;
    canvas.sortingOrder = hud->sortingOrder + 1;
  } else {
    canvas.sortingOrder = 1;
  }
  o.add<RectTransform>();
  return o;
}

SceneObject& promotionSpinner(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 at, float size) {
  SceneObject& holder = control(parent, name, anchor, at, {size, size});
  Image& ring = control(holder, "Ring", kCentre, {0, 0}, {size, size}).add<Image>();
  ring.setTexture(spinnerTexture());
  ring.color = kGold;
  ring.raycastTarget = false;
  ring.object().add<LoadingCircle>();
  return ring.object();
}

void buildMoreGames(SceneObject& card, const std::string& tag, Vec2 at, Vec2 cell, int columns, int rows) {
  const Vec2 spacing{14, 14};
  // There is one gap fewer than there are cells, so columns and rows must be at least 1.
  const Vec2 size{cell.x * static_cast<float>(columns) + spacing.x * static_cast<float>(columns - 1),
                  cell.y * static_cast<float>(rows) + spacing.y * static_cast<float>(rows - 1)};
  Text& heading = label(card, "MoreGamesTitle", "More Games", 26, kCentre, {at.x, at.y + size.y / 2 + 24},
                        {size.x, 36}, true);
  heading.alignment = TextAlignment::MiddleCenter;
  heading.color = kGold;
  SceneObject& grid = control(card, "MoreGamesGrid", kCentre, at, size);
  GridLayout& layout = grid.add<GridLayout>();
  layout.cellSize = cell;
  layout.spacing = spacing;
  layout.columns = columns;
  SceneObject& spinner = *promotionSpinner(card, "MoreGamesLoading", kCentre, at, 64).parent();

  // The list's component sits on an object of its own with the list's tag, shown with the card.
  SceneObject& holder = card.createChild(tag == "gamequit" ? "QuitMoreGames" : "GameOverMoreGames");
  // "gamequit" selects the quit names for the holder and the template; any other tag gets the
  // game-over names.
  holder.setTag(tag);
  CrossPromotionNew& list = holder.add<CrossPromotionNew>();
  list.button = gameButtonTemplate(tag == "gamequit" ? "QuitGameButton" : "GameOverGameButton", cell);
  list.content = ref(grid);
  list.loading = ref(spinner);
  BuiltInGames games = builtInGames();
  list.GameImages = std::move(games.icons);
  list.textfiles = std::move(games.titles);
}

void buildCrossPromotion(World& world) { world.createObject("CrossPromotionAds").add<CrossPromotionAds>(); }

void makePromotionPanel(SceneObject& panel, SceneObject& grid, SceneObject& loading, Vec2 cell) {
  ShowCrossPromoGames& show = panel.add<ShowCrossPromoGames>();
  show.PrototypeButton = gameButtonTemplate("PromotionGameButton", cell);
  show.PrototypeContent = ref(grid);
  show.PrototypeLoading = ref(loading);
}

}  // namespace ds::scenes
