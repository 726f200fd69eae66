// The morphometry: slope and aspect of planes, the wrapped variants, the XY
// image, texts, faults and aborts, and the structure lines against a numpy
// reference of their chains and of the statistics' percent points.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "platform/locale.h"
#include "terrain/QPSUBMOR.h"
#include "terrain/TerrainCommands.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

// Image size of the test stores. The numpy script below reads each store as (X+32) x (Y+32)
// pixels, which is a margin of 16 on every side of the image area.
constexpr int32_t MorTX = 21, MorTY = 17;

using MorTOp = void (*)(const ImageMatrix&, int32_t, ImageMatrix&, int32_t);

// Every helper here reads store 4 as the source and checks store 0 as the result.
class MorTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // With a decimal comma, numbers in the status texts print as "2,5".
    platform::setDecimalSeparator(',');
    // The command table is bound so that Squeeze can reach the command names used below.
    terrainBindCommands();
  }
  // Applies one operation from store 4 into store 0, passing each matrix together with its store
  // number.
  static void run(MorTOp op) { op(RMMat[4], 4, RMMat[0], 0); }
  // Computes the XY image. Going by the cases below, the slope is multiplied by 2^K and the aspect
  // by W/360, W being the full circle.
  static void xy(double K, double W) { SUBMorSlopeAspectXY(RMMat[4], 4, RMMat[0], 0, K, W); }
  // Fails at the first pixel of store 0's outermost ring in band b that is not exactly 0. The
  // central differences have no neighbour there, so that ring must stay zero.
  static ::testing::AssertionResult ringZero(int64_t b) {
    const ImageMatrix& m = RMMat[0];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        if ((y == m.ylo() || y == m.yhi() || x == m.xlo() || x == m.xhi()) && m.at(x, y, b) != 0.0f)
          return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << m.at(x, y, b);
    return ::testing::AssertionSuccess();
  }
  // Checks with inset 1, so every pixel except the zero ring must lie within tol of v. The ring is
  // left to ringZero.
  static ::testing::AssertionResult interiorNear(int64_t b, double v, double tol) {
    return allInside(0, b, 1, [=](int64_t, int64_t, float a) { return std::fabs(a - v) <= tol; });
  }
};

TEST_F(MorTest, PlanesHaveTheirSlopeAndAspectInEveryBand) {
  struct Case {
    const char* what;
    float (*h)(int64_t, int64_t);
    double slope, aspect;
  };
  // The expected values come from halved central differences. For -2x, h(x-1)-h(x+1)=4, and halved
  // that is 2. The aspect is atan(dx/dy) with zero differences replaced by 1e-10, so the flat
  // plane gets atan(1)=45 while its slope stays 0.
  const Case cases[] = {
      {"falling east by 2", [](int64_t x, int64_t) { return -2.0f * static_cast<float>(x); }, 2, 90},
      {"rising east", [](int64_t x, int64_t) { return static_cast<float>(x); }, 1, 270},
      {"rising north", [](int64_t, int64_t y) { return static_cast<float>(y); }, 1, 180},
      {"falling north", [](int64_t, int64_t y) { return -static_cast<float>(y); }, 1, 0},
      {"flat", [](int64_t, int64_t) { return 3.0f; }, 0, 45},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Band 2 is the same plane raised, band 1 the plane itself.
    makeStore(4, MorTX, MorTY, 2, [&](int64_t x, int64_t y, int64_t b) { return k.h(x, y) + (b == 2 ? 50.0f : 0.0f); });
    // Adding 50 to band 2 changes no difference, so both bands must give the same slope and
    // aspect.
    run(SUBMorSlope);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), "Hangneigung(sbetrag): Fertig.");
    for (int64_t b = 1; b <= 2; ++b) {
      EXPECT_TRUE(interiorNear(b, k.slope, 1e-6));
      EXPECT_TRUE(ringZero(b));
    }
    run(SUBMorAspect);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), "Hangexposition: Fertig.");
    for (int64_t b = 1; b <= 2; ++b) {
      // North: just above 0 or just below 360 by the replacement of dx.
      EXPECT_TRUE(allInside(0, b, 1, [&](int64_t, int64_t, float a) {
        return std::fabs(a - k.aspect) < 1e-5 || (k.aspect == 0 && std::fabs(a - 360.0) < 1e-5);
      }));
      EXPECT_TRUE(ringZero(b));
    }
    // The result keeps both bands of the source.
    EXPECT_EQ(RMMat[0].bhi(), 2);
    // Each band writes its own progress text, and band II's text shows that the second band was
    // processed.
    EXPECT_TRUE(statusLogContains("Hangexposition, Band II: Adresse "));
  }
}

// At (5,8) the horizontal difference is 340-30=310 and the vertical one is 0. Wrapped, 310 becomes
// -50, giving slope 50 (the wrapped slope is not halved) and aspect 270 because dx<0. Unwrapped,
// the slope is 310/2=155 and the aspect 90.
TEST_F(MorTest, WrappedDifferencesStepAcrossNorth) {
  // An aspect image: 340 in column 4, 30 in column 6, rows alike.
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t) { return x == 4 ? 340.0f : x == 6 ? 30.0f : 100.0f; });
  struct Case {
    MorTOp op;
    double value;
    const char* done;
  };
  for (const Case& k : {Case{SUBMorSlopeWrapped, 50, "Umlaufende Hangneigung: Fertig."},
                        Case{SUBMorSlope, 155, "Hangneigung(sbetrag): Fertig."},
                        Case{SUBMorAspectWrapped, 270, "Umlaufende Hangexposition: Fertig."},
                        Case{SUBMorAspect, 90, "Hangexposition: Fertig."}}) {
    SCOPED_TRACE(k.done);
    run(k.op);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), k.done);
    EXPECT_NEAR(RMMat[0].at(5, 8, 1), k.value, 1e-4);
  }
  // The wrapped variants write status texts of their own, one per band.
  EXPECT_TRUE(statusLogContains("Umlaufende Hangneigung, Band I: Adresse "));
  EXPECT_TRUE(statusLogContains("Umlaufende Hangexposition, Band I: Adresse "));
}

TEST_F(MorTest, TheXYImageScalesSlopeAndAspect) {
  struct Case {
    float (*h)(int64_t, int64_t);
    double K, W, slope, aspect;
  };
  // In case 1 the halved difference of -x is 1, times 2^2 gives 4, and the aspect 90 times 100/360
  // gives 25. On flat ground both differences become 1e-10 before the slope is taken, hence
  // sqrt(2e-20)/2 rather than 0.
  const Case cases[] = {
      {[](int64_t x, int64_t) { return -static_cast<float>(x); }, 2, 100, 4, 25},
      {[](int64_t, int64_t y) { return static_cast<float>(y); }, 1, 255, 2, 127.5},
      {[](int64_t, int64_t) { return 0.0f; }, 0, 360, std::sqrt(2e-20) / 2, 45},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.W);
    // A second band that must not be read.
    makeStore(4, MorTX, MorTY, 2, [&](int64_t x, int64_t y, int64_t b) { return b == 1 ? k.h(x, y) : 1e6f * x; });
    xy(k.K, k.W);
    ASSERT_EQ(FIXErrCode, 0);
    // The tolerance is relative, because the flat case's slope is tiny.
    EXPECT_TRUE(interiorNear(1, k.slope, 1e-5 * k.slope));
    EXPECT_TRUE(interiorNear(2, k.aspect, 1e-4));
    EXPECT_TRUE(ringZero(1));
    EXPECT_TRUE(ringZero(2));
    // The header marks the result as an XY image of two bands.
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "XY");
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
    EXPECT_EQ(RMMat[0].bhi(), 2);
    EXPECT_EQ(hf.text2.text(), "Hangneigung und -exposition: Fertig.");
  }
  // The status text carries W.
  EXPECT_TRUE(statusLogContains("Hangneigung und -exposition (360=Vollwinkel): Adresse 20"));
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t) { return static_cast<float>(x); });
  xy(0, 2.5);
  // W=2.5 is printed with the decimal comma set in SetUp.
  EXPECT_TRUE(statusLogContains("Hangneigung und -exposition (2,5=Vollwinkel): Adresse 0"));
}

// Each fault ends with error code 86, yet store 0 must hold only finite values.
TEST_F(MorTest, FaultsEndWithCode86AndLeaveNoNaN) {
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t) { return static_cast<float>(x); });
  xy(1e6, 255);  // 2^K beyond the double range
  EXPECT_EQ(FIXErrCode, 86);
  FIXErrCode = 0;
  for (MorTOp op : {SUBMorSlope, SUBMorSlopeWrapped, SUBMorAspect, SUBMorAspectWrapped}) {
    // One NaN height, and every operation must raise 86. Inset 0 checks the whole store, ring
    // included.
    makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t y) { return x == 7 && y == 3 ? std::nanf("") : 0.5f; });
    // Cleared so that each operation's 86 is its own.
    FIXErrCode = 0;
    run(op);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_TRUE(allInside(0, 1, 0, [](int64_t, int64_t, float v) { return std::isfinite(v); }));
  }
  // A NaN factor, and an infinite K, whose 2^K is infinite without a
  // floating-point flag: both give non-finite results quietly.
  for (double K : {std::nan(""), static_cast<double>(INFINITY)}) {
    makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t) { return static_cast<float>(x); });
    FIXErrCode = 0;
    xy(K, 255);
    EXPECT_EQ(FIXErrCode, 86) << "K " << K;
    for (int64_t b = 1; b <= 2; ++b)
      EXPECT_TRUE(allInside(0, b, 0, [](int64_t, int64_t, float v) { return std::isfinite(v); }));
  }
  // An infinite height with a finite K also ends with 86 and finite values in both bands.
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t y) { return x == 7 && y == 3 ? INFINITY : 0.5f; });
  FIXErrCode = 0;
  xy(0, 360);
  EXPECT_EQ(FIXErrCode, 86);
  for (int64_t b = 1; b <= 2; ++b)
    EXPECT_TRUE(allInside(0, b, 0, [](int64_t, int64_t, float v) { return std::isfinite(v); }));
}

// A 1x1 image. The margin around the one pixel follows the same plane x+2y, so the halved
// differences are 1 and 2 and the slope is sqrt(5).
TEST_F(MorTest, OnePixelSourcesWork) {
  makeTerrain(4, 1, 1, [](int64_t x, int64_t y) { return static_cast<float>(x + 2 * y); });
  run(SUBMorSlope);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_NEAR(RMMat[0].at(1, 1, 1), std::sqrt(1.0 + 4.0), 1e-6);
  // The line chain and its percent points also run on a single pixel without error.
  run(SUBMorSkeletonLines);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(MorTest, AnAbortStopsTheLineOperationAtItsStep) {
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t y) { return static_cast<float>(x * y); });
  // The first poll raises the abort, so aspect over band I, the first step of the change lines,
  // stops. The result is code 90 and its abort text, with no text from the later wrapped steps or
  // from the line result.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // the first step's poll at row 0
  run(SUBMorChangeLines);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(statusLogContains("Hangexposition, Band I: abgebrochen."));
  EXPECT_FALSE(statusLogContains("Umlaufende"));
  EXPECT_FALSE(statusLogContains("Geripplinien"));
  // Stores 28 and 29 end unoccupied even after the abort.
  EXPECT_EQ(RMOccupied[28], 0);
  EXPECT_EQ(RMOccupied[29], 0);
}

TEST_F(MorTest, TheCommandKeysReachTheOperations) {
  makeTerrain(0, MorTX, MorTY, [](int64_t x, int64_t) { return -2.0f * static_cast<float>(x); });
  struct Case {
    const char* name;
    double r1, r2;
    int64_t band;
    double value;
  };
  // The commands work on the plane -2x. The wrapped slope is 4 because wrapped differences are not
  // halved. HangneigungUndExposition with r2=400 puts 90*400/360=100 in band 2.
  for (const Case& k : {Case{"Hangneigung", 0, 0, 1, 2}, Case{"HangneigungUmlaufend", 0, 0, 1, 4},
                        Case{"Hangexposition", 0, 0, 1, 90}, Case{"HangexpositionUmlaufend", 0, 0, 1, 90},
                        Case{"HangneigungUndExposition", 1, 400, 2, 100}}) {
    SCOPED_TRACE(k.name);
    std::string name = k.name, type = "UN0", s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = k.r1, r2 = k.r2;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_NEAR(RMMat[0].at(5, 5, k.band), k.value, 1e-4);
    DIPBasCopyArray(4, 0);  // back to the plane
  }
}

// ---- structure lines against numpy ---------------------------------------------------

const char* kLines = R"(
import sys
import numpy as np
X, Y = int(sys.argv[1]), int(sys.argv[2])
chain = sys.argv[3].split(',')
h = np.fromfile('mor_model.raw', dtype=np.float32).reshape(Y + 32, X + 32)
def diffs(a, wrap):
    dx = a[1:-1, :-2] - a[1:-1, 2:]
    dy = a[:-2, 1:-1] - a[2:, 1:-1]
    if wrap:
        dx = np.where(dx > 180, dx - 360, np.where(dx <= -180, dx + 360, dx)).astype(np.float32)
        dy = np.where(dy > 180, dy - 360, np.where(dy <= -180, dy + 360, dy)).astype(np.float32)
    return dx.astype(np.float64), dy.astype(np.float64)
def op(a, name):
    dx, dy = diffs(a, name.endswith('w'))
    if name.startswith('slope'):
        v = np.sqrt(dx * dx + dy * dy) / (1 if name.endswith('w') else 2)
    else:
        dx = np.where(dx == 0, 1e-10, dx); dy = np.where(dy == 0, 1e-10, dy)
        v = np.arctan(dx / dy) * (180.0 / np.pi)
        v = np.where(v < 0, v + 180, v); v = np.where(dx < 0, v + 180, v)
    out = np.zeros_like(a)
    out[1:-1, 1:-1] = v.astype(np.float32)
    return out
a = h
for name in chain:
    a = op(a, name)
img = a[16:16 + Y, 16:16 + X]
sample = np.clip(img[::4, ::4], -220000, 220000)
g = np.rint(sample).astype(np.int64)
lo = -220000
counts = np.bincount((g - lo).ravel(), minlength=440001).astype(np.float64) * 16
N = X * Y
lim = N * 5 / 100
cum = np.cumsum(counts)
p5 = np.argmax(cum > lim) + lo
cumtop = np.cumsum(counts[::-1])
p95 = 220000 - np.argmax(cumtop > lim)
q95 = p95 if p95 != p5 else p5 + 1
f = np.float32(255.0 / (q95 - p5))
o = np.float32(0 - p5 * f)
(a * f + o).astype(np.float32).tofile('mor_ref.raw')
open('mor_points.txt', 'w').write('%d %d\n' % (p5, p95))
)";

// The script applies the named operations in order, each leaving a zero ring, then maps the result
// linearly so that the 5 % point goes to 0 and the 95 % point to 255. The points come from a
// histogram of every fourth pixel in each direction, each counted 16 times, rounded and clipped to
// ±220000. If the two points are equal, the upper one is taken one higher.
TEST_F(MorTest, StructureLinesFollowANumpyReference) {
  { std::ofstream("mor_lines.py") << kLines; }
  const auto hills = [](int64_t x, int64_t y) {
    const double xd = static_cast<double>(x), yd = static_cast<double>(y);
    return static_cast<float>(30.0 * std::sin(xd / 3.0) * std::cos(yd / 4.0) + 2.0 * xd + 0.3 * xd * yd);
  };
  struct Case {
    MorTOp op;
    const char* chain;
  };
  for (const Case& k : {Case{SUBMorSkeletonLines, "aspect,slopew"}, Case{SUBMorInflectionLines, "slope,aspectw,slopew"},
                        Case{SUBMorChangeLines, "aspect,aspectw,slopew"}}) {
    SCOPED_TRACE(k.chain);
    makeTerrain(4, MorTX, MorTY, hills);
    // A marker level, checked after the run to show that the source's black level reaches the
    // result header.
    RMHeader[4].RadBLev = 12345;
    {
      // Writes all rows of band 1, margin included, as raw floats. This is the layout the script
      // reshapes to (Y+32) x (X+32).
      std::ofstream o("mor_model.raw", std::ios::binary);
      const ImageMatrix& m = RMMat[4];
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        o.write(reinterpret_cast<const char*>(m.row(y, 1)), static_cast<std::streamsize>(m.nx() * 4));
    }
    // The script must finish successfully before the operation runs.
    ASSERT_TRUE(judge::run({"python3", "mor_lines.py", std::to_string(MorTX), std::to_string(MorTY), k.chain}).passed());
    run(k.op);
    ASSERT_EQ(FIXErrCode, 0);
    int p5 = 0, p95 = 0;
    std::ifstream("mor_points.txt") >> p5 >> p95;
    // The status text reports both percent points the script found.
    EXPECT_EQ(hf.text2.text(),
              "Geripplinien: Fertig. Auf " + std::to_string(p5) + "/" + std::to_string(p95) + " normiert. ");
    const ImageMatrix& m = RMMat[0];
    // The reference covers the whole store, margin included.
    std::vector<float> ref(static_cast<size_t>(m.nx() * m.ny()));
    std::ifstream i("mor_ref.raw", std::ios::binary);
    i.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size() * 4));
    ASSERT_TRUE(i);
    double worst = 0;
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
        const double r = ref[static_cast<size_t>((y - m.ylo()) * m.nx() + (x - m.xlo()))];
        // The error is relative, but absolute for reference values below 1, so values near 0 are
        // not judged by their relative size.
        worst = std::max(worst, std::fabs(m.at(x, y, 1) - r) / std::max(1.0, std::fabs(r)));
      }
    EXPECT_LT(worst, 1e-4);
    EXPECT_EQ(RMHeader[0].RadBLev, 12345);  // the source's levels stay
    EXPECT_EQ(RMOccupied[28], 0);
    EXPECT_EQ(RMOccupied[29], 0);
    // Store 28 is left holding a single value.
    EXPECT_EQ(RMMat[28].size(), 1);
  }
}

// With equal points the upper one is taken as p5+1, so the factor is 255 and the offset -255*p5.
TEST_F(MorTest, EqualPercentPointsStillMapEveryValue) {
  // Flat ground: the line image is 0 over the image area (only the margin
  // next to the zero ring differs), so both points are 0 and 0 stays 0.
  makeTerrain(4, MorTX, MorTY, [](int64_t, int64_t) { return 8.0f; });
  run(SUBMorSkeletonLines);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Geripplinien: Fertig. Auf 0/0 normiert. ");
  // Inset 16 restricts the check to the image area.
  EXPECT_TRUE(allInside(0, 1, 16, [](int64_t, int64_t, float v) { return v == 0.0f; }));
  // Aspects alternating in pairs of columns between 153.43 and 206.57
  // degrees: the skeleton image is 53.13 everywhere in the image area, so
  // both points are 53; 53 maps to 0 and 54 to 255.
  makeTerrain(4, MorTX, MorTY, [](int64_t x, int64_t y) {
    // ((x%4)+4)%4 keeps the pattern in negative margin columns, where % alone gives negative
    // remainders. The differences are dy=-2 and, column by column, dx=+1,-1,-1,+1. Via atan this
    // gives aspects of 153.43 and 206.57 in pairs.
    return static_cast<float>(y) + (((x % 4) + 4) % 4 >= 2 ? 1.0f : 0.0f);
  });
  run(SUBMorSkeletonLines);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Geripplinien: Fertig. Auf 53/53 normiert. ");
  // This is the gap between 206.57 and 153.43, which the wrapped slope of the aspects gives
  // everywhere.
  const double d = 2.0 * std::atan(0.5) * 180.0 / M_PI;  // 53.13
  // 53.13 lies above the point 53, so it maps to (53.13-53)*255, about 33.8.
  EXPECT_NEAR(RMMat[0].at(5, 5, 1), (d - 53.0) * 255.0, 1e-2);
}

}  // namespace
