// Multiquadric transformations: solving (jitter, smoothing, arithmetic,
// failures), evaluation, and scipy's RBF interpolator as outside judge.
#include "geometry/QPSUBHAR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"
#include "tests/matlib/matlib_test_util.h"

namespace {

using matlib_test::exact;

// Builds an n x 1 matrix with 1-based rows, so col({0, 3}) puts 0 in row 1 and 3 in row 2.
MATMatrix col(const std::vector<double>& v) {
  MATMatrix m(static_cast<int32_t>(v.size()), 1);
  for (size_t k = 0; k < v.size(); ++k) m(static_cast<int32_t>(k + 1), 1) = v[k];
  return m;
}

// n points scattered over [0, 100]², reproducible; the targets a smooth warp.
struct Points {
  MATMatrix sx, sy, tx, ty;
};
// Uses a fixed seed and a 64-bit linear congruential step, so every call with the same n returns
// the same points. The jitter-off check further down relies on this when it compares against a
// second call.
Points scattered(int n) {
  Points p{MATMatrix(n, 1), MATMatrix(n, 1), MATMatrix(n, 1), MATMatrix(n, 1)};
  uint64_t s = 12345;
  auto next = [&] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 53 bits of the state and divides by 2^53 to get a value in [0, 1), then scales
    // it to [0, 100).
    return static_cast<double>(s >> 11) / 9007199254740992.0 * 100.0;
  };
  for (int i = 1; i <= n; ++i) {
    const double x = next(), y = next();
    p.sx(i, 1) = x;
    p.sy(i, 1) = y;
    // The targets include an x*y term and a sine, so no affine map reproduces them and the solve
    // really has to interpolate.
    p.tx(i, 1) = 1000 + 1.1 * x + 0.2 * y + 0.002 * x * y;
    p.ty(i, 1) = 5000 - 0.1 * x + 0.9 * y + 3 * std::sin(x / 20);
  }
  return p;
}

// X x Y pixels from the south-west centre (1, 1) to the north-east one (nex, ney).
FIXHeader grid(int32_t X, int32_t Y, double nex, double ney) {
  // Only the north-east centre is set, stored as integer ten-thousandths through llround. With the
  // south-west centre at (1, 1), grid(10, 10, 10, 10) gives a pixel size of (10 - 1) / (10 - 1) =
  // 1.
  FIXHeader h;
  uint8_t b = 1;
  FIXHdrInit(h, X, Y, b, 0, "BYTE");
  h.GeoNEPX = std::llround(nex * 10000);
  h.GeoNEPY = std::llround(ney * 10000);
  return h;
}

// Returns the number of a platform::RuntimeFault thrown by f, or 0 if f returns normally. Any
// other exception passes through.
template <class F>
int harFaultOf(F&& f) {
  try {
    f();
  } catch (const platform::RuntimeFault& e) {
    return e.number;
  }
  return 0;
}

class Har : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DINIInitGlobals());
    HFInstall(&hf);
    RMHeader[0] = grid(10, 10, 10, 10);  // pixel size 1
    // Option 5 selects HARSmoothingFactor(5) = 0.6, which the exact smoothing checks below depend
    // on.
    OPTHarGggFac = 5;
    OPTMatAriTyp = 1;
    MATZidDigits = 0;
    MATErrCode = 0;
    FIXErrCode = 0;
    GLBTestGeneration = -1;  // faults reach the test
  }
  void TearDown() override {
    HFInstall(nullptr);
    GLBTestGeneration = 0;
  }
  // Solves with jitter and checks that every (jittered) source point maps onto its target.
  HARTransform solveAndCheck(Points p, double tol, const std::string& what) {
    HARTransform t;
    // -1 asks the solver to jitter the source points; 0 leaves them untouched.
    int16_t jitter = -1;
    SUBHarSolve(p.tx, p.ty, p.sx, p.sy, t, jitter);
    EXPECT_EQ(FIXErrCode, 0) << what;
    for (int i = 1; i <= p.sx.rows(); ++i) {
      double X = 0, Y = 0;
      SUBHarEval(p.sx(i, 1), p.sy(i, 1), t, X, Y);
      EXPECT_NEAR(X, p.tx(i, 1), tol) << what << " point " << i;
      EXPECT_NEAR(Y, p.ty(i, 1), tol) << what << " point " << i;
    }
    return t;
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(Har, JitterSmoothingAndMeansFollowTheirRules) {
  // Pixel size 2 x 0.5 in store 0 scales the jitter.
  RMHeader[0] = grid(11, 11, 21, 6);
  Points p = scattered(70);
  const Points raw = p;
  HARTransform t;
  int16_t jitter = -1;
  SUBHarSolve(p.tx, p.ty, p.sx, p.sy, t, jitter);
  ASSERT_EQ(FIXErrCode, 0);
  double mx = 0, my = 0, dmin = 1e308;
  for (int i = 1; i <= 70; ++i) {
    // Point i takes GLBJitter entry i % 64 for x and (i + 7) % 64 for y. For example, i = 70 uses
    // entries 6 and 13, scaled by 1000 times the pixel size.
    EXPECT_EQ(p.sx(i, 1), raw.sx(i, 1) + 1000.0 * 2.0 * GLBJitter[static_cast<size_t>(i % 64)]) << i;
    EXPECT_EQ(p.sy(i, 1), raw.sy(i, 1) + 1000.0 * 0.5 * GLBJitter[static_cast<size_t>((i + 7) % 64)]) << i;
    EXPECT_EQ(t.PointX[static_cast<size_t>(i - 1)], p.sx(i, 1));
    EXPECT_EQ(p.tx(i, 1), raw.tx(i, 1));  // targets are never shifted
    mx += p.tx(i, 1);
    my += p.ty(i, 1);
    // A quadratic pair scan for the smallest distance between jittered source points, which is
    // what the smoothing is derived from.
    for (int j = 1; j < i; ++j)
      dmin = std::min(dmin, std::hypot(p.sx(i, 1) - p.sx(j, 1), p.sy(i, 1) - p.sy(j, 1)));
  }
  EXPECT_EQ(t.PointCount, 70);
  EXPECT_DOUBLE_EQ(t.MeanX, mx / 70);
  EXPECT_DOUBLE_EQ(t.MeanY, my / 70);
  // Smoothing is the squared minimum distance times the option-5 factor 0.6.
  EXPECT_DOUBLE_EQ(t.Smoothing, dmin * 0.6 * dmin);

  // Without jitter the columns stay as they are.
  Points q = scattered(5);
  jitter = 0;
  SUBHarSolve(q.tx, q.ty, q.sx, q.sy, t, jitter);
  EXPECT_EQ(q.sx, scattered(5).sx);
}

TEST_F(Har, EveryOptionReproducesTheSupportPoints) {
  // The factors step by about 3.33 and 3 in turn. Option 9 over option 1 is 60 / 0.006 = 10000,
  // and because the points and jitter are identical on every pass, the smoothing ratio must be
  // 10000 as well.
  const double f[] = {0.006, 0.02, 0.06, 0.2, 0.6, 2, 6, 20, 60};
  double c1 = 0;
  for (int option = 1; option <= 9; ++option) {
    OPTHarGggFac = option;
    EXPECT_EQ(HARSmoothingFactor(option), f[option - 1]);
    const HARTransform t = solveAndCheck(scattered(25), 1e-6, "option " + std::to_string(option));
    if (option == 1) c1 = t.Smoothing;
    if (option == 9) { EXPECT_NEAR(t.Smoothing / c1, 10000.0, 1e-9); }
  }
  // n is the smallest row count.
  Points p = scattered(12);
  // ty keeps only 8 of the 12 rows, so the point count and coefficient rows drop to 8.
  p.ty = col({1, 2, 3, 4, 5, 6, 7, 8});
  HARTransform t;
  int16_t jitter = -1;
  SUBHarSolve(p.tx, p.ty, p.sx, p.sy, t, jitter);
  EXPECT_EQ(t.PointCount, 8);
  EXPECT_EQ(t.CoefX.rows(), 8);
}

TEST_F(Har, TwoPairsGiveTheTwoByTwoSystem) {
  // Sources (0, 0) and (3, 4) lie 5 apart. The jitter moves them only slightly, hence the 1e-3
  // tolerance on d.
  Points p{col({0, 3}), col({0, 4}), col({10, 20}), col({-1, 1})};
  const HARTransform t = solveAndCheck(p, 1e-9, "two pairs");
  const double d = std::hypot(t.PointX[1] - t.PointX[0], t.PointY[1] - t.PointY[0]);
  EXPECT_NEAR(d, 5.0, 1e-3);
  EXPECT_DOUBLE_EQ(t.Smoothing, d * 0.6 * d);
  // A = [[√c, √(d²+c)], [√(d²+c), √c]]; A·coef = centred targets.
  const double a = std::sqrt(t.Smoothing), b = std::sqrt(d * d + t.Smoothing);
  // The mean of tx (10, 20) is 15, so the centred targets are -5 and 5. Each row of the 2 x 2
  // multiquadric system must reproduce one of them.
  EXPECT_NEAR(a * t.CoefX(1, 1) + b * t.CoefX(2, 1), -5.0, 1e-9);
  EXPECT_NEAR(b * t.CoefX(1, 1) + a * t.CoefX(2, 1), 5.0, 1e-9);
}

TEST_F(Har, ArithmeticOptionPicksTheDigitsAndRestoresThem) {
  struct Case {
    int32_t option;
    // rfind(text, 0) == 0 is a prefix test on each logged status line.
    const char* text;  // a status text only that arithmetic writes
  } cases[] = {{1, "Matrixinversion in Double-Arithmetik ..."},
               {2, "Matrixinversion in 40-stelliger Zid-Arithmetik"},
               {3, "Matrixinversion in 80-stelliger Zid-Arithmetik"},
               {7, "Matrixinversion in Double-Arithmetik ..."}};
  for (const Case& c : cases) {
    OPTMatAriTyp = c.option;
    // The digits are set to 16 before each solve, so any change the solver leaves behind shows up
    // in the check after it.
    MATZidDigits = 16;
    hf.text2.log.clear();
    solveAndCheck(scattered(6), 1e-6, std::to_string(c.option));
    EXPECT_EQ(MATZidDigits, 16);
    bool seen = false;
    for (const std::string& s : hf.text2.log) seen = seen || s.rfind(c.text, 0) == 0;
    EXPECT_TRUE(seen) << c.option;
  }
}

TEST_F(Har, FailuresGoToTheErrorByte) {
  // An abort of the inversion: 90 in FIXErrCode, MATErrCode reset, digits restored.
  MATZidDigits = 16;
  // The callback raises MATAbortSignal from inside event processing, so the inversion is cancelled
  // partway through.
  h->onDoEvents(1, [] { MATAbortSignal = -1; });
  Points p = scattered(30);
  HARTransform t;
  int16_t jitter = -1;
  SUBHarSolve(p.tx, p.ty, p.sx, p.sy, t, jitter);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(MATErrCode, 0);
  EXPECT_EQ(MATZidDigits, 16);

  // One point, or a coordinate that is not a number: the overflow / invalid
  // faults, never a NaN system.
  Points one{col({1}), col({1}), col({2}), col({2})};
  // A single point has no pair distance, and the solve must raise the overflow fault rather than
  // build a system from it. The digits must still be restored.
  EXPECT_EQ(harFaultOf([&] { SUBHarSolve(one.tx, one.ty, one.sx, one.sy, t, jitter); }), platform::kFaultOverflow);
  EXPECT_EQ(MATZidDigits, 16);
  Points nan = scattered(4);
  nan.sx(2, 1) = std::numeric_limits<double>::quiet_NaN();
  // Only a nonzero fault number is required here, not a particular one.
  EXPECT_NE(harFaultOf([&] { SUBHarSolve(nan.tx, nan.ty, nan.sx, nan.sy, t, jitter); }), 0);

  // Duplicate control points: only the jitter separates them; the result is
  // the inversion's, without a crash.
  Points dup{col({5, 5, 9}), col({5, 5, 1}), col({1, 2, 3}), col({1, 2, 3})};
  FIXErrCode = 0;
  SUBHarSolve(dup.tx, dup.ty, dup.sx, dup.sy, t, jitter);
  // Either outcome of the inversion is accepted, 0 or 21, as long as the solve returns.
  EXPECT_TRUE(FIXErrCode == 0 || FIXErrCode == 21) << int(FIXErrCode);

  // Evaluating an empty transformation: 75, outputs unchanged.
  HARTransform empty;
  double X = 7, Y = 8;
  FIXErrCode = 0;
  SUBHarEval(1.0, 2.0, empty, X, Y);
  EXPECT_EQ(FIXErrCode, 75);
  EXPECT_EQ(X, 7);
  EXPECT_EQ(Y, 8);
}

TEST_F(Har, MoreThan200PairsInvertInDoublePrecision) {
  // Option 5 is not one of the listed multi-precision options. The check below confirms that no
  // Zid-Arithmetik status line appears for 210 pairs.
  OPTMatAriTyp = 5;
  hf.text2.log.clear();
  solveAndCheck(scattered(210), 1e-5, "210 pairs");
  bool multi = false;
  for (const std::string& s : hf.text2.log) multi = multi || s.find("Zid-Arithmetik") != std::string::npos;
  EXPECT_FALSE(multi);
}

TEST_F(Har, AgreesWithScipyRbfInterpolator) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "scipy"});
  Points p = scattered(30);
  HARTransform t;
  int16_t jitter = -1;
  SUBHarSolve(p.tx, p.ty, p.sx, p.sy, t, jitter);
  ASSERT_EQ(FIXErrCode, 0);
  std::ostringstream prog;
  prog << "import warnings\nwarnings.filterwarnings('ignore')\nimport numpy as np\n"
          "from scipy.interpolate import RBFInterpolator\nP=np.array([";
  // exact() writes each double so that Python reads the same value, which means both sides
  // interpolate identical jittered inputs.
  for (int i = 1; i <= 30; ++i) prog << "[" << exact(p.sx(i, 1)) << "," << exact(p.sy(i, 1)) << "],";
  prog << "])\nT=np.array([";
  for (int i = 1; i <= 30; ++i) prog << "[" << exact(p.tx(i, 1)) << "," << exact(p.ty(i, 1)) << "],";
  prog << "])\nQ=np.array([";
  std::vector<std::pair<double, double>> q;
  // The queries run from (-10, 110) to (110.9, 4.7), so many fall outside [0, 100]² and test
  // extrapolation as well as interpolation.
  for (int k = 0; k < 40; ++k) q.emplace_back(-10 + 3.1 * k, 110 - 2.7 * k);
  for (auto& [x, y] : q) prog << "[" << exact(x) << "," << exact(y) << "],";
  // epsilon = 1/√c makes the kernel a constant multiple of √(r² + c), a scale the coefficients
  // absorb. degree = -1 adds no polynomial, and subtracting then re-adding the mean matches MeanX
  // and MeanY.
  prog << "])\nc=" << exact(t.Smoothing)
       << "\nm=T.mean(axis=0)\nr=RBFInterpolator(P,T-m,kernel='multiquadric',epsilon=1/np.sqrt(c),degree=-1)\n"
          "for v in r(Q)+m: print(repr(v[0]),repr(v[1]))\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const std::vector<std::string> out = matlib_test::lines(v.out);
  ASSERT_EQ(out.size(), q.size());
  for (size_t k = 0; k < q.size(); ++k) {
    std::istringstream in(out[k]);
    double wx = 0, wy = 0;
    in >> wx >> wy;
    double X = 0, Y = 0;
    SUBHarEval(q[k].first, q[k].second, t, X, Y);
    // The tolerance is relative, 1e-9 of the expected value, because the targets are around 1000
    // and 5000.
    EXPECT_NEAR(X, wx, 1e-9 * std::fabs(wx)) << k;
    EXPECT_NEAR(Y, wy, 1e-9 * std::fabs(wy)) << k;
  }
}

}  // namespace
