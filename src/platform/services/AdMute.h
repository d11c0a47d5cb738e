// The advertising network's application mute switch: the menu's sound toggle tells the network
// whether the game is muted, so that its ads play silent with it.
//
// The ads layer takes this switch over with its own implementation; until then the recording one
// is plugged in everywhere, and the driver reads what it was told.
#pragma once

#include <optional>

#include "platform/core/World.h"

namespace ds {

class AdMuteSwitch : public WorldSystem {
 public:
  // Tells the network that the application's sound is off (true) or on (false).
  virtual void setApplicationMuted(bool muted) = 0;
};

// Keeps what it was told: the last state and how many times.
class RecordingAdMuteSwitch final : public AdMuteSwitch {
 public:
  void setApplicationMuted(bool muted) override {
    last_ = muted;
    ++calls_;
  }
  std::optional<bool> muted() const { return last_; }  // empty until told once
  int calls() const { return calls_; }

 private:
  std::optional<bool> last_;
  int calls_ = 0;
};

}  // namespace ds
