// Column-parallel pixel arithmetic for the row kernels. Each lane of a vector
// is one pixel and goes through exactly the scalar sequence of single-precision
// operations, so results are bit for bit those of the pixel-by-pixel formula
// (contraction into fused multiply-adds is off for the whole build).
#pragma once
#include <cstdint>
#include <cstring>

// The 32-byte vectors stay inside these units; no interface passes them, so
// the note that their calling convention differs with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace raster::simd {

typedef float vf8 __attribute__((vector_size(32)));

inline vf8 load8(const float* p) {
  vf8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store8(float* p, vf8 v) { std::memcpy(p, &v, sizeof v); }
inline vf8 splat8(float f) { return vf8{f, f, f, f, f, f, f, f}; }

// 16-byte vectors for comparisons and selections: without AVX the compiler
// splits the 32-byte comparisons lane by lane, these map onto SSE directly.
// A comparison gives a vi4 lane of -1 (true) or 0.
typedef float vf4 __attribute__((vector_size(16)));
typedef int32_t vi4 __attribute__((vector_size(16)));

inline vf4 load4(const float* p) {
  vf4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store4(float* p, vf4 v) { std::memcpy(p, &v, sizeof v); }
inline vf4 splat4(float f) { return vf4{f, f, f, f}; }

// Instruction sets of the kernels that choose one at run time. A kernel uses
// the widest the processor has unless the limit narrows it (tests compare the
// levels on one machine: every level gives the same results bit for bit).
enum class Level { Sse2 = 0, Avx2 = 1, Avx512 = 2 };
// The widest level kernels may use from now on; not while a kernel runs.
void limitLevel(Level widest);
// Whether a kernel may use `level`: the processor has it (AVX-512 with the F,
// DQ and VL parts) and the limit allows it.
bool hasLevel(Level level);

// One output row of a correlation: out[p] for p in 0..n-1 is
//   sum over j < nr, i < nc (j outer) of ((taps[j*nc+i] * rows[j][p+i]) * gain),
// each product, scaling and sum rounded to single precision, plus offset.
// rows[j] points at the leftmost tap of pixel 0 in source row j. The last
// block of 32 pixels overlaps the one before instead of running past the row,
// so no lane ever reads or computes outside it.
void correlateRow(const float* const* rows, int32_t nr, const float* taps, int32_t nc, float gain, float offset,
                  float* out, int64_t n);

}  // namespace raster::simd
