// The rifle on the real game scenes, driven as a player and a script would: a shark killed in
// slow motion, a shot at empty sea and one at a shark too close to be followed, both settled as
// misses, the scope and its knob, and aiming by dragging.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "SceneSession.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Texture.h"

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

// The scope's picture is a see-through card over its glass and, beyond the disc, part of the
// opaque shade at its side (so the sea is neither drawn behind the black nor blended over): the
// two together cover the picture's square exactly once, the shade only where the picture is
// black, and the card shows the picture where it was.
TEST_F(HuntShootingTest, TheScopesCardAndItsShadeCoverItsSquareOnceTheShadeOnlyWhereThePictureIsBlack) {
  startHunt();
  const Scene& scene = game.world().activeScene();
  SceneObject *glassObject = nullptr, *shadeObject = nullptr, *otherShade = nullptr;
  // The scope is down (its objects inactive) until the player zooms.
  const std::function<void(SceneObject&)> look = [&](SceneObject& o) {
    if (const SceneObject* parent = o.parent(); parent && parent->name() == "zoomBackground") {
      if (o.name() == "Scope") glassObject = &o;
      if (o.name() == "LeftShade") shadeObject = &o;
      if (o.name() == "RightShade") otherShade = &o;
    }
    for (size_t i = 0; i < o.childCount(); ++i) look(*o.child(i));
  };
  for (const auto& root : scene.roots()) look(*root);
  ASSERT_TRUE(glassObject && shadeObject && otherShade);
  const MeshRenderer* glass = glassObject->get<MeshRenderer>();
  const MeshRenderer* shade = shadeObject->get<MeshRenderer>();
  ASSERT_TRUE(glass && glass->mesh && shade && shade->mesh && otherShade->get<MeshRenderer>());
  EXPECT_EQ(glass->material.blend, BlendMode::Transparent);
  EXPECT_EQ(shade->material.blend, BlendMode::Opaque);
  // The shades are four times as wide as the scope's square is high.
  const Mesh& right = *otherShade->get<MeshRenderer>()->mesh;
  const float h = (right.boundsMax.x - right.boundsMin.x) / 4.0f;
  ASSERT_GT(h, 0.0f);
  const Texture& picture = *glass->material.texture;
  ASSERT_TRUE(picture.valid() && !picture.pixels().empty());

  // How many of a mesh's triangles hold the point (x, y) of its own plane.
  const auto cover = [](const Mesh& m, Vec2 p) {
    int n = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec2 a(m.positions[m.indices[t]]), b(m.positions[m.indices[t + 1]]), c(m.positions[m.indices[t + 2]]);
      const auto side = [&](Vec2 u, Vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
      const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) ++n;
    }
    return n;
  };
  const Vec2 shadeAt(shadeObject->transform().localPosition() - glassObject->transform().localPosition());
  // Points off every cell's edge (the cells' shared edges belong to both).
  constexpr int kSteps = 83;
  constexpr float kOffset = 0.37f;
  int shaded = 0, points = 0, wrong = 0;
  for (int j = 0; j < kSteps; ++j)
    for (int i = 0; i < kSteps; ++i) {
      const Vec2 uv((static_cast<float>(i) + kOffset) / kSteps, (static_cast<float>(j) + kOffset) / kSteps);
      const Vec2 p = (uv - Vec2(0.5f)) * h;
      const int byGlass = cover(*glass->mesh, p), byShade = cover(*shade->mesh, p - shadeAt);
      ++points;
      if (byGlass + byShade != 1) ++wrong;
      if (byShade == 0) continue;
      ++shaded;
      const int x = static_cast<int>(uv.x * static_cast<float>(picture.width));
      const int y = static_cast<int>((1.0f - uv.y) * static_cast<float>(picture.height));  // rows run top first
      const uint8_t* px = &picture.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4];
      EXPECT_TRUE(px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 255) << "the shade hides a part of the picture that shows at " << uv.x << "," << uv.y;
    }
  EXPECT_EQ(wrong, 0) << "points of the square covered by neither or both";
  // The corners beyond the disc are a fifth of the square; the glass keeps the rest.
  EXPECT_GT(shaded, points / 6);
  EXPECT_LT(shaded, points / 3);
  // The card's picture is where it was: each corner's uv follows from its place on the square.
  const Mesh& g = *glass->mesh;
  ASSERT_EQ(g.uvs.size(), g.positions.size());
  for (size_t i = 0; i < g.positions.size(); ++i) {
    EXPECT_NEAR(g.uvs[i].x, g.positions[i].x / h + 0.5f, 1e-4f);
    EXPECT_NEAR(g.uvs[i].y, g.positions[i].y / h + 0.5f, 1e-4f);
  }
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
