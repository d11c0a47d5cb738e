#include <gtest/gtest.h>

#include "shooting/BulletFixture.h"

namespace ds::test {
namespace {

// Straight ahead of the muzzle at the origin, where a bullet falling from the muzzle crosses
// z = 300 (it drops about 0.7 units on the way).
const Vec3 kAhead{0, 0, 1};
const Vec3 kOnThePath{0, -0.7f, 300};

// --- Hunt ------------------------------------------------------------------------------------------

TEST_F(BulletTest, APredictedSharkIsFollowedInSlowMotionKilledAndScored) {
  open(1);
  SceneObject& target = shark("Shark", kOnThePath);
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
  frames(1);  // the bullet's start: first ray, prediction, lock
  EXPECT_FALSE(shot.firsthited());
  EXPECT_EQ(shot.targetLocked(), &target);
  EXPECT_TRUE(follow().detected());
  EXPECT_TRUE(rig.camera->InAction);
  EXPECT_TRUE(rig.camera->Detected);
  EXPECT_EQ(rig.camera->ObjectLookAtRoot.get(), &target);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  EXPECT_TRUE(rig.view->enabled());
  EXPECT_FALSE(rig.camera->FPSCamera->enabled());

  // In flight the camera keeps a couple of steps behind the bullet and swings out to its left,
  // the side of its world offset.
  frames(10);
  ASSERT_NE(bullet(), nullptr);
  const Vec3 flying = bullet()->transform().position();
  const Transform& camera = rig.object->transform();
  EXPECT_EQ(rig.camera->ObjectLookAt.get(), &bullet()->object());
  EXPECT_LT(glm::distance(camera.position(), flying), 20.0f);
  EXPECT_LT(camera.position().x, flying.x - 1);

  ASSERT_TRUE(stepUntil([&] { return bullet() == nullptr; }));
  EXPECT_TRUE(dead<SharkMoving>(target));
  EXPECT_EQ(ui().score, 5);
  EXPECT_EQ(ui().killedCount, 1);
  EXPECT_TRUE(ui().hitted);
  EXPECT_TRUE(rig.camera->HitTarget);
  EXPECT_LT(glm::distance(rig.camera->PositionHit, target.transform().position()), 1.6f);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  EXPECT_EQ(impacts, 0);  // the receiver's own effects are used on a detected target

  // The camera holds on the impact for two real seconds, then hands the view back.
  seconds(1.5);
  EXPECT_TRUE(rig.camera->InAction);
  seconds(0.6);
  EXPECT_FALSE(rig.camera->InAction);
  EXPECT_FALSE(rig.view->enabled());
  EXPECT_TRUE(rig.camera->FPSCamera->enabled());
}

TEST_F(BulletTest, ASharkWithinTheFirstRayIsHitWithoutAKillAndTheShotIsAMiss) {
  open(1);
  SceneObject& target = shark("Shark", {0, 0, 40});
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
  frames(1);
  EXPECT_TRUE(shot.firsthited());
  EXPECT_TRUE(shot.destroyed());
  EXPECT_EQ(shot.targetLocked(), nullptr);
  EXPECT_FALSE(follow().detected());
  EXPECT_EQ(impacts, 1);  // the bullet's own impact effect
  seconds(1);
  EXPECT_FALSE(dead<SharkMoving>(target));
  EXPECT_EQ(ui().score, 0);
  EXPECT_FALSE(ui().hitted);
  EXPECT_FALSE(rig.camera->InAction);
  ui().checkGameOver();  // the end of the bolt cycle
  EXPECT_EQ(ui().totalLifes, 2);
}

TEST_F(BulletTest, ASharkThatCrossesTheLineOfFireAfterTheShotIsShownButCountsAsAMiss) {
  open(1);
  SceneObject& target = shark("Shark", {40, 0, 200});
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
  frames(1);
  EXPECT_EQ(shot.targetLocked(), nullptr);
  EXPECT_FALSE(follow().detected());
  target.transform().setPosition({0, -0.3f, 200});  // swims into the line of fire

  ASSERT_TRUE(stepUntil([&] { return shot.targetdetected(); }));
  EXPECT_TRUE(rig.camera->InAction);
  ASSERT_TRUE(stepUntil([&] { return shot.hited(); }));
  // The hit shows for one frame at normal speed, then the view goes back.
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
  EXPECT_TRUE(rig.camera->InAction);
  EXPECT_EQ(rig.camera->lookAtPosition, rig.camera->PositionHit);
  frames(1);
  EXPECT_FALSE(rig.camera->InAction);
  EXPECT_FALSE(dead<SharkMoving>(target));
  EXPECT_EQ(ui().score, 0);
  EXPECT_FALSE(ui().hitted);
  EXPECT_EQ(impacts, 0);
}

TEST_F(BulletTest, OneRayThroughTwoSharksKillsBothNearestFirst) {
  open(1);
  std::vector<std::string> order;
  auto overlapping = [&](const std::string& name, float z) {
    SceneObject& root = world.createObject(name);
    root.setTag("Shark");
    root.transform().setPosition({0, -0.7f, z});
    root.add<SphereCollider>().radius = 1.5f;
    root.add<OrderedReceiver>(&order);
    root.add<SharkMoving>();
    return &root;
  };
  SceneObject* nearer = overlapping("Nearer", 300);
  SceneObject* farther = overlapping("Farther", 300.05f);
  fire(Vec3(0.0f), kAhead);
  ASSERT_TRUE(stepUntil([&] { return bullet() == nullptr; }));
  EXPECT_TRUE(dead<SharkMoving>(*nearer));
  EXPECT_TRUE(dead<SharkMoving>(*farther));
  EXPECT_EQ(order, (std::vector<std::string>{"Nearer", "Farther"}));
  EXPECT_EQ(ui().score, 10);
  EXPECT_EQ(ui().killedCount, 2);
}

// Homing aims each step at the predicted impact point on the moving shark.
TEST_F(BulletTest, HomingCatchesAnAttackSharkSwimmingAcrossTheLineOfFire) {
  for (const bool homing : {true, false}) {
    SCOPED_TRACE(homing ? "homing" : "no homing");
    open(1);
    SceneObject& target = shark("Attack", kOnThePath, "Attack");
    target.transform().setEulerAngles({0, 90, 0});  // swims toward +x
    frames(1);
    target.get<AttackSharkMoving>()->moveSpeed = 8;
    const Vec3 start = target.transform().position();
    fire(Vec3(0.0f), kAhead, {.tune = [homing](AS_Bullet& b) { b.Homing = homing; }});
    ASSERT_TRUE(stepUntil([&] { return bullet() == nullptr; }));
    EXPECT_GT(target.transform().position().x - start.x, 2.5f);
    EXPECT_EQ(dead<AttackSharkMoving>(target), homing);
    EXPECT_EQ(ui().score, homing ? 10 : 0);
    EXPECT_EQ(ui().killedCount, 0);
  }
}

// What the receiver does with a detected hit: the damage hand-off, the hit sound at the wound at
// no less than half pitch in slow motion, and the decay effect left there.
class DamageLog : public AS_DamageReceiver {
  DS_COMPONENT(DamageLog)
 public:
  int damage = 0, suffix = -1;
  float distance = 0;
  void ApplyDamage(int d, Vec3, float dist, int s) override {
    damage = d;
    distance = dist;
    suffix = s;
  }
};

TEST_F(BulletTest, ADetectedHitHandsOnTheDamageSoundsAtTheWoundAndLeavesItsDecay) {
  open<RecordingPreset>(1);
  SceneObject& target = world.createObject("Shark");
  target.setTag("Shark");
  target.transform().setPosition(kOnThePath);
  target.add<SphereCollider>().radius = 1.5f;
  Hit_Head& head = target.add<Hit_Head>();
  head.Sounds = {AudioClip::fromSamples("bite", std::vector<int16_t>(22050, 1000), 1, 22050, world.log())};
  int decays = 0;
  head.DecayFX = makeTemplate("Wound", [&decays](SceneObject&) { ++decays; });
  DamageLog& damage = target.add<DamageLog>();
  rig.camera->SlowmotionNow(0.2f, 100);
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
  ASSERT_TRUE(stepUntil([&] { return shot.hited(); }));
  EXPECT_EQ(recorder().count("TargetHited Shark"), 1);
  EXPECT_EQ(damage.damage, 30);
  EXPECT_EQ(damage.suffix, 2);
  EXPECT_NEAR(damage.distance, 298.5f, 1.0f);
  EXPECT_EQ(decays, 1);
  SceneObject* sound = world.find("SoundHit");
  ASSERT_NE(sound, nullptr);
  EXPECT_LT(glm::distance(sound->transform().position(), target.transform().position()), 1.6f);
  ASSERT_NE(sound->get<AudioSource>(), nullptr);
  EXPECT_TRUE(sound->get<AudioSource>()->isPlaying());
  EXPECT_FLOAT_EQ(timeScale(), 0.2f);
  EXPECT_FLOAT_EQ(sound->get<AudioSource>()->pitch, 0.5f);
}

TEST_F(BulletTest, WithoutAPresetABulletStillHitsButNoSharkDies) {
  open(1);
  rig.camera->ActionPresets.clear();
  SceneObject& target = shark("Shark", kOnThePath);
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
  frames(1);
  EXPECT_EQ(shot.targetLocked(), &target);
  EXPECT_FALSE(rig.camera->InAction);
  ASSERT_TRUE(stepUntil([&] { return shot.hited(); }));
  seconds(1);
  EXPECT_FALSE(shot.targetdetected());
  EXPECT_FALSE(dead<SharkMoving>(target));
  EXPECT_EQ(ui().score, 0);
  EXPECT_FALSE(ui().hitted);
  EXPECT_EQ(impacts, 1);
}

// --- Survive ---------------------------------------------------------------------------------------

TEST_F(BulletTest, InSurviveTheBulletKillsSurviveSharksAndAnyOtherHitCostsALife) {
  struct Case {
    const char* name;
    bool shark, rock;
    int usedCoins;
    bool killed, hitted;
    int livesAtOnce, livesAfterTheBolt;
  };
  const Case cases[] = {
      {"a Survive shark", true, false, 0, true, true, 3, 3},
      {"a rock", false, true, 0, false, false, 2, 1},
      {"a rock with the power gun", false, true, 1, false, false, 3, 3},
      {"a shark and the rock behind it", true, true, 0, true, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->setInt(keys::Usedcoins, c.usedCoins);
    open(2);
    SceneObject* target = c.shark ? &shark("Survive", {0, 0, 30}, "Survive") : nullptr;
    if (c.rock) box("Rock", {0, 0, 45}, {6, 6, 2});
    AS_Bullet& shot = fire(Vec3(0.0f), kAhead);
    frames(1);
    EXPECT_EQ(shot.hitcount(), (c.shark ? 1 : 0) + (c.rock ? 1 : 0));
    if (target) {
      EXPECT_EQ(dead<SurviveShark>(*target), c.killed);
    }
    EXPECT_EQ(ui().hitted, c.hitted);
    EXPECT_EQ(ui().totalLifes, c.livesAtOnce);
    ui().checkGameOver();
    EXPECT_EQ(ui().totalLifes, c.livesAfterTheBolt);
  }
}

// --- which hits count --------------------------------------------------------------------------------

TEST_F(BulletTest, ThePlayerIsSeenOnlyByThePredictionProbe) {
  open<RecordingPreset>(1);
  // The hit ray goes through the player to the wall behind.
  SceneObject& self = box("Self", {0, 0, 20}, {4, 4, 1}, "Player");
  box("Wall", {0, 0, 40}, {4, 4, 1});
  AS_Bullet& first = fire(Vec3(0.0f), kAhead);
  frames(1);
  EXPECT_EQ(first.hitcount(), 1);
  EXPECT_EQ(impacts, 1);

  // The probe locks a receiver on the player; the detections and hit rays pass it by.
  world.destroy(self);
  SceneObject& decoy = box("Decoy", kOnThePath, {4, 4, 1}, "Player");
  decoy.add<Hit_Body>();
  frames(1);
  impacts = 0;
  AS_Bullet& second = fire({0, 0, 100}, kAhead);
  frames(1);
  EXPECT_EQ(second.targetLocked(), &decoy);
  EXPECT_EQ(recorder().count("FirstDetected Decoy"), 1);
  seconds(1);
  EXPECT_EQ(recorder().count("TargetDetected"), 0);
  EXPECT_EQ(recorder().count("TargetHited"), 0);
  EXPECT_EQ(impacts, 0);
}

// A crosswind bends the bullet toward a wall beside the line of fire: the hit counts only while
// its direction from the muzzle stays within 60 degrees of the line of fire.
TEST_F(BulletTest, HitsFarOffTheLineOfFireAreDropped) {
  struct Case {
    float muzzleVelocity;
    bool resolved;
  };
  for (const Case& c : {Case{150, true}, Case{10, false}}) {
    SCOPED_TRACE(c.muzzleVelocity);
    open(1);
    impacts = 0;
    box("Wall", {25, 0, 0}, {10, 400, 400});
    AS_Bullet& shot = fire(Vec3(0.0f), kAhead, {.gravity = false, .tune = [c](AS_Bullet& b) {
                                                   b.MuzzleVelocity = c.muzzleVelocity;
                                                   b.WindSpeed = {2000, 0, 0};
                                                 }});
    seconds(0.5);
    EXPECT_GT(shot.transform().position().x, 30.0f);
    EXPECT_EQ(shot.hited(), c.resolved);
    EXPECT_EQ(impacts, c.resolved ? 1 : 0);
  }
}

TEST_F(BulletTest, ABulletThatGoesOnThroughTargetsStopsAtTheSceneOrAtItsMostHits) {
  struct Case {
    const char* name;
    int hitCountMax;
    int expectedHits;
  };
  for (const Case& c : {Case{"stopped by the scene", 10, 4}, Case{"three hits at most", 3, 3}}) {
    SCOPED_TRACE(c.name);
    open<RecordingPreset>(1);
    impacts = 0;
    for (float z : {20.0f, 30.0f, 100.0f}) box("Plate", {0, 0, z}, {4, 4, 1});
    box("Cliff", {0, 0, 150}, {4, 4, 1}, "scene");
    box("Beyond", {0, 0, 250}, {4, 4, 1});
    AS_Bullet& shot = fire(Vec3(0.0f), kAhead, {.gravity = false, .tune = [c](AS_Bullet& b) {
                                                   b.DestroyWhenHit = false;
                                                   b.HitCountMax = c.hitCountMax;
                                                 }});
    seconds(0.6);
    EXPECT_EQ(shot.hitcount(), c.expectedHits);
    EXPECT_EQ(impacts, c.expectedHits);
    EXPECT_TRUE(shot.destroyed());
    EXPECT_EQ(recorder().count("OnBulletDestroy"), 1);
  }
}

TEST_F(BulletTest, WithoutGravityEveryTargetOnTheLineReportsAndNoneIsLocked) {
  open<RecordingPreset>(1);
  for (float z : {100.0f, 2000.0f, 5900.0f, 7000.0f}) box("Target" + std::to_string(static_cast<int>(z)), {0, 0, z}, {4, 4, 1}).add<Hit_Body>();
  box("Self", {0, 0, 500}, {4, 4, 1}, "Player").add<Hit_Body>();
  AS_Bullet& shot = fire(Vec3(0.0f), kAhead, {.gravity = false, .tune = {}});
  frames(1);
  EXPECT_EQ(recorder().count("FirstDetected"), 3);
  EXPECT_EQ(recorder().count("FirstDetected Target7000"), 0);
  EXPECT_EQ(recorder().count("FirstDetected Self"), 0);
  EXPECT_EQ(shot.targetLocked(), nullptr);
}

// A bullet held still still looks back two units along its flight, to its own position.
TEST_F(BulletTest, ABulletThatHasNotMovedStillCastsATwoUnitHitRay) {
  for (const float behind : {1.0f, 3.0f}) {
    SCOPED_TRACE(behind);
    world.clock().setPhysicsStep(1.0f / 60);  // one step a frame: the hook never sees a stale length
    open(1);
    impacts = 0;
    AS_Bullet& shot = fire(Vec3(0.0f), kAhead, {.gravity = false, .kinematic = true, .tune = {}});
    frames(2);
    box("Plate", {0, 0, 30 - behind}, {4, 4, 0.2f});
    shot.transform().setPosition({0, 0, 30});
    seconds(0.2);
    EXPECT_EQ(shot.transform().position(), Vec3(0, 0, 30));
    EXPECT_EQ(shot.hited(), behind < 2);
  }
}

// --- a whole shot through the rifle ---------------------------------------------------------------------

TEST_F(BulletTest, AShotFromTheRifleKillsScoresAndSettlesAsAHitThenAMissCostsALife) {
  open(1);
  PlayerRig player = buildPlayerRig(world, bullets());
  SceneObject& target = shark("Shark", {0, 0.6f - 0.7f, 300});
  seconds(0.5);
  player.holder->Shoot();
  ASSERT_TRUE(stepUntil([&] { return dead<SharkMoving>(target); }));
  ASSERT_TRUE(stepUntil([&] { return !ui().hitted; }, 60 * 10));  // the bolt cycle settled the hit
  EXPECT_EQ(ui().score, 5);
  EXPECT_EQ(ui().totalLifes, 3);

  seconds(3);
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
  player.holder->Shoot();
  ASSERT_TRUE(stepUntil([&] { return ui().totalLifes == 2; }, 60 * 10));
  EXPECT_EQ(ui().score, 5);
}

}  // namespace
}  // namespace ds::test
