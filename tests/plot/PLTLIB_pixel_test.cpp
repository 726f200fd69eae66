// The pixel primitive, PIXEL, FATPIXEL and the undo record.
#include <cstdio>
#include <sstream>

#include "plot_test_util.h"
#include "tests/judge.h"

using namespace plottest;

namespace {

// Tests the single-pixel writer, its nine-pixel fat variant and the undo record that keeps
// overwritten values of store 0. Each test rebuilds stores with makeStore and draws in one of two
// ways: directly through PLTPixel and PLTFatPixel, or through the command forms PLTPlotPixel and
// PLTPlotFatPixel, which also read COORDMODE, PENSIZE and PLTIsInit. Results are checked by
// comparing a copy taken before the draw with changed or same. The undo state is global, so tests
// set PLTUndoLength before PLTUndoOpen and set PLTUndoCount directly to reach the capacity edges.
// One test checks the geo and map coordinate routes against a Python script run through
// judge::run.
class PlotPixel : public PlotTest {};

TEST_F(PlotPixel, PixelWindowAndRounding) {
  const int W = 20, H = 12;
  struct Case {
    double x, y;
    bool set;
    int64_t cx, cy;
  };
  // A coordinate is written only when it lies strictly between -15.5 and W+16, and for y between
  // -15.5 and H+16. So -15.49 lands on -15 and W+15.9 on W+16, while -15.5 and W+16.0 write
  // nothing. Values round half to even: 2.5 becomes 2, 3.5 becomes 4 and 7.5 becomes 8. NaN and
  // both infinities write nothing.
  const Case cases[] = {
      {-15.5, 3, false, 0, 0},       {W + 16.0, 3, false, 0, 0},  {-15.49, 3, true, -15, 3},
      {W + 15.9, 3, true, W + 16, 3}, {2.5, 7.5, true, 2, 8},      {3.5, 2.5, true, 4, 2},
      {-15.6, 10, false, 0, 0},       {-15.4, 10, true, -15, 10},  {W + 15.7, 10, true, W + 16, 10},
      {3, -15.5, false, 0, 0},        {3, H + 16.0, false, 0, 0},   {NAN, 3, false, 0, 0},
      {3, INFINITY, false, 0, 0},     {-INFINITY, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The store is rebuilt for every case, so changed sees only this case's write.
    makeStore(0, W, H, 2);
    const ImageMatrix before = RMMat[0];
    // The list is indexed 1..2, one value per band of the two-band store.
    QRLList<float> z(1, 2);
    z(1) = -9999;
    z(2) = 7;
    PLTPixel(RMMat[0], P(c.x, c.y), z);
    const auto ch = changed(before, RMMat[0]);
    if (!c.set) {
      EXPECT_TRUE(ch.empty()) << c.x << "," << c.y;
      continue;
    }
    ASSERT_EQ(ch.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(ch[0], std::make_pair(c.cx, c.cy)) << c.x << "," << c.y;
    EXPECT_EQ(RMMat[0].at(c.cx, c.cy, 1), -9999);
    EXPECT_EQ(RMMat[0].at(c.cx, c.cy, 2), 7);
  }
}

TEST_F(PlotPixel, BadArgumentsFaultBeforeAnyWrite) {
  makeStore(0, 5, 5, 3);
  makeStore(1, 5, 5, 1);
  const ImageMatrix before = RMMat[0];
  // Each of these calls must fault with 9. The causes are a value vector whose length does not fit
  // the three bands, a one-element point list, store numbers 32 and -1, and an undo position
  // outside the store's window.
  EXPECT_EQ(faultOf([] { PLTPixel(RMMat[0], P(1, 1), Z(1, 2)); }), 9);
  EXPECT_EQ(faultOf([] { PLTPixel(RMMat[0], QRLList<double>(1, 1, 1.0), Z(1)); }), 9);
  EXPECT_EQ(faultOf([] { PLTPlotPixel(RMMat[0], 32, P(1, 1), Z(1)); }), 9);
  EXPECT_EQ(faultOf([] { PLTPlotPixel(RMMat[0], -1, P(1, 1), Z(1)); }), 9);
  EXPECT_EQ(faultOf([] { PLTPlotFatPixel(RMMat[0], 0, P(1, 1), Z(1, 1)); }), 9);
  EXPECT_EQ(faultOf([] { PLTFatPixel(RMMat[0], P(1, 1), Z(1, 2)); }), 9);
  EXPECT_EQ(faultOf([] { PLTUndoSavePixel(RMMat[0], {1, 1}, Z(1, 2)); }), 9);
  EXPECT_EQ(faultOf([] { PLTUndoSavePixel(RMMat[0], {100, 1}, Z(1)); }), 9);
  // No faulting call may have written anything before it failed.
  EXPECT_TRUE(same(before, RMMat[0]));
  // A one-band store takes a one-element vector.
  PLTPixel(RMMat[1], P(1, 1), Z(5, 1));
  EXPECT_EQ(RMMat[1].at(1, 1, 1), 5);
}

TEST_F(PlotPixel, CaptureOneRowShortOfFull) {
  makeStore(0, 10, 10, 2, [](int64_t x, int64_t y, int64_t b) { return static_cast<float>(x * 100 + y + b * 0.25); });
  // Length 10 with count 9 leaves exactly one free row in the record.
  PLTUndoLength = 10;
  PLTUndoOpen(RMMat[0]);
  ASSERT_EQ(PLTUndoActive, -1);
  PLTUndoCount = 9;
  PLTPixel(RMMat[0], P(2.25, 3.5), Z(1));
  EXPECT_EQ(PLTUndoCount, 10);
  // A record row holds the unrounded x and y, then the old value of each band at the rounded
  // pixel. For P(2.25, 3.5) the pixel is (2,4), so the old values are 2*100+4+0.25 = 204.25 and
  // 204.5.
  const float* row = PLTUndoRecord.row(10, 1);
  EXPECT_EQ(row[0], 2.25f);
  EXPECT_EQ(row[1], 3.5f);
  EXPECT_EQ(row[2], 204.25f);
  EXPECT_EQ(row[3], 204.5f);
  EXPECT_EQ(RMMat[0].at(2, 4, 1), 1);
  // With the record full the pixel is still drawn, but nothing is recorded.
  PLTPixel(RMMat[0], P(5, 5), Z(2));
  EXPECT_EQ(PLTUndoCount, 10);
  EXPECT_EQ(RMMat[0].at(5, 5, 1), 2);
}

TEST_F(PlotPixel, OnlyStoreZeroIsCaptured) {
  makeStore(0, 10, 10, 1);
  makeStore(5, 30, 30, 1);
  PLTUndoOpen(RMMat[0]);
  // Writes to any store other than RMMat[0] are never recorded, whether plain or fat.
  PLTPixel(RMMat[5], P(25, 25), Z(1));
  PLTFatPixel(RMMat[5], P(25, 25), Z(1));
  EXPECT_EQ(PLTUndoCount, 0);
  PLTPixel(RMMat[0], P(2, 2), Z(1));
  EXPECT_EQ(PLTUndoCount, 1);
  // A store 0 that has grown more bands than the record: no capture.
  makeStore(0, 10, 10, 3);
  PLTPixel(RMMat[0], P(2, 2), Z(1));
  EXPECT_EQ(PLTUndoCount, 1);
  EXPECT_EQ(RMMat[0].at(2, 2, 3), 1);
}

TEST_F(PlotPixel, PixelCommand) {
  makeStore(0, 20, 20, 1);
  PLTInit();
  COORDMODE = 0;
  PENSIZE = 0;
  ImageMatrix before = RMMat[0];
  PLTPlotPixel(RMMat[0], 0, P(10, 7), Z(9));
  // With PENSIZE 0 the PIXEL command draws nothing.
  EXPECT_TRUE(changed(before, RMMat[0]).empty());
  PENSIZE = 7;
  // 10.5 rounds half to even, to 10.
  PLTPlotPixel(RMMat[0], 0, P(10.5, 7), Z(9));
  EXPECT_EQ(changed(before, RMMat[0]), (std::vector<std::pair<int64_t, int64_t>>{{10, 7}}));
  // Mode 1 on a new image: the same pixel.
  COORDMODE = 1;
  before = RMMat[0];
  PLTPlotPixel(RMMat[0], 0, P(13, 4), Z(9));
  EXPECT_EQ(changed(before, RMMat[0]), (std::vector<std::pair<int64_t, int64_t>>{{13, 4}}));
  // Store 5 is wider than the accumulator: its own width decides.
  makeStore(5, 60, 10, 1);
  COORDMODE = 0;
  before = RMMat[5];
  // The window follows store 5's own width of 60: x up to 75 is drawn, 76 is not, and neither is y
  // -16.
  PLTPlotPixel(RMMat[5], 5, P(70, 5), Z(9));
  EXPECT_EQ(changed(before, RMMat[5]), (std::vector<std::pair<int64_t, int64_t>>{{70, 5}}));
  PLTPlotPixel(RMMat[5], 5, P(75, 5), Z(9));
  EXPECT_EQ(changed(before, RMMat[5]).size(), 2u);
  PLTPlotPixel(RMMat[5], 5, P(76, 5), Z(9));
  PLTPlotPixel(RMMat[5], 5, P(5, -16), Z(9));
  EXPECT_EQ(changed(before, RMMat[5]).size(), 2u);
  // PIXEL runs INIT first while the library is not initialised.
  PLTIsInit = 0;
  PENSIZE = 0;
  // INIT runs first and resets PENSIZE to 1, so the pixel is drawn even though PENSIZE was 0.
  PLTPlotPixel(RMMat[5], 5, P(3, 3), Z(4));
  EXPECT_EQ(PLTIsInit, -1);
  EXPECT_EQ(RMMat[5].at(3, 3, 1), 4);
}

TEST_F(PlotPixel, FatPixelWindowAndCapture) {
  const int W = 20, H = 20;
  makeStore(0, W, H, 2);
  struct Case {
    double x;
    bool drawn;
  };
  // The nine-pixel block is drawn whole or not at all. A centre at -14 fits within the window,
  // while -15 would need column -16 and draws nothing. The same holds on the right at W+14 and
  // W+15.
  for (const Case& c : {Case{-14, true}, Case{-15, false}, Case{W + 14.0, true}, Case{W + 15.0, false},
                        Case{NAN, false}}) {
    makeStore(0, W, H, 2);
    const ImageMatrix before = RMMat[0];
    PLTFatPixel(RMMat[0], P(c.x, 5), Z(3));
    const auto ch = changed(before, RMMat[0]);
    EXPECT_EQ(ch.size(), c.drawn ? 9u : 0u) << c.x;
    if (c.drawn) {
      EXPECT_EQ(ch.front(), std::make_pair(static_cast<int64_t>(c.x) - 1, int64_t{4}));
      EXPECT_EQ(ch.back(), std::make_pair(static_cast<int64_t>(c.x) + 1, int64_t{6}));
    }
  }
  // Nine free rows: recorded; eight: drawn but not recorded.
  makeStore(0, W, H, 2, [](int64_t x, int64_t y, int64_t b) { return static_cast<float>(x + 100 * y + b); });
  PLTUndoLength = 20;
  PLTUndoOpen(RMMat[0]);
  // Length 20 with count 11 leaves nine free rows, exactly enough for one fat pixel.
  PLTUndoCount = 11;
  PLTFatPixel(RMMat[0], P(5, 5), Z(0));
  EXPECT_EQ(PLTUndoCount, 20);
  // Neighbours are recorded with y varying fastest: row 12 holds (4,4) and row 13 holds (4,5).
  // Their old values are x + 100*y + band, so 405 and 406 for (4,4).
  const float* first = PLTUndoRecord.row(12, 1);
  EXPECT_EQ(first[0], 4);
  EXPECT_EQ(first[1], 4);
  EXPECT_EQ(first[2], 4 + 400 + 1);
  EXPECT_EQ(first[3], 4 + 400 + 2);
  const float* second = PLTUndoRecord.row(13, 1);
  EXPECT_EQ(second[0], 4);
  EXPECT_EQ(second[1], 5);
  // With eight free rows none of the nine neighbours is recorded, yet all are drawn; band 2 of
  // (11,11) becomes 0.
  PLTUndoCount = 12;
  PLTFatPixel(RMMat[0], P(10, 10), Z(0));
  EXPECT_EQ(PLTUndoCount, 12);
  EXPECT_EQ(RMMat[0].at(11, 11, 2), 0);
}

TEST_F(PlotPixel, FatPixelCommand) {
  makeStore(0, 20, 20, 1);
  PLTInit();
  COORDMODE = 0;
  PENSIZE = 0;
  ImageMatrix before = RMMat[0];
  PLTPlotFatPixel(RMMat[0], 0, P(5, 5), Z(1));
  EXPECT_TRUE(changed(before, RMMat[0]).empty());
  PENSIZE = 20;
  // 5.5 rounds to the even 6, so the first changed neighbour is (5,4).
  PLTPlotFatPixel(RMMat[0], 0, P(5.5, 5), Z(1));
  const auto ch = changed(before, RMMat[0]);
  ASSERT_EQ(ch.size(), 9u);
  EXPECT_EQ(ch.front(), std::make_pair(int64_t{5}, int64_t{4}));
}

// The geo and map routes of PIXEL and FATPIXEL against a transcription of the
// Fix library's conversion formulas in Python (round() halves to even there too).
TEST_F(PlotPixel, GeoAndMapRoutesMatchTheFormulas) {
  const int W = 40, H = 30;
  makeStore(0, W, H, 1);
  FIXHeader hd = RMHeader[0];
  // The header values are fixed point with four decimals. They set the south-west corner to
  // (1000000, 2000000) and give 39 by 29 steps of 25 m.
  hd.GeoSWPX = 1000000 * 10000LL;
  hd.GeoSWPY = 2000000 * 10000LL;
  hd.GeoNEPX = (1000000 + 39 * 25) * 10000LL;  // 25 m pixels
  hd.GeoNEPY = (2000000 + 29 * 25) * 10000LL;
  hd.GeoNUni = FixStr<8>("m");
  hd.GeoScaX = hd.GeoScaY = 25000 * 10000LL;
  const double px = 25, py = 25;
  struct Case {
    int mode;
    double x, y;
  };
  std::vector<Case> cases;
  // In mode 1 the world coordinate is built so that the expected pixel is round(f) in x and
  // round(f/2) in y. For example, f = 2.5 gives x 1000037.5 and pixel 2.
  for (double f : {0.0, 0.5, 1.5, 2.5, 7.25, 12.5, 20.49, 20.51, -3.5, 39.5})
    cases.push_back({1, 1000000 + (f - 1) * px, 2000000 + (f / 2 - 1) * py});
  // Map millimetres: one pixel is 1 mm at 25 m and 1:25000.
  for (double f : {0.0, 0.5, 1.5, 2.5, 7.25, 12.5, 20.49, 20.51, 33.5, 3.49999}) cases.push_back({2, f, f / 2});
  // The script maps mode 2 millimetres at scale 1:25000 to metres and rounds them to four decimals
  // with r4. It then converts metres to a 1-based pixel with Python's half-to-even round.
  std::string script =
      "import sys\n"
      "def r4(v):\n"
      "    return round(v * 10000) / 10000\n"
      "swx, swy, pxs, pys = 1000000.0, 2000000.0, 25.0, 25.0\n"
      "for line in sys.stdin:\n"
      "    m, x, y = line.split()\n"
      "    x = float(x); y = float(y)\n"
      "    if m == '2':\n"
      "        x = r4(x * 25000 / 1000 - pxs + swx); y = r4(y * 25000 / 1000 - pys + swy)\n"
      "    print(round((x - swx) / pxs + 1), round((y - swy) / pys + 1))\n";
  FILE* f = std::fopen("plot_routes.py", "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  f = std::fopen("plot_routes.in", "w");
  for (const Case& c : cases) std::fprintf(f, "%d %.17g %.17g\n", c.mode, c.x, c.y);
  std::fclose(f);
  judge::Options o;
  o.input = "plot_routes.in";
  const judge::Verdict v = judge::run({"python3", "plot_routes.py"}, o);
  ASSERT_TRUE(v.answered());
  std::vector<std::pair<int64_t, int64_t>> expect;
  std::istringstream routes(v.out);
  // The reader takes pairs until the stream fails; the size check below catches a short answer.
  for (long a = 0, b = 0; routes >> a >> b;) expect.emplace_back(a, b);
  ASSERT_EQ(expect.size(), cases.size());
  PLTInit();
  for (size_t i = 0; i < cases.size(); ++i) {
    COORDMODE = cases[i].mode;
    for (int fat = 0; fat <= 1; ++fat) {
      // makeStore rebuilds the header, so hd is copied back in after the before snapshot is taken.
      makeStore(0, W, H, 1);
      const ImageMatrix before = RMMat[0];
      RMHeader[0] = hd;
      if (fat) PLTPlotFatPixel(RMMat[0], 0, P(cases[i].x, cases[i].y), Z(1));
      else PLTPlotPixel(RMMat[0], 0, P(cases[i].x, cases[i].y), Z(1));
      const auto ch = changed(before, RMMat[0]);
      // A fractional centre rounds some of the nine neighbours onto the same pixel.
      if (fat) {
        // Only the pixel at the rounded centre is checked exactly, because a fractional centre
        // makes neighbours coincide.
        EXPECT_GE(ch.size(), 4u) << i;
        EXPECT_EQ(RMMat[0].at(expect[i].first, expect[i].second, 1), 1) << "case " << i << " mode " << cases[i].mode;
      } else {
        ASSERT_EQ(ch.size(), 1u) << i;
        EXPECT_EQ(ch[0], expect[i]) << "case " << i << " mode " << cases[i].mode;
      }
    }
  }
  std::remove("plot_routes.py");
  std::remove("plot_routes.in");
}

// ---- undo record -------------------------------------------------------------------

TEST_F(PlotPixel, UndoCapacityAndMarkers) {
  makeStore(0, 10, 10, 3);
  // For each length the record has bands + 2 = 5 columns and one row per undo slot.
  for (int32_t len : {1000000, 4000000, 16000000}) {
    PLTUndoClose();
    PLTUndoLength = len;
    PLTUndoOpen(RMMat[0]);
    EXPECT_EQ(PLTUndoActive, -1);
    EXPECT_EQ(PLTUndoCapacity, len);
    EXPECT_EQ(PLTUndoRecord.nx(), 5);
    EXPECT_EQ(PLTUndoRecord.ny(), len);
  }
  PLTUndoClose();
  EXPECT_EQ(PLTUndoActive, 0);
  EXPECT_EQ(PLTUndoRecord.size(), 1);
  PLTUndoLength = 20;
  PLTUndoOpen(RMMat[0]);
  PLTUndoCount = 16;  // length - 4: no marker
  PLTUndoMark();
  EXPECT_EQ(PLTUndoCount, 16);
  PLTUndoCount = 15;  // length - 5: marker
  PLTCurrentPoint = {1.5, 2.5};
  PLTControlPoint = {3.5, 4.5};
  PLTUndoMark();
  // The marker takes three rows: the current point in row 16, the control point in row 17, and
  // -9999 with 1 in row 18.
  EXPECT_EQ(PLTUndoCount, 18);
  EXPECT_EQ(PLTUndoRecord.row(16, 1)[0], 1.5f);
  EXPECT_EQ(PLTUndoRecord.row(17, 1)[1], 4.5f);
  EXPECT_EQ(PLTUndoRecord.row(18, 1)[0], -9999.0f);
  EXPECT_EQ(PLTUndoRecord.row(18, 1)[1], 1.0f);
  // A later length applies at the next opening only; opening an open record keeps it.
  PLTUndoLength = 50;
  PLTUndoOpen(RMMat[0]);
  EXPECT_EQ(PLTUndoCapacity, 20);
  EXPECT_EQ(PLTUndoCount, 18);
  // Closed: marks and steps do nothing.
  PLTUndoClose();
  PLTUndoMark();
  PLTUndoStep();
  EXPECT_EQ(PLTUndoCount, 0);
}

TEST_F(PlotPixel, UndoBeyondMemoryStaysClosed) {
  makeStore(0, 4, 4, 32);
  // Opening fails quietly: no message box is shown, the record stays closed and drawing still
  // works.
  PLTUndoLength = 2147483647;  // 2^31 rows of 34 values: far beyond any memory here
  PLTUndoOpen(RMMat[0]);
  EXPECT_EQ(PLTUndoActive, 0);
  EXPECT_TRUE(h->boxes().empty());
  PLTPixel(RMMat[0], P(1, 1), Z(1));
  EXPECT_EQ(RMMat[0].at(1, 1, 32), 1);
}

TEST_F(PlotPixel, TwoStrokesUndoInTurn) {
  auto f = [](int64_t x, int64_t y, int64_t b) { return static_cast<float>(x * 7 + y * 3 + b); };
  makeStore(0, 30, 30, 2, f);
  const ImageMatrix original = RMMat[0];
  PLTUndoLength = 1000;
  PLTUndoOpen(RMMat[0]);
  // Stroke 1, overlapping itself.
  for (int i = 0; i < 5; ++i) PLTPixel(RMMat[0], P(3 + i, 3), Z(100));
  PLTFatPixel(RMMat[0], P(4, 3), Z(101));
  PLTPixel(RMMat[0], P(4, 3), Z(102));
  PLTCurrentPoint = {7, 3};
  PLTControlPoint = {6, 2};
  PLTUndoMark();
  const ImageMatrix afterFirst = RMMat[0];
  // Stroke 2.
  for (int i = 0; i < 4; ++i) PLTFatPixel(RMMat[0], P(5, 2 + i), Z(200));
  PLTCurrentPoint = {9, 9};
  PLTControlPoint = {8, 8};
  PLTUndoMark();
  // One step undoes back to the previous marker and restores the current and control points stored
  // there.
  PLTUndoStep();
  EXPECT_TRUE(same(afterFirst, RMMat[0]));
  EXPECT_EQ(PLTCurrentPoint, (PLTPair{7, 3}));
  EXPECT_EQ(PLTControlPoint, (PLTPair{6, 2}));
  PLTCurrentPoint = {1, 1};
  // The second step finds no earlier marker. It restores the original pixels, leaves the current
  // point untouched and empties the record; a third step then changes nothing.
  PLTUndoStep();
  EXPECT_TRUE(same(original, RMMat[0]));
  EXPECT_EQ(PLTCurrentPoint, (PLTPair{1, 1}));
  EXPECT_EQ(PLTUndoCount, 0);
  PLTUndoStep();
  EXPECT_TRUE(same(original, RMMat[0]));
}

TEST_F(PlotPixel, UndoStepStaysInsideStoreZero) {
  makeStore(0, 30, 30, 3, [](int64_t x, int64_t, int64_t b) { return static_cast<float>(x + b); });
  PLTUndoOpen(RMMat[0]);
  PLTPixel(RMMat[0], P(29, 29), Z(50));
  PLTPixel(RMMat[0], P(2, 2), Z(50));
  // Store 0 shrinks to fewer columns and one band before the undo.
  makeStore(0, 10, 10, 1);
  // The undo writes back only positions and bands that still exist. (29,29) lies outside the
  // 10-wide window, and (2,2) gets band 1 of its old value 2+1.
  PLTUndoStep();
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 3);  // band 1 of the old value x + 1
  EXPECT_EQ(PLTUndoCount, 0);
}

TEST_F(PlotPixel, InitLeavesAnOpenEmptyRecordForStoreZero) {
  makeStore(0, 10, 10, 4);
  PLTUndoLength = 100;
  PLTInit();
  PLTPixel(RMMat[0], P(1, 1), Z(1));
  EXPECT_EQ(PLTUndoCount, 1);
  PLTInit();
  EXPECT_EQ(PLTUndoActive, -1);
  EXPECT_EQ(PLTUndoCount, 0);
  EXPECT_EQ(PLTUndoBands, 4);
  // INIT reopens an empty record sized for store 0's four bands, giving 4 + 2 columns.
  EXPECT_EQ(PLTUndoRecord.nx(), 6);
}

TEST_F(PlotPixel, UndoSavePixelCapturesTheIntegerPosition) {
  makeStore(0, 10, 10, 1, [](int64_t, int64_t, int64_t) { return 5.0f; });
  PLTUndoOpen(RMMat[0]);
  // The position is an integer pair taken as given. It is written and recorded at (-15,26), inside
  // the margin of the 10x10 store, and undo restores the old 5.
  PLTUndoSavePixel(RMMat[0], {-15, 26}, Z(8));
  EXPECT_EQ(RMMat[0].at(-15, 26, 1), 8);
  EXPECT_EQ(PLTUndoCount, 1);
  EXPECT_EQ(PLTUndoRecord.row(1, 1)[0], -15);
  EXPECT_EQ(PLTUndoRecord.row(1, 1)[2], 5);
  PLTUndoStep();
  EXPECT_EQ(RMMat[0].at(-15, 26, 1), 5);
}

}  // namespace
