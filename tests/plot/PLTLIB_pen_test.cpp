// Pen tip, POINT, LINE, POLYLINE, POLYGON and the one-pixel line.
#include <algorithm>
#include <random>
#include <set>

#include "core/HFSERVICES.h"
#include "plot_test_util.h"

using namespace plottest;

namespace {
using Pix = std::pair<int64_t, int64_t>;
using PixSet = std::set<Pix>;

class PenTest : public PlotTest {
 protected:
  // Store 0 is 60 by 60 with one band, and COORDMODE 0 makes every P() an image pixel position.
  void SetUp() override {
    PlotTest::SetUp();
    HFInstall(&hf);
    makeStore(0, 60, 60, 1);
    PLTInit();
    COORDMODE = 0;
  }
  void TearDown() override {
    HFInstall(nullptr);
    PlotTest::TearDown();
  }
  // Pixels of store k (band 1) that are not 0.
  static PixSet drawn(int k = 0) {
    PixSet out;
    const ImageMatrix& m = RMMat[k];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        if (m.at(x, y, 1) != 0) out.insert({x, y});
    return out;
  }
  // Zeroes all bands and margins of store k.
  static void clear(int k = 0) { std::fill(RMMat[k].data(), RMMat[k].data() + RMMat[k].size(), 0.0f); }
  const std::vector<std::string>& log() const { return hf.text2.log; }
  HFHeadless hf;
};

TEST_F(PenTest, SmallTipsAreTheOffsetsOfTheirSquare) {
  PLTSet("PENSIZE", 1);
  PLTPenGenerate();
  // A one-pixel tip is the single offset (0,0), and its rim equals its disc.
  EXPECT_EQ(PLTPenDisc, (std::vector<PLTOffset>{{0, 0}}));
  EXPECT_EQ(PLTPenRim, PLTPenDisc);
  PLTSet("PENSIZE", 2);
  PLTPlotPoint(RMMat[0], 0, P(10, 10), Z(7, 1));
  // A size-2 tip covers the 2 by 2 square that starts at the point and extends toward +x and +y.
  EXPECT_EQ(drawn(), (PixSet{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
  EXPECT_EQ(PLTPenRim, PLTPenDisc);
  // The scratch stores are freed again.
  EXPECT_EQ(RMOccupied[26], 0);
}

TEST_F(PenTest, TipIsBuiltOnceAndReported) {
  PLTSet("PENSIZE", 5);
  // Setting a new pen size marks the tip to be rebuilt on the next drawing.
  EXPECT_EQ(PLTPenRegen, -1);
  PLTPlotPoint(RMMat[0], 0, P(20, 20), Z(1, 1));
  // The report names 26 disc points with 17 in brackets, and the point draws all 26.
  EXPECT_EQ(hf.text2.text(), "Plotdriver: Stiftspitze mit 26 (17) Punkten neu generiert ...");
  EXPECT_EQ(drawn().size(), 26u);
  const size_t n = log().size();
  PLTPlotPoint(RMMat[0], 0, P(30, 30), Z(1, 1));
  // The second point reuses the tip, so no new status line appears.
  EXPECT_EQ(log().size(), n);
  // Every rim pixel belongs to the disc.
  for (const PLTOffset& o : PLTPenRim) EXPECT_NE(std::find(PLTPenDisc.begin(), PLTPenDisc.end(), o), PLTPenDisc.end());
  // Kept for inspection under the test generation.
  GLBTestGeneration = -1;
  PLTSet("PENSIZE", 6);
  PLTPenDotRaw(RMMat[0], 20, 20, Z(1, 1).v.data());
  GLBTestGeneration = 0;
  EXPECT_EQ(RMFileName[26], "<Arbeitsbildspeicher Zeichenspitze>");
  // For pen size 6 store 27 is expected to be 12 + 32 columns wide.
  EXPECT_EQ(RMMat[27].nx(), 12 + 32);
}

TEST_F(PenTest, PenSizeZeroSwitchesThePenOff) {
  PLTSet("PENSIZE", 0);
  const ImageMatrix before = RMMat[0];
  PLTPlotPoint(RMMat[0], 0, P(10, 10), Z(1, 1));
  PLTPlotLine(RMMat[0], 0, P(1, 1), P(20, 20), Z(1, 1));
  // QRLList(1,4,5.0) describes a polygon whose four values are all 5.
  PLTPolygon(RMMat[0], 0, QRLList<double>(1, 4, 5.0), Z(1, 1));
  EXPECT_TRUE(same(before, RMMat[0]));
  // Only PLTPenDotRaw reports the switched-off pen; the status text is checked after it.
  PLTPenDotRaw(RMMat[0], 10, 10, Z(1, 1).v.data());
  EXPECT_EQ(hf.text2.text(), "Plotdriver: Stiftgröße 0 = Stift ausgeschaltet");
  EXPECT_TRUE(PLTPenDisc.empty());
  // The fills of the shapes still draw.
  PLTPlotCircle(RMMat[0], 0, P(20, 20), 2, Z(-9999, 1), Z(3, 1));
  EXPECT_EQ(drawn().size(), 21u);
}

TEST_F(PenTest, PenDotKeepsOutOfTheLastMarginColumnAndRow) {
  PLTSet("PENSIZE", 9);
  // Size-9 dots centred far outside both ends of the image.
  PLTPenDotRaw(RMMat[0], 76, 76, Z(1, 1).v.data());
  PLTPenDotRaw(RMMat[0], -16, -16, Z(1, 1).v.data());
  for (const Pix& p : drawn()) {
    EXPECT_LE(p.first, 75);
    EXPECT_LE(p.second, 75);
  }
  // Some pixels must still have been drawn, so the size check is not passing on an empty set.
  EXPECT_FALSE(drawn().empty());
}

TEST_F(PenTest, PenDotCapturesTheIntegerPosition) {
  // The undo capture is active from setup onwards.
  ASSERT_EQ(PLTUndoActive, -1);
  RMMat[0].at(10, 6, 1) = 4;
  // The position (10.4, 5.6) rounds to pixel (10,6), which holds 4 before the write.
  PLTPenDotRaw(RMMat[0], 10.4, 5.6, Z(9, 1).v.data());
  ASSERT_EQ(PLTUndoCount, 1);
  const float* row = PLTUndoRecord.row(1, 1);
  EXPECT_EQ(row[0], 10);
  EXPECT_EQ(row[1], 6);
  // The undo record holds x, y and the old value of the rounded pixel.
  EXPECT_EQ(row[2], 4);
  EXPECT_EQ(RMMat[0].at(10, 6, 1), 9);
}

TEST_F(PenTest, DiagonalLineGetsItsCornerPixels) {
  PLTPlotLine(RMMat[0], 0, P(0, 0), P(3, 3), Z(1, 1));
  // Each diagonal step adds a corner pixel at (x+1, y), so 4 diagonal pixels plus 3 corners give 7
  // = |3| + |3| + 1.
  EXPECT_EQ(drawn(), (PixSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 0}, {2, 1}, {3, 2}}));
}

// Integer end points up to 3000 apart, one-pixel pen: |dx| + |dy| + 1 pixels, a
// 4-connected path that holds the Bresenham line.
TEST_F(PenTest, OnePixelLinesAreFourConnectedSupersetsOfBresenham) {
  // A wide, low store, so that lines can reach about 3000 pixels in length.
  makeStore(0, 3100, 40, 1);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> X(-10, 3010), Y(-10, 50);
  for (int k = 0; k < 40; ++k) {
    clear();
    const int x0 = X(rng), y0 = Y(rng), x1 = X(rng), y1 = Y(rng);
    PLTPlotLine(RMMat[0], 0, P(x0, y0), P(x1, y1), Z(1, 1));
    const PixSet s = drawn();
    // Example: from (0,0) to (3,3) the count is 3 + 3 + 1 = 7.
    EXPECT_EQ(s.size(), static_cast<size_t>(std::abs(x1 - x0) + std::abs(y1 - y0) + 1)) << x0 << "," << y0;
    // Bresenham
    int x = x0, y = y0;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      EXPECT_TRUE(s.count({x, y})) << x << "," << y;
      if (x == x1 && y == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
    for (const Pix& p : s) {
      const bool linked = s.count({p.first + 1, p.second}) || s.count({p.first - 1, p.second}) ||
                          s.count({p.first, p.second + 1}) || s.count({p.first, p.second - 1});
      // A pixel must have a side neighbour unless the line is a single pixel.
      EXPECT_TRUE(linked || s.size() == 1);
    }
  }
}

TEST_F(PenTest, ZeroLengthLineStampsTheTip) {
  PLTSet("PENSIZE", 5);
  PLTPlotLine(RMMat[0], 0, P(20, 20), P(20, 20), Z(1, 1));
  // Equal end points still stamp the whole size-5 tip of 26 pixels.
  EXPECT_EQ(drawn().size(), 26u);
}

TEST_F(PenTest, ControlDisplayDrawsMarkPixelsAndCrossesUnlessSuppressed) {
  makeStore(0, 60, 60, 3);
  SVGSkeletonColour = {65, 105, 225};
  PLTControlPointDisplay = -1;
  // With the last argument true, the line is drawn with mark values and no crosses; x 10..50 on
  // row 30 gives 41 pixels.
  PLTPlotLine(RMMat[0], 0, P(10, 30), P(50, 30), Z(1, 3), true);
  const PixSet bare = drawn();
  EXPECT_EQ(bare.size(), 41u);
  EXPECT_EQ(RMMat[0].at(20, 30, 1), PLTMarkValue()[0]);
  clear();
  PLTPlotLine(RMMat[0], 0, P(10, 30), P(50, 30), Z(1, 3));
  EXPECT_GT(drawn().size(), bare.size() + 4);
  // The cross at the start point reaches two or three rows above it.
  EXPECT_TRUE(drawn().count({10, 33}) || drawn().count({10, 32}));
  // The skeleton colour is reset so that other tests are not affected.
  SVGSkeletonColour = {};
}

TEST_F(PenTest, PolylineAndPolygon) {
  QRLList<double> v(1, 6);
  const double xs[] = {0, 0, 10, 0, 10, 10};
  for (int i = 0; i < 6; ++i) v(i + 1) = xs[i];
  // The points (0,0), (10,0) and (10,10) give two 11-pixel lines that share a corner: 21 pixels.
  PLTPolyline(RMMat[0], 0, v, Z(1, 1));
  EXPECT_EQ(drawn().size(), 21u);
  EXPECT_EQ(log().front(), "Vektorplot: Polyline ...");
  EXPECT_EQ(log().back(), "Vektorplot: Polylinie fertig.");
  // A fifth value is ignored.
  clear();
  QRLList<double> five(1, 5, 0.0);
  five(3) = 10;
  five(5) = 30;
  PLTPolyline(RMMat[0], 0, five, Z(1, 1));
  // Pairs (0,0) and (10,0) give 11 pixels, and the odd fifth value (30) draws nothing.
  EXPECT_EQ(drawn().size(), 11u);
  clear();
  PLTPolygon(RMMat[0], 0, v, Z(1, 1));
  // The closing line from (10,10) back to (0,0) adds 9 new diagonal pixels and 10 corner pixels:
  // 21 + 19 = 40.
  EXPECT_EQ(drawn().size(), 40u);  // the closing diagonal adds 9 and its 10 corners
  EXPECT_EQ(log().back(), "Vektorplot: Polygon fertig.");
  // Without a complete pair nothing is drawn; one point is one dot.
  clear();
  PLTPolygon(RMMat[0], 0, QRLList<double>(1, 1, 4.0), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
  PLTPolygon(RMMat[0], 0, QRLList<double>(1, 2, 4.0), Z(1, 1));
  EXPECT_EQ(drawn(), (PixSet{{4, 4}}));
}

TEST_F(PenTest, PixelLineAndBadInput) {
  PLTPixelLine(RMMat[0], P(0, 0), P(0, 4), Z(1, 1));
  EXPECT_EQ(drawn(), (PixSet{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
  clear();
  // Far-off and non-finite points draw nothing and return at once.
  PLTPixelLine(RMMat[0], P(-1e15, 5), P(1e15, 5), Z(1, 1));
  // The line on row 5 is clipped to the store's columns -14..75, which is 90 pixels.
  EXPECT_EQ(drawn().size(), 90u);  // columns -14..75
  clear();
  PLTPlotLine(RMMat[0], 0, P(NAN, 0), P(10, 10), Z(1, 1));
  PLTPlotPoint(RMMat[0], 0, P(INFINITY, 0), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
  makeStore(0, 20, 20, 3);
  // Two values for a 3-band store make POINT stop with fault 9.
  EXPECT_EQ(faultOf([] { PLTPlotPoint(RMMat[0], 0, P(5, 5), Z(1, 2)); }), 9);
  // LINE pads the values with 0.
  PLTPlotLine(RMMat[0], 0, P(2, 2), P(2, 2), Z(5, 1));
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 5);
  // LINE writes 5 into band 1 and pads the missing bands with 0.
  EXPECT_EQ(RMMat[0].at(2, 2, 3), 0);
}

}  // namespace
