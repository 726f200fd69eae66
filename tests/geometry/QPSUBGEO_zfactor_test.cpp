// Z-factorisation (area factors of a perspective, numpy as judge) and
// Z-translation (pseudo-perspective lifting by heights).
#include "geometry/QPSUBGEO_zfactor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGSV.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"
#include "tests/matlib/matlib_test_util.h"

namespace {

using platform::kIdOK;

// Every store these tests build uses this header, so a pixel index and its geo coordinate agree on
// both axes.
FIXHeader zfactorTHeader(int32_t X, int32_t Y, uint8_t B) {
  FIXHeader h;
  FIXHdrInit(h, X, Y, B, 8, "SINGLE");  // pixel size 1, south-west centre (1, 1)
  return h;
}

// Each test starts from empty, unoccupied stores, an empty point set, the default inversion and
// zero error codes. Status output and the log go to `hf`, so tests can check the final status text
// and every earlier log line.
class ZStores : public ::testing::Test {
 protected:
  void SetUp() override {
    // An assertion inside SetUp stops this test before any store is touched.
    ASSERT_TRUE(DINIInitGlobals());
    // TearDown installs nullptr again, so no later code writes into this fixture's `hf` after it
    // is destroyed.
    HFInstall(&hf);
    GLBTestGeneration = 0;
    OPTMatAriTyp = 1;
    // One test installs a failing inversion. It is cleared here and in TearDown, so the override
    // never reaches another test.
    GSVInversion = nullptr;
    FIXErrCode = 0;
    MATErrCode = 0;
    GEOInterpolationReset();
    // Shrinking every store and marking it free keeps matrices and occupancy from an earlier test
    // out of the results.
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[static_cast<size_t>(k)].shrink();
      RMOccupied[static_cast<size_t>(k)] = 0;
    }
    GEOResetPointSet();
  }
  void TearDown() override {
    HFInstall(nullptr);
    GSVInversion = nullptr;
    GEOPointCount = GEOBaseCount = 0;
  }
  // The loops cover the matrix's whole index range, margin included (a 200 x 200 store spans x
  // from -15 to 216), and bands run from 1.
  template <class F>
  static void store(int k, int32_t X, int32_t Y, uint8_t B, F f) {
    RMHeader[static_cast<size_t>(k)] = zfactorTHeader(X, Y, B);
    RMOccupied[static_cast<size_t>(k)] = -1;
    ImageMatrix& m = RMMat[static_cast<size_t>(k)];
    m.redimImage(X, Y, B);
    for (int64_t b = 1; b <= B; ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, b) = f(x, y, b);
  }
  // Row n goes into GEOPointSet row n, columns 2..5, and both counts are set to the number of
  // rows. Four rows therefore give four control and four base points, which is what the command
  // needs.
  static void pairs(const std::vector<std::vector<double>>& rows) {
    int32_t i = 0;
    for (const auto& r : rows) {
      ++i;
      for (int k = 0; k < 4; ++k) GEOPointSet(i, k + 2) = r[static_cast<size_t>(k)];
    }
    GEOPointCount = GEOBaseCount = i;
  }
  // Exact match against any log line, not only the status shown last.
  bool logged(const std::string& t) const {
    for (const std::string& s : hf.text2.log)
      if (s == t) return true;
    return false;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

// The four corners of a 200 x 200 image go to a quadrilateral that is not a parallelogram, so the
// perspective has nonzero w terms and the area factor changes across the image.
const std::vector<std::vector<double>> kPerspective = {
    {1, 1, 0, 0}, {200, 1, 300, 20}, {200, 200, 260, 240}, {1, 200, 30, 200}};

TEST_F(ZStores, AreaFactorsAgreeWithTheDeterminant) {
  store(4, 200, 200, 3, [](int64_t, int64_t, int64_t b) { return b == 1 ? 1.0f : 7.0f; });
  // The accumulator gets the source header, which gives it pixel size 1 for the solve.
  RMHeader[0] = RMHeader[4];
  pairs(kPerspective);
  // The same solve the command runs (same jitter, the accumulator's pixel size 1).
  MATMatrix P(4, 4), fwd, inv;
  // Columns 2..5 of the point set, the same columns `pairs` filled, make the 4 x 4 input of the
  // solve.
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) P(i, k) = GEOPointSet(i, k + 1);
  SUBGsvPerspective(P, fwd, inv, true);
  ASSERT_EQ(MATErrCode, 0);

  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix& t = RMMat[0];
  EXPECT_EQ(t.bhi(), 1);
  // The target has the source's extents with the 16-pixel margin: 1 - 16 = -15 and 200 + 16 = 216.
  // It has one band, although the source has three.
  EXPECT_EQ(t.xlo(), -15);
  EXPECT_EQ(t.yhi(), 216);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMHeader[0].RadMode, "MONO");
  EXPECT_EQ(RMHeader[0].ImgXXXX, RMHeader[4].ImgXXXX);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_TRUE(logged("Z-Faktorierung, Pass 1 (Differentiation)"));
  EXPECT_TRUE(logged("Z-Faktorierung, Pass 2 (Normierung)"));
  EXPECT_EQ(hf.text2.text(), "Z-Faktorierung: Fertig.");

  // The interior spans exactly 0..1.
  float lo = 2, hi = -1;
  {
    // Rows are written with y outer, which matches numpy's reshape(200, 200) with j as the row
    // index.
    std::ofstream out("zf_ours.txt", std::ios::trunc);
    out.precision(9);
    for (int64_t j = 1; j <= 200; ++j)
      for (int64_t i = 1; i <= 200; ++i) {
        lo = std::min(lo, t.at(i, j, 1));
        hi = std::max(hi, t.at(i, j, 1));
        out << t.at(i, j, 1) << "\n";
      }
  }
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);

  // numpy rebuilds the 3 x 3 projective matrix from fwd(1..8) with 1 in the corner. It takes |det|
  // / |w|^3 at each pixel centre (i + 0.5, j + 0.5), scales that to 0..1 and prints the largest
  // difference from our values.
  std::string prog = "import numpy as np\nc=[";
  for (int k = 1; k <= 8; ++k) prog += matlib_test::exact(fwd(k, 1)) + ",";
  prog +=
      "]\nD=abs(np.linalg.det(np.array([[c[0],c[1],c[2]],[c[3],c[4],c[5]],[c[6],c[7],1.0]])))\n"
      "j,i=np.mgrid[1:201,1:201].astype(float)\nx=i+0.5\ny=j+0.5\nw=c[6]*x+c[7]*y+1\nz=D/abs(w)**3\n"
      "z=(z-z.min())/(z.max()-z.min())\nours=np.loadtxt('zf_ours.txt').reshape(200,200)\n"
      "print(repr(float(np.abs(z-ours).max())))\n";
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  const judge::Verdict v = judge::python(prog);
  // The file is removed before the assertions, so a failed assertion does not leave it behind.
  std::remove("zf_ours.txt");
  ASSERT_TRUE(v.answered());
  EXPECT_LT(std::stod(v.out), 1e-3);
}

TEST_F(ZStores, RefusalsAndFailuresLeaveTheTarget) {
  store(4, 20, 20, 1, [](int64_t x, int64_t, int64_t) { return float(x); });
  store(0, 5, 5, 1, [](int64_t, int64_t, int64_t) { return 3.0f; });
  const ImageMatrix before = RMMat[0];
  const FIXHeader hbefore = RMHeader[0];
  // Five control points, three base points.
  pairs(kPerspective);
  // Five control points but only three base points is fewer than four usable pairs. The command
  // shows the box and leaves FIXErrCode at the preset 33.
  GEOPointCount = 5;
  GEOBaseCount = 3;
  FIXErrCode = 33;
  h->answerBox("Z-Faktorierung", kIdOK);
  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 33);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Es sind leider keine 4 gültigen Passpunktpaare vorhanden.\r\n\r\nDiese können per Passpunktdialog "
            "eingegeben oder aus einer Pas-Datei gelesen werden.");
  EXPECT_TRUE(RMMat[0].sameShape(before));
  EXPECT_EQ(RMHeader[0], hbefore);

  // A perspective that cannot be solved: the solver's code, target untouched.
  GEOPointCount = GEOBaseCount = 4;
  // The inversion returns a 1 x 1 zero matrix and sets MATErrCode 21. The command turns this into
  // its own 77 and resets MATErrCode to 0.
  GSVInversion = [](const MATMatrix&, MATMatrix& R, platform::StatusSink*, platform::ProgressSink*) {
    MatZeros(1, 1, R);
    MATErrCode = 21;
  };
  FIXErrCode = 0;
  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 77);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_TRUE(RMMat[0].sameShape(before));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 3.0f);
  EXPECT_EQ(RMHeader[0], hbefore);

  // A source whose corners lie 2^63 apart has no pixel size: the trapped
  // overflow ends the command, target untouched.
  GSVInversion = nullptr;
  // Each corner is 2^62 from zero, so the span is 2^63, which does not fit in int64_t. The
  // overflow is caught and ends the command with 86.
  RMHeader[4].GeoSWPY = -(int64_t{1} << 62);
  RMHeader[4].GeoNEPY = int64_t{1} << 62;
  FIXErrCode = 0;
  FIXErrNumber = 0;
  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_TRUE(RMMat[0].sameShape(before));
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 3.0f);
  EXPECT_EQ(RMHeader[0], hbefore);
}

TEST_F(ZStores, EqualAreasGiveZero) {
  // With no jitter the four pairs are an exact 2x scaling on both axes (1 to 2, 30 to 60, 20 to
  // 40). Every pixel then has the same area factor, and the test requires 0 everywhere for that
  // zero range.
  GLBJitter.fill(0.0);
  store(4, 30, 20, 1, [](int64_t, int64_t, int64_t) { return 5.0f; });
  pairs({{1, 1, 2, 2}, {30, 1, 60, 2}, {30, 20, 60, 40}, {1, 20, 2, 40}});
  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t j = RMMat[0].ylo(); j <= RMMat[0].yhi(); ++j)
    for (int64_t i = RMMat[0].xlo(); i <= RMMat[0].xhi(); ++i) ASSERT_EQ(RMMat[0].at(i, j, 1), 0.0f) << i << "," << j;
}

TEST_F(ZStores, AbortLeavesWith90) {
  store(4, 30, 20, 1, [](int64_t, int64_t, int64_t) { return 5.0f; });
  pairs(kPerspective);
  // The first event poll raises the abort, so the command ends with 90 before its final status.
  // The signal is reset afterwards so later tests are not aborted.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  SUBGeoZFactor(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_NE(hf.text2.text(), "Z-Faktorierung: Fertig.");
  FIXAbortSignal = 0;
}

// ---- Z-translation -------------------------------------------------------------

constexpr int32_t kX = 12, kY = 10;

// A linear ramp that gives each pixel its own value, for example (4, 5, band 1) = 504 and band 2 =
// 1008.
float zfactorTTone(int64_t x, int64_t y, int64_t b) { return float(x + 100 * y) * float(b); }

// Source store 4 is a 12 x 10 ramp with two bands, heights go in store 8, and the result goes in
// store 0.
class ZTranslate : public ZStores {
 protected:
  void SetUp() override {
    ZStores::SetUp();
    store(4, kX, kY, 2, zfactorTTone);
  }
  template <class F>
  void heights(F f, uint8_t bands = 1) {
    // The band index is ignored, so every band of the heights store gets the same value.
    store(8, kX, kY, bands, [&](int64_t x, int64_t y, int64_t) { return f(x, y); });
  }
  void run(double factor, int32_t method = 2) {
    SUBGeoZTranslate(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, factor, method);
  }
};

TEST_F(ZTranslate, FactorZeroAveragesFiveSubRows) {
  heights([](int64_t, int64_t) { return 50.0f; });
  // Factor 0 means no lift. Each row is the mean of five samples at y, y + 0.2 .. y + 0.8, which
  // on this ramp equals the value at y + 0.4: for x = 4, y = 5 that is 4 + 540 = 544.
  run(0);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix& t = RMMat[0];
  EXPECT_EQ(t.bhi(), 2);
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_TRUE(logged("Z-Translation"));
  EXPECT_EQ(hf.text2.text(), "Z-Translation: Fertig.");
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t x = 0; x <= kX + 1; ++x) {
      // Bilinear on a linear ramp: the mean of y .. y + 0.8 is the value at y + 0.4.
      for (int64_t y = 0; y <= kY; ++y)
        ASSERT_NEAR(t.at(x, y, b), (x + 100 * (y + 0.4)) * b, 0.05 * b) << x << "," << y;
      // The top row has only its first sub-row sampled.
      EXPECT_NEAR(t.at(x, kY + 1, b), (x + 100 * (kY + 1)) * b / 5.0, 0.05 * b);
    }
  // Outside columns 0..X+1 and rows 0..Y+1 the target keeps 0.
  EXPECT_EQ(t.at(-1, 3, 1), 0.0f);
  EXPECT_EQ(t.at(3, kY + 2, 1), 0.0f);

  // A lift below one sub-row step (10 x 0.01) stays in its own sub-row, and
  // a heights store with more bands is accepted.
  const ImageMatrix flat = RMMat[0];
  // A height of 10 at factor 0.01 lifts by 0.1, which is less than the 0.2 sub-row step, so the
  // result must equal the unlifted one.
  heights([](int64_t, int64_t) { return 10.0f; }, 3);
  run(0.01);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t y = 0; y <= kY + 1; ++y)
    for (int64_t x = 0; x <= kX + 1; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), flat.at(x, y, 1)) << x << "," << y;
}

// Method 1 throughout. A negative or NaN height leaves the target at 0. A height of 1e12 sends the
// row-0 sample past the top, so it fills every row.
TEST_F(ZTranslate, LiftsCoverAndBadHeightsEnd) {
  struct Case {
    const char* what;
    float height;
    double factor;
    bool drawn;
  } cases[] = {
      {"negative heights draw nothing", -5.0f, 1.0, false},
      {"NaN heights draw nothing", std::numeric_limits<float>::quiet_NaN(), 1.0, false},
      {"a huge lift ends at the top row", 1e12f, 1.0, true},
  };
  for (const Case& c : cases) {
    heights([&](int64_t, int64_t) { return c.height; });
    run(c.factor, 1);
    ASSERT_EQ(FIXErrCode, 0) << c.what;
    for (int64_t x = 0; x <= kX + 1; ++x)
      for (int64_t y = 0; y <= kY + 1; ++y) {
        // Drawn: the lowest sample (row 0) covers every row above it.
        const float want = c.drawn ? zfactorTTone(x, 0, 1) : 0.0f;
        ASSERT_EQ(RMMat[0].at(x, y, 1), want) << c.what << " " << x << "," << y;
      }
  }

  // A lift of one row: row y shows what row y - 1 (and its sub-rows) lifted there.
  heights([](int64_t, int64_t) { return 1.0f; });
  run(1, 1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(4, 0, 1), zfactorTTone(4, 0, 1));
  // Worked: tone(4, 4) = 404 and tone(4, 5) = 504, so (3 · 404 + 2 · 504) / 5 = 444.
  EXPECT_EQ(RMMat[0].at(4, 5, 1), (3 * zfactorTTone(4, 4, 1) + 2 * zfactorTTone(4, 5, 1)) / 5.0f);
}

TEST_F(ZTranslate, UnequalSizesAreRefused) {
  store(0, 3, 3, 1, [](int64_t, int64_t, int64_t) { return 9.0f; });
  heights([](int64_t, int64_t) { return 1.0f; });
  // A 13 x 10 heights store against the 12 x 10 source is refused with a box. FIXErrCode keeps its
  // preset 12, and the target keeps its 3 x 3 shape (xhi 19) and its value 9.
  store(8, kX + 1, kY, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  FIXErrCode = 12;
  h->answerBox("Fehlermitteilung", kIdOK);
  run(1);
  EXPECT_EQ(FIXErrCode, 12);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Akkumulator und Sekundäroperator müssen gleich groß sein");
  EXPECT_EQ(RMMat[0].xhi(), 3 + 16);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 9.0f);
}

}  // namespace
