// The computations of the curve test window QFDIABEZ: the rational cubic and
// quadratic Bezier curves and the elliptic arc in the endpoint form of SVG
// path data. They return the dots the window plots, in diagram units (x to
// the right, y upward), in plotting order; the window turns them into pixels
// with BEZDotPixel and colours them with BEZDotColour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BEZPoint {
  double x = 0;
  double y = 0;
};

// One plotted dot: position in diagram units and a colour code.
struct BEZDot {
  float x = 0;
  float y = 0;
  uint8_t code = 1;
};

// Colour of a dot code as 0xRRGGBB; codes above 7 draw like code 1.
uint32_t BEZDotColour(int code);

// Top-left pixel of the 2 x 2 dot of a diagram point: xp = x * 12 / tppX and
// ys = scaleHeight - y * 12 / tppY, both rounded half to even.
void BEZDotPixel(float x, float y, double twipsPerPixelX, double twipsPerPixelY, double scaleHeight, int& px,
                 int& py);

// Rational cubic Bezier curve with weight w on the inner control points:
// t = 0, 0.0025, ... by repeated addition while t <= 1 (401 dots, code 1).
std::vector<BEZDot> BEZPlotCubic(const BEZPoint& P1, const BEZPoint& P2, const BEZPoint& P3, const BEZPoint& P4,
                                 double w);

// Rational quadratic Bezier curve: t = 0, 0.005, ... while t <= 1 (200 dots,
// the end point itself is not reached), code 1.
std::vector<BEZDot> BEZPlotQuadratic(const BEZPoint& P1, const BEZPoint& P2, const BEZPoint& P3, double w);

struct BEZArcResult {
  std::vector<BEZDot> dots;
  std::string lambdaText;  // the text of the lambda box, CR LF between its lines
  // The conversion's values, for display and tests (unset when P1 = P2).
  double lambda = 0;
  double theta1 = 0;
  double deltaTheta = 0;
  BEZPoint centre{};
  BEZPoint otherCentre{};
};

// Elliptic arc from P1 to P2 with semi-axes rx, ry, the first axis turned by
// `angle` degrees, and the two SVG flags. Dots: the other ellipse (code 4),
// the chosen ellipse (2), the arc (1), both centres (6), the start (7).
// `decimalSign` 0 formats lambda with the locale's separator.
BEZArcResult BEZPlotArc(const BEZPoint& P1, double rx, double ry, double angle, bool largeArc, bool sweep,
                        const BEZPoint& P2, char decimalSign = 0);
