// Number texts: the tolerant reader and the matrix-format number parser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/QRLLIB.h"

namespace {

// One row of either table: the input text and the exact double the parser under test must return
// for it.
struct NumCase {
  const char* text;
  double expected;
};

TEST(QRLStrToDbl, ReadsTolerantly) {
  const std::string digits200(200, '1');
  // Worked rows: "1,5e2" reads the comma as the decimal sign and scales by 100, giving 150.
  // "1.5.7" stops at the second point and keeps 1.5. "-.5" and "5." accept a missing integer or
  // fraction part. Texts such as "1E400" or "12D307" come back clamped to ±9.9999E306, while a
  // zero mantissa such as "0E400" stays 0.
  const NumCase cases[] = {
      {"1,5", 1.5},          {"1.5", 1.5},          {"2e3", 2000},          {"2D3", 2000},
      {"2d3", 2000},         {"1 000", 1000},       {"", 0},                {"abc", 0},
      {"1.5.7", 1.5},        {"12abc", 12},         {"+3", 3},              {"-.5", -0.5},
      {"5.", 5},             {".5", 0.5},           {" - 12 . 5 ", -12.5},  {"\t7\n", 7},
      {"1e", 1},             {"1E+3", 1000},        {"1,5e2", 150},         {"-0", 0},
      {"1E400", 9.9999E306}, {"-3D308", -9.9999E306}, {"0E400", 0},       {"1E5E3", 9.9999E306},
      {"-1E5E3", -9.9999E306}, {"0E5E3", 0},        {"1D2D3D4", 100},       {"1E-400", 0},
      {"9D307", 9E307},      {"12D307", 9.9999E306}, {"0.001D306", 9.9999E306},
      {"9999D304", 9999E304}, {"99999D303", 99999E303}, {"100000D303", 9.9999E306}, {"1E-5", 1E-5},
      {"&H1E", 29},          {"&HFF", 255},         {"&hff", 255},          {"&O17", 15},
      {"&H", 0},             {"&HDD", 0},           {"12\xff", 12},         {"\xff" "12", 0},
  };
  // The streamed text names the failing row, because EXPECT_DOUBLE_EQ alone prints only the two
  // numbers.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(QRLStrToDbl(c.text), c.expected) << '"' << c.text << '"';
  // Long texts: 200 characters are read, 201 give 0 (also 10 kB and bad bytes).
  EXPECT_DOUBLE_EQ(QRLStrToDbl(digits200), std::stod(digits200));
  // One character past the 200 limit gives 0, not a truncated reading of the first 200 digits.
  EXPECT_EQ(QRLStrToDbl(digits200 + "1"), 0.0);
  EXPECT_EQ(QRLStrToDbl(std::string(10000, '7')), 0.0);
  EXPECT_EQ(QRLStrToDbl(std::string(10000, '\xC3')), 0.0);
  // Characters, not bytes, count: 200 umlauts are 400 bytes but no more than 200 characters.
  std::string umlauts;
  // 199 two-byte sequences after "5" make 200 characters but 399 bytes, so the text is still read
  // and gives 5.
  for (int i = 0; i < 199; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(QRLStrToDbl("5" + umlauts), 5.0);
}

// EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so only signbit can show that the result is a
// positive zero.
TEST(QRLStrToDbl, NeverGivesNegativeZero) {
  EXPECT_FALSE(std::signbit(QRLStrToDbl("-0")));
  EXPECT_FALSE(std::signbit(QRLStrToDbl("-0E5E3")));
}

TEST(QRLParseNumberText, DecidesByFirstCharacter) {
  // Worked rows: "#ff" is hex 255, and "#ff;" gives 4080 = 255 × 16, so ";" counts as a fourth
  // digit of value 0. "#123456789" keeps only the first eight hex digits, 0x12345678. "12,5" reads
  // the comma as the decimal sign.
  const NumCase cases[] = {
      {"#ff", 255},         {"#FF", 255},         {"#ff;", 4080},       {"#123456789", 0x12345678},
      {"#", 0},             {"init", 9140920},    {"\xC2\xA2init", 9140920}, {"INIT", 9140920},
      {"A1", 149},          {"\xC2\xA2" "A1", 149}, {"E5", 553},        {"/x", 0},
      {";", 0},             {"12,5", 12.5},       {"-5", -5},           {"\xC3\xA4", 0},
      {"\xC2\xA2", 0},      {"", 0},              {"initialise", 91409200901}, {"\xff", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(QRLParseNumberText(c.text), c.expected) << '"' << c.text << '"';
  // The cent notation reads only the first six characters, the hex one eight.
  EXPECT_EQ(QRLParseNumberText("abcdefgh"), QRLParseNumberText("abcdef"));
  // 4294967295 is 0xFFFFFFFF, the value of eight f digits, so the remaining digits are dropped.
  EXPECT_EQ(QRLParseNumberText("#" + std::string(10000, 'f')), 4294967295.0);
  EXPECT_EQ(QRLParseNumberText(std::string(10000, '1')), 0.0);
}

}  // namespace
