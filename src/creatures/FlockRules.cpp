/*
 * Works from its arguments alone and keeps no state between calls, so the caller must leave the
 * fish itself out of `others`.
 */
#include "creatures/FlockRules.h"

#include <glm/geometric.hpp>  // Required for: glm::distance(), glm::length()

namespace ds::flockrules {

namespace {
constexpr float kStartGroupSpeed = 0.1f;  // what makes a school drift faster the longer it holds
constexpr float kTooClose = 1.0f;
}  // namespace

bool outsideTank(const Vec3& position, float tankSize) { return glm::length(position) >= tankSize; }

Steering applyRules(const Vec3& self, std::span<const Schoolmate> others, float neighbourDistance, const Vec3& goal) {
  Vec3 centre{0.0f};
  Vec3 avoid{0.0f};
  float groupSpeed = kStartGroupSpeed;
  int groupSize = 0;
  for (const Schoolmate& g : others) {
    const float e = glm::distance(g.position, self);
    if (e > neighbourDistance) continue;
    centre += g.position;
    ++groupSize;
    if (e < kTooClose) avoid += self - g.position;
    groupSpeed += g.speed;
  }
  // Also keeps the divisions below from dividing by zero.
  if (groupSize == 0) return {};
  const float n = static_cast<float>(groupSize);
  // The direction sums three offsets: to the mean position, to the goal, and `avoid`. Two
  // neighbours at speed 2 give (0.1 + 4) / 2 = 2.05.
  centre = centre / n + (goal - self);
  return {true, centre + avoid - self, groupSpeed / n};
}

}  // namespace ds::flockrules
