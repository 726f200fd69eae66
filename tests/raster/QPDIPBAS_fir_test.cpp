/*
 * Checks DIPBasFirFilter, which runs a kernel of up to 33 x 33 float taps over every band of the
 * source. It writes a target of the same shape and header, leaving a ring of half the kernel's
 * width and height at 0. A float32 numpy script that rounds each product, gain step and running
 * sum is matched bit for bit, and scipy's correlate is matched within a relative tolerance. Other
 * tests pin how kernel rows map to image rows, how sizes 0, -1 and even are read, and how oversize
 * kernels, bad store numbers, overflow and the abort signal end the run.
 */
#include <cstring>

#include "raster/QPDIPBAS_filters.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Applies the taps in the filter's order in float32: product, times gain,
// running sum, each rounded; plus offset.
const char* kFirReference = R"(
import sys, numpy as np
inp, nb, ny, nx, kf, hw, hh, gain, off, out = sys.argv[1:]
nb, ny, nx, hw, hh = map(int, (nb, ny, nx, hw, hh))
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
K = np.fromfile(kf, np.float32).reshape(33, 33)
g, o = np.float32(float(gain)), np.float32(float(off))
T = np.zeros_like(S)
my, mx = ny - 2 * hh, nx - 2 * hw
np.seterr(all='ignore')
for b in range(nb):
    acc = np.zeros((my, mx), np.float32)
    for j in range(2 * hh + 1):
        for i in range(2 * hw + 1):
            t = K[j, i] * S[b, j:j + my, i:i + mx]
            t = t * g
            acc = acc + t
    T[b, hh:hh + my, hw:hw + mx] = acc + o
T.tofile(out)
)";

// scipy's correlation of the same block, computed its own way, compared
// within 1e-5 relative on the filtered region.
const char* kScipyCheck = R"(
import sys, numpy as np, scipy.ndimage as nd
inp, nb, ny, nx, kf, hw, hh, gain, off, got = sys.argv[1:]
nb, ny, nx, hw, hh = map(int, (nb, ny, nx, hw, hh))
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
K = np.fromfile(kf, np.float32).reshape(33, 33)[:2 * hh + 1, :2 * hw + 1]
G = np.fromfile(got, np.float32).reshape(nb, ny, nx)
for b in range(nb):
    ref = nd.correlate(S[b], K * np.float32(float(gain)), mode='constant') + np.float32(float(off))
    r, g = ref[hh:ny - hh, hw:nx - hw], G[b, hh:ny - hh, hw:nx - hw]
    err = np.max(np.abs(r.astype(np.float64) - g) / np.maximum(np.abs(r), 1e-30))
    if err > 1e-5:
        print('relative error', err)
        sys.exit(1)
)";

// Each test starts from an all-zero kernel. writeKernel flattens its 1-based rows, row by row,
// into the 33 x 33 float32 file the scripts reshape. num prints with %.9g so the script reads back
// the same float32.
class FirTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    kernel = FilterKernel{};
  }
  void writeKernel(const std::string& file) {
    std::vector<float> k(33 * 33);
    for (int a = 1; a <= 33; ++a)
      for (int b = 1; b <= 33; ++b) k[static_cast<size_t>((a - 1) * 33 + b - 1)] = kernel[a][b];
    std::ofstream o(file, std::ios::binary);
    o.write(reinterpret_cast<const char*>(k.data()), static_cast<std::streamsize>(k.size() * 4));
  }
  std::string shapeArgs(const ImageMatrix& m) {
    return std::to_string(m.nb()) + " " + std::to_string(m.ny()) + " " + std::to_string(m.nx());
  }
  static std::string num(float f) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
  }
  FilterKernel kernel;
};

TEST_F(FirTest, MeanOfThreeByThreeLeavesTheOutermostRingZero) {
  // x + 10 * y is linear, so a 3 x 3 mean reproduces it wherever the full window fits, e.g. 2 + 10
  // * 3 = 32 at (2, 3).
  makeStore(4, 5, 4, 1, [](int64_t x, int64_t y, int64_t) { return static_cast<float>(x + 10 * y); });
  RMFileName[0] = "alt";
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) kernel[a][b] = 1.0f;
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 3, 3, 1.0f / 9.0f, 0.0f);
  const ImageMatrix& t = RMMat[0];
  EXPECT_TRUE(t.sameShape(RMMat[4]));
  // The target is marked occupied and takes the source's header.
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_TRUE(RMHeader[0] == RMHeader[4]);
  // A linear ramp is its own mean, inside the matrix and in the margin alike.
  for (int64_t y = t.ylo() + 1; y < t.yhi(); ++y)
    for (int64_t x = t.xlo() + 1; x < t.xhi(); ++x) EXPECT_NEAR(t.at(x, y, 1), x + 10 * y, 1e-3) << x << "," << y;
  // With a half width and height of 1, the outermost row and column on each side have no full
  // window and stay 0.
  for (int64_t x = t.xlo(); x <= t.xhi(); ++x) {
    EXPECT_EQ(t.at(x, t.ylo(), 1), 0.0f);
    EXPECT_EQ(t.at(x, t.yhi(), 1), 0.0f);
  }
  for (int64_t y = t.ylo(); y <= t.yhi(); ++y) {
    EXPECT_EQ(t.at(t.xlo(), y, 1), 0.0f);
    EXPECT_EQ(t.at(t.xhi(), y, 1), 0.0f);
  }
  EXPECT_EQ(hf.text2.text(), "FIR-Filter: Fertig.");
  EXPECT_EQ(hf.progressBar1.max(), 20.0 / 20.0);
  EXPECT_EQ(FIXErrCode, 0);
}

// Pins the kernel's orientation with a single 1 at (2, 2): kernel row a reads source row y + a -
// 2, and kernel column b reads x + b - 2.
TEST_F(FirTest, KernelRowOneWeighsTheLowerImageRow) {
  makeStore(4, 3, 3, 1, [](int64_t x, int64_t y, int64_t) { return x == 2 && y == 2 ? 1.0f : 0.0f; });
  kernel[1][2] = 5.0f;  // row offset -1, column offset 0
  kernel[2][3] = 7.0f;  // row offset 0, column offset +1
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 3, 3, 1.0f, 0.0f);
  EXPECT_EQ(RMMat[0].at(2, 3, 1), 5.0f);  // the pixel above reads (2, 2) through row 1
  EXPECT_EQ(RMMat[0].at(1, 2, 1), 7.0f);  // the pixel to the left reads (2, 2) through column 3
  // (2, 1) would reach (2, 2) only through kernel row 3, which is empty, so it stays 0.
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 0.0f);
}

// Every size form against the float32 reference, bit for bit, over several
// bands and rows long enough for the vector blocks and their tail.
TEST_F(FirTest, MatchesTheFloat32ReferenceBitForBit) {
  struct Case {
    int32_t w, h, hw, hh;
    float gain, offset;
  };
  // Each case gives the half sizes the script should use. A height of 0 takes the width (5, 0
  // gives 2, 2), an even 4 halves to 2 and so spans 5 taps, 0 and -1 halve to 0, and 33 reaches
  // the full 16.
  const Case cases[] = {
      {3, 3, 1, 1, 1.0f / 9.0f, 0.0f}, {5, 0, 2, 2, 0.3f, -1.5f},  {4, 4, 2, 2, 1.1f, 0.25f},
      {0, 0, 0, 0, 0.7f, 3.0f},        {-1, -1, 0, 0, 2.0f, 0.0f}, {1, 7, 0, 3, 0.9f, 0.0f},
      {33, 33, 16, 16, 1e-3f, 1.0f},   {9, 2, 4, 1, 0.01f, 0.0f},
  };
  makeStore(4, 61, 23, 2, noise);
  // Every kernel entry is filled, so a filter that read taps beyond the requested size would
  // differ from the reference.
  for (int a = 1; a <= 33; ++a)
    for (int b = 1; b <= 33; ++b) kernel[a][b] = noise(a, b, 7) / 37.0f;
  writeRaw("fir_in.raw", RMMat[4]);
  writeKernel("fir_kernel.raw");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, c.w, c.h, c.gain, c.offset);
    // A fault would leave the target unfinished, so the comparison is not run.
    ASSERT_EQ(FIXErrCode, 0);
    writeRaw("fir_got.raw", RMMat[0]);
    const std::string args = "fir_in.raw " + shapeArgs(RMMat[4]) + " fir_kernel.raw " + std::to_string(c.hw) + " " +
                             std::to_string(c.hh) + " " + num(c.gain) + " " + num(c.offset);
    ASSERT_TRUE(runPython("fir_reference.py", kFirReference, args + " fir_ref.raw"));
    // bitEqual covers the whole target, the margins and the zero ring included.
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("fir_ref.raw")));
  }
}

TEST_F(FirTest, AgreesWithScipyCorrelate) {
  makeStore(4, 70, 45, 1, [](int64_t x, int64_t y, int64_t b) { return noise(x, y, b) + 250.0f; });
  // Weights run from 1 to 11 without symmetry, so a filter that flipped the kernel, as a
  // convolution does, would fail against scipy's correlate.
  for (int a = 1; a <= 33; ++a)
    for (int b = 1; b <= 33; ++b) kernel[a][b] = 1.0f + static_cast<float>((a * 7 + b * 3) % 11);
  writeRaw("fir_sp_in.raw", RMMat[4]);
  writeKernel("fir_sp_kernel.raw");
  // Height 0 makes each window square, so the script gets w / 2 as both half sizes: 1, 3 and 16.
  for (int32_t w : {3, 7, 33}) {
    SCOPED_TRACE(w);
    DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, w, 0, 0.01f, 2.0f);
    writeRaw("fir_sp_got.raw", RMMat[0]);
    const std::string args = "fir_sp_in.raw " + shapeArgs(RMMat[4]) + " fir_sp_kernel.raw " + std::to_string(w / 2) +
                             " " + std::to_string(w / 2) + " 0.01 2 fir_sp_got.raw";
    EXPECT_TRUE(runPython("fir_scipy.py", kScipyCheck, args));
  }
}

TEST_F(FirTest, OversizeKernelChangesNothing) {
  makeStore(4, 4, 4, 1, noise);
  makeStore(0, 2, 2, 1, [](int64_t, int64_t, int64_t) { return 5.0f; });
  const ImageMatrix before = RMMat[0];
  // 34 in either direction is refused, and so is 34 with height 0, which takes the width.
  for (auto [w, h] : {std::pair{34, 3}, std::pair{3, 34}, std::pair{34, 0}}) {
    hf.text2.setText("");
    DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, w, h, 1.0f, 0.0f);
    EXPECT_EQ(hf.text2.text(), "Impulsantwort ist größer als 33: Filter abgebrochen.");
    // The refusal is a status message, not a fault: FIXErrCode stays 0 and store 0 keeps its 2 x 2
    // shape and its values of 5.
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(RMMat[0].sameShape(before));
    EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(before.data(), before.data() + before.size())));
  }
}

// Bad sizes and store numbers from job files end in the reporting style
// without touching memory outside the arrays.
TEST_F(FirTest, BadArgumentsAreReportedFaults) {
  makeStore(4, 6, 5, 1, noise);
  struct Case {
    int32_t src, dst, w, h;
  };
  // The cases are a negative width, a negative height, source number 32 and target number -1.
  for (const Case& c : {Case{4, 0, -2, 3}, Case{4, 0, 3, -5}, Case{32, 0, 3, 3}, Case{4, -1, 3, 3}}) {
    SCOPED_TRACE(std::to_string(c.w) + "/" + std::to_string(c.src) + "/" + std::to_string(c.dst));
    FIXErrCode = 0;
    expectReport();
    // RMMat is indexed only with numbers 0 to 31. For the other numbers another store's matrix is
    // passed, so only the number given is out of range.
    ImageMatrix& target = c.dst >= 0 && c.dst < 32 ? RMMat[c.dst] : RMMat[1];
    ImageMatrix& source = c.src >= 0 && c.src < 32 ? RMMat[c.src] : RMMat[4];
    DIPBasFirFilter(source, c.src, target, c.dst, kernel, c.w, c.h, 1.0f, 0.0f);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Bild FIR-filtern"), std::string::npos);
    EXPECT_NE(h->boxes()[0].prompt.find("Index au"), std::string::npos);
    // Each reported fault leaves FIXErrCode at 93.
    EXPECT_EQ(FIXErrCode, 93);
    h->clearRecords();
  }
  // A source never given bounds; and the trap stays installed in the test
  // generation mode.
  GLBTestGeneration = -1;
  ImageMatrix none;
  expectReport();
  // The source matrix was never dimensioned, and the call still ends in exactly one report.
  DIPBasFirFilter(none, 4, RMMat[0], 0, kernel, 3, 3, 1.0f, 0.0f);
  EXPECT_EQ(h->boxes().size(), 1u);
}

// Integer halving of -1 is 0: a width or height of -1 is the single tap (1, 1)
// over the whole array, and gets no report.
TEST_F(FirTest, MinusOneActsAsTheSingleTap) {
  makeStore(4, 5, 4, 2, noise);
  kernel[1][1] = 3.0f;
  kernel[1][2] = kernel[2][1] = 100.0f;  // outside the single tap
  // This 1 x 1 run gives the expected result for every size tried below.
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 1, 1, 0.5f, 2.0f);
  const ImageMatrix single = RMMat[0];
  for (auto [w, hgt] : {std::pair{-1, -1}, std::pair{-1, 0}, std::pair{1, -1}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(w) + "/" + std::to_string(hgt));
    // The target is shrunk before each run, so a match can only come from the call dimensioning it
    // again.
    RMMat[0].redim(0, 1, 0, 1, 0, 1);
    DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, w, hgt, 0.5f, 2.0f);
    EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(single.data(), single.data() + single.size())));
    EXPECT_EQ(hf.text2.text(), "FIR-Filter: Fertig.");
  }
  // At the margin corner the single tap still applies: 3 * v is rounded first, then multiplied by
  // the gain 0.5, and then 2 is added.
  EXPECT_EQ(RMMat[0].at(-15, -15, 2), (3.0f * RMMat[4].at(-15, -15, 2)) * 0.5f + 2.0f);
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(FirTest, OverflowEndsThroughTheReportAndStoresNoInfinity) {
  // Row 30 holds 3e38. The 3 x 3 sum for row 29 adds three such values, 9e38, which is beyond
  // float's range, while row 28's window over rows 27 to 29 sums nine ones to 9.
  makeStore(4, 8, 50, 1, [](int64_t, int64_t y, int64_t) { return y == 30 ? 3e38f : 1.0f; });
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) kernel[a][b] = 1.0f;
  expectReport();
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 3, 3, 1.0f, 0.0f);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("berlauf"), std::string::npos);
  const ImageMatrix& t = RMMat[0];
  for (int64_t i = 0; i < t.size(); ++i) ASSERT_TRUE(std::isfinite(t.data()[i]));
  EXPECT_EQ(t.at(3, 28, 1), 9.0f);  // rows before the fault stay written
  EXPECT_EQ(t.at(3, 29, 1), 0.0f);  // the faulting row is not stored
  EXPECT_EQ(t.at(3, 40, 1), 0.0f);
  EXPECT_NE(hf.text2.text(), "FIR-Filter: Fertig.");
}

TEST_F(FirTest, AbortIsSeenAtRowsDivisibleByTwentyAndKeepsTheRowsWritten) {
  makeStore(4, 10, 60, 2, [](int64_t, int64_t, int64_t) { return 1.0f; });
  kernel[1][1] = 2.0f;
  // Acting rows of band I: 0, 20, 40 ... ; the second is 20.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 1, 1, 1.0f, 0.0f);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "FIR-Filter, Band I: abgebrochen.");
  // With all ones and the tap 2, each written pixel is 2. Row 20, where the abort is seen, is
  // still written, but row 21 and the whole second band are not.
  EXPECT_EQ(RMMat[0].at(1, 20, 1), 2.0f);
  EXPECT_EQ(RMMat[0].at(1, 21, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(1, 5, 2), 0.0f);
  EXPECT_EQ(RMOccupied[0], -1);
}

// Band numbers use I's only: the fourth band is IIII, not IV.
TEST_F(FirTest, BandTitlesUseRomanNumerals) {
  makeStore(4, 2, 2, 4, noise);
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, kernel, 1, 1, 1.0f, 0.0f);
  std::vector<std::string> titles;
  for (const std::string& s : hf.text2.log)
    if (s.find(": Adresse 0") != std::string::npos) titles.push_back(s);
  EXPECT_EQ(titles, (std::vector<std::string>{"FIR-Filter, Band I: Adresse 0", "FIR-Filter, Band II: Adresse 0",
                                              "FIR-Filter, Band III: Adresse 0", "FIR-Filter, Band IIII: Adresse 0"}));
}

}  // namespace
