// Half-precision patterns in single precision, judged by numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/QRLLIB.h"
#include "tests/judge.h"

namespace {

// Copies the float's four bytes into an integer so comparisons work on exact bit patterns, which
// tells the two zeros apart.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Inputs are signed 16-bit patterns: 15360 is 1.0 and 31743 is 65504. The infinity and NaN
// patterns 31744 and 32767 read as 65536. Values beyond 16 bits, such as 40000 and -40000, still
// give a defined result.
TEST(QRLHalfToDbl, Examples) {
  struct Case {
    int32_t h;
    float expected;
  } cases[] = {
      {15360, 1.0f},     {-16384, -2.0f},   {31744, 65536.0f}, {-1024, -65536.0f}, {-32768, 0.0f},
      {1, std::ldexp(1.0f, -24)}, {32767, 65536.0f}, {0, 0.0f}, {40000, 65536.0f},
      {-40000, -std::ldexp(1.0f, -24)}, {1023, std::ldexp(1023.0f, -24)}, {31743, 65504.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(QRLHalfToDbl(c.h), c.expected) << c.h;
  EXPECT_FALSE(std::signbit(QRLHalfToDbl(-32768)));
}

TEST(QRLHalfToDbl, AgreesWithNumpyOnEveryPattern) {
  // numpy converts every 16-bit pattern to single precision and prints the float32 bit patterns,
  // one per line, indexed by the unsigned pattern.
  const judge::Verdict v = judge::run(
      {"python3", "-c",
       "import numpy as np, sys; "
       "v = np.arange(65536, dtype=np.uint32).astype(np.uint16).view(np.float16).astype(np.float32).view(np.uint32); "
       "sys.stdout.write('\\n'.join(str(int(x)) for x in v))"});
  ASSERT_TRUE(v.answered());
  std::vector<uint32_t> want;
  want.reserve(65536);
  std::istringstream in(v.out);
  for (unsigned long x; in >> x;) want.push_back(static_cast<uint32_t>(x));
  ASSERT_EQ(want.size(), 65536u);
  int compared = 0;
  for (uint32_t u = 0; u < 65536; ++u) {
    // Maps unsigned 0..65535 to the signed argument: 32768 becomes -32768 and 65535 becomes -1.
    const int32_t h = u >= 32768 ? static_cast<int32_t>(u) - 65536 : static_cast<int32_t>(u);
    const float got = QRLHalfToDbl(h);
    // An exponent field of 31 marks infinity or NaN. These are checked apart from numpy because
    // QRLHalfToDbl reads them as +-65536.
    if (((u >> 10) & 31) == 31) {
      // Infinity and NaN patterns read as +-65536.
      EXPECT_EQ(got, (u & 0x8000) ? -65536.0f : 65536.0f) << u;
    } else if (u == 0x8000) {
      EXPECT_EQ(bits(got), 0u);  // negative zero reads as plain 0
    } else {
      EXPECT_EQ(bits(got), want[u]) << "pattern " << u;
      ++compared;
    }
  }
  // Skipped patterns: 2 signs × 1024 mantissas with exponent 31, plus negative zero.
  EXPECT_EQ(compared, 65536 - 2048 - 1);
}

}  // namespace
