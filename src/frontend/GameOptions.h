// The player's options: look sensitivity, inverted vertical look, sound volume, fullscreen and the
// 3D view's scale. They are kept in the settings store under keys of their own ("options/..."),
// which no game key looks like, as whole numbers; a missing key is the option's default, and
// every default is the game as it plays without options, so a player who changes nothing plays
// exactly that game. The command line may override an option for one run without storing it; a
// change the player makes afterwards replaces the override and is stored.
//
// One per world, added by the app; the window, the look and the options panel read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/World.h"

namespace ds {

class SettingsStore;

enum class Option { LookSensitivity, InvertLook, Volume, Fullscreen, RenderScale };

struct OptionRange {
  Option option;
  std::string_view name;  // the driver's and the panel's name for it
  std::string_view key;   // its settings key
  int defaultValue;
  int minimum;
  int maximum;
  int step;               // one press of the panel's - or + (a switch steps by 1 and wraps)
};

// Every option, in the panel's order.
const std::array<OptionRange, 5>& optionRanges();
const OptionRange& optionRange(Option option);
// The option called `name`, or nullptr.
const OptionRange* findOption(std::string_view name);
// How the panel shows a value: "100%", "On", "Auto".
std::string optionText(Option option, int value);
// The value one step up (+1) or down (-1) from `value`, within the option's range; a switch
// flips. The 3D view's scale has Auto (0) just below its smallest share.
int stepOption(Option option, int value, int direction);

class GameOptions final : public WorldSystem {
 public:
  // Reads and writes `store`; without one (a test world) the options live in memory.
  explicit GameOptions(SettingsStore* store, Log* log = nullptr);

  static GameOptions* of(World& world) { return world.system<GameOptions>(); }

  // The run's override when there is one, else the stored value, else the default. A stored value
  // outside the option's range is reported once and reads as the default.
  int get(Option option) const;
  // Clamps to the range, stores it and drops the run's override.
  void set(Option option, int value);
  // For this run only (the command line): nothing is stored.
  void overrideForRun(Option option, int value);
  bool overridden(Option option) const;
  // Grows by one with every change, so that those who apply an option do so again only then.
  uint64_t revision() const { return revision_; }

  // What the values mean to the game.
  float lookScale() const { return static_cast<float>(get(Option::LookSensitivity)) / 100.0f; }
  bool invertLook() const { return get(Option::InvertLook) != 0; }
  float volume() const { return static_cast<float>(get(Option::Volume)) / 100.0f; }
  // The 3D view's share of the window, 0 when the renderer chooses.
  float renderScale() const { return static_cast<float>(get(Option::RenderScale)) / 100.0f; }

  // Sets the game's loudness from the volume option whenever it changed.
  void onEvents(World& world) override;

 private:
  struct Slot {
    bool overridden = false;
    int override = 0;
    bool memory = false;  // without a store
    int value = 0;
  };
  const Slot& slot(Option option) const { return slots_[static_cast<size_t>(option)]; }
  Slot& slot(Option option) { return slots_[static_cast<size_t>(option)]; }

  SettingsStore* store_;
  Log* log_;
  std::array<Slot, 5> slots_{};
  mutable std::array<bool, 5> warned_{};
  uint64_t revision_ = 1;
  uint64_t appliedVolume_ = 0;
};

}  // namespace ds
