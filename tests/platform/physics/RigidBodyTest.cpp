// Rigid bodies as the game's bullets use them: gravity on and off, the world's gravity vector,
// drag, forces and torque, frozen rotation, the physics step scaled with the time scale, and the
// components' physics-step hooks that run before the bodies integrate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "PhysicsTest.h"

namespace ds {
namespace {

using test::PhysicsTest;

constexpr float kG = 9.81f;
constexpr float kPi = 3.14159265f;

// Sees each physics step before the bodies integrate, as a bullet's homing does: records where
// its body stood, and may set the velocity for the step about to run.
class StepWatcher final : public Component {
  DS_COMPONENT(StepWatcher)

 public:
  int steps = 0;
  std::vector<Vec3> seen;
  std::optional<Vec3> steer;

  void onPhysicsStep() override {
    ++steps;
    seen.push_back(transform().position());
    if (steer) get<RigidBody>()->velocity = *steer;
  }
};

class RigidBodyTest : public PhysicsTest {
 protected:
  // Frames of 1/50 s: one physics step each at the default step of 0.02 s.
  void steps(int n) { frames(n, 0.02); }

  RigidBody& coasting(const std::string& name, const Vec3& position, const Vec3& velocity) {
    RigidBody& b = body(name, position);
    b.useGravity = false;
    b.velocity = velocity;
    return b;
  }
};

TEST_F(RigidBodyTest, AFallingBodyCoversHalfGTSquaredWithinAStep) {
  // The action camera shortens the step with the time scale so that the steps per real second
  // stay the same; the fall in game time must not change with it.
  struct Case {
    float timeScale;
    float step;
  };
  int n = 0;
  for (const Case c : {Case{1, 0.02f}, Case{0.5f, 0.01f}, Case{0.2f, 0.004f}, Case{1, 1.0f / 60}}) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", step " << c.step);
    world.clock().setTimeScale(c.timeScale);
    world.clock().setPhysicsStep(c.step);
    RigidBody& b = body("falling" + std::to_string(n++), {0, 500, 0});
    auto& watch = b.object().add<StepWatcher>();
    frames(60);  // one second of real time at 60 frames per second

    EXPECT_NEAR(watch.steps, c.timeScale / c.step, 1.0);
    const float t = static_cast<float>(watch.steps) * c.step;  // game time fallen
    const float fallen = 500.0f - b.transform().position().y;
    EXPECT_NEAR(fallen, 0.5f * kG * t * t, kG * t * c.step);  // one step at the final speed
    EXPECT_NEAR(b.velocity.y, -kG * t, 1e-3f * kG * t);
    EXPECT_FLOAT_EQ(b.transform().position().x, 0.0f);
  }
}

TEST_F(RigidBodyTest, UnderTimeScaleZeroNothingMovesAndNoHookRuns) {
  RigidBody& bullet = coasting("bullet", {0, 0, 0}, {0, 0, 790});
  RigidBody& falling = body("falling", {5, 10, 0});
  auto& watch = bullet.object().add<StepWatcher>();
  world.clock().setTimeScale(0);
  frames(30);
  EXPECT_EQ(watch.steps, 0);
  EXPECT_EQ(bullet.transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(bullet.velocity, Vec3(0, 0, 790));
  EXPECT_EQ(falling.transform().position(), Vec3(5, 10, 0));
  EXPECT_EQ(falling.velocity, Vec3(0));

  world.clock().setTimeScale(1);
  steps(1);
  EXPECT_EQ(watch.steps, 1);
  EXPECT_NEAR(bullet.transform().position().z, 790 * 0.02f, 1e-3f);
  EXPECT_LT(falling.transform().position().y, 10.0f);
}

TEST_F(RigidBodyTest, GravityIsPerBodyAndTheWorldsVectorIsSettable) {
  EXPECT_EQ(physics.gravity(), Vec3(0, -kG, 0));
  RigidBody& straight = coasting("straight", {0, 0, 0}, {0, 0, 790});
  steps(50);
  EXPECT_NEAR(straight.transform().position().z, 790.0f, 1e-2f);
  EXPECT_EQ(straight.transform().position().y, 0.0f);
  EXPECT_EQ(straight.velocity, Vec3(0, 0, 790));

  physics.setGravity({0, 0, -2});
  EXPECT_EQ(physics.gravity(), Vec3(0, 0, -2));
  straight.useGravity = true;
  RigidBody& resting = body("resting", {10, 0, 0});
  steps(50);
  EXPECT_NEAR(resting.velocity.z, -2.0f, 1e-4f);
  EXPECT_NEAR(straight.velocity.z, 788.0f, 1e-2f);
  EXPECT_EQ(resting.transform().position().y, 0.0f);

  lines.clear();
  physics.setGravity({0, std::numeric_limits<float>::quiet_NaN(), 0});
  EXPECT_EQ(physics.gravity(), Vec3(0, 0, -2));
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(RigidBodyTest, DragAndAngularDragTakeTheirShareOfSpeedEachStep) {
  RigidBody& b = coasting("drifting", {0, 0, 0}, {10, 0, 0});
  b.drag = 1;
  b.angularDrag = 2;
  b.angularVelocity = {0, 1, 0};
  steps(10);
  EXPECT_NEAR(b.velocity.x, 10.0f * std::pow(1 - 1 * 0.02f, 10.0f), 1e-4f);
  EXPECT_NEAR(b.angularVelocity.y, std::pow(1 - 2 * 0.02f, 10.0f), 1e-4f);

  // A drag beyond one step's worth stops the body; it never sends it back.
  b.drag = 1000;
  b.angularDrag = 1000;
  const Vec3 at = b.transform().position();
  steps(1);
  EXPECT_EQ(b.velocity, Vec3(0));
  EXPECT_EQ(b.angularVelocity, Vec3(0));
  EXPECT_EQ(b.transform().position(), at);
}

TEST_F(RigidBodyTest, ForcesActByTheirMode) {
  struct Case {
    ForceMode mode;
    float afterOneStep;  // velocity along x of a 2-unit mass pushed with 2 units along x
  };
  const Case cases[] = {
      {ForceMode::Force, 2.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 2.0f * 0.02f},
      {ForceMode::Impulse, 2.0f / 2},
      {ForceMode::VelocityChange, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody& b = coasting("pushed", {0, 0, 0}, Vec3(0));
    b.mass = 2;
    b.addForce({2, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(b.velocity.x, c.afterOneStep, 1e-6f);
    steps(1);  // a push is used up by the step it acts in
    EXPECT_NEAR(b.velocity.x, c.afterOneStep, 1e-6f);
    EXPECT_NEAR(b.transform().position().x, c.afterOneStep * 0.02f * 2, 1e-6f);

    b.isKinematic = true;
    b.addForce({2, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(b.velocity.x, c.afterOneStep, 1e-6f);
  }
}

TEST_F(RigidBodyTest, TorqueAndSpinTurnABodyUnlessItsRotationIsFrozen) {
  // A ball of radius 1 and mass 1 has a moment of inertia of 0.4 about any axis.
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    RigidBody& b = coasting("ball", {0, 0, 0}, Vec3(0));
    b.object().add<SphereCollider>().radius = 1;
    b.angularDrag = 0;
    b.freezeRotation = frozen;
    b.addTorque({0, 0.4f, 0});
    steps(1);
    EXPECT_NEAR(b.angularVelocity.y, frozen ? 0.0f : 0.02f, 1e-6f);

    b.angularVelocity = {0, kPi, 0};  // half a turn per second about up
    steps(50);
    const Vec3 forward = b.transform().forward();
    if (frozen) {
      EXPECT_EQ(b.transform().rotation(), Quat(1, 0, 0, 0));
      EXPECT_EQ(b.angularVelocity, Vec3(0));
    } else {
      EXPECT_NEAR(forward.z, -1.0f, 1e-3f);
      EXPECT_NEAR(b.angularVelocity.y, kPi, 1e-4f);
    }
    EXPECT_EQ(b.transform().position(), Vec3(0));
    world.destroy(b.object());
  }
}

TEST_F(RigidBodyTest, HooksSeeWhereTheLastStepLeftTheBodyAndSteerTheNextStep) {
  RigidBody& b = coasting("homing", {0, 0, 0}, Vec3(0));
  auto& watch = b.object().add<StepWatcher>();
  watch.steer = Vec3(10, 0, 0);
  frames(1, 0.06);  // three steps in one frame
  ASSERT_EQ(watch.seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(watch.seen[i].x, 0.2f * static_cast<float>(i), 1e-5f);
  EXPECT_NEAR(b.transform().position().x, 0.6f, 1e-5f);
}

TEST_F(RigidBodyTest, MovesByGameCodeAreTakenOverAndChildCollidersFollowTheBody) {
  RigidBody& b = coasting("bullet", {0, 0, 0}, {0, 0, 10});
  SceneObject& nose = b.object().createChild("nose");
  nose.transform().setLocalPosition({0, 0, 1});
  nose.add<SphereCollider>().radius = 0.5f;
  steps(5);
  ASSERT_NEAR(b.transform().position().z, 1.0f, 1e-5f);
  auto hit = physics.raycast({0, 0, -10}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 11.5f, 1e-3f);

  // Teleported and turned to look along its new velocity, between two steps.
  b.transform().setPosition({5, 0, 0});
  b.transform().setForward({1, 0, 0});
  b.velocity = {10, 0, 0};
  hit = physics.raycast({-10, 0, 0}, {1, 0, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 15.5f, 1e-3f);
  steps(1);
  EXPECT_NEAR(b.transform().position().x, 5.2f, 1e-5f);
  EXPECT_NEAR(b.transform().forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(physics.raycast({-10, 0, 0}, {1, 0, 0}, 100)->distance, 15.7f, 1e-3f);
}

TEST_F(RigidBodyTest, InactiveAndKinematicBodiesAreLeftWhereGameCodePutsThem) {
  RigidBody& parked = body("parked", {0, 10, 0});
  parked.object().setActive(false);
  RigidBody& carried = body("carried", {5, 10, 0});
  carried.isKinematic = true;
  carried.object().add<SphereCollider>();
  steps(10);
  EXPECT_EQ(parked.transform().position(), Vec3(0, 10, 0));
  EXPECT_EQ(carried.transform().position(), Vec3(5, 10, 0));

  carried.transform().setPosition({5, 20, 0});
  EXPECT_NEAR(physics.raycast({5, 0, 0}, {0, 1, 0}, 100)->distance, 19.5f, 1e-3f);
  parked.object().setActive(true);
  steps(1);
  EXPECT_LT(parked.transform().position().y, 10.0f);
  EXPECT_GT(parked.transform().position().y, 9.9f);  // it starts from where it was parked
  EXPECT_EQ(carried.transform().position(), Vec3(5, 20, 0));
}

TEST_F(RigidBodyTest, BadValuesAreReportedOnceAndTheBodyCarriesOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RigidBody& weightless = body("weightless", {0, 0, 0});
  weightless.mass = 0;
  RigidBody& broken = coasting("broken", {10, 0, 0}, {nan, 0, 0});
  RigidBody& slippery = coasting("slippery", {20, 0, 0}, {1, 0, 0});
  slippery.drag = nan;
  RigidBody& lost = coasting("lost", {30, 0, 0}, {1, 0, 0});
  lines.clear();
  steps(1);
  lost.transform().setPosition({nan, 0, 0});
  steps(5);
  EXPECT_EQ(lines.size(), 4u);  // one line for each body, not one per step
  lines.clear();
  steps(5);
  EXPECT_EQ(lines.size(), 0u);

  EXPECT_NEAR(weightless.velocity.y, -kG * 0.22f, 1e-4f);  // gravity pulls any mass alike
  EXPECT_EQ(broken.velocity, Vec3(0));
  EXPECT_EQ(broken.transform().position(), Vec3(10, 0, 0));
  EXPECT_EQ(slippery.velocity, Vec3(1, 0, 0));
  EXPECT_NEAR(lost.transform().position().x, 30.22f, 1e-4f);  // from where the step had left it

  broken.velocity = {1, 0, 0};
  steps(1);
  EXPECT_NEAR(broken.transform().position().x, 10.02f, 1e-5f);
}

}  // namespace
}  // namespace ds
