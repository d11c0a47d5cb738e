// The rifle on the real game scenes, driven as a player and a script would: a shark killed in
// slow motion, a shot at empty sea and one at a shark too close to be followed, both settled as
// misses, the scope and its knob, and aiming by dragging.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "SceneSession.h"

namespace ds::test {
namespace {

class HuntShootingTest : public SceneSession {
 protected:
  // Hunt, with the first FireRate of game time gone so the rifle may fire.
  void startShooting() {
    startHunt();
    stepSeconds(0.5);
  }

  int lives() { return get("GameUI", "GameUI", "totalLifes").get<int>(); }
  int gunState() { return get("Gun", "Gun", "gunState").get<int>(); }
  float fieldOfView() { return get("FPSCamera", "Camera", "fieldOfView").get<float>(); }
  Value playerForward() { return object("Player")["forward"]; }
  Value now() { return ok(R"({"cmd":"time"})"); }
  void set(const std::string& object, const std::string& component, const std::string& field, Value value) {
    ok(Value{{"cmd", "set"}, {"object", object}, {"component", component}, {"field", field}, {"value", std::move(value)}});
  }

  // Steps frame by frame until `done` holds; false after `frames` frames without.
  bool stepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      step(1);
    }
    return done();
  }

  Value sharks() { return ok(R"({"cmd":"find","tag":"Shark"})")["objects"]; }

  // Every target shark held still, well off the line of fire.
  void clearLineOfFire() {
    const Value all = sharks();
    for (size_t i = 0; i < all.size(); ++i) {
      const std::string id = "#" + std::to_string(all[i]["id"].get<int>());
      set(id, "SharkMoving", "moveSpeed", 0);
      set(id, "Transform", "position", Value::array({300.0 + 40.0 * static_cast<double>(i), 120, 450}));
    }
  }
  // The first target shark to come, held still `distance` units ahead of the view camera, in the
  // middle of the line of fire, with the others out of it. Answers its "#id".
  std::string sharkAhead(double distance) {
    EXPECT_TRUE(stepUntil([this] { return !sharks().empty(); }, 600)) << "no shark came";
    clearLineOfFire();
    const Value camera = object("FPSCamera");
    const Value p = camera["position"], f = camera["forward"];
    Value at = Value::array();
    for (int i = 0; i < 3; ++i) at.push_back(p[i].get<double>() + distance * f[i].get<double>());
    const std::string id = "#" + std::to_string(sharks()[0]["id"].get<int>());
    set(id, "Transform", "position", at);
    return id;
  }

  void touch(const char* phase, double x, double y) { ok(Value{{"cmd", "touch"}, {"phase", phase}, {"at", {x, y}}}); }
  // A finger dragged from `from` by (dx, dy) pixels in `frames` even steps, then lifted.
  void drag(Value from, double dx, double dy, int frames) {
    const double x = from[0].get<double>(), y = from[1].get<double>();
    touch("began", x, y);
    step(1);
    for (int i = 1; i <= frames; ++i) {
      touch("moved", x + dx * i / frames, y + dy * i / frames);
      step(1);
    }
    touch("ended", x + dx, y + dy);
    step(2);
  }
};

// --- shots at sharks ---------------------------------------------------------------------------------

TEST_F(HuntShootingTest, ASharkInTheLineOfFireDiesInSlowMotionAndScoresFive) {
  startShooting();
  const std::string shark = sharkAhead(150);
  const double fired = now()["time"].get<double>();
  EXPECT_TRUE(tap("fireButton")["clicked"].get<bool>());

  // Three seconds of game time, frame by frame: the flight slows time, the hit brings it back.
  double slowest = 1, hitAt = -1, normalAgainAt = -1;
  while (true) {
    const Value t = now();
    if (t["time"].get<double>() >= fired + 3) break;
    const double scale = t["timeScale"].get<double>();
    slowest = std::min(slowest, scale);
    if (hitAt < 0 && get(shark, "SharkMoving", "sharkDead").get<bool>()) hitAt = t["realTime"].get<double>();
    if (hitAt >= 0 && normalAgainAt < 0 && scale == 1) normalAgainAt = t["realTime"].get<double>();
    step(1);
  }
  EXPECT_TRUE(get(shark, "SharkMoving", "sharkDead").get<bool>());
  EXPECT_EQ(get("GameUI", "GameUI", "score").get<int>(), 5);
  EXPECT_EQ(get("GameUI", "GameUI", "killedCount").get<int>(), 1);
  EXPECT_EQ(lives(), 3);  // the bolt cycle has settled the shot as a hit
  EXPECT_EQ(gunState(), 0);
  EXPECT_FALSE(get("GameUI", "GameUI", "hitted").get<bool>());
  EXPECT_LT(slowest, 1);
  ASSERT_GE(hitAt, 0);
  ASSERT_GE(normalAgainAt, 0) << "time never came back to normal";
  EXPECT_LE(normalAgainAt - hitAt, 3.0);
}

TEST_F(HuntShootingTest, TheBulletCamFollowsFromBehindWithTheBulletInView) {
  startShooting();
  sharkAhead(150);
  tap("fireButton");
  int followed = 0;
  for (int frame = 0; frame < 120; ++frame) {
    step(1);
    if (!get("ActionCamera", "AS_ActionCamera", "Follow").get<bool>()) continue;
    const Value bullets = ok(R"({"cmd":"find","name":"Bullets"})")["objects"];
    if (bullets.empty()) continue;
    const Value camera = object("ActionCamera");
    double toBullet[3], length = 0, along = 0;
    for (int i = 0; i < 3; ++i) {
      toBullet[i] = bullets[0]["position"][i].get<double>() - camera["position"][i].get<double>();
      length += toBullet[i] * toBullet[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) along += toBullet[i] / length * camera["forward"][i].get<double>();
    SCOPED_TRACE(frame);
    EXPECT_GT(along, std::cos(20 * M_PI / 180));  // well inside the view, ahead of the camera
    EXPECT_LT(length, 30);
    ++followed;
  }
  EXPECT_GT(followed, 5);
}

TEST_F(HuntShootingTest, ASharkWithinTheFirstRayIsHitWithoutAKillAndTheShotIsAMiss) {
  startShooting();
  const std::string shark = sharkAhead(40);
  tap("fireButton");
  step(2);
  // The bullet's own impact on the shark's body (the shark is some 13 units long): a hit, before
  // anything could be followed.
  const Value sharkAt = object(shark)["position"];
  bool struck = false;
  const Value impacts = ok(R"({"cmd":"find","name":"BulletImpact"})")["objects"];
  for (const auto& impact : impacts) {
    double d2 = 0;
    for (int i = 0; i < 3; ++i) d2 += std::pow(impact["position"][i].get<double>() - sharkAt[i].get<double>(), 2);
    struck = struck || d2 < 8 * 8;
  }
  EXPECT_TRUE(struck);
  stepSeconds(3);
  EXPECT_FALSE(get(shark, "SharkMoving", "sharkDead").get<bool>());
  EXPECT_EQ(get("GameUI", "GameUI", "score").get<int>(), 0);
  EXPECT_EQ(get("GameUI", "GameUI", "killedCount").get<int>(), 0);
  EXPECT_EQ(lives(), 2);
  EXPECT_EQ(gunState(), 0);
}

TEST_F(HuntShootingTest, AShotAtEmptySeaIsSettledAsAMissWhenTheBoltHasBeenWorked) {
  startShooting();
  clearLineOfFire();
  EXPECT_TRUE(tap("fireButton")["clicked"].get<bool>());
  EXPECT_EQ(gunState(), 1);  // fired: the cooldown before the bolt
  EXPECT_TRUE(get("GameManager", "GameManager", "bulletMoving").get<bool>());
  EXPECT_EQ(get("Gun", "Gun", "AmmoIn").get<int>(), 0);

  // The bolt: 0.8 s of cooldown, then the clip; nothing is settled before it has run.
  stepSeconds(1.0);
  EXPECT_EQ(gunState(), 2);
  EXPECT_EQ(lives(), 3);
  ASSERT_TRUE(stepUntil([this] { return lives() < 3; }, 60));
  EXPECT_EQ(lives(), 2);
  EXPECT_EQ(gunState(), 0);
  EXPECT_FALSE(get("GameManager", "GameManager", "bulletMoving").get<bool>());
  EXPECT_EQ(get("Gun", "Gun", "Clip").get<int>(), 29);

  // A fail text, hidden again 0.2 s later.
  EXPECT_TRUE(shown("shootText"));
  const Value failTexts = get("GameUI", "GameUI", "shootFailText");
  const std::string said = text("shootText");
  bool known = false;
  for (const auto& t : failTexts) known = known || t.get<std::string>() == said;
  EXPECT_TRUE(known) << said;
  stepSeconds(0.1);
  EXPECT_TRUE(shown("shootText"));
  stepSeconds(0.15);
  EXPECT_FALSE(shown("shootText"));
}

// --- the scope, the knob and the controls around a shot ------------------------------------------------

TEST_F(HuntShootingTest, WhileABulletFliesTheZoomAndPauseControlsHoldStill) {
  startShooting();
  clearLineOfFire();
  tap("zoomButton");
  EXPECT_TRUE(shown("zoomBackground"));
  tap("fireButton");
  step(1);
  EXPECT_FALSE(shown("zoomBackground"));  // a shot lowers the scope
  EXPECT_FALSE(tap("zoomButton")["clicked"].get<bool>());
  EXPECT_FALSE(tap("pauseButton")["clicked"].get<bool>());
  EXPECT_FALSE(shown("zoomBackground"));
  ASSERT_TRUE(stepUntil([this] { return gunState() == 0 && lives() == 2; }, 180));
  EXPECT_TRUE(tap("zoomButton")["clicked"].get<bool>());
  EXPECT_TRUE(shown("zoomBackground"));
}

TEST_F(HuntShootingTest, ThePanelsThatInterruptPlayCoverTheFireAndZoomControls) {
  startShooting();
  tap("pauseButton");
  ASSERT_TRUE(shown("pausePanel"));
  for (const char* control : {"fireButton", "zoomButton"}) {
    const Value answer = send(Value{{"cmd", "tap"}, {"object", control}}.dump());
    EXPECT_FALSE(answer.value("ok", true)) << control << " " << answer.dump();
  }
  EXPECT_EQ(gunState(), 0);
  EXPECT_FALSE(shown("zoomBackground"));
}

TEST_F(HuntShootingTest, TheScopeNarrowsTheViewAndTheKnobStepsItOncePerBand) {
  startShooting();
  EXPECT_FALSE(shown("zoomBackground"));
  tap("zoomButton");
  EXPECT_TRUE(shown("zoomBackground"));
  EXPECT_TRUE(get("Gun", "Gun", "Zooming").get<bool>());
  stepSeconds(1);
  EXPECT_NEAR(fieldOfView(), 40, 0.1);
  EXPECT_FALSE(object("GunView")["enabled"].get<bool>());  // the rifle is put away under the scope
  EXPECT_TRUE(shown("CrossHair"));

  // The knob sits at the right edge above the zoom control; dragging it down for 25 frames at 70
  // degrees a second turns it by some 29 degrees, through three bands.
  const Value knob = object("zoomKnob")["screen"];
  EXPECT_GT(knob[0].get<double>(), object("zoomButton")["screen"][0].get<double>() - 60);
  EXPECT_GT(knob[1].get<double>(), object("zoomButton")["screen"][1].get<double>());
  drag(knob, 0, -50, 25);
  EXPECT_EQ(get("Gun", "Gun", "IndexZoom").get<int>(), 3);
  EXPECT_NEAR(get("zoomKnob", "Transform", "localEulerAngles")[2].get<double>(), 350 - 25 * 70.0 / 60, 0.01);
  stepSeconds(1);
  EXPECT_NEAR(fieldOfView(), 18, 0.1);
  // Holding the knob did not turn the view (which sways a little under the scope).
  EXPECT_GT(playerForward()[2].get<double>(), 0.999);

  tap("zoomButton");
  EXPECT_FALSE(shown("zoomBackground"));
  stepSeconds(1);
  EXPECT_NEAR(fieldOfView(), 60, 0.1);
  EXPECT_TRUE(object("GunView")["enabled"].get<bool>());
}

TEST_F(HuntShootingTest, DraggingTurnsThePlayerSixtyDegreesAtMost) {
  startShooting();
  drag(Value::array({640, 360}), 16, 0, 4);  // a little to the right: some 20 degrees with the glide
  stepSeconds(1);
  const double yaw = get("Player", "FPSController", "rotationX").get<double>();
  EXPECT_GT(yaw, 10);
  EXPECT_LT(yaw, 40);
  EXPECT_NEAR(playerForward()[0].get<double>(), std::sin(yaw * kDeg2Rad), 1e-3);
  drag(Value::array({640, 360}), 400, 0, 4);
  stepSeconds(1);
  EXPECT_NEAR(get("Player", "FPSController", "rotationX").get<double>(), 60, 1e-4);
  drag(Value::array({640, 360}), 0, -400, 4);  // down
  stepSeconds(1);
  EXPECT_NEAR(get("Player", "FPSController", "rotationY").get<double>(), -60, 1e-4);
}

TEST_F(HuntShootingTest, SurviveHasTheSameRifleAndItsShotsHoldNoControlStill) {
  startSurvive();
  stepSeconds(0.5);
  for (const char* name : {"Player", "FPSCamera", "GunView", "Gun", "fireButton", "zoomButton", "zoomBackground",
                           "CrossHair", "zoomKnob"})
    EXPECT_TRUE(object(name)["name"].is_string()) << name;
  EXPECT_TRUE(tap("fireButton")["clicked"].get<bool>());
  EXPECT_EQ(gunState(), 1);
  EXPECT_FALSE(get("GameManager", "GameManager", "bulletMoving").get<bool>());
  EXPECT_TRUE(tap("pauseButton")["clicked"].get<bool>());
}

}  // namespace
}  // namespace ds::test
