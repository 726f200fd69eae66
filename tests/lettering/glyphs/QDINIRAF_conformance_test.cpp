// Conformance of the embedded glyph rows: per font a table of what every
// glyph must be, checked against the rows the build embedded. Planted faults
// show that the check notices a wrong row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lettering/glyphs/QDINIRAF.h"

namespace {

// One glyph row as code, row number and text, held by value so tests may change it.
struct Row {
  int code;
  int row;
  std::string text;
};
using Rows = std::vector<Row>;
using Range = std::pair<int, int>;

// Copies the embedded rows, in their embedded order, into a vector the planted-fault tests may
// damage.
Rows owned(RAFFont font) {
  Rows out;
  for (const RAFGlyphRow& r : DINIRafRows(font)) out.push_back({r.code, r.row, r.text});
  return out;
}

// Grey value in eighths of full ink (0..8): "#" and "9" 8, digit d is d - 1,
// "+" 4, anything else 0.
int eighths(char c) {
  // For example, '5' gives 4, and '1' gives 0, the same as a blank.
  if (c == '#' || c == '9') return 8;
  if (c >= '1' && c <= '8') return c - '1';
  if (c == '+') return 4;
  return 0;
}

// 64-bit FNV-1a over the rows in the given order. A newline follows each row, so moving a
// character across a row boundary changes the hash.
uint64_t fnv1a(const std::vector<std::string>& rows) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::string& r : rows) {
    for (unsigned char b : r + "\n") {
      h ^= b;
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

struct GlyphWant {
  int code;
  // advance is the required length of row 50.
  int advance;
  // written lists ranges of row numbers that must match the glyph's rows exactly.
  std::vector<Range> written;
  std::vector<Range> ink;  // the rows with ink lie in these ranges, each ending rows inked
  // firstInkColumn and lastInkColumn are the 1-based columns of the leftmost and rightmost inked
  // character over all rows.
  int firstInkColumn;
  int lastInkColumn;
  std::optional<uint64_t> checksum;  // glyphs given in full
  // The default {0, −1} is an empty range, so no row is long.
  Range longRows{0, -1};  // rows one character longer than the advance, the extra one blank
};

struct FontWant {
  RAFFont font;
  const char* name;
  std::string allowed;  // characters the font may use
  // totalRows counts every embedded row of the font, duplicates included.
  size_t totalRows;
  std::vector<GlyphWant> glyphs;
};

// Every glyph by code: its rows in ascending order (row -> text).
using Glyphs = std::map<int, std::map<int, std::string>>;

// Returns the faults found; empty when the rows conform.
std::vector<std::string> conformanceFaults(const FontWant& font, const Rows& rows) {
  // Every fault is collected rather than stopping at the first one.
  std::vector<std::string> faults;
  auto fault = [&](int code, const std::string& what) {
    faults.push_back("code " + std::to_string(code) + ": " + what);
  };
  if (rows.size() != font.totalRows)
    faults.push_back("total " + std::to_string(rows.size()) + " rows, expected " + std::to_string(font.totalRows));
  Glyphs glyphs;
  for (const Row& r : rows) {
    // emplace keeps the first text of a duplicated row and reports the second. A disallowed
    // character is reported at each occurrence.
    if (!glyphs[r.code].emplace(r.row, r.text).second) fault(r.code, "row " + std::to_string(r.row) + " written twice");
    for (char c : r.text)
      if (font.allowed.find(c) == std::string::npos)
        fault(r.code, "row " + std::to_string(r.row) + " uses '" + std::string(1, c) + "'");
  }
  std::set<int> listed;
  for (const GlyphWant& g : font.glyphs) {
    listed.insert(g.code);
    // operator[] creates an empty glyph for a listed code that has no rows. That glyph then fails
    // the written-rows, advance and column checks instead of being skipped.
    const auto& glyph = glyphs[g.code];
    std::set<int> want, have;
    for (auto [a, b] : g.written)
      for (int r = a; r <= b; ++r) want.insert(r);
    for (const auto& [r, t] : glyph) have.insert(r);
    if (want != have) fault(g.code, "written rows differ");
    // The advance is read from row 50 alone, so every glyph must write row 50 even where it has no
    // ink there, as the sign glyphs do.
    auto row50 = glyph.find(50);
    if (row50 == glyph.end() || static_cast<int>(row50->second.size()) != g.advance)
      fault(g.code, "advance is not " + std::to_string(g.advance));
    int firstCol = 1000, lastCol = 0;
    std::set<int> inked;
    for (const auto& [r, t] : glyph) {
      const bool isLong = r >= g.longRows.first && r <= g.longRows.second;
      // A row must be exactly the advance long. Inside longRows it must instead be one character
      // longer, and that last character must be blank.
      if (static_cast<int>(t.size()) != g.advance + (isLong ? 1 : 0) || (isLong && t.back() != ' '))
        fault(g.code, "row " + std::to_string(r) + " has the wrong length");
      for (size_t i = 0; i < t.size(); ++i)
        if (eighths(t[i]) > 0) {
          inked.insert(r);
          firstCol = std::min(firstCol, static_cast<int>(i) + 1);
          lastCol = std::max(lastCol, static_cast<int>(i) + 1);
        }
    }
    // Every inked row must lie in some ink range, and both end rows of each range must be inked.
    // Rows between the ends may be blank.
    for (int r : inked)
      if (std::none_of(g.ink.begin(), g.ink.end(), [&](Range x) { return r >= x.first && r <= x.second; }))
        fault(g.code, "ink in row " + std::to_string(r));
    for (auto [a, b] : g.ink)
      if (!inked.count(a) || !inked.count(b)) fault(g.code, "ink range " + std::to_string(a) + ".." + std::to_string(b));
    // A glyph without ink leaves the columns at 1000 and 0, which never match.
    if (firstCol != g.firstInkColumn || lastCol != g.lastInkColumn)
      fault(g.code, "ink columns " + std::to_string(firstCol) + ".." + std::to_string(lastCol));
    if (g.checksum) {
      std::vector<std::string> texts;
      // The map yields rows in ascending order, so the checksum covers the glyph from its first
      // row to its last.
      for (const auto& [r, t] : glyph) texts.push_back(t);
      if (fnv1a(texts) != *g.checksum) fault(g.code, "checksum differs");
    }
  }
  // Codes that have rows but are missing from the table are faults as well.
  for (const auto& [code, glyph] : glyphs)
    if (!listed.count(code)) fault(code, "not a glyph of the font");
  return faults;
}

const std::vector<Range> kDigitRows = {{11, 50}};
// Sign glyphs have ink in rows 20..41, plus row 50, which is written to carry the advance.
const std::vector<Range> kSignRows = {{20, 41}, {50, 50}};

// D70-Ivedevo: advances, written rows and ink extents of every glyph.
const FontWant kD70Ivedevo = {
    RAFFont::H70Grotesk,
    "D70-Ivedevo",
    " .#+2345678",
    641,
    {
        {40, 19, kDigitRows, {{11, 50}}, 4, 16, {}},
        {41, 19, kDigitRows, {{11, 50}}, 4, 16, {}},
        {42, 30, kSignRows, {{20, 41}}, 5, 26, {}},
        {43, 30, kSignRows, {{20, 41}}, 5, 26, {}},
        {44, 14, {{43, 57}}, {{43, 57}}, 2, 10, {}},
        {45, 30, {{27, 34}, {50, 50}}, {{27, 34}}, 5, 26, {}},
        {46, 15, {{44, 52}}, {{44, 52}}, 4, 12, {}},
        {47, 30, kDigitRows, {{11, 50}}, 3, 29, {}},
        {48, 34, kDigitRows, {{11, 50}}, 4, 31, 0x554eb54add5fad9fULL},
        {49, 22, kDigitRows, {{11, 50}}, 4, 16, {}},
        {50, 30, kDigitRows, {{11, 50}}, 4, 27, {}},
        {51, 30, kDigitRows, {{11, 50}}, 3, 28, {}},
        {52, 30, kDigitRows, {{11, 50}}, 3, 28, {}},
        {53, 30, kDigitRows, {{11, 50}}, 4, 27, {}},
        {54, 31, kDigitRows, {{11, 50}}, 3, 29, {}},
        {55, 27, kDigitRows, {{11, 50}}, 4, 25, {}},
        {56, 31, kDigitRows, {{11, 50}}, 3, 29, {}},
        {57, 30, kDigitRows, {{11, 50}}, 3, 28, {}},
        {58, 15, {{27, 35}, {44, 52}}, {{27, 35}, {44, 52}}, 4, 12, {}},
        {59, 15, {{27, 35}, {43, 57}}, {{27, 35}, {43, 57}}, 4, 12, {}},
    },
};

// Block: advances, written rows and ink extents of every glyph.
const FontWant kBlock = {
    RAFFont::Block,
    "Block",
    " .#+2345678",
    645,
    {
        {40, 20, {{10, 51}}, {{10, 51}}, 4, 15, {}},
        {41, 18, {{10, 51}}, {{10, 51}}, 4, 15, {}},
        {42, 30, {{20, 43}, {50, 50}}, {{20, 43}}, 4, 27, {}},
        {43, 30, {{20, 43}, {50, 50}}, {{20, 43}}, 4, 27, {}},
        {44, 14, {{43, 55}}, {{43, 55}}, 4, 11, {}},
        {45, 30, {{29, 34}, {50, 50}}, {{29, 34}}, 4, 27, {}},
        {46, 14, {{43, 50}}, {{43, 50}}, 4, 11, {}},
        {47, 32, {{10, 51}}, {{10, 51}}, 3, 29, {}},
        {48, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {49, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {50, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {51, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {52, 30, {{10, 51}}, {{10, 51}}, 4, 28, {}},
        {53, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {54, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {55, 30, {{11, 51}}, {{11, 51}}, 4, 28, {}},
        {56, 30, kDigitRows, kDigitRows, 4, 27, 0x460dd635dfbae1dbULL},
        {57, 30, {{11, 51}}, {{11, 51}}, 4, 27, {}},
        {58, 15, {{20, 27}, {43, 50}}, {{20, 27}, {43, 50}}, 4, 11, {}},
        {59, 15, {{20, 27}, {43, 55}}, {{20, 27}, {43, 55}}, 4, 11, {}},
    },
};

// Wolken-Grotesk: advances, written rows and ink extents of every glyph.
const FontWant kWolkenGrotesk = {
    RAFFont::WolkenGrotesk,
    "Wolken-Grotesk",
    " .#+2345678",
    646,
    {
        {40, 18, {{10, 51}}, {{10, 51}}, 4, 15, {}},
        {41, 18, {{10, 51}}, {{10, 51}}, 4, 15, {}},
        {42, 31, {{21, 40}, {50, 50}}, {{21, 40}}, 5, 26, {}},
        {43, 30, {{21, 42}, {50, 50}}, {{21, 42}}, 5, 26, {}},
        {44, 14, {{44, 55}}, {{44, 55}}, 4, 11, {}},
        {45, 30, {{29, 34}, {50, 50}}, {{29, 34}}, 6, 25, {}},
        {46, 14, {{44, 51}}, {{44, 51}}, 4, 11, {}},
        {47, 28, {{10, 51}}, {{10, 51}}, 1, 27, {}},
        {48, 30, {{10, 51}}, {{10, 51}}, 4, 27, {}},
        {49, 26, kDigitRows, kDigitRows, 5, 22, {}},
        {50, 30, {{10, 50}}, {{10, 50}}, 4, 27, 0xe4ac4ae4ff770826ULL},
        {51, 30, {{10, 51}}, {{10, 51}}, 4, 27, {}},
        {52, 30, kDigitRows, kDigitRows, 4, 27, {}},
        {53, 30, {{11, 51}}, {{11, 51}}, 4, 27, {}},
        {54, 30, {{10, 51}}, {{10, 51}}, 4, 27, {}},
        {55, 29, kDigitRows, kDigitRows, 4, 24, {}},
        {56, 30, {{10, 51}}, {{10, 51}}, 4, 27, {}},
        {57, 30, {{10, 51}}, {{10, 51}}, 4, 27, {}},
        {58, 15, {{20, 27}, {44, 51}}, {{20, 27}, {44, 51}}, 5, 12, {}},
        {59, 14, {{20, 27}, {44, 56}}, {{20, 27}, {44, 56}}, 4, 11, {}},
    },
};

// Redis: advances, written rows and ink extents of every glyph.
const FontWant kRedis = {
    RAFFont::Redis,
    "Redis",
    " .,#+2345678",
    667,
    {
        {40, 20, {{10, 51}}, {{10, 51}}, 4, 16, {}},
        {41, 20, {{10, 51}}, {{10, 51}}, 5, 17, {}},
        {42, 29, {{20, 41}, {50, 50}}, {{21, 40}}, 4, 26, {}},
        {43, 26, {{19, 40}, {50, 50}}, {{21, 40}}, 4, 23, {}},
        {44, 14, {{42, 57}}, {{42, 57}}, 3, 12, {}},
        {45, 26, {{28, 33}, {50, 50}}, {{28, 33}}, 4, 23, {}},
        {46, 14, {{42, 51}}, {{42, 51}}, 3, 12, {}},
        {47, 36, {{10, 50}}, {{10, 50}}, 3, 34, {}},
        {48, 40, {{10, 51}}, {{10, 50}}, 2, 39, 0x8766b42912cdf635ULL},
        {49, 40, {{8, 50}}, {{9, 50}}, 7, 33, 0xb9004620183b77a0ULL},
        {50, 40, {{10, 50}}, {{10, 50}}, 4, 38, {}},
        {51, 40, {{10, 50}}, {{10, 50}}, 5, 39, {}},
        {52, 40, {{10, 51}}, {{10, 51}}, 4, 37, {}},
        {53, 40, {{10, 50}}, {{10, 50}}, 4, 38, {}},
        {54, 40, {{10, 50}}, {{10, 50}}, 3, 38, {}},
        {55, 40, {{10, 51}}, {{10, 51}}, 4, 37, {}},
        {56, 40, {{10, 51}}, {{10, 51}}, 2, 39, {}},
        {57, 40, {{10, 51}}, {{10, 51}}, 2, 38, {}},
        {58, 14, {{20, 29}, {42, 51}}, {{20, 29}, {42, 51}}, 3, 12, {}},
        {59, 14, {{20, 29}, {42, 57}}, {{20, 29}, {42, 57}}, 3, 12, {}},
    },
};

#include "QDINIRAF_serif_metrics.inc"

// The first test below skips any font whose embedded rows are empty.
const FontWant* const kFonts[] = {&kD70Ivedevo, &kRedis, &kBlock, &kWolkenGrotesk, &kH70Antiqua, &kMedium, &kAntiqua, &kLitho};

TEST(GlyphConformance, EveryFontWithRowsMatchesItsTable) {
  for (const FontWant* want : kFonts) {
    const Rows rows = owned(want->font);
    if (rows.empty()) continue;  // no glyphs drawn yet
    const auto faults = conformanceFaults(*want, rows);
    // The message reads faults.front(), but gtest builds it only when the expectation fails, which
    // is when faults is not empty.
    EXPECT_TRUE(faults.empty()) << want->name << ": " << faults.size() << " faults, first: " << faults.front();
  }
}

TEST(GlyphConformance, PlantedFaultsAreFound) {
  // A plant is a description plus a captureless function that damages one copy of the rows.
  struct Plant {
    const char* what;
    void (*apply)(Rows&);
  };
  auto rowOf = [](Rows& rows, int code, int row) -> std::string& {
    for (Row& r : rows)
      if (r.code == code && r.row == row) return r.text;
    throw std::logic_error("row missing");
  };
  // The plant functions capture nothing, so they can become function pointers; they reach rowOf
  // through this static pointer. rowOf throws when the row does not exist.
  static decltype(rowOf)* at = &rowOf;
  // Each plant must trip a check. A shortened row of '4' fails the length check. A '9' in column 1
  // of row 20 of '5' is not an allowed character and moves the first ink column from 4. A
  // duplicated row is written twice and raises the total. A flipped character in '0' changes its
  // checksum.
  const Plant plants[] = {
      {"a row one character short", [](Rows& rows) { (*at)(rows, 52, 30).pop_back(); }},
      {"a stray 9", [](Rows& rows) { (*at)(rows, 53, 20)[0] = '9'; }},
      {"a row written twice",
       [](Rows& rows) { rows.push_back({54, 30, (*at)(rows, 54, 30)}); }},
      {"one changed character in a given glyph",
       [](Rows& rows) {
         std::string& t = (*at)(rows, 48, 30);
         t[10] = t[10] == '#' ? '8' : '#';
       }},
  };
  for (const Plant& p : plants) {
    // Each plant gets a fresh copy, and the unchanged copy must conform first.
    Rows rows = owned(RAFFont::H70Grotesk);
    ASSERT_TRUE(conformanceFaults(kD70Ivedevo, rows).empty());
    p.apply(rows);
    EXPECT_FALSE(conformanceFaults(kD70Ivedevo, rows).empty()) << p.what;
  }
}

TEST(GlyphConformance, StarRowsLongerThanTheAdvanceMustEndBlank) {
  // Rows 21..40 of the Antiqua "*" are one character longer than the advance.
  const Rows good = owned(RAFFont::Antiqua);
  ASSERT_TRUE(conformanceFaults(kAntiqua, good).empty());
  // Three damages to row 30 of '*': ink in the extra character, the extra character dropped, and a
  // second blank appended. Each must break the long-row rule.
  for (auto change : {+[](std::string& t) { t.back() = '#'; }, +[](std::string& t) { t.pop_back(); },
                      +[](std::string& t) { t += ' '; }}) {
    Rows rows = good;
    for (Row& r : rows)
      if (r.code == 42 && r.row == 30) change(r.text);
    EXPECT_FALSE(conformanceFaults(kAntiqua, rows).empty());
  }
}

// The exact relations between the glyphs of D70-Ivedevo.
class D70Relations : public ::testing::Test {
 protected:
  void SetUp() override {
    // Indexed by code, then row; the character literals below index by their ASCII code.
    for (const Row& r : owned(RAFFont::H70Grotesk)) g[r.code][r.row] = r.text;
  }
  // Grey of column c (1-based) of a row, 0 outside the row or for an unwritten row.
  int ink(int code, int row, int c) const {
    auto gi = g.find(code);
    if (gi == g.end()) return 0;
    auto ri = gi->second.find(row);
    if (ri == gi->second.end() || c < 1 || c > static_cast<int>(ri->second.size())) return 0;
    return eighths(ri->second[c - 1]);
  }
  Glyphs g;
};

TEST_F(D70Relations, ClosingParenthesisMirrorsTheOpeningOneButForOnePixelOfRow18) {
  int differences = 0;
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 19; ++c) {
      // The advance of '(' is 19, so column c mirrors to column 20 − c.
      const int mine = ink(')', r, c), mirrored = ink('(', r, 20 - c);
      if (mine == mirrored) continue;
      ++differences;
      EXPECT_EQ(r, 18);
      // The one difference carries one eighth more ink in ')'.
      EXPECT_EQ(mine, mirrored + 1) << "row " << r << " column " << c;
    }
  EXPECT_EQ(differences, 1);
}

TEST_F(D70Relations, PlusAndMinusAreBarsWithHalfInkCorners) {
  struct Bar {
    int r0, r1, c0, c1;
  };
  struct Case {
    char glyph;
    std::vector<Bar> bars;
    std::vector<std::pair<int, int>> halves;
  };
  // These half-ink pixels sit diagonally outside the corners of the horizontal bar (rows 28..33,
  // columns 6..25); plusHalves adds the same for the vertical bar.
  const std::vector<std::pair<int, int>> ends = {{27, 5}, {34, 5}, {27, 26}, {34, 26}};
  std::vector<std::pair<int, int>> plusHalves = {{20, 12}, {20, 19}, {41, 12}, {41, 19}};
  plusHalves.insert(plusHalves.end(), ends.begin(), ends.end());
  const Case cases[] = {
      {'+', {{21, 40, 13, 18}, {28, 33, 6, 25}}, plusHalves},
      {'-', {{28, 33, 6, 25}}, ends},
  };
  for (const Case& k : cases)
    for (int r = 1; r <= 60; ++r)
      for (int c = 1; c <= 30; ++c) {
        int want = 0;
        for (const Bar& b : k.bars)
          if (r >= b.r0 && r <= b.r1 && c >= b.c0 && c <= b.c1) want = 8;
        for (auto [hr, hc] : k.halves)
          if (hr == r && hc == c) want = 4;
        EXPECT_EQ(ink(k.glyph, r, c), want) << k.glyph << " row " << r << " column " << c;
        // '9' and '5' also grade to 8 and 4, so the exact characters are checked as well.
        if (want == 8) {
          EXPECT_EQ(g[k.glyph][r][c - 1], '#');
        }
        if (want == 4) {
          EXPECT_EQ(g[k.glyph][r][c - 1], '+');
        }
      }
}

TEST_F(D70Relations, ColonAndSemicolonAreBuiltFromFullStopAndComma) {
  int semicolonDifferences = 0;
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 15; ++c) {
      const int dot = ink('.', r, c);
      const int lower = r >= 44 ? dot : 0;
      // The colon's upper dot is the full stop moved up 17 rows, from rows 44..52 to rows 27..35.
      const int upper = (r + 17 >= 44 && r + 17 <= 52) ? ink('.', r + 17, c) : 0;
      EXPECT_EQ(ink(':', r, c), std::max(lower, upper)) << "row " << r << " column " << c;
      // The semicolon takes the upper dot through row 35 and, below that, the comma shifted two
      // columns right.
      const int want = r <= 35 ? upper : ink(',', r, c - 2);
      const int got = ink(';', r, c);
      if (got != want) {
        ++semicolonDifferences;
        // The one difference is a pixel in row 45 that is one eighth lighter.
        EXPECT_EQ(r, 45);
        EXPECT_EQ(got, want - 1) << "row " << r << " column " << c;
      }
    }
  EXPECT_EQ(semicolonDifferences, 1);
}

TEST_F(D70Relations, SlashCarriesSevenPixelsOfInkPerRow) {
  for (int r = 11; r <= 50; ++r) {
    int sum = 0;
    for (int c = 1; c <= 30; ++c) sum += ink('/', r, c);
    EXPECT_EQ(sum, r == 50 ? 54 : 56) << "row " << r;  // 6.75 and 7 pixels in eighths
  }
}

}  // namespace
