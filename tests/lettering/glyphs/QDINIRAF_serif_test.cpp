// The exact relations inside the serif fonts (H70-Antiqua, Medium, Antiqua,
// Litho): mirrored and repeated rows, dots and bars where the design puts
// them, and the cells in which Antiqua and Litho differ.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lettering/glyphs/QDINIRAF.h"

namespace {

// Every cell of a fresh table is set to this string before a font fills it, so a row that the font
// never writes still compares equal to it. Each of its characters reads as no ink under
// serifEighths.
const std::string kSerifNoInk = "...   ...   ...";

// Grey in eighths of full ink, as the font master reads it.
int serifEighths(char c) {
  // Same mapping as the sans test: '#' and '9' give 8, a digit d from 1 to 8 gives d - 1, '+'
  // gives 4, and anything else gives 0.
  if (c == '#' || c == '9') return 8;
  if (c >= '1' && c <= '8') return c - '1';
  if (c == '+') return 4;
  return 0;
}

// A table as the activation leaves it: blanked, then filled by one font.
RAFGlyphTable serifActivated(void (*fill)(RAFGlyphTable&)) {
  RAFGlyphTable t;
  t.redim(32, 60, 0, 60);
  // Blanks codes 32..60 and rows 1..60 before fill runs; row 0 is left as the table holds it after
  // redim.
  for (int code = 32; code <= 60; ++code)
    for (int row = 1; row <= 60; ++row) t(code, row) = kSerifNoInk;
  fill(t);
  return t;
}

class SerifFont {
 public:
  explicit SerifFont(void (*fill)(RAFGlyphTable&)) : t_(serifActivated(fill)) {}
  const std::string& row(char glyph, int r) const { return t_(static_cast<unsigned char>(glyph), r); }
  // Taken from the length of row 50, so a glyph whose row 50 is still the blanking string gets
  // that string's length.
  int advance(char glyph) const { return static_cast<int>(row(glyph, 50).size()); }
  // Grey of column c (1-based) of row r; 0 outside the row or the table.
  int ink(char glyph, int r, int c) const {
    // Rows outside 1..60 read as 0 before the table is touched, which lets the ':' test read row r
    // + 24 for any r up to 60.
    if (r < 1 || r > 60) return 0;
    const std::string& t = row(glyph, r);
    return c >= 1 && c <= static_cast<int>(t.size()) ? serifEighths(t[static_cast<size_t>(c - 1)]) : 0;
  }
  const RAFGlyphTable& table() const { return t_; }

 private:
  RAFGlyphTable t_;
};

std::string serifReversed(std::string s) { return {s.rbegin(), s.rend()}; }

// ---------------------------------------------------------------- H70-Antiqua

class H70Antiqua : public ::testing::Test {
 protected:
  SerifFont f{&DINIRafH70Antiqua};
};

TEST_F(H70Antiqua, ClosingParenthesisReversesTheOpeningOne) {
  // Rows 10..51 of ')' are exact reversals of '('; row 52 is checked separately because it
  // differs.
  for (int r = 10; r <= 51; ++r) EXPECT_EQ(f.row(')', r), serifReversed(f.row('(', r))) << "row " << r;
  EXPECT_EQ(f.row(')', 52).substr(3, 5), "#87+3");
  for (int c : {1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(f.ink(')', 52, c), 0) << c;
  // One full-ink pixel more at its left end than the reversed row 52 of "(".
  for (int c = 1; c <= 19; ++c)
    EXPECT_EQ(f.ink(')', 52, c), c == 4 ? 8 : serifEighths(serifReversed(f.row('(', 52))[static_cast<size_t>(c - 1)]))
        << c;
  EXPECT_EQ(f.row(')', 53), std::string(19, ' '));
}

TEST_F(H70Antiqua, FullStopColonCommaAndSemicolon) {
  const char* const dot[] = {"47##74", "4######4", "7######7", "########", "########", "7######7", "4######4", "47##74"};
  for (int i = 0; i < 8; ++i) {
    const std::string want = dot[i];
    // Six-character rows get one space on each side, and eight-character rows none, to fill the
    // eight columns from column 4.
    const size_t pad = (8 - want.size()) / 2;
    EXPECT_EQ(f.row('.', 44 + i).substr(3, 8), std::string(pad, ' ') + want + std::string(pad, ' ')) << i;
  }
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 15; ++c) {
      // Column c of ':' reads column c - 1 of '.', so the colon's dots sit one column right. From
      // row 44 down the colon holds the dot itself; above that it takes the dot 24 rows lower, so
      // rows 20..27 carry the upper dot.
      const int dotInk = f.ink('.', r, c - 1);
      const int upperDot = f.ink('.', r + 24, c - 1);
      EXPECT_EQ(f.ink(':', r, c), r >= 44 ? dotInk : upperDot) << ": row " << r << " column " << c;
      if (r >= 44 && r <= 48) {
        EXPECT_EQ(f.ink(',', r, c), f.ink('.', r, c)) << ", row " << r << " column " << c;
      }
    }
  int lighter = 0;
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 14; ++c) {
      // ';' should match the unshifted dot 24 rows lower above row 44, and the comma from row 44
      // on. Exactly one cell, in row 45, may be one eighth lighter.
      const int want = r < 44 ? f.ink('.', r + 24, c) : f.ink(',', r, c);
      const int got = f.ink(';', r, c);
      if (got == want) continue;
      ++lighter;
      EXPECT_EQ(r, 45);
      EXPECT_EQ(got, want - 1) << "row " << r << " column " << c;
    }
  EXPECT_EQ(lighter, 1);
  EXPECT_EQ(f.row(';', 45).substr(3, 8), "48#####4");
}

TEST_F(H70Antiqua, PlusAndMinusAreHardBarsWithLightCorners) {
  struct Bar {
    int r0, r1, c0, c1;
  };
  struct Case {
    char glyph;
    std::vector<Bar> bars;
    std::vector<std::pair<int, int>> lights;
  };
  // Bars are inclusive rectangles of '#'. Lights are single '3' cells diagonally outside the bar
  // corners; for example, '-' spans columns 7..24 in rows 30..33, with lights at (29, 6), (34, 6),
  // (29, 25) and (34, 25).
  const Case cases[] = {
      {'+', {{22, 41, 14, 17}, {30, 33, 6, 25}}, {{21, 13}, {21, 18}, {42, 13}, {42, 18}, {29, 5}, {34, 5}, {29, 26}, {34, 26}}},
      {'-', {{30, 33, 7, 24}}, {{29, 6}, {34, 6}, {29, 25}, {34, 25}}},
  };
  for (const Case& k : cases)
    for (int r = 1; r <= 60; ++r)
      for (int c = 1; c <= 30; ++c) {
        char want = 0;
        for (const Bar& b : k.bars)
          if (r >= b.r0 && r <= b.r1 && c >= b.c0 && c <= b.c1) want = '#';
        for (auto [lr, lc] : k.lights)
          if (lr == r && lc == c) want = '3';
        // A cell that is in neither a bar nor a light must carry no ink; lights are applied after
        // bars, so a light always wins.
        if (want)
          EXPECT_EQ(f.row(k.glyph, r)[static_cast<size_t>(c - 1)], want) << k.glyph << " row " << r << " column " << c;
        else
          EXPECT_EQ(f.ink(k.glyph, r, c), 0) << k.glyph << " row " << r << " column " << c;
      }
  // "*" is that cross, pixel for pixel, with its arms added.
  for (int r = 21; r <= 42; ++r)
    for (int c = 1; c <= 30; ++c)
      if (f.ink('+', r, c) > 0) {
        EXPECT_EQ(f.row('*', r)[static_cast<size_t>(c - 1)], f.row('+', r)[static_cast<size_t>(c - 1)]);
      }
}

TEST_F(H70Antiqua, TwoThreeFiveShareTheirTerminals) {
  // '2' and '3' share rows 10..15 exactly and the ink of columns 1..12 in rows 14..22; '3' and '5'
  // share columns 1..12 in rows 40..50.
  for (int r = 10; r <= 15; ++r) EXPECT_EQ(f.row('2', r), f.row('3', r)) << "row " << r;
  for (int r = 14; r <= 22; ++r)
    for (int c = 1; c <= 12; ++c) EXPECT_EQ(f.ink('2', r, c), f.ink('3', r, c)) << "row " << r << " column " << c;
  for (int r = 40; r <= 50; ++r)
    for (int c = 1; c <= 12; ++c) EXPECT_EQ(f.ink('3', r, c), f.ink('5', r, c)) << "row " << r << " column " << c;
}

TEST_F(H70Antiqua, OneAndFourStandOnTheSameSlabFoot) {
  const char* const foot[] = {"+######+", "23+7########7+32", "################", "################"};
  for (int i = 0; i < 4; ++i) {
    const std::string want = foot[i];
    const int r = 47 + i;
    // Row 47 is the narrow top of the foot and starts four columns further right than the wide
    // rows. The foot of '4' sits eight columns right of that of '1', so row 47 starts at column 9
    // in '1' and at 17 in '4'.
    const int oneStart = i == 0 ? 9 : 5;
    EXPECT_EQ(f.row('1', r).substr(static_cast<size_t>(oneStart - 1), want.size()), want) << "row " << r;
    const int fourStart = i == 0 ? 17 : 13;
    EXPECT_EQ(f.row('4', r).substr(static_cast<size_t>(fourStart - 1), want.size()), want) << "row " << r;
    // Outside the foot, rows 47..50 of '4' must be blank up to column 30.
    for (int c = 1; c <= 30; ++c)
      if (c < fourStart || c >= fourStart + static_cast<int>(want.size())) {
        EXPECT_EQ(f.ink('4', r, c), 0) << "row " << r << " column " << c;
      }
  }
}

TEST_F(H70Antiqua, ZeroAndEightAreSymmetricLeftToRight) {
  for (char glyph : {'0', '8'}) {
    const int width = f.advance(glyph);
    for (int r = 1; r <= 60; ++r)
      for (int c = 1; c <= width; ++c)
        EXPECT_EQ(f.ink(glyph, r, c), f.ink(glyph, r, width + 1 - c)) << glyph << " row " << r << " column " << c;
  }
}

TEST_F(H70Antiqua, NoGlyphHasTheInkOfItsSansSerifCounterpart) {
  // The sans font is loaded into a SerifFont the same way. For each code from 40 to 59, at least
  // one cell in rows 1..60 and columns 1..40 must differ, and the loops stop at the first
  // difference.
  const SerifFont sans(&DINIRafH70Grotesk);
  for (int code = 40; code <= 59; ++code) {
    bool same = true;
    for (int r = 1; r <= 60 && same; ++r)
      for (int c = 1; c <= 40 && same; ++c)
        same = f.ink(static_cast<char>(code), r, c) == sans.ink(static_cast<char>(code), r, c);
    EXPECT_FALSE(same) << static_cast<char>(code);
  }
}

// ---------------------------------------------------------------- Antiqua, Litho

class AntiquaLitho : public ::testing::TestWithParam<const char*> {
 protected:
  // The parameter picks which fill function builds the table.
  SerifFont f{std::string(GetParam()) == "Antiqua" ? &DINIRafAntiqua : &DINIRafLitho};
};

TEST_P(AntiquaLitho, ParenthesesAreSymmetricAndMirrored) {
  for (int r = 10; r <= 51; ++r) {
    EXPECT_EQ(f.row('(', r), f.row('(', 61 - r)) << "row " << r;
    EXPECT_EQ(f.row(')', r), serifReversed(f.row('(', r))) << "row " << r;
  }
}

TEST_P(AntiquaLitho, PlusStarAndFullStopAreSymmetricTopToBottom) {
  struct Case {
    char glyph;
    int top, bottom;
  };
  // Row r is compared with row top + bottom - r; for example, rows 21 and 40 of '+', and rows 42
  // and 51 of '.'.
  for (const Case k : {Case{'+', 21, 40}, Case{'*', 21, 40}, Case{'.', 42, 51}})
    for (int r = k.top; r <= k.bottom; ++r)
      for (int c = 1; c <= 31; ++c)
        EXPECT_EQ(f.ink(k.glyph, r, c), f.ink(k.glyph, k.top + k.bottom - r, c))
            << k.glyph << " row " << r << " column " << c;
}

TEST_P(AntiquaLitho, DotsCommaAndSemicolon) {
  const char* const dot[] = {"46##64",     "+######+",   "4########4", "6########6", "##########",
                             "##########", "6########6", "4########4", "+######+",   "46##64"};
  for (int i = 0; i < 10; ++i) {
    const std::string want = dot[i];
    const size_t pad = (10 - want.size()) / 2;
    const std::string centred = std::string(pad, ' ') + want + std::string(pad, ' ');
    const std::string& r = f.row('.', 42 + i);
    EXPECT_EQ(r.substr(3, 10), centred) << "row " << 42 + i;
    for (int c : {1, 2, 3, 14, 15, 16}) EXPECT_EQ(f.ink('.', 42 + i, c), 0);
    // ":" holds the same dot one column further left, twice.
    for (int base : {20, 42})
      for (int c = 1; c <= 15; ++c)
        EXPECT_EQ(f.ink(':', base + i, c), f.ink('.', 42 + i, c + 1)) << "row " << base + i << " column " << c;
  }
  for (int r = 42; r <= 47; ++r) EXPECT_EQ(f.row(',', r), f.row(':', r)) << "row " << r;
  for (int r = 20; r <= 29; ++r) EXPECT_EQ(f.row(';', r), f.row(':', r)) << "row " << r;
  for (int r = 42; r <= 57; ++r) EXPECT_EQ(f.row(';', r), f.row(',', r)) << "row " << r;
  // Between its two parts, ';' is never written, so those rows still hold the blanking string.
  for (int r = 30; r <= 41; ++r) EXPECT_EQ(f.row(';', r), kSerifNoInk) << "row " << r;
}

TEST_P(AntiquaLitho, SlashAlternatesTwoRowsMovingOneColumnEveryTwoRows) {
  EXPECT_EQ(f.row('/', 10), std::string(21, ' ') + "37######" + std::string(3, ' '));
  for (int r = 11; r <= 51; ++r) {
    const bool odd = r % 2 == 1;
    const std::string pattern = odd ? "+######+" : "37#####73";
    // Odd rows start at 2 + (51 - r) / 2 and even rows at 2 + (50 - r) / 2. Rows 50 and 51 both
    // start at column 2, rows 48 and 49 at column 3, and row 11 at column 22. Every row must be
    // exactly 32 characters long.
    const int start = 2 + (odd ? 51 - r : 50 - r) / 2;  // column of the pattern's first character
    std::string want(32, ' ');
    want.replace(static_cast<size_t>(start - 1), pattern.size(), pattern);
    EXPECT_EQ(f.row('/', r), want) << "row " << r;
  }
}

TEST_P(AntiquaLitho, TenCommaFiveSitsAtItsPenPositions) {
  int pen = 0;
  std::vector<int> positions;
  for (char ch : std::string("10,5")) {
    // Each character starts at the sum of the advances before it. '1' starts at 0, '0' at 24, ','
    // at 54 and '5' at 69, which implies advances of 24, 30, 15 and 30 and a total of 99.
    positions.push_back(pen);
    pen += f.advance(ch);
  }
  EXPECT_EQ(positions, (std::vector<int>{0, 24, 54, 69}));
  EXPECT_EQ(pen, 99);
}

TEST_P(AntiquaLitho, StarRowsCarryOneBlankColumnBeyondTheAdvance) {
  // The advance comes from row 50, yet rows 21..40 are 31 characters long, with a blank last
  // column.
  EXPECT_EQ(f.advance('*'), 30);
  for (int r = 21; r <= 40; ++r) {
    ASSERT_EQ(f.row('*', r).size(), 31u) << "row " << r;
    EXPECT_EQ(f.row('*', r).back(), ' ') << "row " << r;
  }
}

TEST_P(AntiquaLitho, RowsAreWrittenGlyphByGlyphTopToBottom) {
  const auto rows = DINIRafRows(std::string(GetParam()) == "Antiqua" ? RAFFont::Antiqua : RAFFont::Litho);
  // Entries must be ordered strictly by code and then by row, so a repeated code and row pair also
  // fails.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_TRUE(rows[i - 1].code < rows[i].code || (rows[i - 1].code == rows[i].code && rows[i - 1].row < rows[i].row))
        << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Fonts, AntiquaLitho, ::testing::Values("Antiqua", "Litho"));

TEST(AntiquaAndLitho, DifferInExactlyTheBarsOfTwoFiveAndSeven) {
  const SerifFont antiqua(&DINIRafAntiqua), litho(&DINIRafLitho);
  // The rows where the two tables differ, per code; rows 14 and 15 of '7' are equal in both. Codes
  // 32..60 and rows 0..60 are compared, including the rows that were never blanked.
  std::map<int, std::vector<int>> want = {
      {'2', {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}},
      {'5', {10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {'7', {10, 11, 12, 13, 16, 17, 18, 19}},
  };
  std::map<int, std::vector<int>> got;
  for (int code = 32; code <= 60; ++code)
    for (int r = 0; r <= 60; ++r)
      if (antiqua.table()(code, r) != litho.table()(code, r)) got[code].push_back(r);
  EXPECT_EQ(got, want);
  // Litho's row 10 of '7' is written as 30 spaces.
  EXPECT_EQ(litho.row('7', 10), std::string(30, ' '));
}

// ---------------------------------------------------------------- Medium

class Medium : public ::testing::Test {
 protected:
  // Each test gets a fresh table filled by the Medium font.
  SerifFont f{&DINIRafMedium};
};

TEST_F(Medium, ParenthesesAndZeroAreMirrorImages) {
  for (int r = 11; r <= 50; ++r) {
    EXPECT_EQ(f.row(')', r), serifReversed(f.row('(', r))) << "row " << r;
    // '0' must be its own reversal in each row and also symmetric top to bottom around the middle
    // between rows 30 and 31.
    EXPECT_EQ(f.row('0', r), serifReversed(f.row('0', r))) << "row " << r;
    EXPECT_EQ(f.row('0', r), f.row('0', 61 - r)) << "row " << r;
  }
}

TEST_F(Medium, FiguresRepeatTheRowsOfZero) {
  struct Case {
    char glyph;
    int from, to;
  };
  // Row ranges of each digit that must equal the same rows of '0', character for character.
  const Case cases[] = {{'3', 11, 19}, {'3', 42, 50}, {'5', 42, 50}, {'6', 11, 19},
                        {'6', 36, 50}, {'8', 11, 21}, {'8', 37, 50}, {'9', 11, 23}};
  for (const Case& k : cases)
    for (int r = k.from; r <= k.to; ++r) EXPECT_EQ(f.row(k.glyph, r), f.row('0', r)) << k.glyph << " row " << r;
}

TEST_F(Medium, DotsCommaColonAndSemicolon) {
  for (int r = 46; r <= 50; ++r) EXPECT_EQ(f.row(',', r), f.row('.', r)) << "row " << r;
  // Rows 23..30 of ':' repeat rows 45..52 of ':', so the two dots are identical, 22 rows apart.
  for (int r = 23; r <= 30; ++r) EXPECT_EQ(f.row(':', r), f.row(':', r + 22)) << "row " << r;
  for (int r : {23, 24, 25, 26, 27, 28, 29, 30, 45, 46, 47, 48, 49})
    EXPECT_EQ(f.row(';', r), f.row(':', r)) << "row " << r;
  // The semicolon's tail narrows from columns 4..11 to columns 6..9 and ends in row 57.
  auto inkColumns = [&](int r) {
    // Gives {0, 0} for a row without ink; otherwise the first inked column is kept once and the
    // second value follows the last inked column.
    std::pair<int, int> span{0, 0};
    for (int c = 1; c <= 15; ++c)
      if (f.ink(';', r, c) > 0) span = {span.first ? span.first : c, c};
    return span;
  };
  EXPECT_EQ(inkColumns(50), (std::pair<int, int>{4, 11}));
  EXPECT_EQ(inkColumns(57), (std::pair<int, int>{6, 9}));
  for (int r = 51; r <= 57; ++r) {
    // Each row from 51 to 57 must start no further left and end no further right than the row
    // above it, so the tail only narrows.
    EXPECT_GE(inkColumns(r).first, inkColumns(r - 1).first) << "row " << r;
    EXPECT_LE(inkColumns(r).second, inkColumns(r - 1).second) << "row " << r;
  }
  EXPECT_EQ(f.advance(';'), 15);
}

TEST_F(Medium, MiddleGreysStayInOneTwoAndSeven) {
  for (int code = 40; code <= 59; ++code) {
    if (code == '1' || code == '2' || code == '7') continue;
    // The characters 2, 4, 5 and 6 (1, 3, 4 and 5 eighths) may appear only in '1', '2' and '7'.
    // '+', '3' and '7' are not searched for.
    for (int r = 1; r <= 60; ++r)
      EXPECT_EQ(f.row(static_cast<char>(code), r).find_first_of("2456"), std::string::npos)
          << static_cast<char>(code) << " row " << r;
  }
}

TEST_F(Medium, SlashCarriesSixPixelsPerRowAndOneStartsBelowRowEleven) {
  for (int r = 11; r <= 50; ++r) {
    int sum = 0;
    // Six full pixels are 48 eighths, but any mix of greys with the same total also passes.
    for (int c = 1; c <= 30; ++c) sum += f.ink('/', r, c);
    EXPECT_EQ(sum, 48) << "row " << r;  // in eighths
  }
  // Row 11 of '1' has no ink in any of its 24 columns.
  for (int c = 1; c <= 24; ++c) EXPECT_EQ(f.ink('1', 11, c), 0);
  EXPECT_EQ(f.row('1', 11).size(), 24u);
}

}  // namespace
