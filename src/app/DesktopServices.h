// The desktop's side of what the game asks of the device: the screen saver held off, and the
// application's process ended after the settings are made durable.
#pragma once

#include "platform/services/Application.h"

namespace ds::app {

class DesktopApplicationServices final : public ApplicationServices {
 public:
  explicit DesktopApplicationServices(World& world) : world_(world) {}
  void keepScreenOn() override;
  void terminateProcess() override;

 private:
  World& world_;
};

}  // namespace ds::app
