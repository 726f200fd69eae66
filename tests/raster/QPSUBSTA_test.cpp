// Image statistics: the three passes, their texts, faults and aborts, the
// extremes of one band, and the results against numpy on random stores.
#include "raster/QPSUBSTA.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/fault.h"
#include "platform/headless/headless.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;

// The main window double with a progress bar that keeps every position.
class Services : public HFHeadless {
 public:
  // Returns a recording sink, so the tests can read every bar value written and the largest one.
  platform::ProgressSink& ProgressBar1() override { return bar; }
  platform::headless::RecordingProgressSink bar;
};

// HFInstall routes texts to services.text2 and progress to services.bar for every test in this
// fixture.
class Statistics : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    HFInstall(&services);
  }
  // Store 0: X x Y one band from a list of values, row 1 first, margin -1.
  void image(int64_t X, int64_t Y, const std::vector<float>& v) {
    // v is row-major with row 1 first; the margin outside 1..X by 1..Y holds -1.
    makeStore(0, X, Y, 1, [&](int64_t x, int64_t y, int64_t) {
      if (x < 1 || x > X || y < 1 || y > Y) return -1.0f;
      return v[static_cast<size_t>((y - 1) * X + (x - 1))];
    });
  }
  void levels(double black, double white) {
    // Levels are stored in fixed point times 10000, so levels(255, 0) stores 2550000 and 0.
    RMHeader[0].RadBLev = static_cast<int64_t>(black * 10000);
    RMHeader[0].RadWLev = static_cast<int64_t>(white * 10000);
  }
  // The step is passed by reference and may come back clamped.
  void run(int32_t step = 1) { SUBStaImageStatistics(RMMat[0], 0, step); }
  Services services;
};

TEST_F(Statistics, SmallImageGivesEveryResult) {
  image(2, 2, {0.5f, 1.5f, 2.5f, 3.5f});
  run();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(STAPixelCount, 4);
  EXPECT_EQ(STASum, 8);
  EXPECT_EQ(STAMean, 2);
  EXPECT_EQ(STAMinimum, 0.5);
  EXPECT_EQ(STAMaximum, 3.5);
  // Halves go to the even neighbour.
  EXPECT_EQ(STAHistogram(0), 1);
  EXPECT_EQ(STAHistogram(1), 0);
  EXPECT_EQ(STAHistogram(2), 2);
  EXPECT_EQ(STAHistogram(3), 0);
  EXPECT_EQ(STAHistogram(4), 1);
  // Sigma comes from the rounded values: (4 + 0 + 0 + 4) / 3.
  EXPECT_DOUBLE_EQ(STASigma, std::sqrt(8.0 / 3.0));
  // 1% and 5% of 4 pixels is below the count of 1 in bin 0, so both points are 0; counted from the
  // top, both 95 and 99 stop at 4.
  EXPECT_EQ(STAPoint1, 0);
  EXPECT_EQ(STAPoint5, 0);
  EXPECT_EQ(STAPoint95, 4);
  EXPECT_EQ(STAPoint99, 4);
  // Bin 2 holds 1.5 and 2.5, the only bin with two pixels.
  EXPECT_EQ(STAMode, 2);
  EXPECT_EQ(STAModeCount, 2);
  EXPECT_EQ(STAZeroCount, 0);
}

TEST_F(Statistics, TextsAndProgress) {
  image(2, 2, {1, 2, 3, 4});
  int32_t step = 2;
  // The step goes in by variable, so the second text can report the value actually used.
  SUBStaImageStatistics(RMMat[0], 0, step);
  const std::vector<std::string> expected = {
      "Bildstatistik #1 -- Summen- und Extremwertpaß", "Bildstatistik 2/3 -- Histogramm mit Schrittweite 2",
      "Bildstatistik 3/3 -- Histogramm-Auswertung ...", "Bildstatistik: Fertiggerechnet"};
  // Four titles, each refreshed once: pass 1, pass 2/3 with its step, pass 3/3, and the finished
  // text.
  EXPECT_EQ(services.text2.log, expected);
  EXPECT_EQ(services.text2.refreshes, 4);
  // The bar steps from 1 to 5 and then drops to 0 at the end, with a maximum of 5.
  EXPECT_EQ(services.bar.values, (std::vector<double>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(services.bar.max(), 5);
}

TEST_F(Statistics, StepWidthIsClampedInTheCallersVariable) {
  image(2, 2, {1, 2, 3, 4});
  // The step is clamped to 1..16 and written back: 0 and -7 become 1, while 17 and 1000 become 16.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {5, 5}, {16, 16}, {17, 16}, {1000, 16}};
  for (auto [in, out] : cases) {
    int32_t s = in;
    SUBStaImageStatistics(RMMat[0], 0, s);
    EXPECT_EQ(s, out) << in;
    // The third-last text is the pass-2 title, which must name the clamped step.
    EXPECT_EQ(services.text2.log.at(services.text2.log.size() - 3),
              "Bildstatistik 2/3 -- Histogramm mit Schrittweite " + std::to_string(out));
  }
  // Called without the step argument, the run uses step 1.
  SUBStaImageStatistics(RMMat[0], 0);
  EXPECT_EQ(services.text2.log.at(services.text2.log.size() - 3), "Bildstatistik 2/3 -- Histogramm mit Schrittweite 1");
}

TEST_F(Statistics, EmptyAndFilledPixels) {
  // -9999 counts as empty: the plain minimum is still -9999, the filled minimum is 5, and the mean
  // over all four is (-19998 + 10) / 4 = -4997.
  image(2, 2, {-9999, 5, 5, -9999});
  run();
  EXPECT_EQ(STAMinimum, -9999);
  EXPECT_EQ(STAMaximum, 5);
  EXPECT_EQ(STAMinimumFilled, 5);
  EXPECT_EQ(STAEmptyCount, 2);
  EXPECT_EQ(STAFilledCount, 2);
  EXPECT_EQ(STASumFilled, 10);
  EXPECT_EQ(STAMean, -4997);
}

TEST_F(Statistics, LevelClassesAndZeros) {
  image(3, 2, {0, 255, 255.5f, -0.5f, 0, 100});
  // With black at 255 and white at 0, class 1 holds 0..255 inclusive, class 0 holds values below
  // it and class 2 values above it.
  levels(255, 0);
  run();
  EXPECT_EQ(STALevelCounts[0], 1);  // -0.5
  EXPECT_EQ(STALevelCounts[1], 4);  // 0, 255, 0, 100
  EXPECT_EQ(STALevelCounts[2], 1);  // 255.5
  EXPECT_EQ(STAZeroCount, 2);
}

TEST_F(Statistics, BinsOfOutsideAndRoundedValues) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    int32_t bin;
  } cases[] = {{300000, 220000}, {-300000, -220000}, {2.51f, 3}, {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-0.4f, 0}};
  for (const Case& c : cases) {
    image(1, 1, {c.v});
    run();
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(STAHistogram(c.bin), 1) << c.v;
    EXPECT_EQ(STAMode, c.bin) << c.v;
  }
  // Infinities land in the end bins (the sigma then fails, below).
  image(2, 1, {inf, -inf});
  run();
  EXPECT_EQ(STAHistogram(220000), 1);
  EXPECT_EQ(STAHistogram(-220000), 1);
}

TEST_F(Statistics, StepReadsEverySthRowAndColumn) {
  // Rows and columns 1 and 3 hold 7, the others 1000.
  std::vector<float> v(16);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 4; ++x) v[static_cast<size_t>((y - 1) * 4 + x - 1)] = (x % 2 && y % 2) ? 7.0f : 1000.0f;
  image(4, 4, v);
  run(2);
  // Step 2 reads rows and columns 1 and 3, which all hold 7, and weights each of the 4 samples by
  // 2 * 2 = 4, giving 16.
  EXPECT_EQ(STAHistogram(7), 16);
  EXPECT_EQ(STAHistogram(1000), 0);
  // The mean still uses every pixel: (28 + 12000) / 16 = 751.75.
  const double mean = (4 * 7.0 + 12 * 1000.0) / 16;
  EXPECT_EQ(STAMean, mean);
  // Sigma uses only the sampled values: 4 samples, each weighted 4, of (7 - mean)^2, divided by n
  // - 1 = 15.
  EXPECT_DOUBLE_EQ(STASigma, std::sqrt(4 * 4 * (7 - mean) * (7 - mean) / 15));
}

// 3 and 7 both occur twice, and the lower grey value 3 becomes the mode.
TEST_F(Statistics, EqualFrequenciesTakeTheLowestGreyValue) {
  image(4, 1, {7, 3, 7, 3});
  run();
  EXPECT_EQ(STAMode, 3);
  EXPECT_EQ(STAModeCount, 2);
}

TEST_F(Statistics, ExtremesKeepTheFirstOfEqualValues) {
  // Two zeros of different sign in different lanes of the column-parallel
  // sweep: the extreme is the one that came first, as in pixel order.
  struct Case {
    float first, second, rest;
  } cases[] = {{-0.0f, 0.0f, 5}, {0.0f, -0.0f, 5}, {-0.0f, 0.0f, -5}, {0.0f, -0.0f, -5}};
  for (const Case& c : cases) {
    std::vector<float> v(21, c.rest);
    v[3] = c.first;
    v[13] = c.second;
    image(21, 1, v);
    run();
    const double extreme = c.rest > 0 ? STAMinimum : STAMaximum;
    EXPECT_EQ(extreme, 0);
    // -0.0 and 0.0 compare equal, so only signbit shows which of the two was kept.
    EXPECT_EQ(std::signbit(extreme), std::signbit(c.first)) << c.first << " " << c.rest;
    if (c.rest > 0) {
      EXPECT_EQ(std::signbit(STAMinimumFilled), std::signbit(c.first));
    }
  }
}

// Both searches take a pointer to bin 0 of the 440001 bins for -220000..220000; with no hit they
// return one step past the far end, -220001 from the top and 220001 from the bottom.
TEST_F(Statistics, SearchesWithoutAHitStopBeyondTheEnd) {
  std::vector<double> bins(440001, 0.0);
  const double* bin0 = bins.data() + 220000;
  EXPECT_EQ(substa::pointFromTop(bin0, 0), -220001);
  EXPECT_EQ(substa::pointFromBottom(bin0, 0), 220001);
  bins[220000 + 5] = 1;
  // A single count in bin 5 passes limit 0.5 from either side; with limit 1 the count is not
  // strictly greater, so there is no hit.
  EXPECT_EQ(substa::pointFromTop(bin0, 0.5), 5);
  EXPECT_EQ(substa::pointFromBottom(bin0, 0.5), 5);
  EXPECT_EQ(substa::pointFromTop(bin0, 1), -220001);  // strict comparison
}

// The pixel rounds to 3 and the mean is 3.25, so d = 0.0625 and sigma = 0.25, with no division by
// n - 1 = 0.
TEST_F(Statistics, OnePixelSigmaIsTheRootOfD) {
  image(1, 1, {3.25f});
  run();
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_DOUBLE_EQ(STASigma, 0.25);
}

// A NaN, or an infinity that makes the mean infinite, records code 86 with kFaultOverflow; sigma
// and point 1 keep their preset -1 because the later passes do not run.
TEST_F(Statistics, FaultsAreRecorded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> v;
    int number;
  } cases[] = {
      {"NaN pixel", {1, nan, 3, 4}, platform::kFaultOverflow},
      {"infinite mean", {1, inf, 3, 4}, platform::kFaultOverflow},
  };
  for (const Case& c : cases) {
    image(2, 2, c.v);
    STASigma = -1;
    STAPoint1 = -1;
    run();
    EXPECT_EQ(FIXErrCode, 86) << c.what;
    EXPECT_EQ(FIXErrNumber, c.number) << c.what;
    EXPECT_EQ(STASigma, -1) << c.what;
    EXPECT_EQ(STAPoint1, -1) << c.what;
    // Reset so the next case's check cannot be satisfied by the previous case's code.
    FIXErrCode = 0;
  }
  // In the test generation the fault passes to the caller.
  image(2, 2, {1, nan, 3, 4});
  // In the test generation the overflow leaves as platform::RuntimeFault instead of being
  // recorded.
  GLBTestGeneration = -1;
  EXPECT_THROW(run(), platform::RuntimeFault);
}

TEST_F(Statistics, HeaderLargerThanTheArrayIsAnIndexFault) {
  // Header sizes larger than the 3 x 3 array and its margin are recorded as code 86 with
  // kFaultSubscript.
  const std::pair<int32_t, int32_t> sizes[] = {{40, 3}, {3, 40}, {100000, 100000}};
  for (auto [X, Y] : sizes) {
    image(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    RMHeader[0].ImgXXXX.lo = X;
    RMHeader[0].ImgYYYY.lo = Y;
    run();
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);
    FIXErrCode = 0;
  }
  // The rows read before the fault are counted: the margin holds 16 more columns.
  image(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Row 1 reads columns 1..19 (3 + 16) before column 20 faults, so 19 pixels are counted.
  RMHeader[0].ImgXXXX.lo = 25;
  run();
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(STAPixelCount, 19);
}

TEST_F(Statistics, AbortKeepsThePassesDone) {
  std::vector<float> v(50 * 50, 2.0f);
  image(50, 50, v);
  // The first poll that acts is row 20 of pass 1.
  STAMean = -5;
  STASigma = -5;
  // The first poll, at row 20 of pass 1, aborts: 20 rows of 50 give 1000 pixels, and mean and
  // sigma keep their preset -5.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  run();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(STAPixelCount, 50 * 20);
  EXPECT_EQ(STAMean, -5);
  EXPECT_EQ(STASigma, -5);
  // Pass 2 (rows 20 and 40 poll in pass 1, row 20 first in pass 2).
  FIXErrCode = 0;
  // The third poll is row 20 of pass 2: pass 1 has finished and set the mean to 2, sigma stays -5,
  // and bin 2 holds 20 rows.
  h->onDoEvents(3, [] { FIXAbortSignal = -1; });
  run();
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(STAMean, 2);
  EXPECT_EQ(STASigma, -5);
  EXPECT_EQ(STAHistogram(2), 50 * 20);
}

TEST_F(Statistics, MinMaxOfTheLastBand) {
  // Pixels are b * 100 + x * 10 + y and only the last band is read: minimum 311 at (1, 1), maximum
  // 332 at (3, 2).
  makeStore(0, 3, 2, 3, [](int64_t x, int64_t y, int64_t b) { return static_cast<float>(b * 100 + x * 10 + y); });
  float mn = 0, mx = 0;
  SUBStaMinMax(RMMat[0], 0, mn, mx, 0);
  EXPECT_EQ(mn, 311);
  EXPECT_EQ(mx, 332);
  EXPECT_EQ(services.text2.log, std::vector<std::string>{"Bildstatistik - Minimum/Maximum"});
  EXPECT_EQ(services.text2.refreshes, 1);

  image(2, 2, {-9999, -9999, -9999, -9999});
  // With -1, -9999 pixels are skipped; when none remain, minimum and maximum stay at 1E+38 and
  // -1E+38.
  SUBStaMinMax(RMMat[0], 0, mn, mx, -1);
  EXPECT_EQ(mn, 1E+38f);
  EXPECT_EQ(mx, -1E+38f);
  // With 0, -9999 is counted like any other value.
  SUBStaMinMax(RMMat[0], 0, mn, mx, 0);
  EXPECT_EQ(mn, -9999);
  EXPECT_EQ(mx, -9999);
}

TEST_F(Statistics, MinMaxProgressTitles) {
  image(30, 25, std::vector<float>(750, 1.0f));
  float mn = 0, mx = 0;
  // Over 25 rows the last title names address 20; the -1 variant also names the excluded value.
  SUBStaMinMax(RMMat[0], 0, mn, mx, -1);
  EXPECT_EQ(services.text2.log.back(), "Bildstatistik - Minimum/Maximum (ohne -9999): Adresse 20");
  SUBStaMinMax(RMMat[0], 0, mn, mx, 0);
  EXPECT_EQ(services.text2.log.back(), "Bildstatistik - Minimum/Maximum: Adresse 20");
  // No fault trap: an index fault passes to the caller.
  RMHeader[0].ImgYYYY.lo = 1000;
  EXPECT_THROW(SUBStaMinMax(RMMat[0], 0, mn, mx, 0), platform::RuntimeFault);
}

// ---- against numpy ----------------------------------------------------------------------------------

const char* kNumpy = R"PY(
import sys, numpy as np
X, Y, s = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
v = np.fromfile(sys.argv[1], dtype=np.float32).reshape(Y, X)
n = X * Y
total = np.cumsum(v.astype(np.float64))[-1]
mean = total / n
w = v[::s, ::s]
k = np.rint(np.clip(w, -220000, 220000)).astype(np.int64)
hist = np.bincount((k + 220000).ravel(), minlength=440001).astype(np.float64) * s * s
d = np.cumsum(((k.astype(np.float64) - mean) ** 2).ravel())[-1] * s * s
sigma = np.sqrt(d / (n - 1))
up = np.cumsum(hist)
down = np.cumsum(hist[::-1])
def first(c, limit):
    i = np.nonzero(c > limit)[0]
    return int(i[0])
p1 = first(up, n / 100) - 220000
p5 = first(up, n * 5 / 100) - 220000
p95 = 220000 - first(down, n * 5 / 100)
p99 = 220000 - first(down, n / 100)
mode = int(np.argmax(hist)) - 220000
with open(sys.argv[5], "w") as o:
    o.write("%r %r %r %r %d %d %d %d %d %r\n" % (total, mean, float(v.min()), float(v.max()), p1, p5, p95, p99, mode, sigma))
    for g in np.nonzero(hist)[0]:
        o.write("%d %r\n" % (g - 220000, hist[g]))
)PY";

// On 301 x 203, pixels where (7x + y) is divisible by 97 are -9999, and those where (x + 3y) is
// divisible by 89 are exact halves, so empty pixels and half rounding both occur.
TEST_F(Statistics, AgreesWithNumpy) {
  for (int32_t step : {1, 3}) {
    const int64_t X = 301, Y = 203;
    std::vector<float> v(static_cast<size_t>(X * Y));
    for (int64_t y = 1; y <= Y; ++y)
      for (int64_t x = 1; x <= X; ++x) {
        float f = noise(x, y, 1) * 37.5f;
        if ((x * 7 + y) % 97 == 0) f = -9999.0f;
        // Rounding to an integer and adding 0.5 gives an exact half in float.
        if ((x + y * 3) % 89 == 0) f = std::nearbyint(f) + 0.5f;  // exact halves
        v[static_cast<size_t>((y - 1) * X + x - 1)] = f;
      }
    image(X, Y, v);
    {
      std::ofstream o("substa_in.raw", std::ios::binary);
      o.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
    }
    ASSERT_TRUE(rastertest::runPython("substa_ref.py", kNumpy,
                                      "substa_in.raw " + std::to_string(X) + " " + std::to_string(Y) + " " +
                                          std::to_string(step) + " substa_out.txt"));
    int32_t s = step;
    SUBStaImageStatistics(RMMat[0], 0, s);
    ASSERT_EQ(FIXErrCode, 0);
    std::ifstream in("substa_out.txt");
    double total, mean, mn, mx, sigma;
    int p1, p5, p95, p99, mode;
    in >> total >> mean >> mn >> mx >> p1 >> p5 >> p95 >> p99 >> mode >> sigma;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(STASum, total) << step;  // a sequential sum, bit for bit
    EXPECT_EQ(STAMean, mean);
    EXPECT_EQ(STAMinimum, mn);
    EXPECT_EQ(STAMaximum, mx);
    EXPECT_EQ(STAPoint1, p1);
    EXPECT_EQ(STAPoint5, p5);
    EXPECT_EQ(STAPoint95, p95);
    EXPECT_EQ(STAPoint99, p99);
    EXPECT_EQ(STAMode, mode);
    EXPECT_DOUBLE_EQ(STASigma, sigma);
    // The remaining lines list each nonzero bin with its count; each must match, and equal totals
    // over all bins show that no other bin was filled.
    std::map<int32_t, double> ref;
    int32_t g;
    double c;
    while (in >> g >> c) ref[g] = c;
    double sum = 0;
    for (const auto& [bin, count] : ref) {
      EXPECT_EQ(STAHistogram(bin), count) << bin;
      sum += count;
    }
    double ours = 0;
    for (double b : STAHistogram.bins) ours += b;
    EXPECT_EQ(ours, sum);
  }
}

// Sigma from the rounded values without the histogram's clamp: models far
// beyond +-220000 get numpy's sigma of the rounded values (the divisor n - 1,
// the deviations of every s-th row and column counted s * s times); models
// inside the range keep the sigma of the clamped values, which is the same.
const char* kNumpySigma = R"PY(
import sys, numpy as np
X, Y, s = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
v = np.fromfile(sys.argv[1], dtype=np.float32).reshape(Y, X)
n = X * Y
mean = np.cumsum(v.astype(np.float64))[-1] / n
k = np.rint(v[::s, ::s].astype(np.float64))
# Sequential sums, in the pixel order of the statistics.
sigma = np.sqrt(np.cumsum(((k - mean) ** 2).ravel())[-1] * s * s / (n - 1))
clamped = np.sqrt(np.cumsum(((np.clip(k, -220000, 220000) - mean) ** 2).ravel())[-1] * s * s / (n - 1))
with open(sys.argv[5], "w") as o:
    o.write("%r %r %r\n" % (sigma, clamped, float(np.std(np.rint(v.astype(np.float64)), ddof=1))))
)PY";

// Models far beyond +-220000 are clamped by the histogram, but their sigma must come from the
// unclamped rounded values.
TEST_F(Statistics, SigmaOfModelsBeyondTheHistogramRange) {
  struct Case {
    double base;
    bool inside;  // the model lies inside +-220000
  } cases[] = {{1000, true}, {-219000, true}, {-1.078e7, false}, {5e6, false}, {3.3e5, false}};
  const int64_t X = 157, Y = 91;
  for (const Case& c : cases) {
    for (int32_t step : {1, 5}) {
      SCOPED_TRACE(std::to_string(c.base) + " step " + std::to_string(step));
      // Heights base .. base + 1000; around 5E+6 the floats are halves apart,
      // so exact halves meet the rounding there.
      std::vector<float> v(static_cast<size_t>(X * Y));
      for (int64_t y = 1; y <= Y; ++y)
        for (int64_t x = 1; x <= X; ++x)
          v[static_cast<size_t>((y - 1) * X + x - 1)] = static_cast<float>(c.base + (noise(x, y, 2) + 100.0) * 5.0);
      image(X, Y, v);
      {
        std::ofstream o("sigma_in.raw", std::ios::binary);
        o.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
      }
      ASSERT_TRUE(rastertest::runPython("sigma_ref.py", kNumpySigma,
                                        "sigma_in.raw " + std::to_string(X) + " " + std::to_string(Y) + " " +
                                            std::to_string(step) + " sigma_out.txt"));
      int32_t s = step;
      SUBStaImageStatistics(RMMat[0], 0, s);
      ASSERT_EQ(FIXErrCode, 0);
      std::ifstream in("sigma_out.txt");
      double sigma = 0, clamped = 0, stdRounded = 0;
      in >> sigma >> clamped >> stdRounded;
      ASSERT_TRUE(in.good());
      // A relative tolerance, since heights reach 1E+7.
      EXPECT_NEAR(STASigma, sigma, 1e-6 * sigma);
      EXPECT_GT(STASigma, 250);  // a spread of 1000
      EXPECT_LT(STASigma, 330);
      if (step == 1) {
        // With step 1 every pixel is sampled, so numpy's std of the rounded image with ddof 1 must
        // agree.
        EXPECT_NEAR(STASigma, stdRounded, 1e-6 * stdRounded);
      }
      if (c.inside) {
        // Inside the range the clamp changes nothing, so the two sigmas agree to double precision.
        EXPECT_DOUBLE_EQ(STASigma, clamped);
      }
      // The histogram keeps its range: everything beyond it is in an end bin.
      double all = 0;
      for (double b : STAHistogram.bins) all += b;
      if (!c.inside) {
        // An outside model puts every pixel into one end bin, chosen by the sign of base.
        EXPECT_EQ(STAHistogram(c.base < 0 ? -220000 : 220000), all);
      }
    }
  }
}

}  // namespace
