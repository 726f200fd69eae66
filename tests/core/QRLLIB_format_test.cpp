// Display patterns: the program's patterns with the outputs its windows and
// status texts show.
#include "core/QRLLIB.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  double value;
  const char* pattern;
  const char* expected;
};

TEST(QRLFormat, PatternsOfTheProgram) {
  const FormatCase cases[] = {
      {5, "00", "05"},
      {123, "00", "123"},
      {2.5, "0.####", "2,5"},
      {2, "0.####", "2"},
      {0.123456, "0.####", "0,1235"},
      {12.5, "#0000.0000", "0012,5000"},
      {-12.5, "#0000.0000", "-0012,5000"},
      {123456.25, "#0000.0000", "123456,2500"},
      {12.345, "###0.00", "12,35"},  // 12.345 is 12.3450000000000006... in binary
      {0, "#0", "0"},
      {0, "0", "0"},
      {0.5, "0", "1"},     // halves away from zero
      {-0.5, "0", "-1"},
      {2.5, "0", "3"},
      {0.4, "0", "0"},
      {-0.4, "0", "0"},    // no minus on a value shown as zero
      {0.123456, "0.0000 %", "12,3456 %"},
      {1, "0.0000 %", "100,0000 %"},
      {12.34, "######000.0", "012,3"},
      {123456789, "#######0", "123456789"},
      {12345, "0.00E+00", "1,23E+04"},
      {0.000001, "0.00E+00", "1,00E-06"},
      {-2500, "0.00E+00", "-2,50E+03"},
      {9.999, "0.00E+00", "1,00E+01"},
      {1.5, "###0.00000000", "1,50000000"},
      {0.25, "0.0000", "0,2500"},
      {1e38, "0.0000", "100000000000000000000000000000000000000,0000"},
      {-1.23456789012345678e20, "0", "-123456789012346000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QRLFormat(c.value, c.pattern, ','), c.expected) << c.value << " " << c.pattern;
  }
}

TEST(QRLFormat, DecimalSignAndSections) {
  EXPECT_EQ(QRLFormat(1.25, "0.00", '.'), "1.25");
  EXPECT_EQ(QRLFormat(-3, "0;(0)", '.'), "(3)");
  EXPECT_EQ(QRLFormat(0, "0;(0);Null", '.'), "Null");
  EXPECT_EQ(QRLFormat(99.996, "0.00", '.'), "100.00");
}

}  // namespace

// Rounding on the shortest text that reads back as the same double, half away
// from zero, for the script machine's listings.
TEST(QRLFormatShortest, RoundsTheShortestText) {
  const struct {
    double v;
    const char* pattern;
    const char *exact, *shortest;
  } cases[] = {
      {2.675, "0.00", "2.67", "2.68"},
      {1.005, "0.00", "1.00", "1.01"},
      {-2.675, "0.00", "-2.67", "-2.68"},
      {0.5, "0", "1", "1"},
      {9.95, "#.0E+00", nullptr, "1.0E+01"},
      {123456, "#.0000##########E+00", nullptr, "1.23456E+05"},
      {1.5e-200, "#.0E+00", nullptr, "1.5E-200"},
      {1e23, "0", nullptr, "100000000000000000000000"},
      {0, "###0.0000############", nullptr, "0.0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QRLFormat(c.v, c.pattern, '.', true), c.shortest) << c.v << " " << c.pattern;
    if (c.exact) { EXPECT_EQ(QRLFormat(c.v, c.pattern, '.'), c.exact) << c.v << " " << c.pattern; }
  }
}

TEST(QRLFormatField, ShowsAValueBeyondTheFieldsRangeInExponentFormWithItsSign) {
  struct Case {
    double value;
    const char* pattern;
    size_t chars;
    const char* expected;
  };
  const Case cases[] = {
      {-687126047883264.0, "0.00", 19, "-687126047883264,00"},  // the widest value in range: as patterned
      {-68712604788326400.0, "0.00", 19, "-6,871260478833E+16"},  // beyond: exponent, sign first
      {68712604788326400.0, "0.00", 19, "6,8712604788326E+16"},   // as many decimals as fit
      {1.5e-7, "0.0000", 12, "0,0000"},                          // small values stay patterned
      {-1e30, "0.0000", 12, "-1E+30"},                           // no trailing zeros
      {-12345678.9, "0.0000", 12, "-1,23457E+07"},
      {-12345678.9, "0.0000", 8, "-1,2E+07"},                    // fewer decimals where the field is narrow
      {-12345678.9, "0.0000", 3, "-1E+07"},                      // never fewer than the mantissa's first digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(QRLFormatField(c.value, c.pattern, c.chars, ','), c.expected);
  }
}

TEST(QRLFormatExponent, FillsTheFieldWithTheMantissasDecimals) {
  EXPECT_EQ(QRLFormatExponent(-9.999999999999E+99, 19, ','), "-9,999999999999E+99");
  EXPECT_EQ(QRLFormatExponent(-9.999999999999E+99, 12, ','), "-1E+100");  // rounded up, the exponent follows
  EXPECT_EQ(QRLFormatExponent(123456789.0, 8, ','), "1,23E+08");
}
