// A character body: an upright capsule that game code moves by hand. move() slides it along the
// colliders in its way instead of through them and records whether it stands on something. It is
// a collider itself, so ray tests see it (bullets skip it by its object's "Player" tag).
#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace ds {

class CharacterBody final : public Collider {
  DS_COMPONENT(CharacterBody)

 public:
  // Which sides touched something during the last move; combined as bits.
  enum Contact : uint8_t { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

  float radius = 0.5f;
  float height = 2.0f;        // end to end along the object's up axis, caps included
  float slopeLimit = 45.0f;   // degrees: steeper ground is a wall, flatter ground is standing ground
  float skinWidth = 0.02f;    // the gap kept to what it touches, so the next move starts clear

  ColliderShape localShape() const override;

  // Moves by `delta` (world units), sliding along what is in the way, and moves the object with it.
  // Answers the Contact bits of this move. Without a physics world it moves freely.
  uint8_t move(const Vec3& delta);
  // Touched standing ground during the last move.
  bool isGrounded() const { return (contacts_ & kBelow) != 0; }
  uint8_t contacts() const { return contacts_; }
  // The last move's displacement over the time it covered (the frame, or the physics step during
  // one); zero before any move and after a move in a frame of no time.
  const Vec3& velocity() const { return velocity_; }

  // Fields: radius, height, slopeLimit, skinWidth, center, enabled; read-only isGrounded, velocity.
  void visit(FieldVisitor& v) override;

 private:
  uint8_t contacts_ = kNone;
  Vec3 velocity_{0.0f};
};

}  // namespace ds
