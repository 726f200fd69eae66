// The leading-number reader QRLVal.
#include <gtest/gtest.h>

#include "core/QRLLIB.h"
#include "platform/fault.h"

namespace {

// QRLVal reads only a leading number and skips blanks inside it, so " 1 2 3" gives 123 and "7,5"
// stops at the comma, giving 7. "&hffff" gives -1, so four hex digits are read as signed, while
// "&H10000" stays 65536.
TEST(QRLValTest, LeadingNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"12abc", 12},     {" 1 2 3", 123},  {"-2.5", -2.5},     {"+5", 5},         {".5", 0.5},
      {"1.5E3x", 1500},  {"1D2", 100},     {"2e-1", 0.2},      {"1e", 1},         {"3E+", 3},
      {"abc", 0},        {"", 0},          {"--1", 0},         {"1.2.3", 1.2},    {"7,5", 7},
      {"&HFF", 255},     {"&hffff", -1},   {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},
      {"&o177777", -1},  {"&H", 0},        {"&Hxyz", 0},       {"1E-999", 0},     {"\t-0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QRLVal(c.text), c.value) << c.text;
}

// number stays 0 unless a RuntimeFault is caught, so a text that does not throw fails the check.
TEST(QRLValTest, OverflowIsFault6) {
  for (const char* text : {"1E999", "-1D400", "&H123456789", "&O777777777777"}) {
    int number = 0;
    try {
      QRLVal(text);
    } catch (const platform::RuntimeFault& f) {
      number = f.number;
    }
    EXPECT_EQ(number, platform::kFaultOverflow) << text;
  }
}

}  // namespace
