// Attack sharks: the waves and the danger icon, the approach, the strike within 35 units with the
// game-over sequence and the revive offer, death, and the clearing for a continued game.
#include <gtest/gtest.h>

#include "CreatureTest.h"
#include "creatures/AttackSharkMoving.h"
#include "creatures/AttackSharkSpawnning.h"

namespace ds {
namespace {

using test::CreatureTest;
using test::kHunt;

// Adds the attack spawner to the creature scene. Sharks are made through the spawner, so they
// carry its target and stand in its list as they do in play.
class AttackSharkTest : public CreatureTest {
 protected:
  // The Hunt scene with the attack spawner and its danger icon; the player at `playerAt`.
  void loadHunt(const Vec3& playerAt = {0, 0, 0}) {
    // Runs after load has built the game state and the player, so both can be used here.
    load(kHunt, [&](Scene&) {
      player->transform().setPosition(playerAt);
      SceneObject& o = world.createObject("AttackSharkSpawnning");
      spawner = &o.add<AttackSharkSpawnning>();
      icon = &world.createObject("dangerIcon");
      icon->setActive(false);
      spawner->dangerIcon = ref(icon);
      spawner->targetPlayer = ref(player);
      spawner->attackShark = makeTemplate("AttackShark", [](SceneObject& root) {
        sharkBody(root, "Attack");
        root.createChild("Marker").transform().setLocalPosition({0, 8, 0});
        root.add<AttackSharkMoving>();
      });
    });
  }
  // An attack shark made by the spawner, then moved to `at` and aimed at the player.
  AttackSharkMoving& attackAt(const Vec3& at) {
    // The spawner picks a random place, so the shark is moved afterwards to get a known distance,
    // and has to be aimed again from there.
    spawner->spawnAttackShark();
    SceneObject& shark = *spawner->totalAttackSharks.back().get();
    shark.transform().setPosition(at);
    shark.transform().lookAt(player->transform().position());
    return *shark.get<AttackSharkMoving>();
  }
  // The spawner's own list, which a shark leaves as soon as it is killed. inWater counts by tag
  // instead and still sees a killed shark while its body sinks.
  size_t listed() const { return spawner->totalAttackSharks.size(); }
  size_t inWater() { return world.findWithTag("Attack").size(); }

  // Both stay null until loadHunt has run, so a test calls it first.
  AttackSharkSpawnning* spawner = nullptr;
  SceneObject* icon = nullptr;
};

TEST_F(AttackSharkTest, ASharkIsMadeFarOutInFrontFacingThePlayerWithTheIconShown) {
  loadHunt();
  // Places are random; fifty sharks give the range checks below a fair spread.
  for (int i = 0; i < 50; ++i) spawner->spawnAttackShark();
  ASSERT_EQ(listed(), 50u);
  for (const Ref<SceneObject>& s : spawner->totalAttackSharks) {
    const Vec3 p = s->transform().position();
    EXPECT_TRUE(p.x >= -526 && p.x <= 527 && p.y >= 8 && p.y <= 127 && p.z >= 500 && p.z <= 549)
        << p.x << ", " << p.y << ", " << p.z;
    EXPECT_EQ(p, glm::round(p)) << "whole numbers";
    // The player is at the origin, so -p points from the shark to the player. A dot product above
    // 0.9999 allows less than one degree of error.
    EXPECT_GT(glm::dot(s->transform().forward(), glm::normalize(-p)), 0.9999f);
    EXPECT_EQ(s->get<AttackSharkMoving>()->target, player);
  }
  EXPECT_TRUE(icon->activeSelf());
}

TEST_F(AttackSharkTest, AWaveOfThreeSpansTenSecondsAndAKillBetweenHidesTheIconUntilTheNext) {
  loadHunt({0, 0, -100000});  // too far to be reached while the wave comes
  // The first shark is made as the routine starts, before any frame is stepped.
  spawner->startRoutine(spawner->placeAttackShark(3));
  EXPECT_EQ(listed(), 1u);
  EXPECT_TRUE(icon->activeSelf());

  world.step(1.0 / 60);
  spawner->totalAttackSharks.front()->get<AttackSharkMoving>()->sharkDie();
  EXPECT_EQ(listed(), 0u);
  EXPECT_FALSE(icon->activeSelf());

  const int second = framesUntil([&] { return listed() == 1; });
  EXPECT_TRUE(icon->activeSelf());
  // Waits for two, not three: the first shark was killed and has left the list.
  const int third = framesUntil([&] { return listed() == 2; });
  // One frame was stepped before the counting began, hence the 1; 5 s at 60 frames a second are
  // 300 frames.
  EXPECT_EQ(1 + second, 300) << "the second 5 s after the first";
  EXPECT_EQ(third, 300) << "the third 5 s after the second";
  seconds(20);
  EXPECT_EQ(listed(), 2u) << "no fourth";
}

TEST_F(AttackSharkTest, ASharkWithNoTargetSwimsButNeverStrikes) {
  loadHunt();
  spawner->targetPlayer = {};
  spawner->spawnAttackShark();
  AttackSharkMoving& shark = *spawner->totalAttackSharks.back()->get<AttackSharkMoving>();
  const Vec3 from = shark.transform().position();
  seconds(1);
  EXPECT_FALSE(shark.distanceReached) << "its distance keeps its first value, which is under 35";
  EXPECT_EQ(deathSounds(), 0);
  EXPECT_GT(glm::distance(shark.transform().position(), from), 20.0f);
}

TEST_F(AttackSharkTest, WaveSizesAreOneToThreeAndAnyOtherCountSendsNone) {
  loadHunt({0, 0, -100000});
  struct Case {
    int no;
    size_t sharks;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{-1, 0}}) {
    // Clears the previous wave, so the count belongs to this case alone.
    spawner->destroyAttckSharks();
    world.step(1.0 / 60);
    spawner->startRoutine(spawner->placeAttackShark(c.no));
    // The third shark of a full wave comes 10 s after the first, so 11 s are enough to see any
    // wave complete.
    seconds(11);
    EXPECT_EQ(listed(), c.sharks) << "wave of " << c.no;
  }
}

TEST_F(AttackSharkTest, ASharkSpawnedWhileTheGameIsOverIsMadeButShowsNoIconAndWaits) {
  loadHunt();
  ui->gameOver = true;
  AttackSharkMoving& shark = attackAt({0, 0, 300});
  EXPECT_EQ(listed(), 1u);
  EXPECT_FALSE(icon->activeSelf());
  seconds(2);
  EXPECT_EQ(shark.transform().position(), Vec3(0, 0, 300)) << "frozen while the game is over";
  // The starting speed is random, so it is read here and the later checks are made relative to it.
  const float speed = shark.moveSpeed;
  EXPECT_GE(speed, 20.0f);
  EXPECT_LE(speed, 29.0f);

  ui->gameOver = false;
  seconds(1);
  // Speeding up while it swims, it covers more than its starting speed in the first second: from
  // 20 units a second it makes about 24 units.
  EXPECT_LT(shark.transform().position().z, 300 - speed);
  EXPECT_NEAR(shark.moveSpeed, speed + 8, 1e-3f) << "speeds up 8 units a second, each second";
}

TEST_F(AttackSharkTest, ASharkWithin35UnitsStrikesTurnsTheFogRedAndTheOfferFollows) {
  loadHunt();
  AttackSharkMoving& shark = attackAt({0, 0, 60});
  // The offer destroys the shark, after which the plain reference must not be used. This Ref can
  // still be asked and then tests false.
  const Ref<SceneObject> body = ref(shark.object());
  float before = 0;
  const int strikeFrame = framesUntil([&] {
    // Runs once after each stepped frame and stops recording at the strike, so it keeps the
    // distance of the last frame before it.
    if (!shark.distanceReached) before = shark.distance;
    return shark.distanceReached;
  });
  ASSERT_GT(strikeFrame, 0);
  EXPECT_GE(before, 35.0f);
  EXPECT_LT(shark.distance, 35.0f);
  EXPECT_EQ(shark.sharkAnimator->getInteger("State"), 5);
  EXPECT_FALSE(shark.object().child(0)->activeSelf()) << "the marker goes";
  EXPECT_EQ(deathSounds(), 1);
  EXPECT_TRUE(ui->gun.get() == nullptr || !ui->gun->activeSelf());
  const Vec3 struckAt = shark.transform().position();

  // Red is absent at 0.45 s and present at 0.55 s, which puts the change at about half a second
  // after the strike.
  seconds(0.45);
  EXPECT_FALSE(fogIsRed());
  seconds(0.1);
  EXPECT_TRUE(fogIsRed());
  EXPECT_EQ(shark.transform().position(), struckAt) << "it stops where it struck";

  // 0.45 + 0.1 + 1.9 makes 2.45 s since the strike, just short of the offer.
  seconds(1.9);
  EXPECT_FALSE(offer->activeSelf());
  seconds(0.1);  // 2.5 s after the strike
  EXPECT_TRUE(offer->activeSelf());
  EXPECT_EQ(offerHeadline(), "Lifes Over");
  EXPECT_EQ(offerReward(), "+1 Life");
  EXPECT_FALSE(ui->gameOver);
  EXPECT_FALSE(body) << "the offer cleared every attack shark, the striking one too";
  EXPECT_EQ(listed(), 0u);
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_TRUE(fogIsRed()) << "until the revive takes the blood away";
}

TEST_F(AttackSharkTest, WithoutTheClearingAStruckSharkSwimsOnPastThreeSecondsLater) {
  loadHunt();
  // Set after loadHunt, because loading the Hunt scene writes 1 to this key.
  prefs->setInt(keys::HuntKey, 0);  // the offer then leaves the attack sharks alone
  // 34 units is already inside the range of 35, so the strike comes with the first frame.
  AttackSharkMoving& shark = attackAt({0, 0, 34});
  world.step(1.0 / 60);
  ASSERT_TRUE(shark.distanceReached);
  const Vec3 struckAt = shark.transform().position();
  // Stops just short of 3 s after the strike; the 0.1 s that follows crosses it.
  seconds(2.95);
  EXPECT_FALSE(shark.sharkKilled);
  EXPECT_EQ(shark.transform().position(), struckAt);
  seconds(0.1);
  EXPECT_TRUE(shark.sharkKilled);
  EXPECT_EQ(shark.sharkAnimator->getInteger("State"), 2);
  const float speed = shark.moveSpeed;
  const Vec3 from = shark.transform().position();
  seconds(1);
  // One second at a constant speed covers exactly that many units; a shark that still sped up
  // would cover about 4 more.
  EXPECT_NEAR(glm::distance(shark.transform().position(), from), speed, 1e-2f) << "on past, no faster";
  EXPECT_EQ(shark.moveSpeed, speed);
  EXPECT_EQ(listed(), 1u) << "a struck shark stays listed";
}

TEST_F(AttackSharkTest, TwoSharksStrikingCloseTogetherEachPlayTheDeathAndBringTheOffer) {
  loadHunt();
  prefs->setInt(keys::HuntKey, 0);  // keep both sharks, so that both strikes run to their end
  // The first has 1 unit to go before it strikes and the second 35. Even from the slowest start of
  // 20 units a second, gaining 8 each second, the second needs about 1.4 s, well within the 2.5 s
  // before the first offer.
  attackAt({0, 0, 36});
  attackAt({0, 0, 70});
  const int first = framesUntil([&] { return deathSounds() == 1; });
  // Counted from the first strike, since the frames before it are already spent.
  const int second = framesUntil([&] { return deathSounds() == 2; });
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_LT(second, 150) << "close together: the second strikes before the first's offer";

  const int firstOffer = framesUntil([&] { return offer->activeSelf(); });
  // From the first strike to its offer are the frames up to the second strike plus those after it:
  // 150 frames, or 2.5 s.
  EXPECT_EQ(second + firstOffer, 150);
  // Hidden again so that the second offer can be seen to appear.
  offer->setActive(false);
  const int secondOffer = framesUntil([&] { return offer->activeSelf(); });
  // Both counts start after the second strike, so their sum is that strike's own delay.
  EXPECT_EQ(firstOffer + secondOffer, 150) << "the second strike's own offer, 2.5 s after it";
}

TEST_F(AttackSharkTest, TheIconStaysWhileAStruckSharkIsListedAndGoesWithTheLastKill) {
  loadHunt();
  prefs->setInt(keys::HuntKey, 0);
  AttackSharkMoving& struck = attackAt({0, 0, 34});
  AttackSharkMoving& coming = attackAt({0, 0, 400});
  world.step(1.0 / 60);
  ASSERT_TRUE(struck.distanceReached);
  coming.sharkDie();
  // One shark is dead, but the struck one is still in the list, and the icon goes only when the
  // list is empty.
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(coming.sharkAnimator->getInteger("State"), 6);
  EXPECT_FALSE(coming.object().child(0)->activeSelf());
  // A shark that has already struck can still be killed, and that takes it off the list.
  struck.sharkDie();
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_EQ(listed(), 0u);
}

TEST_F(AttackSharkTest, ClearingForAContinuedGameEndsEverySharkInAnyStateAndPutsTheGameBackOn) {
  loadHunt();
  prefs->setInt(keys::HuntKey, 0);
  AttackSharkMoving& struck = attackAt({0, 0, 34});
  attackAt({0, 0, 400});
  // Killed below before the clearing, so it is off the spawner's list while its body is still in
  // the water.
  AttackSharkMoving& sinking = attackAt({0, 0, 500});
  world.step(1.0 / 60);
  sinking.sharkDie();
  const Ref<SceneObject> sinkingBody = ref(sinking.object());
  ui->gameOver = true;
  // This is the game UI's own icon, separate from the spawner's. It is switched on so that the
  // clearing has something to hide.
  uiDangerIcon->setActive(true);
  ASSERT_TRUE(struck.distanceReached);

  spawner->startSpawnningAttck();
  EXPECT_EQ(listed(), 0u);
  EXPECT_FALSE(ui->gameOver);
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_FALSE(uiDangerIcon->activeSelf());
  // The cleared sharks are looked for by tag only after a frame has passed, so that their removal
  // has taken effect.
  world.step(1.0 / 60);
  // Of three sharks the two still listed are gone; the clearing goes by the list, not by the tag.
  EXPECT_EQ(inWater(), 1u) << "only the sinking one, no longer listed, is left to go by itself";
  EXPECT_TRUE(sinkingBody);
}

}  // namespace
}  // namespace ds
