// Survive mode: the timer, one shark a second and one every 1.5 s after the first minute, the
// strike within 30 units, pausing, and the restart after a paid-out revive with the timer kept.
#include <gtest/gtest.h>

#include "CreatureTest.h"
#include "creatures/SurviveGameManger.h"
#include "creatures/SurviveShark.h"

namespace ds {
namespace {

using test::CreatureTest;
using test::kSurvive;

// loadSurvive must run before the other helpers: it sets director, which they follow without a
// null check.
class SurviveTest : public CreatureTest {
 protected:
  // The Survive scene with its director; its sharks swim at `speed`.
  void loadSurvive(float speed = 30) {
    // speed is copied into both lambdas, so neither refers to the parameter once loadSurvive has
    // returned.
    load(kSurvive, [&, speed](Scene&) {
      SceneObject& o = world.createObject("SurviveGameManger");
      timerText = &o.createChild("timerText").add<Text>();
      director = &o.add<SurviveGameManger>();
      director->timerText = ref(timerText);
      director->player = ref(player);
      director->surviveShark = makeTemplate("SurviveShark", [speed](SceneObject& root) {
        sharkBody(root, "Survive");
        root.add<SurviveShark>().moveSpeed = speed;
      });
    });
  }
  // Counts the director's own list, which a restart empties at once; inWater() counts the objects
  // in the world, which stay until that frame ends.
  size_t made() const { return director->spawnnedSharks.size(); }
  size_t inWater() { return world.findWithTag("Survive").size(); }
  SurviveShark& last() { return *director->sShark->get<SurviveShark>(); }
  // A shark of the director, moved to `at` and aimed at the player.
  SurviveShark& sharkAt(const Vec3& at) {
    // Waits for the director's next shark rather than making one, so about a second passes and
    // earlier sharks swim on meanwhile. The position is set before lookAt because the aim is
    // worked out from it.
    const size_t before = made();
    framesUntil([&] { return made() > before; });
    SurviveShark& s = last();
    s.transform().setPosition(at);
    s.transform().lookAt(player->transform().position());
    return s;
  }

  SurviveGameManger* director = nullptr;
  Text* timerText = nullptr;
};

TEST_F(SurviveTest, TheFirstSharkComesOneSecondAfterTheStartThenOneASecond) {
  loadSurvive();
  EXPECT_EQ(framesUntil([&] { return made() == 1; }), 60);
  EXPECT_EQ(framesUntil([&] { return made() == 2; }), 61) << "the wait starts in the frame after a shark";
  SurviveShark& s = last();
  const Vec3 p = s.transform().position() + s.transform().forward() * (s.moveSpeed / 60);  // it swam a step
  // The check takes the player to stand at the origin, so -p points from the shark to it; a dot
  // product above 0.999 allows an aim off by about 2.5 degrees.
  EXPECT_GT(glm::dot(s.transform().forward(), glm::normalize(-p)), 0.999f);
  EXPECT_EQ(s.target, player);
}

TEST_F(SurviveTest, SharksAreMadeInsideTheirBoxAtWholeNumbers) {
  Random random(3);
  for (int i = 0; i < 200; ++i) {
    const Vec3 p = surviveSharkSpawnPoint(random);
    ASSERT_TRUE(p.x >= -158 && p.x <= 469 && p.y >= 8 && p.y <= 72 && p.z >= 500 && p.z <= 599);
    ASSERT_EQ(p, glm::round(p));
  }
}

TEST_F(SurviveTest, TheTimerShowsWholeSecondsAndTheIntervalChangesOnlyStrictlyAboveSixty) {
  loadSurvive(0);  // sharks that never arrive, so that play runs the whole minute
  seconds(59.9);
  EXPECT_EQ(timerText->text, "59");
  EXPECT_FALSE(director->difficult);

  // Without this the step would add 1/60 s and carry the timer from 60 past the limit before the
  // check.
  director->timeSpeed = 0;  // hold the timer where we put it
  director->timer = 60;
  world.step(1.0 / 60);
  EXPECT_EQ(timerText->text, "60");
  EXPECT_FALSE(director->difficult);
  EXPECT_EQ(director->waitingTime, 1.0f);
  director->timer = 60.001f;
  world.step(1.0 / 60);
  EXPECT_TRUE(director->difficult);
  EXPECT_EQ(director->waitingTime, 1.5f);
}

TEST_F(SurviveTest, AfterARevivePlayGoesOnWithTheTimerAndTheLongerIntervalKept) {
  loadSurvive(0);
  director->timer = 70;
  world.step(1.0 / 60);
  ASSERT_EQ(director->waitingTime, 1.5f);
  framesUntil([&] { return made() == 3; });
  ui->gameOver = true;
  // Longer than one 1.5 s wait, so the old routine wakes, finds the game over and ends before the
  // restart; otherwise two routines would make sharks.
  seconds(3);
  const float stopped = director->timer;

  director->startSpawnning();
  EXPECT_FALSE(ui->gameOver);
  EXPECT_EQ(made(), 0u);
  world.step(1.0 / 60);
  EXPECT_EQ(inWater(), 0u);
  EXPECT_NEAR(director->timer, stopped + 1.0f / 60, 1e-4f);
  EXPECT_TRUE(director->difficult);
  EXPECT_EQ(director->waitingTime, 1.5f);
  // One of the 90 frames in 1.5 s was already stepped above, which leaves 89; the next shark takes
  // the full 90 and the one frame before its wait starts.
  EXPECT_EQ(framesUntil([&] { return made() == 1; }), 89) << "1.5 s after the restart";
  EXPECT_EQ(framesUntil([&] { return made() == 2; }), 91);
}

TEST_F(SurviveTest, ASharkWithin30UnitsStrikesEndsPlayAndTheOfferFollows) {
  loadSurvive();
  // 15 units outside the range: at 30 units a second, 0.5 a frame, it gets there in about half a
  // second.
  SurviveShark& shark = sharkAt({0, 0, 45});
  float before = 0;
  const int strike = framesUntil([&] {
    // Keeps the last distance measured while the shark was still swimming, so the checks below
    // show that the strike fell in the frame that crossed 30.
    if (!shark.sharkDead) before = shark.distance;
    return shark.sharkDead;
  });
  ASSERT_GT(strike, 0);
  EXPECT_GE(before, 30.0f);
  EXPECT_LT(shark.distance, 30.0f);
  EXPECT_TRUE(ui->gameOver);
  EXPECT_EQ(shark.sharkAnimator->getInteger("State"), 5);
  EXPECT_EQ(deathSounds(), 1);
  const float timer = director->timer;
  const size_t sharks = made();

  const Vec3 at = shark.transform().position();
  seconds(0.55);
  EXPECT_TRUE(fogIsRed());
  // The waits add up to 2.45 s with no offer and then 2.55 s with one, which places it about 2.5 s
  // after the strike.
  seconds(1.9);
  EXPECT_FALSE(offer->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(offer->activeSelf());
  EXPECT_EQ(offerHeadline(), "Lifes Over");
  EXPECT_EQ(offerReward(), "+1 Life");
  EXPECT_TRUE(ui->gameOver) << "a Survive offer keeps the game over";
  EXPECT_EQ(director->timer, timer) << "the timer stopped";
  EXPECT_EQ(shark.transform().position(), at) << "the striking shark stays where it is";
  EXPECT_LE(made(), sharks + 1) << "at most the shark already on its way was made";
}

TEST_F(SurviveTest, ASharkAlreadyInRangeOfAFrozenGameStrikesToo) {
  loadSurvive();
  // While the second shark is awaited the first swims only some 30 units from 300, so neither is
  // in range until one is moved there.
  SurviveShark& first = sharkAt({0, 0, 300});
  SurviveShark& second = sharkAt({0, 0, 400});
  first.transform().setPosition({0, 0, 25});
  world.step(1.0 / 60);
  ASSERT_TRUE(first.sharkDead);
  ASSERT_TRUE(ui->gameOver);
  ASSERT_FALSE(second.sharkDead);

  // The second one was on its way when the game ended: frozen, but in range it strikes all the same.
  const Vec3 frozenAt = second.transform().position();
  world.step(1.0 / 60);
  EXPECT_EQ(second.transform().position(), frozenAt);
  second.transform().setPosition({0, 0, 20});
  world.step(1.0 / 60);
  EXPECT_TRUE(second.sharkDead);
  EXPECT_EQ(second.sharkAnimator->getInteger("State"), 5);
  EXPECT_EQ(deathSounds(), 2);
  EXPECT_TRUE(ui->gameOver);
}

TEST_F(SurviveTest, ASharkMadeJustAfterGameOverIsFrozenAndGoesWithTheNextRevive) {
  loadSurvive();
  seconds(0.5);
  ui->gameOver = true;  // the wave routine is inside its wait
  // Half of the 60-frame wait is over, and the game's end is not looked at until the wait is done
  // and its shark made.
  ASSERT_EQ(framesUntil([&] { return made() == 1; }), 30);
  SurviveShark& late = last();
  // The handle turns false once the object is destroyed; late is a plain reference and must not be
  // used after that.
  const Ref<SceneObject> body = ref(late.object());
  const Vec3 at = late.transform().position();
  seconds(3);
  EXPECT_EQ(late.transform().position(), at);
  EXPECT_EQ(made(), 1u) << "the routine has ended";

  director->startSpawnning();
  world.step(1.0 / 60);
  EXPECT_FALSE(body);
}

TEST_F(SurviveTest, ARestartDuringAWaitLeavesTwoWaveRoutinesMakingSharks) {
  loadSurvive(0);
  seconds(0.5);
  director->startSpawnning();  // the first routine is inside its wait and goes on
  EXPECT_EQ(framesUntil([&] { return made() == 1; }), 30) << "the first routine's shark, at 1 s";
  EXPECT_EQ(framesUntil([&] { return made() == 2; }), 30) << "the second routine's, 1 s after the restart";
  // Each routine takes 61 frames a shark, so these 600 frames add about ten from each to the two
  // already made.
  seconds(10);
  EXPECT_GE(made(), 20u) << "two sharks a second";

  ui->gameOver = true;  // each routine ends at its next check; at most one shark each is still due
  const size_t atGameOver = made();
  seconds(5);
  EXPECT_LE(made(), atGameOver + 2);
  director->startSpawnning();
  // The restart emptied the list, so the count begins at 0: sharks come at frames 60, 121, 182,
  // 243 and 304 of these 330. Two routines would give about ten.
  seconds(5.5);
  EXPECT_EQ(made(), 5u) << "one routine again, a shark a second";
}

TEST_F(SurviveTest, PausingStopsTheTimerTheSharksAndTheWaves) {
  loadSurvive();
  SurviveShark& shark = sharkAt({0, 0, 400});
  world.step(1.0 / 60);
  manager->pauseButtonClicked();
  ASSERT_TRUE(manager->gamePaused);
  const float timer = director->timer;
  const Vec3 at = shark.transform().position();
  const size_t sharks = made();
  seconds(5);
  EXPECT_EQ(director->timer, timer);
  EXPECT_EQ(shark.transform().position(), at);
  EXPECT_EQ(made(), sharks);

  manager->resumeButtonĆlicked();
  // 66 frames: enough to finish the interrupted wait but not a second one, and the shark swims 33
  // units, past the 25 asked for.
  seconds(1.1);
  EXPECT_GT(director->timer, timer + 1);
  EXPECT_LT(shark.transform().position().z, at.z - 25);
  EXPECT_EQ(made(), sharks + 1);
}

TEST_F(SurviveTest, AKilledSharkSinksStaysListedAndARevivesClearingDestroysItAtOnce) {
  loadSurvive();
  SurviveShark& shark = sharkAt({0, 0, 400});
  world.step(1.0 / 60);
  const Ref<SceneObject> body = ref(shark.object());
  shark.sharkDie();
  EXPECT_EQ(shark.sharkAnimator->getInteger("State"), 6);
  const float y = shark.transform().position().y;
  seconds(1);
  EXPECT_NEAR(shark.transform().position().y, y - 15, 1e-2f);
  EXPECT_FALSE(ui->gameOver) << "a killed shark never strikes";
  EXPECT_EQ(director->spawnnedSharks.front(), body) << "it stays listed";

  director->startSpawnning();
  EXPECT_TRUE(body);
  world.step(1.0 / 60);
  EXPECT_FALSE(body) << "gone at the end of the clearing's frame, not 4 s after its death";
}

TEST_F(SurviveTest, AKilledSharkGoesFourSecondsAfterItsDeathAndItsHandleThenClearsQuietly) {
  loadSurvive();
  SurviveShark& shark = sharkAt({0, 0, 400});
  world.step(1.0 / 60);
  const Ref<SceneObject> body = ref(shark.object());
  shark.sharkDie();
  seconds(3.9);
  EXPECT_TRUE(body);
  seconds(0.2);
  EXPECT_FALSE(body);
  // The list still holds the handle of the destroyed shark, so clearing has to cope with an object
  // that is gone.
  director->destroyAllSharks();
  EXPECT_EQ(made(), 0u);
}

}  // namespace
}  // namespace ds
