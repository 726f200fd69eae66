// Complex image combination, judged against numpy complex64 arithmetic.
#include <algorithm>

#include "platform/fault.h"
#include "raster/QPSUBARI.h"
#include "raster_test_util.h"

namespace {

using rastertest::noise;
using rastertest::runPython;
using rastertest::writeRaw;

// Fixture for the complex combination; the pixel helper builds one-pixel, two-band operands with
// band 1 as the real part and band 2 as the imaginary part.
class ComplexTest : public rastertest::RasterTest {
 protected:
  // One-pixel operands A = a + bi (store 4) and B = c + di (store 8).
  void pixel(float a, float b, float c, float d) {
    // Band 1 gets the real part and every other band the imaginary part, so with two bands store 4
    // holds a + bi and store 8 holds c + di.
    makeStore(4, 1, 1, 2, [&](int64_t, int64_t, int64_t band) { return band == 1 ? a : b; });
    makeStore(8, 1, 1, 2, [&](int64_t, int64_t, int64_t band) { return band == 1 ? c : d; });
  }
};

TEST_F(ComplexTest, WorkedValues) {
  struct Case {
    const char* keyword;
    float a, b, c, d, re, im;
  };
  // Keyword case does not matter ("AdX" and "adx" agree), and an unknown keyword such as "XOR"
  // yields 0 + 0i. (1+2i)(3+4i) = -5+10i, and (1+2i)/(1+i) = 1.5+0.5i. A zero divisor part is
  // replaced by 1E-7, so 1/(0+0i) = 1/(1E-7+1E-7i) = 5E6-5E6i, and the last case divides by
  // 2+1E-7i.
  const Case cases[] = {
      {"AdX", 1, 2, 3, 4, 4, 6},
      {"adx", 1, 2, 3, 4, 4, 6},
      {"SUX", 1, 2, 3, 4, -2, -2},
      {"MuX", 1, 2, 3, 4, -5, 10},
      {"DiX", 1, 2, 1, 1, 1.5f, 0.5f},
      {"DiX", 1, 0, 0, 0, 5000000.0f, -5000000.0f},
      {"DiX", 3, 5, 2, 0, static_cast<float>(static_cast<float>(3 * 2.0 + 5 * 1E-7f) / static_cast<float>(4 + 1E-14)),
       static_cast<float>(static_cast<float>(5 * 2.0 - 3 * 1E-7f) / static_cast<float>(4 + 1E-14))},
      {"XOR", 1, 2, 3, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    pixel(c.a, c.b, c.c, c.d);
    hf.text2.log.clear();
    SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, c.keyword);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 1), c.re);
    EXPECT_FLOAT_EQ(RMMat[0].at(1, 1, 2), c.im);
    // The progress line is the final text; no closing text follows it.
    EXPECT_EQ(hf.text2.text(), std::string("Komplexe Bildverknüpfung in Bildkoordinaten (") + c.keyword +
                                   "), Band I: Adresse 0");
    EXPECT_TRUE(RMHeader[0].RadMode == "MONO");
    EXPECT_TRUE(RMHeader[0].ImgDTyp == "SINGLE");
  }
}

TEST_F(ComplexTest, BandsSizesAndOverflow) {
  // A one-band operand: 72, the accumulator untouched.
  makeStore(0, 2, 2, 1, noise);
  // Snapshot of the accumulator header, used to show that a refused call leaves store 0 untouched.
  const FIXHeader before = RMHeader[0];
  for (int which : {4, 8}) {
    // which selects the operand that gets only one band; either way the call gives code 72.
    makeStore(4, 3, 3, which == 4 ? 1 : 2, noise);
    makeStore(8, 3, 3, which == 8 ? 1 : 2, noise);
    FIXErrCode = 0;
    SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "AdX");
    EXPECT_EQ(FIXErrCode, 72);
    EXPECT_EQ(RMHeader[0], before);
    // Store 0 was built 2 x 2, so xhi 18 (2 plus the margin of 16) shows that its array was not
    // resized.
    EXPECT_EQ(RMMat[0].xhi(), 18);
    EXPECT_TRUE(hf.text2.log.empty());
  }
  FIXErrCode = 0;

  // Three bands and different sizes: two bands over the enclosing range, the
  // common range computed, A's header size kept.
  makeStore(4, 6, 3, 3, noise);
  // A is 6 x 3 and B is 4 x 5. The result array spans the enclosing 6 x 5 (xhi 22, yhi 21), while
  // the header keeps A's 6 x 3.
  makeStore(8, 4, 5, 3, [](int64_t x, int64_t y, int64_t b) { return noise(y, x, b); });
  SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "AdX");
  EXPECT_EQ(RMMat[0].bhi(), 2);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 6);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 3);
  EXPECT_EQ(RMMat[0].xhi(), 22);
  EXPECT_EQ(RMMat[0].yhi(), 21);
  EXPECT_EQ(RMMat[0].at(20, 19, 2), noise(20, 19, 2) + noise(19, 20, 2));
  // x = 21 lies past B's array (xhi 20) and y = 20 lies past A's (yhi 19), so these
  // outside-the-common-range pixels stay 0.
  EXPECT_EQ(RMMat[0].at(21, 3, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(3, 20, 1), 0.0f);

  // Beyond the single range: 86 in the run generation, the fault passes on in the test generation.
  pixel(3E38f, 0, 3E38f, 0);
  // 3E38 + 3E38 exceeds single range, so the pixel stays 0 and the code is 86.
  SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "AdX");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 0.0f);
  FIXErrCode = 0;
  // With the test generation set, the same overflow throws RuntimeFault instead of setting a code.
  GLBTestGeneration = -1;
  EXPECT_THROW(SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, "MuX"), platform::RuntimeFault);
}

// Results must lie within a relative error of 1e-6 of numpy's complex64 results; the floor of
// 1e-30 keeps zero references from dividing by zero.
TEST_F(ComplexTest, AgainstNumpyComplex64) {
  makeStore(4, 20, 10, 2, noise);
  makeStore(8, 20, 10, 2, [](int64_t x, int64_t y, int64_t b) { return noise(x + 3, y - 2, b + 1); });
  writeRaw("cx_a.raw", RMMat[4]);
  writeRaw("cx_b.raw", RMMat[8]);
  for (const char* k : {"AdX", "SuX", "MuX", "DiX"}) {
    SUBAriComplexCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, k);
    writeRaw(std::string("cx_") + k + ".raw", RMMat[0]);
  }
  const std::string script = R"(
import sys
import numpy as np
def load(n):
    a = np.fromfile(n, dtype=np.float32).reshape(2, -1)
    return (a[0] + 1j * a[1]).astype(np.complex64)
a, b = load('cx_a.raw'), load('cx_b.raw')
ok = True
for k, ref in (('AdX', a + b), ('SuX', a - b), ('MuX', a * b), ('DiX', a / b)):
    o = load('cx_%s.raw' % k)
    err = np.abs(o - ref) / np.maximum(np.abs(ref), 1e-30)
    print(k, err.max())
    ok = ok and err.max() < 1e-6
sys.exit(0 if ok else 1)
)";
  EXPECT_TRUE(runPython("cx_check.py", script, ""));
}

}  // namespace
