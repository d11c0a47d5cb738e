/*
 * Checks when a scene change takes effect and what lives through it. The catalog builds three
 * scenes that each hold one camera named after the scene, so looking up a camera by name tells
 * which scene is loaded. loadNow switches inside the call, loadScene at the end of the current
 * frame, and loadSceneAsync one frame end later than that. The tests therefore step the world
 * between a request and the check of its result.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

SceneCatalog namedScenes() {
  SceneCatalog catalog;
  for (const char* name : {"Menu", "Hunt", "Survive"}) {
    // The lambda copies the pointer, not the text. That holds because the names are string
    // literals, which live as long as the program.
    catalog.add(name, [name](Scene& scene) { scene.world().createObject(std::string(name) + " camera"); });
  }
  return catalog;
}

class SceneLoadTest : public test::WorldTest {
 protected:
  SceneLoadTest() : WorldTest(namedScenes()) {}
};

TEST_F(SceneLoadTest, LoadAtOnceReplacesTheSceneAtTheEndOfTheFrame) {
  world.loadNow(0);
  EXPECT_EQ(world.activeScene().buildIndex(), 0);
  EXPECT_EQ(world.activeScene().name(), "Menu");
  // A Ref tests false once its object is gone, so it can be checked after the load where a plain
  // pointer would dangle.
  Ref<SceneObject> menuCamera = ref(world.find("Menu camera"));

  ASSERT_TRUE(world.loadScene(1));
  EXPECT_EQ(world.activeScene().buildIndex(), 0);  // still the menu during this frame
  world.step(1.0 / 60);
  EXPECT_EQ(world.activeScene().buildIndex(), 1);
  EXPECT_EQ(world.activeScene().name(), "Hunt");
  EXPECT_FALSE(menuCamera);
  EXPECT_NE(world.find("Hunt camera"), nullptr);

  ASSERT_TRUE(world.loadScene("Survive"));
  world.step(1.0 / 60);
  EXPECT_EQ(world.activeScene().buildIndex(), 2);
}

TEST_F(SceneLoadTest, UnknownScenesAreRefusedWithALogLine) {
  world.loadNow(0);
  EXPECT_FALSE(world.loadScene(3));
  EXPECT_FALSE(world.loadScene("Shop"));
  EXPECT_FALSE(world.loadNow(-1));
  // A refused request still returns an operation, already done, so code that waits on isDone does
  // not hang.
  EXPECT_TRUE(world.loadSceneAsync(7)->isDone);
  world.step(1.0 / 60);
  EXPECT_EQ(world.activeScene().buildIndex(), 0);
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(SceneLoadTest, AsyncLoadCompletesAtTheSecondFrameEndAfterTheRequest) {
  world.loadNow(1);
  world.step(1.0 / 60);
  auto op = world.loadSceneAsync("Menu");
  EXPECT_FALSE(op->isDone);
  // The first frame end only advances progress; the old scene stays active until the second.
  world.step(1.0 / 60);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(world.activeScene().buildIndex(), 1);
  EXPECT_GT(op->progress, 0.0f);
  world.step(1.0 / 60);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(world.activeScene().buildIndex(), 0);
}

TEST_F(SceneLoadTest, SurvivorsKeepTheirComponentsAndLoadsFlushSettings) {
  world.loadNow(0);
  SceneObject& keeper = world.createObject("keeper");
  test::Recorder& r = keeper.add<test::Recorder>();
  r.value = 12;
  SceneObject& child = keeper.createChild("child");
  world.keepAcrossLoads(child);  // marks the whole hierarchy from its root
  int flushes = 0;
  world.addFlushHandler([&] { ++flushes; });

  world.loadScene(1);
  world.step(1.0 / 60);
  EXPECT_EQ(flushes, 1);
  ASSERT_EQ(world.find("keeper"), &keeper);
  EXPECT_EQ(keeper.get<test::Recorder>()->value, 12);
  EXPECT_EQ(world.find("keeper/child"), &child);
  EXPECT_EQ(world.find("Menu camera"), nullptr);
}

TEST_F(SceneLoadTest, PendingDestructionOfAReplacedSceneIsDropped) {
  world.loadNow(1);
  // Due in 5 seconds, but the same scene is loaded again before that, which builds another camera
  // with the same name.
  world.destroy(*world.find("Hunt camera"), 5);
  world.loadScene(1);
  world.step(1.0 / 60);
  Ref<SceneObject> fresh = ref(world.find("Hunt camera"));
  // Six seconds of frames carry the clock past the moment when the old destruction was due.
  for (int i = 0; i < 6 * 60; ++i) world.step(1.0 / 60);
  EXPECT_TRUE(fresh);  // the old scene's delayed destruction does not reach the new camera
}

}  // namespace
}  // namespace ds
