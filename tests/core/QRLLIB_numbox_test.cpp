// The number-box normaliser, with the decimal comma passed in so that the
// results do not depend on the machine's locale.
#include <gtest/gtest.h>

#include <cmath>

#include "core/QRLLIB.h"

namespace {

struct NormalizeCase {
  const char* text;
  int32_t cursor;
  const char* remembered;
  const char* wantText;
  int32_t wantCursor;
  const char* wantRemembered;
};

TEST(NumberBoxNormalize, EditsAsTheUserTypes) {
  const NormalizeCase cases[] = {
      {"1.5", 3, "1", "1,5", 3, "1,5"},         // point becomes the decimal comma
      {"12-", 3, "12", "-12", 3, "-12"},        // "-" anywhere makes it negative
      {"-12+", 4, "-12", "12", 2, "12"},        // "+" as well: positive again
      {"-", 1, "", "-0", 1, "-0"},              // a lone minus
      {"-0", 2, "0", "-0", 2, "-0"},            // "-0" stays
      {"12a", 3, "12", "12", 2, "12"},          // a letter: back to the last accepted text
      {"12+", 3, "12", "12", 2, "12"},          // ends in "+": not accepted
      {"1,5e", 4, "1,5", "1,5", 3, "1,5"},      // incomplete exponent
      {"", 0, "5", "0", 1, ""},                 // deleting everything gives "0", cursor at the end
      {"07", 1, "0", "7", 1, "07"},             // leading zero of a one-digit number goes
      {"00", 1, "0", "0", 1, "00"},
      {"0", 0, "", "0", 1, "0"},                // "0" is one of the texts: cursor at the end
      {"012", 1, "12", "012", 1, "012"},        // three digits: kept
      {"2,5E3", 5, "2", "2,5E3", 5, "2,5E3"},   // exponents are numbers
      {" 12 ", 2, "1", " 12 ", 2, " 12 "},      // surrounding blanks are allowed
      {"3,25", 9, "3", "3,25", 4, "3,25"},      // cursor kept within the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QRLNumberBoxResult r = QRLNumberBoxNormalize(c.text, c.cursor, c.remembered, ',');
    EXPECT_EQ(r.text, c.wantText);
    EXPECT_EQ(r.cursor, c.wantCursor);
    EXPECT_EQ(r.remembered, c.wantRemembered);
  }
}

TEST(NumberBoxNormalize, MinusRewritesInTheGeneralFormat) {
  EXPECT_EQ(QRLNumberBoxNormalize("1.25-", 5, "", ',').text, "-1,25");
  EXPECT_EQ(QRLNumberBoxNormalize("-1.25+", 6, "", ',').text, "1,25");
  // A number too large reads as the reader's largest value.
  EXPECT_EQ(QRLNumberBoxNormalize("-1E400", 6, "", ',').text, "-9,9999E+306");
}

TEST(NumberBoxNormalize, PointLocaleKeepsThePoint) {
  EXPECT_EQ(QRLNumberBoxNormalize("1.5", 3, "1", '.').text, "1.5");
  const QRLNumberBoxResult r = QRLNumberBoxNormalize("1,5", 3, "1", '.');
  EXPECT_EQ(r.text, "1");  // the comma is no decimal sign there
  EXPECT_EQ(QRLNumberBoxNormalize("-1.5", 4, "", '.').text, "-1.5");
}

TEST(NumberBoxValue, ReadsTheWholeTextStrictly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1,5", true, 1.5},     {"-2,5E3", true, -2500}, {"1D2", true, 100},  {",5", true, 0.5},
      {"5,", true, 5},        {" +7 ", true, 7},       {"1.5", false, 0},   {"", false, 0},
      {"-", false, 0},        {"1E", false, 0},        {"12a", false, 0},   {"1 2", false, 0},
      {",", false, 0},        {"--1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -1;
    EXPECT_EQ(QRLNumberBoxValue(c.text, ',', v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -1.0);
  }
  double big = 0;
  ASSERT_TRUE(QRLNumberBoxValue("1E400", ',', big));
  EXPECT_TRUE(std::isinf(big));
}

}  // namespace
