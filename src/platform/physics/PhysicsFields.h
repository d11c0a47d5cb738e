// Field helpers shared by the physics components' visitors.
#pragma once

#include "platform/core/Component.h"

namespace ds::physics {

// Lists a component's enabled switch as the field "enabled".
void visitEnabled(FieldVisitor& v, Component& component);

}  // namespace ds::physics
