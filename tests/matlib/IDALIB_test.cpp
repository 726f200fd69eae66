// Decimal multi-precision numbers: format, conversions, arithmetic, judged by
// Python's exact integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matlib/IDALIB.h"
#include "matlib_test_util.h"
#include "tests/judge.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace {

// Each test starts from the default format with a clear error byte.
class Ida : public ::testing::Test {
 protected:
  void SetUp() override { config(160); }
  // Writes the requested digit count into the global IDADIG1 before calling ZidXInit. ZidXInit
  // reads that global, clamps it and clears ZIDErrCode, as
  // ConfigurationClampsAndKeepsFormatOnBadDigitCounts checks, so the two steps must stay in this
  // order.
  static void config(int32_t digits) {
    IDADIG1 = digits;
    ZidXInit();
  }
};

// The number as its words scaled to an integer (value * 10000^(N/2)), in decimal.
std::string scaled(const Idazahl& a) {
  std::string s;
  // Index 0 is the sign word, so the loop walks the magnitude words from the highest down to word
  // 1, each printed as four digits. Example at 160 digits: ZidFromInt(7) has 7 in word 21 and
  // zeros in words 1 to 20, which gives "0007" followed by twenty "0000".
  for (size_t i = a.size() - 1; i >= 1; --i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", a[i]);
    s += buf;
  }
  // Leading zeros are stripped and an all-zero magnitude becomes "0". The 7 from the example above
  // therefore reads "7" followed by 80 zeros, which is 7 times 10^80.
  const size_t nz = s.find_first_not_of('0');
  s = nz == std::string::npos ? "0" : s.substr(nz);
  // A minus sign is added only for a negative sign word with a nonzero magnitude, so a stray -1 on
  // zero still prints "0".
  return (a[0] < 0 && s != "0" ? "-" : "") + s;
}

// A number of N words with random words below `top` (word `top` and above zero).
Idazahl randomNumber(std::mt19937& rng, int32_t top, bool negative) {
  // Starts from ZidXClr, so the array has the current format's length (N + 1 entries).
  Idazahl a = ZidXClr();
  std::uniform_int_distribution<int> word(0, 9999);
  // The loop is bounded by both `top` and the array size, so a `top` past N never writes out of
  // range.
  for (int32_t i = 1; i < top && i < static_cast<int32_t>(a.size()); ++i) a[i] = static_cast<int16_t>(word(rng));
  // Forcing word 1 to be nonzero keeps the value away from zero, so ZidXValid cannot reset the
  // chosen sign to 0.
  if (a[1] == 0) a[1] = 1;  // never zero
  a[0] = negative ? -1 : 1;
  return ZidXValid(a);
}

// Copies raw words with no checks, to build operands of a wrong length.
Idazahl withWords(std::vector<int16_t> v) { return Idazahl(v.begin(), v.end()); }

TEST_F(Ida, ConfigurationClampsAndKeepsFormatOnBadDigitCounts) {
  struct Case {
    int32_t in, digits;
  };
  // Each case sets the raw global and expects ZidXInit to settle on the second value. 0 gives the
  // default 160, while 7, 44 and -16 give 40. 1000 is capped at 608 and 320 is kept. The word
  // count is always digits / 4, and the stale code 9 must be cleared.
  for (const Case c : {Case{0, 160}, Case{7, 40}, Case{44, 40}, Case{1000, 608}, Case{-16, 40}, Case{320, 320}}) {
    IDADIG1 = c.in;
    ZIDErrCode = 9;
    ZidXInit();
    EXPECT_EQ(IDADIG1, c.digits) << c.in;
    EXPECT_EQ(ZidXWords(), c.digits / 4) << c.in;
    EXPECT_EQ(ZIDErrCode, 0);
  }
  config(160);
  // Unlike ZidXInit, ZidXConfig rejects a bad count with 105 and keeps the current 160-digit
  // format.
  ZidXConfig(44, 4, 1);
  EXPECT_EQ(ZIDErrCode, 105);
  EXPECT_EQ(IDADIG1, 160);
  ZidXConfig(616, 4);
  EXPECT_EQ(ZIDErrCode, 105);
  // At 320 digits there are 80 words, and ZidXClr's array holds one more entry for the sign.
  ZidXConfig(320, 4, 1);
  EXPECT_EQ(ZIDErrCode, 0);
  EXPECT_EQ(ZidXWords(), 80);
  EXPECT_EQ(ZidXClr().size(), 81u);
  // A digit count of 0 keeps the format and changes only the third setting. Here 3 selects a comma
  // as the decimal character and 1 selects a point.
  ZidXConfig(0, 4, 3);
  EXPECT_EQ(ZidXWords(), 80);
  EXPECT_EQ(ZIDCharPoint, ',');
  ZidXConfig(0, 4, 1);
  EXPECT_EQ(ZIDCharPoint, '.');
}

TEST_F(Ida, SuccessNeverClearsThePendingError) {
  ZIDErrCode = 105;
  // Successful conversions must not clear the pending 105.
  EXPECT_EQ(ZidToDouble(ZidFromInt(5)), 5.0);
  ZidFromDouble(2.5);
  EXPECT_EQ(ZIDErrCode, 105);
  // ... and the pending error zeroes every later sum, difference, product, quotient.
  ZIDErrCode = 0;
  ZidDiv(ZidFromInt(1), ZidFromInt(0));
  EXPECT_EQ(ZIDErrCode, 115);
  // With 115 pending, every operation returns zero with sign word 0 instead of its true result,
  // and the code stays 115.
  for (const Idazahl& r : {ZidSub(ZidFromInt(5), ZidFromInt(2)), ZidAdd(ZidFromInt(1), ZidFromInt(1)),
                           ZidMul(ZidFromInt(3), ZidFromInt(3)), ZidDiv(ZidFromInt(4), ZidFromInt(2))}) {
    EXPECT_EQ(scaled(r), "0");
    EXPECT_EQ(r[0], 0);
  }
  EXPECT_EQ(ZIDErrCode, 115);
  // The comparison also answers false while an error is pending, even for 2 > 1.
  EXPECT_FALSE(ZidXCmpGT(ZidFromInt(2), ZidFromInt(1)));
}

TEST_F(Ida, IntegerConversions) {
  Idazahl a = ZidFromInt(123456789);
  EXPECT_EQ(a[0], 1);
  // At 160 digits the 20 words below word 21 hold the fraction, so word 21 is the units word.
  // 123456789 splits low to high into 6789, 2345, 1.
  EXPECT_EQ(a[21], 6789);
  EXPECT_EQ(a[22], 2345);
  EXPECT_EQ(a[23], 1);
  EXPECT_EQ(ZidToDouble(a), 123456789.0);
  a = ZidFromInt(INT32_MIN);
  EXPECT_EQ(a[0], -1);
  // The magnitude 2147483648 of INT32_MIN splits into 3648, 4748, 21. The sign lives only in word
  // 0.
  EXPECT_EQ(a[21], 3648);
  EXPECT_EQ(a[22], 4748);
  EXPECT_EQ(a[23], 21);
  EXPECT_EQ(ZidToDouble(a), -2147483648.0);
  EXPECT_EQ(ZidFromInt(0)[0], 0);
  EXPECT_EQ(ZIDErrCode, 0);
}

TEST_F(Ida, DoubleConversionsLimitsAndLowWordNoise) {
  // 10^80 is the limit at 160 digits, so 9.99e79 still converts and reads back.
  EXPECT_DOUBLE_EQ(ZidToDouble(ZidFromDouble(9.99e79)), 9.99e79);
  EXPECT_EQ(ZIDErrCode, 0);
  Idazahl big = ZidFromDouble(1e80);
  EXPECT_EQ(ZIDErrCode, 103);
  EXPECT_EQ(big[0], 0);
  ZIDErrCode = 0;
  // The X variant of the conversion reports NaN with sign -1, while ZidFromDouble turns NaN into
  // zero. After the NaN and -infinity calls the code is 103.
  EXPECT_EQ(ZidXFromDouble(std::nan(""))[0], -1);
  EXPECT_EQ(ZidFromDouble(std::nan(""))[0], 0);
  EXPECT_EQ(ZidFromDouble(-HUGE_VAL)[0], 0);
  EXPECT_EQ(ZIDErrCode, 103);
  ZIDErrCode = 0;

  // The double steps leave noise in the low words, and it is kept.
  const Idazahl x = ZidXFromDouble(1.5);
  // Words 21 down to 17 of 1.5 are 1, 4999, 9999, 9999, 9996. Concatenated as four-digit groups
  // this is 1 4999 9999 9999 9996, the 17 characters checked below.
  const std::vector<int16_t> low{9996, 9999, 9999, 4999, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(x[17 + i], low[i]) << 17 + i;
  EXPECT_EQ(scaled(x).substr(0, 17), "14999999999999996");

  // ZidXEps is a single 1 in word 1, that is 10000^-20 = 1e-80 at 160 digits.
  EXPECT_EQ(ZidToDouble(ZidXEps()), 1e-80);
  EXPECT_NEAR(ZidToDouble(ZidXMax()) / 1e80, 1.0, 1e-15);
  EXPECT_EQ(ZIDErrCode, 0);
}

// Python replays the conversion steps in the same double operations: the
// words and the values read back must agree bit for bit.
TEST_F(Ida, DoubleConversionsMatchAFloatReplay) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> mant(-1, 1);
  std::uniform_int_distribution<int> ex(-90, 85);
  std::ostringstream prog, expect;
  prog.precision(17);
  prog << "import math, struct\n"
          "def fromd(d,N):\n"
          "  r=[0]*(N+1)\n"
          "  r[0]=1 if d>0 else (0 if d==0 else -1)\n"
          "  if d==0 or d!=d: return r\n"
          "  x=abs(d); lim=math.pow(10.0,2*N)\n"
          "  if x>=lim: return None\n"
          "  s=0\n"
          "  while x>10000.0: x=x/10000.0; s+=1\n"
          "  x=x*lim\n"
          "  for k in range(1,N+1):\n"
          "    q=x/10000.0; f=math.trunc(q); o=x-10000.0*f\n"
          "    if abs(o)>10000.0 or o<0: o=0\n"
          "    r[k]=math.trunc(o); x=x/10000.0\n"
          "  out=[r[0]]+[0]*N\n"
          "  for i in range(1,N+1):\n"
          "    if i+s<=N: out[i+s]=r[i]\n"
          "  return out\n"
          "def valid(a):\n"
          "  a=[a[0]]+[min(max(v,0),9999) for v in a[1:]]\n"
          "  if all(v==0 for v in a[1:]): a[0]=0\n"
          "  return a\n"
          "def tod(a,N):\n"
          "  L=len(a)-1; n=L\n"
          "  while n>=6 and a[n]==0: n-=1\n"
          "  sh=-(n-6); b=[0]*(L+1)\n"
          "  for i in range(1,L+1):\n"
          "    if 1<=i+sh<=L: b[i+sh]=a[i]\n"
          "  v=0.0\n"
          "  for k in range(6,0,-1): v=v*10000.0+b[k]\n"
          "  c=(n-6)-N//2\n"
          "  if c>0: v=math.pow(10000.0,c)*v\n"
          "  elif c<0: v=v/math.pow(10000.0,-c)\n"
          "  return -v if a[0]<0 else v\n"
          "for N,d in [\n";
  std::vector<std::pair<int32_t, double>> cases;
  for (int32_t digits : {40, 160, 608}) {
    for (int i = 0; i < 60; ++i) {
      // The exponent is capped at digits/2 - 1 and floored at -digits/2 + 1, so every case stays
      // below the format's limit. At 40 digits that is 10^19 and 10^-19.
      const int e = std::min(ex(rng), digits / 2 - 1);
      cases.emplace_back(digits, mant(rng) * std::pow(10.0, std::max(e, -digits / 2 + 1)));
    }
    cases.emplace_back(digits, 1.5);
    cases.emplace_back(digits, -0.1);
  }
  // Python receives N = digits/4 and the exact decimal value of the double, so it starts from the
  // same bits.
  for (auto& [digits, d] : cases) prog << "(" << digits / 4 << "," << matlib_test::exact(d) << "),\n";
  // Each line of output holds the repaired words followed by the round-tripped double's bit
  // pattern as a signed 64-bit integer.
  prog << "]:\n  a=valid(fromd(d,N))\n  print(' '.join(map(str,a)), struct.unpack('<q', struct.pack('<d', tod(a,N)))[0])\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const auto lines = matlib_test::lines(v.out);
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t c = 0; c < cases.size(); ++c) {
    // The format must be switched per case, because fromd and tod depend on N.
    config(cases[c].first);
    const Idazahl a = ZidFromDouble(cases[c].second);
    std::string mine;
    for (size_t i = 0; i < a.size(); ++i) mine += std::to_string(a[i]) + " ";
    const double back = ZidToDouble(a);
    int64_t bits;
    // Comparing the bit pattern instead of the value makes the check exact to the last bit, zero
    // signs included.
    std::memcpy(&bits, &back, sizeof bits);
    mine += std::to_string(bits);
    EXPECT_EQ(mine, lines[c]) << cases[c].first << " digits, " << matlib_test::exact(cases[c].second);
  }
}

TEST_F(Ida, ValidRepairsMalformedNumbers) {
  // Numbers of other lengths reach the quotient-word search, which names the
  // programming error in a box and goes on.
  platform::headless::ScopedHeadless h;
  // The headless box is answered with OK in advance, so the length error does not block the test.
  h->answerBox(platform::headless::BoxAnswer{"", "Längenfehler in ZidX", platform::kIdOK, -1});
  Idazahl a = ZidXClr();
  a[0] = 5;
  a[3] = 12000;
  a[4] = -3;
  // The sign word 5 becomes 1, the out-of-range words are clamped to 9999 and 0, and the code is
  // 105.
  Idazahl v = ZidXValid(a);
  EXPECT_EQ(ZIDErrCode, 105);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 9999);
  EXPECT_EQ(v[4], 0);
  ZIDErrCode = 0;
  // Arrays too short to be numbers, empty ones included, come back as ZidXClr's zero with 105.
  for (const Idazahl& tiny : {Idazahl{1, 2, 3, 4}, Idazahl{}, Idazahl{1}}) {
    v = ZidXValid(tiny);
    EXPECT_EQ(ZIDErrCode, 105);
    EXPECT_EQ(v, ZidXClr());
    ZIDErrCode = 0;
  }
  a = ZidXClr();
  a[0] = -1;
  // A zero magnitude carrying sign -1 is repaired to sign 0.
  EXPECT_EQ(ZidXValid(a)[0], 0);
  a[0] = 0;
  a[7] = 3;
  // With sign word 0 but word 7 holding 3, ZidXTstEQ still reports true, so the zero test goes by
  // the sign word.
  EXPECT_TRUE(ZidXTstEQ(a));
  EXPECT_EQ(ZIDErrCode, 0);
  // Malformed operands of the arithmetic: 105 and zero, never a read out of range.
  for (const Idazahl& bad : {Idazahl{1, 2}, Idazahl{}, withWords({1, 1, 1, 1, 1, 1})}) {
    ZIDErrCode = 0;
    EXPECT_EQ(scaled(ZidAdd(ZidFromInt(1), bad)), "0");
    EXPECT_EQ(ZIDErrCode, 105);
    ZIDErrCode = 0;
    EXPECT_EQ(scaled(ZidDiv(bad, ZidFromInt(1))), "0");
    EXPECT_EQ(ZIDErrCode, 105);
    ZIDErrCode = 0;
    // The double conversion and the product of malformed operands are only required to return.
    ZidToDouble(bad);
    ZidMul(bad, bad);
  }
}

// Arrays of any length and any words: every operation ends, reads nothing
// out of range, and the main functions hand back well-formed numbers.
TEST_F(Ida, ArbitraryArraysAreSafe) {
  platform::headless::ScopedHeadless h;
  h->answerBox(platform::headless::BoxAnswer{"", "Längenfehler in ZidX", platform::kIdOK, -1});
  std::mt19937 rng(17);
  // Lengths run from 0 to 90. One word in four takes any 16-bit value and the rest fall within
  // ±9999, so both in-range and wild words occur.
  std::uniform_int_distribution<int> len(0, 90), word(-32768, 32767), pick(0, 3);
  auto arbitrary = [&] {
    Idazahl a(static_cast<size_t>(len(rng)));
    for (auto& x : a) x = static_cast<int16_t>(pick(rng) == 0 ? word(rng) : word(rng) % 10000);
    return a;
  };
  for (int32_t digits : {40, 160}) {
    config(digits);
    for (int t = 0; t < 120; ++t) {
      const Idazahl a = arbitrary(), b = arbitrary();
      ZIDErrCode = 0;
      // The results must have at least 5 entries, magnitude words within 0 to 9999 and a sign word
      // within -1 to 1.
      for (const Idazahl& r : {ZidAdd(a, b), ZidSub(a, b), ZidMul(a, b), ZidDiv(a, b), ZidXValid(a)}) {
        ASSERT_GE(r.size(), 5u);
        for (size_t i = 1; i < r.size(); ++i) ASSERT_TRUE(r[i] >= 0 && r[i] <= 9999);
        ASSERT_TRUE(r[0] >= -1 && r[0] <= 1);
      }
      // The helper routines below are only required to terminate without reading out of range.
      ZidToDouble(a);
      ZidXTstEQ(a);
      ZidXMulAStepwise(a, b);
      ZidXDivID(a, b);
      ZidXSftP(a, t % 7 - 3);
      ZidXFromLongZid(a);
      ZidXToExtendZid(a);
      ZidXCom(a);
    }
  }
  ZIDErrCode = 0;
}

TEST_F(Ida, ArithmeticEdgeCases) {
  auto I = [](int32_t i) { return ZidFromInt(i); };
  struct Case {
    const char* what;
    Idazahl r;
    std::string value;  // scaled
    uint8_t code;
  };
  const std::string ninety80(80, '9');
  std::vector<Case> cases;
  // Expected values are scaled by 10^80, the 160-digit setting, so 3 appears as "3" followed by 80
  // zeros.
  cases.push_back({"1 + -1", ZidAdd(I(1), I(-1)), "0", 0});
  cases.push_back({"-2 - -5", ZidSub(I(-2), I(-5)), "3" + std::string(80, '0'), 0});
  cases.push_back({"3 - 5", ZidSub(I(3), I(5)), "-2" + std::string(80, '0'), 0});
  // 1E-80 minus 2E-80 gives -1 in the last word, which is exact at the smallest unit.
  cases.push_back({"1E-80 - 2E-80", ZidSub(ZidXEps(), ZidAdd(ZidXEps(), ZidXEps())), "-1", 0});
  // The quotients are truncated, not rounded. 2/3 ends in 6 and 1/6 = 0.1666... scales to "1"
  // followed by 79 sixes.
  cases.push_back({"1/3", ZidDiv(I(1), I(3)), std::string(80, '3'), 0});
  cases.push_back({"2/3", ZidDiv(I(2), I(3)), std::string(80, '6'), 0});
  cases.push_back({"-1/3", ZidDiv(I(-1), I(3)), "-" + std::string(80, '3'), 0});
  cases.push_back({"1/6", ZidDiv(I(1), I(6)), "1" + std::string(79, '6'), 0});
  // 0/0 gives zero without an error code, unlike 1/0 below.
  cases.push_back({"0/0", ZidDiv(I(0), I(0)), "0", 0});
  // eps*eps = 1e-160 truncates to zero without an error.
  cases.push_back({"eps*eps", ZidMul(ZidXEps(), ZidXEps()), "0", 0});
  const Idazahl h = ZidDiv(I(3), I(2));
  // 1.5 * 1.5 = 2.25, which scales to "225" followed by 78 zeros.
  cases.push_back({"1.5*1.5", ZidMul(h, h), "225" + std::string(78, '0'), 0});
  cases.push_back({"-1.5*1.5", ZidMul(ZidXNeg(h), h), "-225" + std::string(78, '0'), 0});
  cases.push_back({"max - max", ZidSub(ZidXMax(), ZidXMax()), "0", 0});
  for (const Case& c : cases) {
    EXPECT_EQ(scaled(c.r), c.value) << c.what;
    // The expected sign word is derived from the expected text: 0 for "0", -1 for a leading minus,
    // otherwise 1.
    EXPECT_EQ(c.r[0], c.value == "0" ? 0 : c.value[0] == '-' ? -1 : 1) << c.what;
    EXPECT_EQ(ZIDErrCode, c.code) << c.what;
  }
  // The quotient's top words at 160 digits.
  const Idazahl sixth = ZidDiv(I(1), I(6));
  // 1/6 at 160 digits has word 20 = 1666 and the 19 lower words 6666, because the truncated
  // fraction fills all 20 fractional words.
  EXPECT_EQ(sixth[20], 1666);
  for (int i = 1; i <= 19; ++i) EXPECT_EQ(sixth[i], 6666) << i;

  struct Fail {
    const char* what;
    int32_t digits;
    std::function<Idazahl()> op;
    uint8_t code;
  };
  const std::vector<Fail> fails{
      {"9.99E79 + 9.99E79", 160, [] { return ZidAdd(ZidFromDouble(9.99e79), ZidFromDouble(9.99e79)); }, 111},
      {"1E40 * 1E40", 160, [] { return ZidMul(ZidFromDouble(1e40), ZidFromDouble(1e40)); }, 113},
      {"1E10 * 1E10", 40, [] { return ZidMul(ZidFromDouble(1e10), ZidFromDouble(1e10)); }, 113},
      {"1 / 0", 160, [] { return ZidDiv(ZidFromInt(1), ZidFromInt(0)); }, 115},
      {"1 / eps", 160, [] { return ZidDiv(ZidFromInt(1), ZidXEps()); }, 104},
  };
  for (const Fail& f : fails) {
    config(f.digits);
    const Idazahl r = f.op();
    EXPECT_EQ(ZIDErrCode, f.code) << f.what;
    EXPECT_EQ(scaled(r), "0") << f.what;
    EXPECT_EQ(r[0], 0) << f.what;
  }
  config(40);
  // 1e10 * 9.9e9 = 9.9e19 is still below 1e20, so the product succeeds at 40 digits.
  EXPECT_NEAR(ZidToDouble(ZidMul(ZidFromDouble(1e10), ZidFromDouble(9.9e9))), 9.9e19, 1e5);
  EXPECT_EQ(ZIDErrCode, 0);
}

TEST_F(Ida, ShiftsAndComparison) {
  const Idazahl a = ZidFromInt(7);
  // ZidXCmpGT is strict: 7 > 7 is false, and -8 > 7 is false.
  EXPECT_FALSE(ZidXCmpGT(a, a));
  EXPECT_TRUE(ZidXCmpGT(ZidFromInt(8), a));
  EXPECT_FALSE(ZidXCmpGT(ZidFromInt(-8), a));
  Idazahl top = ZidXClr();
  top[0] = 1;
  // At 160 digits word 40 is the top word, so shifting left by a word pushes it out and raises
  // 110.
  top[40] = 1;
  ZidXSftPL(top);
  EXPECT_EQ(ZIDErrCode, 110);
  ZIDErrCode = 0;
  // 10000 is a 1 in word 22. Shifting right by one word moves it to word 21, the units word, so
  // the result is 1.
  const Idazahl s = ZidXSftPR(ZidFromInt(10000));
  EXPECT_EQ(scaled(s), "1" + std::string(80, '0'));
  // Negating zero must keep sign word 0, not produce -1.
  EXPECT_EQ(ZidXNeg(ZidXClr()), ZidXClr());
}

// The direct product must give the stepwise product's words and error codes,
// also for words out of range and operands that overflow.
TEST_F(Ida, DirectProductEqualsTheStepwiseProduct) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> word(0, 9999), len(0, 3), top(1, 60);
  for (int32_t digits : {40, 160, 320}) {
    config(digits);
    const int32_t N = ZidXWords();
    for (int t = 0; t < 150; ++t) {
      // Every third operand has 2N words, twice the format's length, so the direct product must
      // handle overlong input the same way the stepwise one does.
      const int32_t n = (t % 3 == 0) ? 2 * N : N;
      Idazahl a(static_cast<size_t>(n) + 1, 0), b(static_cast<size_t>(n) + 1, 0);
      const int ta = std::min(n, top(rng) * n / 60), tb = std::min(n, top(rng) * n / 60);
      // A word is zeroed when len draws 0, one time in four, which leaves holes inside the used
      // range. Only words up to ta or tb are filled.
      for (int i = 1; i <= ta; ++i) a[i] = static_cast<int16_t>(word(rng) * (len(rng) != 0));
      for (int i = 1; i <= tb; ++i) b[i] = static_cast<int16_t>(word(rng) * (len(rng) != 0));
      a[0] = b[0] = 1;
      // One trial in five starts with 111 pending, so both products must treat a pending error
      // alike.
      const uint8_t pending = t % 5 == 0 ? 111 : 0;
      ZIDErrCode = pending;
      const Idazahl fast = ZidXMulA(a, b);
      const uint8_t fastCode = ZIDErrCode;
      ZIDErrCode = pending;
      const Idazahl step = ZidXMulAStepwise(a, b);
      EXPECT_EQ(fast, step) << digits << " " << t;
      EXPECT_EQ(fastCode, ZIDErrCode) << digits << " " << t;
    }
  }
}

// Sums and differences are exact, products the exact product truncated toward
// zero; quotients of whole numbers by small divisors are exact truncations,
// other quotients agree with the exact one up to the last words.
TEST_F(Ida, ArithmeticMatchesExactIntegers) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  std::mt19937 rng(11);
  std::ostringstream prog;
  prog << "import sys\n"
          "def tdiv(a,b):\n"
          "  q=abs(a)//abs(b)\n"
          "  return q if (a<0)==(b<0) else -q\n"
          "for N,op,a,b in [\n";
  struct Job {
    int32_t digits;
    char op;
    Idazahl a, b;
  };
  std::vector<Job> jobs;
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int32_t> i32(INT32_MIN, INT32_MAX), small(1, 199);
  for (int32_t digits : {40, 80, 160, 320}) {
    config(digits);
    const int32_t N = ZidXWords();
    // topMul stays within 3N/4 words, so quotient operands and the first factor leave room in the
    // format.
    std::uniform_int_distribution<int32_t> topAdd(1, N), topMul(1, N / 2 + N / 4);
    for (int i = 0; i < 40; ++i) {
      jobs.push_back({digits, '+', randomNumber(rng, topAdd(rng), coin(rng)), randomNumber(rng, topAdd(rng), coin(rng))});
      jobs.push_back({digits, '-', randomNumber(rng, topAdd(rng), coin(rng)), randomNumber(rng, topAdd(rng), coin(rng))});
      // Operands whose product fits: the top words together stay below N + N/2.
      const int32_t ta = topMul(rng);
      // Choosing tb up to N + N/2 - ta keeps the top words of both factors below N + N/2 together,
      // so the product fits.
      std::uniform_int_distribution<int32_t> tb(1, std::max(1, N + N / 2 - ta));
      jobs.push_back({digits, '*', randomNumber(rng, ta, coin(rng)), randomNumber(rng, tb(rng), coin(rng))});
      // The 'i' jobs divide integers by small divisors of either sign. Python handles them in its
      // division branch.
      jobs.push_back({digits, 'i', ZidFromInt(i32(rng)), ZidFromInt(small(rng) * (coin(rng) ? 1 : -1))});
      jobs.push_back({digits, '/', randomNumber(rng, topMul(rng), coin(rng)), randomNumber(rng, topMul(rng), coin(rng))});
    }
    // A full-length dividend by 7.
    jobs.push_back({digits, '/', ZidXMax(), ZidFromInt(7)});
  }
  for (const Job& j : jobs) {
    config(j.digits);
    prog << "(" << j.digits / 4 << ",'" << j.op << "'," << scaled(j.a) << "," << scaled(j.b) << "),\n";
  }
  prog << "]:\n"
          "  S=10000**(N//2)\n"
          "  if op=='+': r=a+b\n"
          "  elif op=='-': r=a-b\n"
          "  elif op=='*': r=tdiv(a*b,S)\n"
          "  else: r=tdiv(a*S,b)\n"
          "  print(r)\n";
  const judge::Verdict v = judge::python(prog.str());
  ASSERT_TRUE(v.answered());
  const auto lines = matlib_test::lines(v.out);
  ASSERT_EQ(lines.size(), jobs.size());
  for (size_t k = 0; k < jobs.size(); ++k) {
    const Job& j = jobs[k];
    config(j.digits);
    Idazahl r;
    switch (j.op) {
      case '+': r = ZidAdd(j.a, j.b); break;
      case '-': r = ZidSub(j.a, j.b); break;
      case '*': r = ZidMul(j.a, j.b); break;
      default: r = ZidDiv(j.a, j.b); break;
    }
    const std::string what = std::to_string(j.digits) + " " + scaled(j.a) + " " + j.op + " " + scaled(j.b);
    const std::string& expect = lines[k];
    // The digit count of the exact result excludes its minus sign. A count above IDADIG1 means the
    // true result lies outside the format.
    const int digitsOfExact = static_cast<int>(expect.size()) - (expect[0] == '-');
    if (digitsOfExact > j.digits) {
      // The exact result leaves the format (large quotient): the error and zero.
      EXPECT_NE(ZIDErrCode, 0) << what;
      EXPECT_EQ(scaled(r), "0") << what;
      ZIDErrCode = 0;
      continue;
    }
    ASSERT_EQ(ZIDErrCode, 0) << what;
    if (j.op != '/') {
      EXPECT_EQ(scaled(r), expect) << what;
      continue;
    }
    // Quotients: within IDADIG1 - 10 significant digits of the exact one
    // (and never further than a few units of the last word off).
    const std::string me = scaled(r);
    EXPECT_EQ(me[0] == '-', expect[0] == '-') << what;
    if (digitsOfExact > 17) {
      // Compare the leading IDADIG1 - 10 digits textually.
      const size_t keep = std::min<size_t>(static_cast<size_t>(j.digits - 10), expect.size() - 6);
      EXPECT_EQ(me.size(), expect.size()) << what;
      EXPECT_EQ(me.substr(0, keep), expect.substr(0, keep)) << what;
    } else {
      // Short quotients, up to 17 digits, are compared as doubles within 2 units of the scaled
      // value.
      const double e = std::stod(expect), q = std::stod(me);
      EXPECT_NEAR(q, e, 2.0) << what;
    }
  }
}

}  // namespace
