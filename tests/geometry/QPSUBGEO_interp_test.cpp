// Sub-pixel interpolation: the weight tables, both interpolators, their faults
// and the raster hook.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "raster/QPSUBRES.h"

namespace {

// Tests sub-pixel interpolation. SubGeoSplineCoeff fills four weight lists q, r, s, t over indices
// -2n..3n, one weight for each of four neighbours. SUBGeoInterpolate applies them to float images
// after shifting the position by (+0.0003, -0.0002), and it rebuilds the tables only when the mode
// cached in GEOLagrangeMode changes. SUBGeoInterpolateLarge reads byte images without that shift
// or any clamping. Positions that cannot be read raise platform::RuntimeFault, and
// geometryBindCommands exposes the interpolator through RESGeoInterpolateHook. Tables bundles the
// lists one SubGeoSplineCoeff call fills.
struct Tables {
  QRLList<double> q, r, s, t;
};
// n and mode are copies here, so the caller never sees the clamping SubGeoSplineCoeff applies to
// its arguments.
Tables tables(int32_t n, int32_t mode) {
  Tables w;
  SubGeoSplineCoeff(n, mode, w.q, w.r, w.s, w.t);
  return w;
}

TEST(SubGeoSplineCoeff, ClampsStepsAndModeInTheCallersVariablesAndGivesFiveNPlusOneEntries) {
  struct Case {
    int32_t n, mode, n2, mode2;
  } cases[] = {{1, 0, 2, 1}, {20000, 9, 10000, 4}, {100, 2, 100, 2}, {-5, -3, 2, 1}};
  for (const Case& c : cases) {
    int32_t n = c.n, mode = c.mode;
    Tables w;
    SubGeoSplineCoeff(n, mode, w.q, w.r, w.s, w.t);
    EXPECT_EQ(n, c.n2);
    EXPECT_EQ(mode, c.mode2);
    for (const QRLList<double>* a : {&w.q, &w.r, &w.s, &w.t}) {
      EXPECT_EQ(a->lbound, -2 * c.n2);
      EXPECT_EQ(a->ubound(), 3 * c.n2);
    }
  }
}

TEST(SubGeoSplineCoeff, NearestNeighbourSwitchesWhereTheAccumulatedAbscissaPassesOneAndAHalf) {
  struct Case {
    int32_t n, firstS;
  } cases[] = {{10000, 5001}, {1000, 501}, {2, 1}, {4, 2}, {10, 5}, {100, 50}};
  for (const Case& c : cases) {
    const Tables w = tables(c.n, 1);
    int32_t first = -1;
    for (int32_t k = 0; k <= c.n && first < 0; ++k)
      if (w.s(k) == 1) first = k;
    EXPECT_EQ(first, c.firstS) << "n = " << c.n;
    EXPECT_EQ(w.r(first - 1), 1);
    EXPECT_EQ(w.q(first), 0);
    EXPECT_EQ(w.t(first), 0);
  }
}

TEST(SubGeoSplineCoeff, CubicWeightsAtOneFifth) {
  struct Case {
    int32_t mode;
    double q, r, s, t, tol;
  } cases[] = {{3, -0.048, 0.864, 0.216, -0.032, 1e-9}, {4, -0.064, 0.912, 0.168, -0.016, 1e-8}};
  for (const Case& c : cases) {
    const Tables w = tables(10000, c.mode);
    EXPECT_NEAR(w.q(2000), c.q, c.tol);
    EXPECT_NEAR(w.r(2000), c.r, c.tol);
    EXPECT_NEAR(w.s(2000), c.s, c.tol);
    EXPECT_NEAR(w.t(2000), c.t, c.tol);
  }
}

TEST(SubGeoSplineCoeff, WeightsSumToOneAndFollowTheClosedForms) {
  const int32_t n = 10000;
  for (int32_t mode = 1; mode <= 4; ++mode) {
    const Tables w = tables(n, mode);
    for (int32_t k = -2 * n; k <= 3 * n; ++k) {
      const double sum = w.q(k) + w.r(k) + w.s(k) + w.t(k);
      // Only indices 0..n cover a fraction inside the cell, so the closed forms are checked there,
      // while the sum of 1 is checked over the whole list.
      const bool inner = k >= 0 && k <= n;
      // Mode 4's outer nodes lie 1e-8 from the inner ones: its basis values
      // reach 1e9 towards the ends, and their cancellation costs a few units
      // of the last place there (1e-6 at the end entries, 2e-6 before them).
      const bool end = k == -2 * n || k == 3 * n;
      const double tol = inner ? 1e-8 : (mode == 4 && !end ? 2e-6 : 1e-6);
      ASSERT_NEAR(sum, 1.0, tol) << "mode " << mode << " k " << k;
      if (!inner) continue;
      const double i = k / double(n);
      // Mode 2 is linear between r and s, mode 3 uses the cubic Lagrange weights on nodes -1, 0, 1
      // and 2, and mode 4 uses the four cubic polynomials below.
      if (mode == 2) {
        ASSERT_NEAR(w.r(k), 1 - i, 1e-9);
        ASSERT_NEAR(w.s(k), i, 1e-9);
      }
      if (mode == 3) {
        ASSERT_NEAR(w.q(k), -i * (i - 1) * (i - 2) / 6, 1e-9);
        ASSERT_NEAR(w.t(k), (i + 1) * i * (i - 1) / 6, 1e-9);
      }
      if (mode == 4) {
        ASSERT_NEAR(w.q(k), (-i * i * i + 2 * i * i - i) / 2, 1e-7);
        ASSERT_NEAR(w.r(k), (3 * i * i * i - 5 * i * i + 2) / 2, 1e-7);
        ASSERT_NEAR(w.s(k), (-3 * i * i * i + 4 * i * i + i) / 2, 1e-7);
        ASSERT_NEAR(w.t(k), (i * i * i - i * i) / 2, 1e-7);
      }
    }
    // Both cubic modes reproduce the pixels: at fraction 0 all the weight sits on r, at fraction 1
    // all of it on s.
    if (mode >= 3) {
      EXPECT_NEAR(w.r(0), 1, 1e-9);
      EXPECT_NEAR(w.s(n), 1, 1e-9);
    }
  }
}

class Interp : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Mode 0 forces the first interpolation to rebuild the tables and log its two texts.
    GEOLagrangeMode = 0;
  }
  void TearDown() override { HFInstall(nullptr); }
  // A 20 x 10 image of `bands` bands: v = 10 x + 100 y + 1000 band.
  static ImageMatrix image(int bands = 2) {
    ImageMatrix m;
    m.redimImage(20, 10, bands);
    for (int64_t b = 1; b <= bands; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = float(10 * x + 100 * y + 1000 * b);
    return m;
  }
  std::vector<float> at(const ImageMatrix& m, double x, double y, int32_t mode, int n = 2) {
    // Bands run 1..n and start at 7, so a band that is never written keeps 7.
    QRLList<float> r(1, n, 7.0f);
    SUBGeoInterpolate(m, 0, r, 0, GEOPosition{x, y}, mode);
    return r.v;
  }
  int faultOf(const ImageMatrix& m, double x, double y, int32_t mode = 2) {
    // Returns the fault number, or 0 when the call returns normally.
    try {
      at(m, x, y, mode);
    } catch (const platform::RuntimeFault& f) {
      return f.number;
    }
    return 0;
  }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(Interp, TablesAreRebuiltOnlyOnAModeChangeAndTheModeIsClampedInTheCallersVariable) {
  const ImageMatrix m = image();
  int32_t mode = 0;
  QRLList<float> r(1, 2);
  // Mode 0 is raised to 1 in the caller's variable, and the rebuild logs its start and finish.
  SUBGeoInterpolate(m, 0, r, 0, GEOPosition{5, 5}, mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(GEOLagrangeMode, 1);
  const std::vector<std::string> texts = {"Berechnen der Lagrange-Koeffizienten ...",
                                          "Berechnen der Lagrange-Koeffizienten ... fertig."};
  EXPECT_EQ(hf.text2.log, texts);
  SUBGeoInterpolate(m, 0, r, 0, GEOPosition{6, 5}, mode);
  EXPECT_EQ(hf.text2.log.size(), 2u);
  // A changed mode rebuilds the tables: 7 is lowered to 4 and logs two more texts, while the
  // repeat call above logged nothing.
  mode = 7;
  SUBGeoInterpolate(m, 0, r, 0, GEOPosition{6, 5}, mode);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(GEOLagrangeMode, 4);
  EXPECT_EQ(hf.text2.log.size(), 4u);
}

TEST_F(Interp, NearestNeighbourSwitchesOnTheShiftedGrid) {
  const ImageMatrix m = image(1);
  struct Case {
    double x, y;
    int64_t col, row;
  } cases[] = {{12.4997, 5, 12, 5},    {12.4998, 5, 13, 5},  {5, 3.5002, 5, 3}, {5, 3.5003, 5, 4},
               {5.99996 - 0.0003, 5, 6, 5}, {7, 7, 7, 7}, {-12.2, -12.7, -12, -13}};
  for (const Case& c : cases) {
    const float v = at(m, c.x, c.y, 1, 1)[0];
    EXPECT_EQ(v, m.at(c.col, c.row, 1)) << c.x << ", " << c.y;
  }
}

TEST_F(Interp, InterpolatingModesSampleTheShiftedPositionRoundedToSingle) {
  const ImageMatrix m = image(2);
  // A linear image: every mode but nearest neighbour reproduces it at the
  // shifted position (x + 0.0003, y - 0.0002).
  for (int32_t mode = 2; mode <= 4; ++mode) {
    for (const auto& p : {std::pair{5.0, 5.0}, std::pair{3.2517, 7.86}, std::pair{-12.5, 11.99}}) {
      const std::vector<float> v = at(m, p.first, p.second, mode);
      for (int b = 1; b <= 2; ++b) {
        // The tables have 10000 steps per pixel, so the shifted position is rounded to 1e-4 before
        // comparing.
        const double x = std::nearbyint((p.first + 0.0003) * 1e4) / 1e4;
        const double y = std::nearbyint((p.second - 0.0002) * 1e4) / 1e4;
        EXPECT_NEAR(v[size_t(b - 1)], 10 * x + 100 * y + 1000 * b, 1e-3) << "mode " << mode;
      }
    }
  }
  // Row sums in double, one rounding to single at the end.
  ImageMatrix s;
  s.redimImage(8, 8, 1);
  for (int64_t y = s.ylo(); y <= s.yhi(); ++y)
    for (int64_t x = s.xlo(); x <= s.xhi(); ++x) s.at(x, y, 1) = float(std::sin(0.7 * x) * 1e3 + std::cos(1.3 * y));
  const Tables w = tables(10000, 3);
  const double x = 3.37, y = 4.81;
  // kx and ky index the tables by the fraction past pixel 3 and pixel 4: x = 3.37 shifts to
  // 3.3703, giving 33703 - 30000 = 3703, and y = 4.81 shifts to 4.8098, giving 8098.
  const int kx = int(std::nearbyint((x + 0.0003) * 10000)) - 30000, ky = int(std::nearbyint((y - 0.0002) * 10000)) - 40000;
  double rows[4];
  // Columns 2..5 and rows 3..6 surround pixel (3, 4); each row is weighted by the kx weights, then
  // the four row sums by the ky weights.
  for (int d = 0; d < 4; ++d) {
    const int64_t yy = 3 + d;
    rows[d] = w.q(kx) * s.at(2, yy, 1) + w.r(kx) * s.at(3, yy, 1) + w.s(kx) * s.at(4, yy, 1) + w.t(kx) * s.at(5, yy, 1);
  }
  const float want = float(w.q(ky) * rows[0] + w.r(ky) * rows[1] + w.s(ky) * rows[2] + w.t(ky) * rows[3]);
  // Exact equality checks that the interpolator sums in the same order and precision.
  EXPECT_EQ(at(s, x, y, 3, 1)[0], want);
}

TEST_F(Interp, EmptyCentreEmptiesEveryBandAndEmptyNeighboursTakeTheCentre) {
  ImageMatrix m = image(3);
  m.at(5, 5, 2) = -9999;
  // At (5.2, 5.2) the centre pixel is (5, 5), and its empty value in band 2 empties all three
  // bands.
  EXPECT_EQ(at(m, 5.2, 5.2, 2, 3), (std::vector<float>{-9999, -9999, -9999}));
  // An empty neighbour of the centre (6, 5) in band 1 counts as the centre.
  ImageMatrix n = image(1);
  n.at(7, 5, 1) = -9999;
  const float c = n.at(6, 5, 1);
  // Filling the gap with the centre value by hand must give identical results in every
  // interpolating mode.
  ImageMatrix filled = n;
  filled.at(7, 5, 1) = c;
  for (int32_t mode = 2; mode <= 4; ++mode)
    EXPECT_EQ(at(n, 6.6, 5.3, mode, 1)[0], at(filled, 6.6, 5.3, mode, 1)[0]) << mode;
}

TEST_F(Interp, ResultBoundsDecideTheBandsWritten) {
  const ImageMatrix m = image(2);
  // The bands written are limited by both the result's bounds and the image's band count; surplus
  // entries keep 7.
  EXPECT_EQ(at(m, 4, 4, 1, 1), (std::vector<float>{m.at(4, 4, 1)}));
  EXPECT_EQ(at(m, 4, 4, 1, 4), (std::vector<float>{m.at(4, 4, 1), m.at(4, 4, 2), 7, 7}));
}

TEST_F(Interp, PositionsThatCannotBeReadAreRunTimeFaults) {
  const ImageMatrix m = image(1);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y;
    int fault;
  } cases[] = {{std::nan(""), 5, 6}, {5, inf, 6},   {-inf, 5, 6},     {3e9, 5, 6},     {5, -3e9, 6},
               {-14.5, 5, 9},        {5, -14.2, 9}, {35.2, 5, 9},     {5, 25.5, 9},    {-13.9997, 5, 0},
               {34.9, 24.9, 0},      {1e6, 5, 9},   {-2.5e5, 5, 9}};
  for (const Case& c : cases) EXPECT_EQ(faultOf(m, c.x, c.y), c.fault) << c.x << ", " << c.y;
  // An empty array has no neighbourhood at all.
  EXPECT_EQ(faultOf(ImageMatrix{}, 1, 1), 9);
}

TEST_F(Interp, LargeImagesReadBytesWithoutShiftEmptyTestOrClamp) {
  ByteMatrix b;
  b.redim(-15, 26, -15, 26, 1, 2, 0);
  for (int64_t y = b.ylo(); y <= b.yhi(); ++y)
    for (int64_t x = b.xlo(); x <= b.xhi(); ++x) {
      // Values jump from 0 to 255 after x = 5, so cubic samples near the jump overshoot.
      b.at(x, y, 1) = x <= 5 ? 0 : 255;  // a step for the overshoot
      b.at(x, y, 2) = uint8_t(x + 2 * y + 50);
    }
  QRLList<float> r(1, 2);
  int32_t mode = 2;
  SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{7, 6}, mode);
  EXPECT_EQ(r(2), float(7 + 12 + 50));  // no shift: the pixel itself
  // Band 2 is linear, so bilinear interpolation at (7.25, 6.5) gives 7.25 + 2 · 6.5 + 50.
  SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{7.25, 6.5}, mode);
  EXPECT_FLOAT_EQ(r(2), 7.25f + 13 + 50);
  mode = 3;
  SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{5.5, 6}, mode);
  // Halfway across the jump, mode 3 gives the mean 127.5.
  EXPECT_NEAR(r(1), 127.5, 1e-3);
  SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{4.5, 6}, mode);
  EXPECT_LT(r(1), 0.0f);  // overshoot below 0 is kept
  SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{6.5, 6}, mode);
  EXPECT_GT(r(1), 255.0f);
  // The result must hold every band.
  QRLList<float> one(1, 1);
  EXPECT_THROW(SUBGeoInterpolateLarge(b, 0, one, 0, GEOPosition{7, 6}, mode), platform::RuntimeFault);
  // x = -15 is the array's lower bound, so its neighbourhood reaches outside and faults too.
  EXPECT_THROW(SUBGeoInterpolateLarge(b, 0, r, 0, GEOPosition{-15, 6}, mode), platform::RuntimeFault);
}

TEST_F(Interp, GeometryBindConnectsTheRasterHookAndTheStartStep) {
  geometryBindCommands();
  ASSERT_NE(RESGeoInterpolateHook, nullptr);
  const ImageMatrix m = image(2);
  QRLList<float> r(1, 2);
  int32_t mode = 9;
  // The hook takes x and y separately and clamps mode 9 to 4 in the caller's variable; its result
  // must equal SUBGeoInterpolate's at the same position.
  RESGeoInterpolateHook(m, 31, r, 6.3, 4.7, mode);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(r.v, at(m, 6.3, 4.7, 4));
  GEOLagrangeMode = 4;
  GEOMaxOuterPixels = 5;
  // The reset drops the cached mode, so the next call rebuilds the tables, and it restores
  // GEOMaxOuterPixels to 1000.
  GEOInterpolationReset();
  EXPECT_EQ(GEOLagrangeMode, 0);
  EXPECT_EQ(GEOMaxOuterPixels, 1000);
  // Unbind the hook and the step so later tests in the same binary start unbound.
  RESGeoInterpolateHook = nullptr;
  DINIRegisterStep("MatZeros", nullptr);
}

}  // namespace
