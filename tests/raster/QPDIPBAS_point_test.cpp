// DIPBasMultiply and the gradient filters.
#include <limits>

#include "raster/QPDIPBAS_filters.h"
#include "raster/RasterSimd.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

class PointTest : public rastertest::RasterTest {};

// The store holds noise in both bands, except that pixel (1,1) holds -9999 in each band; the
// checks below run over every element of the data, margin included.
TEST_F(PointTest, MultiplyCoversTheMarginAndTreatsEmptyPixelsAsValues) {
  makeStore(4, 3, 2, 2, [](int64_t x, int64_t y, int64_t b) { return x == 1 && y == 1 ? -9999.0f : noise(x, y, b); });
  // A factor of 0 must zero every element, so the loop below also shows that the margin is written
  // and not only pixels 1..3 x 1..2.
  DIPBasMultiply(RMMat[4], 4, RMMat[0], 0, 0.0);
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_EQ(RMMat[0].data()[i], 0.0f);
  DIPBasMultiply(RMMat[4], 4, RMMat[0], 0, 2.0);
  // The -9999 at (1,1) is multiplied like any other value: -9999 * 2 = -19998. No empty-pixel
  // exception applies here.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), -19998.0f);
  DIPBasMultiply(RMMat[4], 4, RMMat[0], 0, 0.1);
  // The expected value is the float product rounded to double, multiplied by 0.1 in double, then
  // rounded back to float. That matches bit for bit only if the multiply also works in double.
  for (int64_t i = 0; i < RMMat[0].size(); ++i)
    ASSERT_EQ(RMMat[0].data()[i], static_cast<float>(static_cast<double>(RMMat[4].data()[i]) * 0.1));
  EXPECT_EQ(hf.text2.text(), "Multiplikation: Fertig.");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Multiplikation: Adresse 0"), hf.text2.log.end());

  // A factor of 1e300 makes every product overflow float. The one expected box carries the
  // multiply fault prompt, and the loop at the end requires that no infinity or NaN is left in the
  // target.
  expectReport();
  DIPBasMultiply(RMMat[4], 4, RMMat[0], 0, 1e300);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Bild multiplizieren"), std::string::npos);
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
}

// Prewitt, Sobel, pointwise, DX and DY over noise with empty pixels, against
// numpy in float32 (magnitude in float64), bit for bit.
const char* kGradientReference = R"(
import sys, numpy as np
inp, nb, ny, nx, method, inv, out = sys.argv[1:]
nb, ny, nx, inv = int(nb), int(ny), int(nx), inv == '1'
np.seterr(all='ignore')
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
T = np.zeros_like(S)
E = np.float32(-9999)
for b in range(nb):
    A = S[b]
    def s(dx, dy):
        return A[1 + dy:ny - 1 + dy, 1 + dx:nx - 1 + dx]
    if method in ('PREWITT', 'SOBEL', 'PUNKT'):
        if method == 'PREWITT':
            gx = (((((s(1, 1) - s(-1, 1)) + s(1, 0)) - s(-1, 0)) + s(1, -1)) - s(-1, -1)) / np.float32(3)
            gy = (((((s(1, 1) - s(1, -1)) + s(0, 1)) - s(0, -1)) + s(-1, 1)) - s(-1, -1)) / np.float32(3)
        elif method == 'SOBEL':
            gx = ((((s(1, 1) - s(-1, 1)) + np.float32(2) * (s(1, 0) - s(-1, 0))) + s(1, -1)) - s(-1, -1)) / np.float32(4)
            gy = ((((s(1, 1) - s(1, -1)) + np.float32(2) * (s(0, 1) - s(0, -1))) + s(-1, 1)) - s(-1, -1)) / np.float32(4)
        else:
            gx = s(1, 0) - s(-1, 0)
            gy = s(0, 1) - s(0, -1)
        m = np.sqrt(gx.astype(np.float64) ** 2 + gy.astype(np.float64) ** 2)
        r = (255.0 - m if inv else m).astype(np.float32)
    else:
        if method == 'DX':
            L, C, R = s(-1, 0), s(0, 0), s(1, 0)
        else:
            L, C, R = s(0, -1), s(0, 0), s(0, 1)
        v = np.where((L != E) & (R != E), (R - L) / np.float32(2),
            np.where(R != E, R - C, np.where(L != E, C - L, np.float32(0)))).astype(np.float32)
        if inv:
            v = np.float32(255) - v
        r = np.where((C == E) & ~((L != E) & (R != E)), E, v)
    T[b, 1:ny - 1, 1:nx - 1] = r
T.tofile(out)
)";

TEST_F(PointTest, GradientsMatchTheReferenceBitForBit) {
  struct Case {
    const char *keyword, *option, *method;
    bool inv;
  };
  // Keywords are matched without regard to case, and "PREW" and "" fall back to pointwise. Options
  // invert when they begin with INV, as "Invertieren", "inv" and "INV" do; "EMPTY" and "INX" do
  // not invert.
  const Case cases[] = {
      {"PREWITT", "", "PREWITT", false}, {"prewitt", "Invertieren", "PREWITT", true}, {"SOBEL", "EMPTY", "SOBEL", false},
      {"Sobel", "inv", "SOBEL", true},   {"PUNKT", "", "PUNKT", false},              {"PREW", "", "PUNKT", false},
      {"", "INX", "PUNKT", false},       {"DX", "EMPTY", "DX", false},               {"dy", "", "DY", false},
      {"DX", "INV", "DX", true},
  };
  // The store is 45 x 19 with 2 bands. Noise above 60 becomes the empty value -9999, so the DX/DY
  // rules for empty neighbours are exercised next to ordinary values.
  makeStore(4, 45, 19, 2, [](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x, y, b);
    return v > 60.0f ? -9999.0f : v;
  });
  // The input is written once. Each case's reference reads the same file, while the target is
  // recomputed from store 4 every time.
  writeRaw("grad_in.raw", RMMat[4]);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + "/" + c.option);
    DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, c.keyword, c.option);
    // The arguments follow the script's order: input, nb = 2, ny, nx, method, 1/0 for inversion,
    // output. The reference writes only T[b, 1:ny-1, 1:nx-1], so the outermost ring of the full
    // array is expected to stay 0.
    const std::string args = "grad_in.raw 2 " + std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) +
                             " " + c.method + (c.inv ? " 1" : " 0") + " grad_ref.raw";
    ASSERT_TRUE(runPython("grad_reference.py", kGradientReference, args));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("grad_ref.raw")));
  }
  EXPECT_EQ(hf.text2.text(), "Gradientenfilter: Fertig.");
}

TEST_F(PointTest, GradientOfConstantsAndRamps) {
  struct Case {
    const char *keyword, *option;
    float constant, ramp;  // result inside the outer ring
  };
  // On the ramp value = x, Prewitt gives gx = (2 + 2 + 2) / 3 = 2 and Sobel gives (2 + 2*2 + 2) /
  // 4 = 2. Pointwise gives 2, DX gives (x+1 - (x-1)) / 2 = 1, and DY gives 0. INV turns these into
  // 255 - value, for example 253 and 255.
  const Case cases[] = {
      {"PREWITT", "", 0, 2}, {"SOBEL", "", 0, 2}, {"PUNKTWEISE", "", 0, 2}, {"PREWITT", "INV", 255, 253},
      {"DX", "", 0, 1},      {"DY", "", 0, 0},    {"DY", "INV", 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + c.option);
    for (bool ramp : {false, true}) {
      // The ramp is x at every element, margin included, so every interior element of the margin
      // sees the same neighbourhood as the image and must give the same result.
      makeStore(4, 6, 5, 1, [ramp](int64_t x, int64_t, int64_t) { return ramp ? static_cast<float>(x) : 7.0f; });
      DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, c.keyword, c.option);
      const ImageMatrix& t = RMMat[0];
      for (int64_t y = t.ylo(); y <= t.yhi(); ++y)
        for (int64_t x = t.xlo(); x <= t.xhi(); ++x) {
          // Elements on the outermost row or column of the whole array have no full 3 x 3
          // neighbourhood and must stay 0.
          const bool ring = x == t.xlo() || x == t.xhi() || y == t.ylo() || y == t.yhi();
          ASSERT_EQ(t.at(x, y, 1), ring ? 0.0f : (ramp ? c.ramp : c.constant)) << x << "," << y;
        }
    }
  }
}

// Every vector level of the derivative gives the same target: empty pixels
// in every arrangement of neighbours, infinities, and rows with a remainder.
TEST_F(PointTest, DerivativeIsTheSameAtEveryVectorLevel) {
  struct Restore {
    // The destructor puts the vector limit back to Avx512 when the test body is left, so the limit
    // set in the loop does not carry over into later tests.
    ~Restore() { raster::simd::limitLevel(raster::simd::Level::Avx512); }
  } restore;
  makeStore(4, 53, 9, 1, [](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x, y, b);
    // A single infinity at (7,3) puts inf - inf and inf/2 into nearby differences, which every
    // level must treat the same way.
    if (x == 7 && y == 3) return std::numeric_limits<float>::infinity();
    return v > 40.0f ? -9999.0f : v;
  });
  for (const char* kw : {"DX", "DY"}) {
    for (const char* option : {"", "INV"}) {
      SCOPED_TRACE(std::string(kw) + " " + option);
      std::vector<float> first;
      for (raster::simd::Level level : {raster::simd::Level::Avx512, raster::simd::Level::Avx2, raster::simd::Level::Sse2}) {
        raster::simd::limitLevel(level);
        DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, kw, option);
        // The Avx512 result is the baseline; the Avx2 and Sse2 results must match it bit for bit,
        // and the failing level is printed as a number.
        if (first.empty()) first.assign(RMMat[0].data(), RMMat[0].data() + RMMat[0].size());
        else EXPECT_TRUE(bitEqual(RMMat[0], first)) << static_cast<int>(level);
      }
    }
  }
}

TEST_F(PointTest, DerivativeRulesForEmptyPixels) {
  const float E = -9999.0f;
  struct Case {
    float L, C, R;
    const char* option;
    float result;
  };
  // The expected values trace the rules. With both neighbours present, (6 - 2) / 2 = 2 even when
  // the centre is empty. With L alone the result is C - L = 3; with R alone it is R - C = 4; with
  // neither it is 0, or 255 under INV. An empty centre without both neighbours stays -9999, also
  // under INV. The last case gives 255 - (4 - 1) / 2 = 253.5.
  const Case cases[] = {
      {2, E, 6, "", 2},  {2, 5, E, "", 3},       {E, 5, 9, "", 4},       {E, 5, E, "", 0},
      {E, 5, E, "INV", 255}, {E, E, 4, "", E}, {3, E, E, "INV", E}, {1, 2, 4, "INV", 253.5f},
  };
  for (const Case& c : cases) {
    for (const char* kw : {"DX", "DY"}) {
      SCOPED_TRACE(std::string(kw) + " " + std::to_string(c.L) + " " + std::to_string(c.C) + " " + std::to_string(c.R));
      // The second letter tells DX from DY, so one case table serves both axes.
      const bool dx = kw[1] == 'X';
      // In the 3 x 3 store only the line through (2,2) along the derivative's axis holds L, C and
      // R. Every other element, margin included, is 0.
      makeStore(4, 3, 3, 1, [&](int64_t x, int64_t y, int64_t) {
        const int64_t d = dx ? x - 2 : y - 2;
        const int64_t other = dx ? y - 2 : x - 2;
        if (other != 0) return 0.0f;
        return d == -1 ? c.L : d == 0 ? c.C : d == 1 ? c.R : 0.0f;
      });
      DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, kw, c.option);
      EXPECT_EQ(RMMat[0].at(2, 2, 1), c.result);
    }
  }
}

// The keyword is compared whole after upper-casing, the option on its first
// three letters: the same image through equivalent spellings gives the same
// target, and the near misses give another one.
TEST_F(PointTest, KeywordAndOptionSpellings) {
  auto run = [&](const char* keyword, const char* option) {
    makeStore(4, 7, 6, 1, noise);
    DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, keyword, option);
    return std::vector<float>(RMMat[0].data(), RMMat[0].data() + RMMat[0].size());
  };
  // These three baselines must differ from each other, as checked next, or the spelling checks
  // below could not tell the outcomes apart.
  const std::vector<float> prewitt = run("PREWITT", ""), pointwise = run("PUNKT", ""),
                           inverted = run("PREWITT", "INV");
  ASSERT_NE(prewitt, pointwise);
  ASSERT_NE(prewitt, inverted);
  EXPECT_EQ(run("prewitt", ""), prewitt);
  EXPECT_EQ(run("PrEwItT", ""), prewitt);
  // The keyword must match whole: a prefix, a trailing blank or an empty string is not PREWITT,
  // and each gives the pointwise result.
  EXPECT_EQ(run("PREW", ""), pointwise);
  EXPECT_EQ(run("PREWITT ", ""), pointwise);
  EXPECT_EQ(run("", ""), pointwise);
  EXPECT_EQ(run("PREWITT", "Invertieren"), inverted);
  EXPECT_EQ(run("PREWITT", "inv"), inverted);
  // "IN" is too short, and "XINV" does not begin with INV, so neither inverts.
  EXPECT_EQ(run("PREWITT", "IN"), prewitt);
  EXPECT_EQ(run("PREWITT", "XINV"), prewitt);
  EXPECT_EQ(run("PREWITT", "EMPTY"), prewitt);
}

TEST_F(PointTest, GradientFaultsAreReported) {
  // Columns hold -3e38 except x = 3, which holds 3e38. Pointwise at x = 2 takes 3e38 - (-3e38) =
  // 6e38, which is beyond the float range.
  makeStore(4, 5, 5, 1, [](int64_t x, int64_t, int64_t) { return x == 3 ? 3e38f : -3e38f; });
  expectReport();
  DIPBasGradientFilter(RMMat[4], 4, RMMat[0], 0, "PUNKT", "");
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Bildgradientenfilter"), std::string::npos);
  // After the fault the target must still hold only finite values.
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
}

}  // namespace
