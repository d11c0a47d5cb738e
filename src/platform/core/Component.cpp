#include "platform/core/Component.h"

#include "platform/core/World.h"

namespace ds {

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { world().stopRoutines(*this); }

bool sendMessageUpwards(SceneObject& object, std::string_view name, const Value& argument) {
  bool handled = false;
  for (SceneObject* o = &object; o; o = o->parent()) {
    // By index: a handler may add components.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component& c = *o->components()[i];
      if (c.enabled() && c.onMessage(name, argument)) handled = true;
    }
  }
  return handled;
}

}  // namespace ds
