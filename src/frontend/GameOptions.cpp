/*
 * Keeps the player's options as whole numbers, each described by a row of one table. A read takes
 * the run's override first, then the settings store, or memory when there is no store, and falls
 * back to the default. Writes are clamped and raise a revision number, by which onEvents notices
 * that the volume has to be handed to the audio system again.
 */
#include "frontend/GameOptions.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/prefs/SettingsStore.h"

namespace ds {

namespace {

// Defaults are the game without options: the look as the touch controls give it, the view the
// right way up, full loudness, a window, and the renderer's own choice of the 3D view's size.
constexpr std::array<OptionRange, 5> kRanges{{
    {Option::LookSensitivity, "lookSensitivity", "options/look-sensitivity", 100, 25, 300, 25},
    {Option::InvertLook, "invertLook", "options/invert-look", 0, 0, 1, 1},
    {Option::Volume, "volume", "options/volume", 100, 0, 100, 10},
    {Option::Fullscreen, "fullscreen", "options/fullscreen", 0, 0, 1, 1},
    {Option::RenderScale, "renderScale", "options/render-scale", 0, 25, 100, 25},
}};

// A 0 to 1 range is what marks an option as On/Off; the text and the stepping both depend on it.
bool isSwitch(const OptionRange& s) { return s.minimum == 0 && s.maximum == 1; }

// The render scale's Auto (0) sits below its range.
bool inRange(const OptionRange& s, int value) {
  if (s.option == Option::RenderScale && value == 0) return true;
  return value >= s.minimum && value <= s.maximum;
}

int clampTo(const OptionRange& s, int value) {
  // Tested first because a plain clamp would turn the render scale's 0 into 25. A scale of 10 does
  // become 25.
  if (inRange(s, value)) return value;
  return std::clamp(value, s.minimum, s.maximum);
}

}  // namespace

const std::array<OptionRange, 5>& optionRanges() { return kRanges; }

// The option's enum value is the index, so the table's rows must stand in enum order.
const OptionRange& optionRange(Option option) { return kRanges[static_cast<size_t>(option)]; }

const OptionRange* findOption(std::string_view name) {
  for (const OptionRange& s : kRanges)
    if (s.name == name) return &s;
  return nullptr;
}

std::string optionText(Option option, int value) {
  const OptionRange& s = optionRange(option);
  if (isSwitch(s)) return value ? "On" : "Off";
  if (option == Option::RenderScale && value == 0) return "Auto";
  return std::to_string(value) + "%";
}

int stepOption(Option option, int value, int direction) {
  const OptionRange& s = optionRange(option);
  // A switch flips whichever direction is asked for.
  if (isSwitch(s)) return value ? 0 : 1;
  value = clampTo(s, value);
  // The 3D view's scale: Auto comes before the smallest share.
  if (option == Option::RenderScale) {
    // Stepping down from Auto stays at Auto; stepping up goes to 25.
    if (value == 0) return direction > 0 ? s.minimum : 0;
    if (value == s.minimum && direction < 0) return 0;
  }
  // Ends stop rather than wrap: a volume of 95 steps up to 105 and is held at 100.
  return std::clamp(value + (direction > 0 ? s.step : -s.step), s.minimum, s.maximum);
}

GameOptions::GameOptions(SettingsStore* store, Log* log) : store_(store), log_(log) {}

int GameOptions::get(Option option) const {
  const Slot& own = slot(option);
  const OptionRange& s = optionRange(option);
  if (own.overridden) return own.override;
  if (!store_) return own.memory ? own.value : s.defaultValue;
  if (!store_->hasKey(s.key)) return s.defaultValue;
  const int stored = store_->getInt(s.key);
  // A stored value outside the range is replaced by the default, not clamped: a look sensitivity
  // of 400 reads as 100, not 300.
  if (inRange(s, stored)) return stored;
  // One warning per option, since reads may repeat often.
  bool& warned = warned_[static_cast<size_t>(option)];
  if (!warned && log_)
    log_->engine("options: " + std::string(s.key) + " holds " + std::to_string(stored) + ", outside " +
                 std::to_string(s.minimum) + " to " + std::to_string(s.maximum) + "; using " +
                 std::to_string(s.defaultValue));
  warned = true;
  return s.defaultValue;
}

void GameOptions::set(Option option, int value) {
  const OptionRange& s = optionRange(option);
  value = clampTo(s, value);
  Slot& own = slot(option);
  // An explicit choice ends the run's override, which would otherwise hide the new value from get.
  own.overridden = false;
  if (store_) {
    store_->setInt(s.key, value);
  } else {
    own.memory = true;
    own.value = value;
  }
  ++revision_;
}

void GameOptions::overrideForRun(Option option, int value) {
  Slot& own = slot(option);
  own.overridden = true;
  // Kept in the slot only; the store is not written, so the saved value survives the run.
  own.override = clampTo(optionRange(option), value);
  ++revision_;
}

bool GameOptions::overridden(Option option) const { return slot(option).overridden; }

void GameOptions::onEvents(World& world) {
  // The revision covers all options, so a change to another one also sets the volume again, to the
  // same value.
  if (appliedVolume_ == revision_) return;
  appliedVolume_ = revision_;
  if (AudioSystem* audio = AudioSystem::of(world)) audio->setVolume(volume());
}

}  // namespace ds
