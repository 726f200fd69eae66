// The curve computations of the curve test window, against a reference
// written in numpy (float32 numerators, the same sampling by repeated
// addition) and against the SVG standard's (W3C implementation notes) endpoint-to-centre formulas.
#include "drawing/QFDIABEZ_curves.h"

#include <gtest/gtest.h>

#include <cmath>


namespace {

const BEZPoint P1{50, 50}, P2{150, 250}, P3{350, 50}, P4{450, 250};

struct BezierCase {
  double w;
  // cubic dots 0, 100, 237 and last; quadratic dots 0, 77 and last
  double c100x, c100y, c237x, c237y, cLastX, cLastY;
  double q77x, q77y, qLastX, qLastY;
};

// python3/numpy reference values.
const BezierCase kBezier[] = {
    {1, 140.625, 137.5, 291.4667053222656, 150.63316345214844, 450, 250, 141.82249450683594, 144.7100067138672,
     348.00250244140625, 51.9900016784668},
    {16, 193.70860927152313, 193.37748344370857, 270.4356632510618, 133.11257873427274, 450, 250,
     148.99083498237115, 237.0064284818158, 322.2884531763972, 77.70502109410526},
    {0.0625, 74.38016528925625, 67.76859504132236, 340.0608840699007, 191.11611190900786, 450, 250,
     135.2935120664583, 60.64546220687115, 349.86687408653154, 50.125547900583825},
    {1.5422108254079407, 154.50169251108056, 152.10704473223936, 284.99029262327406, 145.2377815275608, 450, 250,
     143.49321470239508, 166.2213402893052, 346.93997686707104, 53.05252763709166},
};

TEST(QFDIABEZCurves, RationalBezierCurvesMatchReference) {
  for (const BezierCase& c : kBezier) {
    SCOPED_TRACE(c.w);
    const auto cubic = BEZPlotCubic(P1, P2, P3, P4, c.w);
    ASSERT_EQ(cubic.size(), 401u);  // last t = 0.99999999999999 by accumulated addition
    EXPECT_FLOAT_EQ(cubic[0].x, 50);
    EXPECT_FLOAT_EQ(cubic[0].y, 50);
    EXPECT_NEAR(cubic[100].x, c.c100x, 1e-3);
    EXPECT_NEAR(cubic[100].y, c.c100y, 1e-3);
    EXPECT_NEAR(cubic[237].x, c.c237x, 1e-3);
    EXPECT_NEAR(cubic[237].y, c.c237y, 1e-3);
    EXPECT_NEAR(cubic.back().x, c.cLastX, 1e-3);
    EXPECT_NEAR(cubic.back().y, c.cLastY, 1e-3);
    for (const BEZDot& d : cubic) {
      EXPECT_EQ(d.code, 1);
      EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
    }

    const auto quad = BEZPlotQuadratic(P1, P2, P3, c.w);
    ASSERT_EQ(quad.size(), 200u);  // t = 1.0000000000000007 ends the loop: P3 is never plotted
    EXPECT_FLOAT_EQ(quad[0].x, 50);
    EXPECT_NEAR(quad[77].x, c.q77x, 1e-3);
    EXPECT_NEAR(quad[77].y, c.q77y, 1e-3);
    EXPECT_NEAR(quad.back().x, c.qLastX, 1e-3);
    EXPECT_NEAR(quad.back().y, c.qLastY, 1e-3);
  }
}

TEST(QFDIABEZCurves, CubicIsSymmetricAboutTheCentreWithUnitWeight) {
  const auto cubic = BEZPlotCubic(P1, P2, P3, P4, 1);
  for (size_t i = 0; i < cubic.size(); ++i) {
    const BEZDot& a = cubic[i];
    const BEZDot& b = cubic[cubic.size() - 1 - i];
    EXPECT_NEAR(a.x + b.x, 500, 1e-3);
    EXPECT_NEAR(a.y + b.y, 300, 1e-3);
  }
}

struct ArcCase {
  double x1, y1, x2, y2, rx, ry, angle;
  bool fA, fS;
  double lambda;
  bool thetaFlag;
  double theta1, deltaTheta;
  size_t other, chosen, arc;  // dot counts of codes 4, 2, 1
  double firstX, firstY, lastX, lastY;  // the arc's first and last dot
  double cx, cy;                        // centre by the SVG formulas
};

// The dots by the window's steps in python3; the centres by the SVG
// standard's conversion (its own sign rule and radius correction).
const ArcCase kArcs[] = {
    {50, 50, 150, 250, 100, 50, 50, false, false, 1.2051697683755567, true, 3.5872877063, -3.1415926536, 629, 629,
     315, 50, 50, 149.880417, 249.992157, 100.00000089198325, 150.00000005763158},
    {50, 50, 150, 250, 100, 50, 50, true, false, 1.2051697683755567, true, 3.5872877063, -3.1415926536, 629, 629,
     315, 50, 50, 149.880417, 249.992157, 99.99999910801675, 149.99999994236842},
    {50, 50, 150, 250, 100, 50, 50, false, true, 1.2051697683755567, true, 3.5872877063, 3.1415926536, 629, 629, 315,
     50, 50, 150.119461, 250.007599, 99.99999910801675, 149.99999994236842},
    {50, 50, 150, 250, 100, 50, 50, true, true, 1.2051697683755567, true, 3.5872877063, 3.1415926536, 629, 629, 315,
     50, 50, 150.119461, 250.007599, 100.00000089198325, 150.00000005763158},
    {120, 80, 400, 210, 200, 130, 33, true, false, 1, true, 3.5988399411, -4.4869455098, 629, 629, 449, 120, 80,
     400.589783, 211.065109, 239.2448521537495, 225.87108072428032},
    {120, 80, 400, 210, 200, 130, 33, false, false, 1, false, 2.2534870849, -1.7962397974, 629, 629, 180, 120, 80,
     399.139221, 210.307510, NAN, NAN},
    {100, 100, 300, 150, 30, 20, 10, false, true, 3.446544259945969, true, 3.2470438058, 3.1415926536, 629, 629, 315,
     100, 100, 300.035889, 149.895462, 200, 125},
    {10, 290, 570, 5, 300, 150, 300, true, true, 1.4401878606896474, true, 4.0567540633, 3.1415926536, 629, 629, 315,
     10, 290, 570.090698, 4.422934, 290.00000084604204, 147.49999463703958},
};

TEST(QFDIABEZCurves, EllipticArcMatchesReference) {
  for (const ArcCase& c : kArcs) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " fA " << c.fA << " fS " << c.fS);
    const BEZArcResult r = BEZPlotArc({c.x1, c.y1}, c.rx, c.ry, c.angle, c.fA, c.fS, {c.x2, c.y2}, ',');
    EXPECT_NEAR(r.lambda, c.lambda, 1e-9);
    // MatArcCos finds arguments near -1 by a grid search (about 5e-5 rad);
    // the reference uses the exact arccosine, so angle-dependent positions
    // compare within 5e-3 units.
    EXPECT_NEAR(r.theta1, c.theta1, 1e-4);
    EXPECT_NEAR(r.deltaTheta, c.deltaTheta, 1e-4);
    if (!std::isnan(c.cx)) {
      EXPECT_NEAR(r.centre.x, c.cx, 1e-4);
      EXPECT_NEAR(r.centre.y, c.cy, 1e-4);
    }
    size_t n4 = 0, n2 = 0, n1 = 0;
    for (const BEZDot& d : r.dots) {
      n4 += d.code == 4;
      n2 += d.code == 2;
      n1 += d.code == 1;
    }
    EXPECT_EQ(n4, c.other);
    EXPECT_EQ(n2, c.chosen);
    EXPECT_EQ(n1, c.arc);
    // Order: other ellipse, chosen ellipse, arc, two centres, start.
    ASSERT_EQ(r.dots.size(), c.other + c.chosen + c.arc + 3);
    EXPECT_EQ(r.dots[0].code, 4);
    EXPECT_EQ(r.dots[c.other].code, 2);
    const BEZDot& first = r.dots[c.other + c.chosen];
    const BEZDot& last = r.dots[c.other + c.chosen + c.arc - 1];
    EXPECT_EQ(first.code, 1);
    EXPECT_NEAR(first.x, c.firstX, 5e-3);
    EXPECT_NEAR(first.y, c.firstY, 5e-3);
    EXPECT_NEAR(last.x, c.lastX, 5e-3);
    EXPECT_NEAR(last.y, c.lastY, 5e-3);
    const size_t tail = r.dots.size() - 3;
    EXPECT_EQ(r.dots[tail].code, 6);
    EXPECT_EQ(r.dots[tail + 1].code, 6);
    EXPECT_EQ(r.dots[tail + 2].code, 7);
    EXPECT_NEAR(r.dots[tail + 2].x, c.x1, 5e-3);
    EXPECT_NEAR(r.dots[tail + 2].y, c.y1, 5e-3);
    // C* is C mirrored through the chord's midpoint.
    EXPECT_NEAR(r.centre.x + r.otherCentre.x, c.x1 + c.x2, 1e-9);
    EXPECT_NEAR(r.centre.y + r.otherCentre.y, c.y1 + c.y2, 1e-9);
    if (c.lambda == 1) {
      EXPECT_EQ(r.lambdaText.substr(0, 12), "Lambda: 1,00");
    }
    EXPECT_EQ(r.lambdaText.substr(r.lambdaText.size() - 15),
              std::string("\r\n Thetaflag: ") + (c.thetaFlag ? "-" : "+"));
  }
}

TEST(QFDIABEZCurves, LambdaTextAndReportedCases) {
  // Radii too small: Lambda shown with two decimals and the locale's sign.
  BEZArcResult r = BEZPlotArc({50, 50}, 100, 50, 50, false, false, {150, 250}, ',');
  EXPECT_EQ(r.lambdaText, "Lambda: 1,21\r\n Thetaflag: -");
  r = BEZPlotArc({50, 50}, 100, 50, 50, false, false, {150, 250}, '.');
  EXPECT_EQ(r.lambdaText, "Lambda: 1.21\r\n Thetaflag: -");

  // Equal end points: the one reported case, nothing plotted.
  r = BEZPlotArc({200, 100}, 100, 50, 20, true, true, {200, 100}, ',');
  EXPECT_EQ(r.lambdaText, "Anfangspunkt = Endpunkt");
  EXPECT_TRUE(r.dots.empty());
}

TEST(QFDIABEZCurves, DegenerateInputsStayFiniteAndBounded) {
  // Radii 0 (0.001 used), horizontal chord at angle 0 (0.01 used for y1'),
  // vertical chord, antiparallel u and v with lambda exactly 1, every flag pair.
  struct In {
    BEZPoint a, b;
    double rx, ry, angle;
  };
  const In inputs[] = {
      {{50, 50}, {150, 250}, 0, 0, 50},   {{50, 100}, {300, 100}, 100, 50, 0}, {{200, 10}, {200, 290}, 100, 50, 0},
      {{100, 150}, {300, 150}, 100, 100, 0}, {{0, 0}, {580, 300}, 580, 300, 300}, {{0, 0}, {580, 0}, 290, 1, 360},
      {{0, 300}, {580, 0}, 0, 580, 90},
  };
  for (const In& in : inputs)
    for (int flags = 0; flags < 4; ++flags) {
      const BEZArcResult r = BEZPlotArc(in.a, in.rx, in.ry, in.angle, flags & 1, flags & 2, in.b, ',');
      EXPECT_GE(r.lambda, 1);
      EXPECT_LE(std::fabs(r.deltaTheta), 6.28318530717958 + 1e-9);
      EXPECT_LT(r.dots.size(), 2000u);
      for (const BEZDot& d : r.dots) ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
    }
  // Radius 0 in either place computes with 0.001: the same as 0.001 given.
  const BEZArcResult zero = BEZPlotArc({50, 50}, 0, 40, 10, false, true, {150, 250}, ',');
  const BEZArcResult tiny = BEZPlotArc({50, 50}, 0.001, 40, 10, false, true, {150, 250}, ',');
  EXPECT_EQ(zero.lambda, tiny.lambda);
  EXPECT_EQ(zero.dots.size(), tiny.dots.size());

  // Lambda > 1: the large-arc flag changes nothing, the sweep flag picks the other half.
  const BEZArcResult a = BEZPlotArc({50, 50}, 10, 10, 0, false, true, {250, 150}, ',');
  const BEZArcResult b = BEZPlotArc({50, 50}, 10, 10, 0, true, true, {250, 150}, ',');
  EXPECT_EQ(a.deltaTheta, 3.14159265358979);
  EXPECT_EQ(b.deltaTheta, 3.14159265358979);
  EXPECT_NEAR(a.centre.x, 150, 1e-6);
  EXPECT_NEAR(a.centre.y, 100, 1e-6);
  const BEZArcResult c = BEZPlotArc({50, 50}, 10, 10, 0, false, false, {250, 150}, ',');
  EXPECT_EQ(c.deltaTheta, -3.14159265358979);
}

TEST(QFDIABEZCurves, DotColoursAndPixels) {
  const uint32_t expected[] = {0x000000, 0xFF4000, 0xFFA080, 0x408080, 0x809090, 0x202020, 0x5C5C5C, 0xFFFFFF};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(BEZDotColour(code), expected[code]) << code;
  for (int code : {8, 9, 100, 255}) EXPECT_EQ(BEZDotColour(code), 0xFF4000u);
  int px = 0, py = 0;
  BEZDotPixel(50, 50, 15, 15, 245, px, py);  // 40 px right, 40 px up
  EXPECT_EQ(px, 40);
  EXPECT_EQ(py, 205);
  BEZDotPixel(21, 0, 15, 15, 245, px, py);  // 16.8 -> 17
  EXPECT_EQ(px, 17);
  EXPECT_EQ(py, 245);
}

}  // namespace
