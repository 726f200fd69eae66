// Value-range reduction: the rule of every storage type on single values
// (margin and all bands included), the empty-pixel value, infinities and NaN,
// a large random image against numpy, progress, abort and faults.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster_test_util.h"

namespace {

using rastertest::RasterTest;

class ReduceRangeTest : public RasterTest {
 protected:
  // Store 0: a 3 x 2 two-band image of type `type`, every element `v`.
  void fill(const char* type, float v) {
    // The whole store 0 is 3 x 2 with two bands, every element v, margin included, so allAre below
    // checks the margin and both bands too.
    makeStore(0, 3, 2, 2, [v](int64_t, int64_t, int64_t) { return v; });
    RMHeader[0].ImgDTyp = type;
  }
  // Every element of store 0 has exactly the bits of `want` (NaN: any NaN).
  ::testing::AssertionResult allAre(float want) {
    const ImageMatrix& m = RMMat[0];
    for (int64_t i = 0; i < m.size(); ++i) {
      const float got = m.data()[i];
      // memcmp compares the 4 bytes of the float, so -0.0 and 0.0 count as different. Any NaN is
      // accepted because NaN never equals itself.
      const bool same = std::isnan(want) ? std::isnan(got) : std::memcmp(&got, &want, 4) == 0;
      if (!same) return ::testing::AssertionFailure() << "element " << i << " is " << got << ", want " << want;
    }
    return ::testing::AssertionSuccess();
  }
};

struct Case {
  const char* type;
  float in;
  float out;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const Case kCases[] = {
    // clamps and the nudge before rounding halves to even
    {"BYTE", -3.0f, 0.0f}, {"BYTE", 300.0f, 255.0f}, {"BYTE", 12.5f, 13.0f}, {"BYTE", 12.4999f, 12.0f},
    {"BYTE", 0.4999995f, 1.0f}, {"BYTE", 100.5f, 101.0f}, {"byte", 254.7f, 255.0f},
    {"BINARY", 127.5f, 255.0f}, {"BINARY", 127.49f, 0.0f}, {"BINARY", -50.0f, 0.0f}, {"BINARY", 1000.0f, 255.0f},
    {"NONARY", 15.9f, 0.0f}, {"NONARY", 16.0f, 31.875f}, {"NONARY", 100.0f, 95.625f}, {"NONARY", 300.0f, 255.0f},
    {"CHAR", -1.0f, 0.0f}, {"CHAR", 70000.0f, 65535.0f}, {"CHAR", 1.5f, 2.0f},
    {"SHORT", -40000.0f, -32768.0f}, {"SHORT", -2.5f, -2.0f}, {"SHORT", 2.5f, 3.0f}, {"SHORT", 40000.0f, 32767.0f},
    {"RELIEF", 1234.56f, 1234.6f}, {"RELIEF", -2500.04f, -2500.0f}, {"RELIEF", 2500.06f, 2500.0f},
    {"RELIEF", 3000.4f, 3000.0f}, {"RELIEF", 20000.0f, 10267.0f}, {"RELIEF", -20000.0f, -10268.0f},
    {"RELIEF", -2499.96f, -2500.0f},
    {"TETRABYT", -5.0f, 0.0f}, {"TETRABYT", 1e10f, 4294967296.0f}, {"TETRABYT", 7.5f, 8.0f},
    {"INTEGER", -3e9f, -2147483648.0f}, {"INTEGER", 3e9f, 2147483648.0f}, {"INTEGER", -7.5f, -7.0f},
    {"FIXPOINT", 1.23456f, 1.2346f}, {"FIXPOINT", 300000.0f, 214748.359375f}, {"FIXPOINT", -300000.0f, -214748.359375f},
    {"OCTABYTE", -1.0f, 0.0f}, {"OCTABYTE", 1e20f, 18446744073709551616.0f}, {"OCTABYTE", 2.5f, 3.0f},
    {"LONG", 1e19f, 9223372036854775808.0f}, {"LONG", -1e19f, -9223372036854775808.0f}, {"LONG", 0.5f, 1.0f},
    {"CURRENCY", 1e15f, 922337180385280.0f}, {"CURRENCY", 0.00005f, 0.0001f}, {"CURRENCY", -1.23456f, -1.2346f},
    {"VOID", 123.0f, 0.0f}, {"VOID", kNaN, 0.0f},
    // the empty-pixel value is no exception
    {"BYTE", -9999.0f, 0.0f}, {"CHAR", -9999.0f, 0.0f}, {"TETRABYT", -9999.0f, 0.0f}, {"OCTABYTE", -9999.0f, 0.0f},
    {"BINARY", -9999.0f, 0.0f}, {"NONARY", -9999.0f, 0.0f}, {"SHORT", -9999.0f, -9999.0f},
    {"INTEGER", -9999.0f, -9999.0f}, {"FIXPOINT", -9999.0f, -9999.0f}, {"LONG", -9999.0f, -9999.0f},
    {"CURRENCY", -9999.0f, -9999.0f}, {"RELIEF", -9999.0f, -9999.0f},
    // types that keep every value
    {"SINGLE", -9999.0f, -9999.0f}, {"SINGLE", 1.23456789f, 1.23456789f}, {"DOUBLE", 0.1f, 0.1f},
    {"COMPLEX", -9999.0f, -9999.0f}, {"BIT", 12.3f, 12.3f}, {"", 12.3f, 12.3f}, {"XYZ", 3.4e38f, 3.4e38f},
    // extremes stay in floating point: clamped, never converted to an integer
    {"BYTE", 3.4e38f, 255.0f}, {"BYTE", -3.4e38f, 0.0f}, {"LONG", 3.4e38f, 9223372036854775808.0f},
    {"SHORT", -kInf, -32768.0f}, {"FIXPOINT", kInf, 214748.359375f}, {"RELIEF", -3.4e38f, -10268.0f},
    {"BYTE", kNaN, kNaN}, {"FIXPOINT", kNaN, kNaN}, {"BINARY", kNaN, 0.0f}, {"SINGLE", kNaN, kNaN},
    {"SINGLE", -kInf, -kInf},
};

TEST_F(ReduceRangeTest, EveryTypeReducesEveryElementMarginAndBandsIncluded) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.in));
    fill(c.type, c.in);
    // The snapshot shows that reduction changes only pixel values, never the header.
    const FIXHeader before = RMHeader[0];
    DIPBasReduceRange(RMMat[0], 0);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(allAre(c.out));
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_EQ(hf.text2.text(), "Wertebereichsreduktion: Fertig");
  }
  EXPECT_TRUE(h->boxes().empty());
}

// A large random image with values across every rounding boundary against
// numpy doing the same steps in double precision.
TEST_F(ReduceRangeTest, RandomImageMatchesNumpy) {
  struct Typ {
    const char* type;
    const char* numpy;
  };
  const Typ types[] = {
      {"SHORT", "r = np.rint(np.clip(a, -32768, 32767).astype(np.float64) + 1e-6)"},
      {"FIXPOINT",
       "r = np.rint(np.clip(a, np.float32(-214748.359375), np.float32(214748.359375)).astype(np.float64) * 10000"
       " + 1e-6) / 10000"},
      {"RELIEF",
       "r = np.rint(np.clip(a, -10268, 10267).astype(np.float64) * 10 + 1e-6) / 10\n"
       "r = np.where(np.abs(r) > 2500, np.rint(r + 1e-6), r)"},
      {"NONARY", "r = np.rint(np.clip(a, 0, 255).astype(np.float64) / 31.875 + 1e-6) * 31.875"},
  };
  // The rule file is run with exec and must set r from a. The script then writes r as float32, in
  // the same layout as the input file.
  const std::string script =
      "import sys\nimport numpy as np\n"
      "a = np.fromfile(sys.argv[1], dtype=np.float32)\n"
      "exec(open(sys.argv[3]).read())\n"
      "r.astype(np.float32).tofile(sys.argv[2])\n";
  for (const Typ& t : types) {
    SCOPED_TRACE(t.type);
    // Values on tenths, halves and quarters and plain noise, over +-15000.
    makeStore(0, 37, 9, 3, [](int64_t x, int64_t y, int64_t b) {
      const float n = rastertest::noise(x, y, b);
      switch ((x + y) & 3) {
        case 0: return n * 150.0f;
        case 1: return std::nearbyint(n * 1500.0f) / 10.0f;
        case 2: return std::nearbyint(n * 300.0f) / 2.0f + 0.25f * static_cast<float>(b);
        default: return n * 3.0f;
      }
    });
    RMHeader[0].ImgDTyp = t.type;
    rastertest::writeRaw("reduce_in.raw", RMMat[0]);
    {
      // The inner scope closes the rule file before Python reads it.
      std::ofstream o("reduce_rule.py");
      o << t.numpy << "\n";
    }
    ASSERT_TRUE(rastertest::runPython("reduce_check.py", script, "reduce_in.raw reduce_out.raw reduce_rule.py"));
    // The reference has already been computed from the file written before, so reducing store 0 in
    // place here does not affect it.
    DIPBasReduceRange(RMMat[0], 0);
    EXPECT_TRUE(rastertest::bitEqual(RMMat[0], rastertest::readRaw("reduce_out.raw")));
  }
}

TEST_F(ReduceRangeTest, ProgressCoversEveryRowWithItsMaximum) {
  makeStore(0, 4, 45, 1, [](int64_t, int64_t, int64_t) { return 1.5f; });
  RMHeader[0].ImgDTyp = "BYTE";
  DIPBasReduceRange(RMMat[0], 0);
  // The bar's maximum is 61 / 20 + 1 = 4.05, taken from the highest row index 61.
  EXPECT_DOUBLE_EQ(hf.progressBar1.max(), 61.0 / 20.0 + 1.0);
  // The poll shows every 20th row, the margin's rows too.
  bool sawRow0 = false, saw60 = false;
  for (const auto& s : hf.text2.log) {
    sawRow0 |= s == "Wertebereichsreduktion: Adresse 0";
    // Row 60 lies beyond the 45 image rows, so its log line shows that margin rows are polled too.
    saw60 |= s == "Wertebereichsreduktion: Adresse 60";
  }
  EXPECT_TRUE(sawRow0);
  EXPECT_TRUE(saw60);
}

TEST_F(ReduceRangeTest, AbortLeavesTheImagePartlyReduced) {
  makeStore(0, 4, 45, 2, [](int64_t, int64_t, int64_t) { return 7.7f; });
  RMHeader[0].ImgDTyp = "BYTE";
  // The poll of row 0 is the first that lets events run.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  DIPBasReduceRange(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(hf.text2.text(), "Wertebereichsreduktion: abgebrochen.");
  for (int64_t b = 1; b <= 2; ++b) {
    // Rows -15 through 0 were reduced (7.7 to 8) before the abort set at row 0's poll took effect.
    // Row 1 onward, up to row 61, keeps 7.7.
    EXPECT_EQ(RMMat[0].at(-15, -15, b), 8.0f);
    EXPECT_EQ(RMMat[0].at(20, 0, b), 8.0f);
    EXPECT_EQ(RMMat[0].at(-15, 1, b), 7.7f);
    EXPECT_EQ(RMMat[0].at(20, 61, b), 7.7f);
  }
}

TEST_F(ReduceRangeTest, StoreOutsideTheTableIsReportedAsAFault) {
  fill("BYTE", 3.3f);
  expectReport();
  // Store 32 lies outside the table. The call must raise one fault box and leave store 0's data
  // untouched, so 3.3 is not rounded to 3.
  DIPBasReduceRange(RMMat[0], 32);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_NE(h->boxes()[0].prompt.find("Fehler bei Wertebereichsreduktion"), std::string::npos);
  EXPECT_TRUE(allAre(3.3f));
}

}  // namespace
