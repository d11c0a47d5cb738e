// The physics components read and set by field name, as the driver and scripted play do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTest.h"
#include "platform/core/FieldVisitor.h"
#include "platform/physics/CharacterBody.h"

namespace ds {
namespace {

using ::testing::ElementsAreArray;

class PhysicsFieldsTest : public test::PhysicsTest {
 protected:
  // Returns the error text of the write, empty when the value was accepted. The name must be one
  // the table lists, because the field found is dereferenced at once.
  static std::string set(FieldTable& t, const char* name, const Value& v, World& w) {
    return t.field(name)->set(v, w);
  }
};

TEST_F(PhysicsFieldsTest, EveryPhysicsComponentListsItsState) {
  struct Case {
    Component* component;
    std::vector<std::string> fields;
  };
  // The helpers create each component in the fixture's world, which keeps these pointers valid for
  // the whole test.
  const Case cases[] = {
      {&body("bullet", {0, 0, 0}),
       {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation", "velocity", "angularVelocity"}},
      {&box("wall", {0, 0, 0}, Vec3(1)), {"size", "center", "enabled"}},
      {&sphere("ball", {0, 0, 0}, 1), {"radius", "center", "enabled"}},
      {&capsule("shark", {0, 0, 0}, 1, 4), {"radius", "height", "axis", "center", "enabled"}},
      {&object("player", {0, 0, 0}).add<CharacterBody>(),
       {"radius", "height", "slopeLimit", "skinWidth", "center", "enabled", "isGrounded", "velocity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component->className());
    // ElementsAreArray compares the order too, so moving a field within a component's list fails
    // here as much as adding or dropping one.
    EXPECT_THAT(FieldTable::of(*c.component).fieldNames(), ElementsAreArray(c.fields));
  }
}

TEST_F(PhysicsFieldsTest, TheDriverSteersABodyByName) {
  RigidBody& b = body("bullet", {0, 0, 0});
  FieldTable t = FieldTable::of(b);
  EXPECT_EQ(t.field("useGravity")->get(), true);
  EXPECT_EQ(t.field("mass")->get(), 1.0);
  EXPECT_EQ(set(t, "useGravity", false, world), "");
  EXPECT_EQ(set(t, "velocity", Value::parse("[0, 0, 790]"), world), "");
  EXPECT_FALSE(set(t, "mass", "heavy", world).empty());
  // A refused write must leave the field as it was, here at its default of 1.
  EXPECT_FLOAT_EQ(b.mass, 1.0f);
  frames(1, 0.02);
  EXPECT_EQ(t.field("velocity")->get(), Value::parse("[0.0, 0.0, 790.0]"));
  // One step of 0.02 s at 790 units per second covers 15.8. That y stays exactly 0 below shows the
  // write to useGravity reached the simulation.
  EXPECT_NEAR(b.transform().position().z, 15.8f, 1e-4f);
  EXPECT_EQ(b.transform().position().y, 0.0f);

  std::string error;
  t.operation("stop")->call(Value(), error);
  // An operation reports through this string rather than by its result; it stays empty on success.
  EXPECT_EQ(error, "");
  EXPECT_EQ(b.velocity, Vec3(0));
}

TEST_F(PhysicsFieldsTest, CollidersChangeByNameAndTheCharactersStateIsReadOnly) {
  SphereCollider& ball = sphere("ball", {0, 0, 10}, 1);
  FieldTable t = FieldTable::of(ball);
  EXPECT_EQ(set(t, "radius", 2, world), "");
  // The new radius counts at once, with no step between: the near side is at 10 - 2 = 8.
  EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1}, 100)->distance, 8.0f, 1e-3f);
  EXPECT_EQ(set(t, "enabled", false, world), "");
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100));
  // The number 1 is not taken for true, and the refused write leaves the collider disabled.
  EXPECT_FALSE(set(t, "enabled", 1, world).empty());
  EXPECT_EQ(t.field("enabled")->get(), false);

  auto& player = object("player", {0, 5, 0}).add<CharacterBody>();
  FieldTable p = FieldTable::of(player);
  // The character has not been moved yet, so it reports neither ground nor speed. Both fields show
  // state that the body works out itself.
  EXPECT_EQ(p.field("isGrounded")->get(), false);
  EXPECT_FALSE(set(p, "isGrounded", true, world).empty());
  EXPECT_EQ(p.field("velocity")->get(), Value::parse("[0.0, 0.0, 0.0]"));
}

}  // namespace
}  // namespace ds
