// Number texts for the user: locale separator, no group separators.
#include <gtest/gtest.h>

#include "platform/locale.h"

using namespace platform;

// Each case is checked twice: with ',' and then with '.' as separator. The point form swaps every
// comma, and the expected texts hold no other comma.
TEST(Locale, NumbersCarryTheLocaleSeparatorAndNoGroups) {
  struct Case {
    double v;
    int significant;
    const char* comma;  // with ',' as separator
  };
  // Rounding to 15 significant digits turns 999999999999999.9 into 1E+15. 1e-7 switches to
  // exponent form while 0.00001 stays fixed.
  const Case cases[] = {
      {1234567.5, 15, "1234567,5"},
      {0.0001, 15, "0,0001"},
      {0.00001, 15, "0,00001"},
      {1e-7, 15, "1E-07"},
      {-2.5, 15, "-2,5"},
      {0.1 + 0.2, 15, "0,3"},
      {1.0 / 3, 15, "0,333333333333333"},
      {100, 15, "100"},
      {0, 15, "0"},
      {1e20, 15, "1E+20"},
      {123456789012345.0, 15, "123456789012345"},
      {999999999999999.9, 15, "1E+15"},
      {3.14159f, 7, "3,14159"},
      {-1.25e-12, 15, "-1,25E-12"},
  };
  // The separator is saved and restored at the end, so later tests see the one they started with.
  const char saved = decimalSeparator();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comma);
    setDecimalSeparator(',');
    EXPECT_EQ(formatNumber(c.v, c.significant), c.comma);
    setDecimalSeparator('.');
    std::string point = c.comma;
    for (char& ch : point)
      if (ch == ',') ch = '.';
    EXPECT_EQ(formatNumber(c.v, c.significant), point);
  }
  setDecimalSeparator(',');
  EXPECT_EQ(withLocaleSeparator("12.5"), "12,5");
  setDecimalSeparator(saved);
}
