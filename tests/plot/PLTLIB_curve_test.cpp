// BEZIER, QBEZIER, ARC and PATH.
#include <cmath>
#include <set>

#include "core/HFSERVICES.h"
#include "plot_test_util.h"

using namespace plottest;

namespace {
using Pix = std::pair<int64_t, int64_t>;
using PixSet = std::set<Pix>;

class CurveTest : public PlotTest {
 protected:
  // The host is installed and store 0 made before PLTInit runs, and COORDMODE 0 makes every P()
  // below a plain image pixel position.
  void SetUp() override {
    PlotTest::SetUp();
    HFInstall(&hf);
    makeStore(0, 60, 60, 1);
    PLTInit();
    COORDMODE = 0;
    // The jitter table is first reset to all zeros, so only the slots filled below carry an
    // offset.
    GLBJitter = {};
    const double j[] = {0,         5.294e-07, 4.881e-07, 2.845e-07, 1.944e-07, 7.346e-07, 2.545e-07,
                        5.585e-07, 2.354e-07, 3.901e-07, 2.947e-07, 2.995e-07, 9.745e-07};
    // Slots 0 to 12 are set, and slot 0 stays 0; the path test later expects slots 3 and 4 to be
    // added to the current point after a relative move.
    for (int i = 0; i <= 12; ++i) GLBJitter[static_cast<size_t>(i)] = j[i];
  }
  // Jitter is reset on the way out as well, so a later fixture that does not set it starts from
  // zeros.
  void TearDown() override {
    HFInstall(nullptr);
    GLBJitter = {};
    PlotTest::TearDown();
  }
  // Scans the whole matrix, margins included (xlo..xhi, ylo..yhi), and keeps each position whose
  // band 1 is not 0, so a stray write outside the image is caught too.
  static PixSet drawn() {
    PixSet out;
    const ImageMatrix& m = RMMat[0];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
        if (m.at(x, y, 1) != 0) out.insert({x, y});
    return out;
  }
  // Zeroes every value of store 0, all bands and margins, so the next drawing in the same test
  // starts blank.
  static void clear() { std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 0.0f); }
  const std::vector<std::string>& log() const { return hf.text2.log; }
  HFHeadless hf;
};

TEST_F(CurveTest, BezierSamplesAndCorners) {
  // Equal control points: one pixel.
  PLTPlotBezier(RMMat[0], 0, P(10, 10), P(10, 10), P(10, 10), P(10, 10), Z(1, 1));
  // Four equal control points collapse the curve to its start, and exactly one pixel is set.
  EXPECT_EQ(drawn(), (PixSet{{10, 10}}));
  clear();
  // A horizontal curve stays on its row (no corner stamps).
  PLTPlotBezier(RMMat[0], 0, P(5, 20), P(15, 20), P(25, 20), P(40, 20), Z(1, 1));
  for (const Pix& p : drawn()) EXPECT_EQ(p.second, 20);
  // The curve runs from x 5 to x 40, so at least the 36 columns 5..40 must be covered on row 20.
  EXPECT_GE(drawn().size(), 36u);
  clear();
  // A diagonal one is 4-connected through its corner stamps.
  PLTPlotQBezier(RMMat[0], 0, P(5, 5), P(25, 45), P(45, 5), Z(1, 1));
  // Each pixel must have a side neighbour, so a purely diagonal step between two samples is not
  // allowed to remain.
  const PixSet s = drawn();
  for (const Pix& p : s)
    EXPECT_TRUE(s.count({p.first + 1, p.second}) || s.count({p.first - 1, p.second}) ||
                s.count({p.first, p.second + 1}) || s.count({p.first, p.second - 1}));
  // The apex at t = 0.5 is 0.25*5 + 0.5*25 + 0.25*45 = 25 in x and 0.25*5 + 0.5*45 + 0.25*5 = 25
  // in y, hence (25, 25) next to the two end points.
  EXPECT_TRUE(s.count({5, 5}) && s.count({45, 5}) && s.count({25, 25}));
}

// Pixel sets of a transcription of the sampling rule (python3), one-pixel pen.
TEST_F(CurveTest, BezierPixelSetsMatchTheTranscription) {
  // Expected pixel sets for the quadratic and the cubic below; the comparison is exact, so any
  // change in sampling or corner stamping shows up here.
  const PixSet quad = PixSet{
      {5, 5}, {5, 6}, {6, 6}, {6, 7}, {6, 8}, {7, 8}, {7, 9}, {7, 10}, {8, 10}, {8, 11}, {9, 11}, {9, 12},
      {9, 13}, {10, 13}, {10, 14}, {11, 14}, {11, 15}, {11, 16}, {12, 16}, {12, 17}, {13, 17}, {13, 18},
      {14, 18}, {14, 19}, {15, 19}, {15, 20}, {16, 20}, {16, 21}, {17, 21}, {17, 22}, {18, 22}, {18, 23},
      {19, 23}, {20, 23}, {20, 24}, {21, 24}, {22, 24}, {22, 25}, {23, 25}, {24, 25}, {25, 25}, {26, 25},
      {27, 25}, {28, 24}, {28, 25}, {29, 24}, {30, 23}, {30, 24}, {31, 23}, {32, 22}, {32, 23}, {33, 21},
      {33, 22}, {34, 20}, {34, 21}, {35, 19}, {35, 20}, {36, 18}, {36, 19}, {37, 17}, {37, 18}, {38, 16},
      {38, 17}, {39, 14}, {39, 15}, {39, 16}, {40, 13}, {40, 14}, {41, 11}, {41, 12}, {41, 13}, {42, 10},
      {42, 11}, {43, 8}, {43, 9}, {43, 10}, {44, 6}, {44, 7}, {44, 8}, {45, 5}, {45, 6}};
  const PixSet cubic = PixSet{
      {3, 4}, {3, 5}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {5, 8}, {5, 9}, {5, 10}, {6, 10}, {6, 11}, {7, 11},
      {7, 12}, {8, 12}, {8, 13}, {9, 13}, {9, 14}, {10, 14}, {11, 14}, {12, 14}, {13, 14}, {14, 14}, {15, 14},
      {16, 14}, {17, 13}, {17, 14}, {18, 13}, {19, 13}, {20, 12}, {20, 13}, {21, 12}, {22, 12}, {23, 11},
      {23, 12}, {24, 11}, {25, 11}, {26, 11}, {27, 11}, {28, 10}, {28, 11}, {29, 10}, {30, 10}, {30, 11},
      {31, 11}, {32, 11}, {33, 11}, {34, 11}, {34, 12}, {35, 12}, {35, 13}, {36, 13}, {36, 14}, {37, 14},
      {37, 15}, {38, 15}, {38, 16}, {38, 17}, {39, 17}, {39, 18}, {39, 19}, {40, 19}, {40, 20}};
  PLTPlotQBezier(RMMat[0], 0, P(5, 5), P(25, 45), P(45, 5), Z(1, 1));
  EXPECT_EQ(drawn(), quad);
  clear();
  // One control point lies at y -5, below the image, yet the expected cubic set stays between rows
  // 4 and 20.
  PLTPlotBezier(RMMat[0], 0, P(3, 4), P(10, 30), P(30, -5), P(40, 20), Z(1, 1));
  EXPECT_EQ(drawn(), cubic);
}

TEST_F(CurveTest, QuadraticPadsBandsAndCubicRefusesShortValues) {
  // A four-band store is given only three values (7) per pixel.
  makeStore(0, 30, 30, 4);
  PLTPlotQBezier(RMMat[0], 0, P(5, 5), P(10, 10), P(15, 5), QRLList<float>(1, 3, 7.0f));
  // Band 4 is set to 1 by hand, so the second call must overwrite it with the padding value 0 for
  // the test below to pass.
  RMMat[0].at(5, 5, 4) = 1;
  PLTPlotQBezier(RMMat[0], 0, P(5, 5), P(10, 10), P(15, 5), QRLList<float>(1, 3, 7.0f));
  EXPECT_EQ(RMMat[0].at(5, 5, 3), 7);
  EXPECT_EQ(RMMat[0].at(5, 5, 4), 0);
  // The cubic gets 3 values for a 4-band store and stops with fault 9 rather than padding as the
  // quadratic does.
  EXPECT_EQ(faultOf([] { PLTPlotBezier(RMMat[0], 0, P(1, 1), P(2, 2), P(3, 3), P(4, 4), Z(1, 3)); }), 9);
}

TEST_F(CurveTest, ArcSidesFollowTheSweepFlag) {
  // The end points (20,20) and (20,30) are 10 apart, which is the diameter for radius 5, so the
  // arc is a half circle and the large-arc flag cannot change the result; only the sweep value
  // picks the side.
  for (double fa : {0.0, 1.0}) {
    clear();
    // A sweep value of 1.5 gives the right half through (25, 25).
    PLTPlotArc(RMMat[0], 0, P(20, 20), 5, 5, 0, fa, 1.5, P(20, 30), Z(1, 1));
    EXPECT_TRUE(drawn().count({25, 25})) << fa;
    EXPECT_FALSE(drawn().count({15, 25})) << fa;
    clear();
    // A sweep value of 0.5 gives the left half through (15, 25).
    PLTPlotArc(RMMat[0], 0, P(20, 20), 5, 5, 0, fa, 0.5, P(20, 30), Z(1, 1));
    EXPECT_TRUE(drawn().count({15, 25})) << fa;
    EXPECT_FALSE(drawn().count({25, 25})) << fa;
  }
  // Four flag cases from (20, 20) to (30, 20), r = 10.
  struct Case {
    double fa, fs;
    Pix through;
  } cases[] = {{0, 0, {25, 21}}, {0, 1, {25, 19}}, {1, 0, {25, 39}}, {1, -1, {25, 1}}};
  for (const Case& c : cases) {
    clear();
    PLTPlotArc(RMMat[0], 0, P(20, 20), 10, 10, 0, c.fa, c.fs, P(30, 20), Z(1, 1));
    EXPECT_TRUE(drawn().count(c.through)) << c.fa << c.fs;
  }
  // Every pixel of the short arc lies on its circle around (25, 28.66).
  clear();
  PLTPlotArc(RMMat[0], 0, P(20, 20), 10, 10, 0, 0, 1, P(30, 20), Z(1, 1));
  for (const Pix& px : drawn())
    EXPECT_LE(std::fabs(std::hypot(px.first - 25.0, px.second - (20 + std::sqrt(75.0))) - 10), 0.72);
  EXPECT_TRUE(drawn().count({20, 20}) && drawn().count({25, 19}) && drawn().count({30, 20}));
  clear();
  // An arc whose end equals its start, and an arc with a NaN radius, must both leave the store
  // untouched.
  PLTPlotArc(RMMat[0], 0, P(20, 20), 10, 10, 0, 1, 1, P(20, 20), Z(1, 1));
  PLTPlotArc(RMMat[0], 0, P(20, 20), 10, NAN, 0, 1, 1, P(30, 20), Z(1, 1));
  EXPECT_TRUE(drawn().empty());
}

TEST_F(CurveTest, PathRegistersAndReflection) {
  // The relative line moves from (5,5) by (10,0) to (15,5); the current point then carries jitter
  // slots 3 and 4 on top.
  PLTPath(RMMat[0], 0, "m 5 5 l 10 0", Z(1, 1));
  EXPECT_EQ(PLTCurrentPoint[0], 15 + GLBJitter[3]);
  EXPECT_EQ(PLTCurrentPoint[1], 5 + GLBJitter[4]);
  EXPECT_EQ(log().back(), "Vektorplot: Pfadinterpretation erfolgreich abgeschlossen.");
  // T reflects the last control point (10,10) about the current point (20,0): 2*20 - 10 = 30 and
  // 2*0 - 10 = -10, giving (30,-10) before the line ends at (40,0).
  PLTPath(RMMat[0], 0, "Q 10 10 20 0 T 40 0", Z(1, 1));
  EXPECT_EQ(PLTControlPoint, (PLTPair{30, -10}));
  EXPECT_EQ(PLTCurrentPoint, (PLTPair{40, 0}));
  // After a second coordinate pair following M, the subpath start is expected at that second pair,
  // (20,20).
  PLTPath(RMMat[0], 0, "M 10 10 20 20", Z(1, 1));
  EXPECT_EQ(PLTSubpathStart, (PLTPair{20, 20}));
  clear();
  // Top edge (10,10)-(30,10), right edge up to (30,30), then Z closes back along the diagonal,
  // which passes (20,20).
  PLTPath(RMMat[0], 0, "M 10,10 h 20 V 30 Z", Z(1, 1));
  EXPECT_TRUE(drawn().count({20, 10}) && drawn().count({30, 20}) && drawn().count({20, 20}));
  EXPECT_NEAR(PLTCurrentPoint[1], 30, 1e-5);
}

TEST_F(CurveTest, PathErrorLines) {
  struct Case {
    const char* text;
    // Expected text of the error report; each line is indented by two spaces and ends with CR LF,
    // and an empty string means no error.
    const char* errors;
  } cases[] = {
      {"L 10", "  [POS002-E.ARG]: Zu wenig Argumente bei L(l)-Kommando\r\n"},
      {"M 0 0 H", "  [POS004-E.EOS]: Zeichenkettenende bei H(h)-Kommando\r\n"},
      {"X", "  [POS001-E.UNK]: Kommando »X« unbekannt\r\n"},
      {"ä 1 1", "  [POS001-E.UNK]: Kommando »ä« unbekannt\r\n  [POS002-E.UNK]: Kommando »1« unbekannt\r\n"
                "  [POS003-E.UNK]: Kommando »1« unbekannt\r\n"},
      {"Z", "  [POS001-E.INZ]: Z-Kommando ohne Vorkommando nicht ausführbar\r\n"},
      {" ,~ ", "  [POS000-E.NUL]: Zeichenkette leer\r\n"},
      {"M10 20L30 40", "  [POS002-E.ARG]: Zu wenig Argumente bei M(m)-Kommando\r\n"
                       "  [POS003-E.UNK]: Kommando »20L« unbekannt\r\n  [POS004-E.UNK]: Kommando »30« unbekannt\r\n"
                       "  [POS005-E.UNK]: Kommando »40« unbekannt\r\n"},
      {"M 0 0 L 10 20 30", ""},
  };
  for (const Case& c : cases) {
    // The error byte is zeroed before each case, so 88 below can only come from this case's path.
    FIXErrCode = 0;
    PLTPath(RMMat[0], 0, c.text, Z(1, 1));
    EXPECT_EQ(PLTPathErrors, c.errors) << c.text;
    // Any reported error leaves code 88; a clean path leaves 0.
    EXPECT_EQ(FIXErrCode, c.errors[0] ? 88 : 0) << c.text;
  }
  // "L 10" goes on with the next command.
  PLTPath(RMMat[0], 0, "M 0 0 L 10 L 5 5", Z(1, 1));
  EXPECT_NEAR(PLTCurrentPoint[0], 5, 1e-5);
  // The error byte is never cleared; PENSIZE 0 touches nothing.
  FIXErrCode = 57;
  PLTPath(RMMat[0], 0, "M 1 1", Z(1, 1));
  EXPECT_EQ(FIXErrCode, 57);
  // With pen size 0 the path is not parsed at all, so even the unknown command X gives no error
  // text.
  PLTSet("PENSIZE", 0);
  PLTPath(RMMat[0], 0, "X", Z(1, 1));
  EXPECT_EQ(PLTPathErrors, "");
}

}  // namespace
