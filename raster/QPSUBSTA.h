// QPSUBSTA: grey-value statistics of an image store.
//
// SUBStaMinMax finds the extremes of one band. SUBStaImageStatistics measures
// band 1 in three passes (sums and extremes over every pixel; a histogram of
// whole grey values over every s-th row and column; its evaluation into
// percent points and the most frequent value) and leaves the results in the
// STA... variables below, which its callers (the statistics window, the
// morphometry, the batch runner, the colour norm) read afterwards.
//
// Both loop over columns 1..ImgXXXX and rows 1..ImgYYYY of the store's header,
// not over the array's bounds; a header larger than the array is the index
// fault 9 at the first pixel outside it (nothing is read out of range).
// Neither changes pixels or headers.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "fixlib/ImageMatrix.h"

// ---- results, kept until the next SUBStaImageStatistics ---------------------------
inline double STAPixelCount = 0;     // pixels examined in pass 1 (X * Y)
inline double STASum = 0;            // sum of all values, -9999 included
inline double STAMean = 0;           // STASum / STAPixelCount
inline double STAMinimum = 0;        // extremes, -9999 included
inline double STAMaximum = 0;
inline double STASumFilled = 0;      // sum and minimum of the values other than -9999
inline double STAMinimumFilled = 0;
inline double STAFilledCount = 0;    // values other than -9999
inline double STAEmptyCount = 0;     // values exactly -9999
inline double STAZeroCount = 0;      // values exactly 0
// [0] below the lower level, [1] from the lower to the upper level, [2] above
// the upper level; the levels are the header's black and white level in single
// precision, the smaller one the lower.
inline std::array<double, 3> STALevelCounts{};
inline double STASigma = 0;          // standard deviation of the rounded values
inline double STAPoint99 = 0;        // percent points of the histogram
inline double STAPoint95 = 0;
inline double STAPoint5 = 0;
inline double STAPoint1 = 0;
inline double STAMode = 0;           // most frequent whole grey value
inline double STAModeCount = 0;      // ... and its frequency

// Frequencies per whole grey value -220000..220000; the two end bins also
// collect every value beyond them. Empty until the first histogram pass; an
// empty histogram reads as all 0.
struct STAHistogramBins {
  static constexpr int32_t lo = -220000;
  static constexpr int32_t hi = 220000;
  std::vector<double> bins;
  double operator()(int32_t g) const { return bins.empty() ? 0.0 : bins[static_cast<size_t>(g - lo)]; }
  double& at(int32_t g) { return bins[static_cast<size_t>(g - lo)]; }
};
inline STAHistogramBins STAHistogram;

// Extremes of the array's last band (its upper band bound) over the header's
// X x Y pixels, strict comparisons, starting from 1E+38 / -1E+38; with
// skipEmpty (-1) the value -9999 is passed over. An operator abort ends with
// the extremes found so far. No fault trap: a fault passes to the caller.
void SUBStaMinMax(const ImageMatrix& m, int32_t store, float& minimum, float& maximum, int16_t skipEmpty);

// The full statistics of band 1. The step width is clamped in place to 1..16
// (the caller's variable keeps the clamped value); without one it is 1.
// Faults are recorded (FIXErrCode 86, the fault's number and description)
// while GLBTestGeneration is 0. An abort keeps the results of the passes done
// so far and the partial sums of the running one.
void SUBStaImageStatistics(const ImageMatrix& m, int32_t store, int32_t& stepWidth);
void SUBStaImageStatistics(const ImageMatrix& m, int32_t store);

namespace substa {
// The percent-point searches of the evaluation over bins -220000..220000
// (bin0 points at bin 0): from the top, the first bin at which the running sum
// exceeds the limit, else -220001; from the bottom likewise, else 220001.
double pointFromTop(const double* bin0, double limit);
double pointFromBottom(const double* bin0, double limit);
}  // namespace substa
