// The run's one seeded random generator, so that a seed replays a game. Our own generator and
// range mapping (xoshiro128** seeded through splitmix64) keep the draws identical on every
// compiler and standard library.
#pragma once

#include <cstdint>

namespace ds {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);

  // A whole number from a up to b, never b; a when b <= a + 1. With b < a the roles swap, the
  // range then running from b + 1 up to and including a.
  int range(int a, int b);
  // A real number between a and b, either end included.
  float range(float a, float b);
  // A real number in [0, 1], both ends included.
  float value();
  uint32_t next();

 private:
  uint32_t s_[4] = {};
};

}  // namespace ds
