// The animation tests' fixture: a fresh world with the animation pass, and a count of log lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/FieldVisitor.h"
#include "support/TestWorld.h"

namespace ds::test {

class AnimationTest : public WorldTest {
 protected:
  AnimationTest() {
    world.loadNow(0);
    world.addSystem(std::make_unique<AnimationSystem>());
  }
  // How many log lines mention `text`.
  int logged(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  // A field of a component as the driver reads it.
  static Value read(Component& c, std::string_view field) {
    const FieldTable table = FieldTable::of(c);
    const FieldAccess* access = table.field(field);
    EXPECT_NE(access, nullptr) << "no field " << field;
    return access ? access->get() : Value();
  }
  std::string write(Component& c, std::string_view field, const Value& value) {
    const FieldTable table = FieldTable::of(c);
    const FieldAccess* access = table.field(field);
    EXPECT_NE(access, nullptr) << "no field " << field;
    return access ? access->set(value, world) : "no such field";
  }
  static Value call(Component& c, std::string_view operation, const Value& arg = Value()) {
    const FieldTable table = FieldTable::of(c);
    const OperationAccess* op = table.operation(operation);
    EXPECT_NE(op, nullptr) << "no operation " << operation;
    if (!op) return Value();
    std::string error;
    Value out = op->call(arg, error);
    EXPECT_EQ(error, "") << operation;
    return out;
  }
};

}  // namespace ds::test
