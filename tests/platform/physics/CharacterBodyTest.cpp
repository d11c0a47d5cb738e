// The character body as the wandering walkers and the player use it: moved by hand each frame,
// stopped by walls, sliding along them, standing on floors, reporting grounded, with a velocity.
#include <gtest/gtest.h>

#include <string>

#include "PhysicsTest.h"
#include "platform/physics/CharacterBody.h"

namespace ds {
namespace {

using test::PhysicsTest;

constexpr float kSkin = 0.02f;       // CharacterBody's default gap to what it touches
constexpr float kStanding = 1.0f + kSkin;  // centre height of the default capsule standing on y = 0

// A floor with its top at y = 0, a wall whose face is at z = 5 and a low ceiling (underside at
// y = 4) over x from 10 to 20.
class CharacterBodyTest : public PhysicsTest {
 protected:
  CharacterBodyTest() {
    box("floor", {0, -0.5f, 0}, {60, 1, 60});
    box("wall", {0, 5, 5.5f}, {60, 10, 1});
    box("ceiling", {15, 4.5f, 0}, {10, 1, 8});
  }

  CharacterBody& walker(const Vec3& at) {
    auto& c = object("walker", at).add<CharacterBody>();
    return c;
  }
};

TEST_F(CharacterBodyTest, WallsStopItFloorsHoldItAndItSlidesAlongBoth) {
  struct Case {
    const char* what;
    Vec3 start;
    Vec3 perFrame;
    int frames;
    Vec3 end;
    uint8_t lastContacts;
  };
  const Case cases[] = {
      {"falls onto the floor", {0, 3, 0}, {0, -0.2f, 0}, 20, {0, kStanding, 0}, CharacterBody::kBelow},
      {"walks into the wall", {0, kStanding, 0}, {0, -0.05f, 0.2f}, 40, {0, kStanding, 5 - 0.5f - kSkin},
       CharacterBody::kSides | CharacterBody::kBelow},
      // Its 15th move would end exactly touching the wall.
      {"slides along the wall", {-3, kStanding, 3}, {0.1f, -0.05f, 0.1f}, 40, {1, kStanding, 5 - 0.5f - kSkin},
       CharacterBody::kSides | CharacterBody::kBelow},
      {"jumps into the ceiling", {15, kStanding, 0}, {0, 0.2f, 0}, 20, {15, 4 - 1 - kSkin, 0},
       CharacterBody::kAbove},
      {"walks on the floor", {-10, kStanding, 0}, {0.1f, 0, 0}, 20, {-8, kStanding, 0}, CharacterBody::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterBody& body = walker(c.start);
    uint8_t contacts = 0;
    for (int i = 0; i < c.frames; ++i) contacts = body.move(c.perFrame);
    const Vec3 at = body.transform().position();
    EXPECT_NEAR(at.x, c.end.x, 0.01f);
    EXPECT_NEAR(at.y, c.end.y, 0.01f);
    EXPECT_NEAR(at.z, c.end.z, 0.01f);
    EXPECT_EQ(contacts, c.lastContacts);
    EXPECT_EQ(body.contacts(), c.lastContacts);
    EXPECT_EQ(body.isGrounded(), (c.lastContacts & CharacterBody::kBelow) != 0);
    world.destroy(body.object());
    frames(1);
  }
}

TEST_F(CharacterBodyTest, GroundTooSteepToStandOnIsAWall) {
  // Ramps rising toward +z, off the floor; the walker drops onto them.
  struct Case {
    float slope;
    bool grounded;
  };
  for (const Case c : {Case{30, true}, Case{60, false}}) {
    SCOPED_TRACE(c.slope);
    BoxCollider& ramp = box("ramp", {45, 0, 0}, {6, 1, 20});
    ramp.transform().setEulerAngles({-c.slope, 0, 0});
    CharacterBody& body = walker({45, 3, 0});
    for (int i = 0; i < 30; ++i) body.move({0, -0.2f, 0});
    EXPECT_EQ(body.isGrounded(), c.grounded);
    EXPECT_EQ((body.contacts() & CharacterBody::kSides) != 0, !c.grounded);
    world.destroy(body.object());
    world.destroy(ramp.object());
    frames(1);
  }
}

TEST_F(CharacterBodyTest, AWalkerStartingInsideABoxIsPushedOut) {
  CharacterBody& body = walker({0, 0.5f, 0});  // its lower half sunk into the floor
  body.move({0, 0, 0.1f});
  EXPECT_GE(body.transform().position().y, 1.0f - 1e-3f);
  EXPECT_NEAR(body.transform().position().z, 0.1f, 1e-3f);
}

TEST_F(CharacterBodyTest, ItsOwnCollidersNeverBlockIt) {
  CharacterBody& body = walker({0, kStanding, 0});
  auto& gun = body.object().createChild("gun").add<BoxCollider>();
  gun.transform().setLocalPosition({0, 0, 0.8f});
  body.move({0, 0, 2});
  EXPECT_NEAR(body.transform().position().z, 2.0f, 1e-3f);
  EXPECT_EQ(body.contacts(), CharacterBody::kNone);
}

TEST_F(CharacterBodyTest, VelocityIsTheLastMoveOverItsTimeAndZeroAtRest) {
  CharacterBody& body = walker({0, kStanding, 0});
  EXPECT_EQ(body.velocity(), Vec3(0));  // the player's body, never moved: no camera bob
  frames(1);
  body.move({0.1f, 0, 0});
  EXPECT_NEAR(body.velocity().x, 0.1f * 60, 1e-3f);

  body.move({0, 0, 6});  // into the wall: only the part it really moved counts
  EXPECT_NEAR(body.velocity().z, (5 - 0.5f - kSkin) * 60, 0.5f);
  world.clock().setTimeScale(0);
  frames(1);
  body.move({1, 0, 0});
  EXPECT_EQ(body.velocity(), Vec3(0));
}

TEST_F(CharacterBodyTest, RayTestsSeeTheBodyWhereItsLastMovePutIt) {
  CharacterBody& body = walker({0, kStanding, 0});
  body.object().setTag("Player");
  body.move({3, 0, 0});
  const auto hit = physics.raycast({3, kStanding, -10}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &body);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  EXPECT_EQ(hit->object->tag(), "Player");
}

}  // namespace
}  // namespace ds
