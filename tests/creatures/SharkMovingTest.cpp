// The Hunt scene's target sharks and their spawner: the start, swimming, the turns at the tagged
// borders, the play box, death and sinking, and the spawner that keeps up to seven.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CreatureTest.h"
#include "creatures/SharkMoving.h"
#include "creatures/SharkSpawn.h"

namespace ds {
namespace {

using test::CreatureTest;
using test::kHunt;

class SharkMovingTest : public CreatureTest {
 protected:
  // A shark of the Hunt scene at `at`, its heading `heading`, swimming at exactly `speed`.
  SharkMoving& shark(const Vec3& at, const Vec3& heading, float speed, const char* tag = "Shark") {
    SceneObject& root = sharkBody(world.createObject("Shark"), tag);
    root.transform().setPositionAndRotation(at, lookRotation(heading));
    auto& moving = root.add<SharkMoving>();
    moving.minMoveSpeed = moving.maxMoveSpeed = speed;
    return moving;
  }
  // A slab of the play area's border, tagged as the turn it causes.
  SceneObject& border(const char* tag, const Vec3& at, const Vec3& size) {
    SceneObject& o = world.createObject(tag);
    o.setTag(tag);
    o.transform().setPosition(at);
    o.add<BoxCollider>().size = size;
    return o;
  }
  // A spawner with one template (sharks of speed 0 unless told) and one spawn point.
  SharkSpawn& spawner(float speed = 0) {
    auto& spawn = world.createObject("SharkSpawn").add<SharkSpawn>();
    spawn.creatingPositions = {{0, 50, 300}, {100, 60, 350}};
    spawn.sharkObjects = {makeTemplate("BlueShark", [speed](SceneObject& root) {
      sharkBody(root, "Shark");
      auto& moving = root.add<SharkMoving>();
      moving.minMoveSpeed = moving.maxMoveSpeed = speed;
    })};
    return spawn;
  }
  int liveSharks() { return static_cast<int>(world.findWithTag("Shark").size()); }
};

TEST(PlayBox, BordersThemselvesAreInsideAndAnythingBeyondIsOut) {
  struct Case {
    Vec3 at;
    bool out;
  };
  const Case cases[] = {
      {{720, 0, 100}, false},    {{720.01f, 0, 100}, true},  {{-770, 0, 100}, false},
      {{-770.01f, 0, 100}, true}, {{0, -310, 100}, false},  {{0, -310.01f, 100}, true},
      {{0, 0, 590}, false},       {{0, 0, 590.01f}, true},   {{0, 0, -40}, false},
      {{0, 0, -40.01f}, true},    {{0, 1.0e6f, 100}, false},  // no ceiling
  };
  for (const Case& c : cases)
    EXPECT_EQ(outsidePlayBox(c.at), c.out) << c.at.x << ", " << c.at.y << ", " << c.at.z;
}

TEST_F(SharkMovingTest, ASharkBeyondTheBoxLeavesAtOnceWithoutScoreOneOnTheBorderStays) {
  SharkSpawn* spawner_ = nullptr;
  SharkMoving* onBorder = nullptr;
  SharkMoving* beyond = nullptr;
  load(kHunt, [&](Scene&) {
    spawner_ = &spawner();
    onBorder = &shark({720, 0, 100}, {0, 1, 0}, 0);
    beyond = &shark({-770.5f, 0, 100}, {0, 1, 0}, 0);
  });
  SharkSpawn& spawn = *spawner_;
  const Ref<SceneObject> stays = ref(onBorder->object());
  const Ref<SceneObject> leaves = ref(beyond->object());
  spawn.totalSharks = {stays, leaves};

  world.step(1.0 / 60);
  EXPECT_TRUE(stays);
  EXPECT_FALSE(leaves);
  ASSERT_EQ(spawn.totalSharks.size(), 1u);
  EXPECT_EQ(spawn.totalSharks[0], stays);
  EXPECT_EQ(ui->score, 0);
  EXPECT_FALSE(onBorder->sharkDead);
}

TEST_F(SharkMovingTest, AtStartASharkFacesThePlayerAndSwimsAheadAtItsDrawnSpeed) {
  SharkMoving* moving = nullptr;
  load(kHunt, [&](Scene&) {
    player->transform().setPosition({0, 0, 0});
    moving = &shark({60, 80, 300}, {1, 0, 0}, 0);
    moving->minMoveSpeed = 12;
    moving->maxMoveSpeed = 20;
  });
  Transform& t = moving->transform();
  const Vec3 start = t.position();
  world.step(1.0 / 60);  // start, then the first forward step

  EXPECT_GE(moving->moveSpeed, 12.0f);
  EXPECT_LE(moving->moveSpeed, 20.0f);
  const Vec3 toPlayer = glm::normalize(-start);
  EXPECT_GT(glm::dot(t.forward(), toPlayer), 0.9999f);
  const Vec3 moved = t.position() - start;
  EXPECT_NEAR(glm::length(moved), moving->moveSpeed / 60, 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(moved), toPlayer), 0.9999f);
}

TEST_F(SharkMovingTest, ASharkNotTaggedSharkKeepsItsHeadingAndNeverTurnsAtRandom) {
  SharkMoving* moving = nullptr;
  load(kHunt, [&](Scene&) { moving = &shark({0, 0, 100}, {1, 0, 0}, 0, "Untagged"); });
  const Quat heading = moving->transform().rotation();
  for (int i = 0; i < 4000; ++i) {  // five random turns expected for a tagged shark
    world.step(1.0 / 60);
    ASSERT_FALSE(moving->rotating) << "frame " << i;
  }
  EXPECT_LT(angle(moving->transform().rotation(), heading), 1e-3f);
}

// Each tagged border turns a shark that its look-ahead ray meets; the turn lasts its own number of
// frames and ends with the shark heading the way that border sends it.
TEST_F(SharkMovingTest, EachTaggedBorderTurnsTheSharkItsOwnWayForItsOwnNumberOfFrames) {
  struct Case {
    const char* tag;
    Vec3 heading;  // the shark's heading, straight at the border
    Vec3 borderAt;
    Vec3 borderSize;
    int frames;
    std::function<bool(const Vec3&)> headsAway;
  };
  const Case cases[] = {
      {"Ground", {0, -1, 0}, {0, -200, 100}, {2000, 10, 2000}, 250,
       [](const Vec3& f) { return f.y > 0.6f && f.x < -0.6f; }},
      {"Top", {0, 1, 0}, {0, 200, 100}, {2000, 10, 2000}, 150,
       [](const Vec3& f) { return f.y < -0.6f && f.x < -0.6f; }},
      {"Right", {-1, 0, 0}, {-400, 0, 100}, {10, 2000, 2000}, 250, [](const Vec3& f) { return f.x > 0.99f; }},
      {"Front", {0, 0, 1}, {0, 0, 500}, {2000, 2000, 10}, 250, [](const Vec3& f) { return f.y > 0.99f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SharkMoving* moving = nullptr;
    SceneObject* wall = nullptr;
    // Untagged sharks turn at the borders too, and never at random, so the turn is the border's alone.
    load(kHunt, [&](Scene&) {
      moving = &shark({0, 0, 100}, c.heading, 0, "Untagged");
      wall = &border(c.tag, c.borderAt, c.borderSize);
    });
    world.step(1.0 / 60);  // the ray meets the border and the first turning step is taken
    ASSERT_TRUE(moving->hit.object);
    EXPECT_EQ(moving->hit.object->tag(), c.tag);
    EXPECT_TRUE(moving->rotating);
    EXPECT_TRUE(moving->groundFound);
    wall->setActive(false);  // so that no second turn follows the first

    frames(c.frames - 2);
    EXPECT_TRUE(moving->groundFound) << "one frame before the last step";
    world.step(1.0 / 60);
    EXPECT_FALSE(moving->groundFound);
    EXPECT_FALSE(moving->rotating);
    EXPECT_TRUE(c.headsAway(moving->transform().forward()));
  }
}

TEST_F(SharkMovingTest, ThePlayersBodyDoesNotHideABorderBeyondIt) {
  SharkMoving* moving = nullptr;
  load(kHunt, [&](Scene&) {
    player->setTag("Player");
    auto& body = player->add<CapsuleCollider>();
    body.radius = 1;
    body.height = 4;
    moving = &shark({0, 0, 100}, {0, 0, 1}, 0, "Untagged");
    moving->transform().lookAt(player->transform().position());
    border("Ground", {0, 0, -300}, {2000, 2000, 10});
  });
  world.step(1.0 / 60);
  ASSERT_TRUE(moving->hit.object);
  EXPECT_EQ(moving->hit.object->tag(), "Ground");
  EXPECT_TRUE(moving->groundFound) << "the turn up starts";
}

TEST_F(SharkMovingTest, AKilledSharkShowsDeathSinksSpinsLeavesTheListAndGoesFourSecondsLater) {
  SharkMoving* moving = nullptr;
  SharkSpawn* spawn = nullptr;
  load(kHunt, [&](Scene&) {
    spawn = &spawner();
    moving = &shark({0, 0, 100}, {1, 0, 0}, 10);
  });
  spawn->totalSharks = {ref(moving->object())};
  world.step(1.0 / 60);
  const Ref<SceneObject> body = ref(moving->object());
  moving->sharkDie();
  EXPECT_TRUE(moving->sharkDead);
  EXPECT_EQ(moving->sharkAnimator->getInteger("State"), 6);
  EXPECT_TRUE(spawn->totalSharks.empty());

  const float y0 = moving->transform().position().y;
  const float x0 = moving->transform().position().x;
  seconds(1);
  // 15 units a second down, no more swimming.
  EXPECT_NEAR(moving->transform().position().y, y0 - 15.0f, 1e-2f);
  EXPECT_FLOAT_EQ(moving->transform().position().x, x0);
  EXPECT_GT(angle(moving->transform().rotation(), lookRotation({1, 0, 0})), 1.0f);
  seconds(2.9);
  EXPECT_TRUE(body);
  seconds(0.2);
  EXPECT_FALSE(body);
}

TEST_F(SharkMovingTest, ASinkingSharkThatLeavesTheBoxIsDestroyedAtOnce) {
  SharkMoving* moving = nullptr;
  load(kHunt, [&](Scene&) { moving = &shark({0, -300, 100}, {1, 0, 0}, 0); });
  world.step(1.0 / 60);
  const Ref<SceneObject> body = ref(moving->object());
  moving->sharkDie();
  seconds(0.5);   // 7.5 units down: still inside
  EXPECT_TRUE(body);
  seconds(0.3);   // below -310
  EXPECT_FALSE(body);
}

TEST_F(SharkMovingTest, TheSpawnerKeepsSevenAndReplacesAKilledShark) {
  SharkSpawn* spawn = nullptr;
  load(kHunt, [&](Scene&) { spawn = &spawner(); });
  // The spawner starts in the first frame; its first shark comes 2 s later.
  EXPECT_EQ(framesUntil([&] { return liveSharks() == 1; }), 121);
  seconds(30);
  EXPECT_EQ(spawn->totalSharks.size(), 7u);
  EXPECT_EQ(liveSharks(), 7);

  spawn->totalSharks.front()->get<SharkMoving>()->sharkDie();
  EXPECT_EQ(spawn->totalSharks.size(), 6u);
  const int frame = framesUntil([&] { return spawn->totalSharks.size() == 7; });
  EXPECT_EQ(frame, 121) << "the wait starts in the frame after the kill";
  seconds(10);
  EXPECT_EQ(spawn->totalSharks.size(), 7u);
}

TEST_F(SharkMovingTest, EachFurtherSpawnerRoutineCanAddOneSharkBeyondSeven) {
  SharkSpawn* spawn = nullptr;
  load(kHunt, [&](Scene&) { spawn = &spawner(); });
  seconds(1);
  spawn->BlueSharkSpannings();
  seconds(30);
  EXPECT_EQ(spawn->totalSharks.size(), 8u);
}

TEST_F(SharkMovingTest, AWaitBegunBeforeGameOverStillMakesOneSharkThenTheSpawnerStops) {
  SharkSpawn* spawn = nullptr;
  load(kHunt, [&](Scene&) { spawn = &spawner(); });
  seconds(1);
  ui->gameOver = true;
  seconds(1.1);
  EXPECT_EQ(spawn->totalSharks.size(), 1u);
  ui->gameOver = false;  // the routine has ended: nothing restarts it
  seconds(10);
  EXPECT_EQ(spawn->totalSharks.size(), 1u);
}

TEST_F(SharkMovingTest, UnderTimeScaleZeroSharksHoldStillAndTheSpawnerWaits) {
  SharkSpawn* spawn = nullptr;
  SharkMoving* moving = nullptr;
  load(kHunt, [&](Scene&) {
    spawn = &spawner();
    moving = &shark({0, 0, 100}, {1, 0, 0}, 10, "Untagged");
  });
  spawn->totalSharks.clear();
  world.step(1.0 / 60);
  world.clock().setTimeScale(0);
  const Vec3 at = moving->transform().position();
  seconds(5);
  EXPECT_EQ(moving->transform().position(), at);
  EXPECT_TRUE(spawn->totalSharks.empty());
  world.clock().setTimeScale(1);
  seconds(2);
  EXPECT_EQ(spawn->totalSharks.size(), 1u);
}

}  // namespace
}  // namespace ds
