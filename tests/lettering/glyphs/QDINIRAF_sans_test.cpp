// The exact relations between the glyphs of the sans-serif and script fonts
// Redis, Block and Wolken-Grotesk: mirrors, copies, symmetries, stroke
// patterns and the rows that stay without ink.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lettering/glyphs/QDINIRAF.h"

namespace {

// Grey value in eighths of full ink: "#" and "9" 8, digit d is d - 1, "+" 4,
// anything else 0.
int sansEighths(char c) {
  // A digit d from 1 to 8 maps to d - 1, so '1' reads as no ink and '8' as seven eighths; for
  // example '3' gives 2 and '7' gives 6, which is why each end-code pair of the Redis slant cycle
  // sums to 8. Any other character, such as ',' or a space, counts as no ink.
  if (c == '#' || c == '9') return 8;
  if (c >= '1' && c <= '8') return c - '1';
  if (c == '+') return 4;
  return 0;
}

// One font's rows by code and row.
class SansFont {
 public:
  explicit SansFont(RAFFont font) {
    // Every entry that DINIRafRows returns is indexed by glyph code and row number; a later entry
    // with the same code and row overwrites the earlier one through operator[].
    for (const RAFGlyphRow& r : DINIRafRows(font)) rows_[r.code][r.row] = r.text;
  }
  bool empty() const { return rows_.empty(); }
  bool written(char glyph, int row) const { return find(glyph, row) != nullptr; }
  // The row's text; empty for a row the font does not write.
  std::string text(char glyph, int row) const {
    const std::string* t = find(glyph, row);
    return t ? *t : std::string();
  }
  // Grey of column c (1-based); 0 outside the row or for an unwritten row.
  int ink(char glyph, int row, int c) const {
    const std::string* t = find(glyph, row);
    // Columns are 1-based, so column c reads character c - 1. A row the font does not write, and
    // any column before 1 or past the row's end, both give 0 rather than failing.
    if (!t || c < 1 || c > static_cast<int>(t->size())) return 0;
    return sansEighths((*t)[static_cast<size_t>(c - 1)]);
  }
  // The advance is the length of row 50's text, so a glyph without a row 50 reports an advance of
  // 0.
  int advance(char glyph) const { return static_cast<int>(text(glyph, 50).size()); }
  bool rowHasInk(char glyph, int row) const {
    // Checks columns 1 through advance + 1, with the advance taken from row 50; for a glyph
    // without a row 50 only column 1 is examined.
    for (int c = 1; c <= advance(glyph) + 1; ++c)
      if (ink(glyph, row, c) > 0) return true;
    return false;
  }
  // Ink of a row as a string of eighths digits, for comparing rows by ink.
  std::string inkRow(char glyph, int row, int width) const {
    std::string s;
    // Each column becomes the character '0' plus its grey, padded with '0' past the row's end; for
    // example "37##" at width 6 gives "268800".
    for (int c = 1; c <= width; ++c) s += static_cast<char>('0' + ink(glyph, row, c));
    return s;
  }
  const std::map<int, std::map<int, std::string>>& all() const { return rows_; }

 private:
  const std::string* find(char glyph, int row) const {
    // Looks the glyph up by its unsigned value, so a code above 127 matches its positive map key.
    auto g = rows_.find(static_cast<unsigned char>(glyph));
    if (g == rows_.end()) return nullptr;
    auto r = g->second.find(row);
    return r == g->second.end() ? nullptr : &r->second;
  }
  std::map<int, std::map<int, std::string>> rows_;
};

// A slanted stroke: in each row of [firstRow, lastRow] the columns
// left .. left + 7 read endLeft, six "#", endRight and the neighbours on
// either side carry no ink.
struct Slant {
  char glyph;
  int firstRow, lastRow;
  int left;   // left end column in firstRow
  int phase;  // index into the end-code cycle in firstRow
};

// ---------------------------------------------------------------- Redis

class RedisRelations : public ::testing::Test {
 protected:
  // Each test gets a fresh SansFont built from the Redis rows.
  SansFont f{RAFFont::Redis};
};

// Row k is compared with row 61 - k, so rows 10..51 pair up around the middle (10 with 51, 30 with
// 31); in each row ')' must equal the text of '(' read backwards, character for character.
TEST_F(RedisRelations, ParenthesesAreSymmetricTopToBottomAndMirrorEachOther) {
  for (int k = 10; k <= 51; ++k) {
    EXPECT_EQ(f.text('(', k), f.text('(', 61 - k)) << "row " << k;
    const std::string open = f.text('(', k);
    EXPECT_EQ(f.text(')', k), std::string(open.rbegin(), open.rend())) << "row " << k;
  }
}

TEST_F(RedisRelations, AsteriskAndPlusAreSymmetricBothWaysAndMinusIsTheCrossBarOfPlus) {
  for (char glyph : {'*', '+'}) {
    // Column c mirrors column w + 1 - c, so with w = 30 column 1 pairs with 30. Row k mirrors row
    // 61 - k, as in the parentheses test.
    const int w = f.advance(glyph);
    for (int k = 1; k <= 60; ++k)
      for (int c = 1; c <= w; ++c) {
        EXPECT_EQ(f.ink(glyph, k, c), f.ink(glyph, 61 - k, c)) << glyph << " row " << k << " column " << c;
        EXPECT_EQ(f.ink(glyph, k, c), f.ink(glyph, k, w + 1 - c)) << glyph << " row " << k << " column " << c;
      }
  }
  // Rows 28..33 of '-' must be textually identical to those of '+', its crossbar.
  for (int k = 28; k <= 33; ++k) EXPECT_EQ(f.text('-', k), f.text('+', k)) << "row " << k;
}

TEST_F(RedisRelations, DotColonAndSemicolon) {
  // The expected first and last inked column of '.' for rows 42..51, narrowing at the top and
  // bottom.
  const std::pair<int, int> spans[] = {{5, 10}, {4, 11}, {3, 12}, {3, 12}, {3, 12},
                                       {3, 12}, {3, 12}, {3, 12}, {4, 11}, {5, 10}};
  for (int i = 0; i < 10; ++i) {
    const int row = 42 + i;
    int first = 0, last = 0, full = 0;
    for (int c = 1; c <= 14; ++c)
      if (f.ink('.', row, c) > 0) {
        if (!first) first = c;
        last = c;
        // Counts the full-ink columns. A span of 3..12 is ten columns wide, so only rows 46 and 47
        // may be full ink across the whole span.
        full += f.ink('.', row, c) == 8;
      }
    EXPECT_EQ(first, spans[i].first) << "row " << row;
    EXPECT_EQ(last, spans[i].second) << "row " << row;
    EXPECT_EQ(full == 10, row == 46 || row == 47) << "row " << row;
  }
  for (int i = 0; i < 10; ++i) {
    // ':' repeats the dot's rows 42..51 at rows 20..29 and again at 42..51, and the upper part of
    // ';' is the same as that of ':'.
    EXPECT_EQ(f.text(':', 20 + i), f.text('.', 42 + i));
    EXPECT_EQ(f.text(':', 42 + i), f.text('.', 42 + i));
    EXPECT_EQ(f.text(';', 20 + i), f.text(':', 20 + i));
  }
  // From row 42 down to row 57, the lower part of ';' is the comma.
  for (int row = 42; row <= 57; ++row) EXPECT_EQ(f.text(';', row), f.text(',', row)) << "row " << row;
}

TEST_F(RedisRelations, WrittenRowsWithoutInkAreExactlyTheListedOnes) {
  // Pairs of character code and row, stored as int so they compare value for value with found. Any
  // written row left without ink that is not listed, or a listed row that has ink, fails the test.
  const std::set<std::pair<int, int>> listed = {{'1', 8},  {'*', 20}, {'*', 41}, {'*', 50}, {'+', 19},
                                                {'+', 20}, {'+', 50}, {'-', 50}, {'0', 51}};
  std::set<std::pair<int, int>> found;
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      if (!f.rowHasInk(static_cast<char>(code), row)) found.insert({code, row});
  EXPECT_EQ(found, listed);
}

TEST_F(RedisRelations, SlantedStrokesMoveThreeColumnsLeftEveryFiveRowsWithCyclingEndCodes) {
  // End codes of a slant row by phase. Each pair sums to 8 eighths, so the ink of one pixel is
  // split between the two partial end pixels.
  const std::pair<char, char> cycle[] = {{'3', '7'}, {'8', '2'}, {'5', '5'}, {'2', '8'}, {'7', '3'}};
  const Slant strokes[] = {
      {'/', 10, 50, 27, 0},  // the whole slash
      {'4', 10, 36, 20, 0},  // diagonal above the crossbar
      {'7', 18, 51, 29, 2},  // diagonal below the bar and its spur
      {'9', 35, 51, 24, 3},  // tail below the bowl
  };
  for (const Slant& s : strokes)
    for (int row = s.firstRow; row <= s.lastRow; ++row) {
      // p is this row's phase. Row firstRow uses s.phase, and each following row advances one
      // step, wrapping after 5.
      const int k = row - s.firstRow, p = (s.phase + k) % 5;
      // The left end column: three to the left per five rows, within the
      // cycle after the pairs (3,7) and (2,8) it stays, else one further left.
      int left = s.left;
      for (int i = 0; i < k; ++i) {
        const int q = (s.phase + i) % 5;
        // For '/' (phase 0), the steps q = 0, 1, 2, 3, 4 move the end by 0, 1, 1, 0 and 1 columns,
        // so after five rows left goes from 27 to 24. For '7', starting at phase 2, the first step
        // moves one column and the second none.
        left -= (q == 0 || q == 3) ? 0 : 1;
      }
      const std::string t = f.text(s.glyph, row);
      // ASSERT ends this test before substr could read a window that the row is too short to hold.
      ASSERT_GE(static_cast<int>(t.size()), left + 7) << s.glyph << " row " << row;
      EXPECT_EQ(t.substr(static_cast<size_t>(left - 1), 8),
                std::string(1, cycle[p].first) + "######" + cycle[p].second)
          << s.glyph << " row " << row;
      // Columns left - 1 and left + 8 flank the eight-column window. ink() gives 0 for column 0,
      // so a window starting at column 1 still passes.
      EXPECT_EQ(f.ink(s.glyph, row, left - 1), 0) << s.glyph << " row " << row;
      EXPECT_EQ(f.ink(s.glyph, row, left + 8), 0) << s.glyph << " row " << row;
      EXPECT_EQ(sansEighths(cycle[p].first) + sansEighths(cycle[p].second), 8);
    }
}

TEST_F(RedisRelations, CommaMarksTheDigitCellsWithoutInk) {
  int marks = 0;
  // Counts ',' characters over every written row of every glyph; at least one must appear, and
  // sansEighths reads it as no ink.
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      for (char c : text) marks += c == ',';
  EXPECT_GT(marks, 0);
  EXPECT_EQ(sansEighths(','), 0);
  EXPECT_EQ(f.text('1', 10).find(','), std::string::npos);  // "1" has no corner marks
}

// ---------------------------------------------------------------- Block

class BlockRelations : public ::testing::Test {
 protected:
  // Each test gets a fresh SansFont built from the Block rows.
  SansFont f{RAFFont::Block};
  // The ink of a pattern placed from column `from` in a row `width` wide.
  static std::string placed(const std::string& pattern, int from, int width) {
    // Starts from a row of '0' that is width columns wide and writes the pattern's greys from
    // column from. For example, placed("37##73", 5, 15) gives "000026886200000". The pattern must
    // fit, so from - 1 plus the pattern length may not exceed width.
    std::string s(static_cast<size_t>(width), '0');
    for (size_t i = 0; i < pattern.size(); ++i)
      s[static_cast<size_t>(from - 1) + i] = static_cast<char>('0' + sansEighths(pattern[i]));
    return s;
  }
};

TEST_F(BlockRelations, ClosingParenthesisIsTheOpeningOneMirrored) {
  for (int r = 10; r <= 51; ++r) {
    const std::string open = f.text('(', r), close = f.text(')', r);
    // Column c of ')' takes column 19 - c of '(' (column 4 from 15, column 15 from 4), and only
    // within 4..15; columns 1-3 and 16-18 of ')' must stay uninked.
    for (int c = 4; c <= 15; ++c) EXPECT_EQ(close[c - 1], open[19 - c - 1]) << "row " << r << " column " << c;
    for (int c : {1, 2, 3, 16, 17, 18}) EXPECT_EQ(f.ink(')', r, c), 0) << "row " << r << " column " << c;
  }
}

TEST_F(BlockRelations, BarsAndStraightGlyphsHoldNoGrey) {
  const struct {
    char glyph;
    std::string greysAllowed;
  } cases[] = {{'+', ""}, {'-', ""}, {'1', ""}, {'4', ""}, {'*', "+"}};
  for (const auto& k : cases)
    for (int r = 1; r <= 60; ++r)
      for (int c = 1; c <= f.advance(k.glyph); ++c) {
        const int g = f.ink(k.glyph, r, c);
        if (g > 0 && g < 8) {
          EXPECT_NE(k.greysAllowed.find(f.text(k.glyph, r)[c - 1]), std::string::npos)
              << k.glyph << " row " << r << " column " << c;
        }
      }
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 30; ++c)
      EXPECT_EQ(f.ink('-', r, c), r >= 29 && r <= 34 ? f.ink('+', r, c) : 0) << "row " << r << " column " << c;
}

TEST_F(BlockRelations, FourAndEightOccurOnceEach) {
  // Records each place where the characters '4' and '8' are written. Each list must hold exactly
  // one entry: '3' row 32 and '9' row 26.
  std::vector<std::pair<int, int>> fours, eights;
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      for (char c : text) {
        if (c == '4') fours.push_back({code, row});
        if (c == '8') eights.push_back({code, row});
      }
  EXPECT_EQ(fours, (std::vector<std::pair<int, int>>{{'3', 32}}));
  EXPECT_EQ(eights, (std::vector<std::pair<int, int>>{{'9', 26}}));
}

TEST_F(BlockRelations, DotColonAndSemicolon) {
  const std::string dot[] = {"37##73", "3######3", "7######7", "########", "########", "7######7", "3######3", "37##73"};
  for (int i = 0; i < 8; ++i) {
    // Six-character rows start at column 5 and eight-character rows at column 4, so both fill
    // columns 4..11 of a 15-wide row symmetrically.
    const std::string want = placed(dot[i], dot[i].size() == 6 ? 5 : 4, 15);
    EXPECT_EQ(f.inkRow('.', 43 + i, 15), want) << "row " << 43 + i;
    EXPECT_EQ(f.inkRow(':', 20 + i, 15), want) << "row " << 20 + i;
    EXPECT_EQ(f.inkRow(':', 43 + i, 15), want) << "row " << 43 + i;
    EXPECT_EQ(f.inkRow(';', 20 + i, 15), want) << "row " << 20 + i;
  }
  for (int r = 28; r <= 60; ++r) EXPECT_EQ(f.inkRow(';', r, 15), f.inkRow(',', r, 15)) << "row " << r;
  for (int r = 1; r <= 60; ++r)
    if (r < 20 || (r > 27 && r < 43) || r > 50) {
      EXPECT_FALSE(f.rowHasInk(':', r)) << "row " << r;
    }
}

TEST_F(BlockRelations, OutermostRowsOfTheBowsOfTheDigits) {
  const struct {
    char glyph;
    int row;
    const char* want;
  } bows[] = {{'0', 11, "257########752"}, {'0', 50, "2+7########7+2"}, {'2', 11, "2+7########7+2"},
              {'3', 11, "2+7########7+2"}, {'3', 50, "2+7########7+2"}, {'5', 50, "2+7########7+2"},
              {'6', 11, "2+7########7+2"}, {'6', 50, "2+7########7+2"}, {'8', 11, "2+7########7+2"},
              {'8', 50, "2+7########7+2"}, {'9', 11, "2+7########7+2"}};
  for (const auto& b : bows) {
    // The bow pattern occupies columns 9..22 (offset 8 in the string). The second check also
    // requires every other column up to 30 to be uninked.
    EXPECT_EQ(f.text(b.glyph, b.row).substr(8, 14), b.want) << b.glyph << " row " << b.row;
    EXPECT_EQ(f.inkRow(b.glyph, b.row, 30), placed(b.want, 9, 30)) << b.glyph << " row " << b.row;
  }
}

TEST_F(BlockRelations, DiagonalStrokesAlternateTheirTwoRowPatterns) {
  const struct {
    char glyph;
    int firstRow, lastRow, left;
  } strokes[] = {{'/', 11, 50, 22}, {'7', 17, 50, 21}, {'9', 35, 51, 17}};
  for (const auto& s : strokes) {
    int left = s.left;
    for (int r = s.firstRow; r <= s.lastRow; ++r) {
      // Rows alternate, starting with "37#####+" at firstRow. left moves one column left only
      // after each second-pattern row, so for '/' rows 11 and 12 start at column 22 and rows 13
      // and 14 at 21.
      const bool first = (r - s.firstRow) % 2 == 0;
      EXPECT_EQ(f.text(s.glyph, r).substr(static_cast<size_t>(left - 1), 8), first ? "37#####+" : "+#####73")
          << s.glyph << " row " << r;
      EXPECT_EQ(f.ink(s.glyph, r, left - 1), 0) << s.glyph << " row " << r;
      EXPECT_EQ(f.ink(s.glyph, r, left + 8), 0) << s.glyph << " row " << r;
      if (!first) --left;
    }
  }
  // Where the stroke meets the top or the bottom it is cut square.
  EXPECT_EQ(f.text('/', 10).substr(22, 7), "+######");
  EXPECT_EQ(f.text('/', 51).substr(2, 7), "######+");
  EXPECT_EQ(f.text('7', 51).substr(4, 7), "######+");
}

// ---------------------------------------------------------------- Wolken-Grotesk

class WolkenGroteskRelations : public ::testing::Test {
 protected:
  // Each test gets a fresh SansFont built from the Wolken-Grotesk rows.
  SansFont f{RAFFont::WolkenGrotesk};
  int rowInk(char glyph, int row) const {
    int sum = 0;
    // Sums the eighths over columns 1..advance. A total of 48 can be six full pixels or any greys
    // that add up to the same amount.
    for (int c = 1; c <= f.advance(glyph); ++c) sum += f.ink(glyph, row, c);
    return sum;
  }
};

TEST_F(WolkenGroteskRelations, OnlyTheSlashIsInkedInColumnOne) {
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      if (code != '/') {
        EXPECT_EQ(f.ink(static_cast<char>(code), row, 1), 0) << static_cast<char>(code) << " row " << row;
      }
  bool slash = false;
  // At least one row of '/' from 10 to 51 must reach column 1.
  for (int r = 10; r <= 51; ++r) slash = slash || f.ink('/', r, 1) > 0;
  EXPECT_TRUE(slash);
}

TEST_F(WolkenGroteskRelations, SlashAndBracketsCarrySixPixelsOfInkPerRow) {
  for (int r = 10; r <= 51; ++r) EXPECT_EQ(rowInk('/', r), 48) << "/ row " << r;  // in eighths
  for (char glyph : {'(', ')'})
    for (int r = 16; r <= 45; ++r) EXPECT_EQ(rowInk(glyph, r), 48) << glyph << " row " << r;
}

TEST_F(WolkenGroteskRelations, BarsHoldNoGreyAndTheAsteriskOnlyHalfInk) {
  for (char glyph : {'+', '-', '*'})
    for (const auto& [row, text] : f.all().at(static_cast<unsigned char>(glyph)))
      for (char c : text) {
        const int g = sansEighths(c);
        if (g > 0 && g < 8) {
          EXPECT_TRUE(glyph == '*' && c == '+') << glyph << " row " << row << " holds '" << c << "'";
        }
      }
}

TEST_F(WolkenGroteskRelations, DotCommaColonAndSemicolon) {
  for (int r = 44; r <= 48; ++r) {
    EXPECT_EQ(f.text(',', r), f.text('.', r)) << "row " << r;
    EXPECT_EQ(f.inkRow(';', r, 14), f.inkRow('.', r, 14)) << "row " << r;
  }
  for (int i = 0; i < 8; ++i) {
    // ':' is the dot moved one column right, hence the leading '0' and a width of 15 against the
    // dot's 14.
    const std::string dot = "0" + f.inkRow('.', 44 + i, 14);
    EXPECT_EQ(f.inkRow(':', 20 + i, 15), dot) << "row " << 20 + i;
    EXPECT_EQ(f.inkRow(':', 44 + i, 15), dot) << "row " << 44 + i;
    EXPECT_EQ(f.inkRow(';', 20 + i, 14), f.inkRow('.', 44 + i, 14)) << "row " << 20 + i;
  }
  auto lastInkRow = [&](char glyph) {
    // Returns the lowest row in 1..60 that has ink, or 0 if none does.
    int last = 0;
    for (int r = 1; r <= 60; ++r)
      if (f.rowHasInk(glyph, r)) last = r;
    return last;
  };
  EXPECT_EQ(lastInkRow(','), 55);
  EXPECT_EQ(lastInkRow(';'), 56);
  for (int r = 28; r <= 43; ++r) EXPECT_FALSE(f.rowHasInk(';', r)) << "row " << r;
}

TEST_F(WolkenGroteskRelations, ClosingBracketMirrorsTheOpeningOneBelowItsEarlierUpperCurve) {
  for (int r = 25; r <= 51; ++r)
    for (int c = 1; c <= 18; ++c)
      EXPECT_EQ(f.ink(')', r, c), f.ink('(', r, 19 - c)) << "row " << r << " column " << c;
  // Six full pixels in columns 10..15. ')' has exactly this upright in rows 22..36, while '(' has
  // it mirrored (columns 4..9) only in rows 25..36, starting three rows lower.
  const std::string upright = "000000000888888000";
  for (int r = 1; r <= 60; ++r) {
    EXPECT_EQ(f.inkRow(')', r, 18) == upright, r >= 22 && r <= 36) << ") row " << r;
    EXPECT_EQ(f.inkRow('(', r, 18) == std::string(upright.rbegin(), upright.rend()), r >= 25 && r <= 36)
        << "( row " << r;
  }
}

}  // namespace
