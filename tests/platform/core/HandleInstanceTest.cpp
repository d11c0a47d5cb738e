/*
 * Checks that handles empty when their target dies, and the three ways a component can claim its
 * class's static instance slot. Latest takes the slot over at creation, Survivor keeps the first
 * holder alive across loads, and Keeper keeps the first holder but lets later copies live. The
 * catalog builds one of each per scene, so a scene load sets new copies against the current
 * holders. The slots are static and shared by the worlds in the process, so a world must empty
 * them when it goes.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Instance.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

using test::Recorder;

// One class for each way a component registers itself.
class Latest : public Component {
  DS_COMPONENT(Latest)
 public:
  static inline Instance<Latest> instance;
  int lives = 3;
  // Registers at creation, so the slot is filled as soon as loadNow() returns.
  void onCreate() override { registerLatest(instance, *this); }
};

class Survivor : public Component {
  DS_COMPONENT(Survivor)
 public:
  static inline Instance<Survivor> instance;
  int loads = 0;
  bool registered = false;
  // Registers at start, not at creation, so a test must step the world once before it reads the
  // slot.
  void onStart() override { registered = registerFirstAndSurvive(instance, *this); }
};

class Keeper : public Component {
  DS_COMPONENT(Keeper)
 public:
  static inline Instance<Keeper> instance;
  bool registered = false;
  void onCreate() override { registered = registerFirst(instance, *this); }
};

// Every game scene holds one of each.
SceneCatalog scenesWithInstances() {
  SceneCatalog catalog;
  for (const char* name : {"Menu", "Hunt", "Survive"}) {
    // Runs when its scene is loaded, so a load adds a new copy of all three classes.
    catalog.add(name, [](Scene& scene) {
      scene.world().createObject("Latest").add<Latest>();
      scene.world().createObject("Survivor").add<Survivor>();
      scene.world().createObject("Keeper").add<Keeper>();
    });
  }
  return catalog;
}

class HandleInstanceTest : public test::WorldTest {
 protected:
  HandleInstanceTest() : WorldTest(scenesWithInstances()) {}
};

TEST_F(HandleInstanceTest, HandleToADestroyedObjectReadsEmptyAndCallsAreSkipped) {
  world.loadNow(1);
  SceneObject& o = world.createObject("shark");
  Recorder& r = o.add<Recorder>();
  // 9 differs from the declared default of 3, so the read after destruction can tell a stale value
  // from the default.
  r.value = 9;
  Ref<SceneObject> object = ref(o);
  Ref<Recorder> component = ref(r);
  EXPECT_EQ(read(component, &Recorder::value), 9);

  world.destroy(o);
  world.step(1.0 / 60);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_EQ(component.get(), nullptr);
  EXPECT_EQ(read(component, &Recorder::value), 3);  // the field's declared default

  int calls = 0;
  // The counter is raised inside the argument, so it also proves that the argument is not
  // evaluated when the handle is empty.
  if (auto* live = component.get()) live->note(std::to_string(++calls));
  EXPECT_EQ(calls, 0);
}

TEST_F(HandleInstanceTest, CreatedLastWinsAndEmptiesWithItsScene) {
  world.loadNow(1);
  Latest* first = Latest::instance.get();
  ASSERT_NE(first, nullptr);
  SceneObject& second = world.createObject("Latest");
  second.add<Latest>();
  EXPECT_EQ(Latest::instance.get(), second.get<Latest>());
  // Marks this copy with 1, so that a 3 after the load can only come from another copy or from the
  // default.
  second.get<Latest>()->lives = 1;
  EXPECT_EQ(Latest::instance.read(&Latest::lives), 1);

  world.loadScene(2);
  world.step(1.0 / 60);
  EXPECT_NE(Latest::instance.get(), nullptr);
  EXPECT_EQ(Latest::instance.read(&Latest::lives), 3);  // the new scene's own copy
  world.destroy(*world.find("Latest"));
  world.step(1.0 / 60);
  EXPECT_EQ(Latest::instance.get(), nullptr);
  EXPECT_EQ(Latest::instance.read(&Latest::lives), 3);  // the default again
}

TEST_F(HandleInstanceTest, FirstLiveOneSurvivesLoadsAndALaterCopyDestroysItself) {
  world.loadNow(0);
  world.step(1.0 / 60);  // start hooks register
  Survivor* first = Survivor::instance.get();
  ASSERT_NE(first, nullptr);
  // A mark that a newly built copy, which starts at 0, would not carry.
  first->loads = 41;

  world.loadScene(1);
  world.step(1.0 / 60);  // load at the end of this frame
  world.step(1.0 / 60);  // the new copy starts, finds the first and destroys itself
  EXPECT_EQ(Survivor::instance.get(), first);
  EXPECT_EQ(first->loads, 41);  // kept its components and their state across the load
  // Registration moved the object out of its scene into the world's survivors, which is why the
  // load did not remove it.
  EXPECT_EQ(&first->object().scene(), &world.survivors());
  int copies = 0;
  // Counts the objects themselves, because the slot alone would not show a second copy left alive
  // beside the first.
  world.forEachObject([&](SceneObject& o) { copies += o.get<Survivor>() ? 1 : 0; });
  EXPECT_EQ(copies, 1);
}

TEST_F(HandleInstanceTest, FirstLiveOneWinsAndALaterCopyNeitherRegistersNorDies) {
  world.loadNow(1);
  Keeper* first = Keeper::instance.get();
  ASSERT_NE(first, nullptr);
  SceneObject& copy = world.createObject("Keeper 2");
  Keeper& second = copy.add<Keeper>();
  world.step(1.0 / 60);
  EXPECT_FALSE(second.registered);
  EXPECT_EQ(Keeper::instance.get(), first);
  EXPECT_NE(world.find("Keeper 2"), nullptr);

  // With the scene's copy gone, the next scene's copy registers.
  world.loadScene(2);
  world.step(1.0 / 60);
  ASSERT_NE(Keeper::instance.get(), nullptr);
  // True only if the old holder had left the slot before the new scene's copy was created;
  // otherwise that copy would have been turned away like "Keeper 2".
  EXPECT_TRUE(Keeper::instance.get()->registered);
}

TEST_F(HandleInstanceTest, TearingTheWorldDownResetsEverySlot) {
  {
    // The inner block ends this world's life before the checks below, so they see the slots after
    // its teardown.
    World other(scenesWithInstances(), 1, &log);
    other.loadNow(1);
    other.step(1.0 / 60);
    EXPECT_NE(Survivor::instance.get(), nullptr);
  }
  EXPECT_EQ(Latest::instance.get(), nullptr);
  EXPECT_EQ(Survivor::instance.get(), nullptr);
  EXPECT_EQ(Keeper::instance.get(), nullptr);
  // The lookup by class name must come up empty too, although the static slot itself still exists.
  EXPECT_EQ(InstanceSlot::find("Latest"), nullptr);
}

}  // namespace
}  // namespace ds
