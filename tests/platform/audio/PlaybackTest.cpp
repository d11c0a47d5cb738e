#include "platform/audio/Playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ds {
namespace {

TEST(PlaybackTest, AdvanceMovesByRealTimeTimesPitch) {
  struct Case {
    double time, seconds;
    float pitch;
    double length;
    bool loop;
    double expectTime;
    bool expectEnded;
  };
  const Case cases[] = {
      {0.0, 0.25, 1.0f, 1.0, false, 0.25, false},
      {0.25, 0.25, 2.0f, 1.0, false, 0.75, false},
      {0.5, 0.25, 0.5f, 1.0, false, 0.625, false},
      {0.9, 0.1, 1.0f, 1.0, false, 0.0, true},      // exactly at the end: ended, back to 0
      {0.9, 0.0999995, 1.0f, 1.0, false, 0.0, true},  // within a microsecond of it
      {0.9, 0.5, 1.0f, 1.0, false, 0.0, true},
      {0.9, 0.5, 1.0f, 1.0, true, 0.4, false},      // a loop wraps
      {0.9, 2.35, 1.0f, 1.0, true, 0.25, false},    // more than once
      {0.9, 0.1, 1.0f, 1.0, true, 0.0, false},
      {0.4, 1.0, 0.0f, 1.0, false, 0.4, false},     // pitch 0 holds
      {0.4, 1.0, -2.0f, 1.0, false, 0.4, false},    // no playing backwards
      {0.0, 1.0, 10.0f, 5.0, false, 3.0, false},    // pitch is capped
      {0.4, 0.1, NAN, 1.0, false, 0.5, false},      // a broken pitch plays at 1
      {0.4, -1.0, 1.0f, 1.0, false, 0.4, false},    // time never runs back
      {0.0, 0.0, 1.0f, 0.0, false, 0.0, true},      // an empty clip ends at once
      {0.0, 0.0, 1.0f, 0.0, true, 0.0, true},       // even looping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " + " << c.seconds << " s at pitch " << c.pitch
                                    << (c.loop ? " looping" : ""));
    const PlaybackStep step = advancePlayback(c.time, c.seconds, c.pitch, c.length, c.loop);
    EXPECT_NEAR(step.time, c.expectTime, 1e-9);
    EXPECT_EQ(step.ended, c.expectEnded);
  }
}

TEST(PlaybackTest, SixtyFramesOfASixtiethPlayOneSecond) {
  // Frame lengths as the clock keeps them, in whole nanoseconds.
  const double frame = 16'666'667e-9;
  double time = 0;
  for (int i = 1; i <= 60; ++i) {
    const PlaybackStep step = advancePlayback(time, frame, 1.0f, 1.0, false);
    ASSERT_EQ(step.ended, i == 60) << "frame " << i;
    time = step.time;
  }
}

TEST(PlaybackTest, PitchAndVolumeAreClampedForTheDevice) {
  EXPECT_EQ(effectivePitch(0.5f), 0.5f);
  EXPECT_EQ(effectivePitch(-1.0f), 0.0f);
  EXPECT_EQ(effectivePitch(100.0f), kMaxPitch);
  EXPECT_EQ(effectivePitch(std::numeric_limits<float>::infinity()), kMaxPitch);
  EXPECT_EQ(effectivePitch(NAN), 1.0f);
  EXPECT_EQ(effectiveVolume(0.3f), 0.3f);
  EXPECT_EQ(effectiveVolume(-0.5f), 0.0f);
  EXPECT_EQ(effectiveVolume(4.0f), 1.0f);
  EXPECT_EQ(effectiveVolume(NAN), 0.0f);
}

}  // namespace
}  // namespace ds
