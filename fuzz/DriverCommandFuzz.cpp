// The driver's command lines: each input is one or more lines handed to a live game's driver,
// which must answer every one with one JSON object carrying "ok".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Driver.h"
#include "app/Game.h"

namespace {

ds::app::Game* game = nullptr;
ds::app::Driver* driver = nullptr;

// Steps of many frames are valid and merely slow: the fuzzer skips them to keep its pace. Commands
// that give reachability back to the machine are skipped too, so that nothing leaves it.
bool skipped(std::string_view line) {
  const nlohmann::json c = nlohmann::json::parse(line, nullptr, false);
  if (!c.is_object() || !c.contains("cmd")) return false;
  if (c["cmd"] == "net") return true;
  if (c["cmd"] != "step") return false;
  const auto big = [&](const char* key, double limit) {
    return c.contains(key) && c[key].is_number() && c[key].get<double>() > limit;
  };
  return big("frames", 20) || big("seconds", 0.3) || (c.contains("seconds") && big("dt", 0) && !big("dt", 0.02));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  char folder[] = "/tmp/ds-fuzz-driver-XXXXXX";
  if (!mkdtemp(folder)) __builtin_trap();
  ds::app::Options options;
  options.driver = true;
  options.dataDir = folder;
  game = new ds::app::Game(options);
  game->net().setReachableOverride(false);  // nothing leaves the machine
  game->log().setSink([](ds::LogLevel, std::string_view) {});
  driver = new ds::app::Driver(*game);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string_view line(input.data() + start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos || skipped(line)) continue;
    const nlohmann::json answer = nlohmann::json::parse(driver->handle(line), nullptr, false);
    if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) __builtin_trap();
    if (answer["ok"] == false && !answer.contains("error")) __builtin_trap();
  }
  return 0;
}
