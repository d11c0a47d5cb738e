/*
 * Steps a ClipPlayer through whole frames of a test world and checks the state it reports, the
 * pose it leaves and the events it sends. The fixture supplies one model whose player starts
 * nothing by itself; a test adds clips, asks for one, calls frames() and reads the result. At time
 * scale 1 a frame is 1/60 s, so expected times are frames times speed over clip length. Clip time
 * and pose move when the world steps, not when a clip is asked for, so the order of requests,
 * frames and checks matters.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>  // Required for: std::tie()
#include <vector>

#include "platform/anim/ClipPlayer.h"
#include "AnimationTest.h"

namespace ds {
namespace {

// A clip that holds the object (or a child) at x.
ClipRef holdAt(const std::string& name, float x, float length = 1.0f, bool loop = true, std::string target = "") {
  // The single key at time 0 keeps the curve constant, so the resulting x depends on blend weights
  // and not on how far the clip has played. An empty target means the player's own object.
  return makeClip(AnimationClip(name, length, loop).position(std::move(target), {{0, {x, 0, 0}}}));
}

class ClipPlayerTest : public test::AnimationTest {
 protected:
  ClipPlayerTest() { std::tie(model, player) = makePlayer("Rifle"); }
  // A model with a player that waits to be told what to play.
  std::pair<SceneObject*, ClipPlayer*> makePlayer(std::string name) {
    SceneObject& o = world.createObject(std::move(name));
    auto& p = o.add<ClipPlayer>();
    // Left at its default, the player would start its current clip on the first frame, before a
    // test has asked for anything.
    p.playAutomatically = false;
    return {&o, &p};
  }
  float x() const { return model->transform().localPosition().x; }

  SceneObject* model = nullptr;
  ClipPlayer* player = nullptr;
};

// The steps add up within one pass: 30 frames give 0.5, 12 frames at time scale 0.5 add 0.1, and 9
// frames at clip speed 2 add 0.3, making 0.9.
TEST_F(ClipPlayerTest, NormalizedTimeFollowsGameTimeAndSpeed) {
  player->addClip(makeClip(AnimationClip("Swim", 1.0f)));
  ASSERT_TRUE(player->play("Swim"));
  frames(30);
  EXPECT_NEAR(player->normalizedTime("Swim"), 0.5f, 1e-4f);

  world.clock().setTimeScale(0);
  frames(30);
  EXPECT_NEAR(player->normalizedTime("Swim"), 0.5f, 1e-4f) << "a stopped clock holds the clip";

  world.clock().setTimeScale(0.5f);
  frames(12);
  EXPECT_NEAR(player->normalizedTime("Swim"), 0.6f, 1e-4f) << "slow motion slows the clip";

  world.clock().setTimeScale(1);
  player->setSpeed("Swim", 2);
  frames(9);
  EXPECT_NEAR(player->normalizedTime("Swim"), 0.9f, 1e-4f);
  EXPECT_TRUE(player->isPlaying("Swim"));

  frames(30);
  EXPECT_FALSE(player->isPlaying("Swim")) << "a non-looping clip ends";
  EXPECT_FLOAT_EQ(player->normalizedTime("Swim"), 1.0f) << "and holds 1 until played again";

  // An explicit stop rewinds to 0, while reaching the end holds 1, so the two can be told apart.
  player->stop("Swim");
  EXPECT_EQ(player->normalizedTime("Swim"), 0.0f);
}

// Normalized time is not wrapped: the whole part counts finished loops and the fraction is the
// place in the current one. 1.25 s of a 0.5 s clip reads 2.5.
TEST_F(ClipPlayerTest, LoopingClipCountsItsLoops) {
  player->addClip(makeClip(AnimationClip("Idle", 0.5f, true)));
  player->play("Idle");
  frames(75);  // 1.25 s
  EXPECT_NEAR(player->normalizedTime("Idle"), 2.5f, 1e-4f);
  EXPECT_TRUE(player->isPlaying("Idle"));
}

// Plays a clip from inside a frame hook, as the gun does.
struct PlaysInFrame : Component {
  DS_COMPONENT(PlaysInFrame)
  float seenAtNextFrame = -1;
  // Counts this hook's own calls: the first starts the clip, the second reads its time before that
  // frame's animation pass.
  int frame = 0;
  void onFrame() override {
    if (frame == 0) get<ClipPlayer>()->play("Shoot");
    if (frame == 1) seenAtNextFrame = get<ClipPlayer>()->normalizedTime("Shoot");
    ++frame;
  }
};

TEST_F(ClipPlayerTest, ClipStartedDuringAFrameMovesFromTheNextFrame) {
  player->addClip(makeClip(AnimationClip("Shoot", 1.0f)));
  auto& hook = model->add<PlaysInFrame>();
  // The clip is started in this frame but not advanced by it, so its time is still 0. The next
  // frame's pass makes the first step of 1/60.
  frames(1);
  EXPECT_EQ(player->normalizedTime("Shoot"), 0.0f);
  frames(1);
  EXPECT_EQ(hook.seenAtNextFrame, 0.0f) << "frame hooks see the pose of the last animation pass";
  EXPECT_NEAR(player->normalizedTime("Shoot"), 1.0f / 60, 1e-5f);
}

TEST_F(ClipPlayerTest, CrossFadeChangesTheCurrentClipAndBlendsThePose) {
  player->addClip(holdAt("Idle", 0));
  player->addClip(holdAt("Bolt", 10));
  EXPECT_EQ(player->currentClip(), "Idle") << "the first clip added is current";
  player->play();
  frames(1);
  ASSERT_TRUE(player->crossFade("Bolt", 0.5f, PlayMode::StopAll));
  EXPECT_EQ(player->currentClip(), "Bolt");

  // Half of the 0.5 s fade is 15 frames, so x is 0.5 * 10 + 0.5 * 0 = 5.
  frames(15);
  EXPECT_NEAR(player->weight("Bolt"), 0.5f, 1e-4f);
  EXPECT_NEAR(player->normalizedTime("Bolt"), 0.25f, 1e-4f) << "the incoming clip plays while it fades in";
  EXPECT_NEAR(x(), 5.0f, 1e-3f) << "halfway through the fade the pose is halfway";
  EXPECT_TRUE(player->isPlaying("Idle")) << "a clip fading out still plays";

  // Idle loops and would not end by itself; it is the completed fade that stops and rewinds it.
  frames(15);
  EXPECT_FALSE(player->isPlaying("Idle"));
  EXPECT_EQ(player->normalizedTime("Idle"), 0.0f) << "a faded-out clip is stopped";
  EXPECT_NEAR(x(), 10.0f, 1e-4f);
}

// Idle and Run share a layer, while Recoil loops on layer 1 and moves only the child. Whether
// Recoil survives the cross-fade therefore depends on the mode alone.
TEST_F(ClipPlayerTest, StopModesChooseWhichLayersStop) {
  struct Case {
    PlayMode mode;
    bool overlayStillPlays;
  };
  int i = 0;
  for (const Case c : {Case{PlayMode::StopSameLayer, true}, Case{PlayMode::StopAll, false}}) {
    auto [o, p] = makePlayer("Walker" + std::to_string(i++));
    SceneObject& bolt = o->createChild("Bolt");
    p->addClip(holdAt("Idle", 0));
    p->addClip(holdAt("Run", 3));
    p->addClip(holdAt("Recoil", 1, 1.0f, true, "Bolt"), 1);
    p->play("Idle");
    p->play("Recoil");
    frames(2);
    EXPECT_NEAR(bolt.transform().localPosition().x, 1.0f, 1e-5f) << "the overlay animates its child";
    // The fade takes 6 frames, so it is long finished when the states are read after 12.
    p->crossFade("Run", 0.1f, c.mode);
    frames(12);
    EXPECT_FALSE(p->isPlaying("Idle"));
    EXPECT_EQ(p->isPlaying("Recoil"), c.overlayStillPlays);
    EXPECT_NEAR(o->transform().localPosition().x, 3.0f, 1e-4f);
  }
}

// An ended clip keeps time 1, so on the second cycle the wait for 0.9 would fall through at once
// if crossFade did not rewind the clip.
TEST_F(ClipPlayerTest, CrossFadeToAnEndedClipStartsItOver) {
  player->addClip(holdAt("Idle", 0));
  player->addClip(makeClip(AnimationClip("Bolt", 0.75f)));
  // Two bolt cycles, as the gun works them: wait for the clip to pass 0.9, go back to idle.
  for (int cycle = 0; cycle < 2; ++cycle) {
    player->setCurrentClip("Bolt");
    player->crossFade("Bolt", 0.5f, PlayMode::StopAll);
    EXPECT_LT(player->normalizedTime("Bolt"), 0.9f) << "cycle " << cycle;
    int frameCount = 0;
    // The cap of 600 makes a clip that never advances fail the count below instead of hanging the
    // test.
    while (player->normalizedTime("Bolt") <= 0.9f && frameCount < 600) {
      frames(1);
      ++frameCount;
    }
    // Time is checked after whole frames: 40 give 0.889 and 41 give 0.911, so the 41st is the
    // first past 0.9.
    EXPECT_EQ(frameCount, 41) << "0.9 of 0.75 s is 40.5 frames; cycle " << cycle;
    frames(20);
    EXPECT_FALSE(player->isPlaying("Bolt"));
    EXPECT_FLOAT_EQ(player->normalizedTime("Bolt"), 1.0f);
    player->crossFade("Idle", 0.3f);
    frames(5);
  }
}

// Shoot lasts 15 frames, and Idle takes over on the very frame in which it ends: x is already 2
// there. Until then Shoot stays the current clip.
TEST_F(ClipPlayerTest, QueuedClipWaitsForThePlayingOnesToEnd) {
  player->addClip(makeClip(AnimationClip("Shoot", 0.25f)));
  player->addClip(holdAt("Idle", 2));
  player->addClip(holdAt("Run", 4));
  player->play("Shoot");
  ASSERT_TRUE(player->playQueued("Idle"));
  EXPECT_EQ(player->currentClip(), "Shoot");
  frames(14);
  EXPECT_FALSE(player->isPlaying("Idle"));
  frames(1);  // 15 frames: the shot ends
  EXPECT_TRUE(player->isPlaying("Idle"));
  EXPECT_EQ(player->currentClip(), "Idle");
  EXPECT_NEAR(x(), 2.0f, 1e-5f);

  // Idle loops and would hold the queue forever, so it is stopped before the next clip is queued.
  player->stop();
  ASSERT_TRUE(player->playQueued("Run"));
  EXPECT_TRUE(player->isPlaying("Run")) << "with nothing playing a queued clip plays at once";
  EXPECT_FALSE(player->playQueued("Jump"));
}

// Describes a 0.5 s clip with one event at eventTime, in seconds; expected is how often it fires
// within the given frames.
struct EventCase {
  const char* what;
  bool loop;
  float eventTime;
  int frames;
  int expected;
};

// The clip lasts 30 frames. In 95 frames loops start at 0, 30, 60 and 90, giving four start
// events; ends at 30, 60 and 90 and middles at 15, 45 and 75 give three each. After 11 frames the
// clip is at 0.183 s, short of 0.2.
TEST_F(ClipPlayerTest, EventsFireOncePerPass) {
  const EventCase cases[] = {
      {"at the end of a clip that stops", false, 0.5f, 120, 1},
      {"at the end, on the frame that completes the clip", false, 0.5f, 30, 1},
      {"at a named time", false, 0.2f, 120, 1},
      {"not before its time", false, 0.2f, 11, 0},
      {"at the start, on the first pass", false, 0.0f, 1, 1},
      {"at the start of each loop", true, 0.0f, 95, 4},
      {"once per loop", true, 0.25f, 95, 3},
      {"at the end of each loop, not at the start", true, 0.5f, 95, 3},
  };
  std::vector<int> counts(std::size(cases), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const EventCase& c = cases[i];
    auto [o, p] = makePlayer("Pop" + std::to_string(i));
    p->addClip(makeClip(AnimationClip("Pop", 0.5f, c.loop).event(c.eventTime, "Hit")));
    // The handler stays with its player after this turn of the loop, so i is copied.
    p->on("Hit", [&counts, i] { ++counts[i]; });
    p->play("Pop");
    frames(c.frames);
    EXPECT_EQ(counts[i], c.expected) << c.what;
    p->stop();
  }
}

// The menu intro's shark answers the events of its clip by name.
struct IntroListener : Component {
  DS_COMPONENT(IntroListener)
  std::vector<int> splashes;
  bool onMessage(std::string_view name, const Value& argument) override {
    if (name != "playParticles") return false;
    splashes.push_back(argument.get<int>());
    return true;
  }
};

// The handler for "Next" starts another clip while the ending clip's events are being delivered.
// "playParticles" has no handler, so it goes to the component's onMessage. The end events come at
// frame 15 and the fade takes 6 more, so after 30 frames Walk alone sets the pose.
TEST_F(ClipPlayerTest, HandlersMayPlayOtherClipsAndUnboundEventsReachComponents) {
  player->addClip(makeClip(AnimationClip("Intro", 0.25f)
                               .event(0.1f, "playParticles", 0)
                               .eventAtEnd("playParticles", 1)
                               .eventAtEnd("Next")));
  player->addClip(holdAt("Walk", 7));
  auto& listener = model->add<IntroListener>();
  player->on("Next", [this] { player->crossFade("Walk", 0.1f); });
  player->play("Intro");
  frames(30);
  EXPECT_EQ(player->currentClip(), "Walk");
  EXPECT_NEAR(x(), 7.0f, 1e-4f);
  EXPECT_EQ(listener.splashes, (std::vector<int>{0, 1})) << "in order, with their arguments";
}

// Three refused requests for one missing clip share a single log line. A missing target is also
// logged once, though Wag plays over several frames, and it does not keep Sway from moving the
// model.
TEST_F(ClipPlayerTest, MissingClipsAndTargetsAreLoggedOnceAndSkipped) {
  player->addClip(holdAt("Wag", 2, 1.0f, true, "Tail"));
  player->addClip(holdAt("Sway", 4));
  EXPECT_FALSE(player->play("Reload"));
  EXPECT_FALSE(player->crossFade("Reload"));
  EXPECT_FALSE(player->setCurrentClip("Reload"));
  EXPECT_EQ(logged("\"Reload\""), 1);
  EXPECT_EQ(player->currentClip(), "Wag");

  player->play("Wag");
  frames(2);
  player->crossFade("Sway", 0.01f);
  frames(10);
  EXPECT_EQ(logged("\"Tail\""), 1);
  EXPECT_NEAR(x(), 4.0f, 1e-4f);
}

TEST_F(ClipPlayerTest, PlaysTheCurrentClipAtStartAndListsItsFields) {
  // This player keeps the default playAutomatically, so one frame is enough to start the first
  // clip added.
  auto& walker = world.createObject("Walker").add<ClipPlayer>();
  walker.addClip(holdAt("Idle", 1));
  walker.addClip(makeClip(AnimationClip("Run", 1.0f)));
  frames(1);
  EXPECT_TRUE(walker.isPlaying("Idle"));
  EXPECT_FALSE(player->isPlaying()) << "a player told not to play at start does not";

  EXPECT_EQ(read(walker, "currentClip"), "Idle");
  EXPECT_EQ(read(walker, "isPlaying"), true);
  EXPECT_EQ(read(walker, "clips"), (Value{"Idle", "Run"}));
  // write() returns an empty string on success and an error text when the value is refused.
  EXPECT_EQ(write(walker, "animateOffscreen", true), "");
  EXPECT_TRUE(walker.animateOffscreen);

  EXPECT_EQ(call(walker, "crossFade", "Run"), true);
  frames(6);
  EXPECT_NEAR(read(walker, "normalizedTime.Run").get<float>(), 0.1f, 1e-4f);
  EXPECT_NEAR(read(walker, "normalizedTime").get<float>(), 0.1f, 1e-4f) << "of the current clip";
  // A faded-out clip reads 0, so a time above 0 shows that Idle is still fading after 6 frames.
  EXPECT_GT(read(walker, "normalizedTime.Idle").get<float>(), 0.0f);

  EXPECT_EQ(write(walker, "currentClip", "Idle"), "");
  EXPECT_NE(write(walker, "currentClip", "Fly"), "");
  EXPECT_EQ(walker.currentClip(), "Idle");
  call(walker, "stopClip", "Run");
  EXPECT_FALSE(walker.isPlaying("Run"));
  call(walker, "stop");
  EXPECT_EQ(read(walker, "isPlaying"), false);
  EXPECT_EQ(write(walker, "enabled", false), "");
  EXPECT_FALSE(walker.enabled());
}

}  // namespace
}  // namespace ds
