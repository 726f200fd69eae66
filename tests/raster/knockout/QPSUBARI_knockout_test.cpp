// The colour, binary and intelligent knock-outs.
#include <algorithm>
#include <cmath>

#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/knockout/KnockoutCommands.h"
#include "raster/knockout/QPSUBARI_knockout.h"
#include "tests/raster/raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Turns a coordinate into header units by scaling by 10000 and rounding to the nearest integer;
// cur(1.25) = 12500.
int64_t cur(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

// Flat snapshot of the matrix's elements, used as the reference for bitEqual.
std::vector<float> values(const ImageMatrix& m) { return std::vector<float>(m.data(), m.data() + m.size()); }

class KnockOutTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  }
  // Store k: X x Y x bands from f, corners (1,1)..(X,Y), colour model.
  void image(int k, int64_t X, int64_t Y, int64_t bands, const char* model,
             const std::function<float(int64_t, int64_t, int64_t)>& f) {
    makeStore(k, X, Y, bands, f);
    RMHeader[k].GeoSWPX = cur(1);
    RMHeader[k].GeoSWPY = cur(1);
    RMHeader[k].GeoNEPX = cur(static_cast<double>(X));
    RMHeader[k].GeoNEPY = cur(static_cast<double>(Y));
    RMHeader[k].RadMode = model;
  }
  bool logHas(const HFRecordingStatusSink& s, const std::string& t) const {
    return std::find(s.log.begin(), s.log.end(), t) != s.log.end();
  }
  // Puts 7 in every kernel entry, so kernelOnes shows whether a knock-out reset GLBFilterMatrix to
  // ones.
  void userKernel() {
    for (auto& row : GLBFilterMatrix) row.fill(7.0f);
  }
  // True only if every entry is exactly 1.
  bool kernelOnes() const {
    for (const auto& row : GLBFilterMatrix)
      for (float v : row)
        if (v != 1.0f) return false;
    return true;
  }
};

using KnockOut = void (*)(const ImageMatrix&, int32_t, ImageMatrix&, int32_t, ImageMatrix&, int32_t, int32_t&,
                          int32_t&, int32_t&);

// Adapter that passes RMMat[storeA] in place of the given reference and leaves the offset
// arguments at their defaults.
void smart(const ImageMatrix&, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T, int32_t storeT,
           int32_t& w, int32_t& d, int32_t& h) {
  SUBAriKnockOutSmart(RMMat[storeA], storeA, B, storeB, T, storeT, w, d, h);
}

// The table fixes the box size for each width and hardness. Examples are (12, 25) → 19 and (20, 0)
// → 33, and a negative width gives a negative size.
TEST(KnockOutSoftSize, FromWidthAndHardness) {
  struct Case {
    int32_t w, h, n;
  };
  const Case cases[] = {{5, 50, 5},  {3, 50, 3},  {12, 25, 19}, {20, 0, 33}, {7, 100, 1},
                        {0, 0, 1},   {1, 0, 3},   {1, 75, 1},   {5, 75, 3},  {-4, 0, -7}};
  for (const Case& c : cases) EXPECT_EQ(knockOutSoftSize(c.w, c.h), c.n) << c.w << " " << c.h;
}

// Every procedure clamps its arguments in place. Width 25 becomes 20, strength 150 becomes 100 and
// hardness -3 becomes 0. Strength -1 becomes 0 and hardness 101 becomes 100. Each procedure also
// resets the kernel to ones.
TEST_F(KnockOutTest, ParametersHeldInTheCallersVariables) {
  const KnockOut procs[] = {SUBAriKnockOutColour, SUBAriKnockOutBinary, smart};
  for (KnockOut proc : procs) {
    image(4, 6, 5, 1, "MONO", [](int64_t, int64_t, int64_t) { return 10.0f; });
    image(8, 6, 5, 1, "MONO", [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 255.0f : 0.0f; });
    userKernel();
    int32_t w = 25, s = 150, h = -3;
    FIXErrCode = 0;
    proc(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(kernelOnes());
    w = 1, s = -1, h = 101;
    proc(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 100);
  }
}

// A refusal sets 72 before any side effect. Store 0's header and pixels are unchanged, store 30 is
// not occupied, B's margin is not cleared and the kernel is not reset.
TEST_F(KnockOutTest, RefusedOperandsWriteNothing) {
  // Colour and binary: different band counts; intelligent: different models.
  struct Case {
    KnockOut proc;
    int64_t bandsB;
    const char* modelB;
  };
  const Case cases[] = {{SUBAriKnockOutColour, 1, "RGB"}, {SUBAriKnockOutBinary, 1, "RGB"}, {smart, 3, "MONO"}};
  for (const Case& c : cases) {
    image(4, 6, 5, 3, "RGB", [](int64_t, int64_t, int64_t) { return 10.0f; });
    image(8, 6, 5, c.bandsB, c.modelB, [](int64_t, int64_t, int64_t) { return 20.0f; });
    image(0, 2, 2, 1, "MONO", [](int64_t, int64_t, int64_t) { return 3.0f; });
    const FIXHeader before = RMHeader[0];
    const std::vector<float> t = values(RMMat[0]);
    userKernel();
    int32_t w = 3, s = 50, h = 50;
    FIXErrCode = 0;
    c.proc(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    EXPECT_EQ(FIXErrCode, 72);
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_TRUE(bitEqual(RMMat[0], t));
    EXPECT_EQ(RMOccupied[30], 0);
    // B's margin still holds 20, which shows that the clearing comes after the operand checks.
    EXPECT_EQ(RMMat[8].at(-15, -15, 1), 20.0f);
    EXPECT_FALSE(kernelOnes());
  }
}

// A: constant 200 in three bands; B: one object pixel (100, 0, 0) at (20, 15)
// and a margin that would set the mask if it were not cleared.
class ColourSeam : public KnockOutTest {
 protected:
  // B's margin is 99, so an uncleared margin would set the mask all around the image.
  void operands(const char* modelB = "RGB") {
    image(4, 40, 30, 3, "RGB", [](int64_t, int64_t, int64_t) { return 200.0f; });
    image(8, 40, 30, 3, modelB, [](int64_t x, int64_t y, int64_t b) {
      if (x < 1 || y < 1 || x > 40 || y > 30) return 99.0f;
      return x == 20 && y == 15 && b == 1 ? 100.0f : 0.0f;
    });
  }
};

// Strength 100 fades the seam to 0 and strength 50 fades it to 100, half of A's 200. Strength 0
// leaves 200. Width 1 gives a 3 by 3 seam, so the diagonal neighbours (21,16) and (19,14) are
// inside it and (22,15) is outside.
TEST_F(ColourSeam, FadesTheSeamAndKeepsTheObject) {
  struct Case {
    int32_t strength;
    float seam;
  };
  for (const Case c : {Case{100, 0.0f}, Case{50, 100.0f}, Case{0, 200.0f}}) {
    SCOPED_TRACE(c.strength);
    operands();
    int32_t w = 1, s = c.strength, h = 100;  // 3 x 3 seam, no softening
    FIXErrCode = 0;
    SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMMat[8].at(-15, -15, 1), 0.0f);  // B's margin cleared
    // The object pixel is copied from B band by band, so band 2 stays 0.
    EXPECT_EQ(RMMat[0].at(20, 15, 1), 100.0f);
    EXPECT_EQ(RMMat[0].at(20, 15, 2), 0.0f);
    for (int b = 1; b <= 3; ++b) {
      EXPECT_EQ(RMMat[0].at(21, 16, b), c.seam);
      EXPECT_EQ(RMMat[0].at(19, 14, b), c.seam);
      EXPECT_EQ(RMMat[0].at(22, 15, b), 200.0f);
      // A's margin is outside any seam and keeps 200.
      EXPECT_EQ(RMMat[0].at(-15, -15, b), 200.0f);
    }
  }
  EXPECT_TRUE(logHas(hf.text2, "Binärisieren ..."));
  EXPECT_TRUE(logHas(hf.text2, "Binärisieren: Fertig."));
  EXPECT_TRUE(logHas(hf.text2, "Freistellung (Band I/farbwertig): Adresse 0"));
  EXPECT_TRUE(logHas(hf.text2, "Freistellung (Band III/farbwertig): Adresse 40"));
  EXPECT_EQ(hf.text2.text(), "Freistellung (farbwertig): Fertig.");
  // Outside the test generation the scratch stores 28 to 30 are freed.
  for (int k : {28, 29, 30}) EXPECT_EQ(RMOccupied[k], 0) << k;
}

// An abort at the first poll ends only the running maximum filter. The knock-out still completes
// with error 90 and the normal final text, and the object and the margin are still correct.
TEST_F(ColourSeam, AbortInsideASeamFilterEndsOnlyThatFilter) {
  operands();
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  int32_t w = 1, s = 100, hd = 100;
  SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, hd);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(logHas(hf.text2, "Maximum Horizontal-Filter, 3 Pixel aus 3*3, Band I: abgebrochen."));
  EXPECT_EQ(hf.text2.text(), "Freistellung (farbwertig): Fertig.");
  EXPECT_EQ(RMMat[0].at(20, 15, 1), 100.0f);
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), 200.0f);
}

// With GLBTestGeneration -1, store 30 stays as the named MONO mask.
TEST_F(ColourSeam, ScratchStoresKeptInTheTestGeneration) {
  GLBTestGeneration = -1;
  operands();
  int32_t w = 0, s = 100, h = 100;
  SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[30], "<Freistellungsmaske>");
  EXPECT_EQ(RMHeader[30].RadMode.trimmed(), "MONO");
  // Without a width the mask itself is the seam.
  EXPECT_TRUE(bitEqual(RMMat[28], values(RMMat[30])));
  // Width 0 gives no seam around the object, so (21,15) keeps A's 200.
  EXPECT_EQ(RMMat[0].at(21, 15, 1), 200.0f);
}

// B in CMYK against A in RGB raises a single OK-only box. The result is one MONO band, with the
// object at 100 and the 3 by 3 seam at 0 when the strength is 100.
TEST_F(ColourSeam, DifferentModelsGiveOneMonoBand) {
  operands("CMYK");
  h->answerBox(platform::headless::BoxAnswer{"Freistellen", "Quellbilder haben abweichende Chromatiken. Monochromatische Ausführung", platform::kIdOK});
  int32_t w = 1, s = 100, hd = 100;
  SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, hd);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(RMMat[0].bhi(), 1);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMMat[0].at(20, 15, 1), 100.0f);
  EXPECT_EQ(RMMat[0].at(21, 15, 1), 0.0f);
}

// After the knock-out resets the kernel, the 3 by 3 FIR over a constant 2 gives 9 × 2 = 18.
TEST_F(ColourSeam, FirFilterAfterwardsWorksWithOnes) {
  operands();
  userKernel();
  int32_t w = 1, s = 100, h = 100;
  SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
  image(4, 5, 5, 1, "MONO", [](int64_t, int64_t, int64_t) { return 2.0f; });
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, GLBFilterMatrix, 3, 3, 1.0f, 0.0f);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 18.0f);
}

// Unbinding before and after keeps the bindings from leaking into other tests. Each of the five
// keys must resolve to a bound handler.
TEST(KnockOutCommands, Bound) {
  CMDUnbindAll();
  rasterKnockoutBindCommands();
  for (const char* key : {"Alphaseparation-", "Alphavalidierung", "Freistellen/Farb", "Freistellen/Schw", "Freistellen/Pro-"})
    EXPECT_NE(CMDBound(CMDFindKey(key)), nullptr) << key;
  CMDUnbindAll();
}

// The seam and the three pixel formulas against scipy and numpy.
TEST_F(KnockOutTest, SeamAndFormulasMatchScipy) {
  // Keeps stores 28 and 30 so they can be exported.
  GLBTestGeneration = -1;
  const int64_t X = 61, Y = 47;
  // Noise above 93 makes large object values. Noise below -97 gives 0.3, which is non-zero but
  // under the script's 0.5 mask threshold.
  const auto bObjects = [](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x, y, b);
    return v > 93.0f ? (v - 80.0f) * 12.0f : (v < -97.0f ? 0.3f : 0.0f);
  };
  const auto aValues = [](int64_t x, int64_t y, int64_t b) { return std::fabs(noise(x + 7, y, b)) * 2.5f; };
  struct Case {
    int32_t w, s, h;
  };
  for (const Case c : {Case{5, 70, 100}, Case{5, 70, 50}, Case{12, 35, 25}, Case{3, 100, 0}}) {
    SCOPED_TRACE(c.w * 1000 + c.h);
    // The dilation alone (hardness 100), then with the softening.
    image(4, X, Y, 3, "RGB", aValues);
    image(8, X, Y, 3, "RGB", bObjects);
    int32_t w = c.w, s = c.s, h = 100;
    // Hardness 100 leaves store 28 as the pure dilation, which is exported before the softened
    // run.
    SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    ASSERT_EQ(FIXErrCode, 0);
    writeRaw("ko_dil.raw", RMMat[28]);
    // B is refilled because the first run cleared its margin.
    image(8, X, Y, 3, "RGB", bObjects);
    h = c.h;
    SUBAriKnockOutColour(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    ASSERT_EQ(FIXErrCode, 0);
    writeRaw("ko_mask.raw", RMMat[30]);
    writeRaw("ko_soft.raw", RMMat[28]);
    writeRaw("ko_a.raw", RMMat[4]);
    writeRaw("ko_b.raw", RMMat[8]);
    writeRaw("ko_colour.raw", RMMat[0]);
    // Binary knock-out on the same operands (B's margin already clear).
    SUBAriKnockOutBinary(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    ASSERT_EQ(FIXErrCode, 0);
    writeRaw("ko_clip.raw", RMMat[30]);
    writeRaw("ko_soft2.raw", RMMat[28]);
    writeRaw("ko_binary.raw", RMMat[0]);
    const int32_t n = knockOutSoftSize(c.w, c.h);
    // The script builds the mask as 255 where any band of B exceeds 0.5. The dilation is four line
    // maximum filters sized by the HV and DG tables, compared only inside edge. The softening
    // replays two float32 box passes of n when n ≥ 3. Colour keeps B under the mask and (255 −
    // soft·k)/255·A elsewhere. Binary is L·(1 − c) + c·fade2 with c = (255 − L)/255.
    const std::string script = R"(
import sys, numpy as np
from scipy import ndimage
ny, nx, w, s, n = map(int, sys.argv[1:6])
HV = [0,3,5,3,5,7,5,7,9,7,9,11,9,11,13,11,13,15,13,15,17]
DG = [0,1,1,3,3,3,5,5,5,7,7,7,9,9,9,11,11,11,13,13,13]
f32 = np.float32
def rd(name, bands=1): return np.fromfile(name, f32).reshape(bands, ny, nx)
a, b = rd('ko_a.raw', 3), rd('ko_b.raw', 3)
mask, dil, soft = rd('ko_mask.raw')[0], rd('ko_dil.raw')[0], rd('ko_soft.raw')[0]
ok = True
def check(name, got, want):
    global ok
    if not np.array_equal(got, want):
        bad = np.argwhere(got != want)
        print(name, 'differs at', bad[:5], got[tuple(bad[0])], want[tuple(bad[0])]); ok = False
check('mask', mask, np.where((b > 0.5).any(axis=0), f32(255), f32(0)))
# Dilation: four line maximum filters, compared where every pass computed.
feet = [np.ones((1, HV[w])), np.ones((HV[w], 1)), np.eye(DG[w]), np.fliplr(np.eye(DG[w]))]
ref = mask
for fp in feet: ref = ndimage.maximum_filter(ref, footprint=fp.astype(bool), mode='constant', cval=0)
edge = sum(max(fp.shape) // 2 + 1 for fp in feet)
check('dilation', dil[edge:-edge, edge:-edge], ref[edge:-edge, edge:-edge])
# Softening: float32 replay of the two box passes over the dilated seam.
if n >= 3:
    g, r = f32(1.0 / n), n // 2
    t = np.zeros_like(dil)
    acc = np.zeros((ny - 2 * r, nx), f32)
    for j in range(n): acc = (acc + (dil[j:j + ny - 2 * r] * g).astype(f32)).astype(f32)
    t[r:ny - r] = acc
    out = np.zeros_like(dil)
    acc = np.zeros((ny, nx - 2 * r), f32)
    for i in range(n): acc = (acc + (t[:, i:i + nx - 2 * r] * g).astype(f32)).astype(f32)
    out[:, r:nx - r] = acc
    check('softening', soft, out)
else:
    check('softening', soft, dil)
k = np.float64(f32(s / 100.0))
fade = ((255.0 - soft.astype(np.float64) * k) / 255.0 * a.astype(np.float64))
check('colour', rd('ko_colour.raw', 3), np.where(mask > 0, b, fade.astype(f32)))
L = np.clip(b, 0, 255).astype(f32)
check('clip', rd('ko_clip.raw', 3), L)
soft2 = rd('ko_soft2.raw', 3)[0]
fade2 = ((255.0 - soft2.astype(np.float64) * k) / 255.0 * a.astype(np.float64)).astype(f32)
c = ((f32(255) - L[0]) / f32(255)).astype(f32)
check('binary', rd('ko_binary.raw', 3), (L[0] * (f32(1) - c) + c * fade2).astype(f32))
sys.exit(0 if ok else 1)
)";
    // The arguments ny, nx, w, s and n are passed in the order the script unpacks them.
    EXPECT_TRUE(runPython("ko_ref.py", script,
                          std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) + " " +
                              std::to_string(c.w) + " " + std::to_string(c.s) + " " + std::to_string(n)));
  }
}

// Line work L is its own opacity: c = (255 − L)/255 and out = L(1 − c) + c·t, with t = 100 at
// strength 0. For L = 127.5, c = 0.5, giving 63.75 + 50. L = 300 clips to 255, giving 255. L = 0
// gives 100.
TEST_F(KnockOutTest, BinaryLineWorkIsItsOwnOpacity) {
  struct Case {
    float L;
    float expect;  // A = 100, t = A
  };
  for (const Case c : {Case{255, 255}, Case{0, 100}, Case{127.5f, 63.75f + 50.0f}, Case{300, 255}}) {
    SCOPED_TRACE(c.L);
    image(4, 8, 6, 1, "MONO", [](int64_t, int64_t, int64_t) { return 100.0f; });
    image(8, 8, 6, 1, "MONO", [&](int64_t x, int64_t y, int64_t) { return x == 4 && y == 3 ? c.L : 0.0f; });
    int32_t w = 0, s = 0, h = 100;  // no fade: t = a
    SUBAriKnockOutBinary(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_FLOAT_EQ(RMMat[0].at(4, 3, 1), c.expect);
    EXPECT_EQ(RMMat[0].at(6, 3, 1), 100.0f);
  }
  EXPECT_TRUE(logHas(hf.text2, "Freistellung (Band I/binär): Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Freistellung (binär) : Fertig.");
  // Scratch stores 28 and 30 are freed after the run.
  EXPECT_EQ(RMOccupied[28], 0);
  EXPECT_EQ(RMOccupied[30], 0);
}

// B has 255 in all four bands at (4,3), but only band 4 gets it. Bands 1 to 3 get the faded
// background (255 − 255·0.5)/255·100 = 50. At (5,3), inside the 3 by 3 seam, band 4 is also 50.
// A's model is written in lower case.
TEST_F(KnockOutTest, BinaryOnCmykPutsLineWorkIntoBlackOnly) {
  image(4, 8, 6, 4, "cmyk", [](int64_t, int64_t, int64_t) { return 100.0f; });
  image(8, 8, 6, 4, "CMYK", [](int64_t x, int64_t y, int64_t) { return x == 4 && y == 3 ? 255.0f : 0.0f; });
  int32_t w = 1, s = 50, h = 100;
  SUBAriKnockOutBinary(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, s, h);
  ASSERT_EQ(FIXErrCode, 0);
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(RMMat[0].at(4, 3, b), 50.0f) << b;  // t = a / 2 under the seam
  EXPECT_EQ(RMMat[0].at(4, 3, 4), 255.0f);
  EXPECT_EQ(RMMat[0].at(5, 3, 4), 50.0f);
}

class SmartTest : public KnockOutTest {
 protected:
  // Resets FIXErrCode and runs the intelligent knock-out from stores 4 and 8 into store 0 with
  // default offsets.
  void run(int32_t w, int32_t d, int32_t h) {
    FIXErrCode = 0;
    SUBAriKnockOutSmart(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, d, h);
  }
};

// text1 also logs other entries, so only the known pass names are kept and their order compared.
// The 77 values put in A's and B's margins must come back as 0.
TEST_F(SmartTest, PassesNamesAndMargins) {
  GLBTestGeneration = -1;
  image(4, 30, 20, 3, "RGB", [](int64_t, int64_t, int64_t) { return 100.0f; });
  image(8, 30, 20, 3, "RGB", [](int64_t x, int64_t y, int64_t b) { return x == 9 && y == 9 ? 50.0f * b : 0.0f; });
  RMMat[4].at(-15, 3, 2) = 77.0f;
  // Row 36 lies 16 rows above Y = 20, inside B's margin.
  RMMat[8].at(3, 20 + 16, 1) = 77.0f;
  run(2, 40, 50);
  ASSERT_EQ(FIXErrCode, 0);
  const std::vector<std::string> passes = {"ALPHA PASS",       "BGR PASS",         "MONO PASS", "1ST FILTER BLOCK",
                                           "2ND FILTER BLOCK", "MASK GENERATION",  "MASK FILTER",
                                           "3RD FILTER BLOCK", "4TH FILTER BLOCK", "OP PASS"};
  std::vector<std::string> seen;
  for (const std::string& t : hf.text1.log)
    if (std::find(passes.begin(), passes.end(), t) != passes.end()) seen.push_back(t);
  EXPECT_EQ(seen, passes);
  EXPECT_EQ(RMFileName[26], "<Vordergrund/Vollfarbe>");
  EXPECT_EQ(RMFileName[27], "<Freistellungsmaske>");
  EXPECT_EQ(RMHeader[27].RadWLev, 0);
  EXPECT_EQ(RMHeader[27].RadBLev, 10000);
  EXPECT_EQ(RMFileName[28], "<Pseudovordergrund>");
  EXPECT_EQ(RMFileName[29], "<Protosignatur>");
  EXPECT_EQ(RMFileName[30], "<Pseudohintergrund>");
  EXPECT_EQ(RMFileName[20], "<Vordergrund/Alphabild>");
  EXPECT_EQ(RMMat[4].at(-15, 3, 2), 0.0f);
  EXPECT_EQ(RMMat[8].at(3, 36, 1), 0.0f);
  EXPECT_EQ(hf.text2.text(), "Vordergrundbild intelligent freistellen: Fertig.");
  EXPECT_TRUE(logHas(hf.text2, "Vordergrundbild intelligent freistellen: Adresse 20"));
  EXPECT_TRUE(kernelOnes());
}

// With g = d/100·255, e = max(g − (F − P), 0) and r = min(e/P, 1) for P > 0.1, otherwise 0. In the
// third case g = 0, e = 50 and r = 0.5. In the fourth case e = max(−50, 0) = 0.
TEST_F(SmartTest, FadeCases) {
  // A: P in every band; B: F everywhere (so the whole image is foreground).
  struct Case {
    float P, F;
    int32_t difference;
    float r;  // expected fade
  };
  const Case cases[] = {
      {100, 200, 100, 0.784313f},  // e = 155, r = min(1.55, 1) · 200/255
      {0.05f, 200, 100, 0.0f},     // too dark a background: no fade
      {100, 50, 0, 50.0f / 100.0f * 50.0f / 255.0f},  // F < P fades with difference 0
      {100, 150, 0, 0.0f},                            // F > P does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.P);
    image(4, 10, 8, 1, "MONO", [&](int64_t, int64_t, int64_t) { return c.P; });
    image(8, 10, 8, 1, "MONO", [&](int64_t, int64_t, int64_t) { return c.F; });
    run(1, c.difference, 100);
    ASSERT_EQ(FIXErrCode, 0);
    // Alpha is F/255 and the full colour is F/alpha, so the expected value is (1 − alpha)(1 − r)P
    // + alpha·full.
    const float alpha = static_cast<float>(c.F / 255.0);
    const float full = c.F / (alpha * 255.0f / 255.0f);
    const float expect = (1.0f - alpha) * ((1.0f - c.r) * c.P) + alpha * full;
    EXPECT_NEAR(RMMat[0].at(5, 4, 1), expect, 2e-4f * std::max(1.0f, expect));
  }
}

TEST_F(SmartTest, OffsetsShiftTheForeground) {
  // One pixel unit per geo unit: an offset of (2, -1) reads B two columns to
  // the east and one row to the south.
  const auto aPlane = [](int64_t, int64_t, int64_t) { return 100.0f; };
  // The 200 dot in B gives the comparison a pixel that differs from the flat 100 of A.
  const auto bDot = [](int64_t x, int64_t y, int64_t) { return x == 9 && y == 6 ? 200.0f : 0.0f; };
  image(4, 16, 12, 1, "MONO", aPlane);
  image(8, 16, 12, 1, "MONO", bDot);
  int32_t w = 1, d = 50, hd = 100;
  SUBAriKnockOutSmart(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, d, hd);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix plain = RMMat[0];
  image(4, 16, 12, 1, "MONO", aPlane);
  image(8, 16, 12, 1, "MONO", bDot);
  // The last two arguments are the offsets (2, −1).
  SUBAriKnockOutSmart(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, w, d, hd, 2.0, -1.0);
  ASSERT_EQ(FIXErrCode, 0);
  // Makes sure the dot changes the output, so the shift comparison is not trivially met.
  EXPECT_NE(plain.at(9, 6, 1), 100.0f);
  // y from 2 to 10 and x from 1 to 12 keep x + 2 and y − 1 inside the 16 by 12 image.
  for (int64_t y = 2; y <= 10; ++y)
    for (int64_t x = 1; x <= 12; ++x) EXPECT_EQ(RMMat[0].at(x, y, 1), plain.at(x + 2, y - 1, 1)) << x << "," << y;
}

// With B all zero, −40 clamps to 0 and 900 clamps to 255.
TEST_F(SmartTest, OutputHeldToByteRange) {
  image(4, 10, 8, 1, "MONO", [](int64_t x, int64_t, int64_t) { return x < 5 ? -40.0f : 900.0f; });
  image(8, 10, 8, 1, "MONO", [](int64_t, int64_t, int64_t) { return 0.0f; });
  run(1, 50, 100);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(2, 4, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(8, 4, 1), 255.0f);
}

// Width 0 makes store 28 equal to store 29. At (5,5) it holds 180, the largest of B's bands 60,
// 120 and 180.
TEST_F(SmartTest, NoWidthTakesTheUndilatedForeground) {
  GLBTestGeneration = -1;
  image(4, 12, 9, 3, "RGB", [](int64_t, int64_t, int64_t) { return 100.0f; });
  image(8, 12, 9, 3, "RGB", [](int64_t x, int64_t y, int64_t b) { return x == 5 && y == 5 ? 60.0f * b : 0.0f; });
  run(0, 30, 100);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(bitEqual(RMMat[28], values(RMMat[29])));
  EXPECT_EQ(RMMat[28].at(5, 5, 1), 180.0f);
}

// An abort at the first poll, inside the alpha separation, gives 90, frees stores 26 to 31 and
// leaves "ALPHA MONO" as the last text1 entry.
TEST_F(SmartTest, AbortAfterAMarkedStepFreesTheScratchStores) {
  image(4, 30, 25, 3, "RGB", [](int64_t, int64_t, int64_t) { return 100.0f; });
  image(8, 30, 25, 3, "RGB", [](int64_t x, int64_t, int64_t) { return x == 9 ? 200.0f : 0.0f; });
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // inside the alpha separation
  run(3, 30, 50);
  EXPECT_EQ(FIXErrCode, 90);
  for (int k = 26; k <= 31; ++k) EXPECT_EQ(RMOccupied[k], 0) << k;
  EXPECT_EQ(hf.text2.text(), "Vordergrundbild intelligent freistellen: Abgebrochen.");
  EXPECT_EQ(hf.text1.log.back(), "ALPHA MONO");
}

// The pixel formula of the intelligent knock-out against a numpy float32
// replay from the stores it leaves in the test generation; B shifted and of
// another size, so that it is sampled through geo coordinates.
TEST_F(SmartTest, FormulaMatchesNumpy) {
  // Keeps every store the script reads.
  GLBTestGeneration = -1;
  image(4, 41, 33, 3, "RGB", [](int64_t x, int64_t y, int64_t b) { return std::fabs(noise(x, y, b)) * 2.6f; });
  image(8, 29, 24, 3, "RGB", [](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x + 3, y, b);
    return v > 60.0f ? (v - 60.0f) * 6.0f : 0.0f;
  });
  // B's south-west corner is at (5,4) with 1.25 geo units per pixel, so the north-east corner is 5
  // + 28·1.25 = 40 and 4 + 23·1.25 = 32.75.
  RMHeader[8].GeoSWPX = cur(5);
  RMHeader[8].GeoSWPY = cur(4);
  RMHeader[8].GeoNEPX = cur(5 + 28 * 1.25);
  RMHeader[8].GeoNEPY = cur(4 + 23 * 1.25);
  run(2, 35, 40);
  ASSERT_EQ(FIXErrCode, 0);
  // Sampled positions of A's grid in B's: worked out here as the program does.
  std::vector<int32_t> col, row;
  // Each column of A is mapped at row 1 into B's image coordinates and rounded with nearbyint. It
  // is then offset by store 27's xlo, and −1 marks a column outside the grid. Rows are mapped the
  // same way at column 1.
  for (int64_t x = RMMat[4].xlo(); x <= RMMat[4].xhi(); ++x) {
    double gx, gy, u, v;
    FIXCoordImg2Geo(RMHeader[4], static_cast<double>(x), 1.0, gx, gy);
    FIXCoordGeo2Img(RMHeader[8], gx, gy, u, v);
    col.push_back(u < RMMat[27].xlo() || u > RMMat[27].xhi() ? -1 : static_cast<int32_t>(std::nearbyint(u) - RMMat[27].xlo()));
  }
  for (int64_t y = RMMat[4].ylo(); y <= RMMat[4].yhi(); ++y) {
    double gx, gy, u, v;
    FIXCoordImg2Geo(RMHeader[4], 1.0, static_cast<double>(y), gx, gy);
    FIXCoordGeo2Img(RMHeader[8], gx, gy, u, v);
    row.push_back(v < RMMat[27].ylo() || v > RMMat[27].yhi() ? -1 : static_cast<int32_t>(std::nearbyint(v) - RMMat[27].ylo()));
  }
  {
    // Writes the columns and then the rows as int32, which the script splits as idx[:nx] and
    // idx[nx:].
    std::ofstream o("sm_idx.raw", std::ios::binary);
    o.write(reinterpret_cast<const char*>(col.data()), static_cast<std::streamsize>(col.size() * 4));
    o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 4));
  }
  for (int k : {4, 20, 26, 27, 28, 30, 0}) writeRaw("sm_" + std::to_string(k) + ".raw", RMMat[k]);
  // The script samples alpha, mask, foreground and full colour through the indices, with zeros
  // outside B. It takes P from store 30, builds the fade from r, F/255 and the mask, and then
  // checks out = clip((1 − al)·t + al·full, 0, 255).
  const std::string script = R"(
import sys, numpy as np
ny, nx, my, mx, d = map(int, sys.argv[1:6])
f32 = np.float32
idx = np.fromfile('sm_idx.raw', np.int32)
col, row = idx[:nx], idx[nx:]
def rd(k, y, x, bands=1): return np.fromfile('sm_%d.raw' % k, f32).reshape(bands, y, x)
a, P, T = rd(4, ny, nx, 3), rd(30, ny, nx)[0], rd(0, ny, nx, 3)
def sample(img):
    out = np.zeros((img.shape[0], ny, nx), f32)
    inside = (row[:, None] >= 0) & (col[None, :] >= 0)
    out[:, inside] = img[:, np.clip(row, 0, None)[:, None], np.clip(col, 0, None)[None, :]][:, inside]
    return out
al, m, F = sample(rd(20, my, mx))[0], sample(rd(27, my, mx))[0], sample(rd(28, my, mx))[0]
full = sample(rd(26, my, mx, 3))
g = f32(f32(d / 100.0) * f32(255))
e = np.maximum(g - (F - P), f32(0)).astype(f32)
with np.errstate(divide='ignore', invalid='ignore'):
    r = np.where(P.astype(np.float64) > 0.1, e / P, f32(0)).astype(f32)
r = np.minimum(r, f32(1))
f = np.clip(F / f32(255), f32(0), f32(1)).astype(f32)
fade = (r * f * m).astype(f32)
t = ((f32(1) - fade) * a).astype(f32)
out = np.clip((f32(1) - al) * t + al * full, f32(0), f32(255)).astype(f32)
if not np.array_equal(out, T):
    bad = np.argwhere(out != T); print('differs at', bad[:5], out[tuple(bad[0])], T[tuple(bad[0])]); sys.exit(1)
)";
  // Passes A's height and width, then store 27's, then the difference 35, which is also passed to
  // run.
  EXPECT_TRUE(runPython("sm_ref.py", script,
                        std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) + " " +
                            std::to_string(RMMat[27].ny()) + " " + std::to_string(RMMat[27].nx()) + " 35"));
}

}  // namespace
