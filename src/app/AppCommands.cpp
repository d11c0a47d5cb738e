/*
 * Two handlers registered with the driver look up the game's world afresh on each call and answer
 * with a Value object. A refused request leaves through CommandError, thrown before any option is
 * touched. Reading and setting options share one answer, built by walking the option table.
 */
#include "app/AppCommands.h"

#include "app/Driver.h"
#include "app/Game.h"
#include "frontend/GameOptions.h"
#include "platform/media/DiskJobs.h"
#include "scenes/Assets.h"

namespace ds::app {

namespace {

Value describe(const GameOptions& options) {
  Value all = Value::object();
  for (const OptionRange& s : optionRanges()) {
    const int value = options.get(s.option);
    all[std::string(s.name)] = {{"value", value},
                                {"text", optionText(s.option, value)},
                                {"default", s.defaultValue},
                                {"key", std::string(s.key)},
                                {"overridden", options.overridden(s.option)}};
  }
  return all;
}

}  // namespace

void addAppCommands(Driver& driver) {
  driver.add("options", [&driver](const Value& c) {
    GameOptions* options = GameOptions::of(driver.game().world());
    if (!options) throw CommandError("this run has no options");
    if (c.contains("set")) {
      const Value& changes = c["set"];
      if (!changes.is_object()) throw CommandError("\"set\" is an object of option names and whole numbers");
      // Checks the whole request before the loop below stores anything, so one unknown name or a
      // value like 1.5 leaves every option as it was. That loop relies on this when it
      // dereferences findOption's result.
      for (const auto& [name, value] : changes.items())
        if (!findOption(name)) throw CommandError("no option \"" + name + "\"");
        else if (!value.is_number_integer()) throw CommandError("option \"" + name + "\" takes a whole number");
      for (const auto& [name, value] : changes.items()) options->set(findOption(name)->option, value.get<int>());
    }
    // Described after the changes, so the answer shows what the options now hold.
    return Value{{"options", describe(*options)}};
  });

  driver.add("paths", [&driver](const Value&) {
    // A world without a DiskJobs system reports 0 pending.
    const DiskJobs* disk = driver.game().world().system<DiskJobs>();
    return Value{{"dataDir", driver.game().options().dataDir.string()},
                 {"assets", scenes::assetDir().string()},
                 {"diskPending", disk ? disk->pending() : 0}};
  });
}

}  // namespace ds::app
