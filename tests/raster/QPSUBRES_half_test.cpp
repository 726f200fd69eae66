/*
 * Tests SUBResHalfPixel, which builds in store 0 an image one pixel larger (dir >= 1) or one pixel
 * smaller (dir < 1) than store 4, sampled half a pixel off through the function in
 * RESGeoInterpolateHook, and the raster commands bound by rasterBindCommands. The fixture installs
 * standIn with mode 1 before each test and removes both afterwards, so a test that clears the hook
 * reaches the fault path. Results are checked against the source continued past its edges, the
 * moved georeference corners, numpy's bilinear values, and the status text and progress bar of hf.
 */
#include <algorithm>
#include <cmath>

#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "platform/fault.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterCommands.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// The one gap pixel of the command cases; each restoration must replace it with a value that is
// neither this nor zero.
constexpr float HalfE = -9999.0f;

// A stand-in for the geometric transforms' interpolation: nearest neighbour
// for mode 1, bilinear otherwise; it refuses positions closer than two pixels
// to the array's edge, as the real one needs its 4 x 4 neighbourhood.
int standInCalls = 0;
// Writes one value per band into r.v, reading band b + 1 of m, and counts its calls. Every call
// must name store 31, the working store that the test-generation case later finds still occupied.
void standIn(const ImageMatrix& m, int32_t store, QRLList<float>& r, double x, double y, int32_t& mode) {
  float* v = r.v.data();
  const auto bands = static_cast<int64_t>(r.v.size());
  ++standInCalls;
  EXPECT_EQ(store, 31);
  // A position outside the accepted range fails the test and leaves r untouched; for a matrix
  // running from -15 to 116 the accepted x run from -14 to 114.
  if (x < m.xlo() + 1 || x > m.xhi() - 2 || y < m.ylo() + 1 || y > m.yhi() - 2) {
    ADD_FAILURE() << "position " << x << ", " << y;
    return;
  }
  for (int64_t b = 0; b < bands; ++b) {
    if (mode == 1) {
      // std::lround rounds halves away from zero, so x = 4.5 reads pixel 5 and x = -0.5 reads
      // pixel -1.
      v[b] = m.at(std::lround(x), std::lround(y), b + 1);
      continue;
    }
    // ax and ay are the fractions past the lower-left neighbour; at (4.5, 2.5) the result is the
    // mean of pixels 4..5 by 2..3.
    const double fx = std::floor(x), fy = std::floor(y), ax = x - fx, ay = y - fy;
    const auto X = static_cast<int64_t>(fx), Y = static_cast<int64_t>(fy);
    const double lo = (1 - ax) * m.at(X, Y, b + 1) + ax * m.at(X + 1, Y, b + 1);
    const double hi = (1 - ax) * m.at(X, Y + 1, b + 1) + ax * m.at(X + 1, Y + 1, b + 1);
    v[b] = static_cast<float>((1 - ay) * lo + ay * hi);
  }
}

class HalfPixelTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    // Mode 1 makes standIn pick the nearest neighbour; the bilinear test switches OPTGeoIntMod to
    // 2.
    RESGeoInterpolateHook = &standIn;
    OPTGeoIntMod = 1;
    // Zeroed so the empty-source test can show the hook was never reached.
    standInCalls = 0;
  }
  void TearDown() override {
    // Cleared so that no later fixture inherits this hook or the mode.
    RESGeoInterpolateHook = nullptr;
    OPTGeoIntMod = 0;
    RasterTest::TearDown();
  }
  // A 100 x 80 two-band source with pixel size 2.5 x 2 (geo units).
  void source(int64_t X = 100, int64_t Y = 80) {
    // Store 4 with two bands, filled by noise across the margin as well.
    makeStore(4, X, Y, 2, noise);
    RMHeader[4].GeoSWPX = 10000000;  // 1000
    RMHeader[4].GeoSWPY = 20000000;  // 2000
    // The NE corner is the centre of the last pixel, (X - 1) steps of 2.5 units: for X = 100 that
    // is 1000 + 247.5 = 1247.5, and for Y = 80 it is 2000 + 79 * 2 = 2158.
    RMHeader[4].GeoNEPX = RMHeader[4].GeoSWPX + static_cast<int64_t>((X - 1) * 25000);
    RMHeader[4].GeoNEPY = RMHeader[4].GeoSWPY + static_cast<int64_t>((Y - 1) * 20000);
    RMFileName[4] = "quelle.fix";
  }
  // Old pixel (x, y) of the source as continued through its margin.
  static float continued(int64_t x, int64_t y, int64_t b, int64_t X, int64_t Y) {
    // The clamp repeats the nearest edge pixel, so (-15, 40) reads (1, 40) and (116, 40) reads
    // (100, 40).
    return noise(std::clamp<int64_t>(x, 1, X), std::clamp<int64_t>(y, 1, Y), b);
  }
};

TEST_F(HalfPixelTest, NearestNeighbourShiftsByOnePixelAndMovesTheCorners) {
  // Directions 1 and 7 both complete and 0 and -1 both cut, so only whether dir is at least 1
  // matters.
  for (int32_t dir : {1, 7, 0, -1}) {
    SCOPED_TRACE(dir);
    // Reruns the fixture set-up, so each direction starts with the hook, mode 1 and a zero call
    // count.
    SetUp();
    source();
    SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, dir);
    EXPECT_EQ(FIXErrCode, 0);
    // s is +1 when completing and -1 when cutting: 100 x 80 becomes 101 x 81 or 99 x 79.
    const int64_t s = dir >= 1 ? 1 : -1, W = 100 + s, H = 80 + s;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, W);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, H);
    // The result matrix reaches 16 pixels past the new header size, as the loops below assume.
    EXPECT_EQ(RMMat[0].xhi(), W + 16);
    EXPECT_EQ(RMMat[0].yhi(), H + 16);
    EXPECT_EQ(RMFileName[0], "quelle.fix");
    // Corner centres half a pixel outward (completing) or inward (cutting).
    double gx0, gy0, gx1, gy1, ox0, oy0, ox1, oy1;
    FIXCoordImg2Geo(RMHeader[0], 1, 1, gx0, gy0);
    FIXCoordImg2Geo(RMHeader[0], static_cast<double>(W), static_cast<double>(H), gx1, gy1);
    FIXCoordImg2Geo(RMHeader[4], 1, 1, ox0, oy0);
    FIXCoordImg2Geo(RMHeader[4], 100, 80, ox1, oy1);
    // Half of the 2.5 x 2 pixel is 1.25 x 1; with s = 1 the first centre moves from 1000 to
    // 998.75.
    EXPECT_NEAR(gx0, ox0 - s * 1.25, 1e-9);
    EXPECT_NEAR(gy0, oy0 - s * 1.0, 1e-9);
    EXPECT_NEAR(gx1, ox1 + s * 1.25, 1e-9);
    EXPECT_NEAR(gy1, oy1 + s * 1.0, 1e-9);
    // New pixel x holds old pixel x - 1 (completing) or x + 1 (cutting).
    const ImageMatrix& t = RMMat[0];
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = -15; y <= H + 16; ++y)
        for (int64_t x = -15; x <= W + 16; ++x) {
          // Only x in -11..W + 12 and y in -11..H + 12 are sampled; the outer four rows and
          // columns of the margin must stay 0.
          const bool sampled = x >= -11 && x <= W + 12 && y >= -11 && y <= H + 12;
          // With s = 1, new pixel (1, 1) holds old (0, 0), which the continued margin gives as old
          // (1, 1).
          ASSERT_EQ(t.at(x, y, b), sampled ? continued(x - s, y - s, b, 100, 80) : 0.0f) << x << ", " << y;
        }
    // The source keeps its continued margin; store 31 is freed.
    EXPECT_EQ(RMMat[4].at(-15, -15, 1), noise(1, 1, 1));
    EXPECT_EQ(RMMat[4].at(116, 40, 2), noise(100, 40, 2));
    EXPECT_EQ(RMOccupied[31], 0);
    EXPECT_EQ(hf.text2.text(), std::string(s > 0 ? " Halbpixelresampling, 1/2 Pixel am Rand ergänzend"
                                                 : "Halbpixelresampling, 1/2 Pixel am Rand abschneidend") +
                                   ": Fertig.");
    // A finished run returns the bar to 0; the abort case below expects it to keep its position.
    EXPECT_EQ(hf.progressBar1.value(), 0.0);
  }
}

// Nearest neighbour moves whole pixels, so one step out and one step back must give back the exact
// header and pixels.
TEST_F(HalfPixelTest, CompletingThenCuttingRestoresSizeAndGeoreference) {
  source();
  const FIXHeader first = RMHeader[4];
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, 1);
  // Copies the completed result into store 4 so that the second call cuts that image.
  DIPBasCopyArray(0, 4);
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, -1);
  EXPECT_EQ(RMHeader[0].ImgXXXX, first.ImgXXXX);
  EXPECT_EQ(RMHeader[0].ImgYYYY, first.ImgYYYY);
  EXPECT_EQ(RMHeader[0].GeoSWPX, first.GeoSWPX);
  EXPECT_EQ(RMHeader[0].GeoSWPY, first.GeoSWPY);
  EXPECT_EQ(RMHeader[0].GeoNEPX, first.GeoNEPX);
  EXPECT_EQ(RMHeader[0].GeoNEPY, first.GeoNEPY);
  // Nearest neighbour there and back: the first image again.
  for (int64_t y = 1; y <= 80; ++y)
    for (int64_t x = 1; x <= 100; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), noise(x, y, 1));
}

// Bilinear: within 1E-3 of the 2 x 2 neighbours' largest difference of
// numpy's bilinear value at (x - 0.5, y - 0.5) completing, (x + 0.5, y + 0.5)
// cutting, on the source continued at its edges.
TEST_F(HalfPixelTest, BilinearAgreesWithNumpy) {
  // For each new pixel, computes the bilinear value at (x - s/2, y - s/2) on the edge-padded
  // source, and a tolerance of 1E-3 of its four neighbours' range, then writes all values followed
  // by all tolerances as float64, each block H x W and row-major.
  const char* script = R"(
import sys, numpy as np
inp, nx, ny, s, out = sys.argv[1:]
nx, ny, s = int(nx), int(ny), int(s)
A = np.fromfile(inp, np.float32).reshape(ny, nx).astype(np.float64)
P = np.pad(A, 20, mode='edge')  # P[y + 19, x + 19] is pixel (x, y), 1-based
W, H = nx + s, ny + s
ys, xs = np.meshgrid(np.arange(1, H + 1), np.arange(1, W + 1), indexing='ij')
px, py = xs - s * 0.5, ys - s * 0.5
x0, y0 = np.floor(px).astype(int), np.floor(py).astype(int)
ax, ay = px - x0, py - y0
a, b = P[y0 + 19, x0 + 19], P[y0 + 19, x0 + 20]
c, d = P[y0 + 20, x0 + 19], P[y0 + 20, x0 + 20]
v = (1 - ay) * ((1 - ax) * a + ax * b) + ay * ((1 - ax) * c + ax * d)
tol = 1e-3 * (np.maximum.reduce([a, b, c, d]) - np.minimum.reduce([a, b, c, d]))
np.stack([v, tol]).astype(np.float64).tofile(out)
)";
  for (int32_t dir : {1, -1}) {
    SCOPED_TRACE(dir);
    // A small 23 x 17 source keeps the reference quick; only band 1 is compared.
    source(23, 17);
    ImageMatrix band1;
    band1.redim(1, 23, 1, 17, 1, 1);
    for (int64_t y = 1; y <= 17; ++y)
      for (int64_t x = 1; x <= 23; ++x) band1.at(x, y, 1) = noise(x, y, 1);
    writeRaw("half_in.f32", band1);
    ASSERT_TRUE(runPython("half_ref.py", script, "half_in.f32 23 17 " + std::to_string(dir) + " half_out.f64"));
    std::ifstream in("half_out.f64", std::ios::binary);
    const int64_t W = 23 + dir, H = 17 + dir;
    // Two blocks of W * H values: the interpolated values, then the tolerances, both indexed (y -
    // 1) * W + (x - 1).
    std::vector<double> ref(static_cast<size_t>(2 * W * H));
    in.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size() * sizeof(double)));
    ASSERT_TRUE(in);
    // Mode 2 reaches the bilinear branch of standIn.
    OPTGeoIntMod = 2;
    SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, dir);
    for (int64_t y = 1; y <= H; ++y)
      for (int64_t x = 1; x <= W; ++x) {
        const size_t i = static_cast<size_t>((y - 1) * W + (x - 1));
        // The added 1e-5 leaves room for float rounding where all four neighbours are equal and
        // the tolerance is 0.
        ASSERT_NEAR(RMMat[0].at(x, y, 1), ref[i], ref[W * H + i] + 1e-5) << x << ", " << y;
      }
  }
}

// Stores 0 and 31 are filled beforehand. After the refusal, store 0 keeps xhi 19 (3 + 16), store
// 31 keeps xhi 18 and stays occupied, and the hook is never called.
TEST_F(HalfPixelTest, AnEmptySourceIsRefusedWithNothingChanged) {
  makeStore(0, 3, 3, 1, noise);
  makeStore(31, 2, 2, 1, noise);
  // A source marked unoccupied is refused with error 57 and a text naming the store.
  RMOccupied[4] = 0;
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, 1);
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_EQ(hf.text2.text(), "Halbpixelresampling fehlgeschlagen: Quellbild (4) ist leer.");
  EXPECT_EQ(RMMat[0].xhi(), 19);
  EXPECT_EQ(RMMat[31].xhi(), 18);
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(standInCalls, 0);
}

// With no interpolation installed, the failure leaves as platform::RuntimeFault rather than as an
// error code.
TEST_F(HalfPixelTest, WithoutTheInterpolationItRaisesAFault) {
  source(5, 5);
  RESGeoInterpolateHook = nullptr;
  EXPECT_THROW(SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, 1), platform::RuntimeFault);
}

// Cutting 1 x 1 gives a 0 x 0 header without error, and the matrix keeps only its margin up to 16.
TEST_F(HalfPixelTest, CuttingASinglePixelGivesAnEmptyMatrix) {
  source(1, 1);
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, -1);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 0);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 0);
  EXPECT_EQ(RMMat[0].xhi(), 16);
}

// With GLBTestGeneration -1, store 31 keeps the working image: a 6-wide source completed gives
// width 7 and xhi 23 = 7 + 16, and the store carries the source's file name.
TEST_F(HalfPixelTest, TestGenerationKeepsStore31AndAnAbortKeepsTheBar) {
  GLBTestGeneration = -1;
  source(6, 4);
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, 1);
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(RMFileName[31], "quelle.fix");
  EXPECT_EQ(RMHeader[31].ImgXXXX.lo, 7);
  EXPECT_EQ(RMMat[31].xhi(), 23);

  GLBTestGeneration = 0;
  source(6, 40);
  // The resize polls at rows 0, 20 and 40; the sampling at rows 0 and 20.
  h->onDoEvents(5, [] { FIXAbortSignal = -1; });
  SUBResHalfPixel(RMMat[4], 4, RMMat[0], 0, -1);
  EXPECT_EQ(FIXErrCode, 90);
  // After an abort, store 31 stays occupied even outside the test generation, unlike after a
  // finished run.
  EXPECT_EQ(RMOccupied[31], -1);
  EXPECT_EQ(hf.text2.text(), "Halbpixelresampling, 1/2 Pixel am Rand abschneidend: abgebrochen.");
  EXPECT_EQ(hf.progressBar1.value(), 1.0);  // row 20, not reset
  EXPECT_EQ(RMMat[0].at(3, 21, 1), 0.0f);
  EXPECT_NE(RMMat[0].at(3, 20, 1), 0.0f);
}

// ---- the commands --------------------------------------------------------------------

TEST_F(HalfPixelTest, TheCommandsRunFromStoreFourIntoTheAccumulator) {
  // Starts from an emptied binding table that holds only what rasterBindCommands binds.
  CMDUnbindAll();
  rasterBindCommands();
  // Finds the key, then calls its bound procedure with i1 and i2 and with zero or empty for all
  // other parameters; a failed ASSERT here returns only from this lambda.
  auto run = [](const char* key, int32_t i1, int32_t i2) {
    const int index = CMDFindKey(key);
    ASSERT_GE(index, 0) << key;
    const CMDProcedure* proc = CMDBound(index);
    ASSERT_NE(proc, nullptr) << key;
    std::string name, type, s1, s2;
    int32_t i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    CMDParams p{name, type, i1, i2, i3, i4, r1, r2, s1, s2};
    (*proc)(p);
  };
  // A 6 x 6 image whose pixel (3, 3) is the gap value.
  const auto gap = [](int64_t x, int64_t y, int64_t b) { return x == 3 && y == 3 ? HalfE : noise(x, y, b); };
  const struct {
    const char* key;
    int32_t i1, i2;
    const char* end;
  } cases[] = {{"Fehlpixelrestaur", 24, 0, "Fehlpixelinterpolation (5*5): Fertig."},
               {"Fehlpixeldif/off", 10, 4, "Nivellierende Fehlpixelrestauration, 9*9: Fertig."},
               {"Fehlpixeldiffere", 5, 4, "Differential-Fehlpixelrestauration, 5*5: Fertig."},
               {"Fehlpixelinterpo", 2, 0, "Fehlpixelinterpolation: Fertig."}};
  // Each command reads store 4 and writes store 0, and its finished text names the method and
  // window used.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    makeStore(4, 6, 6, 1, gap);
    run(c.key, c.i1, c.i2);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), c.end);
    // The gap at (3, 3) must be filled with a real value, neither the gap value nor 0.
    EXPECT_NE(RMMat[0].at(3, 3, 1), HalfE);
    EXPECT_NE(RMMat[0].at(3, 3, 1), 0.0f);
  }
  source(5, 4);
  // i1 = -1 cuts, so the 5 x 4 source becomes 4 wide.
  run("Pixel hälftig um", -1, 0);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
  CMDUnbindAll();
  // The outer-border hook is cleared along with the bindings so that later tests start without it.
  CMDOuterBorderHook = nullptr;
}

}  // namespace
