// QPSUBSTA: the extremes of one band and the three-pass statistics of band 1.
//
// The sums are sequential double sums in row order, as the results must be
// reproducible bit for bit; everything else in the row loops is branch-free
// counting, so the loops run at the speed of the two addition chains.
#include "raster/QPSUBSTA.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS.h"
#include "platform/fault.h"
#include "raster/RasterFrame.h"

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
inline int32_t roundEven(float v) {
  constexpr float kMagic = 12582912.0f;  // 1.5 * 2^23
  return static_cast<int32_t>((v + kMagic) - kMagic);
}

// Pass 1 over one row (n pixels): the running sums and extremes are updated
// in place, the counts of this row are returned.
struct RowCounts {
  int64_t empty = 0, zero = 0, mid = 0, high = 0;
};

RowCounts sumsAndExtremes(const float* p, int64_t n, float lower, float upper, double& sum, double& sumFilled,
                          double& maximum, float& maximumSingle, double& minimum, double& minimumFilled) {
  constexpr float kEmpty = raster::kEmpty;
  RowCounts c;
  double s = sum, sf = sumFilled, mn = minimum, mnf = minimumFilled;
  float mx = maximumSingle;
  double mxd = maximum;
  for (int64_t i = 0; i < n; ++i) {
    const float v = p[i];
    const double d = v;
    s += d;
    if (v > mx) {
      mx = v;
      mxd = d;
    }
    if (d < mn) mn = d;
    const bool empty = v == kEmpty;
    // Adding -0.0 changes no sum, not even the sign of a zero one.
    sf += empty ? -0.0 : d;
    if (!empty && d < mnf) mnf = d;
    c.empty += empty;
    c.zero += v == 0.0f;
    c.high += v > upper;
    c.mid += (v <= upper) & (v >= lower);
  }
  sum = s;
  sumFilled = sf;
  minimum = mn;
  minimumFilled = mnf;
  maximum = mxd;
  maximumSingle = mx;
  return c;
}

// Pass 2 over the examined pixels of one row: every s-th pixel of n.
void histogramRow(const float* p, int64_t n, int64_t s, double* bin0, double mean, double& D) {
  double d2 = D;
  for (int64_t i = 0; i < n; i += s) {
    float v = p[i];
    // The conversion to a whole number is checked: NaN has none.
    if (v != v) platform::raiseFault(platform::kFaultOverflow);
    v = v < kBinLo ? kBinLo : v;
    v = v > kBinHi ? kBinHi : v;
    const int32_t k = roundEven(v);
    bin0[k] += 1.0;
    const double d = static_cast<double>(k) - mean;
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
    const RowCounts c = sumsAndExtremes(p, n, lower, upper, STASum, STASumFilled, STAMaximum, maxSingle,
                                        STAMinimum, STAMinimumFilled);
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
