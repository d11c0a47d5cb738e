// The options panel on the pause panel of both game scenes: it opens over the pause panel and
// closes back to it (Done or Back), its controls step the options, which are stored at once and
// reach the look and the sound; a seeded round plays the same whether the options were never
// touched or were stored at their defaults.
#include <cmath>
#include <filesystem>
#include <string>

#include "scenes/SceneSession.h"

namespace ds::test {
namespace {

class OptionsPanel : public SceneSession {
 protected:
  void openOptions() {
    tap("pauseButton");
    ASSERT_TRUE(shown("pausePanel"));
    tap("optionsButton");
  }
  int option(const std::string& name) {
    return ok(R"({"cmd":"options"})")["options"][name]["value"].get<int>();
  }
  std::string valueText(const std::string& row) { return text(row + "Row/Value"); }
};

TEST_F(OptionsPanel, OpensOverThePausePanelInBothModesAndClosesBackToIt) {
  for (const bool hunt : {true, false}) {
    SCOPED_TRACE(hunt ? "Hunt" : "Survive");
    hunt ? startHunt() : startSurvive();
    step(5);
    openOptions();
    EXPECT_TRUE(shown("optionsPanel"));
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_EQ(text("optionsPanel/Card/lookSensitivityRow/Value"), "100%");
    EXPECT_EQ(text("optionsPanel/Card/invertLookRow/invertLookSwitch/Value"), "Off");
    tap("optionsDoneButton");
    EXPECT_FALSE(shown("optionsPanel"));
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_EQ(timeScale(), 0.0);  // still paused

    // Back from the options returns to the pause panel too, still paused.
    tap("optionsButton");
    ok(R"({"cmd":"back"})");
    step(1);
    EXPECT_FALSE(shown("optionsPanel"));
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_EQ(timeScale(), 0.0);
  }
}

TEST_F(OptionsPanel, TheMenuOpensThemTooAndBackFromThemReturnsToTheMenuNotItsExitPanel) {
  ok(R"({"cmd":"load","scene":0})");
  skipStartupAd();
  step(5);
  tap("optionsButton");
  EXPECT_TRUE(shown("optionsPanel"));
  EXPECT_FALSE(shown("titleBubbles"));
  tap("volumeDown");
  EXPECT_EQ(option("volume"), 90);
  ok(R"({"cmd":"back"})");
  step(1);
  EXPECT_FALSE(shown("optionsPanel"));
  EXPECT_TRUE(shown("titleBubbles"));
  EXPECT_FALSE(shown("exitPanel"));
  ok(R"({"cmd":"back"})");  // from the bare menu Back asks about leaving, as before
  step(1);
  EXPECT_TRUE(shown("exitPanel"));
}

TEST_F(OptionsPanel, ItsControlsStepTheOptionsStoreThemAndReachTheLookAndTheSound) {
  startHunt();
  step(5);
  const double baseX = get("Player", "FPSController", "sensitivityX").get<double>();
  const double baseY = get("Player", "FPSController", "sensitivityY").get<double>();
  ASSERT_EQ(baseX, 15.0);
  openOptions();
  tap("lookSensitivityUp");
  tap("lookSensitivityUp");
  tap("invertLookSwitch");
  tap("volumeDown");
  EXPECT_EQ(text("optionsPanel/Card/lookSensitivityRow/Value"), "150%");
  EXPECT_EQ(text("optionsPanel/Card/volumeRow/Value"), "90%");
  EXPECT_EQ(option("lookSensitivity"), 150);
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"options/look-sensitivity"})")["value"], 150);
  EXPECT_EQ(ok(R"({"cmd":"prefs","key":"options/invert-look"})")["value"], 1);
  step(1);
  EXPECT_DOUBLE_EQ(get("Player", "FPSController", "sensitivityX").get<double>(), baseX * 1.5);
  EXPECT_DOUBLE_EQ(get("Player", "FPSController", "sensitivityY").get<double>(), -baseY * 1.5);
  EXPECT_NEAR(get("Player", "AudioListener", "volume").get<double>(), 0.9, 1e-6);

  // A new game scene starts with the options as they were left.
  startSurvive();
  step(2);
  EXPECT_DOUBLE_EQ(get("Player", "FPSController", "sensitivityX").get<double>(), baseX * 1.5);
}

// A game of its own on a given data folder, seeded as every session is.
struct Play {
  explicit Play(const std::filesystem::path& dir) : game(options(dir)), driver(game) {}
  static app::Options options(const std::filesystem::path& dir) {
    app::Options o;
    o.dataDir = dir;
    o.seed = 7;
    o.driver = true;
    return o;
  }
  Value ok(const Value& command) {
    Value answer = Value::parse(driver.handle(command.dump()));
    EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
    return answer;
  }
  Value get(const char* object, const char* component, const char* field) {
    return ok({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
  }
  void tap(const std::string& name) { ok({{"cmd", "tap"}, {"object", name}}); }
  void step(int frames) { ok({{"cmd", "step"}, {"frames", frames}}); }
  void startHunt() {
    ok({{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
    ok({{"cmd", "prefs"}, {"key", "SurviveKey"}, {"value", 0}});
    ok({{"cmd", "load"}, {"scene", 1}});
  }
  app::Game game;
  app::Driver driver;
};

// Where the round below ended in the game before it had options, with the same seed.
constexpr const char* kGoldenRound = R"({"score": 0, "totalLifes": 0, "killedCount": 0, "gameOver": false, "rotationX": -5.994141101837158, "rotationY": 39.747806549072266, "sharks": [[-26.470680236816406, 39.7062873840332, 165.44448852539063], [-92.85269165039063, 30.950897216796875, 162.49267578125], [-60.17478942871094, 47.28012466430664, 154.73597717285156], [149.80291748046875, 69.90802001953125, 189.75033569335938]], "frame": 486})";

// A scripted round: drags that turn the view, three shots that miss, and the time between for the
// sharks to swim; answers where it ended (on the revive offer).
Value playRound(Play& r) {
  r.startHunt();
  r.step(30);
  for (int i = 0; i < 3; ++i) {
    r.ok({{"cmd", "touch"}, {"phase", "began"}, {"id", 3}, {"at", {640, 360}}});
    r.step(1);
    for (int j = 1; j <= 10; ++j) {
      r.ok({{"cmd", "touch"}, {"phase", "moved"}, {"id", 3}, {"at", {640 + j * 8 * (i % 2 ? 1 : -1), 360 + j * 3}}});
      r.step(1);
    }
    r.ok({{"cmd", "touch"}, {"phase", "ended"}, {"id", 3}, {"at", {640, 360}}});
    r.step(20);
    r.tap("fireButton");
    r.step(120);
  }
  Value end;
  for (const char* f : {"score", "totalLifes", "killedCount", "gameOver"}) end[f] = r.get("GameUI", "GameUI", f);
  for (const char* f : {"rotationX", "rotationY"}) end[f] = r.get("Player", "FPSController", f);
  end["sharks"] = Value::array();
  const Value found = r.ok({{"cmd", "find"}, {"tag", "Shark"}});
  for (const Value& shark : found["objects"]) end["sharks"].push_back(shark["position"]);
  end["frame"] = r.ok({{"cmd", "time"}})["frame"];
  return end;
}

// The same seed plays the same round with no options stored and with every option stored at its
// default (each of the panel's controls pressed there and back), to the last shark's position;
// and that round ends where the game without any options ended it.
TEST(OptionsReplay, ASeededRoundIsTheSameWithTheOptionsUntouchedOrStoredAtTheirDefaults) {
  TempDir fresh, stored;
  Value untouched;
  {
    Play r(fresh.path());
    untouched = playRound(r);
  }
  {
    Play r(stored.path());
    r.startHunt();
    r.step(2);
    r.tap("pauseButton");
    r.tap("optionsButton");
    for (const char* row : {"lookSensitivity", "volume", "renderScale"}) {
      r.tap(std::string(row) + "Up");
      r.tap(std::string(row) + "Down");
    }
    for (int i = 0; i < 2; ++i) {
      r.tap("invertLookSwitch");
      r.tap("fullscreenSwitch");
    }
    for (const char* key : {"options/look-sensitivity", "options/invert-look", "options/volume", "options/fullscreen",
                            "options/render-scale"})
      ASSERT_TRUE(r.ok({{"cmd", "prefs"}, {"key", key}})["present"].get<bool>()) << key;
  }
  Play replay(stored.path());
  const Value defaults = playRound(replay);
  EXPECT_EQ(untouched, defaults) << untouched.dump() << "\n" << defaults.dump();

  // Where the game ended this round before it had options (recorded from that build).
  const Value kGolden = Value::parse(kGoldenRound);
  EXPECT_EQ(untouched["frame"], kGolden["frame"]);
  for (const char* f : {"score", "totalLifes", "killedCount", "gameOver"}) EXPECT_EQ(untouched[f], kGolden[f]) << f;
  for (const char* f : {"rotationX", "rotationY"})
    EXPECT_NEAR(untouched[f].get<double>(), kGolden[f].get<double>(), 1e-3) << f;
  ASSERT_EQ(untouched["sharks"].size(), kGolden["sharks"].size());
  for (size_t i = 0; i < kGolden["sharks"].size(); ++i)
    for (size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(untouched["sharks"][i][k].get<double>(), kGolden["sharks"][i][k].get<double>(), 1e-2) << i;
}

}  // namespace
}  // namespace ds::test
