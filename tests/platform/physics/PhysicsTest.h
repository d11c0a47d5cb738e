// A fresh world with physics and one empty scene, loaded; helpers that place colliders and bodies.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace ds::test {

// Gives the world a scene at index 0, the one the fixture's constructor loads.
inline SceneCatalog oneEmptyScene() {
  SceneCatalog catalog;
  catalog.add("Sea", nullptr);
  return catalog;
}

class PhysicsTest : public WorldTest {
 protected:
  // The base class is built first, so world already exists when the physics system is added to it,
  // and the system is in place before the scene loads.
  PhysicsTest()
      : WorldTest(oneEmptyScene()), physics(world.addSystem(std::make_unique<PhysicsWorld>(world))) {
    world.loadNow(0);
  }

  // The object is placed and given its layer before the helpers below add a component to it.
  SceneObject& object(const std::string& name, const Vec3& position, int layer = 0) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.setLayer(layer);
    return o;
  }
  // Size is the full edge length, so a box of size 1 at z = 10.5 has its near face at 10.
  BoxCollider& box(const std::string& name, const Vec3& position, const Vec3& size, int layer = 0) {
    auto& c = object(name, position, layer).add<BoxCollider>();
    c.size = size;
    return c;
  }
  SphereCollider& sphere(const std::string& name, const Vec3& position, float radius, int layer = 0) {
    auto& c = object(name, position, layer).add<SphereCollider>();
    c.radius = radius;
    return c;
  }
  // A shark-like capsule lying along z.
  CapsuleCollider& capsule(const std::string& name, const Vec3& position, float radius, float height,
                           int layer = 0) {
    auto& c = object(name, position, layer).add<CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.axis = CapsuleAxis::Z;
    return c;
  }

  // Adds no collider, so rays do not find such a body until a test gives it one.
  RigidBody& body(const std::string& name, const Vec3& position) {
    return object(name, position).add<RigidBody>();
  }

  // The world owns the system; this reference is for use during the test.
  PhysicsWorld& physics;
};

}  // namespace ds::test
