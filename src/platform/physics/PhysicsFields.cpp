/*
 * Exposes a component's enabled switch as a field whose setter answers an error text, empty on
 * success.
 */
#include "platform/physics/PhysicsFields.h"

#include <string>

namespace ds::physics {

void visitEnabled(FieldVisitor& v, Component& component) {
  // Both lambdas keep this pointer, so they may run only while the component lives.
  Component* c = &component;
  v.visitField("enabled", FieldAccess{[c] { return Value(c->enabled()); },
                                      [c](const Value& in, World&) -> std::string {
                                        if (!in.is_boolean()) return "expected true or false";
                                        c->setEnabled(in.get<bool>());
                                        return {};
                                      }});
}

}  // namespace ds::physics
