// Pixel signs, pixel text, sketch text and register crosses.
#include <set>

#include "plot_test_util.h"

using namespace plottest;

namespace {

using Pixels = std::vector<std::pair<int64_t, int64_t>>;

// Every text test starts from a 200 x 200 one-band store 0 and a fresh library state; COORDMODE 0
// makes the calls take pixel positions, as the expected coordinates around P(50, 50) show.
class PlotText : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    makeStore(0, 200, 200, 1);
    PLTInit();
    COORDMODE = 0;
  }
  // The pixels that differ between before and store 0; TabsAndLineBreaks compares this list with
  // one sorted by row, then column.
  static Pixels inked(const ImageMatrix& before) { return changed(before, RMMat[0]); }
  // With no pixels the box stays inverted (x0 = INT64_MAX, x1 = INT64_MIN), so callers must not
  // read a box from an empty set.
  static void bbox(const Pixels& px, int64_t& x0, int64_t& x1, int64_t& y0, int64_t& y1) {
    x0 = y0 = INT64_MAX;
    x1 = y1 = INT64_MIN;
    for (auto [x, y] : px) {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
};

TEST_F(PlotText, PixelSignClampsAndStampsSingleGlyphs) {
  TEXTMODE = 1;
  TEXTSIZE = 3;
  TEXTSHIFT = {9, 9};
  ImageMatrix before = RMMat[0];
  int32_t cod = 7;
  // Code 7 at size 3 stamps an 11 x 11 frame on 45..55, centred on the point even though TEXTSHIFT
  // is {9, 9}: its border holds 4 * 11 - 4 = 40 pixels.
  PLTPixelSign(RMMat[0], 0, P(50, 50), cod);
  Pixels px = inked(before);
  ASSERT_EQ(px.size(), 40u);
  for (auto [x, y] : px) {
    EXPECT_TRUE(x >= 45 && x <= 55 && y >= 45 && y <= 55);
    EXPECT_TRUE(x == 45 || x == 55 || y == 45 || y == 55);
  }
  EXPECT_EQ(RMMat[0].at(45, 45, 1), 255);
  makeStore(0, 200, 200, 1);
  before = RMMat[0];
  // Code 4 is a cross of two 11-pixel strokes through (50, 50) sharing the centre: 11 + 11 - 1 =
  // 21 pixels.
  cod = 4;
  PLTPixelSign(RMMat[0], 0, P(50, 50), cod);
  px = inked(before);
  EXPECT_EQ(px.size(), 21u);
  for (auto [x, y] : px) EXPECT_TRUE(x == 50 || y == 50);
  // The code is passed by reference and written back clamped to 0..255.
  cod = 300;
  PLTPixelSign(RMMat[0], 0, P(20, 20), cod);
  EXPECT_EQ(cod, 255);
  makeStore(0, 200, 200, 1);
  before = RMMat[0];
  // A negative code clamps to 0, and code 0 draws nothing.
  cod = -4;
  PLTPixelSign(RMMat[0], 0, P(20, 20), cod);
  EXPECT_EQ(cod, 0);
  EXPECT_TRUE(inked(before).empty());
}

TEST_F(PlotText, PixelTextPlacementAndSize) {
  makeStore(0, 30, 30, 1);
  ImageMatrix before = RMMat[0];
  // At P(0, 0) the glyph box starts two pixels in: x 2..8, y 2..10; rows rise with y, so y 10 is
  // its top row, inked at both ends and not in the middle.
  PLTPixelText(RMMat[0], 0, P(0, 0), "Ä");
  Pixels px = inked(before);
  int64_t x0, x1, y0, y1;
  bbox(px, x0, x1, y0, y1);
  EXPECT_EQ(x0, 2);
  EXPECT_EQ(x1, 8);
  EXPECT_EQ(y0, 2);
  EXPECT_EQ(y1, 10);
  EXPECT_EQ(RMMat[0].at(2, 10, 1), 255);
  EXPECT_EQ(RMMat[0].at(8, 10, 1), 255);
  EXPECT_EQ(RMMat[0].at(5, 10, 1), 0);

  makeStore(0, 200, 200, 1);
  before = RMMat[0];
  // Cells step 10 at size 1: "A" spans 102..108 and "B" 112..118.
  PLTPixelText(RMMat[0], 0, P(100, 100), "AB");
  bbox(inked(before), x0, x1, y0, y1);
  EXPECT_EQ(x0, 102);
  EXPECT_EQ(y0, 102);
  EXPECT_EQ(y1, 108);
  EXPECT_EQ(x1, 118);

  // Size 2: 21-pixel cells stepping 20; the frame glyph shows the cells.
  makeStore(0, 200, 200, 1);
  before = RMMat[0];
  TEXTSIZE = 2;
  // First frame 45..65, second 65..85: neighbouring frames share column 65.
  PLTPixelText(RMMat[0], 0, P(50, 50), "\x07\x07");
  bbox(inked(before), x0, x1, y0, y1);
  EXPECT_EQ(x0, 45);
  EXPECT_EQ(x1, 45 + 20 + 20);
  EXPECT_EQ(y0, 45);
  EXPECT_EQ(y1, 65);
  // TEXTMODE 1: each dot a 3 x 3 square.
  makeStore(0, 200, 200, 1);
  before = RMMat[0];
  TEXTSIZE = 1;
  TEXTMODE = 1;
  // The dot glyph lands five pixels right of and above the start (compare (25, 25) for P(20, 20)
  // below), so the square covers 54..56.
  PLTPixelText(RMMat[0], 0, P(50, 50), "\x01");
  px = inked(before);
  EXPECT_EQ(px.size(), 9u);
  EXPECT_EQ(RMMat[0].at(54, 54, 1), 255);
  EXPECT_EQ(RMMat[0].at(56, 56, 1), 255);
}

TEST_F(PlotText, TabsAndLineBreaks) {
  struct Case {
    const char* text;
    Pixels dots;  // offsets of the small dots from the start point
  };
  // Tabs go to the next multiple of 80 (0 and 30 to 80, 80 to 160); "<10>" alone neither draws nor
  // advances; a backslash, "<13,10>" and "<13>" restart 10 rows lower at the start column; "~"
  // takes one cell without ink.
  const Case cases[] = {
      {"\t\x01", {{80, 0}}},
      {"\x01\x01\x01\t\x01", {{0, 0}, {10, 0}, {20, 0}, {80, 0}}},
      {"\x01\x01\x01\x01\x01\x01\x01\x01\t\x01",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {160, 0}}},
      {"\x01<10>\x01", {{0, 0}, {10, 0}}},
      {"\x01\\\x01", {{0, 0}, {0, -10}}},
      {"\x01<13,10>\x01", {{0, 0}, {0, -10}}},
      {"\x01<13>\x01", {{0, 0}, {0, -10}}},
      {"\x01~\x01", {{0, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    makeStore(0, 300, 100, 1);
    const ImageMatrix before = RMMat[0];
    PLTSketchText(RMMat[0], P(10, 50), c.text, Z(9));
    Pixels expect;
    for (auto [dx, dy] : c.dots) expect.emplace_back(10 + dx, 50 + dy);
    // Row-major order, matching what inked returns.
    std::sort(expect.begin(), expect.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(inked(before), expect) << c.text;
  }
}

TEST_F(PlotText, StopsAtCharactersWithoutCode) {
  for (const char* text : {"\x01<0>\x01", "\x01\xE2\x98\x83\x01", "\x01\xFF\x01"}) {
    makeStore(0, 100, 100, 1);
    const ImageMatrix before = RMMat[0];
    // Fault 9 is raised at the character with no code, after the first dot is already drawn, so
    // exactly one pixel is inked.
    EXPECT_EQ(faultOf([&] { PLTPixelText(RMMat[0], 0, P(20, 20), text); }), 9);
    EXPECT_EQ(inked(before), (Pixels{{25, 25}}));
  }
  // An empty text draws nothing and keeps TEXTSIZE, even at 0.
  TEXTSIZE = 0;
  const ImageMatrix before = RMMat[0];
  PLTPixelText(RMMat[0], 0, P(20, 20), "");
  PLTSketchText(RMMat[0], P(20, 20), "", Z(1));
  EXPECT_EQ(TEXTSIZE, 0);
  // Any non-empty text lifts a TEXTSIZE of 0 to 1.
  PLTPixelText(RMMat[0], 0, P(20, 20), " ");
  EXPECT_EQ(TEXTSIZE, 1);
  // An out-of-range store index, a float list of the wrong shape and a one-element point list each
  // fault with 9 and leave the image as it was.
  EXPECT_EQ(faultOf([] { PLTPixelText(RMMat[0], 40, P(20, 20), "A"); }), 9);
  const ImageMatrix kept = RMMat[0];
  EXPECT_EQ(faultOf([] { PLTSketchText(RMMat[0], P(20, 20), "A", QRLList<float>(2, 3)); }), 9);
  EXPECT_EQ(faultOf([] { PLTPixelText(RMMat[0], 0, QRLList<double>(1, 1), "A"); }), 9);
  EXPECT_TRUE(same(kept, RMMat[0]));
}

// ---- register crosses ------------------------------------------------------------------

class Crosses : public PlotText {
 protected:
  // Within the tested area the values are distinct per pixel and band, and nonzero wherever x ≥
  // 10, so a 0 there can only be the cross's ground.
  static float value(int64_t x, int64_t y, int64_t b) { return static_cast<float>(x * 1000 + y * 3 + b + 7); }
  void SetUp() override {
    PlotText::SetUp();
    // The margin around the image is filled too; BlockClip compares the whole array, margin
    // included.
    makeStore(0, 100, 60, 3, value);
  }
};

TEST_F(Crosses, CrossDrawsItsNumberInBlackOnWhite) {
  // Size, mode, shift and value are set to odd values afterwards to show the cross ignores them
  // and hands them back unchanged.
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  TEXTSIZE = 3;
  TEXTMODE = 1;
  TEXTSHIFT = {7, -2};
  TEXTVALUE.fill(42);
  PLTCrossSet(RMMat[0], 0, P(20, 30), 1005, PLTCrossTable1);
  // The black strokes: codes 18, 20, 48, 53 centred 0, 10, 20, 30 columns right.
  std::set<std::pair<int64_t, int64_t>> black;
  // Glyph row r is drawn at y = 30 + 5 - r and column c at x = 20 + 10k + c - 6, so each glyph
  // fills 11 x 11 pixels, the first covering x 15..25.
  const int codes[] = {18, 20, 48, 53};
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 11; ++r)
      for (int c = 1; c <= 11; ++c)
        if (c <= static_cast<int>(PLTGlyphTable[codes[k]][r].size()) && PLTGlyphTable[codes[k]][r][c - 1] == '#')
          black.emplace(20 + 10 * k + c - 6, 30 + 5 - r);
  ASSERT_FALSE(black.empty());
  for (int64_t y = 20; y <= 40; ++y)
    for (int64_t x = 10; x <= 60; ++x)
      for (int64_t b = 1; b <= 3; ++b) {
        const float v = RMMat[0].at(x, y, b);
        if (black.count({x, y})) {
          EXPECT_EQ(v, 255) << x << "," << y;
        } else {
          EXPECT_TRUE(v == 0 || v == value(x, y, b)) << x << "," << y;
        }
        // Outside x 15..55, y 25..35 the cross must not touch any band.
        if (x < 15 || x > 55 || y < 25 || y > 35) {
          EXPECT_EQ(v, value(x, y, b)) << x << "," << y;
        }
      }
  // The text settings come back.
  EXPECT_EQ(TEXTSIZE, 3);
  EXPECT_EQ(TEXTMODE, 1);
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{7, -2}));
  for (float v : TEXTVALUE) EXPECT_EQ(v, 42);
}

TEST_F(Crosses, SetThenClearRestoresExactly) {
  const ImageMatrix original = RMMat[0];
  for (bool undo : {false, true}) {
    // The first pass runs with undo closed, the second with it open, so set and clear must restore
    // exactly either way.
    if (undo) PLTUndoOpen(RMMat[0]);
    else PLTUndoClose();
    PLTCrossOpen(RMMat[0], 0, PLTCrossTable2);
    PLTCrossSet(RMMat[0], 0, P(40, 20), 7, PLTCrossTable2);
    EXPECT_FALSE(same(original, RMMat[0]));
    EXPECT_EQ(PLTUndoCount > 0, undo);
    PLTCrossClear(RMMat[0], 0, 7, PLTCrossTable2);
    EXPECT_TRUE(same(original, RMMat[0])) << undo;
    // Column 1 of a slot's row -1 holds -7999 once the slot is free; columns 2 and 3 hold the
    // cross's x and y.
    EXPECT_EQ(PLTCrossTable2.at(7, -1, 1, 1), -7999);
    // Clearing again, or a number never set: nothing.
    PLTCrossClear(RMMat[0], 0, 7, PLTCrossTable2);
    PLTCrossClear(RMMat[0], 0, 8, PLTCrossTable2);
    EXPECT_TRUE(same(original, RMMat[0]));
  }
}

TEST_F(Crosses, UninitialisedLibraryStillClearsWithoutTrace) {
  const ImageMatrix original = RMMat[0];
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  // An uninitialised library is initialised by the set call itself without touching COORDMODE.
  PLTIsInit = 0;
  COORDMODE = 0;
  PLTCrossSet(RMMat[0], 0, P(40, 20), 12, PLTCrossTable1);
  EXPECT_EQ(PLTIsInit, -1);
  EXPECT_EQ(COORDMODE, 0);
  EXPECT_EQ(PLTCrossTable1.at(12, -1, 2, 1), 40);
  EXPECT_EQ(RMMat[0].at(40, 20, 1), 255);
  PLTCrossClear(RMMat[0], 0, 12, PLTCrossTable1);
  EXPECT_TRUE(same(original, RMMat[0]));
}

TEST_F(Crosses, BlockClip) {
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(1, 10), 3, PLTCrossTable1);
  // Columns -4..36 saved (cell column c - Xc + 5).
  EXPECT_EQ(PLTCrossTable1.at(3, 0, 5, 2), value(-4, 10, 2));
  // The block keeps 11 rows, y - 5 .. y + 5 (row 0 is y 5), and 41 columns, x - 5 .. x + 35: cell
  // 40 is column 36.
  EXPECT_EQ(PLTCrossTable1.at(3, 40, 0, 1), value(36, 5, 1));
  EXPECT_EQ(PLTCrossTable1.at(3, -1, 2, 1), 1);
  EXPECT_EQ(PLTCrossTable1.at(3, -1, 3, 1), 10);
  // At the last column X = 100: columns X - 5 .. X + 15 only.
  PLTCrossSet(RMMat[0], 0, P(100, 10), 4, PLTCrossTable1);
  EXPECT_EQ(PLTCrossTable1.at(4, 20, 5, 1), value(115, 10, 1));
  // At x = 100 the block stops at column 115, so cell 21 was never written.
  EXPECT_EQ(PLTCrossTable1.at(4, 21, 5, 1), 0);
  PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
  // Close writes the saved blocks back, margins included, so the whole array equals a fresh fill.
  EXPECT_TRUE(same(RMMat[0], [] {
    ImageMatrix m;
    m.redimImage(100, 60, 3);
    for (int64_t b = 1; b <= 3; ++b)
      for (int64_t y = -15; y <= 76; ++y)
        for (int64_t x = -15; x <= 116; ++x) m.at(x, y, b) = value(x, y, b);
    return m;
  }()));
}

TEST_F(Crosses, RefusedCallsDoNothing) {
  const ImageMatrix original = RMMat[0];
  // Closed table (start-up shape and after CROSSCLOSE).
  PLTCrossSet(RMMat[0], 0, P(40, 20), 1, PLTCrossTable1);
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(40, 20), 1, PLTCrossTable1);
  EXPECT_TRUE(same(original, RMMat[0]));
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  // Numbers are taken only in 1..1200; 0, 1201 and -5 are refused, as are positions at ±2e9 and
  // NaN.
  for (int32_t n : {0, 1201, -5}) PLTCrossSet(RMMat[0], 0, P(40, 20), n, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(2e9, 20), 1, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(40, -2e9), 1, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(NAN, 20), 1, PLTCrossTable1);
  EXPECT_TRUE(same(original, RMMat[0]));
  EXPECT_EQ(PLTCrossTable1.at(1, -1, 1, 1), -7999);
  // Band mismatch: set and clear refuse; close closes without restoring.
  PLTCrossSet(RMMat[0], 0, P(40, 20), 1, PLTCrossTable1);
  const ImageMatrix drawn = RMMat[0];
  makeStore(0, 100, 60, 2, value);
  const ImageMatrix twoBands = RMMat[0];
  PLTCrossSet(RMMat[0], 0, P(40, 20), 2, PLTCrossTable1);
  PLTCrossClear(RMMat[0], 0, 1, PLTCrossTable1);
  EXPECT_TRUE(same(twoBands, RMMat[0]));
  RMMat[0] = drawn;
  makeStore(1, 100, 60, 2);
  // A close on a store with another band count closes the table (16 cells) but writes into neither
  // store.
  PLTCrossClose(RMMat[1], 1, PLTCrossTable1);
  // The closed shape has bounds 0..1 in each of four dimensions: 2 * 2 * 2 * 2 = 16 cells.
  EXPECT_EQ(PLTCrossTable1.cells.size(), 16u);
  EXPECT_TRUE(same(drawn, RMMat[0]));
}

TEST_F(Crosses, CloseRestoresFromTheTopAbortKeeps) {
  const ImageMatrix original = RMMat[0];
  PLTUndoOpen(RMMat[0]);
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  // Overlapping blocks, set in rising numbers.
  PLTCrossSet(RMMat[0], 0, P(30, 30), 5, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(40, 33), 42, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(45, 28), 105, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(20, 31), 1200, PLTCrossTable1);
  // A cleared slot is free, so close has nothing to restore for it.
  PLTCrossClear(RMMat[0], 0, 1200, PLTCrossTable1);
  // The original returns only if later blocks, which saved pixels an earlier overlapping cross had
  // already inked, are written back before the earlier ones.
  PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
  EXPECT_TRUE(same(original, RMMat[0]));
  EXPECT_EQ(PLTCrossTable1.lo, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PLTCrossTable1.hi, (std::array<int32_t, 4>{1, 1, 1, 1}));
  // Abort leaves the cross; a later open starts empty.
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  PLTCrossSet(RMMat[0], 0, P(30, 30), 5, PLTCrossTable1);
  const ImageMatrix drawn = RMMat[0];
  // Abort closes the table but leaves the ink, so the next open starts with no saved blocks.
  PLTCrossAbort(RMMat[0], 0, PLTCrossTable1);
  EXPECT_TRUE(same(drawn, RMMat[0]));
  EXPECT_EQ(PLTCrossTable1.cells.size(), 16u);
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
  EXPECT_TRUE(same(drawn, RMMat[0]));
}

// Crosses in geo coordinates, as the control-point window sets them: with
// COORDMODE 1 around each call, closing gives the image back byte for byte.
TEST_F(Crosses, GeoCrossesCloseByteForByte) {
  // 99 pixel steps over 198 units give two geo units per pixel; header values are scaled by 10000.
  RMHeader[0].GeoSWPX = 5000 * 10000LL;
  RMHeader[0].GeoSWPY = 7000 * 10000LL;
  RMHeader[0].GeoNEPX = (5000 + 99 * 2) * 10000LL;
  RMHeader[0].GeoNEPY = (7000 + 59 * 2) * 10000LL;
  const ImageMatrix original = RMMat[0];
  PLTCrossOpen(RMMat[0], 0, PLTCrossTable1);
  const int32_t keep = COORDMODE;
  for (int k = 1; k <= 30; ++k) {
    COORDMODE = 1;
    // Fractional geo positions fall between pixels, yet close still restores exactly.
    PLTCrossSet(RMMat[0], 0, P(5000 + k * 6.3, 7000 + k * 3.7), k, PLTCrossTable1);
    COORDMODE = keep;
  }
  COORDMODE = 1;
  PLTCrossClear(RMMat[0], 0, 30, PLTCrossTable1);
  // Slot 30 is cleared and set again elsewhere before close.
  PLTCrossSet(RMMat[0], 0, P(5100, 7050), 30, PLTCrossTable1);
  COORDMODE = keep;
  EXPECT_FALSE(same(original, RMMat[0]));
  PLTCrossClose(RMMat[0], 0, PLTCrossTable1);
  EXPECT_TRUE(same(original, RMMat[0]));
}

}  // namespace
