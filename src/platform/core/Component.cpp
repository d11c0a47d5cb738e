#include "platform/core/Component.h"

#include "platform/core/World.h"

namespace ds {

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { world().stopRoutines(*this); }

}  // namespace ds
