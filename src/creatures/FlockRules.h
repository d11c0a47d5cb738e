// The arithmetic of a school of fish, apart from any scene: when a fish counts as outside its tank,
// and one steering step of the three rules (toward the neighbours' centre, toward the school's
// goal, away from fish that come too close).
#pragma once

#include <span>

#include "platform/math/Math.h"

namespace ds::flockrules {

// Where one other fish of the school is and how fast it swims.
struct Schoolmate {
  Vec3 position{0.0f};
  float speed = 0;
};

// What a steering step decided. With no neighbour nothing changes (`steers` false) and the fish
// keeps its heading and speed; otherwise it swims at `speed` and turns toward `direction` (a
// zero direction leaves the heading alone).
struct Steering {
  bool steers = false;
  Vec3 direction{0.0f};
  float speed = 0;
};

// A fish at or beyond `tankSize` from the world origin is outside and heads back.
bool outsideTank(const Vec3& position, float tankSize);

// One step of the rules for the fish at `self` among `others` (the school without itself), in
// their order: fish within `neighbourDistance` count; those closer than 1 unit push it away by the
// whole difference of the positions. The speed becomes the neighbours' mean speed plus
// 0.1 / neighbours, so a school that stays together slowly speeds up.
Steering applyRules(const Vec3& self, std::span<const Schoolmate> others, float neighbourDistance, const Vec3& goal);

}  // namespace ds::flockrules
