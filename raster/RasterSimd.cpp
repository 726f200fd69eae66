/*
 * Decides which vector instruction levels the kernels may use and computes one correlation output
 * row. gWidestLevel holds the limit set by limitLevel, and hasLevel checks it together with what
 * the processor reports. correlateRow sends rows of 32 or more pixels to correlateBlocks, which
 * uses four 8-lane accumulators per block and overlaps its last block with the one before. Shorter
 * rows go pixel by pixel through the same order of single-precision operations.
 */
#include "raster/RasterSimd.h"

#include <atomic>

namespace raster::simd {

namespace {

// Starts at the widest level, so until limitLevel narrows it, hasLevel reports whatever the
// processor has. Relaxed ordering is enough because the header forbids changing the limit while a
// kernel runs.
std::atomic<int> gWidestLevel{static_cast<int>(Level::Avx512)};

bool processorHas(Level level) {
#if defined(__x86_64__) && defined(__GNUC__)
  // Function-local statics, so the processor is queried only on the first call and the answers are
  // reused after that.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                             __builtin_cpu_supports("avx512vl");
  switch (level) {
    case Level::Sse2: return true;
    case Level::Avx2: return avx2;
    case Level::Avx512: return avx512;
  }
  // Reached only for a value that is none of the three enumerators.
  return false;
#else
  return level == Level::Sse2;
#endif
}

// AVX2 runs the 8-lane vectors natively where the processor has it; the
// baseline build splits them into SSE halves. Same operations, same results.
// Clang refuses the AVX clone's calls of the shared vector helpers (their
// calling convention differs without AVX), so it builds the baseline only.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define QUOREL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUOREL_CLONES
#endif

QUOREL_CLONES
void correlateBlocks(const float* const* rows, int32_t nr, const float* taps, int32_t nc, float gain, float offset,
                     float* out, int64_t n) {
  const vf8 g = splat8(gain), off = splat8(offset);
  for (int64_t p = 0;; p += 32) {
    // Pulls the last block back inside the row. For n = 70: p = 0, then 32, then 64, which becomes
    // 38 and covers pixels 38..69. Pixels 38..63 are written twice with equal values. This needs n
    // >= 32, which correlateRow guarantees; a smaller n would make p negative.
    if (p + 32 > n) p = n - 32;
    vf8 a0 = splat8(0.0f), a1 = a0, a2 = a0, a3 = a0;
    const float* k = taps;
    for (int32_t j = 0; j < nr; ++j) {
      const float* r = rows[j] + p;
      for (int32_t i = 0; i < nc; ++i, ++k) {
        const vf8 kv = splat8(*k);
        // Multiplies by the tap, then by the gain, then adds, the same order as the scalar loop
        // below, so every lane rounds exactly as the pixel-by-pixel path does.
        a0 += (kv * load8(r + i)) * g;
        a1 += (kv * load8(r + i + 8)) * g;
        a2 += (kv * load8(r + i + 16)) * g;
        a3 += (kv * load8(r + i + 24)) * g;
      }
    }
    store8(out + p, a0 + off);
    store8(out + p + 8, a1 + off);
    store8(out + p + 16, a2 + off);
    store8(out + p + 24, a3 + off);
    // After the pull-back, p + 32 equals n, so this ends the loop on the block that reaches the
    // row's end.
    if (p + 32 >= n) break;
  }
}

}  // namespace

void limitLevel(Level widest) { gWidestLevel.store(static_cast<int>(widest), std::memory_order_relaxed); }

bool hasLevel(Level level) {
  // Both conditions must hold: the limit is at or above the level, and the processor has it.
  return gWidestLevel.load(std::memory_order_relaxed) >= static_cast<int>(level) && processorHas(level);
}

void correlateRow(const float* const* rows, int32_t nr, const float* taps, int32_t nc, float gain, float offset,
                  float* out, int64_t n) {
  // A row under 32 pixels cannot hold even one full block, so it goes through the scalar loop.
  if (n >= 32) {
    correlateBlocks(rows, nr, taps, nc, gain, offset, out, n);
    return;
  }
  for (int64_t p = 0; p < n; ++p) {
    float sum = 0.0f;
    const float* k = taps;
    for (int32_t j = 0; j < nr; ++j) {
      const float* r = rows[j] + p;
      for (int32_t i = 0; i < nc; ++i, ++k) {
        float t = *k * r[i];
        t = t * gain;
        sum = sum + t;
      }
    }
    out[p] = sum + offset;
  }
}

}  // namespace raster::simd
