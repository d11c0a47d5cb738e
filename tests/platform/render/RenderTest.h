// A fresh world with input (the screen), physics and one empty scene, loaded; helpers that place
// cameras and colliders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace ds::test {

inline SceneCatalog seaScene() {
  SceneCatalog catalog;
  // The only entry, so its index is 0, the one the fixture loads.
  catalog.add("Sea", nullptr);
  return catalog;
}

class RenderTest : public WorldTest {
 protected:
  // Tests rely on this 1280 by 720 screen: its centre is (640, 360). The world takes ownership of
  // both systems, and the fixture keeps only references to them.
  RenderTest()
      : WorldTest(seaScene()),
        input(world.addSystem(std::make_unique<Input>(1280, 720))),
        physics(world.addSystem(std::make_unique<PhysicsWorld>(world))) {
    world.loadNow(0);
  }

  // At the default zero angles the camera looks along +z, so from the origin a point at (0, 0, 50)
  // shows at the screen centre.
  Camera& camera(const std::string& name, const Vec3& position, const Vec3& eulerDegrees = Vec3(0.0f)) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.transform().setEulerAngles(eulerDegrees);
    return o.add<Camera>();
  }
  // The layer decides which cameras can pick the box, through their culling masks.
  BoxCollider& box(const std::string& name, const Vec3& position, float size, int layer = 0) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.setLayer(layer);
    auto& c = o.add<BoxCollider>();
    c.size = Vec3(size);
    return c;
  }

  Input& input;
  PhysicsWorld& physics;
};

}  // namespace ds::test
