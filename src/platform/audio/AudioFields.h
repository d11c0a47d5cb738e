// Field helpers shared by the audio components' visitors.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds::audio_fields {

// Lists a component's enabled switch as the field "enabled".
inline void visitEnabled(FieldVisitor& v, Component& component) {
  Component* c = &component;
  v.visitField("enabled", FieldAccess{[c] { return Value(c->enabled()); },
                                      [c](const Value& in, World&) -> std::string {
                                        if (!in.is_boolean()) return "expected true or false";
                                        c->setEnabled(in.get<bool>());
                                        return {};
                                      }});
}

}  // namespace ds::audio_fields
