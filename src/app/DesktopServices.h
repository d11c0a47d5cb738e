// The desktop's side of what the game asks of the device: the screen saver held off.
#pragma once

#include "platform/services/Application.h"

namespace ds::app {

class DesktopApplicationServices final : public ApplicationServices {
 public:
  using ApplicationServices::ApplicationServices;
  void keepScreenOn() override;
};

}  // namespace ds::app
