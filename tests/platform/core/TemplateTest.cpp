/*
 * Checks that a template runs its builder for each copy and places the result in the world.
 * Recorder components write their hooks to one journal, from which the tests read the order of
 * building, creation and start. Copies belong to the active scene and go away with it.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Recorder.h"
#include "platform/core/Template.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

using ::testing::ElementsAre;
using test::Recorder;

// Outlives the fixture's world, whose teardown still writes to it.
std::vector<std::string> journal;

class TemplateTest : public test::WorldTest {
 protected:
  void SetUp() override {
    // The journal is shared by all tests here, so entries left by an earlier one must go first.
    journal.clear();
    world.loadNow(1);
  }
};

TEST_F(TemplateTest, CopiesArePlacedBuiltFreshAndCarryTheTemplatesName) {
  const TemplateRef shark = makeTemplate("Shark", [](SceneObject& root) {
    root.setTag("Shark");
    root.add<Recorder>(&journal, "body");
    SceneObject& head = root.createChild("head");
    head.transform().setLocalPosition({0, 0, 2});
    head.add<Recorder>(&journal, "head");
    // Written last in the builder, yet it comes first in the journal: onCreate is held back until
    // the whole hierarchy is built, and then runs for the root before the child.
    journal.push_back("built");
  });

  SceneObject& a = world.instantiate(shark, {10, 0, 100}, euler(0, 90, 0));
  EXPECT_THAT(journal, ElementsAre("built", "body:create", "head:create"));
  EXPECT_EQ(a.name(), "Shark");
  EXPECT_EQ(a.tag(), "Shark");
  const Vec3 head = a.find("head")->transform().position();  // 2 ahead along the turned forward
  // A yaw of 90 degrees turns the local offset {0, 0, 2} into {2, 0, 0}; added to {10, 0, 100}
  // that gives x 12 and z 100.
  EXPECT_NEAR(head.x, 12, 1e-4);
  EXPECT_NEAR(head.z, 100, 1e-4);

  SceneObject& b = world.instantiate(shark, {0, 0, 0}, Quat(1, 0, 0, 0));
  a.get<Recorder>()->value = 99;
  EXPECT_EQ(b.get<Recorder>()->value, 3);  // every copy is its own
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(world.findWithTag("Shark").size(), 2u);
}

TEST_F(TemplateTest, CopiesUnderAParentFollowIt) {
  SceneObject& spawner = world.createObject("spawner");
  spawner.transform().setPosition({0, 5, 0});
  // With no builder the copy is a bare object.
  const TemplateRef bullet = makeTemplate("Bullets", nullptr);
  SceneObject& copy = world.instantiate(bullet, {1, 1, 1}, Quat(1, 0, 0, 0), &spawner);
  EXPECT_EQ(copy.parent(), &spawner);
  EXPECT_NEAR(copy.transform().position().y, 1, 1e-5);  // placed in the world, not under the parent
  // World height 1 under a parent at height 5 is a local height of 1 - 5 = -4.
  EXPECT_NEAR(copy.transform().localPosition().y, -4, 1e-5);
}

TEST_F(TemplateTest, CopiesStartBeforeTheirFirstFrameAndDieWithTheScene) {
  const TemplateRef fish = makeTemplate("Fish", [](SceneObject& root) { root.add<Recorder>(&journal, "fish"); });
  Ref<SceneObject> copy = ref(world.instantiate(fish, {}, Quat(1, 0, 0, 0)));
  // Drops the "fish:create" entry, so that front() is the first hook of the coming frame.
  journal.clear();
  world.step(1.0 / 60);
  EXPECT_EQ(journal.front(), "fish:start");
  world.loadScene(1);
  world.step(1.0 / 60);
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace ds
