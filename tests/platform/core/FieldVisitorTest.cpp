/*
 * Turns a component's visit() into a FieldTable and uses its fields and operations by name, with
 * JSON values. The fixture adds a Panel to the loaded scene and builds the table from it. The
 * entries act on that live panel, so the tests write through the table and check the members
 * directly, or the other way round.
 */
#include <gtest/gtest.h>

#include "platform/core/FieldVisitor.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

class Panel : public Component {
  DS_COMPONENT(Panel)
 public:
  int score = 0;
  float speed = 1.5f;
  bool gameOver = false;
  std::string title = "Bullets Over ";
  Vec3 offset{-1, 0, 0};
  Color tint = Color::rgb8(0, 190, 240);
  std::vector<std::string> texts{"Nice", "Great"};
  Ref<SceneObject> target;
  Ref<Panel> other;
  int lastArg = 0;

  // The table reads and writes the members themselves and the lambdas keep `this`, so a table is
  // usable only while its Panel lives.
  void visit(FieldVisitor& v) override {
    v.field("score", score);
    v.field("speed", speed);
    v.field("gameOver", gameOver);
    v.field("title", title);
    v.field("offset", offset);
    v.field("tint", tint);
    v.field("texts", texts);
    v.field("target", target);
    v.field("other", other);
    // Computed at the time of reading: after score is set to 5 it gives 10, though the table was
    // built when score was 0.
    v.readOnly("doubled", [this] { return score * 2; });
    v.operation("reset", [this] { score = 0; });
    v.operation("increaseScore", [this](int sc) { score += sc; });
    v.operation("checkHiscore", [this](int cS) { return cS > score ? cS : score; });
    v.operation("setTitle", [this](std::string t) { title = std::move(t); });
  }
};

class FieldVisitorTest : public test::WorldTest {
 protected:
  void SetUp() override {
    world.loadNow(1);
    panel = &world.createObject("GameEndObject").add<Panel>();
    // Taken after add(), because visit() needs the finished component to bind to.
    table = FieldTable::of(*panel);
  }
  // An empty answer means the value was stored; other text says why it was refused.
  std::string set(const char* name, const Value& v) { return table.field(name)->set(v, world); }
  Value get(const char* name) { return table.field(name)->get(); }
  // operation() gives null for an unknown name and the result is used unchecked here, so pass only
  // names that Panel declares.
  Value call(const char* name, const Value& arg, std::string& error) {
    return table.operation(name)->call(arg, error);
  }

  Panel* panel = nullptr;
  FieldTable table;
};

TEST_F(FieldVisitorTest, FieldsReadAndWriteAsJsonByName) {
  EXPECT_EQ(get("title"), "Bullets Over ");
  EXPECT_EQ(get("offset"), Value::parse("[-1.0, 0.0, 0.0]"));
  EXPECT_NEAR(get("tint")[2].get<float>(), 240.0f / 255.0f, 1e-6);
  EXPECT_EQ(get("texts"), Value::parse(R"(["Nice", "Great"])"));

  EXPECT_EQ(set("score", 5), "");
  // A real field takes a whole number, but a whole-number field refuses 1.5, as the next test
  // shows.
  EXPECT_EQ(set("speed", 2), "");
  EXPECT_EQ(set("gameOver", true), "");
  EXPECT_EQ(set("offset", Value::parse("[1, 2, 3]")), "");
  EXPECT_EQ(set("texts", Value::parse(R"(["Missed"])")), "");
  EXPECT_EQ(panel->score, 5);
  EXPECT_FLOAT_EQ(panel->speed, 2.0f);
  EXPECT_TRUE(panel->gameOver);
  EXPECT_EQ(panel->offset, Vec3(1, 2, 3));
  EXPECT_EQ(panel->texts, std::vector<std::string>{"Missed"});
  EXPECT_EQ(get("doubled"), 10);
  EXPECT_FALSE(set("doubled", 3).empty());
}

TEST_F(FieldVisitorTest, WrongTypesAreRefusedAndLeaveTheFieldAlone) {
  // The cases cover text for a number, a fraction for an int, a number for a bool, a vector one
  // entry short, a wrong type inside a list, and null for text.
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"score", "five"}, {"score", 1.5}, {"gameOver", 1}, {"offset", Value::parse("[1, 2]")},
           {"texts", Value::parse("[1]")}, {"title", Value()}}) {
    EXPECT_FALSE(set(name, value).empty()) << name << " = " << value.dump();
  }
  EXPECT_EQ(panel->score, 0);
  EXPECT_EQ(panel->title, "Bullets Over ");
  // The list was refused for its one bad entry, and the two old texts are still there, so no
  // partial write took place.
  EXPECT_EQ(panel->texts.size(), 2u);
}

TEST_F(FieldVisitorTest, ReferencesReadAsIdAndNameAndEmptyAsNull) {
  EXPECT_TRUE(get("target").is_null());
  SceneObject& shark = world.createObject("shark");
  EXPECT_EQ(set("target", "shark"), "");
  EXPECT_EQ(get("target"), (Value{{"id", shark.id()}, {"name", "shark"}}));
  // A reference can be set by object name, by "#" and the id as text, or by a value with an "id"
  // entry.
  EXPECT_EQ(set("target", "#" + std::to_string(shark.id())), "");
  EXPECT_EQ(panel->target.get(), &shark);
  EXPECT_FALSE(set("target", "nobody").empty());

  EXPECT_FALSE(set("other", "shark").empty());  // no Panel on the shark
  // A component reference is also named by its object's id; the Panel is then looked up on that
  // object.
  EXPECT_EQ(set("other", Value{{"id", panel->object().id()}}), "");
  EXPECT_EQ(panel->other.get(), panel);
  EXPECT_EQ(get("other")["name"], "GameEndObject");

  world.destroy(shark);
  // Destruction takes effect during the step, so the handle cannot be expected to read null before
  // it.
  world.step(1.0 / 60);
  EXPECT_TRUE(get("target").is_null());
}

TEST_F(FieldVisitorTest, OperationsTakeOneArgumentOrNoneAndAnswerValues) {
  std::string error;
  EXPECT_TRUE(call("increaseScore", 5, error).is_null());
  EXPECT_EQ(panel->score, 5);
  EXPECT_EQ(call("checkHiscore", 3, error), 5);
  EXPECT_EQ(call("checkHiscore", 8, error), 8);
  call("setTitle", "Lifes Over", error);
  EXPECT_EQ(panel->title, "Lifes Over");
  call("reset", Value(), error);
  EXPECT_EQ(panel->score, 0);
  // One error string served all the calls above, so a failure in any of them would show here.
  EXPECT_TRUE(error.empty());

  call("increaseScore", "five", error);
  EXPECT_FALSE(error.empty());
  // The refused argument never reached the lambda: score is still the 0 that reset left.
  EXPECT_EQ(panel->score, 0);
  EXPECT_EQ(table.operation("missing"), nullptr);
  EXPECT_EQ(table.operation("increaseScore")->arity, 1);
}

}  // namespace
}  // namespace ds
