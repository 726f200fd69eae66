// The point operations: worked examples, the silent fault style, the margin,
// the dispatcher entries and numpy references over whole arrays.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/QMSQUEEZ.h"
#include "platform/locale.h"
#include "raster/PointOpsCommands.h"
#include "raster/QPSUBRAD.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Levels are held as integers in ten-thousandths: lev(127.5) = 1275000, and llround takes ties
// away from zero.
int64_t lev(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

class PointOpsTest : public rastertest::RasterTest {
 protected:
  // Store 4: one row of the given values at x = 1..n (margin 0), levels black/white.
  void source(const std::vector<float>& v, double black = 255, double white = 0) {
    makeStore(4, static_cast<int64_t>(v.size()), 1, 1, [&](int64_t x, int64_t y, int64_t) {
      // Only row 1 carries the values; every other pixel, the margin included, is 0.
      return (y == 1 && x >= 1 && x <= static_cast<int64_t>(v.size())) ? v[static_cast<size_t>(x - 1)] : 0.0f;
    });
    // The default levels are black 255 and white 0, which most worked examples rely on.
    RMHeader[4].RadBLev = lev(black);
    RMHeader[4].RadWLev = lev(white);
  }
  // Values of store 0 at x = 1..n of row 1.
  std::vector<float> result(size_t n) const {
    std::vector<float> r;
    for (size_t x = 1; x <= n; ++x) r.push_back(RMMat[0].at(static_cast<int64_t>(x), 1, 1));
    return r;
  }
  // The target is all 0.
  static bool allZero() {
    // Scans the whole buffer, the margin included, not just row 1.
    return std::all_of(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), [](float v) { return v == 0.0f; });
  }
  // No status text of this run is a closing text.
  bool noFinalText() const {
    return std::none_of(hf.text2.log.begin(), hf.text2.log.end(),
                        [](const std::string& t) { return t.find("Fertig") != std::string::npos; });
  }
  bool logHas(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
};

// One worked example: the operation to run, the source levels, and the input row with its expected
// output row.
struct OneValue {
  const char* what;
  std::function<void()> op;
  double black, white;
  std::vector<float> in, out;
};

TEST_F(PointOpsTest, WorkedExamples) {
  const OneValue cases[] = {
      {"negative 255/0", [] { SUBRadNegative(RMMat[4], 4, RMMat[0], 0); }, 255, 0, {0, 100, 255.5f}, {255, 155, -0.5f}},
      {"negative 0/0", [] { SUBRadNegative(RMMat[4], 4, RMMat[0], 0); }, 0, 0, {3, -7}, {-3, 7}},
      {"invert", [] { SUBRadInvert(RMMat[4], 4, RMMat[0], 0); }, 255, 0, {3, -7}, {-3, 7}},
      {"binarise", [] { SUBRadBinarise(RMMat[4], 4, RMMat[0], 0, 100.0f, 255.0f); }, 255, 0, {100, 100.5f, -3}, {0, 255, 0}},
      {"exp3 identity",
       [] {
         double e = 1;
         SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e);
       },
       255, 0, {0, 63.75f, 127.5f, 200, 255, 300}, {0, 63.75f, 127.5f, 200, 255, 300}},
      {"exp3 e=2",
       [] {
         double e = 2;
         SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e);
       },
       255, 0, {63.75f, 191.25f, 127.5f, 0, 255}, {31.875f, 223.125f, 127.5f, 0, 255}},
      {"exp2 e=2 keeps both levels",
       [] {
         double e = 2;
         SUBRadExp2Point(RMMat[4], 4, RMMat[0], 0, e);
       },
       0, 255, {0, 255, 127.5f}, {0, 255, 63.75f}},
      {"clip 100/50", [] { SUBRadClip(RMMat[4], 4, RMMat[0], 0, 100, 50); }, 255, 0, {-5, 75, 300}, {100, 100, 100}},
      {"clip 10/20", [] { SUBRadClip(RMMat[4], 4, RMMat[0], 0, 10, 20); }, 255, 0, {-5, 15, 300}, {10, 15, 20}},
      {"grey replace", [] { SUBRadGreyReplace(RMMat[4], 4, RMMat[0], 0, 10, 20, -1); }, 255, 0, {9.5f, 10, 20, 20.5f},
       {9.5f, -1, -1, 20.5f}},
      {"linear", [] { SUBRadLinear(RMMat[4], 4, RMMat[0], 0, 0, 255, 255, 0); }, 255, 0, {0, 255, 100}, {255, 0, 155}},
      // Input 1 moves to -1E-18: it gives output 1, input 2 (0) output 2.
      {"linear equal inputs 0", [] { SUBRadLinear(RMMat[4], 4, RMMat[0], 0, 0, 0, 0, 1); }, 255, 0, {-1e-18f, 0},
       {0, 1}},
      {"normalise 1", [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 1); }, 0, 255, {0, 255}, {255, 0}},
      {"normalise 2", [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 2); }, 255, 0, {255, 0, 51}, {0, 255, 204}},
      {"normalise 3", [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 3); }, 255, 0, {255, 0, 127.5f},
       {127.5f, -127.5f, 0}},
      {"normalise 4", [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 4); }, 255, 0, {255, 0}, {-127.5f, 127.5f}},
      {"normalise 5", [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 5); }, 255, 0, {255, 3}, {0, 0}},
  };
  for (const OneValue& c : cases) {
    SCOPED_TRACE(c.what);
    source(c.in, c.black, c.white);
    c.op();
    EXPECT_EQ(result(c.in.size()), c.out);
    EXPECT_EQ(FIXErrCode, 0);
  }
}

TEST_F(PointOpsTest, ConstantOperator) {
  struct Case {
    const char* keyword;
    double c;
    std::vector<float> in, out;
  };
  const Case cases[] = {
      {"+", 2.5, {1, -1}, {3.5f, 1.5f}},
      {"-", 2.5, {1}, {-1.5f}},
      {"mul", 3, {2}, {6}},
      {"*", 0.1, {3}, {static_cast<float>(3.0 * 0.1)}},
      {"Div", 4, {2}, {0.5f}},
      {"clr", -7, {1, 2}, {-7, -7}},
      {"QUA", 0, {-3}, {9}},
      {"SIGNED-QUA", 0, {-2, 3}, {-8, 27}},
      {"sqr", 0, {-9}, {3}},
      {"SIGNED-SQR", 0, {-9, 0, 16}, {-3, 0, 4}},
      {"NOT", 0, {2.5f, 3.5f, 0, -1}, {-3, -5, -1, 0}},
      {"CLIP", -50, {20, -20, -70}, {0, -20, -50}},
      {"clip", 50, {20, -20, 70}, {20, 0, 50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keyword);
    source(k.in);
    double c = k.c;
    SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, k.keyword);
    EXPECT_EQ(result(k.in.size()), k.out);
    // The closing text repeats the keyword exactly as it was passed.
    EXPECT_EQ(hf.text2.text(), std::string("Konstantenoperator (") + k.keyword + "): Fertig.");
  }
}

TEST_F(PointOpsTest, ConstantOperatorDivisionByZeroAndUnknownKeywords) {
  for (const char* kw : {"/", "div"}) {
    source({1, -2});
    double c = 0;
    SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, kw);
    // A zero divisor is replaced by 1e-9 and written back through c, so 1 → 1e9 and -2 → -2e9.
    EXPECT_EQ(c, 1e-9);  // handed back
    EXPECT_EQ(result(2), (std::vector<float>{1e9f, -2e9f}));
  }
  makeStore(4, 2, 2, 2, noise);
  double c = 5;
  // An unknown keyword writes zeros everywhere, yet still runs every band, ends with code 0 and
  // logs the closing text.
  SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "XOR");
  EXPECT_TRUE(allZero());
  EXPECT_EQ(hf.text2.text(), "Konstantenoperator (XOR): Fertig.");
  EXPECT_TRUE(logHas("Konstantenoperator (XOR),Band II: Adresse 0"));
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(PointOpsTest, ExponentsAreHeldAndShownWithTheLocaleSeparator) {
  platform::setDecimalSeparator(',');
  source({0, 255, 100});
  double e = 0;
  SUBRadExp2Point(RMMat[4], 4, RMMat[0], 0, e);
  // An exponent below 0.01 is raised to 0.01 and handed back; the texts show it with four decimals
  // and the current separator.
  EXPECT_EQ(e, 0.01);
  EXPECT_EQ(hf.text2.text(), "Zweipunkt-Exponentialtransformation (Exponent=0,0100): Fertig.");
  EXPECT_TRUE(logHas("Zweipunkt-Exponentialtransformation (Exponent=0,0100), Band I: Adresse 0"));
  e = 250;
  SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e);
  // An exponent above 100 is lowered to 100, and a negative one, as below, is raised to 0.01.
  EXPECT_EQ(e, 100);
  EXPECT_EQ(hf.text2.text(), "Dreipunkt-Exponentialtransformation (Exponent=100,0000): Fertig.");
  e = -3;
  SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e);
  EXPECT_EQ(e, 0.01);
  // Restores the dot so later tests see the default separator.
  platform::setDecimalSeparator('.');
}

TEST_F(PointOpsTest, ByteSwap) {
  struct Case {
    int32_t mode, corrected;
    std::vector<float> in, out;
    const char* end;
  };
  const Case cases[] = {
      {0, 0, {1, 258, -5, 70000, 0.5f, 1.5f}, {256, 513, 0, 65535, 0, 512}, "Bytes vorzeichenlos tauschen: Fertig."},
      {-4, 0, {1}, {256}, "Bytes vorzeichenlos tauschen: Fertig."},
      {1, 1, {1, 128, -1, -2, 40000, -40000}, {256, -32768, -1, -257, -129, 128},
       "Bytes vorzeichenbehaftet tauschen: Fertig."},
      {7, 1, {1, 128}, {256, -32768}, "Bytes vorzeichenbehaftet tauschen: Fertig."},
      // Swapped words s: -1 (the void -32767), -32768, -100 (from 0x9CFF),
      // 1, and -22769 (from 0x0FA7), whose sign-and-magnitude reading is -9999.
      {2, 2, {-1, 128, -25345, 256, 4007}, {-9999, 0, -32668, 1, -9998.4f},
       "Bytes (SRTM/DTED) vorzeichenbehaftet tauschen: Fertig."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    source(c.in);
    int32_t mode = c.mode;
    SUBRadByteSwap(RMMat[4], 4, RMMat[0], 0, mode);
    EXPECT_EQ(mode, c.corrected);
    EXPECT_EQ(result(c.in.size()), c.out);
    EXPECT_EQ(hf.text2.text(), c.end);
  }
}

TEST_F(PointOpsTest, TitlesAndTheMarginAreTransformed) {
  makeStore(4, 3, 2, 3, noise);
  RMHeader[4].RadBLev = lev(255);
  RMHeader[4].RadWLev = 0;
  RMHeader[4].ComTitl = "Quelle";
  SUBRadNegative(RMMat[4], 4, RMMat[0], 0);
  ASSERT_TRUE(RMMat[0].sameShape(RMMat[4]));
  // The target takes the source's header and title unchanged and is marked occupied.
  EXPECT_EQ(RMHeader[0], RMHeader[4]);
  EXPECT_EQ(RMOccupied[0], -1);
  // Every pixel, the margin included, is transformed.
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_EQ(RMMat[0].data()[i], 255.0f - RMMat[4].data()[i]);
  EXPECT_EQ(hf.progressBar1.max(), 18.0 / 20.0);
  EXPECT_TRUE(logHas("Negativkopie, Band III: Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Negativkopie: Fertig.");

  SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 3);
  // Mode 3 also shifts the levels: black 255 → 127.5 and white 0 → -127.5.
  EXPECT_EQ(RMHeader[0].RadBLev, lev(127.5));
  EXPECT_EQ(RMHeader[0].RadWLev, lev(-127.5));

  // Mapping 0 → 1 and 2 → 2 gives factor (2 - 1) / (2 - 0) = 0.5 and offset 1, both shown in the
  // texts.
  SUBRadLinear(RMMat[4], 4, RMMat[0], 0, 0, 1, 2, 2);
  EXPECT_EQ(hf.text2.text(), "Lineare Grauwerttransformation mit Faktor=0.5, Offset=1: Fertig.");
  EXPECT_TRUE(logHas("Grauwerte linear transformieren, Faktor=0.5, Offset=1, Band I: Adresse 0"));

  SUBRadClip(RMMat[4], 4, RMMat[0], 0, 100, 50);
  // The closing text shows the bounds as passed, even when they are reversed.
  EXPECT_EQ(hf.text2.text(), "Grauwertbereich auf 100 ... 50 beschneiden: Fertig.");
  EXPECT_TRUE(logHas("Grauwertbereich beschneiden, Band II: Adresse 0"));
}

// Faults and the ordinary inputs that end silently: no code, no final text.
TEST_F(PointOpsTest, SilentEnds) {
  // Linear with equal inputs other than 0: the target is not touched at all.
  source({1, 2});
  // The target is preset to a one-pixel image of 42 and marked unoccupied, so any write or reshape
  // would show.
  RMMat[0].redimImage(1, 1, 1, 42.0f);
  RMOccupied[0] = 0;
  SUBRadLinear(RMMat[4], 4, RMMat[0], 0, 3, 0, 3, 1);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 42.0f);
  EXPECT_EQ(RMOccupied[0], 0);
  EXPECT_TRUE(hf.text2.log.empty());

  // Normalise modes 1..4 with equal levels: all 0 under the copied header.
  for (int32_t mode = 1; mode <= 4; ++mode) {
    // With black equal to white, modes 1 to 4 have a zero denominator. The target is still shaped,
    // given the header and marked occupied, but left all 0.
    source({1, 2}, 100, 100);
    hf.text2.log.clear();
    SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, mode);
    EXPECT_TRUE(allZero());
    EXPECT_EQ(RMHeader[0], RMHeader[4]);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_TRUE(hf.text2.log.empty());
  }

  // Exp3 with equal levels: written up to the first pixel off the level.
  hf.text2.log.clear();
  // Every pixel sits on the single level except (3,1), which is the first pixel the operation
  // cannot map.
  makeStore(4, 4, 2, 1, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 1 ? 51.0f : 50.0f; });
  RMHeader[4].RadBLev = RMHeader[4].RadWLev = lev(50);
  double e = 2;
  SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e);
  EXPECT_EQ(result(4), (std::vector<float>{50, 50, 0, 0}));
  // Row 1 is written from its margin up to x = 2, then stops at (3,1).
  EXPECT_EQ(RMMat[0].at(-15, 1, 1), 50.0f);
  EXPECT_EQ(RMMat[0].at(20, 0, 1), 50.0f);  // rows before are complete
  EXPECT_EQ(RMMat[0].at(1, 2, 1), 0.0f);
  EXPECT_TRUE(noFinalText());

  // NOT of a value beyond 32 bits, and results beyond the single range.
  struct Case {
    const char* keyword;
    double c;
    float bad;
  };
  // Each case faults at pixel x = 2: NOT of 3e9 does not fit 32 bits, NOT of NaN, 1e10 / 1e-30, 1
  // · 1e300, 1e30² and a constant of 1e39 all fail. None may reach the target as an infinite
  // value.
  for (const Case& k : {Case{"NOT", 0, 3e9f}, Case{"NOT", 0, NAN}, Case{"/", 1e-30, 1e10f}, Case{"*", 1e300, 1},
                        Case{"QUA", 0, 1e30f}, Case{"CLR", 1e39, 0}}) {
    SCOPED_TRACE(k.keyword);
    source({5, k.bad, 5});
    hf.text2.log.clear();
    double c = k.c;
    SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, k.keyword);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(noFinalText());
    for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
    EXPECT_EQ(RMMat[0].at(2, 1, 1), 0.0f);  // the faulting pixel and what follows stay 0
    EXPECT_EQ(RMMat[0].at(3, 1, 1), 0.0f);
  }

  // A store outside 0..31 is an index fault, silently too.
  source({1});
  SUBRadInvert(RMMat[4], 32, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(PointOpsTest, AbortLeavesCode90AndTheRowsWritten) {
  makeStore(4, 3, 30, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // the first poll is at row 0
  SUBRadInvert(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  // Row 0 is inverted before the abort is seen, and row 1 is left at 0.
  EXPECT_EQ(RMMat[0].at(1, 0, 1), -1.0f);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 0.0f);
  // The abort text names the operation and the band it stopped in.
  EXPECT_EQ(hf.text2.text(), "Invertieren, Band I: abgebrochen.");
}

TEST_F(PointOpsTest, DispatcherCommands) {
  CMDUnbindAll();
  rasterPointOpsBindCommands();
  const auto run = [](const char* name, int32_t& i1, double& r1, double& r2, std::string& s1) {
    std::string n = name, t = "UNI", s2;
    int32_t i2 = 0, i3 = 0, i4 = 0;
    // Calls through the dispatcher with type "UNI" and zero integer extras; i1, r1, r2 and s1 are
    // passed by reference so that corrected values come back.
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  };
  makeStore(0, 2, 2, 1, [](int64_t, int64_t, int64_t) { return 10.0f; });
  RMFileName[0] = "<Test>";
  int32_t i1 = 0;
  double r1 = 0, r2 = 0;
  std::string s1 = "/";
  run("ConOperator", i1, r1, r2, s1);
  // Store 0 is both source and target here: 10 / 1e-9 = 1e10, and the replaced divisor comes back
  // in r1.
  EXPECT_EQ(r1, 1e-9);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 1e10f);
  EXPECT_EQ(FIXErrCode, 0);

  i1 = 7;
  run("Bytes tauschen", i1, r1, r2, s1);
  // Mode 7 comes back corrected to 1 in i1.
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(hf.text2.text().rfind("Bytes vorzeichenbehaftet tauschen", 0), 0u);

  CMDExtraPar1 = 2;
  CMDExtraPar2 = 4;
  r1 = 0;
  r2 = 0;
  makeStore(0, 2, 2, 1, [](int64_t, int64_t, int64_t) { return 10.0f; });
  run("Grauwerte linear transformieren", i1, r1, r2, s1);  // 0 -> 0, 2 -> 4
  // The extra parameters set output 2 and 4, so the map 0 → 0, 2 → 4 doubles 10 to 20.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 20.0f);
  // Unbinds again so later tests start with no commands bound.
  CMDUnbindAll();
}

// numpy as the judge over a whole noisy array, margin included.
const char* kPointReference = R"(
import sys, numpy as np
inp, out, op = sys.argv[1], sys.argv[2], sys.argv[3]
p = [float(v) for v in sys.argv[4:]]
np.seterr(all='ignore')
A = np.fromfile(inp, np.float32)
D = A.astype(np.float64)
f32 = np.float32
if op == 'neg':
    m = f32(p[0] + p[1]) / f32(2)
    R = f32(2) * m - A
elif op == '+': R = (D + p[0]).astype(f32)
elif op == '-': R = (D - p[0]).astype(f32)
elif op == '*': R = (D * p[0]).astype(f32)
elif op == '/': R = (D / p[0]).astype(f32)
elif op == 'QUA': R = (D ** 2).astype(f32)
elif op == 'SIGNED-QUA': R = (D * D ** 2).astype(f32)
elif op == 'SQR': R = np.sqrt(np.abs(D)).astype(f32)
elif op == 'SIGNED-SQR': R = (np.where(D < 0, -1.0, 1.0) * np.sqrt(np.abs(D))).astype(f32)
elif op == 'NOT': R = (~np.rint(A).astype(np.int32)).astype(f32)
elif op == 'exp2':
    lo = float(f32(min(p[0], p[1]))); hi = float(f32(max(p[0], p[1]))); e = p[2]
    r = hi - lo
    u = (D - lo) / r
    R = (lo + np.sign(u) * np.abs(u) ** e * r).astype(f32)
elif op == 'exp3':
    lo = min(p[0], p[1]); hi = max(p[0], p[1]); e = p[2]
    m = (lo + hi) / 2; h = (hi - lo) / 2
    if e > 1:
        a = lo + np.sign((D - lo) / h) * np.abs((D - lo) / h) ** e * h
        b = hi + np.sign((D - hi) / h) * np.abs((D - hi) / h) ** e * h
    else:
        a = m - h * np.abs((D - m) / h) ** (1 / e)
        b = m + h * np.abs((m - D) / h) ** (1 / e)
    R = np.clip(np.where(D < m, a, np.where(D > m, b, m)), -1e18, 1e18).astype(f32)
elif op == 'linear':
    i1, o1, i2, o2 = (f32(v) for v in p)
    f = (o2 - o1) / (i2 - i1); o = o1 - i1 * f
    R = f * A + o
elif op == 'norm':
    B, W = p[0], p[1]
    R = ((D - W) * (255 / (B - W))).astype(f32)
elif op == 'swap0':
    R = np.clip(np.rint(A), 0, 65535).astype(np.uint16).byteswap().astype(f32)
elif op == 'swap1':
    R = np.clip(np.rint(A), -32768, 32767).astype(np.int16).byteswap().astype(f32)
R.astype(f32).tofile(out)
)";

TEST_F(PointOpsTest, MatchNumpyBitForBit) {
  struct Case {
    const char* op;
    std::vector<double> p;
    float scale;
    std::function<void()> run;
  };
  // The levels are not whole numbers, yet they are exact in float and in ten-thousandths.
  const double B = 230.5, W = 20.25;
  const Case cases[] = {
      {"neg", {B, W}, 1, [] { SUBRadNegative(RMMat[4], 4, RMMat[0], 0); }},
      {"+", {0.1}, 1, [] { double c = 0.1; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "+"); }},
      {"-", {1e-3}, 1, [] { double c = 1e-3; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "-"); }},
      {"*", {1.3}, 1, [] { double c = 1.3; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "MUL"); }},
      {"/", {0.7}, 1, [] { double c = 0.7; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "/"); }},
      {"QUA", {}, 1, [] { double c = 0; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "QUA"); }},
      {"SIGNED-QUA", {}, 1, [] { double c = 0; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "signed-qua"); }},
      {"SQR", {}, 1, [] { double c = 0; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "SQR"); }},
      {"SIGNED-SQR", {}, 1, [] { double c = 0; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "SIGNED-SQR"); }},
      {"NOT", {}, 1000, [] { double c = 0; SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, c, "NOT"); }},
      {"exp2", {B, W, 1.7}, 2, [] { double e = 1.7; SUBRadExp2Point(RMMat[4], 4, RMMat[0], 0, e); }},
      {"exp3", {B, W, 2.5}, 2, [] { double e = 2.5; SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e); }},
      {"exp3", {B, W, 0.4}, 2, [] { double e = 0.4; SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, e); }},
      {"linear", {10, 200, 90.5, -3}, 1, [] { SUBRadLinear(RMMat[4], 4, RMMat[0], 0, 10, 200, 90.5, -3); }},
      {"norm", {B, W}, 1, [] { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, 1); }},
      {"swap0", {}, 700, [] { int32_t m = 0; SUBRadByteSwap(RMMat[4], 4, RMMat[0], 0, m); }},
      {"swap1", {}, 400, [] { int32_t m = 1; SUBRadByteSwap(RMMat[4], 4, RMMat[0], 0, m); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const float s = c.scale;
    // The scale widens the noise so that NOT and the byte swaps see many distinct integers and the
    // exponent cases reach beyond the levels.
    makeStore(4, 37, 5, 2, [s](int64_t x, int64_t y, int64_t b) { return noise(x, y, b) * s; });
    RMMat[4].at(3, 3, 1) = 2.5f;  // a tie for the rounding ones
    RMMat[4].at(4, 3, 1) = -3.5f;
    // Every case gets the same levels, although only the negative, the exponent and the normalise
    // cases use them.
    RMHeader[4].RadBLev = lev(B);
    RMHeader[4].RadWLev = lev(W);
    c.run();
    writeRaw("pointops_in.raw", RMMat[4]);
    std::string args = "pointops_in.raw pointops_out.raw '" + std::string(c.op) + "'";
    // std::to_string prints six decimals, for example 0.001 → "0.001000", which keeps every
    // parameter here exact.
    for (double v : c.p) args += " " + std::to_string(v);
    ASSERT_TRUE(runPython("pointops_ref.py", kPointReference, args));
    // Compares every pixel, the margin included, bit for bit.
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("pointops_out.raw")));
  }
}

}  // namespace
