/*
 * Tests the image-wide colour-model conversions that read a source in store 4 and write store 0:
 * RGB, CMYK, MONO and XY in several directions, plus the maximum over bands. The central test
 * dumps the source and runs the embedded float32 numpy forms, then demands bit-for-bit equality
 * over four level cases. Other tests trace known pixels and check that a wrong source model leaves
 * store 0 alone and that CMYK to MONO frees its scratch store 31. They also check that an abort
 * leaves part-converted columns and that the command dispatcher reaches each conversion by name.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/TerrainCommands.h"
#include "terrain_test_util.h"
#include "tests/judge.h"

namespace {

// Width and height of the source store built by source().
constexpr int32_t ModelsX = 9, ModelsY = 3;

// Pixel values spread over and beyond the level range, a few exact tones.
float grid(int64_t x, int64_t y, int64_t b) {
  // 204 and 229.5 are the tones of the hand traces below; -12 and 300 lie outside the level range
  // so that the clamps are exercised.
  static const float exact[] = {0.0f, 255.0f, 127.5f, 63.75f, 204.0f, 229.5f, -12.0f, 300.0f};
  // Offsetting by 40 keeps k positive for coordinates above -40; every third k picks an exact
  // tone, the rest spread over [-30, 290).
  const int64_t k = (x + 40) * 7 + (y + 40) * 13 + b * 5;
  if (k % 3 == 0) return exact[(k / 3) % 8];
  return static_cast<float>(((k * 2654435761LL) % 100003) / 100003.0 * 320.0 - 30.0);
}

// The whole array of a store, band by band, row by row.
void modelsDump(int k, const std::string& file) {
  // Each row is xhi - xlo + 1 floats, in the order the script's reshape(nb, -1) reads.
  std::ofstream o(file, std::ios::binary);
  const ImageMatrix& m = RMMat[k];
  for (int64_t b = m.blo(); b <= m.bhi(); ++b)
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      o.write(reinterpret_cast<const char*>(m.row(y, b)), (m.xhi() - m.xlo() + 1) * 4);
}
std::vector<float> modelsReadAll(const std::string& file) {
  // Opening at the end makes tellg the size; whole floats only, then the read starts again from 0.
  std::ifstream i(file, std::ios::binary | std::ios::ate);
  std::vector<float> v(static_cast<size_t>(i.tellg()) / 4);
  i.seekg(0);
  i.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size() * 4));
  return v;
}

// numpy forms of the formulas, float32 throughout.
const char* kModelsScript = R"(
import sys
import numpy as np
f32 = np.float32
op, nb, B, W, S, U = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
a = np.fromfile('chr_in.raw', dtype=np.float32).reshape(nb, -1)
Bf, Wf = f32(B), f32(W)
if Bf == Wf: Bf = f32(float(Wf) + 0.1)
r = f32(Bf - Wf)
with np.errstate(all='ignore'):
  if op == 'rgb2cmyk':
    q = f32(1000000.0) if U < 0.1 else f32(1.0 / (U / 100.0))
    t = f32(S) / f32(100)
    if t == f32(1): t = f32(0.999999)
    g = f32(1) / (f32(1) - t); h = f32(1) - g
    n = np.clip((a[:3] - Wf) / r, f32(0), f32(1)).astype(np.float32)
    k0 = n[1] * n[0] * n[2]
    K = np.clip(g * k0 + h, f32(0), f32(1)).astype(np.float32)
    fct = (q - K) / q
    out = np.stack([r * (fct * n[0]) + Wf, r * (fct * n[1]) + Wf, r * (fct * n[2]) + Wf, r * K + Wf])
  elif op == 'cmyk2rgb':
    n = np.minimum((a[:4] - Wf) / r, f32(1)).astype(np.float32)
    c, m, y, k = n
    c1, m1, y1, k1 = f32(1) - c, f32(1) - m, f32(1) - y, f32(1) - k
    cy = c*m1*y1*k1; ma = c1*m*y1*k1; ye = c1*m1*y*k1; re = c1*m*y*k1; gr = c*m1*y*k1; bl = c*m*y1*k1; b3 = c*m*y*k1
    out = np.stack([r*((((cy+bl)+gr)+b3)+k)+Wf, r*((((ma+re)+bl)+b3)+k)+Wf, r*((((gr+ye)+re)+b3)+k)+Wf])
  elif op == 'rgb2mono':
    out = ((a[0] + a[1]) + a[2]) / f32(3)
  elif op == 'xy2rgb':
    out = np.stack([a[0], (a[0] + a[1]) / f32(2), a[1]])
  elif op == 'mono2cmyk':
    w = [f32(v / 255.0) for v in (255.0, 127.0, 3.5, 0.0)]
    out = np.stack([a[0] * wk for wk in w])
np.asarray(out, dtype=np.float32).tofile('chr_ref.raw')
)";

class ColourModelTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // Every test gets the same grey table, since the conversions read this global.
    GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  }
  // Levels go into the header scaled by 10000 and rounded, the form the conversions read.
  static void levels(int k, double B, double W) {
    RMHeader[k].RadBLev = std::llround(B * 10000);
    RMHeader[k].RadWLev = std::llround(W * 10000);
  }
  static void source(int bands, const char* mode) {
    // The file name quelle.fix is expected to carry over into store 0.
    makeStore(4, ModelsX, ModelsY, bands, grid, "quelle.fix");
    RMHeader[4].RadMode = mode;
  }
  // The script receives the levels as doubles, plus S and U for rgb2cmyk. EXPECT is used because
  // an ASSERT macro cannot return from a function that returns a vector.
  static std::vector<float> reference(const std::string& op, int nb, double B, double W, int S = 0, int U = 0) {
    modelsDump(4, "chr_in.raw");
    { std::ofstream("chr_ref.py") << kModelsScript; }
    EXPECT_TRUE(judge::run({"python3", "chr_ref.py", op, std::to_string(nb), std::to_string(B), std::to_string(W),
                            std::to_string(S), std::to_string(U)})
                    .passed());
    return modelsReadAll("chr_ref.raw");
  }
  // Compares bit patterns and stops at the first differing element, reporting its index.
  static ::testing::AssertionResult bitEqual(int k, const std::vector<float>& ref) {
    modelsDump(k, "chr_out.raw");
    const std::vector<float> ours = modelsReadAll("chr_out.raw");
    if (ours.size() != ref.size()) return ::testing::AssertionFailure() << ours.size() << " vs " << ref.size();
    for (size_t i = 0; i < ours.size(); ++i)
      if (std::memcmp(&ours[i], &ref[i], 4) != 0)
        return ::testing::AssertionFailure() << "element " << i << ": " << ours[i] << " vs " << ref[i];
    return ::testing::AssertionSuccess();
  }
  // Writes v into bands 1, 2, … of pixel (1, 1) in store k.
  static void pixel(int k, std::initializer_list<float> v) {
    int64_t b = 1;
    for (float x : v) RMMat[k].at(1, 1, b++) = x;
  }
  // Bands 1 to bhi of pixel (1, 1) in store k.
  static std::vector<float> at11(int k) {
    std::vector<float> v;
    for (int64_t b = 1; b <= RMMat[k].bhi(); ++b) v.push_back(RMMat[k].at(1, 1, b));
    return v;
  }
};

TEST_F(ColourModelTest, ConversionsEqualNumpyOverLevelCases) {
  const double lv[][2] = {{255, 0}, {0, 255}, {100, 100}, {200.5, -20.25}};
  struct Case {
    const char* op;
    int inBands;
    const char* mode;
    int outBands;
  } cases[] = {{"rgb2cmyk", 3, "RGB", 4}, {"cmyk2rgb", 4, "CMYK", 3}, {"rgb2mono", 3, "rgb", 1},
               {"xy2rgb", 2, "XY", 3},    {"mono2cmyk", 1, "MONO", 4}};
  for (const auto& L : lv)
    for (const Case& c : cases)
      for (int su : {0, 1}) {
        SCOPED_TRACE(std::string(c.op) + " B " + std::to_string(L[0]) + " W " + std::to_string(L[1]));
        resetState();
        // The rgb2mono case gives its source the lower-case mode rgb, which must still be
        // accepted.
        source(c.inBands, c.mode);
        levels(4, L[0], L[1]);
        // Only rgb2cmyk reads S and U. The second pass has U = 0, below 0.1, where the script sets
        // q to 1e6 so that C, M and Y keep nearly all their ink; U = 35 gives q = 100 / 35.
        int32_t S = su ? 75 : 60, U = su ? 0 : 35;
        // Mono-to-CMYK weights; the script applies each as weight / 255 times the value.
        double w[4] = {255.0, 127.0, 3.5, 0.0};
        const std::string op = c.op;
        if (op == "rgb2cmyk") SUBChrRgb2Cmyk(RMMat[4], 4, RMMat[0], 0, S, U);
        if (op == "cmyk2rgb") SUBChrCmyk2Rgb(RMMat[4], 4, RMMat[0], 0);
        if (op == "rgb2mono") SUBChrRgb2Mono(RMMat[4], 4, RMMat[0], 0);
        if (op == "xy2rgb") SUBChrXy2Rgb(RMMat[4], 4, RMMat[0], 0);
        if (op == "mono2cmyk") SUBChrMono2Cmyk(RMMat[4], 4, RMMat[0], 0, w[0], w[1], w[2], w[3]);
        ASSERT_EQ(FIXErrCode, 0);
        // The result must have the target band count in both the matrix and the header, and must
        // keep the source's file name and black level.
        EXPECT_EQ(RMMat[0].bhi(), c.outBands);
        EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.outBands);
        EXPECT_EQ(RMFileName[0], "quelle.fix");
        EXPECT_EQ(RMHeader[0].RadBLev, RMHeader[4].RadBLev);
        EXPECT_TRUE(bitEqual(0, reference(c.op, c.inBands, L[0], L[1], S, U)));
        // The other operations ignore S and U, so one pass is enough.
        if (op != "rgb2cmyk") break;
      }
}

TEST_F(ColourModelTest, KnownPixels) {
  source(3, "RGB");
  pixel(4, {255, 255, 255});
  RMMat[4].at(2, 1, 1) = 204, RMMat[4].at(2, 1, 2) = 204, RMMat[4].at(2, 1, 3) = 204;
  RMMat[4].at(3, 1, 1) = 255, RMMat[4].at(3, 1, 2) = 229.5f, RMMat[4].at(3, 1, 3) = 255;
  int32_t S = 40, U = 120;
  // This first call only shows the adjustment: S 40 comes back as 50, and U 120 as 100.
  SUBChrRgb2Cmyk(RMMat[4], 4, RMMat[0], 0, S, U);
  EXPECT_EQ(S, 50);
  EXPECT_EQ(U, 100);
  S = 60, U = 50;
  // With S 60 and U 50: q = 2, t = 0.6, g = 2.5, h = -1.5. Pixel 1 has n = 1, so K = 1 and the
  // factor is 0.5, giving 127.5 and 255. For 204, n = 0.8 and the product 0.512 gives K = -0.22,
  // clamped to 0, so the inks stay. The third pixel has n = 1, 0.9, 1, so K = 0.75 (191.25) and
  // the factor 0.625 gives 159.375 and 143.4375.
  SUBChrRgb2Cmyk(RMMat[4], 4, RMMat[0], 0, S, U);
  EXPECT_EQ(at11(0), (std::vector<float>{127.5f, 127.5f, 127.5f, 255}));
  for (int64_t b = 1; b <= 4; ++b) EXPECT_EQ(RMMat[0].at(2, 1, b), b < 4 ? 204.0f : 0.0f);
  const float third[] = {159.375f, 143.4375f, 159.375f, 191.25f};
  for (int64_t b = 1; b <= 4; ++b) EXPECT_EQ(RMMat[0].at(3, 1, b), third[b - 1]);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "CMYK");
  EXPECT_EQ(hf.text2.text(), "RGB in CMYK transformieren: fertig.");
  EXPECT_EQ(HPErrFunction, "RGB in CMYK transformieren");

  // A mode padded with spaces still counts as CMYK.
  source(4, "CMYK  ");
  pixel(4, {0, 255, 0, 0});
  RMMat[4].at(2, 1, 1) = 127.5f, RMMat[4].at(2, 1, 2) = 0, RMMat[4].at(2, 1, 3) = 0, RMMat[4].at(2, 1, 4) = 127.5f;
  SUBChrCmyk2Rgb(RMMat[4], 4, RMMat[0], 0);
  // Pixel (1, 1) is pure magenta ink: red k + (1 - k) c = 0, green 1, blue 0.
  EXPECT_EQ(at11(0), (std::vector<float>{0, 255, 0}));
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 191.25f);
  EXPECT_EQ(RMMat[0].at(2, 1, 2), 127.5f);
  // Each channel's tone is k + (1 - k) times its ink's tone.
  for (int64_t y = 1; y <= ModelsY; ++y)
    for (int64_t x = 1; x <= ModelsX; ++x) {
      // A tone is clamped at 1 from above but not from below, like the script's minimum.
      auto tone = [&](int64_t b) { return std::min(1.0, RMMat[4].at(x, y, b) / 255.0); };
      for (int64_t b = 1; b <= 3; ++b)
        EXPECT_NEAR(RMMat[0].at(x, y, b) / 255.0, tone(4) + (1 - tone(4)) * tone(b), 1e-6);
    }

  source(2, "XY");
  pixel(4, {40, 100});
  SUBChrXy2Rgb(RMMat[4], 4, RMMat[0], 0);
  // The middle channel is the mean of X and Y: (40 + 100) / 2 = 70.
  EXPECT_EQ(at11(0), (std::vector<float>{40, 70, 100}));
}

TEST_F(ColourModelTest, WrongModelsAreRefusedAndTheTargetKept) {
  struct Case {
    const char* mode;
    int bands;
    void (*run)();
    const char* box;
    const char* status;
  } cases[] = {
      {"MONO", 3, [] { SUBChrRgb2Mono(RMMat[4], 4, RMMat[0], 0); },
       "Farbraumtransformation von RGB nach MONO nicht möglich: Quellbild ist kein RGB-Bild",
       "Farbraumtransformation von RGB nach MONO fehlgeschlagen: Quellbild (RM04:) ist kein RGB-Bild"},
      {"RGB", 4, [] { SUBChrRgb2Xy(RMMat[4], 4, RMMat[0], 0); },
       "Farbraumtransformation von RGB nach XY nicht möglich: Quellbild ist kein RGB-Bild",
       "Farbraumtransformation von RGB nach XY fehlgeschlagen: Quellbild (RM04:) ist kein RGB-Bild"},
      {"RGB", 3, [] { SUBChrCmyk2Rgb(RMMat[4], 4, RMMat[0], 0); }, nullptr,
       "Farbraumtransformation von CMYK nach RGB fehlgeschlagen: Quellbild (RM04:) ist kein CMYK-Bild"},
      {"RGB", 4, [] { SUBChrCmyk2Mono(RMMat[4], 4, RMMat[0], 0); },
       "Farbraumtransformation von CMYK nach MONO nicht möglich: Quellbild ist kein CMYK-Bild",
       "Farbraumtransformation von CMYK nach MONO fehlgeschlagen: Quellbild (RM04:) ist kein CMYK-Bild"},
      {" XY", 2, [] { SUBChrXy2Mono(RMMat[4], 4, RMMat[0], 0); },
       "Farbraumtransformation von XY nach MONO nicht möglich: Quellbild ist kein XY-Bild",
       "Farbraumtransformation von XY nach MONO fehlgeschlagen: Quellbild (RM04:) ist kein XY-Bild"},
  };
  // The cases pair each conversion with a source whose mode is wrong, whose band count is wrong
  // for a right-sounding mode, or whose mode has a leading space.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    resetState();
    h->clearRecords();
    source(c.bands, c.mode);
    // A recognisable 2 by 2 image named akku in store 0 shows whether a refused run touched it.
    makeStore(0, 2, 2, 1, [](int64_t, int64_t, int64_t) { return 7.0f; }, "akku");
    const ImageMatrix keep = RMMat[0];
    // Only cases with a box prompt expect a message box; CMYK to RGB reports through the status
    // text alone.
    if (c.box) h->answerBox("Fehlermitteilung", platform::kIdOK);
    c.run();
    EXPECT_EQ(FIXErrCode, 72);
    EXPECT_EQ(hf.text2.text(), c.status);
    ASSERT_EQ(h->boxes().size(), c.box ? 1u : 0u);
    if (c.box) { EXPECT_EQ(h->boxes()[0].prompt, c.box); }
    EXPECT_TRUE(RMMat[0].sameShape(keep));
    EXPECT_EQ(RMFileName[0], "akku");
  }
}

TEST_F(ColourModelTest, CmykToMonoGoesThroughStore31AndFreesIt) {
  source(4, "CMYK");
  SUBChrCmyk2Mono(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  // The scratch store 31 ends unoccupied and shrunk to one element.
  EXPECT_EQ(RMOccupied[31], 0);
  EXPECT_EQ(RMMat[31].size(), 1);
  EXPECT_EQ(RMFileName[0], "quelle.fix");
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(hf.text2.text(), "CMYK in MONO transformieren: fertig.");
}

TEST_F(ColourModelTest, MonoToRgbReadsBandOneOfAnyImage) {
  source(3, "RGB");
  double w[3] = {255, 255, 255};
  // With all weights 255, each output band is band 1 unchanged, although the source is RGB.
  SUBChrMono2Rgb(RMMat[4], 4, RMMat[0], 0, w[0], w[1], w[2]);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(HPErrFunction, "MONO IN RGB transformieren");
  for (int64_t b = 1; b <= 3; ++b)
    EXPECT_TRUE(allInside(0, b, 0, [](int64_t x, int64_t y, float v) { return v == grid(x, y, 1); }));
}

TEST_F(ColourModelTest, MaxBand) {
  source(3, "RGB");
  // Pixel (1, 1) is -9999 in every band, so its maximum stays -9999; every other pixel takes the
  // largest of its three bands.
  pixel(4, {-9999, -9999, -9999});
  SUBChrMaxBand(RMMat[4], 4, RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Maximumkanal>");
  EXPECT_EQ(RMMat[0].at(1, 1, 1), -9999.0f);
  EXPECT_TRUE(allInside(0, 1, 0, [](int64_t x, int64_t y, float v) {
    return (x == 1 && y == 1) || v == std::max({grid(x, y, 1), grid(x, y, 2), grid(x, y, 3)});
  }));
  EXPECT_EQ(hf.text2.text(), "Maximumbandbildung: fertig.");
}

TEST_F(ColourModelTest, AbortLeavesNewModelAndConvertedColumns) {
  source(3, "RGB");
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at column 20
  SUBChrRgb2Mono(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  // The new mode and band count are already in the header although the run was aborted; columns up
  // to 20 hold the float mean ((r + g) + b) / 3, and the rest stay 0.
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_TRUE(allInside(0, 1, 0, [](int64_t x, int64_t y, float v) {
    return x > 20 ? v == 0.0f : v == (grid(x, y, 1) + grid(x, y, 2) + grid(x, y, 3)) / 3.0f;
  }));
}

TEST_F(ColourModelTest, CommandsBound) {
  terrainBindCommands();
  source(3, "RGB");
  std::string name = "RGB in CMYK transformieren", type = "UNI", s1, s2;
  int32_t i1 = 30, i2 = 200, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  // Store 0 is prepared by hand as an occupied copy of the source, because Squeeze converts the
  // accumulator.
  RMMat[0] = RMMat[4];
  RMHeader[0] = RMHeader[4];
  RMOccupied[0] = -1;
  // i1 and i2 carry S and U and come back adjusted, 30 to 50 and 200 to 100.
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "CMYK");
  EXPECT_EQ(i1, 50);
  EXPECT_EQ(i2, 100);
  // Each menu name reaches its conversion through its first 16 characters.
  const struct {
    const char* name;
    const char* mode;
    int bands;
  } cases[] = {{"RGB in MONO transfor", "MONO", 1},          {"RGB in XY transformieren", "XY", 2},
               {"MONO in RGB transformieren", "RGB", 3},    {"MONO in CMYK transformieren", "CMYK", 4},
               {"MONO in XY transformieren", "XY", 2},      {"CMYK in RGB transformieren", "RGB", 3},
               {"CMYK in MONO transfo", "MONO", 1},         {"XY in MONO transformieren", "MONO", 1},
               {"XY in RGB transformieren", "RGB", 3},      {"MONO in RGB (Farbkreis)", "RGB", 3},
               {"XY in RGB (Marvek)", "RGB", 3}};
  // Parallel to cases: the model and band count each source must have.
  const char* sourceMode[] = {"RGB", "RGB", "MONO", "MONO", "MONO", "CMYK", "CMYK", "XY", "XY", "MONO", "XY"};
  const int sourceBands[] = {3, 3, 1, 1, 1, 4, 4, 2, 2, 1, 2};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each case starts from a clear error code and a fresh store 0 in its source model.
    FIXErrCode = 0;
    makeStore(0, ModelsX, ModelsY, sourceBands[i], grid, "quelle.fix");
    RMHeader[0].RadMode = sourceMode[i];
    std::string n = cases[i].name;
    // Every weight input is set to 255, whichever ones the dispatcher reads.
    r1 = r2 = CMDExtraPar1 = CMDExtraPar2 = 255;
    Squeeze(n, type, i1, i2, i3, i4, r1, r2, s1, s2);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), cases[i].mode);
    EXPECT_EQ(RMMat[0].bhi(), cases[i].bands);
  }
}

}  // namespace
