// The byte image: one unsigned byte per pixel and band, with general bounds per
// dimension (normally x -15..X+16, y -15..Y+16, band 1..NoB), x fastest,
// contiguous, 64-bit sizes. It costs a quarter of an ImageMatrix, which is why
// large images are held this way.
#pragma once
#include "fixlib/BoundedArray.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class ByteMatrix : public BoundedArray<uint8_t> {
 public:
  using BoundedArray<uint8_t>::BoundedArray;
};

// Per-band fill values with any lower bound: element j is the value of band j.
struct ByteBandValues {
  int64_t lo = 1;
  std::vector<uint8_t> values;

  ByteBandValues() = default;
  ByteBandValues(std::vector<uint8_t> v, int64_t lower = 1) : lo(lower), values(std::move(v)) {}  // NOLINT
  ByteBandValues(std::initializer_list<uint8_t> v, int64_t lower = 1) : lo(lower), values(v) {}    // NOLINT
  bool has(int64_t j) const { return j >= lo && j < lo + static_cast<int64_t>(values.size()); }
  uint8_t operator()(int64_t j) const { return values[static_cast<size_t>(j - lo)]; }
};
