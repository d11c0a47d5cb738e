// A fresh world per test: three empty scenes (0 menu, 1 hunt, 2 survive), a log that collects
// its lines, programmer errors turned into test failures, and every instance slot reset after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ds::test {

inline SceneCatalog threeEmptyScenes() {
  SceneCatalog catalog;
  catalog.add("Menu", nullptr);
  catalog.add("Hunt", nullptr);
  catalog.add("Survive", nullptr);
  return catalog;
}

class WorldTest : public ::testing::Test {
 protected:
  explicit WorldTest(SceneCatalog catalog = threeEmptyScenes())
      : log([this](LogLevel, std::string_view line) { lines.emplace_back(line); }),
        world(std::move(catalog), 7, &log) {
    previous = setAssertHandler([](std::string_view message, const char* file, int line) {
      ADD_FAILURE_AT(file, line) << message;
    });
  }
  ~WorldTest() override { setAssertHandler(previous); }

  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }

  std::vector<std::string> lines;
  Log log;
  World world;
  AssertHandler previous;
};

}  // namespace ds::test
