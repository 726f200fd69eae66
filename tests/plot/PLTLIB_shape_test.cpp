// CIRCLE, ELLIPSE and RECT.
#include <cmath>
#include <set>

#include "core/HFSERVICES.h"
#include "plot_test_util.h"

using namespace plottest;

namespace {
using Pix = std::pair<int64_t, int64_t>;
using PixSet = std::set<Pix>;

// Tests the CIRCLE, ELLIPSE and RECT commands on a 60 by 60 one-band store 0 with COORDMODE 0. A
// headless HF service is installed so the status texts can be read through log(). The first value
// vector is the outline and the second the fill, and a -9999 vector leaves that part undrawn.
// drawn() scans the store's whole index range, including the margin around the image, and collects
// every pixel whose band 1 is non-zero; clear() zeroes the store between draws. Some tests switch
// pltdetail::fillRingGaps and set it back to true after each use.
class ShapeTest : public PlotTest {
 protected:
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
  static PixSet drawn() {
    PixSet out;
    const ImageMatrix& m = RMMat[0];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        if (m.at(x, y, 1) != 0) out.insert({x, y});
    return out;
  }
  static void clear() { std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 0.0f); }
  static PixSet block(int x0, int y0, int x1, int y1) {
    PixSet s;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) s.insert({x, y});
    return s;
  }
  const std::vector<std::string>& log() const { return hf.text2.log; }
  HFHeadless hf;
};

TEST_F(ShapeTest, SmallFilledDiscsArePixelExact) {
  const QRLList<float> none = Z(-9999, 1), ink = Z(1, 1);
  PLTPlotCircle(RMMat[0], 0, P(10, 10), 1, none, ink);
  // A radius-1 disc at an integer centre gives seven pixels, not a symmetric cross.
  EXPECT_EQ(drawn(), (PixSet{{9, 9}, {10, 9}, {9, 10}, {10, 10}, {11, 10}, {10, 11}, {11, 11}}));
  clear();
  PLTPlotCircle(RMMat[0], 0, P(10, 10), 1.5, none, ink);
  PixSet s = block(9, 9, 11, 11);
  s.insert({10, 12});
  EXPECT_EQ(drawn(), s);
  clear();
  // A radius-2 disc is the 5 by 5 block without its four corners.
  PLTPlotCircle(RMMat[0], 0, P(10, 10), 2, none, ink);
  s = block(8, 8, 12, 12);
  for (Pix c : {Pix{8, 8}, Pix{8, 12}, Pix{12, 8}, Pix{12, 12}}) s.erase(c);
  EXPECT_EQ(drawn(), s);
  clear();
  PLTPlotCircle(RMMat[0], 0, P(10, 11), 1.5, none, ink);
  EXPECT_EQ(drawn(), block(9, 10, 11, 12));
  EXPECT_EQ(log().back(), "Vektorplot: Kreisumfang fertig.");
  EXPECT_NE(std::find(log().begin(), log().end(), "Vektorplot: Kreis ... Radius = 2"), log().end());
}

// Every pen tip up to the largest pen size is what the bare ring sampling gives.
TEST_F(ShapeTest, GapFillLeavesThePenTipsAlone) {
  for (int d = 3; d <= MAX_PEN_SIZE; ++d) {
    // PLTPenGenerate rebuilds PLTPenDisc from PENSIZE; each tip must be the same with gap filling
    // on or off.
    PLTSet("PENSIZE", d);
    PLTPenGenerate();
    const auto disc = PLTPenDisc;
    pltdetail::fillRingGaps = false;
    PLTPenGenerate();
    pltdetail::fillRingGaps = true;
    EXPECT_EQ(disc, PLTPenDisc) << d;
  }
}

TEST_F(ShapeTest, LargeDiscHasNoHoles) {
  makeStore(0, 120, 120, 1);
  PLTPlotCircle(RMMat[0], 0, P(60, 60), 48, Z(-9999, 1), Z(1, 1));
  const PixSet s = drawn();
  // Every pixel strictly inside radius 48 must be set.
  EXPECT_TRUE(s.count({28, 28}));
  for (int x = 12; x <= 108; ++x)
    for (int y = 12; y <= 108; ++y)
      if ((x - 60) * (x - 60) + (y - 60) * (y - 60) < 48 * 48) { EXPECT_TRUE(s.count({x, y})) << x << "," << y; }
}

// Pixel counts of a transcription of the ring rule (python3), with the pixels
// strictly inside the outer ring added; bare rings for the comparison.
TEST_F(ShapeTest, FilledDiscCountsMatchTheTranscription) {
  makeStore(0, 120, 120, 1);
  struct Case {
    double x, y, r;
    size_t bare, filled;
  } cases[] = {{60, 60, 7.5, 194, 194}, {60, 60, 23, 1733, 1733}, {60, 60, 48, 7390, 7391}, {60.3, 59.6, 48, 0, 7384}};
  for (const Case& c : cases) {
    for (bool fix : {false, true}) {
      if (!fix && c.bare == 0) continue;
      clear();
      pltdetail::fillRingGaps = fix;
      PLTPlotCircle(RMMat[0], 0, P(c.x, c.y), c.r, Z(-9999, 1), Z(1, 1));
      pltdetail::fillRingGaps = true;
      EXPECT_EQ(drawn().size(), fix ? c.filled : c.bare) << c.r << " " << fix;
    }
  }
}

TEST_F(ShapeTest, CircleOutlinesFollowTheClosedForm) {
  makeStore(0, 420, 420, 1);
  for (int r = 1; r <= 200; ++r) {
    clear();
    PLTPlotCircle(RMMat[0], 0, P(210, 210), r, Z(1, 1), Z(-9999, 1));
    const PixSet s = drawn();
    for (int x = 0; x <= r; ++x) {
      // For each x the nearest integer y must be drawn in all eight octants. Every drawn pixel
      // must also lie within 0.7072, just over half a diagonal, of the radius.
      const int y = static_cast<int>(std::nearbyint(std::sqrt(double(r) * r - double(x) * x)));
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          EXPECT_TRUE(s.count({210 + sx * x, 210 + sy * y})) << r << ":" << x;
          EXPECT_TRUE(s.count({210 + sx * y, 210 + sy * x})) << r << ":" << x;
        }
    }
    for (const Pix& p : s)
      EXPECT_LE(std::fabs(std::hypot(p.first - 210.0, p.second - 210.0) - r), 0.7072) << r;
  }
}

TEST_F(ShapeTest, EllipseOutlinesFollowTheClosedForm) {
  makeStore(0, 130, 130, 1);
  for (int a = 1; a <= 60; a += 3)
    for (int b = 1; b <= 60; b += 2) {
      clear();
      PLTPlotEllipse(RMMat[0], 0, P(65, 65), a, b, Z(1, 1), Z(-9999, 1));
      const PixSet s = drawn();
      auto expectAll = [&](int x, int y) {
        for (int sx : {-1, 1})
          for (int sy : {-1, 1}) EXPECT_TRUE(s.count({65 + sx * x, 65 + sy * y})) << a << "," << b << ":" << x;
      };
      for (int x = 0; x <= a; ++x) {
        const double y = b * std::sqrt(1 - double(x) * x / (double(a) * a));
        // Samples whose exact value falls on a half are skipped, since either neighbour could be
        // drawn.
        if (std::fabs(y - std::floor(y) - 0.5) > 1e-9) expectAll(x, static_cast<int>(std::nearbyint(y)));
      }
      for (int y = 0; y <= b; ++y) {
        const double x = a * std::sqrt(1 - double(y) * y / (double(b) * b));
        if (std::fabs(x - std::floor(x) - 0.5) > 1e-9) expectAll(static_cast<int>(std::nearbyint(x)), y);
      }
    }
}

TEST_F(ShapeTest, DegenerateShapes) {
  // Radius 0: the centre; negative radius: nothing, but both texts.
  PLTPlotCircle(RMMat[0], 0, P(10, 10), 0, Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), (PixSet{{10, 10}}));
  clear();
  PLTPlotCircle(RMMat[0], 0, P(10, 10), -3, Z(1, 1), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(log().back(), "Vektorplot: Kreisumfang fertig.");
  PLTPlotEllipse(RMMat[0], 0, P(10, 10), 0, 7, Z(1, 1), Z(1, 1));
  EXPECT_EQ(drawn(), (PixSet{{10, 10}}));
  clear();
  PLTPlotEllipse(RMMat[0], 0, P(10, 10), -2, 7, Z(1, 1), Z(1, 1));
  // A NaN or out-of-range centre draws nothing, and a fill vector with no elements faults with 9.
  PLTPlotCircle(RMMat[0], 0, P(10, NAN), 3, Z(1, 1), Z(1, 1));
  PLTPlotCircle(RMMat[0], 0, P(1e12, 10), 3, Z(1, 1), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(faultOf([] { PLTPlotCircle(RMMat[0], 0, P(5, 5), 2, Z(1, 1), QRLList<float>(1, 0)); }), 9);
}

TEST_F(ShapeTest, FlippedGeoreferenceDrawsNothing) {
  COORDMODE = 1;
  RMHeader[0].GeoSWPX = 1 * 10000;  // fixed point, four decimals
  RMHeader[0].GeoNEPX = 60 * 10000;
  RMHeader[0].GeoSWPY = 100 * 10000;
  RMHeader[0].GeoNEPY = 41 * 10000;
  // South-west y above north-east y draws nothing.
  PLTPlotCircle(RMMat[0], 0, P(30, 70), 5, Z(1, 1), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
  // The same header the right way up draws the disc.
  RMHeader[0].GeoSWPY = 41 * 10000;
  RMHeader[0].GeoNEPY = 100 * 10000;
  PLTPlotCircle(RMMat[0], 0, P(30, 70), 5, Z(1, 1), Z(1, 1));
  EXPECT_TRUE(drawn().count({30, 30}));
}

TEST_F(ShapeTest, AbortStopsTheFillWithoutOutline) {
  // The abort flag is raised on the second DoEvents call. The fill stops, the abort text is
  // logged, FIXErrCode becomes 90 and the flag is reset. The outline value 5 is never drawn.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  FIXErrCode = 0;
  PLTPlotCircle(RMMat[0], 0, P(30, 30), 10, Z(5, 1), Z(1, 1));
  EXPECT_EQ(log().back(), "Vektorplot: Kreisfüll-Abbruch durch Bedienereingriff.");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  for (const Pix& p : drawn()) EXPECT_EQ(RMMat[0].at(p.first, p.second, 1), 1);
}

TEST_F(ShapeTest, RectangleColumnsAndRows) {
  // Columns depend on the direction: 2.5 to 5.5 fills 3..5, but 5.5 to 2.5 fills 3..6. Huge x
  // values are clipped to the window -14..75.
  PLTPlotRect(RMMat[0], 0, P(2.5, 10), P(5.5, 10), Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), block(3, 10, 5, 10));
  clear();
  PLTPlotRect(RMMat[0], 0, P(5.5, 10), P(2.5, 10), Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), block(3, 10, 6, 10));
  clear();
  PLTPlotRect(RMMat[0], 0, P(7, 9), P(3, 4), Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), block(3, 4, 7, 9));
  clear();
  PLTPlotRect(RMMat[0], 0, P(4, 4), P(4, 4), Z(2, 1), Z(1, 1));
  EXPECT_EQ(drawn(), (PixSet{{4, 4}}));
  EXPECT_EQ(log().back(), "Vektorplot: Rechteck fertig.");
  clear();
  PLTPlotRect(RMMat[0], 0, P(-1e14, 3), P(1e14, 3), Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), block(-14, 3, 75, 3));
}


// The walk grows with the radius: a disc larger than the window that covers
// it fills it all, rings far outside are passed over, and a radius beyond the
// work bound draws nothing instead of running for ever.
TEST_F(ShapeTest, HugeRadiiEndAndLargeDiscsStillFill) {
  // A disc much larger than the image fills the whole window, margins included.
  PLTPlotCircle(RMMat[0], 0, P(30, 30), 2000, Z(-9999, 1), Z(1, 1));
  EXPECT_EQ(drawn(), block(-14, -14, 75, 75));  // the whole drawing window around the 60 x 60 image
  clear();
  // Centre far to the left: the rings crossing the window are drawn and
  // nothing else, as a circle of the same rings near the window would.
  PLTPlotCircle(RMMat[0], 0, P(-3000, 30), 3030, Z(1, 1), Z(1, 1));
  const PixSet far = drawn();
  EXPECT_TRUE(far.count({0, 30}));
  EXPECT_FALSE(far.count({40, 30}));
  clear();
  // Radii past the work bound draw nothing, for both circle and ellipse.
  for (double r : {1e300, 1e12, 1e7}) {
    PLTPlotCircle(RMMat[0], 0, P(30, 30), r, Z(1, 1), Z(1, 1));
    PLTPlotEllipse(RMMat[0], 0, P(30, 30), r, 2 * r, Z(1, 1), Z(-9999, 1));
    EXPECT_TRUE(drawn().empty()) << r;
  }
}
}  // namespace
