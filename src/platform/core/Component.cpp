/*
 * Hands routines to the world, fires onEnable when a component is switched on, and carries
 * messages up the hierarchy.
 */
#include "platform/core/Component.h"

#include <string>

#include "platform/core/World.h"

namespace ds {

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { world().stopRoutines(*this); }

void Component::setEnabled(bool on) {
  const bool was = enabled_;
  // Set before the hook runs, so onEnable already sees the component as enabled.
  enabled_ = on;
  if (on && !was && created_ && object_->activeInHierarchy()) onEnable();
}

bool sendMessageUpwards(SceneObject& object, std::string_view name, const Value& argument) {
  bool handled = false;
  for (SceneObject* o = &object; o; o = o->parent()) {
    // By index: a handler may add components.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component& c = *o->components()[i];
      // No early exit: parents still get a message that a nearer component has handled.
      if (c.enabled() && c.onMessage(name, argument)) handled = true;
    }
  }
  return handled;
}

void visitEnabled(FieldVisitor& v, Component& component) {
  Component* c = &component;
  v.visitField("enabled", FieldAccess{[c] { return Value(c->enabled()); },
                                      [c](const Value& in, World&) -> std::string {
                                        if (!in.is_boolean()) return "expected true or false";
                                        // Through setEnabled, so that a write by name can fire
                                        // onEnable as well.
                                        c->setEnabled(in.get<bool>());
                                        return {};
                                      }});
}

}  // namespace ds
