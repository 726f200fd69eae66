// "Fehlpixelrestauration", "Fehlpixeldif/off", "Fehlpixeldifferentialrestauration"
// and "Fehlpixelinterpolation": gaps (-9999) closed from the present pixels
// around them. Each empty pixel reads only the source, never a result of the
// same run, so rows run on all threads where the status texts allow it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterSimd.h"
#include "raster/RasterFrame.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QPSUBRES_AVX2_PATH 1
#endif

namespace {

using raster::kEmpty;

// The store that keeps the source's copy while its margin is emptied, and the
// two that hold the gradients of the differential restoration.
constexpr int32_t kSaveStore = 31;
constexpr int32_t kDxStore = 28;
constexpr int32_t kDyStore = 29;

// The loops run over the array's bounds; a header that claims more columns or
// rows than the array holds is refused before anything changes.
void requireHeaderInside(const ImageMatrix& m, int32_t store) {
  raster::requireArray(m);
  const FIXHeader& h = RMHeader[store];
  if (static_cast<int64_t>(h.ImgXXXX.lo) + 16 > m.xhi() || static_cast<int64_t>(h.ImgYYYY.lo) + 16 > m.yhi())
    platform::raiseFault(platform::kFaultSubscript);
}

void requireTwoStores(const ImageMatrix& src, int32_t srcStore, const ImageMatrix& dst, int32_t dstStore) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  // The target is written while the source is read.
  if (&src == &dst || srcStore == dstStore) platform::raiseFault(platform::kFaultInvalidCall);
  requireHeaderInside(src, srcStore);
}

// All 16 margin rings -9999, so that neighbours outside the matrix count as
// missing.
void emptyMargin(ImageMatrix& m, int32_t store) {
  int32_t mode = 1;
  double c = kEmpty;
  SUBResOuterBorder(m, store, mode, c, 16);
}

void text1(const std::string& t) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(t);
  s.refresh();
}

// ---- 5 x 5 ----------------------------------------------------------------------

constexpr int32_t kBinomial5[5] = {1, 4, 6, 4, 1};

// One row: out[p] for the pixels p of the row whose rows y-2..y+2 are r[0..4],
// all pointing at the same column.
void defect5x5Row(const float* const r[5], float* out, int64_t n, int32_t G) {
  for (int64_t p = 0; p < n; ++p) {
    const float v = r[2][p];
    if (v != kEmpty) {
      out[p] = v;
      continue;
    }
    float S = 0.0f;
    int32_t W = 0;
    for (int a = -2; a <= 2; ++a) {
      for (int b = -2; b <= 2; ++b) {
        if (a == 0 && b == 0) continue;
        const float u = r[b + 2][p + a];
        if (u == kEmpty) continue;
        const int32_t w = kBinomial5[a + 2] * kBinomial5[b + 2];
        S = S + static_cast<float>(w) * u;
        W += w;
      }
    }
    out[p] = W >= G ? S / static_cast<float>(W) : kEmpty;
  }
}

// ---- n x n restoration ------------------------------------------------------------

// The threshold on the present share of the kernel weight.
double restoreThreshold(int32_t n, int32_t L) {
  const int32_t d = (n - 1) / 2;
  double A = 0.25, B = std::ldexp(1.0, -3 * d);
  if (n == 3) {
    A = 0.75;
    B = 0.0625;
  }
  const double C = std::sqrt(A * B);
  switch (L) {
    case 1: return A;
    case 2: return std::sqrt(A * C);
    case 3: return C;
    case 4: return std::sqrt(B * C);
    case 5: return B;
    default: return 0.0;
  }
}

struct RestoreParams {
  int32_t d = 1;
  double K = 1.0, T = 0.0;
  bool differential = false;
  std::vector<double> w;  // [(k + d) * n + (l + d)], column offset k, row offset l
  std::vector<double> wk, wl;  // w * k and w * l
};

// Gaps are worked in groups of this many: each keeps its own sums in the
// order of the neighbour scan, and the groups' independent sums overlap in
// the processor instead of waiting on one another.
constexpr int kLanes = 4;

// The empty pixels of a row (their offsets from the first column computed),
// filled up to whole groups with the last one (computed twice, same result).
// Present pixels are copied on the way.
size_t collectGaps(const float* c, float* out, int64_t cols, std::vector<int64_t>& gaps, size_t lanes) {
  gaps.clear();
  for (int64_t p = 0; p < cols; ++p) {
    if (c[p] != kEmpty) out[p] = c[p];
    else gaps.push_back(p);
  }
  const size_t n = gaps.size();
  while (!gaps.empty() && gaps.size() % lanes != 0) gaps.push_back(gaps.back());
  return n;
}

// One group of gaps idx[0..kLanes-1]. s, gx, gy: rows y-d..y+d of the source
// and the gradient images, each pointing at the first column computed. A
// missing neighbour leaves a gap's sums as they are (the centre is a gap and
// so missing too); the sums run over the neighbours column by column.
template <bool Differential>
void restoreGroup(const RestoreParams& P, const float* const* s, const float* const* gx, const float* const* gy,
                  const int64_t* idx, float* out) {
  const int32_t d = P.d, n = 2 * d + 1;
  double W[kLanes] = {}, S[kLanes] = {}, Gy[kLanes] = {};
  float Gx[kLanes] = {};
  for (int32_t k = -d; k <= d; ++k) {
    const double* wk = P.w.data() + static_cast<size_t>((k + d) * n + d);
    for (int32_t l = -d; l <= d; ++l) {
      const double w = wk[l];
      const float* sr = s[l + d] + k;
#pragma GCC unroll 4
      for (int i = 0; i < kLanes; ++i) {
        const float u = sr[idx[i]];
        // 1 for a present neighbour, 0 for a missing one: a missing one adds
        // an exact 0 (no sum here is ever -0), without a branch to mispredict.
        const double m = u != kEmpty ? 1.0 : 0.0;
        W[i] = W[i] + w * m;
        S[i] = S[i] + (w * u) * m;
        if constexpr (Differential) {
          Gx[i] = static_cast<float>(Gx[i] - (w * k * gx[l + d][k + idx[i]]) * m);
          Gy[i] = Gy[i] - (w * l * gy[l + d][k + idx[i]]) * m;
        }
      }
    }
  }
  for (int i = 0; i < kLanes; ++i) {
    const double Wi = W[i] / P.K, Si = S[i] / P.K;
    if (!(Wi > P.T)) {
      out[idx[i]] = kEmpty;
      continue;
    }
    if constexpr (Differential) {
      const float Gxi = static_cast<float>(Gx[i] / P.K);
      out[idx[i]] = static_cast<float>((Si + Gxi + Gy[i] / P.K) / Wi);
    } else {
      out[idx[i]] = static_cast<float>(Si / Wi);
    }
  }
}

#if defined(__SSE2__)
// The single-precision sum Gx waits on two conversions per neighbour: more
// gaps at once keep the processor busy meanwhile.
constexpr int kRestoreLanes = 8;

// Two neighbouring gaps' pixels, read from their own columns, in double.
inline __m128d gather2(const float* r, int64_t a, int64_t b) {
  return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(r + a), _mm_load_ss(r + b)));
}

// The results of a group from its sums (Gx holds single-precision values).
template <bool Differential>
void finishRestore(const RestoreParams& P, const double* W, const double* S, const double* Gx, const double* Gy,
                   const int64_t* idx, float* out) {
  for (int i = 0; i < kRestoreLanes; ++i) {
    float& o = out[idx[i]];
    const double Wi = W[i] / P.K, Si = S[i] / P.K;
    if (!(Wi > P.T)) {
      o = kEmpty;
    } else if constexpr (Differential) {
      const float Gxi = static_cast<float>(static_cast<float>(Gx[i]) / P.K);
      o = static_cast<float>((Si + Gxi + Gy[i] / P.K) / Wi);
    } else {
      o = static_cast<float>(Si / Wi);
    }
  }
}

// restoreGroup with two gaps per register; a missing neighbour's terms are
// masked to +0, which leaves every sum exactly as it was.
template <bool Differential>
void restoreGroupSse(const RestoreParams& P, const float* const* s, const float* const* gx, const float* const* gy,
                     const int64_t* idx, float* out) {
  constexpr int V = kRestoreLanes / 2;
  const int32_t d = P.d, n = 2 * d + 1;
  const __m128d empty = _mm_set1_pd(kEmpty);
  __m128d W[V], S[V], Gx[V], Gy[V];
  for (int v = 0; v < V; ++v) W[v] = S[v] = Gx[v] = Gy[v] = _mm_setzero_pd();
  for (int32_t k = -d; k <= d; ++k) {
    for (int32_t l = -d; l <= d; ++l) {
      const size_t t = static_cast<size_t>((k + d) * n + (l + d));
      const __m128d w = _mm_set1_pd(P.w[t]);
      const float* sr = s[l + d] + k;
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        const int64_t a = idx[2 * v], b = idx[2 * v + 1];
        const __m128d u = gather2(sr, a, b);
        const __m128d m = _mm_cmpneq_pd(u, empty);
        W[v] = _mm_add_pd(W[v], _mm_and_pd(m, w));
        S[v] = _mm_add_pd(S[v], _mm_and_pd(m, _mm_mul_pd(w, u)));
        if constexpr (Differential) {
          const __m128d gxv = gather2(gx[l + d] + k, a, b), gyv = gather2(gy[l + d] + k, a, b);
          const __m128d tx = _mm_sub_pd(Gx[v], _mm_and_pd(m, _mm_mul_pd(_mm_set1_pd(P.wk[t]), gxv)));
          Gx[v] = _mm_cvtps_pd(_mm_cvtpd_ps(tx));  // the single-precision sum
          Gy[v] = _mm_sub_pd(Gy[v], _mm_and_pd(m, _mm_mul_pd(_mm_set1_pd(P.wl[t]), gyv)));
        }
      }
    }
  }
  double Wl[kRestoreLanes], Sl[kRestoreLanes], Gxl[kRestoreLanes], Gyl[kRestoreLanes];
  for (int v = 0; v < V; ++v) {
    _mm_storeu_pd(Wl + 2 * v, W[v]);
    _mm_storeu_pd(Sl + 2 * v, S[v]);
    _mm_storeu_pd(Gxl + 2 * v, Gx[v]);
    _mm_storeu_pd(Gyl + 2 * v, Gy[v]);
  }
  finishRestore<Differential>(P, Wl, Sl, Gxl, Gyl, idx, out);
}
#endif

#if !defined(__SSE2__)
constexpr int kRestoreLanes = kLanes;
#endif

#if defined(QPSUBRES_AVX2_PATH)
// Four gaps' pixels from their own columns, in double (plain loads: the
// gather instruction is slower than these on many processors).
__attribute__((target("avx2"), always_inline)) inline __m256d gather4(const float* r, const int64_t* i) {
  return _mm256_cvtps_pd(_mm_setr_ps(r[i[0]], r[i[1]], r[i[2]], r[i[3]]));
}

// The same as restoreGroupSse with four gaps per register where the processor
// has AVX2 (chosen at run time; same operations, same results).
template <bool Differential>
__attribute__((target("avx2"))) void restoreGroupAvx2(const RestoreParams& P, const float* const* s,
                                                      const float* const* gx, const float* const* gy,
                                                      const int64_t* idx, float* out) {
  constexpr int V = kRestoreLanes / 4;
  const int32_t d = P.d, n = 2 * d + 1;
  const __m256d empty = _mm256_set1_pd(kEmpty);
  __m256d W[V], S[V], Gx[V], Gy[V];
  for (int v = 0; v < V; ++v) W[v] = S[v] = Gx[v] = Gy[v] = _mm256_setzero_pd();

  for (int32_t k = -d; k <= d; ++k) {
    for (int32_t l = -d; l <= d; ++l) {
      const size_t t = static_cast<size_t>((k + d) * n + (l + d));
      const __m256d w = _mm256_set1_pd(P.w[t]);
      const float* sr = s[l + d] + k;
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        const __m256d u = gather4(sr, idx + 4 * v);
        const __m256d m = _mm256_cmp_pd(u, empty, _CMP_NEQ_UQ);
        W[v] = _mm256_add_pd(W[v], _mm256_and_pd(m, w));
        S[v] = _mm256_add_pd(S[v], _mm256_and_pd(m, _mm256_mul_pd(w, u)));
        if constexpr (Differential) {
          const __m256d gxv = gather4(gx[l + d] + k, idx + 4 * v);
          const __m256d gyv = gather4(gy[l + d] + k, idx + 4 * v);
          const __m256d tx = _mm256_sub_pd(Gx[v], _mm256_and_pd(m, _mm256_mul_pd(_mm256_set1_pd(P.wk[t]), gxv)));
          Gx[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(tx));
          Gy[v] = _mm256_sub_pd(Gy[v], _mm256_and_pd(m, _mm256_mul_pd(_mm256_set1_pd(P.wl[t]), gyv)));
        }
      }
    }
  }
  double Wl[kRestoreLanes], Sl[kRestoreLanes], Gxl[kRestoreLanes], Gyl[kRestoreLanes];
  for (int v = 0; v < V; ++v) {
    _mm256_storeu_pd(Wl + 4 * v, W[v]);
    _mm256_storeu_pd(Sl + 4 * v, S[v]);
    _mm256_storeu_pd(Gxl + 4 * v, Gx[v]);
    _mm256_storeu_pd(Gyl + 4 * v, Gy[v]);
  }
  finishRestore<Differential>(P, Wl, Sl, Gxl, Gyl, idx, out);
}

bool useAvx2() { return raster::simd::hasLevel(raster::simd::Level::Avx2); }
#endif

#if defined(QPSUBRES_AVX2_PATH)
// ---- differential restoration with AVX-512 -------------------------------------------------

// The differential restoration reads three images at every neighbour of a
// gap. The n rows of the window are staged interleaved, {source, dx, dy, 0}
// per pixel, so that one 16-byte load brings a neighbour's three values and a
// shuffle sorts eight gaps' values into lanes. The stage is column-major: a
// column's n pixels lie together, so a gap's run over the rows of one column
// reads consecutive memory. Rows are staged once and kept while the window
// of the rows that follow still needs them (slot = row modulo n).
struct StagedRows {
  int64_t len = 0;              // columns
  std::vector<float> buf;       // len columns of n slots of 4
  std::vector<int64_t> rowOf;   // the row each slot holds, band * rows + row
};

// One row into its slot z (buf + 4 * slot); cs: floats from column to column.
__attribute__((target("avx2"))) void stageRow(const float* s, const float* gx, const float* gy, float* z,
                                              int64_t len, int64_t cs) {
  int64_t x = 0;
  for (; x + 4 <= len; x += 4) {
    __m128 a = _mm_loadu_ps(s + x), b = _mm_loadu_ps(gx + x), c = _mm_loadu_ps(gy + x), e = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(a, b, c, e);
    _mm_storeu_ps(z + x * cs, a);
    _mm_storeu_ps(z + (x + 1) * cs, b);
    _mm_storeu_ps(z + (x + 2) * cs, c);
    _mm_storeu_ps(z + (x + 3) * cs, e);
  }
  for (; x < len; ++x) {
    float* p = z + x * cs;
    p[0] = s[x];
    p[1] = gx[x];
    p[2] = gy[x];
    p[3] = 0.0f;
  }
}

bool useAvx512() { return raster::simd::hasLevel(raster::simd::Level::Avx512); }

// Rows wider than this (stage bytes per thread) go the unstaged way instead.
constexpr int64_t kMaxStageBytes = int64_t{32} << 20;

// Two gaps' interleaved values in one register.
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m256 load2Staged(const float* a,
                                                                                              const float* b) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}
// Eight gaps' source, dx and dy values at one neighbour (gap j at z + i[j]),
// one register each: the gaps' 16-byte pixels in pairs, sorted with 256-bit
// shuffles (cheaper than 512-bit ones).
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline void load8Staged(
    const float* z, const int64_t* i, __m256& s, __m256& gx, __m256& gy) {
  const __m256i selA = _mm256_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13);    // source | dx
  const __m256i selB = _mm256_setr_epi32(1, 5, 9, 13, 0, 4, 8, 12);    // dx | source
  const __m256i selG = _mm256_setr_epi32(2, 6, 10, 14, 2, 6, 10, 14);  // dy | dy
  const __m256 a01 = load2Staged(z + i[0], z + i[1]), a23 = load2Staged(z + i[2], z + i[3]);
  const __m256 b45 = load2Staged(z + i[4], z + i[5]), b67 = load2Staged(z + i[6], z + i[7]);
  const __m256 p1 = _mm256_permutex2var_ps(a01, selA, a23), p2 = _mm256_permutex2var_ps(b45, selB, b67);
  s = _mm256_blend_ps(p1, p2, 0xF0);
  gx = _mm256_permute2f128_ps(p1, p2, 0x21);
  gy = _mm256_blend_ps(_mm256_permutex2var_ps(a01, selG, a23), _mm256_permutex2var_ps(b45, selG, b67), 0xF0);
}

// Conversions in whole 512-bit registers (the zero-masking forms with all
// lanes set are the plain instructions).
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m512d widen(__m256 v) {
  return _mm512_maskz_cvtps_pd(0xFF, v);
}
__attribute__((target("avx512f,avx512dq,avx512vl"), always_inline)) inline __m512d toSingle(__m512d v) {
  return _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, v));
}

// restoreGroupAvx2<true> for 8V gaps (V registers of eight doubles per sum)
// from the stage: row l of the window at z[l + d], its column c at c * cs
// from there (column 0 is the first column computed minus d). A missing
// neighbour leaves each sum as it was (a masked lane), which equals adding
// the +0 of the other paths.
template <int V>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void restoreGroupAvx512(const RestoreParams& P,
                                                                          const float* const* z, int64_t cs,
                                                                          const int64_t* idx, float* out) {
  const int32_t d = P.d, n = 2 * d + 1;
  int64_t off[8 * V];
  for (int i = 0; i < 8 * V; ++i) off[i] = idx[i] * cs;
  const __m256 empty = _mm256_set1_ps(kEmpty);
  __m512d W[V], S[V], Gx[V], Gy[V];
  for (int v = 0; v < V; ++v) W[v] = S[v] = Gx[v] = Gy[v] = _mm512_setzero_pd();
  for (int32_t k = -d; k <= d; ++k) {
    const size_t t0 = static_cast<size_t>((k + d) * n);
    for (int32_t l = -d; l <= d; ++l) {
      const size_t t = t0 + static_cast<size_t>(l + d);
      const __m512d w = _mm512_set1_pd(P.w[t]), wk = _mm512_set1_pd(P.wk[t]), wl = _mm512_set1_pd(P.wl[t]);
      const float* zr = z[l + d] + (k + d) * cs;
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        __m256 sv, gxs, gys;
        load8Staged(zr, off + 8 * v, sv, gxs, gys);
        const __mmask8 m = _mm256_cmp_ps_mask(sv, empty, _CMP_NEQ_UQ);
        const __m512d u = widen(sv), gxv = widen(gxs), gyv = widen(gys);
        W[v] = _mm512_mask_add_pd(W[v], m, W[v], w);
        S[v] = _mm512_mask_add_pd(S[v], m, S[v], _mm512_mul_pd(w, u));
        const __m512d tx = _mm512_mask_sub_pd(Gx[v], m, Gx[v], _mm512_mul_pd(wk, gxv));
        Gx[v] = toSingle(tx);  // the single-precision sum
        Gy[v] = _mm512_mask_sub_pd(Gy[v], m, Gy[v], _mm512_mul_pd(wl, gyv));
      }
    }
  }
  alignas(64) double Wl[8 * V], Sl[8 * V], Gxl[8 * V], Gyl[8 * V];
  for (int v = 0; v < V; ++v) {
    _mm512_store_pd(Wl + 8 * v, W[v]);
    _mm512_store_pd(Sl + 8 * v, S[v]);
    _mm512_store_pd(Gxl + 8 * v, Gx[v]);
    _mm512_store_pd(Gyl + 8 * v, Gy[v]);
  }
  for (int v = 0; v < V; ++v)
    finishRestore<true>(P, Wl + 8 * v, Sl + 8 * v, Gxl + 8 * v, Gyl + 8 * v, idx + 8 * v, out);
}

// Gaps per group: two chains of each sum in flight where a row has that many
// (more would overlap more but spread over more memory than the first-level
// cache keeps at once).
constexpr int kWideLanes = 16;
constexpr int kWideStep = 8;

// One row of the differential restoration with staged rows.
void restoreRowAvx512(const RestoreParams& P, const float* const* z, int64_t cs, const float* c, float* out,
                      int64_t cols, std::vector<int64_t>& gaps) {
  collectGaps(c, out, cols, gaps, kWideStep);
  size_t g = 0;
  for (; g + kWideLanes <= gaps.size(); g += kWideLanes) restoreGroupAvx512<kWideLanes / 8>(P, z, cs, gaps.data() + g, out);
  for (; g < gaps.size(); g += 8) restoreGroupAvx512<1>(P, z, cs, gaps.data() + g, out);
}
#endif


// One row: present pixels copied, gaps restored.
void restoreRow(const RestoreParams& P, const float* const* s, const float* const* gx, const float* const* gy,
                float* out, int64_t cols, std::vector<int64_t>& gaps) {
  collectGaps(s[P.d], out, cols, gaps, kRestoreLanes);
  for (size_t g = 0; g < gaps.size(); g += kRestoreLanes) {
#if defined(QPSUBRES_AVX2_PATH)
    if (useAvx2()) {
      if (P.differential) restoreGroupAvx2<true>(P, s, gx, gy, gaps.data() + g, out);
      else restoreGroupAvx2<false>(P, s, gx, gy, gaps.data() + g, out);
      continue;
    }
#endif
#if defined(__SSE2__)
    if (P.differential) restoreGroupSse<true>(P, s, gx, gy, gaps.data() + g, out);
    else restoreGroupSse<false>(P, s, gx, gy, gaps.data() + g, out);
#else
    if (P.differential) restoreGroup<true>(P, s, gx, gy, gaps.data() + g, out);
    else restoreGroup<false>(P, s, gx, gy, gaps.data() + g, out);
#endif
  }
}

// ---- octant interpolation ------------------------------------------------------------

struct OctantOffset {
  int32_t dx, dy;
  uint32_t octantBit;  // 1 << octant, octant 0..7
  int32_t weight;      // index into the weights, one per distance
};

struct OctantScan {
  int32_t R = 1;
  std::vector<OctantOffset> offsets;
  std::vector<double> weights;  // 1 / r^2, r in single precision, per distinct r
  std::vector<std::pair<int32_t, int32_t>> byOctant[8];  // each octant's (dx, dy) in scan order
};

// The pixels of the eight octants in scan order: ring i = 1..R, k = 0..i. The
// centre (i = 0) is the gap itself and never present.
OctantScan octantScan(int32_t R) {
  OctantScan scan;
  scan.R = R;
  std::vector<int32_t> indexOfR2(static_cast<size_t>(2 * R * R + 1), -1);
  for (int32_t i = 1; i <= R; ++i) {
    for (int32_t k = 0; k <= i; ++k) {
      const int32_t r2 = i * i + k * k;
      int32_t& wi = indexOfR2[static_cast<size_t>(r2)];
      if (wi < 0) {
        const float r = static_cast<float>(std::sqrt(static_cast<double>(r2)));
        wi = static_cast<int32_t>(scan.weights.size());
        scan.weights.push_back(1.0 / (static_cast<double>(r) * static_cast<double>(r)));
      }
      const int32_t xy[8][2] = {{k, i}, {i, k}, {k, -i}, {i, -k}, {-k, i}, {-i, k}, {-k, -i}, {-i, -k}};
      for (uint32_t o = 0; o < 8; ++o) {
        scan.offsets.push_back({xy[o][0], xy[o][1], 1u << o, wi});
        scan.byOctant[o].emplace_back(xy[o][0], xy[o][1]);
      }
    }
  }
  return scan;
}

// Octants 1/7, 2/8, 3/5 and 4/6 face each other.
inline bool enclosed(uint32_t seen) {
  constexpr uint32_t pairs[4] = {(1u << 0) | (1u << 6), (1u << 1) | (1u << 7), (1u << 2) | (1u << 4),
                                 (1u << 3) | (1u << 5)};
  for (uint32_t p : pairs)
    if ((seen & p) == p) return true;
  return false;
}

#if !defined(__SSE2__)
// One group of gaps idx[0..kLanes-1]; rows[dy + R] is source row y + dy at
// the first column computed. First the sum of the weights of the present
// pixels (in scan order), then each present pixel's normalised weight times
// its value, summed in scan order. wn: scratch of kLanes per distinct weight.
void interpolateGroup(const OctantScan& scan, const float* const* rows, const int64_t* idx, float* out, double* wn) {
  const int32_t R = scan.R;
  double sumW[kLanes] = {}, acc[kLanes] = {};
  uint32_t seen[kLanes] = {};
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const double w = scan.weights[static_cast<size_t>(o.weight)];
#pragma GCC unroll 4
    for (int i = 0; i < kLanes; ++i) {
      // As in the restoration: a missing pixel adds an exact 0.
      const bool present = r[idx[i]] != kEmpty;
      seen[i] |= o.octantBit & (0u - static_cast<uint32_t>(present));
      sumW[i] = sumW[i] + w * (present ? 1.0 : 0.0);
    }
  }
  // The normalised weight of a distance is the same division for every pixel
  // at that distance: done once per distance. A gap without present pixels
  // divides by 1 instead of 0 and is not filled.
  double div[kLanes];
  for (int i = 0; i < kLanes; ++i) div[i] = sumW[i] > 0.0 ? sumW[i] : 1.0;
  for (size_t j = 0; j < scan.weights.size(); ++j)
    for (int i = 0; i < kLanes; ++i) wn[j * kLanes + static_cast<size_t>(i)] = scan.weights[j] / div[i];
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const double* w = wn + static_cast<size_t>(o.weight) * kLanes;
#pragma GCC unroll 4
    for (int i = 0; i < kLanes; ++i) {
      const float u = r[idx[i]];
      acc[i] = acc[i] + (w[i] * u) * (u != kEmpty ? 1.0 : 0.0);
    }
  }
  for (int i = 0; i < kLanes; ++i) out[idx[i]] = enclosed(seen[i]) ? static_cast<float>(acc[i]) : kEmpty;
}
#endif

#if defined(__SSE2__)
constexpr int kInterpLanes = 8;

// Whether octant o holds a present pixel: its pixels in scan order up to the
// first present one (nearly always among the first few).
inline bool octantSeen(const OctantScan& scan, const float* const* rows, int64_t p, int o) {
  for (const auto& [dx, dy] : scan.byOctant[o])
    if (rows[dy + scan.R][p + dx] != kEmpty) return true;
  return false;
}

// The results of a group from its weighted sums: filled where two opposite
// octants see present pixels.
void finishInterpolate(const OctantScan& scan, const float* const* rows, const int64_t* idx, const double* acc,
                       float* out) {
  for (int i = 0; i < kInterpLanes; ++i) {
    const int64_t p = idx[i];
    uint32_t seen = 0;
    for (int o = 0; o < 8; ++o)
      if (octantSeen(scan, rows, p, o)) seen |= 1u << o;
    out[p] = enclosed(seen) ? static_cast<float>(acc[i]) : kEmpty;
  }
}

// interpolateGroup for kInterpLanes gaps, two per register; a missing pixel's
// terms are masked to +0, which leaves the sums exactly as they were. wn:
// scratch of kInterpLanes per distinct weight.
void interpolateGroupSse(const OctantScan& scan, const float* const* rows, const int64_t* idx, float* out,
                         double* wn) {
  constexpr int V = kInterpLanes / 2;
  const int32_t R = scan.R;
  const __m128d empty = _mm_set1_pd(kEmpty);
  __m128d sumW[V], acc[V];
  for (int v = 0; v < V; ++v) sumW[v] = acc[v] = _mm_setzero_pd();
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const __m128d w = _mm_set1_pd(scan.weights[static_cast<size_t>(o.weight)]);
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const __m128d u = gather2(r, idx[2 * v], idx[2 * v + 1]);
      sumW[v] = _mm_add_pd(sumW[v], _mm_and_pd(_mm_cmpneq_pd(u, empty), w));
    }
  }
  const __m128d one = _mm_set1_pd(1.0);
  __m128d div[V];
  for (int v = 0; v < V; ++v) {
    const __m128d some = _mm_cmpgt_pd(sumW[v], _mm_setzero_pd());
    div[v] = _mm_or_pd(_mm_and_pd(some, sumW[v]), _mm_andnot_pd(some, one));
  }
  for (size_t j = 0; j < scan.weights.size(); ++j) {
    const __m128d w = _mm_set1_pd(scan.weights[j]);
    for (int v = 0; v < V; ++v) _mm_storeu_pd(wn + 2 * (j * V + static_cast<size_t>(v)), _mm_div_pd(w, div[v]));
  }
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const double* w = wn + static_cast<size_t>(o.weight) * kInterpLanes;
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const __m128d u = gather2(r, idx[2 * v], idx[2 * v + 1]);
      acc[v] = _mm_add_pd(acc[v], _mm_and_pd(_mm_cmpneq_pd(u, empty), _mm_mul_pd(_mm_loadu_pd(w + 2 * v), u)));
    }
  }
  double a[kInterpLanes];
  for (int v = 0; v < V; ++v) _mm_storeu_pd(a + 2 * v, acc[v]);
  finishInterpolate(scan, rows, idx, a, out);
}
#endif

#if defined(QPSUBRES_AVX2_PATH)
// interpolateGroupSse with four gaps per register where the processor has
// AVX2. The first pass keeps each pixel's value (a missing one as +0, whose
// product adds an exact 0) in vals, so the second pass reads them in order
// instead of gathering them again. vals: kInterpLanes per offset.
__attribute__((target("avx2"))) void interpolateGroupAvx2(const OctantScan& scan, const float* const* rows,
                                                          const int64_t* idx, float* out, double* wn, double* vals) {
  constexpr int V = kInterpLanes / 4;
  const int32_t R = scan.R;
  const __m256d empty = _mm256_set1_pd(kEmpty);
  __m256d sumW[V], acc[V];
  for (int v = 0; v < V; ++v) sumW[v] = acc[v] = _mm256_setzero_pd();
  double* vp = vals;
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const __m256d w = _mm256_set1_pd(scan.weights[static_cast<size_t>(o.weight)]);
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const __m256d u = gather4(r, idx + 4 * v);
      const __m256d m = _mm256_cmp_pd(u, empty, _CMP_NEQ_UQ);
      sumW[v] = _mm256_add_pd(sumW[v], _mm256_and_pd(m, w));
      _mm256_storeu_pd(vp + 4 * v, _mm256_and_pd(m, u));
    }
    vp += kInterpLanes;
  }
  const __m256d one = _mm256_set1_pd(1.0);
  __m256d div[V];
  for (int v = 0; v < V; ++v) {
    const __m256d some = _mm256_cmp_pd(sumW[v], _mm256_setzero_pd(), _CMP_GT_OQ);
    div[v] = _mm256_or_pd(_mm256_and_pd(some, sumW[v]), _mm256_andnot_pd(some, one));
  }
  for (size_t j = 0; j < scan.weights.size(); ++j) {
    const __m256d w = _mm256_set1_pd(scan.weights[j]);
    for (int v = 0; v < V; ++v) _mm256_storeu_pd(wn + j * kInterpLanes + 4 * v, _mm256_div_pd(w, div[v]));
  }
  vp = vals;
  for (const OctantOffset& o : scan.offsets) {
    const double* w = wn + static_cast<size_t>(o.weight) * kInterpLanes;
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v)
      acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(_mm256_loadu_pd(w + 4 * v), _mm256_loadu_pd(vp + 4 * v)));
    vp += kInterpLanes;
  }
  double a[kInterpLanes];
  for (int v = 0; v < V; ++v) _mm256_storeu_pd(a + 4 * v, acc[v]);
  finishInterpolate(scan, rows, idx, a, out);
}
#endif

#if defined(QPSUBRES_AVX2_PATH)
// interpolateGroupAvx2 for 8V gaps, eight per register, where the processor
// has AVX-512; wn and vals hold 8V lanes per entry. A missing pixel leaves
// the weight sum as it was (a masked lane) and keeps the value +0. The values
// are kept in single precision (exact; half the memory to pass through).
template <int V>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void interpolateGroupAvx512(const OctantScan& scan,
                                                                              const float* const* rows,
                                                                              const int64_t* idx, float* out,
                                                                              double* wn, float* vals) {
  constexpr int L = 8 * V;
  const int32_t R = scan.R;
  const __m256 empty = _mm256_set1_ps(kEmpty);
  __m512d sumW[V], acc[V];
  for (int v = 0; v < V; ++v) sumW[v] = acc[v] = _mm512_setzero_pd();
  float* vp = vals;
  for (const OctantOffset& o : scan.offsets) {
    const float* r = rows[o.dy + R] + o.dx;
    const __m512d w = _mm512_set1_pd(scan.weights[static_cast<size_t>(o.weight)]);
#pragma GCC unroll 2
    for (int v = 0; v < V; ++v) {
      const int64_t* i = idx + 8 * v;
      const __m256 u = _mm256_setr_ps(r[i[0]], r[i[1]], r[i[2]], r[i[3]], r[i[4]], r[i[5]], r[i[6]], r[i[7]]);
      const __mmask8 m = _mm256_cmp_ps_mask(u, empty, _CMP_NEQ_UQ);
      sumW[v] = _mm512_mask_add_pd(sumW[v], m, sumW[v], w);
      _mm256_storeu_ps(vp + 8 * v, _mm256_maskz_mov_ps(m, u));
    }
    vp += L;
  }
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d div[V];
  for (int v = 0; v < V; ++v)
    div[v] = _mm512_mask_mov_pd(one, _mm512_cmp_pd_mask(sumW[v], _mm512_setzero_pd(), _CMP_GT_OQ), sumW[v]);
  for (size_t j = 0; j < scan.weights.size(); ++j) {
    const __m512d w = _mm512_set1_pd(scan.weights[j]);
    for (int v = 0; v < V; ++v) _mm512_storeu_pd(wn + j * L + 8 * v, _mm512_div_pd(w, div[v]));
  }
  vp = vals;
  for (const OctantOffset& o : scan.offsets) {
    const double* w = wn + static_cast<size_t>(o.weight) * L;
#pragma GCC unroll 2
    for (int v = 0; v < V; ++v)
      acc[v] = _mm512_add_pd(acc[v], _mm512_mul_pd(_mm512_loadu_pd(w + 8 * v), widen(_mm256_loadu_ps(vp + 8 * v))));
    vp += L;
  }
  alignas(64) double a[L];
  for (int v = 0; v < V; ++v) _mm512_store_pd(a + 8 * v, acc[v]);
  for (int v = 0; v < V; ++v) finishInterpolate(scan, rows, idx + 8 * v, a + 8 * v, out);
}
#endif

}  // namespace

void SUBResDefect5x5(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& G,
                     int16_t keep) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    requireTwoStores(src, srcStore, dst, dstStore);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    if (G < 8) G = 8;
    if (keep == 0) DIPBasCopyArray(srcStore, kSaveStore);
    emptyMargin(src, srcStore);
    if (G > 220) G = 220;
    const int32_t g = G;
    const int64_t x0 = src.xlo() + 8, cols = src.nx() - 16;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const bool goOn = raster::rowLoop(
          src.ylo() + 8, src.yhi() - 8, raster::bandTitle("Fehlpixelrestauration (5*5)", band), [&](int64_t y) {
            if (cols <= 0) return raster::RowSpan{};
            const float* r[5];
            for (int j = 0; j < 5; ++j) r[j] = src.row(y + j - 2, band) + (x0 - src.xlo());
            float* out = dst.row(y, band) + (x0 - dst.xlo());
            defect5x5Row(r, out, cols, g);
            return raster::RowSpan{out, cols};
          });
      if (!goOn) return;
    }
    if (keep == 0) DIPBasCopyArray(kSaveStore, srcStore);
    GLBUndoValid = -1;
    raster::status("Fehlpixelinterpolation (5*5): Fertig.");
  });
}

void SUBResDefectRestore(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& n,
                         int32_t L, int16_t differential) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    requireTwoStores(src, srcStore, dst, dstStore);
    RMHeader[dstStore] = RMHeader[srcStore];
    RMOccupied[dstStore] = -1;
    n = std::clamp<int32_t>(n, 3, 33);
    if (n % 2 == 0) --n;
    RestoreParams P;
    P.d = (n - 1) / 2;
    P.differential = differential == -1;
    const std::string title =
        (differential != 0 ? "Differential-Fehlpixelrestauration" : "Nivellierende Fehlpixelrestauration") +
        std::string(", ") + std::to_string(n) + "*" + std::to_string(n);
    P.T = restoreThreshold(n, L);
    MATMatrix kernel;
    int32_t kn = n;
    MatBinomialKernel(kn, kernel);
    P.K = std::ldexp(1.0, 2 * n - 2);
    P.w.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
      for (int32_t l = 0; l < n; ++l) P.w[static_cast<size_t>(k * n + l)] = kernel(k + 1, l + 1);
    P.wk.resize(P.w.size());
    P.wl.resize(P.w.size());
    for (int32_t k = 0; k < n; ++k)
      for (int32_t l = 0; l < n; ++l) {
        const size_t t = static_cast<size_t>(k * n + l);
        P.wk[t] = P.w[t] * (k - P.d);
        P.wl[t] = P.w[t] * (l - P.d);
      }

    // The preparation stops only on an abort; any other code of a step is
    // left for the dispatcher to report.
    auto aborted = [] { return FIXErrCode == 90; };
    text1("PREPARATION");
    DIPBasCopyArray(srcStore, kSaveStore);
    if (!aborted()) emptyMargin(src, srcStore);
    if (!aborted() && P.differential) {
      text1("DIFFERENTIATION DX");
      DIPBasGradientFilter(src, srcStore, RMMat[kDxStore], kDxStore, "DX", "EMPTY");
      if (!aborted()) {
        text1("DIFFERENTIATION DY");
        DIPBasGradientFilter(src, srcStore, RMMat[kDyStore], kDyStore, "DY", "EMPTY");
      }
      // Display levels only: gradients centred on 0.
      for (int32_t k : {kDxStore, kDyStore}) {
        RMHeader[k].RadBLev = 1285000;
        RMHeader[k].RadWLev = -1285000;
      }
    }
    if (!aborted()) {
      DIPBasCopyArray(kSaveStore, srcStore);
      text1("RESTAURATION");
      emptyMargin(src, srcStore);
      DIPBasCopyArray(srcStore, dstStore);
      raster::setProgressMax(dst);
      const int32_t d = P.d;
      const int64_t x0 = src.xlo() + 16, cols = src.nx() - 32;
      const bool withGradients = P.differential && RMMat[kDxStore].nx() == src.nx() &&
                                 RMMat[kDxStore].ny() == src.ny() && RMMat[kDyStore].nx() == src.nx() &&
                                 RMMat[kDyStore].ny() == src.ny();
      // The gradient images exist unless their filter failed; then the
      // restoration cannot run.
      if (P.differential && !withGradients) platform::raiseFault(platform::kFaultSubscript);
      raster::PerWorker<std::vector<const float*>> rowTables(std::vector<const float*>(static_cast<size_t>(3 * n)));
      raster::PerWorker<std::vector<int64_t>> gapLists(std::vector<int64_t>{});
#if defined(QPSUBRES_AVX2_PATH)
      const bool staged =
          P.differential && useAvx512() && cols > 0 && 16 * n * (cols + 2 * d) <= kMaxStageBytes;
      StagedRows proto;
      if (staged) {
        proto.len = cols + 2 * d;
        proto.rowOf.assign(static_cast<size_t>(n), INT64_MIN);
      }
      raster::PerWorker<StagedRows> stages(std::move(proto));
#endif
      for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
        if (P.differential && (band > RMMat[kDxStore].bhi() || band > RMMat[kDyStore].bhi()))
          platform::raiseFault(platform::kFaultSubscript);
        raster::LoopOptions opt;
        // A row set back after an abort or a fault is the source's copy again.
        opt.reset = [&, band](int64_t y) {
          std::memcpy(dst.row(y, band), src.row(y, band), static_cast<size_t>(src.nx()) * sizeof(float));
        };
        const bool goOn = raster::rowLoop(
            src.ylo() + 16, src.yhi() - 16, raster::bandTitle(title, band),
            [&](int64_t y) {
              if (cols <= 0) return raster::RowSpan{};
#if defined(QPSUBRES_AVX2_PATH)
              if (staged) {
                StagedRows& st = stages.local();
                if (st.buf.empty()) st.buf.resize(static_cast<size_t>(4 * n * st.len));
                const float** z = rowTables.local().data();
                const int64_t x = x0 - d;
                for (int32_t l = -d; l <= d; ++l) {
                  const int64_t r = y + l;
                  const size_t slot = static_cast<size_t>((r - src.ylo()) % n);
                  float* zr = st.buf.data() + 4 * slot;
                  const int64_t tag = (band - src.blo()) * src.ny() + (r - src.ylo());
                  if (st.rowOf[slot] != tag) {
                    stageRow(src.row(r, band) + (x - src.xlo()), RMMat[kDxStore].row(r, band) + (x - RMMat[kDxStore].xlo()),
                             RMMat[kDyStore].row(r, band) + (x - RMMat[kDyStore].xlo()), zr, st.len, 4 * n);
                    st.rowOf[slot] = tag;
                  }
                  z[l + d] = zr;
                }
                float* out = dst.row(y, band) + (x0 - dst.xlo());
                restoreRowAvx512(P, z, 4 * n, src.row(y, band) + (x0 - src.xlo()), out, cols, gapLists.local());
                return raster::RowSpan{out, cols};
              }
#endif
              std::vector<const float*>& t = rowTables.local();
              const float** s = t.data();
              const float** gx = s + n;
              const float** gy = gx + n;
              for (int32_t l = -d; l <= d; ++l) {
                s[l + d] = src.row(y + l, band) + (x0 - src.xlo());
                if (P.differential) {
                  gx[l + d] = RMMat[kDxStore].row(y + l, band) + (x0 - RMMat[kDxStore].xlo());
                  gy[l + d] = RMMat[kDyStore].row(y + l, band) + (x0 - RMMat[kDyStore].xlo());
                }
              }
              float* out = dst.row(y, band) + (x0 - dst.xlo());
              restoreRow(P, s, gx, gy, out, cols, gapLists.local());
              return raster::RowSpan{out, cols};
            },
            opt);
        if (!goOn) return;
      }
    }

    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(kDxStore);
      DIPBasFreeStore(kDyStore);
    }
    DIPBasCopyArray(kSaveStore, srcStore);
    DIPBasFreeStore(kSaveStore);
    GLBUndoValid = -1;
    HFS().Text1().setText("");
    HFS().Text2().setText(title + (FIXErrCode == 90 ? ": Abgebrochen." : ": Fertig."));
    HFS().Text1().refresh();
    HFS().Text2().refresh();
    HFS().ProgressBar1().setValue(0);
  });
}

void SUBResDefectInterpolate(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& R) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    R = std::clamp<int32_t>(R, 1, 16);
    requireTwoStores(src, srcStore, dst, dstStore);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    DIPBasCopyArray(srcStore, kSaveStore);
    emptyMargin(src, srcStore);
    const int32_t r = R;
    const std::string window = std::to_string(2 * r + 1);
    const std::string title = "Fehlpixelinterpolation " + window;
    const OctantScan scan = octantScan(r);
#if defined(__SSE2__)
    constexpr size_t lanes = kInterpLanes;
#else
    constexpr size_t lanes = kLanes;
#endif
    // Room for the widest groups (two AVX-512 registers of gaps).
    std::vector<double> wn(scan.weights.size() * 2 * lanes);
    std::vector<double> vals(scan.offsets.size() * lanes);
#if defined(QPSUBRES_AVX2_PATH)
    const bool wide = useAvx512();
    std::vector<float> wideVals(wide ? scan.offsets.size() * 2 * lanes : 0);
#endif
    std::vector<int64_t> gaps;
    std::vector<const float*> rows(static_cast<size_t>(2 * r + 1));
    const int64_t x0 = src.xlo() + 16, cols = src.nx() - 32;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string roman = FIXDescRoman(static_cast<double>(band));
      // Per-row texts come before each progress poll, so the rows run in order.
      const bool goOn = raster::rowLoop(
          src.ylo() + 16, src.yhi() - 16, title,
          [&](int64_t y) {
            if (cols <= 0) return raster::RowSpan{};
            for (int32_t dy = -r; dy <= r; ++dy) rows[static_cast<size_t>(dy + r)] = src.row(y + dy, band) + (x0 - src.xlo());
            float* out = dst.row(y, band) + (x0 - dst.xlo());
            const float* c = rows[static_cast<size_t>(r)];
            collectGaps(c, out, cols, gaps, lanes);
#if defined(QPSUBRES_AVX2_PATH)
            if (wide) {
              size_t g = 0;
              for (; g + 2 * lanes <= gaps.size(); g += 2 * lanes)
                interpolateGroupAvx512<2>(scan, rows.data(), gaps.data() + g, out, wn.data(), wideVals.data());
              if (g < gaps.size()) interpolateGroupAvx512<1>(scan, rows.data(), gaps.data() + g, out, wn.data(), wideVals.data());
              return raster::RowSpan{out, cols};
            }
#endif
            for (size_t g = 0; g < gaps.size(); g += lanes) {
#if defined(QPSUBRES_AVX2_PATH)
              if (useAvx2()) {
                interpolateGroupAvx2(scan, rows.data(), gaps.data() + g, out, wn.data(), vals.data());
                continue;
              }
#endif
#if defined(__SSE2__)
              interpolateGroupSse(scan, rows.data(), gaps.data() + g, out, wn.data());
#else
              interpolateGroup(scan, rows.data(), gaps.data() + g, out, wn.data());
#endif
            }
            return raster::RowSpan{out, cols};
          },
          [&](int64_t y) {
            raster::status("Fehlpixelinterpolation " + window + ": Band " + roman + ", Zeile " + std::to_string(y));
          });
      if (!goOn) return;
    }
    DIPBasCopyArray(kSaveStore, srcStore);
    GLBUndoValid = -1;
    raster::status("Fehlpixelinterpolation: Fertig.");
  });
}
