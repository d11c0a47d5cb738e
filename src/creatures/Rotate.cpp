/*
 * Scales the turn by the frame's time, so the spin rate does not depend on the frame rate.
 */
#include "creatures/Rotate.h"

#include "platform/core/World.h"

namespace ds {

void Rotate::onFrame() { transform().rotate({0, 0, speed * world().clock().deltaTime()}); }

void Rotate::visit(FieldVisitor& v) { v.field("speed", speed); }

}  // namespace ds
