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
  if (c == '#' || c == '9') return 8;
  if (c >= '1' && c <= '8') return c - '1';
  if (c == '+') return 4;
  return 0;
}

// One font's rows by code and row.
class SansFont {
 public:
  explicit SansFont(RAFFont font) {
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
    if (!t || c < 1 || c > static_cast<int>(t->size())) return 0;
    return sansEighths((*t)[static_cast<size_t>(c - 1)]);
  }
  int advance(char glyph) const { return static_cast<int>(text(glyph, 50).size()); }
  bool rowHasInk(char glyph, int row) const {
    for (int c = 1; c <= advance(glyph) + 1; ++c)
      if (ink(glyph, row, c) > 0) return true;
    return false;
  }
  // Ink of a row as a string of eighths digits, for comparing rows by ink.
  std::string inkRow(char glyph, int row, int width) const {
    std::string s;
    for (int c = 1; c <= width; ++c) s += static_cast<char>('0' + ink(glyph, row, c));
    return s;
  }
  const std::map<int, std::map<int, std::string>>& all() const { return rows_; }

 private:
  const std::string* find(char glyph, int row) const {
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
  SansFont f{RAFFont::Redis};
};

TEST_F(RedisRelations, ParenthesesAreSymmetricTopToBottomAndMirrorEachOther) {
  for (int k = 10; k <= 51; ++k) {
    EXPECT_EQ(f.text('(', k), f.text('(', 61 - k)) << "row " << k;
    const std::string open = f.text('(', k);
    EXPECT_EQ(f.text(')', k), std::string(open.rbegin(), open.rend())) << "row " << k;
  }
}

TEST_F(RedisRelations, AsteriskAndPlusAreSymmetricBothWaysAndMinusIsTheCrossBarOfPlus) {
  for (char glyph : {'*', '+'}) {
    const int w = f.advance(glyph);
    for (int k = 1; k <= 60; ++k)
      for (int c = 1; c <= w; ++c) {
        EXPECT_EQ(f.ink(glyph, k, c), f.ink(glyph, 61 - k, c)) << glyph << " row " << k << " column " << c;
        EXPECT_EQ(f.ink(glyph, k, c), f.ink(glyph, k, w + 1 - c)) << glyph << " row " << k << " column " << c;
      }
  }
  for (int k = 28; k <= 33; ++k) EXPECT_EQ(f.text('-', k), f.text('+', k)) << "row " << k;
}

TEST_F(RedisRelations, DotColonAndSemicolon) {
  const std::pair<int, int> spans[] = {{5, 10}, {4, 11}, {3, 12}, {3, 12}, {3, 12},
                                       {3, 12}, {3, 12}, {3, 12}, {4, 11}, {5, 10}};
  for (int i = 0; i < 10; ++i) {
    const int row = 42 + i;
    int first = 0, last = 0, full = 0;
    for (int c = 1; c <= 14; ++c)
      if (f.ink('.', row, c) > 0) {
        if (!first) first = c;
        last = c;
        full += f.ink('.', row, c) == 8;
      }
    EXPECT_EQ(first, spans[i].first) << "row " << row;
    EXPECT_EQ(last, spans[i].second) << "row " << row;
    EXPECT_EQ(full == 10, row == 46 || row == 47) << "row " << row;
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.text(':', 20 + i), f.text('.', 42 + i));
    EXPECT_EQ(f.text(':', 42 + i), f.text('.', 42 + i));
    EXPECT_EQ(f.text(';', 20 + i), f.text(':', 20 + i));
  }
  for (int row = 42; row <= 57; ++row) EXPECT_EQ(f.text(';', row), f.text(',', row)) << "row " << row;
}

TEST_F(RedisRelations, WrittenRowsWithoutInkAreExactlyTheListedOnes) {
  const std::set<std::pair<int, int>> listed = {{'1', 8},  {'*', 20}, {'*', 41}, {'*', 50}, {'+', 19},
                                                {'+', 20}, {'+', 50}, {'-', 50}, {'0', 51}};
  std::set<std::pair<int, int>> found;
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      if (!f.rowHasInk(static_cast<char>(code), row)) found.insert({code, row});
  EXPECT_EQ(found, listed);
}

TEST_F(RedisRelations, SlantedStrokesMoveThreeColumnsLeftEveryFiveRowsWithCyclingEndCodes) {
  const std::pair<char, char> cycle[] = {{'3', '7'}, {'8', '2'}, {'5', '5'}, {'2', '8'}, {'7', '3'}};
  const Slant strokes[] = {
      {'/', 10, 50, 27, 0},  // the whole slash
      {'4', 10, 36, 20, 0},  // diagonal above the crossbar
      {'7', 18, 51, 29, 2},  // diagonal below the bar and its spur
      {'9', 35, 51, 24, 3},  // tail below the bowl
  };
  for (const Slant& s : strokes)
    for (int row = s.firstRow; row <= s.lastRow; ++row) {
      const int k = row - s.firstRow, p = (s.phase + k) % 5;
      // The left end column: three to the left per five rows, within the
      // cycle after the pairs (3,7) and (2,8) it stays, else one further left.
      int left = s.left;
      for (int i = 0; i < k; ++i) {
        const int q = (s.phase + i) % 5;
        left -= (q == 0 || q == 3) ? 0 : 1;
      }
      const std::string t = f.text(s.glyph, row);
      ASSERT_GE(static_cast<int>(t.size()), left + 7) << s.glyph << " row " << row;
      EXPECT_EQ(t.substr(static_cast<size_t>(left - 1), 8),
                std::string(1, cycle[p].first) + "######" + cycle[p].second)
          << s.glyph << " row " << row;
      EXPECT_EQ(f.ink(s.glyph, row, left - 1), 0) << s.glyph << " row " << row;
      EXPECT_EQ(f.ink(s.glyph, row, left + 8), 0) << s.glyph << " row " << row;
      EXPECT_EQ(sansEighths(cycle[p].first) + sansEighths(cycle[p].second), 8);
    }
}

TEST_F(RedisRelations, CommaMarksTheDigitCellsWithoutInk) {
  int marks = 0;
  for (const auto& [code, rows] : f.all())
    for (const auto& [row, text] : rows)
      for (char c : text) marks += c == ',';
  EXPECT_GT(marks, 0);
  EXPECT_EQ(sansEighths(','), 0);
  EXPECT_EQ(f.text('1', 10).find(','), std::string::npos);  // "1" has no corner marks
}

}  // namespace
