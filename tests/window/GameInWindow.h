// The game in its real window on this process's own Xvfb, driven through the driver's commands,
// which pump the window's events before every frame as play does. A fresh data folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>  // Required for: std::getenv()
#include <memory>
#include <string>

#include "BuildConfig.h"
#include "app/Desktop.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "support/TempDir.h"
#include "window/Xvfb.h"

namespace ds::test {

class GameInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Xvfb& x = Xvfb::shared();
    ASSERT_TRUE(x.use()) << "no X server for the window: " << x.error();
    app::Options o;
    o.dataDir = dir.path();
    o.seed = 3;
    o.driver = true;
    o.window = true;
    std::string error;
    desktop = app::Desktop::open(o, error);
    ASSERT_TRUE(desktop) << error;
    game = std::make_unique<app::Game>(o);
    driver = std::make_unique<app::Driver>(*game);
    ASSERT_TRUE(desktop->attach(*game, error)) << error;
    desktop->addDriverCommands(*driver);
  }

  Value ok(const Value& command) {
    Value answer = Value::parse(driver->handle(command.dump()));
    EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
    return answer;
  }
  void step(int frames) { ok({{"cmd", "step"}, {"frames", frames}}); }
  // The menu opens under the startup ad's loading canvas; the ad fails to load, and the canvas goes.
  void skipStartupAd() {
    ok({{"cmd", "ads"}, {"settle", build::launchAdUnitId}, {"result", "failed"}, {"message", "no fill"}});
    step(1);
  }
  Value get(const char* object, const char* component, const char* field) {
    return ok({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
  }
  // With DS_WINDOW_SHOTS set, keeps the window's last frame there as `name`.png to look at.
  void keepPicture(const std::string& name) {
    const char* folder = std::getenv("DS_WINDOW_SHOTS");
    if (folder && *folder) ok({{"cmd", "screenshot"}, {"path", std::string(folder) + "/" + name + ".png"}});
  }
  std::string text(const std::string& name) {
    return ok({{"cmd", "object"}, {"object", name}}).value("text", std::string());
  }
  bool shown(const char* name) { return ok({{"cmd", "object"}, {"object", name}})["activeInHierarchy"].get<bool>(); }

  TempDir dir;
  std::unique_ptr<app::Desktop> desktop;
  std::unique_ptr<app::Game> game;
  std::unique_ptr<app::Driver> driver;
};

}  // namespace ds::test
