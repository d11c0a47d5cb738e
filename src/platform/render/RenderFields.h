// Field helpers shared by the render components' visitors.
#pragma once

#include "platform/core/Component.h"

namespace ds::render {

// Lists a component's enabled switch as the field "enabled".
void visitEnabled(FieldVisitor& v, Component& component);

}  // namespace ds::render
