// QPSUBGEO, sub-pixel interpolation: weight tables and the two interpolators.
#include "geometry/QPSUBGEO_interp.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/HFSERVICES.h"
#include "platform/fault.h"

namespace {

// Marks a pixel without a value; the tabulated interpolator compares against it exactly.
constexpr float kInterpEmpty = -9999.0f;

// Splits one shifted coordinate on the 1/10000 grid: the pixel at or before it
// and the table index 0..9999 of the distance from it.
inline void splitCoordinate(double c, int64_t& pixel, int32_t& k) {
  // Anything beyond a 32-bit pixel number lies outside every array; the
  // program's Long conversion overflows there. NaN fails the test too.
  if (!(std::fabs(c) < 2147483647.0)) platform::raiseFault(platform::kFaultOverflow);
  // Example: c = 3.25 gives m = 32500, q = 3, r = 2500, so pixel 3 and entry 2500. c = -0.25 gives
  // m = -2500, q = 0 by truncation and r = -2500, which the step below corrects to pixel -1 and
  // entry 7500.
  const double m = GEORoundHalfEven(c * 10000.0);
  // Whole part by truncation, then the remainder brought into 0..9999; every
  // step is exact in double (|m| < 2^45), so no division is needed.
  int64_t q = static_cast<int64_t>(m * 1e-4);
  double r = m - static_cast<double>(q) * 10000.0;
  if (r < 0) {
    --q;
    r += 10000.0;
  } else if (r >= 10000.0) {
    ++q;
    r -= 10000.0;
  }
  pixel = q;
  // r is whole because m was rounded, so the cast gives 0..9999.
  k = static_cast<int32_t>(r);
}

// The 4 x 4 neighbourhood of (ix, iy) must lie inside the array.
template <class Array>
void checkNeighbourhood(const Array& a, int64_t ix, int64_t iy) {
  // The window is columns ix-1..ix+2 and rows iy-1..iy+2; an empty array fails before its bounds
  // are read.
  if (a.empty() || ix - 1 < a.xlo() || ix + 2 > a.xhi() || iy - 1 < a.ylo() || iy + 2 > a.yhi())
    platform::raiseFault(platform::kFaultSubscript);
}

// The weights of one table entry side by side.
struct Weights {
  double q, r, s, t;
};
// Entries 0..9999 of the global tables, interleaved so that one look-up reads
// one cache line instead of four; refreshed with every rebuild below.
std::vector<Weights> packedWeights;

void ensureTables(int32_t& Mode) {
  // Mode 0 in the global never equals a caller's mode, so the first call always builds. Later
  // calls rebuild only for a different mode or an empty packed copy.
  if (GEOLagrangeMode != 0 && Mode == GEOLagrangeMode && !packedWeights.empty()) return;
  platform::StatusSink& status = HFS().Text2();
  status.setText("Berechnen der Lagrange-Koeffizienten ...");
  // A local copy is needed because SubGeoSplineCoeff takes n by reference and may clamp it.
  int32_t n = GEOLagrangeSteps;
  SubGeoSplineCoeff(n, Mode, GEOLagrangeQ, GEOLagrangeR, GEOLagrangeS, GEOLagrangeT);
  packedWeights.resize(GEOLagrangeSteps);
  for (int32_t k = 0; k < GEOLagrangeSteps; ++k) {
    // The lists start at -2n, so entry k sits at storage index k + 2n; with n = 10000, entry 0 is
    // v[20000].
    const size_t i = static_cast<size_t>(k + 2 * GEOLagrangeSteps);
    packedWeights[static_cast<size_t>(k)] = {GEOLagrangeQ.v[i], GEOLagrangeR.v[i], GEOLagrangeS.v[i],
                                             GEOLagrangeT.v[i]};
  }
  // SubGeoSplineCoeff has clamped Mode, so the global holds 1..4, and the caller's variable
  // matches it on the next call.
  GEOLagrangeMode = Mode;
  status.setText("Berechnen der Lagrange-Koeffizienten ... fertig.");
}

inline const Weights& weightsAt(int32_t k) { return packedWeights[static_cast<size_t>(k)]; }

}  // namespace

void SubGeoSplineCoeff(int32_t& n, int32_t& Mode, QRLList<double>& Q, QRLList<double>& R, QRLList<double>& S,
                       QRLList<double>& T) {
  if (n < 2) n = 2;
  if (n > 10000) n = 10000;
  if (Mode < 1) Mode = 1;
  if (Mode > 4) Mode = 4;
  // Each list gets 5n + 1 entries.
  Q.redim(-2 * n, 3 * n);
  R.redim(-2 * n, 3 * n);
  S.redim(-2 * n, 3 * n);
  T.redim(-2 * n, 3 * n);

  // The support points sit at abscissae a, 1, 2 and b. w starts at -1 and climbs 2n steps of 1/n
  // to reach entry 0, so entry 0 lies at abscissa 1 and the table distance equals w - 1.
  double a = 0, b = 3;
  const double eps = 1.0 / 100000000.0;
  if (Mode == 4) {
    a = 1 - eps;
    b = 2 + eps;
  }
  // These are the Lagrange basis denominators, so lq is 1 at w = a and 0 at 1, 2 and b; the others
  // follow the same pattern.
  const double dq = (a - 2) * (a - 1) * (a - b);
  const double d1 = (1 - a) * (1 - 2) * (1 - b);
  const double d2 = (2 - a) * (2 - 1) * (2 - b);
  const double dt = (b - a) * (b - 1) * (b - 2);
  const double half = eps / 2;

  const double h = 1.0 / n;
  double w = -1.0;
  // The running abscissa stays the program's; the last entry is 3n even when
  // the accumulation has not yet passed 4.0001 there.
  for (int32_t k = -2 * n; k <= 3 * n && w <= 4.0001; ++k, w += h) {
    const size_t i = static_cast<size_t>(k + 2 * n);
    double q = 0, r = 0, s = 0, t = 0;
    switch (Mode) {
      case 1:
        // Nearest neighbour switches from X(0) to X(1) at half a pixel.
        if (w >= 1.5) s = 1;
        else r = 1;
        break;
      case 2:
        // Example: w = 1.25, a distance of 0.25, gives r = 0.75 and s = 0.25.
        r = 2 - w;
        s = w - 1;
        break;
      default: {
        const double lq = (w - 2) * (w - 1) * (w - b) / dq;
        const double l1 = (w - b) * (w - 2) * (w - a) / d1;
        const double l2 = (w - b) * (w - 1) * (w - a) / d2;
        const double lt = (w - 2) * (w - 1) * (w - a) / dt;
        if (Mode == 3) {
          q = lq, r = l1, s = l2, t = lt;
        } else {
          // The four weights still sum to lq + l1 + l2 + lt, which is 1, because the half * lq and
          // half * lt terms cancel in pairs.
          q = half * lq;
          r = lq + l1 - half * lt;
          s = l2 + lt - half * lq;
          t = half * lt;
        }
      }
    }
    Q.v[i] = q;
    R.v[i] = r;
    S.v[i] = s;
    T.v[i] = t;
  }
}

void GEOPrepareTables(int32_t& Mode) { ensureTables(Mode); }

void GEOInterpolateTabulated(const ImageMatrix& Image, int64_t Bands, float* Out, const GEOPosition& Pos) {
  int64_t ix = 0, iy = 0;
  int32_t kx = 0, ky = 0;
  splitCoordinate(Pos.x + 0.0003, ix, kx);
  splitCoordinate(Pos.y - 0.0002, iy, ky);
  checkNeighbourhood(Image, ix, iy);

  const Weights wx = weightsAt(kx), wy = weightsAt(ky);
  // In that case sum[0] and sum[3] stay unset and are never read.
  const bool inner = GEOLagrangeMode <= 2;  // the outer weights are all 0
  // This is the offset of column ix-1 within a row, so rows[d][c] is column ix-1+c.
  const int64_t col = ix - 1 - Image.xlo();
  const int64_t stride = Image.nx();
  for (int64_t band = 1; band <= Bands; ++band) {
    const float* top = Image.row(iy - 1, band) + col;
    // Rows iy-1..iy+2 lie stride floats apart, so rows[1][1] is pixel (ix, iy).
    const float* rows[4] = {top, top + stride, top + 2 * stride, top + 3 * stride};
    const float centre = rows[1][1];
    if (centre == kInterpEmpty) {
      // All Bands outputs are overwritten, including bands written in earlier rounds, and the
      // remaining bands are not read.
      for (int64_t e = 0; e < Bands; ++e) Out[e] = kInterpEmpty;
      return;
    }
    double sum[4];
    for (int d = inner ? 1 : 0; d < (inner ? 3 : 4); ++d) {
      float v[4];
      // Each empty neighbour is replaced by the centre value of the same band before weighting.
      for (int c = 0; c < 4; ++c) v[c] = rows[d][c] == kInterpEmpty ? centre : rows[d][c];
      if (inner) sum[d] = wx.r * v[1] + wx.s * v[2];
      else sum[d] = wx.q * v[0] + wx.r * v[1] + wx.s * v[2] + wx.t * v[3];
    }
    const double value =
        inner ? wy.r * sum[1] + wy.s * sum[2] : wy.q * sum[0] + wy.r * sum[1] + wy.s * sum[2] + wy.t * sum[3];
    Out[band - 1] = static_cast<float>(value);
  }
}

void SUBGeoInterpolate(const ImageMatrix& Image, int32_t Store, QRLList<float>& Result, double Option,
                       const GEOPosition& Pos, int32_t& Mode) {
  // An empty image gives no bands, and a smaller upper bound of Result limits the output.
  int64_t bands = Image.empty() ? 0 : Image.bhi();
  if (Result.ubound() < bands) bands = Result.ubound();
  ensureTables(Mode);
  if (bands >= 1 && !Result.has(1)) platform::raiseFault(platform::kFaultSubscript);
  float* out = bands >= 1 ? &Result.v[static_cast<size_t>(1 - Result.lbound)] : nullptr;
  // A negative count is passed as 0 bands; the position is still split and the neighbourhood still
  // checked.
  GEOInterpolateTabulated(Image, bands < 0 ? 0 : bands, out, Pos);
}

void SUBGeoInterpolateLarge(const ByteMatrix& Image, int32_t Store, QRLList<float>& Result, double Option,
                            const GEOPosition& Pos, int32_t& Mode) {
  const int64_t bands = Image.empty() ? 0 : Image.bhi();
  ensureTables(Mode);

  int64_t ix = 0, iy = 0;
  int32_t kx = 0, ky = 0;
  splitCoordinate(Pos.x, ix, kx);
  splitCoordinate(Pos.y, iy, ky);
  // The neighbourhood is checked before the band test, so a bad position faults even for an image
  // without bands.
  checkNeighbourhood(Image, ix, iy);
  if (bands < 1) return;
  // The band count is not cut to Result's bounds here; both Result(1) and Result(bands) must
  // exist.
  if (!Result.has(1) || !Result.has(bands)) platform::raiseFault(platform::kFaultSubscript);
  float* out = &Result.v[static_cast<size_t>(1 - Result.lbound)];

  const Weights wx = weightsAt(kx), wy = weightsAt(ky);
  const bool inner = GEOLagrangeMode <= 2;
  const int64_t col = ix - 1 - Image.xlo();
  for (int64_t band = 1; band <= bands; ++band) {
    const uint8_t* rows[4];
    for (int d = 0; d < 4; ++d) rows[d] = Image.row(iy - 1 + d, band) + col;
    double sum[4];
    for (int d = inner ? 1 : 0; d < (inner ? 3 : 4); ++d) {
      const float v0 = rows[d][0], v1 = rows[d][1], v2 = rows[d][2], v3 = rows[d][3];
      if (inner) sum[d] = wx.r * v1 + wx.s * v2;
      else sum[d] = wx.q * v0 + wx.r * v1 + wx.s * v2 + wx.t * v3;
    }
    const double value =
        inner ? wy.r * sum[1] + wy.s * sum[2] : wy.q * sum[0] + wy.r * sum[1] + wy.s * sum[2] + wy.t * sum[3];
    out[band - 1] = static_cast<float>(value);
  }
}

void GEOInterpolationReset() {
  GEOLagrangeMode = 0;
  GEOMaxOuterPixels = 1000;
}

void GEOInterpolateForRaster(const ImageMatrix& Image, int32_t Store, QRLList<float>& Result, double x, double y,
                             int32_t& Mode) {
  // Option is passed as 0.
  SUBGeoInterpolate(Image, Store, Result, 0, GEOPosition{x, y}, Mode);
}
