#include "platform/random.h"

#include <bit>
#include <cstdint>

namespace platform {
namespace {

// splitmix64: a 64-bit state stepped by a fixed odd constant and mixed on
// output; small, fast and fully defined by integer arithmetic.
uint64_t state = 0x853c49e6748fea9bULL;

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t seedBits(double seed) {
  if (seed == 0.0) seed = 0.0;  // -0 and +0 are one seed
  return std::bit_cast<uint64_t>(seed);
}

}  // namespace

double rnd() {
  state += 0x9e3779b97f4a7c15ULL;
  // The top 53 bits give every double of [0, 1) on the 2^-53 grid.
  return static_cast<double>(mix(state) >> 11) * 0x1.0p-53;
}

void rndReset(double seed) { state = mix(seedBits(seed) ^ 0x853c49e6748fea9bULL); }

void rndSeed(double seed) { state = mix(state ^ mix(seedBits(seed) + 0x9e3779b97f4a7c15ULL)); }

}  // namespace platform
