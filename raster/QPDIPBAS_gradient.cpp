// "Gradientenfilter": magnitude of the grey-value gradient (Prewitt, Sobel or
// pointwise) or the derivative along x or y that treats empty pixels.
#include <cmath>
#include <vector>

#include "platform/text.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QPDIPBAS_AVX512_PATH 1
#endif

namespace {

using raster::kEmpty;
using raster::simd::load8;
using raster::simd::splat8;
using raster::simd::store8;
using raster::simd::vf8;

enum class Method { Pointwise, Prewitt, Sobel, Dx, Dy };

// gx and gy of pixel p from the rows below (d), at (c) and above (u) it; the
// pointers are at column x - 1 of pixel 0. Sums in single precision, left to
// right as written.
template <Method M, class V>
inline void gradient(const float* d, const float* c, const float* u, V& gx, V& gy, V (*ld)(const float*)) {
  if constexpr (M == Method::Prewitt) {
    gx = (((((ld(u + 2) - ld(u)) + ld(c + 2)) - ld(c)) + ld(d + 2)) - ld(d)) / 3.0f;
    gy = (((((ld(u + 2) - ld(d + 2)) + ld(u + 1)) - ld(d + 1)) + ld(u)) - ld(d)) / 3.0f;
  } else if constexpr (M == Method::Sobel) {
    gx = ((((ld(u + 2) - ld(u)) + 2.0f * (ld(c + 2) - ld(c))) + ld(d + 2)) - ld(d)) / 4.0f;
    gy = ((((ld(u + 2) - ld(d + 2)) + 2.0f * (ld(u + 1) - ld(d + 1))) + ld(u)) - ld(d)) / 4.0f;
  } else {
    gx = ld(c + 2) - ld(c);
    gy = ld(u + 1) - ld(d + 1);
  }
}

inline float loadScalar(const float* p) { return *p; }

// sqrt(gx^2 + gy^2) in double precision, stored in single; 255 - it inverted.
inline float magnitude(float gx, float gy, bool invert) {
  const double m = std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy);
  return static_cast<float>(invert ? 255.0 - m : m);
}

#if defined(__SSE2__)
inline void magnitude4(const float* gx, const float* gy, float* out, bool invert) {
  const __m128 x = _mm_loadu_ps(gx), y = _mm_loadu_ps(gy);
  const __m128d xl = _mm_cvtps_pd(x), xh = _mm_cvtps_pd(_mm_movehl_ps(x, x));
  const __m128d yl = _mm_cvtps_pd(y), yh = _mm_cvtps_pd(_mm_movehl_ps(y, y));
  __m128d ml = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(xl, xl), _mm_mul_pd(yl, yl)));
  __m128d mh = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(xh, xh), _mm_mul_pd(yh, yh)));
  if (invert) {
    const __m128d w = _mm_set1_pd(255.0);
    ml = _mm_sub_pd(w, ml);
    mh = _mm_sub_pd(w, mh);
  }
  _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(ml), _mm_cvtpd_ps(mh)));
}
#endif

// One row of a magnitude filter: out[p], p in 0..n-1, for the pixel whose
// left neighbour is at d/c/u + p. gx and gy go through two row buffers so
// that both halves vectorise.
template <Method M>
void magnitudeRow(const float* d, const float* c, const float* u, float* out, int64_t n, bool invert, float* bx,
                  float* by) {
  int64_t p = 0;
  for (; p + 8 <= n; p += 8) {
    vf8 gx, gy;
    gradient<M, vf8>(d + p, c + p, u + p, gx, gy, load8);
    store8(bx + p, gx);
    store8(by + p, gy);
  }
  for (; p < n; ++p) gradient<M, float>(d + p, c + p, u + p, bx[p], by[p], loadScalar);
  p = 0;
#if defined(__SSE2__)
  for (; p + 4 <= n; p += 4) magnitude4(bx + p, by + p, out + p, invert);
#endif
  for (; p < n; ++p) out[p] = magnitude(bx[p], by[p], invert);
}

// The derivative of pixel C between L and R, with the rules for empty pixels.
inline float derivative(float L, float C, float R, bool invert) {
  float v;
  if (L != kEmpty && R != kEmpty) v = (R - L) / 2.0f;
  else if (C == kEmpty) return kEmpty;
  else if (R != kEmpty) v = R - C;
  else if (L != kEmpty) v = C - L;
  else v = 0.0f;
  return invert ? 255.0f - v : v;
}

// derivative() for the pixels p in 0..n-1 of a row, C at c[p] between L at
// l[p] and R at r[p]. Four pixels per vector, without branches: each lane does
// the one subtraction its case asks for (the others subtract 0 from 0), so no
// lane computes anything the pixel-by-pixel rule would not.
void derivativeRow(const float* l, const float* c, const float* r, float* out, int64_t n, bool invert) {
  using raster::simd::load4;
  using raster::simd::splat4;
  using raster::simd::store4;
  using raster::simd::vf4;
  using raster::simd::vi4;
  const vf4 empty = splat4(kEmpty), zero = splat4(0.0f), two = splat4(2.0f), white = splat4(255.0f);
  int64_t p = 0;
  for (; p + 4 <= n; p += 4) {
    const vf4 L = load4(l + p), C = load4(c + p), R = load4(r + p);
    const vi4 lp = L != empty, rp = R != empty, both = lp & rp;
    // Both neighbours: R - L; only the right one: R - C; only the left one: C - L.
    const vf4 a = both ? R : (rp ? R : (lp ? C : zero));
    const vf4 b = both ? L : (rp ? C : (lp ? L : zero));
    const vf4 diff = a - b;
    vf4 v = both ? diff / two : diff;
    if (invert) v = white - v;
    store4(out + p, (~both & (C == empty)) ? empty : v);
  }
  for (; p < n; ++p) out[p] = derivative(l[p], c[p], r[p], invert);
}

#if defined(QPDIPBAS_AVX512_PATH)
// derivativeRow with sixteen pixels per register where the processor has
// AVX-512: the cases become lane masks. Halving is the multiplication by 0.5,
// exact like the division by 2.
__attribute__((target("avx512f"))) void derivativeRowAvx512(const float* l, const float* c, const float* r,
                                                            float* out, int64_t n, bool invert) {
  const __m512 empty = _mm512_set1_ps(kEmpty), zero = _mm512_setzero_ps(), half = _mm512_set1_ps(0.5f),
               white = _mm512_set1_ps(255.0f);
  int64_t p = 0;
  for (; p + 16 <= n; p += 16) {
    const __m512 L = _mm512_loadu_ps(l + p), C = _mm512_loadu_ps(c + p), R = _mm512_loadu_ps(r + p);
    const __mmask16 lp = _mm512_cmp_ps_mask(L, empty, _CMP_NEQ_UQ), rp = _mm512_cmp_ps_mask(R, empty, _CMP_NEQ_UQ);
    const __mmask16 both = lp & rp, alone = _mm512_cmp_ps_mask(C, empty, _CMP_EQ_OQ) & static_cast<__mmask16>(~both);
    // a - b: R - L, R - C, C - L or 0 - 0 as in derivative().
    const __m512 a = _mm512_mask_mov_ps(_mm512_mask_mov_ps(zero, lp, C), rp, R);
    const __m512 b = _mm512_mask_mov_ps(_mm512_mask_mov_ps(zero, lp, L), rp & static_cast<__mmask16>(~lp), C);
    const __m512 diff = _mm512_sub_ps(a, b);
    __m512 v = _mm512_mask_mul_ps(diff, both, diff, half);
    if (invert) v = _mm512_sub_ps(white, v);
    _mm512_storeu_ps(out + p, _mm512_mask_mov_ps(v, alone, empty));
  }
  derivativeRow(l + p, c + p, r + p, out + p, n - p, invert);
}
#endif

// The derivative row in the widest vectors the processor has.
void derivativeRowBest(const float* l, const float* c, const float* r, float* out, int64_t n, bool invert) {
#if defined(QPDIPBAS_AVX512_PATH)
  if (raster::simd::hasLevel(raster::simd::Level::Avx512)) return derivativeRowAvx512(l, c, r, out, n, invert);
#endif
  derivativeRow(l, c, r, out, n, invert);
}

}  // namespace

void DIPBasGradientMagnitudeRow(const std::string& keyword, const float* d, const float* c, const float* u, float* out,
                                int64_t n, float* bx, float* by) {
  if (keyword == "PREWITT")
    magnitudeRow<Method::Prewitt>(d, c, u, out, n, false, bx, by);
  else if (keyword == "SOBEL")
    magnitudeRow<Method::Sobel>(d, c, u, out, n, false, bx, by);
  else
    magnitudeRow<Method::Pointwise>(d, c, u, out, n, false, bx, by);
}

void DIPBasGradientFilter(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                          const std::string& keyword, const std::string& option) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bildgradientenfilter", true, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const std::string key = platform::toUpper(keyword);
    const Method method = key == "PREWITT" ? Method::Prewitt
                          : key == "SOBEL" ? Method::Sobel
                          : key == "DX"    ? Method::Dx
                          : key == "DY"    ? Method::Dy
                                           : Method::Pointwise;
    const bool invert = platform::toUpper(platform::leftChars(option, 3)) == "INV";
    const int64_t n = src.nx() - 2;
    // gx and gy of the row being computed, one pair per thread.
    raster::PerWorker<std::vector<float>> bxs(std::vector<float>(static_cast<size_t>(n > 0 ? n : 0)));
    raster::PerWorker<std::vector<float>> bys(std::vector<float>(static_cast<size_t>(n > 0 ? n : 0)));
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string title = raster::bandTitle("Gradientenfilter", band);
      const bool goOn = raster::rowLoop(src.ylo() + 1, src.yhi() - 1, title, [&](int64_t y) {
        if (n <= 0) return raster::RowSpan{};
        const float* d = src.row(y - 1, band);
        const float* c = src.row(y, band);
        const float* u = src.row(y + 1, band);
        float* out = dst.row(y, band) + 1;
        std::vector<float>& bx = bxs.local();
        std::vector<float>& by = bys.local();
        switch (method) {
          case Method::Prewitt: magnitudeRow<Method::Prewitt>(d, c, u, out, n, invert, bx.data(), by.data()); break;
          case Method::Sobel: magnitudeRow<Method::Sobel>(d, c, u, out, n, invert, bx.data(), by.data()); break;
          case Method::Pointwise:
            magnitudeRow<Method::Pointwise>(d, c, u, out, n, invert, bx.data(), by.data());
            break;
          case Method::Dx: derivativeRowBest(c, c + 1, c + 2, out, n, invert); break;
          case Method::Dy: derivativeRowBest(d + 1, c + 1, u + 1, out, n, invert); break;
        }
        return raster::RowSpan{out, n};
      });
      if (!goOn) return;
    }
    raster::status("Gradientenfilter: Fertig.");
  });
}
