/*
 * Checks the object hierarchy: how positions, rotations and scales pass from parent to child, what
 * reparenting keeps, when an object counts as active, and how lookups find it. Each test builds a
 * few objects in an otherwise unused scene and compares world values with local ones. Yaw turns of
 * 90 degrees are used because they map one axis onto another, so the expected vectors can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace ds {
namespace {

using test::WorldTest;

// Compares each component on its own, since rotated values carry rounding errors and rarely match
// exactly.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public WorldTest {
 protected:
  void SetUp() override { world.loadNow(1); }
};

TEST_F(TransformTest, ChildFollowsParentPositionRotationAndScale) {
  SceneObject& parent = world.createObject("parent");
  SceneObject& child = parent.createChild("child");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});  // forward turns to +x
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});

  // Scale, then rotation, then position: {0, 0, 1} doubles to {0, 0, 2}, the yaw turns it to {2,
  // 0, 0}, and the parent's position makes it {12, 0, 0}.
  expectNear(child.transform().position(), {12, 0, 0});
  expectNear(child.transform().forward(), {1, 0, 0});
  expectNear(child.transform().lossyScale(), {2, 2, 2});

  child.transform().setPosition({10, 0, -4});  // world position back through the parent
  // The reverse way: {10, 0, -4} is {0, 0, -4} from the parent, undoing the yaw gives {4, 0, 0},
  // and dividing by the scale gives {2, 0, 0}.
  expectNear(child.transform().localPosition(), {2, 0, 0});
  expectNear(child.transform().position(), {10, 0, -4});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPose) {
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b");
  a.transform().setPosition({5, 0, 0});
  b.transform().setPosition({1, 2, 3});

  // With true the world position stays and the local one is recomputed: 1 - 5 = -4 in x. The
  // object also leaves the scene's list of roots.
  b.setParent(&a, true);
  expectNear(b.transform().position(), {1, 2, 3});
  expectNear(b.transform().localPosition(), {-4, 2, 3});
  EXPECT_EQ(a.childCount(), 1u);
  EXPECT_EQ(world.activeScene().roots().size(), 1u);

  // With false the local position {-4, 2, 3} stays as it is and, without a parent, becomes the
  // world position.
  b.setParent(nullptr, false);
  expectNear(b.transform().position(), {-4, 2, 3});
  EXPECT_EQ(world.activeScene().roots().size(), 2u);

  b.setParent(&a);
  a.setParent(&b);  // would make a loop: refused
  EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(TransformTest, ActiveOnlyWhenEveryParentIsActive) {
  SceneObject& root = world.createObject("root");
  SceneObject& mid = root.createChild("mid");
  SceneObject& leaf = mid.createChild("leaf");
  EXPECT_TRUE(leaf.activeInHierarchy());
  mid.setActive(false);
  // activeSelf is the object's own flag; switching off a parent does not change it.
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_TRUE(root.activeInHierarchy());
  mid.setActive(true);
  root.setActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
}

TEST_F(TransformTest, TagsLayersAndLookups) {
  SceneObject& panel = world.createObject("lifeImages");
  panel.createChild("Life0").setTag("Life");
  panel.createChild("Life1");
  panel.setLayer(40);
  // Layers end at 31, and a larger number is brought down to that.
  EXPECT_EQ(panel.layer(), 31);
  EXPECT_EQ(panel.tag(), "Untagged");
  EXPECT_EQ(world.find("lifeImages/Life1"), panel.child(1));
  // A bare name also finds an object below a root; a slash is needed only to spell out the path.
  EXPECT_EQ(world.find("Life0"), panel.child(0));
  EXPECT_EQ(world.find("lifeImages/Life9"), nullptr);
  ASSERT_EQ(world.findWithTag("Life").size(), 1u);
  EXPECT_TRUE(world.findWithTag("Life")[0]->compareTag("Life"));
}

TEST_F(TransformTest, LookAtAndLocalDirections) {
  SceneObject& eye = world.createObject("eye");
  eye.transform().setPosition({0, 10, 0});
  eye.transform().lookAt({0, 10, 50});
  expectNear(eye.transform().forward(), {0, 0, 1});
  eye.transform().lookAt({10, 10, 0});
  expectNear(eye.transform().forward(), {1, 0, 0});
  expectNear(eye.transform().right(), {0, 0, -1});
  // Forward is +x after the second lookAt, so 2 along local z moves the eye from x 0 to x 2.
  eye.transform().translate({0, 0, 2});  // along its own forward
  expectNear(eye.transform().position(), {2, 10, 0});
  // The point lies {0, 0, 5} from the eye. Its right axis is {0, 0, -1}, so the point is 5 to the
  // left, which is local x -5.
  expectNear(eye.transform().inverseTransformPoint({2, 10, 5}), {-5, 0, 0});
}

}  // namespace
}  // namespace ds
