// What the game asks of the device it runs on beyond the frame: keep the screen on, and end the
// application.
#pragma once

#include "platform/core/World.h"

namespace ds {

class ApplicationServices : public WorldSystem {
 public:
  explicit ApplicationServices(World& world) : world_(world) {}
  // The display never dims or sleeps for the rest of the run.
  virtual void keepScreenOn() = 0;
  // Ends the application: whatever the settings store holds is made durable first, then the run
  // ends the normal way (the frame loop stops, the program returns and cleans up). The process is
  // never cut short, so nothing the player did is lost.
  void exitApplication() {
    world_.flushPersistentState();
    ++exits_;
    world_.requestQuit();
  }
  int exits() const { return exits_; }

 private:
  World& world_;
  int exits_ = 0;
};

// For tests, the driver and headless runs: records what was asked.
class RecordingApplicationServices final : public ApplicationServices {
 public:
  using ApplicationServices::ApplicationServices;
  void keepScreenOn() override { screenKeptOn_ = true; }
  bool screenKeptOn() const { return screenKeptOn_; }

 private:
  bool screenKeptOn_ = false;
};

}  // namespace ds
