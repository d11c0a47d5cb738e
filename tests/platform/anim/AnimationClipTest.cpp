/*
 * Checks what a clip makes of its keys and events. The builder calls turn key lists into tracks,
 * with keys and events put in time order, and sampling a track gives the value between two keys or
 * holds the end key outside them. The tests read tracks and events straight from the clip, so no
 * world or animator takes part.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/anim/AnimationClip.h"

namespace ds {
namespace {

struct SampleCase {
  const char* what;
  Interpolation interpolation;
  float time;
  float expectedX;
};

TEST(AnimationClipTest, VectorTrackSamplesBetweenAndBeyondKeys) {
  // The keys are x = 2, 10 and 0 at 0, 1 and 2 s. Linear at 0.25 gives 2 + 0.25 * 8 = 4; smooth
  // weighs by 3t^2 - 2t^3, so 0.1875 - 0.03125 = 0.15625 and 2 + 8 * 0.15625 = 3.25.
  const SampleCase cases[] = {
      {"before the first key holds it", Interpolation::Linear, -1.0f, 2.0f},
      {"on the first key", Interpolation::Linear, 0.0f, 2.0f},
      {"a quarter of the way", Interpolation::Linear, 0.25f, 4.0f},
      {"on the middle key", Interpolation::Linear, 1.0f, 10.0f},
      {"between the later keys", Interpolation::Linear, 1.5f, 5.0f},
      {"after the last key holds it", Interpolation::Linear, 9.0f, 0.0f},
      {"smooth eases in: 0.25 of the span moves 0.15625 of the way", Interpolation::Smooth, 0.25f, 3.25f},
      {"smooth meets linear halfway", Interpolation::Smooth, 0.5f, 6.0f},
      {"smooth on a key", Interpolation::Smooth, 1.0f, 10.0f},
  };
  for (const auto& c : cases) {
    // Keys given out of order: the clip sorts them.
    const AnimationClip clip = AnimationClip("c", 2.0f).position(
        "", {{2.0f, {0, 0, 0}}, {0.0f, {2, 0, 0}}, {1.0f, {10, 0, 0}}}, c.interpolation);
    ASSERT_EQ(clip.tracks().size(), 1u);
    EXPECT_NEAR(clip.tracks()[0].sampleVector(c.time).x, c.expectedX, 1e-5f) << c.what;
  }
}

TEST(AnimationClipTest, RotationTrackTurnsTheShortWay) {
  const AnimationClip clip =
      AnimationClip("turn", 1.0f).rotation("Jaw", {{0, euler(0, 0, 0)}, {1, euler(0, 90, 0)}});
  const TransformTrack& track = clip.tracks()[0];
  EXPECT_EQ(track.target, "Jaw");
  EXPECT_EQ(track.channel, TrackChannel::Rotation);
  EXPECT_NEAR(angle(track.sampleRotation(0.5f), euler(0, 45, 0)), 0.0f, 0.01f);
  EXPECT_NEAR(angle(track.sampleRotation(1.0f), euler(0, 90, 0)), 0.0f, 0.01f);
}

TEST(AnimationClipTest, BadKeysAndEventTimesAreTamed) {
  AnimationClip clip("odd", -3.0f);
  // The negative length becomes 0, so both events, at 7 and at -1, are pulled to 0; the all-zero
  // quaternion, which is no rotation, reads as the identity.
  clip.position("", {}).rotation("", {{0, Quat(0, 0, 0, 0)}}).event(7.0f, "late").event(-1.0f, "early");
  EXPECT_EQ(clip.length(), 0.0f);
  ASSERT_EQ(clip.tracks().size(), 1u) << "an empty key list adds no track";
  EXPECT_NEAR(angle(clip.tracks()[0].sampleRotation(0), Quat(1, 0, 0, 0)), 0.0f, 1e-4f);
  ASSERT_EQ(clip.events().size(), 2u);
  EXPECT_EQ(clip.events()[0].time, 0.0f);
  EXPECT_EQ(clip.events()[1].time, 0.0f);

  const AnimationClip timed = AnimationClip("t", 2.0f).event(5.0f, "end").event(0.5f, "mid", 3);
  EXPECT_EQ(timed.events()[0].name, "mid");
  EXPECT_EQ(timed.events()[0].argument, 3);
  EXPECT_EQ(timed.events()[1].time, 2.0f) << "an event past the end fires as the clip ends";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN compares false with everything, so an ordinary clamp or sort need not catch it. With the
  // NaN key at 0, x runs from 1 to 3 over 0.5 s and is 2 halfway.
  const AnimationClip broken =
      AnimationClip("b", inf).event(nan, "n").position("", {{nan, {1, 0, 0}}, {0.5f, {3, 0, 0}}});
  EXPECT_EQ(broken.length(), 0.0f) << "an endless clip is a pose";
  EXPECT_EQ(broken.events()[0].time, 0.0f);
  EXPECT_EQ(broken.tracks()[0].vectors[0].time, 0.0f) << "a key at no time counts as time 0";
  EXPECT_NEAR(broken.tracks()[0].sampleVector(0.25f).x, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace ds
