/*
 * Sends JSON command lines to a Driver wrapped around a real Game and checks the JSON that comes
 * back, along with the game state the command leaves behind. The fixture builds the game over a
 * temporary data directory with the driver option on, and parses what the driver answers. Tests
 * load a scene first when they need one, then add small objects and components of their own, so
 * the checks rest little on the game's content. Input and application events sent as commands wait
 * for a stepped frame, so those tests step between sending and checking.
 */
#include <gtest/gtest.h>

#include "BuildConfig.h"

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

namespace ds::app {
namespace {

// A component with a registered instance, standing in for the game's own.
class Scoreboard : public Component {
  DS_COMPONENT(Scoreboard)
 public:
  // Static, so it belongs to the process and not to one world. Commands that name a component but
  // no object reach the scoreboard through this registration.
  static inline Instance<Scoreboard> instance;
  int score = 0;
  Ref<SceneObject> panel;
  void onCreate() override { registerLatest(instance, *this); }
  void visit(FieldVisitor& v) override {
    // The strings given to the visitor are the names that commands use in "field" and "method".
    v.field("score", score);
    v.field("panel", panel);
    // Takes exactly one number: a call with no argument or with a string is answered with an error
    // and the score stays as it was.
    v.operation("increaseScore", [this](int sc) { score += sc; });
    // The returned number comes back as "value" in the answer to the call.
    v.operation("doubled", [this] { return score * 2; });
  }
};

// Reads the input each frame the way the game's controls do.
class TouchReader : public Component {
  DS_COMPONENT(TouchReader)
 public:
  std::vector<std::string> seen;  // "<phase> <id> <x> <y>" per touch, and "back", per frame
  void onFrame() override {
    const Input& in = *world().system<Input>();
    // Coordinates are cut to whole numbers so that the expected strings are exact: 100.0 is logged
    // as "100".
    for (const Touch& t : in.touches())
      seen.push_back(std::string(touchPhaseName(t.phase)) + " " + std::to_string(t.id) + " " +
                     std::to_string(static_cast<int>(t.position.x)) + " " +
                     std::to_string(static_cast<int>(t.position.y)));
    // Logged after the touches of the same frame, so a touch and a back press that arrive together
    // read as touch first, then "back".
    if (in.backPressed()) seen.push_back("back");
  }
};

// A game and its driver, made anew for each test. No scene is loaded here, so a test that needs
// one loads it before touching the world.
class DriverTest : public ::testing::Test {
 protected:
  // options() reads dir while game is being built, so dir has to be declared before game, and game
  // before driver, which keeps working on it. Destruction then runs backwards and the directory
  // outlives the game.
  DriverTest() : game(options()), driver(game) {}
  Options options() {
    Options o;
    o.dataDir = dir.path();
    o.seed = 5;
    o.driver = true;
    return o;
  }
  Value send(const std::string& line) { return Value::parse(driver.handle(line)); }
  // Sends a line that must succeed and hands back the whole answer for further checks. A failure
  // is reported with the line and the answer, but the test runs on.
  Value ok(const std::string& line) {
    Value answer = send(line);
    EXPECT_TRUE(answer["ok"].get<bool>()) << line << " -> " << answer.dump();
    return answer;
  }
  // Sends a line that must be refused and returns the error text, or an empty string when the
  // answer carries none.
  std::string error(const std::string& line) {
    Value answer = send(line);
    EXPECT_FALSE(answer["ok"].get<bool>()) << line;
    EXPECT_TRUE(answer.contains("error"));
    return answer.value("error", "");
  }
  // A small scene of our own inside the menu scene, apart from the game's own objects.
  void addScoreboard() {
    World& w = game.world();
    SceneObject& board = w.createObject("Board");
    board.add<Scoreboard>();
    SceneObject& lives = w.createObject("rack");
    // Two children share a tag, so a search by tag has more than one result, while a path such as
    // "rack/Life1" still picks out one.
    lives.createChild("Life0").setTag("Life");
    lives.createChild("Life1").setTag("Life");
  }

  test::TempDir dir;
  Game game;
  Driver driver;
};

// The default step is 1/60 s, so two frames make 2/60 s. One second at a dt of 0.1 adds ten more
// frames, which gives 12.
TEST_F(DriverTest, FramesAreCountedFromTheDriversStartAndOnlyStepsAdvanceThem) {
  ok(R"({"cmd":"load","scene":1})");
  EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"], 0);
  ok(R"({"cmd":"step","frames":2})");
  const Value time = ok(R"({"cmd":"time"})");
  EXPECT_EQ(time["frame"], 2);
  EXPECT_NEAR(time["time"].get<double>(), 2.0 / 60, 1e-6);
  ok(R"({"cmd":"step","seconds":1,"dt":0.1})");
  EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"], 12);
  const Value scene = ok(R"({"cmd":"scene"})");
  EXPECT_EQ(scene["buildIndex"], 1);
  EXPECT_EQ(scene["name"], "Hunt");
  EXPECT_NEAR(scene["fogColor"][1].get<double>(), 190.0 / 255, 1e-6);
  EXPECT_EQ(ok(R"({"cmd":"screen"})")["width"], 1280);
}

// An unwritten key and a key holding 0 both read as 0; only "present" tells them apart, which is
// why 0 is the first value written.
TEST_F(DriverTest, SettingsReadZeroUntilWrittenAndWritesAreVisibleAtOnce) {
  Value v = ok(R"({"cmd":"prefs","key":"HS"})");
  EXPECT_EQ(v["value"], 0);
  EXPECT_EQ(v["present"], false);
  ok(R"({"cmd":"prefs","key":"HS","value":0})");
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"HS"})")["present"], true);
  ok(R"({"cmd":"prefs","key":"Coins","value":-2500})");
  EXPECT_EQ(game.prefs().getInt("Coins"), -2500);
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold; cut down to 32 bits it would
  // turn into 0 without notice, so it has to be refused.
  error(R"({"cmd":"prefs","key":"Coins","value":4294967296})");
  error(R"({"cmd":"prefs","key":"Coins","value":"lots"})");
}

// The score goes from 5, set as a field, to 15 through increaseScore, and doubled then answers 30.
TEST_F(DriverTest, FieldsOperationsAndRegisteredInstances) {
  ok(R"({"cmd":"load","scene":0})");
  addScoreboard();
  ok(R"({"cmd":"set","component":"Scoreboard","field":"score","value":5})");
  EXPECT_EQ(ok(R"({"cmd":"get","object":"Board","component":"Scoreboard","field":"score"})")["value"], 5);
  ok(R"({"cmd":"call","component":"Scoreboard","method":"increaseScore","args":[10]})");
  EXPECT_EQ(ok(R"({"cmd":"call","component":"Scoreboard","method":"doubled"})")["value"], 30);

  // A reference that points at nothing reads as null. It is written by object name and read back
  // as an object with a name and an id.
  EXPECT_TRUE(ok(R"({"cmd":"get","component":"Scoreboard","field":"panel"})")["value"].is_null());
  ok(R"({"cmd":"set","component":"Scoreboard","field":"panel","value":"rack"})");
  const Value panel = ok(R"({"cmd":"get","component":"Scoreboard","field":"panel"})")["value"];
  EXPECT_EQ(panel["name"], "rack");
  // A "#" followed by the id addresses the object directly, without relying on its name.
  EXPECT_EQ(ok(R"({"cmd":"object","object":"#)" + std::to_string(panel["id"].get<uint64_t>()) + R"("})")["name"],
            "rack");

  // Errors name what was wrong and change nothing.
  for (const char* line : {R"({"cmd":"get","component":"Scoreboard","field":"lives"})",
                           R"({"cmd":"set","component":"Scoreboard","field":"score","value":"x"})",
                           R"({"cmd":"call","component":"Scoreboard","method":"increaseScore"})",
                           R"({"cmd":"call","component":"Scoreboard","method":"increaseScore","args":["x"]})",
                           R"({"cmd":"get","object":"nobody","component":"Scoreboard","field":"score"})",
                           R"({"cmd":"get","object":"rack","component":"Scoreboard","field":"score"})",
                           R"({"cmd":"get","component":"GameManager","field":"gamePaused"})"}) {
    // The lines cover an unknown field, a value of the wrong type, a missing and a wrong argument,
    // an unknown object, an object that lacks the component, and a component that cannot be
    // reached without naming an object.
    error(line);
  }
  // Still 5 + 10: neither the refused write nor the refused calls touched the score.
  EXPECT_EQ(Scoreboard::instance.get()->score, 15);
}

// "Transform" and "Object" are addressed like components, though the component list of an object
// does not show them, as the check on Board proves.
TEST_F(DriverTest, TransformAndObjectPseudoComponents) {
  ok(R"({"cmd":"load","scene":0})");
  addScoreboard();
  ok(R"({"cmd":"set","object":"rack","component":"Transform","field":"position","value":[0,2,150]})");
  ok(R"({"cmd":"set","object":"rack","component":"Transform","field":"eulerAngles","value":[0,90,0]})");
  // Read from the child, so the rack's turn has to be inherited: 90 degrees about the y axis
  // swings forward from +z to +x, making its x part 1.
  const Value forward =
      ok(R"({"cmd":"get","object":"rack/Life1","component":"Transform","field":"forward"})")["value"];
  EXPECT_NEAR(forward[0].get<double>(), 1.0, 1e-5);
  // Life1 was never moved from its parent's origin, so its world position is the rack's and z is
  // 150.
  const Value pos =
      ok(R"({"cmd":"get","object":"rack/Life1","component":"Transform","field":"position"})")["value"];
  EXPECT_NEAR(pos[2].get<double>(), 150.0, 1e-4);

  ok(R"({"cmd":"set","object":"rack/Life1","component":"Object","field":"active","value":false})");
  ok(R"({"cmd":"set","object":"rack","component":"Object","field":"tag","value":"Lives"})");
  error(R"({"cmd":"set","object":"rack","component":"Object","field":"layer","value":32})");
  const Value life1 = ok(R"({"cmd":"object","object":"rack/Life1"})");
  EXPECT_EQ(life1["active"], false);
  EXPECT_EQ(life1["activeInHierarchy"], false);
  const Value lives = ok(R"({"cmd":"object","object":"rack"})");
  EXPECT_EQ(lives["tag"], "Lives");
  // Children are listed in the order they were made, and Life1 is among them although it was
  // switched off above.
  EXPECT_EQ(lives["children"], Value::parse(R"(["Life0","Life1"])"));
  EXPECT_EQ(ok(R"({"cmd":"object","object":"Board"})")["components"], Value::parse(R"(["Scoreboard"])"));

  // The search by tag finds inactive objects too, so both lives are still counted. The rack's new
  // tag "Lives" is a different tag and does not match.
  const Value found = ok(R"({"cmd":"find","tag":"Life"})")["objects"];
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1]["name"], "Life1");
  EXPECT_EQ(ok(R"({"cmd":"find","component":"Scoreboard"})")["objects"].size(), 1u);
  EXPECT_EQ(ok(R"({"cmd":"find","name":"Life0"})")["objects"].size(), 1u);
}

TEST_F(DriverTest, MalformedLinesAreAnsweredAndTheDriverGoesOn) {
  // In order: text that is not JSON, JSON that is no object, no command, an unknown command, a
  // missing and an unknown scene, a negative frame count, a zero dt, "app" with nothing to change,
  // and a byte that is not valid UTF-8. The last is an ordinary literal because a raw string would
  // keep the escape as text.
  for (const char* line : {"not json", "[1,2]", R"({"no":"cmd"})", R"({"cmd":"fly"})", R"({"cmd":"load"})",
                           R"({"cmd":"load","scene":9})", R"({"cmd":"step","frames":-1})",
                           R"({"cmd":"step","dt":0})", R"({"cmd":"app"})", "{\"cmd\":\"load\",\"scene\":\xff}"}) {
    const Value answer = send(line);
    EXPECT_FALSE(answer["ok"].get<bool>()) << line;
    EXPECT_FALSE(answer["error"].get<std::string>().empty()) << line;
  }
  EXPECT_TRUE(ok(R"({"cmd":"time"})")["ok"].get<bool>());
}

TEST_F(DriverTest, TouchesAndTheBackKeyReachTheNextSteppedFrame) {
  ok(R"({"cmd":"load","scene":0})");
  auto& reader = game.world().createObject("reader").add<TouchReader>();
  ok(R"({"cmd":"touch","phase":"began","id":3,"at":[100,50]})");
  ok(R"({"cmd":"back"})");
  EXPECT_TRUE(reader.seen.empty());  // nothing is applied until a frame is stepped
  ok(R"({"cmd":"step","frames":1})");
  ok(R"({"cmd":"touch","phase":"moved","id":3,"at":[120,60]})");
  ok(R"({"cmd":"step","frames":1})");
  ok(R"({"cmd":"touch","phase":"ended","id":3,"at":[120,60]})");
  // Two frames are stepped but "ended" is logged once: a finished touch is gone from the frame
  // after it.
  ok(R"({"cmd":"step","frames":2})");
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"began 3 100 50", "back", "moved 3 120 60", "ended 3 120 60"}));

  // An unknown phase, no position, a position with one coordinate, and one that is not a number.
  for (const char* bad : {R"({"cmd":"touch","phase":"hover","at":[1,1]})", R"({"cmd":"touch","phase":"began"})",
                          R"({"cmd":"touch","phase":"began","at":[1]})", R"({"cmd":"touch","phase":"began","at":["a",2]})"})
    error(bad);
}

TEST_F(DriverTest, TapsGoThroughTheInterfacesHitTest) {
  ok(R"({"cmd":"load","scene":0})");
  World& w = game.world();
  SceneObject& canvas = w.createObject("hud");
  canvas.add<Canvas>();
  canvas.add<RectTransform>();
  SceneObject& fire = canvas.createChild("fireControl");
  fire.add<RectTransform>().pin({1, 0}, {-150, 150}, {160, 160});
  fire.add<Image>();  // what the finger lands on
  int fired = 0;
  Button& button = fire.add<Button>();
  button.onClick.add([&] { ++fired; });
  // The loading canvas of the start covers everything until the startup interstitial gives up.
  ok(R"({"cmd":"ads","settle":")" + std::string(build::launchAdUnitId) + R"(","result":"failed"})");
  ok(R"({"cmd":"step","frames":1})");

  const Value first = ok(R"({"cmd":"tap","object":"fireControl"})");
  EXPECT_TRUE(first["clicked"].get<bool>());
  EXPECT_EQ(fired, 1);
  // One frame from the explicit step above and one from the tap make 2.
  EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"].get<int>(), 2);  // the tap stepped one frame

  // A disabled button still lets the tap succeed as a command, only with "clicked" false. An
  // inactive object cannot be tapped at all, and the error names it.
  button.setEnabled(false);
  EXPECT_FALSE(ok(R"({"cmd":"tap","object":"fireControl"})")["clicked"].get<bool>());
  fire.setActive(false);
  EXPECT_NE(error(R"({"cmd":"tap","object":"fireControl"})").find("fireControl"), std::string::npos);
  EXPECT_EQ(fired, 1);
}

// The pause is held until a frame is stepped: the pending write is still counted right after the
// command and gone after the step.
TEST_F(DriverTest, ApplicationNotificationsArriveWithTheNextStep) {
  ok(R"({"cmd":"load","scene":0})");
  ok(R"({"cmd":"prefs","key":"SC","value":1})");
  ASSERT_EQ(game.prefs().pendingWrites(), 1);
  ok(R"({"cmd":"app","paused":true})");
  EXPECT_EQ(game.prefs().pendingWrites(), 1);
  ok(R"({"cmd":"step","frames":1})");
  EXPECT_EQ(game.prefs().pendingWrites(), 0);  // a pause makes pending writes durable
  ok(R"({"cmd":"app","focus":false})");
  ok(R"({"cmd":"quit"})");
  // Quitting is only noted here; whoever feeds the driver its lines has to ask for it and stop.
  EXPECT_TRUE(driver.quitRequested());
}

}  // namespace
}  // namespace ds::app
