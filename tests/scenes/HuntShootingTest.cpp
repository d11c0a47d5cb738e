// The rifle on the real game scenes, driven as a player and a script would: the fire control, a
// shot at empty sea settled as a miss, the scope and its knob, and aiming by dragging.
#include <cmath>
#include <functional>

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

  void touch(const char* phase, double x, double y) {
    ok(Value{{"cmd", "touch"}, {"phase", phase}, {"at", {x, y}}});
  }
  // A finger dragged from `from` by `by` pixels in `frames` even steps, then lifted.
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

  // Steps frame by frame until `done` holds; false after `frames` frames without.
  bool stepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      step(1);
    }
    return done();
  }
};

TEST_F(HuntShootingTest, AShotAtEmptySeaIsSettledAsAMissWhenTheBoltHasBeenWorked) {
  startShooting();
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

  // The knob sits at the right edge above the zoom control; dragging it down by 30 degrees at
  // 70 degrees a second enters three bands.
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
}

}  // namespace
}  // namespace ds::test
