// A driver session on a game scene, in-process: the game on a fresh data folder, seeded, with the
// driver's commands as JSON lines, as a script outside the game would send them.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "BuildConfig.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "support/TempDir.h"

namespace ds::test {

class SceneSession : public ::testing::Test {
 protected:
  SceneSession() : game(options()), driver(game) {}

  app::Options options() {
    app::Options o;
    o.dataDir = dir.path();
    o.seed = 7;
    o.driver = true;
    return o;
  }

  Value send(const std::string& line) { return Value::parse(driver.handle(line)); }
  Value ok(const std::string& line) {
    Value answer = send(line);
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  Value ok(const char* line) { return ok(std::string(line)); }
  Value ok(const Value& command) { return ok(command.dump()); }

  // Stores what the menu's Hunt or Survive control leaves behind, then loads that scene.
  void startHunt() {
    ok(R"({"cmd":"prefs","key":"HuntKey","value":1})");
    ok(R"({"cmd":"prefs","key":"SurviveKey","value":0})");
    ok(R"({"cmd":"load","scene":1})");
  }
  void startSurvive() {
    ok(R"({"cmd":"prefs","key":"HuntKey","value":0})");
    ok(R"({"cmd":"prefs","key":"SurviveKey","value":1})");
    ok(R"({"cmd":"load","scene":2})");
  }

  // The player waits out the startup interstitial: it fails to load, and the loading canvas over
  // the menu goes with the next frame.
  void skipStartupAd() {
    ok(Value{{"cmd", "ads"}, {"settle", build::launchAdUnitId}, {"result", "failed"}, {"message", "no fill"}});
    step(1);
  }

  Value get(const std::string& object, const std::string& component, const std::string& field) {
    return ok(Value{{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
  }
  Value call(const std::string& object, const std::string& component, const std::string& method,
                  Value args = Value::array()) {
    return ok(Value{{"cmd", "call"}, {"object", object}, {"component", component}, {"method", method},
                         {"args", std::move(args)}});
  }
  Value object(const std::string& name) { return ok(Value{{"cmd", "object"}, {"object", name}}); }
  bool shown(const std::string& name) { return object(name)["activeInHierarchy"].get<bool>(); }
  std::string text(const std::string& name) { return object(name).value("text", ""); }
  Value tap(const std::string& name) { return ok(Value{{"cmd", "tap"}, {"object", name}}); }
  void step(int frames) { ok(Value{{"cmd", "step"}, {"frames", frames}}); }
  void stepSeconds(double seconds) { ok(Value{{"cmd", "step"}, {"seconds", seconds}}); }
  double timeScale() { return ok(R"({"cmd":"time"})")["timeScale"].get<double>(); }

  TempDir dir;
  app::Game game;
  app::Driver driver;
};

}  // namespace ds::test
