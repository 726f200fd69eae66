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
      {"-", 1, "12", "-", 1, "12"},             // a lone minus waits for digits, caret after it
      {"-0", 2, "0", "-0", 2, "-0"},            // "-0" stays
      {"12a", 3, "12", "12", 2, "12"},          // a letter: back to the last accepted text
      {"12+", 3, "12", "12", 2, "12"},          // ends in "+": not accepted
      {"1,5e", 4, "1,5", "1,5e", 4, "1,5"},     // an exponent being typed stays, not yet remembered
      {"1,5e+", 5, "1,5", "1,5e+", 5, "1,5"},   // with its sign
      {"1,5E-3", 6, "1,5", "1,5E-3", 6, "1,5E-3"},  // the exponent's sign: the number stays positive
      {"1,5E-3-", 7, "1,5E-3", "-1,5E-3", 7, "-1,5E-3"},  // a sign after it is the number's
      {"1,5e-x", 6, "1,5", "1,5", 3, "1,5"},    // not a number any more: back
      {"", 0, "5", "0", 1, ""},                 // deleting everything gives "0", cursor at the end
      {"07", 1, "0", "7", 1, "07"},             // leading zero of a one-digit number goes
      {"00", 1, "0", "0", 1, "00"},
      {"0", 0, "", "0", 1, "0"},                // "0" is one of the texts: cursor at the end
      {"012", 1, "12", "012", 1, "012"},        // three digits: kept
      {"2,5E3", 5, "2", "2,5E3", 5, "2,5E3"},   // exponents are numbers
      {" 12 ", 2, "1", " 12 ", 2, " 12 "},      // surrounding blanks are allowed
      {"3,25", 9, "3", "3,25", 4, "3,25"},      // cursor kept within the text
      {"-8", 2, "12", "-8", 2, "-8"},           // digits after the lone minus
      {"-84,", 4, "-84", "-84,", 4, "-84,"},    // a trailing decimal sign stays after a minus
      {"-84.", 4, "-84", "-84,", 4, "-84,"},    // also as a typed point
      {"-84,8", 5, "-84,", "-84,8", 5, "-84,8"},
      {"-0,", 3, "-0", "-0,", 3, "-0,"},
      {"-0,5", 4, "-0,", "-0,5", 4, "-0,5"},
      {"-05", 2, "-0", "-5", 2, "-05"},         // the leading zero after a minus still goes
      {",", 1, "12", ",", 1, "12"},             // a decimal sign typed first waits for digits
      {"-,", 2, "12", "-,", 2, "12"},
      {"+", 1, "12", "+", 1, "12"},             // a lone plus waits as well
      {"-x", 2, "12", "12", 2, "12"},           // no number begun: back
      {"--", 2, "12", "-", 1, "12"},            // a second minus: still negative
      {"-+", 2, "12", "0", 1, ""},              // minus and plus: no sign, an empty box
      {"1-2", 2, "12", "-12", 2, "-12"},        // a minus in the middle moves to the front
      {"-84,50", 6, "-84,5", "-84,50", 6, "-84,50"},  // a typed text is not reformatted
      {" 1-2", 3, "12", " -12", 3, " -12"},     // the sign goes behind leading blanks
      {"1ä-", 3, "12", "12", 2, "12"},          // no number: back, cursor within it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QRLNumberBoxResult r = QRLNumberBoxNormalize(c.text, c.cursor, c.remembered, ',');
    EXPECT_EQ(r.text, c.wantText);
    EXPECT_EQ(r.cursor, c.wantCursor);
    EXPECT_EQ(r.remembered, c.wantRemembered);
  }
}

TEST(NumberBoxNormalize, SignsMoveToTheFrontTheNumberStaysAsTyped) {
  EXPECT_EQ(QRLNumberBoxNormalize("1.25-", 5, "", ',').text, "-1,25");
  EXPECT_EQ(QRLNumberBoxNormalize("-1.25+", 6, "", ',').text, "1,25");
  // A number too large stays as typed, with a sign as without one.
  EXPECT_EQ(QRLNumberBoxNormalize("-1E400", 6, "", ',').text, "-1E400");
  EXPECT_EQ(QRLNumberBoxNormalize("1E400", 5, "", ',').text, "1E400");
  // A small positive number written with a negative exponent keeps its sign.
  EXPECT_EQ(QRLNumberBoxNormalize("1E-05", 5, "", ',').text, "1E-05");
}

// What a box ends up holding when a user types the characters one by one, the
// caret after each, and the text it remembers (starting from "12" selected).
TEST(NumberBoxNormalize, TypedKeyByKeyLeftToRight) {
  struct Case {
    const char* keys;
    const char* want;
  };
  const Case cases[] = {
      {"-84", "-84"},    {"-84,8", "-84,8"}, {"-0,5", "-0,5"},   {"12.5", "12,5"},     {"-12.5", "-12,5"},
      {"84-", "-84"},    {",5", ",5"},       {"-,5", "-,5"},     {"1,5E3", "1,5E3"},   {"2E-3", "2E-3"},
      {"-1,5D-2", "-1,5D-2"},                {"0,5", "0,5"},     {"07", "7"},          {"84", "84"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string box;
    std::string remembered = "12";
    for (const char* k = c.keys; *k; ++k) {
      box.push_back(*k);
      const QRLNumberBoxResult r =
          QRLNumberBoxNormalize(box, static_cast<int32_t>(box.size()), remembered, ',');
      EXPECT_EQ(r.cursor, static_cast<int32_t>(r.text.size())) << box;
      box = r.text;
      remembered = r.remembered;
    }
    EXPECT_EQ(box, c.want);
  }
}

TEST(NumberBoxNormalize, PointLocaleKeepsThePoint) {
  EXPECT_EQ(QRLNumberBoxNormalize("1.5", 3, "1", '.').text, "1.5");
  const QRLNumberBoxResult r = QRLNumberBoxNormalize("1,5", 3, "1", '.');
  EXPECT_EQ(r.text, "1");  // the comma is no decimal sign there
  EXPECT_EQ(QRLNumberBoxNormalize("-1.5", 4, "", '.').text, "-1.5");
  EXPECT_EQ(QRLNumberBoxNormalize("-84.", 4, "-84", '.').text, "-84.");  // a trailing point stays
  EXPECT_EQ(QRLNumberBoxNormalize("-84,", 4, "-84", '.').text, "-84");   // a comma is no number there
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
