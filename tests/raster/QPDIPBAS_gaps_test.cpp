/*
 * Checks DIPBasFirFilterGaps, which filters with a double MATMatrix kernel while skipping pixels
 * equal to -9999. The numpy script spells out the rule. Valid products times gain are summed along
 * with their weights, and the sum is scaled by the matrix's total over the valid weight (1e-12
 * when there is none). The offset is then added, and an empty centre stays -9999. The tests work
 * small cases by hand, compare with DIPBasFirFilter where nothing is empty, match the script bit
 * for bit and check size faults.
 */
#include "raster/QPDIPBAS_filters.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// ks sums the whole kr x kc matrix, not only the taps in use, so a 5 x 3 window of the 9 x 9
// kernel is still scaled to the full kernel's total.
const char* kGapReference = R"(
import sys, numpy as np
inp, nb, ny, nx, kf, kr, kc, hw, hh, gain, off, out = sys.argv[1:]
nb, ny, nx, kr, kc, hw, hh = map(int, (nb, ny, nx, kr, kc, hw, hh))
np.seterr(all='ignore')
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
K = np.fromfile(kf, np.float64).reshape(kr, kc)
ks = np.float32(0)
for a in range(kr):
    for b in range(kc):
        ks = np.float32(np.float64(ks) + K[a, b])
g, o, E = np.float32(float(gain)), np.float32(float(off)), np.float32(-9999)
T = np.zeros_like(S)
my, mx = ny - 2 * hh, nx - 2 * hw
for b in range(nb):
    s = np.zeros((my, mx), np.float32)
    w = np.zeros((my, mx), np.float32)
    for j in range(2 * hh + 1):
        for i in range(2 * hw + 1):
            v = S[b, j:j + my, i:i + mx]
            k = np.float32(K[j, i])
            ok = v != E
            s = np.where(ok, s + (v * g) * k, s)
            w = np.where(ok, w + k, w)
    w[w == 0] = np.float32(1e-12)
    r = (ks / w) * s + o
    r[S[b, hh:hh + my, hw:hw + mx] == E] = E
    T[b, hh:hh + my, hw:hw + mx] = r
T.tofile(out)
)";

class GapTest : public rastertest::RasterTest {
 protected:
  void binomial(int32_t n) {
    MatBinomialKernel(n, GLBGapFilterKernel);
    // The gain is 1 / 2^(2n - 2): 1/16 for n = 3, 1/256 for n = 5 and 1/65536 for n = 9.
    gain = 1.0f / static_cast<float>(1 << (2 * n - 2));
  }
  float gain = 1.0f;
};

TEST_F(GapTest, EmptyPixelRules) {
  binomial(3);  // 1 2 1 / 2 4 2 / 1 2 1, sum 16, gain 1/16
  const float E = -9999.0f;
  makeStore(4, 6, 6, 1, [E](int64_t x, int64_t y, int64_t) {
    if (x == 2 && y == 2) return 8.0f;  // the only valid pixel of its window
    if (x == 5 && y == 5) return E;     // an empty centre among valid pixels
    if (x >= 4 && y >= 4) return 5.0f;
    return E;
  });
  DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, 3, 3, gain, 0.5f);
  const ImageMatrix& t = RMMat[0];
  EXPECT_EQ(t.at(5, 5, 1), E);
  // At (2, 2) only the centre weight 4 is valid: (16 / 4) * (8 * gain * 4) = 8, plus 0.5.
  EXPECT_NEAR(t.at(2, 2, 1), 8.0f * gain * 16.0f + 0.5f, 1e-5);
  EXPECT_NEAR(t.at(5, 4, 1), 5.0f + 0.5f, 1e-5);  // valid neighbours scaled up to the full weight
  EXPECT_EQ(t.at(1, 1, 1), E);
  EXPECT_EQ(hf.text2.text(), "FIR-Filter: Fertig.");
}

TEST_F(GapTest, ValidTapsOfWeightZeroGiveTheOffset) {
  GLBGapFilterKernel = MATMatrix(3, 3);
  GLBGapFilterKernel(1, 1) = 1.0;  // the only weight, on a tap that is empty
  makeStore(4, 4, 4, 1, [](int64_t x, int64_t y, int64_t) { return x == 1 && y == 1 ? -9999.0f : 3.0f; });
  DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, 3, 3, 1.0f, 0.75f);
  // At (2, 2) the weighted tap reads the empty (1, 1), so the valid weight is 0 and is replaced by
  // 1e-12. The sum is 0, leaving only the offset.
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 0.75f);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 3.75f);  // a window whose weighted tap is valid: 3 * 1 / 1 + 0.75
}

TEST_F(GapTest, WithoutEmptyPixelsItIsThePlainFilterUpToRounding) {
  // With nothing empty, the scale is the kernel's total over that same total, and the sums are
  // rounded in another order. That is why the two filters agree only within 1e-4 relative.
  binomial(5);
  FilterKernel k{};
  for (int a = 1; a <= 5; ++a)
    for (int b = 1; b <= 5; ++b) k[a][b] = static_cast<float>(GLBGapFilterKernel(a, b));
  makeStore(4, 40, 30, 1, noise);
  DIPBasFirFilterGaps(RMMat[4], 4, RMMat[1], 1, GLBGapFilterKernel, 5, 5, gain, 1.0f);
  DIPBasFirFilter(RMMat[4], 4, RMMat[0], 0, k, 5, 5, gain, 1.0f);
  for (int64_t i = 0; i < RMMat[0].size(); ++i)
    ASSERT_NEAR(RMMat[1].data()[i], RMMat[0].data()[i], 1e-4 * (1.0 + std::fabs(RMMat[0].data()[i]))) << i;
}

TEST_F(GapTest, MatchesTheFloat32ReferenceBitForBit) {
  binomial(9);
  makeStore(4, 50, 27, 2, [](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x, y, b);
    // Values above 40 become empty, scattering gaps over both bands.
    return v > 40.0f ? -9999.0f : v;
  });
  writeRaw("gap_in.raw", RMMat[4]);
  {
    std::ofstream o("gap_kernel.raw", std::ios::binary);
    // The kernel goes to the script as the matrix's raw doubles, which the script reads back as 9
    // x 9 float64.
    o.write(reinterpret_cast<const char*>(GLBGapFilterKernel.data()),
            static_cast<std::streamsize>(GLBGapFilterKernel.size() * sizeof(double)));
  }
  // Sizes 9 x 9, 5 x 3, and 4 with height 0 (half sizes 2 and 2) all use the same 9 x 9 matrix.
  for (auto [w, hgt] : {std::pair{9, 9}, std::pair{5, 3}, std::pair{4, 0}}) {
    SCOPED_TRACE(w);
    DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, w, hgt, gain, -2.0f);
    const int hh = (hgt == 0 ? w : hgt) / 2;
    char g[40];
    std::snprintf(g, sizeof g, "%.9g", static_cast<double>(gain));
    const std::string args = "gap_in.raw 2 " + std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) +
                             " gap_kernel.raw 9 9 " + std::to_string(w / 2) + " " + std::to_string(hh) + " " + g +
                             " -2 gap_ref.raw";
    ASSERT_TRUE(runPython("gap_reference.py", kGapReference, args));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("gap_ref.raw")));
  }
}

TEST_F(GapTest, TapsBeyondTheKernelMatrixAreAReportedFault) {
  binomial(3);
  makeStore(4, 6, 6, 1, noise);
  // Sizes reaching past the 3 x 3 matrix, and a negative width, end in a reported fault, yet store
  // 0 is still left marked occupied.
  for (auto [w, hgt] : {std::pair{5, 3}, std::pair{3, 5}, std::pair{-2, 3}}) {
    expectReport();
    DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, w, hgt, 1.0f, 0.0f);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei lückensensitivem FIR-Filter"), std::string::npos);
    EXPECT_EQ(RMOccupied[0], -1);
    h->clearRecords();
  }
  hf.text2.setText("");
  // 35 also reaches past the matrix, yet the oversize status message is what results.
  DIPBasFirFilterGaps(RMMat[4], 4, RMMat[0], 0, GLBGapFilterKernel, 35, 0, 1.0f, 0.0f);
  EXPECT_EQ(hf.text2.text(), "Impulsantwort ist größer als 33: Filter abgebrochen.");
}

}  // namespace
