// Hex and cent number codes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "matlib/MATNUM.h"
#include "platform/text.h"

namespace {

// The alphabet in index order, written out independently of the library.
const char* const kAlphabet =
    "~abcdefghijklmnopqrstuvwxyz{|}\xC2\xA3\xC2\xA4\xC3\x97!\"#$%&'()*+,-./0123456789:;<=>?@"
    "\xC2\xA5\xC2\xA6\xC2\xA7\xC2\xA8\xC2\xA9\xC3\x84\xC2\xAB\xC2\xAC\xC3\x8B\xC2\xAE\xC2\xAF"
    "\xC2\xB0\xC2\xB1\xC2\xB2\xC2\xB3\xC2\xB4\xC2\xB5\xC2\xB6\xC2\xB7\xC2\xB8\xC2\xB9\xC3\x96"
    "\xC2\xBB\xC2\xBC\xC2\xBD\xC2\xBE[\\]^_`\xC3\xB7\xC2\xA1\xC2\xBF";

// The table is seeded with a stray entry. Its size of 100 afterwards and the match at index 0 show
// that MatCentAlphabet replaces the contents rather than appending to them.
TEST(MatCentAlphabet, HundredDistinctSymbols) {
  std::vector<std::string> table = {"x"};
  MatCentAlphabet(table);
  // Converting to UTF-32 makes each symbol one element, whatever its UTF-8 length. substr(k, 1)
  // then picks symbol k, and fromU32 turns it back into the library's string form.
  const std::u32string want = platform::toU32(kAlphabet);
  ASSERT_EQ(want.size(), 100u);
  ASSERT_EQ(table.size(), 100u);
  std::set<std::string> seen;
  for (size_t k = 0; k < 100; ++k) {
    EXPECT_EQ(table[k], platform::fromU32(want.substr(k, 1))) << k;
    // MatParseCent stops at a space (" init" reads as 0 and "init rest" as "init"), so a space can
    // never be a symbol.
    EXPECT_NE(table[k], " ");
    seen.insert(table[k]);
    // Every symbol alone reads back as its index.
    EXPECT_EQ(MatParseCent(table[k]), static_cast<double>(k)) << k;
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(table[70], "\xC3\x84");
  EXPECT_EQ(table[73], "\xC3\x8B");
  EXPECT_EQ(table[86], "\xC3\x96");
}

TEST(MatCentText, Examples) {
  const std::pair<double, const char*> cases[] = {
      {9140920, "init"},  {100, "a~"},   {12.9, "l"},        {0, ""},           {-5, ""},
      {7, "g"},           {70, "\xC3\x84"}, {1e13, "\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
      {999999999999.0, "\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
      {NAN, ""},          {10101, "aaa"}, {1000000000000.5, "\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(MatCentText(v), text) << v;
}

// Reading ignores case, and only the last six symbols count. "abcdefg" is 01..07, and
// 1020304050607 modulo 10^12 leaves 20304050607. A space, tab or CR ends the code. The values 70,
// 73 and 86 each accept two different byte sequences.
TEST(MatParseCent, Examples) {
  const std::pair<std::string, double> cases[] = {
      {"init", 9140920},          {"INIT", 9140920},          {"InIt", 9140920},
      {"\xC3\xA4", 70},           {"\xC3\x84", 70},           {"\xC3\xAB", 73},
      {"\xC3\x8B", 73},           {"\xC3\xB6", 86},           {"\xC3\x96", 86},
      {"\xC3\xA9", 99},           {"a\xC3\xA9", 199},         {"a~", 100},
      {"", 0},                    {" init", 0},               {"init rest", 9140920},
      {"init\tx", 9140920},       {"init\r\nx", 9140920},     {"abcdefg", 20304050607.0},
      {"\xff", 99},               {std::string(10000, 'a'), 10101010101.0},
      {"\xC3\x97", 32},           {"\xC3\xB7", 97},
  };
  for (const auto& [text, v] : cases) EXPECT_EQ(MatParseCent(text), v) << text;
}

// Output is lower-case hex without leading zeros. The fraction is cut; zero, negatives and NaN
// give empty text; 2^32 and above clamp to ffffffff.
TEST(MatHex8, Examples) {
  const std::pair<double, const char*> cases[] = {
      {255, "ff"},           {255.9, "ff"},         {0, ""},       {-1, ""},        {4294967296.0, "ffffffff"},
      {1e20, "ffffffff"},    {4294967295.0, "ffffffff"}, {16, "10"}, {0x0a0b0c0d, "a0b0c0d"}, {NAN, ""},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(MatHex8(v), text) << v;
}

// Only the last eight digits count, so "123456789" gives 0x23456789. ";" and "g" each read as a
// zero digit: "ff;" is 0xff0 = 4080 and "1g" is 16. A leading minus, space, tab or byte 0xFF gives
// 0, and a space or CR after digits ends the number.
TEST(MatParseHex, Examples) {
  const std::pair<std::string, double> cases[] = {
      {"ff;", 4080},      {"-1", 0},          {" ff", 0},          {"FF", 255},
      {"fF", 255},        {"ffffffff", 4294967295.0}, {"123456789", 0x23456789}, {"", 0},
      {"ff xyz", 255},    {"ff\r\n", 255},    {"g", 0},            {"1g", 16},
      {"\xff" "1", 0},    {std::string(10000, 'f'), 4294967295.0}, {"\t1", 0},
  };
  for (const auto& [text, v] : cases) EXPECT_EQ(MatParseHex(text), v) << text;
}

TEST(NumberCodes, RoundTrip) {
  // A fixed seed keeps the random values, and so any failure, the same on every run.
  std::mt19937_64 rng(12345);
  std::vector<double> cent;
  for (int n = 0; n < 200000; ++n) cent.push_back(n);
  std::uniform_int_distribution<int64_t> centDist(0, 999999999999LL);
  // These are random values across the whole six-symbol range, up to 999999999999.
  for (int i = 0; i < 200000; ++i) cent.push_back(static_cast<double>(centDist(rng)));
  // Pairs such as 07 that sit just below a whole number after the division.
  for (int64_t p = 1; p <= 1000000000000LL; p *= 10)
    for (int64_t d = -2; d <= 2; ++d)
      for (int64_t k : {7LL, 69LL, 99LL, 1LL})
        if (k * p + d >= 0 && k * p + d <= 999999999999LL) cent.push_back(static_cast<double>(k * p + d));
  cent.push_back(999999999999.0);
  // ASSERT stops at the first mismatch instead of reporting from hundreds of thousands of values.
  for (double n : cent) ASSERT_EQ(MatParseCent(MatCentText(n)), n) << static_cast<int64_t>(n);

  std::vector<double> hex;
  std::uniform_int_distribution<int64_t> hexDist(0, 4294967295LL);
  for (int i = 0; i < 200000; ++i) hex.push_back(static_cast<double>(hexDist(rng)));
  // Each power of two and the value one below it are tested, up to 2^32. 2^32 itself is left out
  // because MatHex8 clamps it to ffffffff, which reads back as 4294967295.
  for (int b = 0; b <= 32; ++b) {
    const int64_t p = int64_t{1} << b;
    hex.push_back(static_cast<double>(p - 1));
    if (p <= 4294967295LL) hex.push_back(static_cast<double>(p));
  }
  for (double n : hex) ASSERT_EQ(MatParseHex(MatHex8(n)), n) << static_cast<int64_t>(n);
}

}  // namespace
