/*
 * Advances four 32-bit words of state in next() and builds the other draws on it, so a seed
 * replays only if the calls come in the same order.
 */
#include "platform/core/Random.h"

namespace ds {
namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::reseed(uint64_t seed) {
  // Two successive splitmix64 outputs always differ, so the four words are never all zero, a state
  // next() could not leave.
  for (int i = 0; i < 4; i += 2) {
    const uint64_t v = splitmix64(seed);
    s_[i] = static_cast<uint32_t>(v);
    s_[i + 1] = static_cast<uint32_t>(v >> 32);
  }
}

uint32_t Random::next() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int a, int b) {
  // range(5, 2) becomes 3 + range(0, 3), giving 3, 4 or 5.
  if (b < a) return b + 1 + range(0, a - b);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Returns without a draw, so the sequence does not advance.
  if (span <= 1) return a;
  // Lemire's multiply-shift with rejection: uniform without modulo bias.
  uint64_t m = static_cast<uint64_t>(next()) * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    // This is 2^32 mod span: for a span of 6 it is 4, so a low half of 0 to 3 is drawn again.
    const auto threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(next()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::value() {
  // 24 bits over 2^24 - 1 steps, so that both 0 and 1 can come out.
  return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace ds
