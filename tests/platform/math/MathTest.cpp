/*
 * Checks the vector, rotation, interpolation and color helpers against values worked out by hand.
 * The convention is that +z is forward, +y up and +x right, with angles in degrees given as pitch,
 * yaw and roll and applied roll first, then pitch, then yaw. The same rotation can be written as
 * two quaternions and as several angle triples, so most tests compare what rotations do to vectors
 * rather than their numbers. Tables of cases cover the usual path, and separate tests cover the
 * places where the formulas degenerate: straight up or down, zero vectors and equal rotations.
 */
#include "platform/math/Math.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace ds {
namespace {

// Wide enough for the rounding of a few float operations on vectors of about unit length; tests
// that chain more steps pass 1e-4 instead.
constexpr float kVecTol = 1e-5f;

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tol = kVecTol) {
  // The length of the difference bounds the error of all three components at once. If a component
  // is not a number, the comparison below is false and the check fails, as it should.
  const float err = glm::length(actual - expected);
  if (err <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                       << "), expected (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << "), off by " << err;
}

// Two rotations are the same when they move every basis vector alike; this ignores the q / -q sign.
::testing::AssertionResult sameRotation(Quat a, Quat b, float tol = kVecTol) {
  // A rotation is linear, so agreeing on the three axes means agreeing on every vector.
  for (Vec3 v : {rightVec(), upVec(), forwardVec()}) {
    const auto r = near(a * v, b * v, tol);
    if (!r) return r;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isUnit(Quat q) {
  // A quaternion that is not of unit length would scale vectors as well as turn them, so functions
  // that build rotations are held to this.
  const float n = glm::length(q);
  if (std::isfinite(n) && std::abs(n - 1) < 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "quaternion length " << n;
}

::testing::AssertionResult inRange360(Vec3 e) {
  for (float v : {e.x, e.y, e.z}) {
    // Written as a negated condition so that a value that is not a number is rejected too; v < 0
    // || v >= 360 would let it pass.
    if (!(v >= 0 && v < 360))
      return ::testing::AssertionFailure() << "angle " << v << " outside [0, 360)";
  }
  return ::testing::AssertionSuccess();
}

// --- Axes and Euler order -----------------------------------------------------------------------

TEST(MathAxes, BasisHelpers) {
  EXPECT_EQ(forwardVec(), Vec3(0, 0, 1));
  EXPECT_EQ(upVec(), Vec3(0, 1, 0));
  EXPECT_EQ(rightVec(), Vec3(1, 0, 0));
  const Quat id = euler(0, 0, 0);
  EXPECT_TRUE(near(forward(id), forwardVec()));
  EXPECT_TRUE(near(up(id), upVec()));
  EXPECT_TRUE(near(right(id), rightVec()));
}

// The constants must be inverse to each other: 180 degrees are pi radians, and back.
TEST(MathAxes, Constants) {
  EXPECT_FLOAT_EQ(180.0f * kDeg2Rad, 3.14159265f);
  EXPECT_FLOAT_EQ(3.14159265f * kRad2Deg, 180.0f);
}

struct AxisCase {
  Vec3 angles;
  Vec3 in;
  Vec3 out;
};

TEST(MathAxes, EulerConventions) {
  // The order cases use two turns that do not commute. For {90, 90, 0} on +y, pitch gives +z and
  // yaw then gives +x; with yaw first, +y would stay in place and pitch would leave it at +z.
  const AxisCase cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // turning right swings forward to +x
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // positive pitch looks down
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{-90, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // positive roll lifts +x
      {{0, 0, 90}, {0, 0, 1}, {0, 0, 1}},    // roll keeps forward
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
      // Order checks: these differ if the three turns are applied in any other order.
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // pitch before yaw
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // roll before yaw
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // roll before pitch
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.angles.x << ", " << c.angles.y << ", " << c.angles.z
                                    << ") on (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    EXPECT_TRUE(near(rotate(euler(c.angles), c.in), c.out));
    // The version with three numbers must agree with the one that takes a vector.
    EXPECT_TRUE(near(rotate(euler(c.angles.x, c.angles.y, c.angles.z), c.in), c.out));
  }
}

TEST(MathAxes, CompositeIsZThenXThenY) {
  // Angles beyond 90, beyond a full turn and below zero, so the order is not proved for small
  // turns alone.
  const Vec3 angles[] = {{30, 45, 60}, {-20, 170, 95}, {80, -30, 200}, {135, 400, -75}};
  const Vec3 vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -0.7f, 2.0f}};
  for (Vec3 a : angles) {
    const Quat q = euler(a);
    EXPECT_TRUE(isUnit(q));
    for (Vec3 v : vectors) {
      SCOPED_TRACE(testing::Message() << "angles " << a.x << ", " << a.y << ", " << a.z);
      // The innermost call runs first, so this spells out roll, pitch and yaw as three separate
      // rotations.
      const Vec3 stepwise = rotate(euler(0, a.y, 0), rotate(euler(a.x, 0, 0), rotate(euler(0, 0, a.z), v)));
      EXPECT_TRUE(near(rotate(q, v), stepwise, 1e-4f));
      // The same turns spelled as axis rotations about the world axes.
      const Quat axes = angleAxis(a.y, upVec()) * angleAxis(a.x, rightVec()) * angleAxis(a.z, forwardVec());
      // In a quaternion product the rightmost factor acts first, so roll about forward stands last
      // here.
      EXPECT_TRUE(near(rotate(q, v), rotate(axes, v), 1e-4f));
    }
  }
}

TEST(MathAxes, AngleAxis) {
  EXPECT_TRUE(sameRotation(angleAxis(90, {0, 5, 0}), euler(0, 90, 0)));  // axis length does not matter
  EXPECT_TRUE(sameRotation(angleAxis(-30, {1, 0, 0}), euler(-30, 0, 0)));
  // A zero axis gives no direction to turn about, and the result is no rotation at all.
  EXPECT_TRUE(sameRotation(angleAxis(90, {0, 0, 0}), euler(0, 0, 0)));
  // 120 degrees about the cube diagonal cycles the axes x -> y -> z.
  const Quat cyc = angleAxis(120, {1, 1, 1});
  EXPECT_TRUE(near(rotate(cyc, {1, 0, 0}), {0, 1, 0}));
  EXPECT_TRUE(near(rotate(cyc, {0, 1, 0}), {0, 0, 1}));
}

TEST(MathAxes, InverseUndoes) {
  const Quat q = euler(25, -140, 70);
  const Vec3 v{0.2f, 1.5f, -3.0f};
  EXPECT_TRUE(near(rotate(inverse(q), rotate(q, v)), v, 1e-4f));
  // The product must be the identity, which also shows that the inverse works for a rotation about
  // a general axis.
  EXPECT_TRUE(sameRotation(inverse(q) * q, euler(0, 0, 0)));
  EXPECT_TRUE(sameRotation(inverse(euler(0, 90, 0)), euler(0, -90, 0)));
}

// --- Reading angles back ------------------------------------------------------------------------

struct ReadBackCase {
  Vec3 given;
  Vec3 read;  // the unique reading, since pitch lies strictly within +-90
};

TEST(MathEulerAngles, ReadsBackWrappedInto0To360) {
  // Each angle comes back with whole turns removed: -170 + 360 = 190, 370 - 360 = 10, 725 - 720 =
  // 5, and -400 + 720 = 320. A negative pitch follows the same rule, so -60 reads as 300.
  const ReadBackCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -45, 0}, {0, 315, 0}},
      {{0, 0, -90}, {0, 0, 270}},
      {{45, -170, -30}, {45, 190, 330}},
      {{370, 725, -400}, {10, 5, 320}},
      {{-60, 359.5f, 720}, {300, 359.5f, 0}},
      {{89, 10, 20}, {89, 10, 20}},
      {{-89, 300, 45}, {271, 300, 45}},
      {{0, 180, 180}, {0, 180, 180}},
  };
  for (const ReadBackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.given.x << ", " << c.given.y << ", " << c.given.z
                                    << ")");
    const Vec3 e = eulerAngles(euler(c.given));
    EXPECT_TRUE(inRange360(e));
    // Compare as angles so that 359.9999 and 0 count as equal.
    EXPECT_NEAR(deltaAngle(e.x, c.read.x), 0, 2e-3f);
    EXPECT_NEAR(deltaAngle(e.y, c.read.y), 0, 2e-3f);
    EXPECT_NEAR(deltaAngle(e.z, c.read.z), 0, 2e-3f);
    // The angles were compared with a wider tolerance, because reading them back amplifies
    // rounding; the rebuilt rotation is held to a tighter one.
    EXPECT_TRUE(sameRotation(euler(e), euler(c.given), 1e-4f));
  }
}

TEST(MathEulerAngles, PitchBeyond90ReadsAsAnEquivalentTriple) {
  // Pitching past vertical is the same as pitching less with yaw and roll turned half way round.
  const Vec3 e = eulerAngles(euler(120, 0, 0));
  // 180 - 120 = 60 is the pitch on the near side of vertical that gives the same direction once
  // yaw and roll are both turned by 180.
  EXPECT_NEAR(deltaAngle(e.x, 60), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(e.y, 180), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(e.z, 180), 0, 1e-3f);
}

TEST(MathEulerAngles, TinyNegativeStaysBelow360) {
  // -1e-6 degrees plus 360 rounds to exactly 360 in float.
  for (Vec3 a : {Vec3{-1e-6f, 0, 0}, Vec3{0, -1e-6f, 0}, Vec3{0, 0, -1e-6f}, Vec3{-360, -720, -1080}}) {
    // The last triple consists of whole turns only and must read as angles from 0 up to, but not
    // including, 360.
    EXPECT_TRUE(inRange360(eulerAngles(euler(a))));
  }
}

TEST(MathEulerAngles, GimbalLockFoldsRollIntoYaw) {
  // There is no field for roll because it must always read 0 here. At pitch 90, yaw 30 with roll
  // 20 reads as yaw 10, and yaw 0 with roll 45 as -45, which wraps to 315. At pitch -90, shown as
  // 270, yaw 30 with roll 20 reads as yaw 50.
  struct LockCase {
    Vec3 given;
    float pitch;
    float yaw;
  };
  // Looking straight down, roll z after yaw y looks like yaw y - z; straight up, like y + z.
  const LockCase cases[] = {
      {{90, 30, 0}, 90, 30},   {{90, 30, 20}, 90, 10},   {{90, 0, 45}, 90, 315},
      {{-90, 30, 20}, 270, 50}, {{-90, 200, 0}, 270, 200}, {{270, 10, 0}, 270, 10},
      {{450, 0, 0}, 90, 0},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.given.x << ", " << c.given.y << ", " << c.given.z
                                    << ")");
    const Vec3 e = eulerAngles(euler(c.given));
    EXPECT_TRUE(inRange360(e));
    // The tolerance is wider than in the other tests because close to vertical a tiny change in
    // the quaternion moves the pitch by much more.
    EXPECT_NEAR(deltaAngle(e.x, c.pitch), 0, 1e-2f);
    EXPECT_NEAR(deltaAngle(e.y, c.yaw), 0, 1e-2f);
    EXPECT_NEAR(deltaAngle(e.z, 0), 0, 1e-2f);
    // Folding roll into yaw changes the three numbers but may not change the rotation.
    EXPECT_TRUE(sameRotation(euler(e), euler(c.given), 1e-4f));
  }
}

TEST(MathEulerAngles, RoundTripsNearGimbalLock) {
  // Just off vertical yaw alone is ill-conditioned; the rebuilt rotation must still match.
  const float pitches[] = {89.99f, 89.999f, 89.9999f, 90.00001f, 90.001f, -89.999f, -90.0001f, 269.999f};
  // The values lie on both sides of vertical, some so close that float can hardly tell them from
  // 90, so whichever way the angles are extracted there is tested.
  for (float p : pitches) {
    for (float y : {0.0f, 37.0f, -123.0f}) {
      for (float z : {0.0f, 15.0f, 250.0f}) {
        SCOPED_TRACE(testing::Message() << "euler(" << p << ", " << y << ", " << z << ")");
        const Quat q = euler(p, y, z);
        const Vec3 e = eulerAngles(q);
        EXPECT_TRUE(inRange360(e));
        EXPECT_TRUE(sameRotation(euler(e), q, 1e-4f));
      }
    }
  }
}

TEST(MathEulerAngles, RoundTripsOverAGrid) {
  // The range passes a full turn in both directions, so wrapping is tested on all three angles
  // together. The steps give 22 * 20 * 19 = 8360 combinations.
  for (float x = -400; x <= 400; x += 37) {
    for (float y = -400; y <= 400; y += 41) {
      for (float z = -400; z <= 400; z += 43) {
        const Quat q = euler(x, y, z);
        const Vec3 e = eulerAngles(q);
        // ASSERT leaves the test at the first bad combination; with EXPECT one mistake could print
        // thousands of failures.
        ASSERT_TRUE(inRange360(e)) << x << ", " << y << ", " << z;
        ASSERT_TRUE(sameRotation(euler(e), q, 1e-4f)) << x << ", " << y << ", " << z;
      }
    }
  }
}

// --- lookRotation -------------------------------------------------------------------------------

TEST(MathLookRotation, ForwardMatchesAndUpIsClosestToHint) {
  struct Case {
    Vec3 dir;
    Vec3 hint;
  };
  // Directions have different lengths because only their direction may matter. No hint here is
  // parallel to its direction: the expected up would then be a zero vector that cannot be
  // normalized.
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},     {{1, 0, 0}, {0, 1, 0}},   {{0, 0, -4}, {0, 1, 0}},
      {{1, 1, 0}, {0, 1, 0}},     {{-2, -1, 3}, {0, 1, 0}}, {{0.1f, -5, 0.2f}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}},     {{0, 0, 1}, {1, 1, 0}},   {{3, 2, 1}, {-1, 0.5f, 2}},
      {{0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir (" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << "), up ("
                                    << c.hint.x << ", " << c.hint.y << ", " << c.hint.z << ")");
    const Quat q = lookRotation(c.dir, c.hint);
    EXPECT_TRUE(isUnit(q));
    const Vec3 f = glm::normalize(c.dir);
    EXPECT_TRUE(near(forward(q), f));
    // The closest up to the hint that is square to forward is the hint with its forward part removed.
    const Vec3 closest = glm::normalize(c.hint - glm::dot(c.hint, f) * f);
    EXPECT_TRUE(near(up(q), closest, 1e-4f));
    // Forward, up and the hint lie in one plane, so right is square to the hint. This rules out
    // any extra roll.
    EXPECT_NEAR(glm::dot(right(q), c.hint), 0, 1e-4f);
  }
}

TEST(MathLookRotation, DefaultUpGivesNoRoll) {
  // Looking anywhere with world up is pure yaw and pitch.
  const Vec2 yawPitch[] = {{0, 0}, {45, 30}, {-120, -60}, {179, 10}, {90, 85}};
  for (Vec2 yp : yawPitch) {
    // The pairs hold yaw first, while euler takes pitch first, hence the swapped order.
    const Quat expected = euler(yp.y, yp.x, 0);
    // Only the forward direction is passed on, so the roll of 0 has to come from the default up.
    // The factor 7 must have no effect.
    const Quat q = lookRotation(forward(expected) * 7.0f);
    EXPECT_TRUE(sameRotation(q, expected, 1e-4f)) << "yaw " << yp.x << ", pitch " << yp.y;
  }
  EXPECT_TRUE(sameRotation(lookRotation({1, 0, 0}), euler(0, 90, 0)));
}

TEST(MathLookRotation, ZeroForwardIsIdentity) {
  const Quat q = lookRotation({0, 0, 0});
  EXPECT_TRUE(isUnit(q));
  EXPECT_TRUE(sameRotation(q, Quat(1, 0, 0, 0)));
  // The hint must not matter either: without a direction there is nothing to look at, and the
  // result stays the identity.
  EXPECT_TRUE(sameRotation(lookRotation({0, 0, 0}, {1, 0, 0}), Quat(1, 0, 0, 0)));
}

TEST(MathLookRotation, ForwardParallelToUpStillValid) {
  struct Case {
    Vec3 dir;
    Vec3 hint;
  };
  // Covers directions equal to the hint, opposite to it and almost parallel to it, and a hint of
  // zero length. In each of them the hint gives no usable up.
  const Case cases[] = {
      {{0, 1, 0}, {0, 1, 0}},   {{0, -1, 0}, {0, 1, 0}}, {{0, 3, 0}, {0, -2, 0}},
      {{0, 0, 5}, {0, 0, 1}},   {{1, 0, 0}, {-1, 0, 0}}, {{2, 0, 0}, {0, 0, 0}},
      {{1e-7f, 1, 0}, {0, 1, 0}}, {{0, 1, 1e-6f}, {0, 1, 0}}, {{5e-5f, -1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir (" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << ")");
    const Quat q = lookRotation(c.dir, c.hint);
    EXPECT_TRUE(isUnit(q));
    // The direction must still be met although the hint is useless. Which up is chosen is left
    // open here; it only has to be a unit vector square to forward.
    EXPECT_TRUE(near(forward(q), glm::normalize(c.dir), 1e-4f));
    EXPECT_NEAR(glm::dot(up(q), forward(q)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(up(q)), 1, 1e-4f);
  }
  // Horizontal forward with a useless hint falls back to world up.
  EXPECT_TRUE(sameRotation(lookRotation({0, 0, 5}, {0, 0, 1}), euler(0, 0, 0)));
  // With world up taking over, looking along +x is a plain yaw of 90 degrees without roll.
  EXPECT_TRUE(sameRotation(lookRotation({2, 0, 0}, {0, 0, 0}), euler(0, 90, 0)));
  // Straight up or down keeps right at +x, as pitching there from identity would.
  EXPECT_TRUE(sameRotation(lookRotation(upVec()), euler(-90, 0, 0), 1e-4f));
  // Looking down is a positive pitch, so -up needs +90 where +up needs -90.
  EXPECT_TRUE(sameRotation(lookRotation(-upVec()), euler(90, 0, 0), 1e-4f));
}

// --- Interpolation ------------------------------------------------------------------------------

TEST(MathSlerp, EndpointsAndClamping) {
  const Quat a = euler(10, 20, 30);
  const Quat b = euler(70, -40, 100);
  EXPECT_TRUE(sameRotation(slerp(a, b, 0), a));
  EXPECT_TRUE(sameRotation(slerp(a, b, 1), b));
  // Fractions below 0 or above 1 stop at the nearer end instead of turning past it.
  EXPECT_TRUE(sameRotation(slerp(a, b, -0.5f), a));
  EXPECT_TRUE(sameRotation(slerp(a, b, 3), b));
  EXPECT_TRUE(isUnit(slerp(a, b, 0.37f)));
}

TEST(MathSlerp, MidpointAndConstantSpeed) {
  EXPECT_TRUE(sameRotation(slerp(euler(0, 0, 0), euler(0, 90, 0), 0.5f), euler(0, 45, 0)));
  EXPECT_TRUE(sameRotation(slerp(euler(0, 0, 0), euler(60, 0, 0), 0.25f), euler(15, 0, 0)));
  // Along a general arc, t of the way means t of the angle about the one fixed axis.
  const Quat a = euler(10, 20, 30);
  const Quat b = euler(70, -40, 100);
  // The turn from a to b as seen from a, so that a * rel gives b. Applying only part of its angle
  // after a gives the points along the arc.
  Quat rel = inverse(a) * b;
  if (rel.w < 0) rel = -rel;  // the short way round, as slerp goes
  const float theta = glm::degrees(glm::angle(rel));
  const Vec3 axis = glm::axis(rel);
  // These bounds keep the expected values meaningful: for a tiny angle the axis is badly
  // determined, and at 180 degrees neither way round is the shorter one.
  ASSERT_GT(theta, 10);
  ASSERT_LT(theta, 180);
  for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
    EXPECT_TRUE(sameRotation(slerp(a, b, t), a * angleAxis(t * theta, axis), 1e-4f)) << "t " << t;
  }
}

TEST(MathSlerp, TakesTheShortWay) {
  // 10 and 350 degrees of yaw are 20 apart through 0, not 340 through 180.
  const Quat a = euler(0, 10, 0);
  const Quat b = euler(0, 350, 0);
  EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), euler(0, 0, 0)));
  // A quarter of the 20 degrees from 10 towards 350 is 5, which leaves a yaw of 5.
  EXPECT_TRUE(sameRotation(slerp(a, b, 0.25f), euler(0, 5, 0)));
  // The same rotation held with the opposite sign must not change the path.
  EXPECT_TRUE(sameRotation(slerp(a, -b, 0.5f), euler(0, 0, 0)));
  EXPECT_TRUE(sameRotation(slerp(-a, b, 0.25f), euler(0, 5, 0)));
}

TEST(MathSlerp, UnclampedCarriesOn) {
  const Quat a = euler(0, 0, 0);
  const Quat b = euler(0, 40, 0);
  // A fraction of 2 goes twice as far along the same arc, 2 * 40 = 80 degrees, and -0.5 goes 20
  // degrees the other way.
  EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 2), euler(0, 80, 0), 1e-4f));
  EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, -0.5f), euler(0, -20, 0), 1e-4f));
  EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 0.5f), euler(0, 20, 0), 1e-4f));
}

TEST(MathSlerp, NearlyEqualRotations) {
  const Quat a = euler(20, 30, 40);
  // Only a hundredth of a degree apart. The usual formula divides by the sine of the angle, which
  // is nearly zero here, so the result must still be finite and of unit length.
  const Quat b = euler(20, 30.01f, 40);
  const Quat m = slerp(a, b, 0.5f);
  EXPECT_TRUE(isUnit(m));
  EXPECT_TRUE(sameRotation(m, euler(20, 30.005f, 40), 1e-5f));
  // For equal rotations that sine is exactly zero.
  EXPECT_TRUE(sameRotation(slerp(a, a, 0.5f), a));
}

TEST(MathLerp, ScalarsClampAndHitEndsExactly) {
  struct Case {
    float a, b, t, want;
  };
  // The list includes fractions outside 0 to 1, which stop at the ends, and a falling range: from
  // 10 to 0, a quarter of the way is 7.5.
  const Case cases[] = {
      {0, 10, 0.25f, 2.5f}, {0, 10, 1.5f, 10}, {0, 10, -1, 0}, {10, 0, 0.25f, 7.5f}, {-4, 4, 0.5f, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.want) << c.a << " " << c.b << " " << c.t;
  // Exact ends matter where a caller compares against the target.
  EXPECT_EQ(lerp(0.1f, 0.7f, 1), 0.7f);
  EXPECT_EQ(lerp(0.1f, 0.7f, 0), 0.1f);
  // Shows why the end needs care: in float, 1 - 1e8 rounds to -1e8, so a + (b - a) * t would give
  // 0 here and not 1.
  EXPECT_EQ(lerp(1e8f, 1.0f, 1), 1.0f);
}

TEST(MathLerp, VectorsAndColors) {
  EXPECT_TRUE(near(lerp(Vec3{0, 2, -4}, Vec3{10, 2, 4}, 0.25f), {2.5f, 2, -2}));
  EXPECT_TRUE(near(lerp(Vec3{0, 2, -4}, Vec3{10, 2, 4}, 7), {10, 2, 4}));
  EXPECT_TRUE(near(lerp(Vec3{0, 2, -4}, Vec3{10, 2, 4}, -7), {0, 2, -4}));
  const Color from{0, 0.5f, 1, 1};
  const Color to{1, 0.5f, 0, 0};
  // Halves are exact in float, so the colors can be compared without a tolerance.
  EXPECT_EQ(lerp(from, to, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(lerp(from, to, 2), to);
  EXPECT_EQ(lerp(from, to, -1), from);
}

TEST(MathLerp, InverseLerp) {
  struct Case {
    float a, b, v, want;
  };
  // The fraction is (v - a) / (b - a): for 10, 0 and 2.5 that is -7.5 / -10 = 0.75. Values outside
  // the range stop at 0 or 1, and an empty range gives 0 instead of a division by zero.
  const Case cases[] = {
      {0, 10, 5, 0.5f}, {10, 0, 2.5f, 0.75f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {3, 3, 3, 0}, {-2, 2, 1, 0.75f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(inverseLerp(c.a, c.b, c.v), c.want) << c.a << " " << c.b << " " << c.v;
}

TEST(MathColor, Rgb8AndEquality) {
  EXPECT_EQ(Color::rgb8(255, 0, 255), (Color{1, 0, 1, 1}));
  // Channels are divided by 255: 51 / 255 = 0.2. The fourth argument is alpha, which is full when
  // left out.
  const Color c = Color::rgb8(51, 102, 204, 0);
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FLOAT_EQ(c.g, 0.4f);
  EXPECT_FLOAT_EQ(c.b, 0.8f);
  EXPECT_EQ(c.a, 0);
  // Channels are limited to 0 and 255 before the division, so 300 counts as 255 and -5 as 0.
  EXPECT_EQ(Color::rgb8(300, -5, 128), (Color{1, 0, 128.0f / 255.0f, 1}));
  // Alpha takes part in the comparison, so the same color with another opacity is not equal.
  EXPECT_FALSE((Color{1, 0, 0, 1} == Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(Color{}, (Color{0, 0, 0, 1}));
}

// --- Turning ------------------------------------------------------------------------------------

TEST(MathTurnToward, FullFractionReachesTarget) {
  const Quat start = euler(10, -30, 0);
  const Vec3 dir{1, -0.5f, 2};
  const Quat target = lookRotation(dir);
  struct Case {
    float k, dt;
  };
  // The fraction turned is k * dt. The cases give 1, 10 and 16; anything from 1 upwards lands on
  // the target and does not go past it.
  for (Case c : {Case{2, 0.5f}, Case{10, 1}, Case{1000, 0.016f}}) {
    const Quat q = turnToward(start, dir, c.k, c.dt);
    EXPECT_TRUE(sameRotation(q, target, 1e-5f)) << "k " << c.k << ", dt " << c.dt;
    EXPECT_TRUE(near(forward(q), glm::normalize(dir), 1e-5f));
  }
}

TEST(MathTurnToward, SmallFractionMovesPartWay) {
  // From looking ahead toward +x, a fraction f of the 90 degree turn covers f * 90 degrees of yaw.
  const Quat start = euler(0, 0, 0);
  const Vec3 dir{1, 0, 0};
  // 1 * 0.25 of 90 degrees is 22.5, and 3 * 0.1 of 90 on the next line is 27.
  EXPECT_TRUE(sameRotation(turnToward(start, dir, 1, 0.25f), euler(0, 22.5f, 0), 1e-5f));
  EXPECT_TRUE(sameRotation(turnToward(start, dir, 3, 0.1f), euler(0, 27, 0), 1e-5f));
  EXPECT_TRUE(sameRotation(turnToward(start, dir, 5, 0), start));
  // A negative time step counts as none; it does not turn away from the target.
  EXPECT_TRUE(sameRotation(turnToward(start, dir, 5, -1), start));
  // Repeated steps close the remaining gap by the same fraction each time.
  Quat q = start;
  q = turnToward(q, dir, 1, 0.1f);
  // A tenth of the gap is closed per step: 90 * 0.9 = 81, then 81 * 0.9 = 72.9.
  EXPECT_NEAR(angle(q, lookRotation(dir)), 81, 1e-3f);
  q = turnToward(q, dir, 1, 0.1f);
  EXPECT_NEAR(angle(q, lookRotation(dir)), 72.9f, 1e-3f);
  // 0.9 to the power of 200 is below a billionth, so what remains of the gap is far under the
  // tolerance.
  for (int i = 0; i < 200; ++i) q = turnToward(q, dir, 1, 0.1f);
  EXPECT_TRUE(near(forward(q), dir, 1e-4f));
}

TEST(MathTurnToward, ZeroDirectionKeepsCurrent) {
  const Quat start = euler(20, 50, 10);
  // A fraction of 1 would reach any real target at once, so this shows that a zero direction is
  // ignored and not taken as the identity.
  EXPECT_TRUE(sameRotation(turnToward(start, {0, 0, 0}, 1, 1), start));
}

// --- Angles -------------------------------------------------------------------------------------

TEST(MathAngle, BetweenRotations) {
  EXPECT_NEAR(angle(euler(0, 0, 0), euler(0, 90, 0)), 90, 1e-3f);
  // The smaller of the two ways round counts, which is 20 through 0 and not 340.
  EXPECT_NEAR(angle(euler(0, 10, 0), euler(0, 350, 0)), 20, 1e-3f);
  EXPECT_NEAR(angle(euler(30, 0, 0), euler(30, 0, 0)), 0, 1e-3f);
  EXPECT_NEAR(angle(euler(0, 0, 0), euler(0, 180, 0)), 180, 1e-3f);
  const Quat q = euler(12, 34, 56);
  // q and -q are the same rotation, so the angle between them is 0 although their numbers differ
  // in every component.
  EXPECT_NEAR(angle(q, -q), 0, 1e-3f);
  // A turn applied after q lies exactly its own angle away, whatever q is and whatever the axis.
  EXPECT_NEAR(angle(q, q * angleAxis(75, {1, 2, 3})), 75, 1e-3f);
  // Small angles stay resolved rather than collapsing to zero.
  EXPECT_NEAR(angle(euler(0, 0, 0), angleAxis(0.01f, {0, 1, 0})), 0.01f, 1e-4f);
}

TEST(MathAngle, RotateTowards) {
  const Quat from = euler(0, 0, 0);
  const Quat to = euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(rotateTowards(from, to, 30), euler(0, 30, 0), 1e-5f));
  // A step larger than the remaining angle ends on the target. The exact 90 below tests the border
  // between turning part way and arriving.
  EXPECT_TRUE(sameRotation(rotateTowards(from, to, 100), to));
  EXPECT_TRUE(sameRotation(rotateTowards(from, to, 90), to));
  EXPECT_TRUE(sameRotation(rotateTowards(from, to, 0), from));
  // A negative step turns away from the target by that many degrees.
  EXPECT_TRUE(sameRotation(rotateTowards(from, to, -10), euler(0, -10, 0), 1e-5f));
  // With no angle left there is no axis to turn about, and the target itself must come back.
  EXPECT_TRUE(sameRotation(rotateTowards(to, to, 5), to));
  // A general pair: the step is exactly the allowed angle.
  const Quat a = euler(10, 20, 30);
  const Quat b = euler(-50, 100, -20);
  EXPECT_NEAR(angle(a, rotateTowards(a, b, 12)), 12, 1e-3f);
  // The 12 degrees must lie on the direct arc: the distance left then shrinks by exactly 12, which
  // a step sideways would not achieve.
  EXPECT_NEAR(angle(rotateTowards(a, b, 12), b), angle(a, b) - 12, 1e-3f);
}

TEST(MathAngle, MoveTowards) {
  struct Case {
    float cur, target, maxDelta, want;
  };
  // The step goes toward the target from either side and stops on it. A negative step moves away,
  // so from 0 toward 10 with -2 gives -2.
  const Case cases[] = {
      {0, 10, 3, 3},   {0, 10, 20, 10},  {10, 0, 3, 7},   {5, 5, 1, 5},
      {0, 10, 10, 10}, {0, 10, -2, -2},  {-1, -4, 1, -2},
  };
  // Exact comparison is fine here, since all the numbers are small integers.
  for (const Case& c : cases)
    EXPECT_EQ(moveTowards(c.cur, c.target, c.maxDelta), c.want)
        << c.cur << " " << c.target << " " << c.maxDelta;
}

TEST(MathAngle, DeltaAngle) {
  struct Case {
    float a, b, want;
  };
  // The result is the shortest signed turn from a to b, above -180 and up to 180, so a half turn
  // reads as +180 in both directions. From 0 to 181 it is shorter to go back by 179. From -1000 to
  // 1000 the difference is 2000, and taking off six turns, 2160, leaves -160.
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {180, 0, 180}, {0, 540, 180},
      {720, 10, 10},  {-10, 10, 20}, {0, 181, -179}, {0, -181, 179}, {30, 30, 0},  {-1000, 1000, -160},
  };
  for (const Case& c : cases) EXPECT_NEAR(deltaAngle(c.a, c.b), c.want, 1e-3f) << c.a << " -> " << c.b;
}

}  // namespace
}  // namespace ds
