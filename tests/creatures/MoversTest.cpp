// The scenery movers and the menu's intro clip: the pendulum, the spinner, the scrolling ray, the
// path walker, the wandering walker, the clip shark, the hero's walk and the typing line that
// ends in the menu's load.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "CreatureTest.h"
#include "creatures/BarbarianMoving.h"
#include "creatures/ClipAnimation.h"
#include "creatures/ClipShark.h"
#include "creatures/Enemy.h"
#include "creatures/MovePendulum.h"
#include "creatures/RayMoving.h"
#include "creatures/Rotate.h"
#include "creatures/SniperMoving.h"
#include "frontend/MainUI.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/physics/CharacterBody.h"
#include "platform/render/ParticleSystem.h"

namespace ds {
namespace {

using test::CreatureTest;
using test::kHunt;

constexpr float kPi = 3.14159265358979f;

// A handle to a particle system (whose own field `lifetime` hides the component's).
Ref<ParticleSystem> handle(ParticleSystem* p) {
  // Name lookup from the particle system stops at its own field, so the call goes through a base
  // pointer to reach the component's function of the same name.
  const Component* base = p;
  return Ref<ParticleSystem>(p, base->lifetime().watch());
}

// --- arithmetic ------------------------------------------------------------------------------------

TEST(Movers, ThePendulumStartsAtItsEndAndSwingsBackOnceEveryTwoPiOverSpeed) {
  struct Case {
    float elapsed, speed, fraction;
  };
  // The fractions follow (1 + cos(elapsed x speed)) / 2. At speed 1.5, pi/3 s is a quarter of the
  // cycle and gives 0.5, and 2pi/3 s is half of it and gives 0. With speed 0 the phase stays at
  // zero, so the fraction stays 1 whatever the time.
  const Case cases[] = {
      {0, 1.5f, 1},  {kPi / 3, 1.5f, 0.5f}, {2 * kPi / 3, 1.5f, 0}, {kPi, 1.5f, 0.5f}, {4 * kPi / 3, 1.5f, 1},
      {0, 0, 1},     {5, 0, 1},             {1, kPi, 0},            {0.5f, kPi, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(pendulumFraction(c.elapsed, c.speed), c.fraction, 1e-5f) << c.elapsed;
}

TEST(Movers, APathLoopsForwardAndABackwardWalkTurnsForwardAtTheFirstPoint) {
  struct Case {
    int index, count;
    bool forward;
    PathStep next;
  };
  // Forward, the last index wraps to 0. Backward there is no wrap: index 0 answers index 1 and
  // flips the direction, so the caller has to store both returned values.
  const Case cases[] = {
      {0, 3, true, {1, true}},  {1, 3, true, {2, true}},  {2, 3, true, {0, true}}, {1, 2, true, {0, true}},
      {2, 3, false, {1, false}}, {1, 3, false, {0, false}}, {0, 3, false, {1, true}},
  };
  for (const Case& c : cases) {
    const PathStep s = nextPathPoint(c.index, c.count, c.forward);
    EXPECT_EQ(s.index, c.next.index) << c.index << "/" << c.count << " " << c.forward;
    EXPECT_EQ(s.forward, c.next.forward) << c.index << "/" << c.count << " " << c.forward;
  }
}

TEST(Movers, ALineIsTypedWholeCharactersAtATime) {
  // Seven characters but nine bytes in UTF-8, since é and à take two each. Cutting by bytes would
  // give "D" and half a letter for a count of 2.
  const std::string line = "Déjà vu";
  EXPECT_EQ(characterCount(line), 7u);
  EXPECT_EQ(firstCharacters(line, 0), "");
  EXPECT_EQ(firstCharacters(line, 2), "Dé");
  EXPECT_EQ(firstCharacters(line, 4), "Déjà");
  EXPECT_EQ(firstCharacters(line, 7), line);
  // A count beyond the end answers the whole line, so callers need not clamp it.
  EXPECT_EQ(firstCharacters(line, 99), line);
  EXPECT_EQ(characterCount(""), 0u);
}

// --- in a scene ------------------------------------------------------------------------------------

class MoversTest : public CreatureTest {
 protected:
  // The builder runs inside load, so pointers it assigns through reference captures are set when
  // this returns, while the components' start waits for the first step.
  void loadWith(const std::function<void()>& make) {
    load(kHunt, [make](Scene&) { make(); });
  }
  // The pose is set before the caller adds a component, so a component that records its place or
  // rotation at its start sees this one. The default turn is the identity.
  SceneObject& thing(const char* name, const Vec3& at = Vec3(0.0f), const Quat& turn = Quat{1, 0, 0, 0}) {
    SceneObject& o = world.createObject(name);
    o.transform().setPositionAndRotation(at, turn);
    return o;
  }
  // Frame counts in the tests below rest on this step: 60 to a second, and 3 to a wait of 0.05 s.
  void step() { world.step(1.0 / 60); }
};

TEST_F(MoversTest, APendulumWithAngleZeroHoldsItsRollAtZero) {
  MovePendulum* p = nullptr;
  loadWith([&] {
    // The object is given a roll of 15 so that the test can tell a roll driven to 0 from one
    // merely left alone. Pitch and yaw have to survive.
    p = &thing("Lantern", {0, 0, 0}, euler(10, 30, 15)).add<MovePendulum>();
    p->angle = 0;
  });
  for (int i = 0; i < 200; ++i) {
    step();
    ASSERT_LT(angle(p->transform().rotation(), euler(10, 30, 0)), 1e-3f) << i;
  }
}

TEST_F(MoversTest, APendulumSwingsBetweenItsTwoEndsAboutItsOwnForwardAxis) {
  MovePendulum* p = nullptr;
  loadWith([&] { p = &thing("Buoy", {0, 0, 0}, euler(0, 40, 0)).add<MovePendulum>(); });
  step();
  EXPECT_LT(angle(p->qStart, euler(0, 40, 20)), 1e-3f);
  EXPECT_LT(angle(p->qEnd, euler(0, 40, -20)), 1e-3f);
  // Fraction 1 stands for qEnd. One frame moves the phase by at most 1.5 / 60 = 0.025 rad, about
  // 0.006 degrees of the 40 degree swing, well within the tolerance.
  EXPECT_LT(angle(p->transform().rotation(), p->qEnd), 0.1f) << "the swing begins at the far end";
  // Half a period (pi / 1.5 s) later it is at the other end; the forward axis never moves.
  float maxOff = 0;
  // The loop follows the pendulum's own elapsed time. pi / 1.5 is about 2.094 s, reached near
  // frame 126; the small margin keeps a rounding error from costing an extra frame.
  while (p->startTime < kPi / 1.5f - 1e-4f) {
    step();
    maxOff = std::max(maxOff, 1 - glm::dot(p->transform().forward(), forward(euler(0, 40, 0))));
  }
  EXPECT_LT(angle(p->transform().rotation(), p->qStart), 1.0f);
  EXPECT_LT(maxOff, 1e-4f);
}

TEST_F(MoversTest, ASpinnerTurnsAboutItsOwnForwardAxisAtItsRate) {
  Rotate* r = nullptr;
  loadWith([&] { r = &thing("Propeller", {0, 0, 0}, euler(0, 90, 0)).add<Rotate>(); });
  for (int i = 0; i < 60; ++i) step();  // -500 degrees: -140 once round
  EXPECT_LT(glm::distance(r->transform().forward(), Vec3(1, 0, 0)), 1e-4f);
  // The spin is multiplied on the right, which turns about the object's own axis. On the left it
  // would turn about the world's z axis and swing the nose away from +x.
  EXPECT_LT(angle(r->transform().rotation(), euler(0, 90, 0) * euler(0, 0, -140)), 0.05f);
}

TEST_F(MoversTest, ARayScrollsFiveUnitsAlongItsOwnMinusXThenJumpsBack) {
  RayMoving* ray = nullptr;
  loadWith([&] {
    ray = &thing("Ray", {10, 3, 7}).add<RayMoving>();
    ray->raySpeed = 6;  // a tenth of a unit a frame
  });
  step();
  // The start position is recorded before the first move, so it holds the placed point although
  // the ray has already moved by 0.1 in this same frame.
  EXPECT_EQ(ray->initialPositoin, Vec3(10, 3, 7));
  EXPECT_NEAR(ray->transform().position().x, 9.9f, 1e-4f);
  float lowest = 10;
  int jumps = 0;
  float before = ray->transform().position().x;
  for (int i = 0; i < 200; ++i) {
    step();
    const float x = ray->transform().position().x;
    lowest = std::min(lowest, x);
    // The ray only ever scrolls toward smaller x, so a rise can only be the jump back. The jump
    // frame lands exactly on the start, with no scroll added to it.
    if (x > before) {
      ++jumps;
      EXPECT_EQ(ray->transform().position(), Vec3(10, 3, 7));
      EXPECT_LT(before, 5.0f) << "it goes back only once it is past the five units";
    }
    before = x;
  }
  // Five units at 0.1 a frame take about 51 frames and the jump one more, so 200 frames hold at
  // least three rounds.
  EXPECT_GE(jumps, 3);
  // The ray overshoots the limit at x = 5 by no more than about one step, to 4.9.
  EXPECT_GT(lowest, 4.85f);
}

TEST_F(MoversTest, APathWalkerWithoutATargetDoesNothingAtAll) {
  BarbarianMoving* w = nullptr;
  loadWith([&] { w = &thing("Walker", {1, 2, 3}, euler(0, 30, 0)).add<BarbarianMoving>(); });
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(w->currentTarget.get(), nullptr);
  EXPECT_EQ(w->transform().position(), Vec3(1, 2, 3));
  EXPECT_LT(angle(w->transform().rotation(), euler(0, 30, 0)), 1e-4f);
}

TEST_F(MoversTest, APathWalkerLoopsOverItsPointsAndABackwardOneTurnsAtTheFirst) {
  BarbarianMoving* w = nullptr;
  std::vector<SceneObject*> points;
  loadWith([&] {
    for (const Vec3& at : {Vec3(0, 0, 0), Vec3(0, 0, 30), Vec3(30, 0, 30)}) points.push_back(&thing("Point", at));
    // Half a unit from point 0 already counts as having arrived, so the first step picks the next
    // point.
    w = &thing("Walker", {0, 0, 0.5f}).add<BarbarianMoving>();
    for (SceneObject* p : points) w->path.push_back(ref(p));
    w->forward = false;  // starts on point 0: it turns forward there at once
  });
  step();
  EXPECT_TRUE(w->forward);
  EXPECT_EQ(w->pathCount, 1);
  std::vector<int> visits = {1};
  // Only changes of the index are recorded, and the walk stops at six entries. The limit of a
  // minute keeps a stuck walker from hanging the test; the comparison below then fails instead.
  for (int i = 0; i < 60 * 60 && visits.size() < 6; ++i) {
    step();
    if (w->pathCount != visits.back()) visits.push_back(w->pathCount);
  }
  EXPECT_EQ(visits, (std::vector<int>{1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(w->currentTarget.get(), points[0]);
}

TEST_F(MoversTest, AWandererDecidesEveryFewHundredFramesAndFallsUntilItLands) {
  Enemy* e = nullptr;
  ClipPlayer* clips = nullptr;
  loadWith([&] {
    SceneObject& floor = thing("Floor", {0, -1, 0});
    // Two units high and centred on y = -1, the box has its top at y = 0. A body of height 1
    // therefore rests with its centre at 0.5.
    floor.add<BoxCollider>().size = {1000, 2, 1000};
    SceneObject& crab = thing("Crab", {0, 5, 0});
    crab.add<CharacterBody>().height = 1;
    clips = &crab.add<ClipPlayer>();
    // Either state may be drawn at the start, so both clips have to exist for the check of the
    // current clip to hold.
    clips->addClip(makeClip(AnimationClip("Run", 0.5f, true)));
    clips->addClip(makeClip(AnimationClip("Idle", 1.0f, true)));
    e = &crab.add<Enemy>();
  });
  step();
  EXPECT_EQ(e->Myself.get(), &e->object());
  EXPECT_NE(e->characterController.get(), nullptr);
  const Vec3 target = e->targetPosition;
  // Targets are whole numbers from -200 to 199 on x and z; the upper end of 200 is not drawn.
  EXPECT_TRUE(target.x >= -200 && target.x <= 199 && target.z >= -200 && target.z <= 199);
  EXPECT_EQ(target, glm::round(target));
  EXPECT_TRUE(e->timethink >= 100 && e->timethink <= 499) << e->timethink;
  EXPECT_TRUE(e->state == 0 || e->state == 1);
  EXPECT_EQ(clips->currentClip(), e->state == 0 ? "Run" : "Idle");
  const int think = e->timethink;
  step();
  // The draw happened in the first frame. From then on the counter drops by one a frame until the
  // next decision.
  EXPECT_EQ(e->timethink, think - 1);
  EXPECT_LT(e->fallvelocity, -1.4f) << "in the air it gathers fall speed";

  const int landed = framesUntil([&] { return e->isGrounded; }, 120);
  // framesUntil answers -1 when the limit runs out, so a positive count proves that the wanderer
  // landed.
  ASSERT_GT(landed, 0);
  EXPECT_NEAR(e->transform().position().y, 0.5f, 0.1f) << "standing on the floor";
  const float kept = e->fallvelocity;
  EXPECT_LT(kept, 0);
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(e->fallvelocity, kept) << "the fall speed is kept on the ground";
  EXPECT_NEAR(e->transform().position().y, 0.5f, 0.1f);
}

TEST_F(MoversTest, AWandererWithoutAColliderNeverStands) {
  Enemy* e = nullptr;
  loadWith([&] { e = &thing("Ghost").add<Enemy>(); });
  step();
  EXPECT_FALSE(e->groundTest());
  EXPECT_FALSE(e->isGrounded);
  // Fall speed grows by 90 a second, which is -1.5 after one frame.
  EXPECT_FLOAT_EQ(e->fallvelocity, -90.0f / 60);
  EXPECT_EQ(e->transform().position().y, 0) << "the first frame moves by the fall speed it started with";
  step();
  // Each frame moves first and gathers speed afterwards, so this second frame falls by the first
  // one's -1.5, times 3, over 60: -0.075.
  EXPECT_NEAR(e->transform().position().y, -1.5f * 3 / 60, 1e-4f);
}

// --- the intro clip --------------------------------------------------------------------------------

class IntroClipTest : public MoversTest {
 protected:
  // Builds the whole intro cast, wired together, then steps once so that the components have
  // started. Tests may change fields after this, but the line and the distance are already in
  // place at the start.
  void loadClip(const std::string& line, float distance = 50) {
    loadWith([&, line, distance] {
      SceneObject& menu = thing("MainUI");
      ui = &menu.add<MainUI>();
      // The two sources sit on separate children so that the play counts of the splash and the
      // roar can be told apart.
      ui->canvasAudioSource = ref(menu.createChild("Canvas").add<AudioSource>());
      ui->sharkSource = ref(menu.createChild("Shark").add<AudioSource>());
      const std::vector<float> tone(64, 0.2f);
      ui->waterSplash = AudioClip::fromSamples("splash", tone, 1, 8000, world.log());
      ui->sharkRoar = AudioClip::fromSamples("roar", tone, 1, 8000, world.log());

      camera = &thing("MenuCamera").add<Animator>();
      SceneObject& h = thing("Hero");
      heroAnimator = &h.add<Animator>();
      walk = &h.add<ParticleSystem>();
      hero = &h.add<SniperMoving>();
      hero->distance = distance;
      label = &thing("Typed").add<Text>();
      source = &thing("Line").add<Text>();
      source->text = line;
      hero->displayText = ref(label);
      hero->inputText = ref(source);
      hero->walkParticles = handle(walk);

      SceneObject& s = thing("ClipShark");
      sharkAnimator = &s.add<Animator>();
      shark = &s.add<ClipShark>();
      shark->hero = ref(h);
      shark->mainCamera = ref(camera->object());
      splash = &s.createChild("Splash").add<ParticleSystem>();
      // With this off, a playing splash can only come from playParticles.
      splash->playOnAwake = false;
      shark->P = {handle(splash)};
      clip = &s.add<ClipAnimation>();
      clip->sharkAnimator = ref(sharkAnimator);
    });
    step();
  }
  // Steps until the menu starts its load; answers the frames stepped (-1: never).
  int framesToLoad() {
    return framesUntil([&] { return ui->loading; }, 60 * 20);
  }

  // These point at objects the world owns and are null until loadClip runs. Once a test destroys
  // an object, its pointer here must not be used again.
  MainUI* ui = nullptr;
  Animator* camera = nullptr;
  Animator* heroAnimator = nullptr;
  Animator* sharkAnimator = nullptr;
  ParticleSystem* walk = nullptr;
  ParticleSystem* splash = nullptr;
  SniperMoving* hero = nullptr;
  ClipShark* shark = nullptr;
  ClipAnimation* clip = nullptr;
  Text* label = nullptr;
  Text* source = nullptr;
};

TEST_F(IntroClipTest, TheSharkSplashesRoarsStrikesAndEndsItsPartByStartingTheHero) {
  loadClip("Into the deep");
  shark->move = true;
  const Vec3 at = shark->transform().position();
  step();
  EXPECT_NEAR(glm::distance(shark->transform().position(), at), 1.0f / 60, 1e-5f);

  shark->playParticles(0);
  EXPECT_TRUE(splash->isPlaying());
  EXPECT_EQ(ui->canvasAudioSource->playCount(), 1);
  shark->playParticles(3);  // no such splash: said, and the sound still plays
  EXPECT_EQ(ui->canvasAudioSource->playCount(), 2);
  shark->sharkRoaring();
  EXPECT_EQ(ui->sharkSource->playCount(), 1);
  clip->attackClipShark();
  EXPECT_EQ(sharkAnimator->getInteger("State"), 5);

  // This comes last because it switches the shark's object off as it hands over to the camera and
  // the hero.
  shark->makeMove();
  EXPECT_EQ(camera->getInteger("State"), 1);
  EXPECT_EQ(heroAnimator->getInteger("State"), 5);
  EXPECT_TRUE(hero->move);
  EXPECT_FALSE(shark->object().activeSelf());
}

TEST_F(IntroClipTest, TheLineTypesACharacterEveryThreeFramesThenTheMenuLoads) {
  loadClip("Dive");
  hero->startMoving();
  // startMoving has already cleared the label, so the list begins with the empty text. Later
  // entries are added only when the text changes.
  std::vector<std::string> shown = {label->text};
  int frames = 0;
  while (!ui->loading && frames < 600) {
    step();
    ++frames;
    if (label->text != shown.back()) shown.push_back(label->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "D", "Di", "Div", "Dive"}));
  // Five waits of 3 frames: one before each of the four letters and a last one before the load.
  EXPECT_EQ(frames, 15) << "(length + 1) x 0.05 s";
  EXPECT_TRUE(hero->move) << "the load begins whether or not the walk has ended";
}

TEST_F(IntroClipTest, AnEmptyLineShowsTheEmptyLabelForOneStepBeforeTheLoad) {
  loadClip("");
  label->text = "old";
  hero->startMoving();
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(ui->loading);
  // The formula still holds at length 0: (0 + 1) x 3 frames.
  EXPECT_EQ(framesToLoad(), 3);
}

TEST_F(IntroClipTest, AWalkThatStartsWithNoDistanceEndsAtOnceAndTheLineStillLoads) {
  loadClip("Go", 0);
  // The effect is started by hand so that finding it stopped below shows that the hero stopped it.
  walk->Play();
  hero->startMoving();
  EXPECT_EQ(heroAnimator->getInteger("State"), 6);
  EXPECT_FALSE(hero->move);
  EXPECT_FALSE(walk->isPlaying());
  // Two letters give (2 + 1) x 3 frames; the ended walk does not shorten the typing.
  EXPECT_EQ(framesToLoad(), 9);
}

TEST_F(IntroClipTest, TheWalkLastsTenSecondsAtTheDefaultsAndStopsItsEffect) {
  // 401 waits of 3 frames make 1203 frames, about 20 s, twice as long as the walk.
  loadClip(std::string(400, 'x'));  // a long line, so the load does not come first
  walk->Play();
  const Vec3 at = hero->transform().position();
  hero->startMoving();
  const int frames = framesUntil([&] { return !hero->move; });
  EXPECT_NEAR(frames, 600, 1);
  EXPECT_EQ(heroAnimator->getInteger("State"), 6);
  EXPECT_FALSE(walk->isPlaying());
  // 50 units in 600 frames is about 0.083 a frame, so the tolerance allows roughly two frames of
  // overshoot.
  EXPECT_NEAR(glm::distance(hero->transform().position(), at), 50, 0.2f);
  // The field is the distance still to go: it is used up by the walk, and the walk ends once
  // nothing is left.
  EXPECT_LE(hero->distance, 0);
}

TEST_F(IntroClipTest, WithoutARegisteredMenuTheLineStillEnds) {
  loadClip("Hi");
  // From here ui points at a destroyed object, so the test cannot wait for its loading flag and
  // counts frames instead. The 12 frames below cover the 9 that "Hi" needs, with 3 to spare.
  world.destroy(ui->object());
  step();
  hero->startMoving();
  for (int i = 0; i < 12; ++i) step();
  EXPECT_EQ(label->text, "Hi");
}

}  // namespace
}  // namespace ds
