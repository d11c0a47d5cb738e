// The sharks on the real game scenes, driven as a script would: in Hunt, the target sharks come in
// and swim to and fro in view, and three kills send an attack shark that strikes when left alone and brings the revive offer; in Survive, the sharks
// come one a second, the timer counts, pausing holds everything and a shark that gets through
// ends play with the offer.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "SceneSession.h"
#include "support/SharkWatch.h"

namespace ds::test {
namespace {

class CreatureSessionTest : public SceneSession {
 protected:
  std::vector<Value> tagged(const std::string& tag) {
    const Value objects = ok(Value{{"cmd", "find"}, {"tag", tag}})["objects"];
    return {objects.begin(), objects.end()};
  }
  static std::string idOf(const Value& found) { return "#" + std::to_string(found["id"].get<int>()); }
  bool fogIsRed() { return ok(R"({"cmd":"scene"})")["fogColor"] == Value({1.0, 0.0, 0.0, 1.0}); }
  bool gameOver() { return get("GameUI", "GameUI", "gameOver").get<bool>(); }
  double gameTime() { return ok(R"({"cmd":"time"})")["time"].get<double>(); }
  // Frames of 1/60 s until `condition` holds, at most `limit`; answers how many (-1: never).
  template <class Condition>
  int framesUntil(Condition condition, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step(1);
      if (condition()) return i;
    }
    return -1;
  }

  // One target shark killed as the bullet camera kills it (the shark dies, the score and the kill
  // count go up, the shot counts as a hit), then the shot settled as the bolt cycle settles it.
  void killTargetShark() {
    const std::vector<Value> sharks = tagged("Shark");
    ASSERT_FALSE(sharks.empty());
    call(idOf(sharks.front()), "SharkMoving", "sharkDie");
    ok(R"({"cmd":"set","object":"GameUI","component":"GameUI","field":"hitted","value":true})");
    call("GameUI", "GameUI", "increaseScore", {5});
    call("GameManager", "GameManager", "releaseButtons");
    call("GameUI", "GameUI", "spawnAttackShark");
    call("GameUI", "GameUI", "checkGameOver");
  }
};

TEST_F(CreatureSessionTest, HuntSharksFaceThePlayerAsTheyComeAndTheWallInFrontTurnsThemAway) {
  startHunt();
  std::set<int> checked;
  for (int frame = 0; frame < 60 * 16 && checked.size() < 5; ++frame) {
    step(1);
    for (const Value& s : tagged("Shark")) {
      if (!checked.insert(s["id"].get<int>()).second) continue;
      SCOPED_TRACE(s.dump());
      step(1);  // its first frame: it turns to the player, swims a step and looks ahead
      const std::string id = idOf(s);
      const Value p = get(id, "Transform", "position"), f = get(id, "Transform", "forward");
      double dot = 0, length = 0;
      for (int i = 0; i < 3; ++i) {
        dot -= f[i].get<double>() * p[i].get<double>();
        length += p[i].get<double>() * p[i].get<double>();
      }
      EXPECT_GT(dot / std::sqrt(length), 0.98) << "heading for the player";
      EXPECT_GT(p[2].get<double>(), 140.0) << "it comes from out in front";
      EXPECT_LT(p[2].get<double>(), 260.0) << "near enough to see without the scope";
      EXPECT_FALSE(get(id, "SharkMoving", "groundFound").get<bool>()) << "nothing to turn it yet";
    }
  }
  EXPECT_EQ(checked.size(), 5u);

  // The first shark swims in until the unseen wall in front of the player turns it, and it turns
  // well out of the player's reach.
  const std::string first = "#" + std::to_string(*checked.rbegin());
  const int seen = framesUntil([&] { return !get(first, "SharkMoving", "hit").is_null(); }, 60 * 20);
  ASSERT_GT(seen, 0) << "its look-ahead met nothing";
  EXPECT_EQ(get(first, "SharkMoving", "hit")["name"], "NearWall");
  EXPECT_TRUE(get(first, "SharkMoving", "groundFound").get<bool>());
  EXPECT_GT(get(first, "Transform", "position")[2].get<double>(), 100.0);
}

// A minute of play with nobody shooting, watched through the driver: the sharks swim free for much
// of their time, turn at random now and then, stay in the water and out of the player's reach,
// and one is always in view without the scope, big enough to see.
TEST_F(CreatureSessionTest, HuntSharksSwimFreeInViewForAMinuteAndStayInTheWater) {
  startHunt();
  const SharkWatchFigures f = SharkWatch([&](const Value& c) { return ok(c); }).watch(60 * 60);
  EXPECT_LT(f.obstacleShare(), 0.5) << "in obstacle turns";
  EXPECT_GE(f.randomTurns, 5);
  EXPECT_GT(f.nearest, 60.0) << "the player is not reached";
  EXPECT_GT(f.lowestY, -22.0) << "above the sand";
  EXPECT_LT(f.highestY, 160.0) << "under the surface";
  EXPECT_GT(f.inViewShare(), 0.85);
  EXPECT_GT(f.medianNearestInViewPixels(), 40.0) << "the nearest shark in view, nose to tail on a 1280 x 720 screen";
}

TEST_F(CreatureSessionTest, HuntThreeKillsSendAnAttackSharkThatStrikesAndBringsTheReviveOffer) {
  startHunt();
  ASSERT_GT(framesUntil([&] { return tagged("Shark").size() >= 3; }, 60 * 10), 0) << "the spawner fills the sea";
  EXPECT_FALSE(shown("dangerIcon"));
  for (int kill = 0; kill < 3; ++kill) {
    killTargetShark();
    step(1);
    EXPECT_EQ(tagged("Attack").size(), kill < 2 ? 0u : 1u) << "after kill " << kill + 1;
  }
  EXPECT_EQ(get("GameUI", "GameUI", "score").get<int>(), 15);
  EXPECT_TRUE(shown("dangerIcon"));
  // The first third kill of an installation explains the attack, with play paused; the help
  // screen covers the icon like every panel that interrupts play.
  ASSERT_TRUE(shown("helpScreen"));
  EXPECT_FALSE(send(R"({"cmd":"tap","object":"dangerIcon"})").value("ok", true)) << "covered";
  tap("gotItButton");
  EXPECT_TRUE(tap("dangerIcon")["clicked"].get<bool>()) << "in play it is on top";

  // Left alone, the first attack shark comes all the way in and strikes.
  const std::string shark = idOf(tagged("Attack").front());
  const int strike = framesUntil([&] { return get(shark, "AttackSharkMoving", "distanceReached").get<bool>(); },
                                 60 * 30);
  ASSERT_GT(strike, 0);
  EXPECT_LT(get(shark, "AttackSharkMoving", "distance").get<double>(), 35.0);
  EXPECT_EQ(get(shark, "Animator", "State").get<int>(), 5);
  EXPECT_FALSE(fogIsRed());
  const double struckAt = gameTime();

  EXPECT_EQ(framesUntil([&] { return fogIsRed(); }, 60 * 3), 30) << "half a second after the strike";
  EXPECT_FALSE(shown("GameEndObject"));
  step(119);
  EXPECT_FALSE(shown("GameEndObject"));
  step(1);
  EXPECT_NEAR(gameTime() - struckAt, 2.5, 1e-6);
  EXPECT_TRUE(shown("GameEndObject"));
  EXPECT_EQ(text("gameoverText"), "Lifes Over");
  EXPECT_EQ(text("ContinueText"), "+1 Life");
  EXPECT_TRUE(tagged("Attack").empty()) << "the offer clears every attack shark, the striking one too";
  EXPECT_TRUE(get("AttackSharkSpawnning", "AttackSharkSpawnning", "totalAttackSharks").empty());
  EXPECT_FALSE(gameOver());
  EXPECT_FALSE(shown("dangerIcon"));
  EXPECT_TRUE(fogIsRed());
}

TEST_F(CreatureSessionTest, SurviveSharksComeOneASecondTheTimerCountsAndPausingHoldsBoth) {
  startSurvive();
  step(59);
  EXPECT_TRUE(tagged("Survive").empty());
  step(1);
  ASSERT_EQ(tagged("Survive").size(), 1u) << "the first shark, 1 s after the start";
  stepSeconds(1.5);
  EXPECT_EQ(text("timerText"), "2");
  EXPECT_EQ(tagged("Survive").size(), 2u);

  EXPECT_TRUE(tap("pauseButton")["clicked"].get<bool>());
  const std::string first = idOf(tagged("Survive").front());
  const Value at = get(first, "Transform", "position");
  const double timer = get("SurviveGameManger", "SurviveGameManger", "timer").get<double>();
  stepSeconds(3);
  EXPECT_EQ(get(first, "Transform", "position"), at);
  EXPECT_EQ(get("SurviveGameManger", "SurviveGameManger", "timer").get<double>(), timer);
  EXPECT_EQ(text("timerText"), "2");
  EXPECT_EQ(tagged("Survive").size(), 2u) << "no shark while paused";

  tap("resumeButton");
  stepSeconds(2);
  EXPECT_EQ(text("timerText"), "4");
  EXPECT_NE(get(first, "Transform", "position"), at);
  EXPECT_EQ(tagged("Survive").size(), 4u);
}

TEST_F(CreatureSessionTest, SurviveASharkLeftAloneStrikesWithinThirtyUnitsAndTheOfferFollows) {
  startSurvive();
  const int over = framesUntil([&] { return gameOver(); }, 60 * 30);
  ASSERT_GT(over, 0);
  // Several sec of swimming from far out: the spawn box is 500 units away at the least.
  EXPECT_GT(over, 60 * 5);

  int striking = 0;
  std::string struck;
  for (const Value& s : tagged("Survive")) {
    const std::string id = idOf(s);
    if (get(id, "SurviveShark", "sharkDead").get<bool>()) {
      ++striking;
      struck = id;
    }
  }
  ASSERT_EQ(striking, 1);
  EXPECT_LT(get(struck, "SurviveShark", "distance").get<double>(), 30.0);
  EXPECT_EQ(get(struck, "Animator", "State").get<int>(), 5);
  const double timer = get("SurviveGameManger", "SurviveGameManger", "timer").get<double>();
  const Value at = get(struck, "Transform", "position");

  step(149);
  EXPECT_FALSE(shown("GameEndObject"));
  EXPECT_TRUE(fogIsRed());
  step(1);
  EXPECT_TRUE(shown("GameEndObject")) << "2.5 s after the strike";
  EXPECT_EQ(text("gameoverText"), "Lifes Over");
  EXPECT_EQ(text("ContinueText"), "+1 Life");
  EXPECT_TRUE(gameOver()) << "a Survive offer keeps the game over";
  EXPECT_EQ(get("SurviveGameManger", "SurviveGameManger", "timer").get<double>(), timer);
  EXPECT_EQ(get(struck, "Transform", "position"), at);
}

}  // namespace
}  // namespace ds::test
