// What the game asks of the device it runs on beyond the frame: keep the screen on, and end the
// application's process.
#pragma once

#include "platform/core/World.h"

namespace ds {

class ApplicationServices : public WorldSystem {
 public:
  // The display never dims or sleeps for the rest of the run.
  virtual void keepScreenOn() = 0;
  // Ends the application's own process. Whatever the settings store holds is made durable first,
  // so nothing the player did is lost. An implementation that cannot end the process (tests, the
  // driver) records the request and returns.
  virtual void terminateProcess() = 0;
};

// For tests, the driver and headless runs: records every request and ends nothing.
class RecordingApplicationServices final : public ApplicationServices {
 public:
  explicit RecordingApplicationServices(World& world) : world_(world) {}
  void keepScreenOn() override { screenKeptOn_ = true; }
  void terminateProcess() override {
    world_.flushPersistentState();
    ++terminations_;
  }
  bool screenKeptOn() const { return screenKeptOn_; }
  int terminations() const { return terminations_; }

 private:
  World& world_;
  bool screenKeptOn_ = false;
  int terminations_ = 0;
};

}  // namespace ds
