/*
 * Checks which part of an image is shown and how its fields behave. The fill shapes are polygons
 * in a unit square with y pointing up, tested as plain functions first, point by point and by
 * area. The component tests then check that the image clamps its fill amount and applies it only
 * when its type is filled. The last test reads and sets image, text and raw image fields through
 * their field tables, where an empty string means success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/ImageFill.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "UiFixture.h"

namespace ds {
namespace {

// The area of a polygon that is a fan around its first point (shoelace formula).
float area(const std::vector<Vec2>& p) {
  // Sums the signed cross products of neighbouring points, which give twice the area. An empty
  // polygon gives 0.
  float twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    // The modulo joins the last point to the first and so closes the outline.
    const Vec2 a = p[i], b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  // The sign depends on the direction of the outline, and dropping it lets clockwise and
  // counter-clockwise fills compare alike.
  return std::abs(twice) * 0.5f;
}

// The points have to come in the same order and from the same starting point. The size check comes
// first because the loop indexes both lists.
void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << "point " << i;
  }
}

TEST(ImageFillTest, BarsGrowFromTheirOrigin) {
  // Origin 0 is the left or bottom edge, origin 1 the right or top one. A fill of 0.3 from the
  // right therefore starts at 1 - 0.3 = 0.7.
  expectPoints(fillPolygon(FillMethod::Horizontal, 0, true, 0.3f), {{0, 0}, {0.3f, 0}, {0.3f, 1}, {0, 1}});
  expectPoints(fillPolygon(FillMethod::Horizontal, 1, true, 0.3f), {{0.7f, 0}, {1, 0}, {1, 1}, {0.7f, 1}});
  expectPoints(fillPolygon(FillMethod::Vertical, 0, true, 0.25f), {{0, 0}, {1, 0}, {1, 0.25f}, {0, 0.25f}});
  expectPoints(fillPolygon(FillMethod::Vertical, 1, true, 0.25f), {{0, 0.75f}, {1, 0.75f}, {1, 1}, {0, 1}});
  EXPECT_TRUE(fillPolygon(FillMethod::Horizontal, 0, true, 0.0f).empty());
  // An amount that is not a number shows nothing, the same as zero.
  EXPECT_TRUE(fillPolygon(FillMethod::Vertical, 0, true, std::numeric_limits<float>::quiet_NaN()).empty());
}

TEST(ImageFillTest, DialSweepsFromItsOriginInEitherDirection) {
  // A quarter from straight down, clockwise on screen: down to the bottom left corner to the left.
  expectPoints(fillPolygon(FillMethod::Radial360, 0, true, 0.25f), {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}});
  // The same quarter the other way round passes through the bottom right corner.
  expectPoints(fillPolygon(FillMethod::Radial360, 0, false, 0.25f), {{0.5f, 0.5f}, {0.5f, 0}, {1, 0}, {1, 0.5f}});
  // Half from the top, clockwise: the right half.
  expectPoints(fillPolygon(FillMethod::Radial360, 2, true, 0.5f),
               {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}});
  // At every eighth the shown area is the amount, for every origin and direction.
  for (int origin = 0; origin < 4; ++origin) {
    for (const bool clockwise : {true, false}) {
      for (int eighths = 1; eighths <= 8; ++eighths) {
        // Steps of an eighth are used because each 45 degree slice of the square is a triangle of
        // 0.5 * 0.5 / 2 = 0.125. Between these steps the area does not grow evenly with the angle.
        const float amount = static_cast<float>(eighths) / 8.0f;
        EXPECT_NEAR(area(fillPolygon(FillMethod::Radial360, origin, clockwise, amount)), amount, 1e-5)
            << "origin " << origin << (clockwise ? " clockwise " : " counter-clockwise ") << amount;
      }
    }
  }
}

class ImageTest : public test::UiTest {};

TEST_F(ImageTest, FillAmountIsClampedAndBadValuesAreKept) {
  Image& bar = world.createObject("loadfillArea").add<Image>();
  EXPECT_EQ(bar.fillAmount(), 1.0f);
  struct Case {
    float set, read;
  };
  // The order matters for the last case: infinity is clamped to 1, and the value that is not a
  // number must then leave that 1 in place.
  const Case cases[] = {{0.5f, 0.5f}, {1.2f, 1.0f}, {-0.1f, 0.0f}, {0.994f, 0.994f},
                        {std::numeric_limits<float>::infinity(), 1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 1.0f}};  // not a number: kept, logged
  for (const Case& c : cases) {
    bar.setFillAmount(c.set);
    EXPECT_EQ(bar.fillAmount(), c.read) << c.set;
  }
  ASSERT_FALSE(lines.empty());
  // The log line has to name the object, so that a bad value can be traced to its image.
  EXPECT_NE(lines.back().find("'loadfillArea'"), std::string::npos);

  // The loading bar's growth: 0.002 a step from empty; it never passes 1.
  bar.setFillAmount(0);
  // 600 steps of 0.002 would add up to 1.2, so the last steps run against the limit.
  for (int i = 0; i < 600; ++i) bar.setFillAmount(bar.fillAmount() + 0.002f);
  EXPECT_EQ(bar.fillAmount(), 1.0f);
}

TEST_F(ImageTest, FilledImageShowsItsPartOnlyWhenFilled) {
  Image& bar = world.createObject("bar").add<Image>();
  // The amount is stored while the image is still simple and takes effect once the type changes.
  // With nothing else set, the fill runs from the left.
  bar.setFillAmount(0.4f);
  EXPECT_FLOAT_EQ(area(bar.shownPolygon()), 1.0f);  // a simple image shows whole
  bar.type = Image::Type::Filled;
  expectPoints(bar.shownPolygon(), {{0, 0}, {0.4f, 0}, {0.4f, 1}, {0, 1}});
}

TEST_F(ImageTest, DriverReadsAndSetsTheFieldsTheGameUses) {
  SceneObject& o = world.createObject("soundButton");
  Image& image = o.add<Image>();
  image.setTexture(solidTexture("sound", 64, 32, 255, 255, 255));
  FieldTable fields = FieldTable::of(image);
  ASSERT_NE(fields.field("fillAmount"), nullptr);
  // A number out of range is accepted and clamped, while text in its place is refused with a
  // message.
  EXPECT_EQ(fields.field("fillAmount")->set(Value(3.0), world), "");
  EXPECT_EQ(image.fillAmount(), 1.0f);
  EXPECT_NE(fields.field("fillAmount")->set(Value("full"), world), "");
  EXPECT_EQ(fields.field("color")->set(Value::array({1, 1, 1, 0.35}), world), "");
  EXPECT_FLOAT_EQ(image.color.a, 0.35f);
  EXPECT_EQ(fields.field("enabled")->set(Value(false), world), "");
  EXPECT_FALSE(image.enabled());
  // A sprite reads as a description of its texture, with name and size.
  EXPECT_EQ(fields.field("sprite")->get()["texture"], (Value{{"name", "sound"}, {"width", 64}, {"height", 32}}));
  EXPECT_NE(fields.field("sprite")->set(Value(), world), "");  // sprites are set by code only

  Text& label = o.createChild("label").add<Text>();
  label.text = "+3 Bullets";
  const FieldTable text = FieldTable::of(label);
  EXPECT_EQ(text.field("text")->get(), "+3 Bullets");
  EXPECT_EQ(text.field("fontName")->get(), "DejaVu Sans");
  EXPECT_EQ(text.field("color")->set(Value::array({1, 0, 0, 1}), world), "");  // "No Bullets" in red
  EXPECT_EQ(label.color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(text.field("fontSize")->set(Value(40), world), "");
  EXPECT_EQ(label.fontSize, 40);

  RawImage& video = o.createChild("rawImage").add<RawImage>();
  const FieldTable raw = FieldTable::of(video);
  // A raw image without a texture reads as null. The same table shows the new texture once the
  // code has set it.
  EXPECT_TRUE(raw.field("texture")->get().is_null());
  video.texture = solidTexture("frame", 16, 9, 0, 0, 0);
  EXPECT_EQ(raw.field("texture")->get()["name"], "frame");
  EXPECT_EQ(raw.field("enabled")->get(), true);
}

}  // namespace
}  // namespace ds
