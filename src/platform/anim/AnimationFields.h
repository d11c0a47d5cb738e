// Field helpers shared by the animation players' visitors.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds::anim {

// Lists a component's enabled switch as the field "enabled" (MainUI switches the menu buttons'
// animators on this way).
inline void visitEnabled(FieldVisitor& v, Component& component) {
  Component* c = &component;
  v.visitField("enabled", FieldAccess{[c] { return Value(c->enabled()); },
                                      [c](const Value& in, World&) -> std::string {
                                        if (!in.is_boolean()) return "expected true or false";
                                        c->setEnabled(in.get<bool>());
                                        return {};
                                      }});
}

}  // namespace ds::anim
