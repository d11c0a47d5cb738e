// The camera that follows a bullet in slow motion. For now the game state only refers to it.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class AS_ActionCamera : public Component {
  DS_COMPONENT(AS_ActionCamera)
};

}  // namespace ds
