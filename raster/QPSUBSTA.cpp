// QPSUBSTA: the extremes of one band and the three-pass statistics of band 1.
//
// The sums are sequential double sums in row order, as the results must be
// reproducible bit for bit; everything else in the row loops is branch-free
// counting, so the loops run at the speed of the two addition chains.
#include "raster/QPSUBSTA.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/fault.h"
#include "raster/RasterFrame.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr float kBinLo = static_cast<float>(STAHistogramBins::lo);
constexpr float kBinHi = static_cast<float>(STAHistogramBins::hi);
constexpr size_t kBinCount = static_cast<size_t>(STAHistogramBins::hi - STAHistogramBins::lo + 1);

// Row y of band b from column 1 on: the pointer and how many of the columns
// 1..X the array holds. A row or band outside the array is the index fault.
const float* rowFromColumn1(const ImageMatrix& m, int64_t y, int64_t b, int64_t X, int64_t& n) {
  if (y < m.ylo() || y > m.yhi() || b < m.blo() || b > m.bhi() || m.xlo() > 1)
    platform::raiseFault(platform::kFaultSubscript);
  n = std::max<int64_t>(0, std::min<int64_t>(X, m.xhi()));
  return m.row(y, b) + (1 - m.xlo());
}

// The columns the array did not hold: the index fault after those it did.
inline void requireColumns(int64_t n, int64_t X) {
  if (n < X) platform::raiseFault(platform::kFaultSubscript);
}
// The same for the columns 1, 1 + s, ... up to X of the histogram pass.
inline void requireExamined(int64_t n, int64_t X, int64_t s) {
  const int64_t next = n < 1 ? 1 : 1 + s * ((n - 1) / s + 1);
  if (next <= X) platform::raiseFault(platform::kFaultSubscript);
}

// Nearest whole number of a value within +-2^22, halves to the even
// neighbour under the default rounding mode (no library call per pixel).
inline int32_t staRoundEven(float v) {
  constexpr float kMagic = 12582912.0f;  // 1.5 * 2^23
  return static_cast<int32_t>((v + kMagic) - kMagic);
}

// Pass 1 over one row, in two sweeps: the extremes and counts column-parallel
// (four pixels side by side), then the two sums in strict pixel order.
typedef float staVf4 __attribute__((vector_size(16)));
typedef int32_t staVi4 __attribute__((vector_size(16)));

inline staVf4 load4(const float* p) {
  staVf4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline staVf4 splat4(float f) { return staVf4{f, f, f, f}; }

struct RowScan {
  float minimum, maximum, minimumFilled;  // +-infinity when the row has none
  int64_t empty = 0, zero = 0, mid = 0, high = 0;
};

RowScan scanRow(const float* p, int64_t n, float lower, float upper) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const staVf4 empty = splat4(raster::kEmpty), lo = splat4(lower), up = splat4(upper), zero = splat4(0.0f);
  // A NaN never replaces a lane's extreme: its comparisons are false.
  staVf4 mn = splat4(kInf), mx = splat4(-kInf), mnf = splat4(kInf);
  staVi4 ce{}, cz{}, cm{}, ch{};
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const staVf4 v = load4(p + i);
    mn = v < mn ? v : mn;
    mx = v > mx ? v : mx;
    const staVi4 e = v == empty;
    mnf = ((v < mnf) & ~e) != 0 ? v : mnf;
    ce -= e;
    cz -= v == zero;
    ch -= v > up;
    cm -= (v <= up) & (v >= lo);
  }
  RowScan r;
  r.minimum = kInf;
  r.maximum = -kInf;
  r.minimumFilled = kInf;
  for (int k = 0; k < 4; ++k) {
    r.minimum = std::min(r.minimum, mn[k]);
    r.maximum = std::max(r.maximum, mx[k]);
    r.minimumFilled = std::min(r.minimumFilled, mnf[k]);
    r.empty += ce[k];
    r.zero += cz[k];
    r.mid += cm[k];
    r.high += ch[k];
  }
  for (; i < n; ++i) {
    const float v = p[i];
    if (v < r.minimum) r.minimum = v;
    if (v > r.maximum) r.maximum = v;
    const bool e = v == raster::kEmpty;
    if (v < r.minimumFilled && !e) r.minimumFilled = v;
    r.empty += e;
    r.zero += v == 0.0f;
    r.high += v > upper;
    r.mid += (v <= upper) & (v >= lower);
  }
  return r;
}

// The first value of the row equal to v: v itself, but a zero with the sign
// of the first zero in the row.
float firstEqual(const float* p, int64_t n, float v) {
  if (v != 0.0f) return v;
  for (int64_t i = 0; i < n; ++i)
    if (p[i] == 0.0f) return p[i];
  return v;
}

void sumRow(const float* p, int64_t n, double& sum, double& sumFilled) {
  double s = sum, sf = sumFilled;
  for (int64_t i = 0; i < n; ++i) {
    const double d = p[i];
    s += d;
    // Adding -0.0 changes no sum, not even the sign of a zero one.
    sf += p[i] == raster::kEmpty ? -0.0 : d;
  }
  sum = s;
  sumFilled = sf;
}

// The nearest whole number of any float, halves to the even neighbour, in
// double precision: below 2^23 in magnitude the magic constant rounds exactly
// (no library call per pixel); from 2^23 on every float is whole already.
inline double staRoundWhole(float v) {
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  const double d = v;
  return std::fabs(d) < 8388608.0 ? (d + kMagic) - kMagic : d;
}

// Pass 2 over the examined pixels of one row: every s-th pixel of n. The bin
// is the rounded value clamped to the histogram's range; the squared
// deviation takes the rounded value unclamped, so that a model beyond the
// histogram's range still gets its true sigma (inside the range both agree).
void histogramRow(const float* p, int64_t n, int64_t s, double* bin0, double mean, double& D) {
  double d2 = D;
  for (int64_t i = 0; i < n; i += s) {
    const float v = p[i];
    // The conversion to a whole number is checked: NaN has none.
    if (v != v) platform::raiseFault(platform::kFaultOverflow);
    float c = v < kBinLo ? kBinLo : v;
    c = c > kBinHi ? kBinHi : c;
    bin0[staRoundEven(c)] += 1.0;
    const double d = staRoundWhole(v) - mean;
    d2 += d * d;
  }
  D = d2;
}

void setProgressRows(int64_t Y) { HFS().ProgressBar1().setMax(static_cast<double>(Y + 20) / 20.0); }

int64_t headerX(int32_t store) { return RMHeader[store].ImgXXXX.lo; }
int64_t headerY(int32_t store) { return RMHeader[store].ImgYYYY.lo; }

void statistics(const ImageMatrix& m, int32_t store, int32_t s) {
  raster::requireStore(store);
  raster::requireArray(m);
  platform::ProgressSink& bar = HFS().ProgressBar1();
  const int64_t X = headerX(store), Y = headerY(store);
  const float bl = static_cast<float>(fixCur(RMHeader[store].RadBLev));
  const float wl = static_cast<float>(fixCur(RMHeader[store].RadWLev));
  const float lower = std::min(bl, wl), upper = std::max(bl, wl);

  STAMaximum = -1E+38;
  STAMinimum = 1E+38;
  STAMinimumFilled = 1E+38;
  STAPixelCount = STASum = STASumFilled = STAEmptyCount = STAFilledCount = 0;
  STALevelCounts = {0, 0, 0};
  STAZeroCount = 0;

  // ---- pass 1: every pixel -------------------------------------------------------
  setProgressRows(Y);
  raster::status("Bildstatistik #1 -- Summen- und Extremwertpaß");
  float maxSingle = static_cast<float>(STAMaximum);
  for (int64_t y = 1; y <= Y; ++y) {
    int64_t n = 0;
    const float* p = rowFromColumn1(m, y, 1, X, n);
    const RowScan c = scanRow(p, n, lower, upper);
    sumRow(p, n, STASum, STASumFilled);
    // The strict comparisons of the pixel order: a row's extreme replaces the
    // running one only when it lies beyond it (the maximum compared in single
    // precision), and then as it stood first in the row.
    if (c.maximum > maxSingle) {
      maxSingle = firstEqual(p, n, c.maximum);
      STAMaximum = maxSingle;
    }
    if (static_cast<double>(c.minimum) < STAMinimum) STAMinimum = firstEqual(p, n, c.minimum);
    if (static_cast<double>(c.minimumFilled) < STAMinimumFilled)
      STAMinimumFilled = firstEqual(p, n, c.minimumFilled);
    const auto dn = static_cast<double>(n);
    STAPixelCount += dn;
    STAEmptyCount += static_cast<double>(c.empty);
    STAFilledCount += static_cast<double>(n - c.empty);
    STAZeroCount += static_cast<double>(c.zero);
    STALevelCounts[0] += static_cast<double>(n - c.mid - c.high);
    STALevelCounts[1] += static_cast<double>(c.mid);
    STALevelCounts[2] += static_cast<double>(c.high);
    requireColumns(n, X);
    if (DIPBasProgress(static_cast<int32_t>(y), "Bildstatistik 1/3 -- Summen- und Extremwerte") == -1) return;
  }
  // No pixel at all: 0 / 0, which the program's arithmetic refuses.
  if (STAPixelCount == 0) platform::raiseFault(platform::kFaultOverflow);
  STAMean = STASum / STAPixelCount;

  // ---- pass 2: histogram of every s-th row and column ---------------------------------
  STAHistogram.bins.assign(kBinCount, 0.0);
  double* bin0 = STAHistogram.bins.data() - STAHistogramBins::lo;
  setProgressRows(Y);
  const std::string title2 = "Bildstatistik 2/3 -- Histogramm mit Schrittweite " + std::to_string(s);
  raster::status(title2);
  double D = 0;
  for (int64_t y = 1; y <= Y; y += s) {
    int64_t n = 0;
    const float* p = rowFromColumn1(m, y, 1, X, n);
    histogramRow(p, n, s, bin0, STAMean, D);
    requireExamined(n, X, s);
    if (DIPBasProgress(static_cast<int32_t>(y), title2) == -1) return;
  }
  const double area = static_cast<double>(s) * static_cast<double>(s);
  for (double& b : STAHistogram.bins) b *= area;
  D *= area;
  const double sigma = STAPixelCount > 1 ? std::sqrt(D / (STAPixelCount - 1)) : std::sqrt(D);
  if (!std::isfinite(sigma)) platform::raiseFault(platform::kFaultOverflow);
  STASigma = sigma;

  // ---- pass 3: evaluation ---------------------------------------------------------------
  raster::status("Bildstatistik 3/3 -- Histogramm-Auswertung ...");
  bar.setMax(5);
  bar.setValue(1);
  STAPoint99 = substa::pointFromTop(bin0, STAPixelCount / 100);
  bar.setValue(2);
  STAPoint95 = substa::pointFromTop(bin0, STAPixelCount * 5 / 100);
  bar.setValue(3);
  STAPoint5 = substa::pointFromBottom(bin0, STAPixelCount * 5 / 100);
  bar.setValue(4);
  STAPoint1 = substa::pointFromBottom(bin0, STAPixelCount / 100);
  bar.setValue(5);
  STAModeCount = 0;
  for (int32_t g = STAHistogramBins::lo; g <= STAHistogramBins::hi; ++g) {
    if (bin0[g] > STAModeCount) {
      STAModeCount = bin0[g];
      STAMode = g;
    }
  }
  bar.setValue(0);
  raster::status("Bildstatistik: Fertiggerechnet");
}

}  // namespace

namespace substa {

double pointFromTop(const double* bin0, double limit) {
  double run = 0;
  for (int32_t g = STAHistogramBins::hi; g >= STAHistogramBins::lo; --g) {
    run += bin0[g];
    if (run > limit) return g;
  }
  return STAHistogramBins::lo - 1;
}
double pointFromBottom(const double* bin0, double limit) {
  double run = 0;
  for (int32_t g = STAHistogramBins::lo; g <= STAHistogramBins::hi; ++g) {
    run += bin0[g];
    if (run > limit) return g;
  }
  return STAHistogramBins::hi + 1;
}

}  // namespace substa

void SUBStaMinMax(const ImageMatrix& m, int32_t store, float& minimum, float& maximum, int16_t skipEmpty) {
  raster::requireStore(store);
  raster::requireArray(m);
  minimum = 1E+38f;
  maximum = -1E+38f;
  const int64_t X = headerX(store), Y = headerY(store);
  setProgressRows(Y);
  raster::status("Bildstatistik - Minimum/Maximum");
  const bool skip = skipEmpty != 0;
  const char* title = skip ? "Bildstatistik - Minimum/Maximum (ohne -9999)" : "Bildstatistik - Minimum/Maximum";
  const int64_t band = m.bhi();
  float mn = minimum, mx = maximum;
  for (int64_t y = 1; y <= Y; ++y) {
    int64_t n = 0;
    const float* p = rowFromColumn1(m, y, band, X, n);
    for (int64_t i = 0; i < n; ++i) {
      const float v = p[i];
      if (skip && v == raster::kEmpty) continue;
      if (v < mn) mn = v;
      if (v > mx) mx = v;
    }
    minimum = mn;
    maximum = mx;
    requireColumns(n, X);
    if (DIPBasProgress(static_cast<int32_t>(y), title) == -1) return;
  }
}

void SUBStaImageStatistics(const ImageMatrix& m, int32_t store, int32_t& stepWidth) {
  stepWidth = std::clamp<int32_t>(stepWidth, 1, 16);
  const int32_t s = stepWidth;
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] { statistics(m, store, s); });
}

void SUBStaImageStatistics(const ImageMatrix& m, int32_t store) {
  int32_t s = 1;
  SUBStaImageStatistics(m, store, s);
}
