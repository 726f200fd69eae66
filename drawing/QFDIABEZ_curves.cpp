/*
 * Samples curves for the curve test window as lists of coloured dots. The two Bezier functions
 * step a parameter from 0 towards 1 and evaluate rational Bernstein weightings. BEZPlotArc
 * converts an SVG endpoint arc to centre form before sampling both candidate ellipses and the arc,
 * and BEZDotPixel and BEZDotColour turn each dot into a pixel and a colour. No state is kept
 * between calls.
 */
#include "drawing/QFDIABEZ_curves.h"

#include <algorithm>
#include <cmath>

#include "core/QRLLIB.h"
#include "matlib/MATLIB.h"

namespace {

// The program's decimal angle constants.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

double distance(double ax, double ay, double bx, double by) {
  QRLList<double> a(1, 2), b(1, 2);
  a(1) = ax;
  a(2) = ay;
  b(1) = bx;
  b(2) = by;
  return QRLDistanceDbl(a, b);
}

// Rounding can push a cosine just outside [-1, 1]; MatArcCos would answer
// -9999 there and the arc loop would run for ages.
double arcCos(double c) { return MatArcCos(std::clamp(c, -1.0, 1.0)); }

}  // namespace

// Code 1 and every unlisted code, such as 8 or -1, fall to the default 0xFF4000.
uint32_t BEZDotColour(int code) {
  switch (code) {
    case 0: return 0x000000;
    case 2: return 0xFFA080;
    case 3: return 0x408080;
    case 4: return 0x809090;
    case 5: return 0x202020;
    case 6: return 0x5C5C5C;
    case 7: return 0xFFFFFF;
    default: return 0xFF4000;
  }
}

// Example: x = 150, y = 50, both twips per pixel 15 and scaleHeight 300 give xp = 120 and yp = 40,
// so px = 120 and py = 260; nearbyint rounds 2.5 to 2 under the default rounding mode.
void BEZDotPixel(float x, float y, double twipsPerPixelX, double twipsPerPixelY, double scaleHeight, int& px,
                 int& py) {
  const double xp = double(x) * 12.0 / twipsPerPixelX;
  const double yp = double(y) * 12.0 / twipsPerPixelY;
  px = static_cast<int>(std::nearbyint(xp));
  py = static_cast<int>(std::nearbyint(scaleHeight - yp));
}

std::vector<BEZDot> BEZPlotCubic(const BEZPoint& P1, const BEZPoint& P2, const BEZPoint& P3, const BEZPoint& P4,
                                 double w) {
  std::vector<BEZDot> dots;
  dots.reserve(402);
  // t grows by repeated addition, so whether a dot lands at t = 1 depends on the accumulated sum
  // staying at or below 1.
  for (double t = 0; t <= 1; t += 0.0025) {
    const double s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
    // d is the weighted sum of the basis values; with w = 1 it is 1 and the curve is an ordinary
    // cubic Bezier.
    const double d = b0 + w * b1 + w * b2 + b3;
    // The numerators are summed term by term in single precision.
    float nx = float(P1.x * b0), ny = float(P1.y * b0);
    nx = float(nx + w * P2.x * b1);
    ny = float(ny + w * P2.y * b1);
    nx = float(nx + w * P3.x * b2);
    ny = float(ny + w * P3.y * b2);
    nx = float(nx + P4.x * b3);
    ny = float(ny + P4.y * b3);
    dots.push_back({float(nx / d), float(ny / d), 1});
  }
  return dots;
}

std::vector<BEZDot> BEZPlotQuadratic(const BEZPoint& P1, const BEZPoint& P2, const BEZPoint& P3, double w) {
  std::vector<BEZDot> dots;
  dots.reserve(201);
  for (double t = 0; t <= 1; t += 0.005) {
    const double s = 1 - t;
    const double b0 = s * s, b1 = 2 * t * s, b2 = t * t;
    // Unlike the cubic, the denominator here is also accumulated in single precision.
    float d = float(b0);
    d = float(d + w * b1);
    d = float(d + b2);
    float nx = float(P1.x * b0), ny = float(P1.y * b0);
    nx = float(nx + w * P2.x * b1);
    ny = float(ny + w * P2.y * b1);
    nx = float(nx + P3.x * b2);
    ny = float(ny + P3.y * b2);
    dots.push_back({nx / d, ny / d, 1});
  }
  return dots;
}

BEZArcResult BEZPlotArc(const BEZPoint& P1, double rx, double ry, double angle, bool largeArc, bool sweep,
                        const BEZPoint& P2, char decimalSign) {
  BEZArcResult r;
  const double phi = angle / 180 * kPi;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0) rx = 0.001;
  if (ry == 0) ry = 0.001;
  const double x1 = P1.x, y1 = P1.y, x2 = P2.x, y2 = P2.y;
  // Coincident endpoints return at once with only the text set, no dots, and every value left at
  // zero.
  if (x1 == x2 && y1 == y2) {
    r.lambdaText = "Anfangspunkt = Endpunkt";
    return r;
  }
  const double cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord, turned by -phi into the ellipse's axes: with phi = 0, P1 = (0,0) and P2 =
  // (2,0), x1p = -1 and y1p = 0, which the next lines lift to 0.01.
  double x1p = cp * (x1 - x2) / 2 + sp * (y1 - y2) / 2;
  double y1p = -sp * (x1 - x2) / 2 + cp * (y1 - y2) / 2;
  if (x1p == 0) x1p = 0.01;
  if (y1p == 0) y1p = 0.01;

  // A lambda above 1 means the radii are too small to reach both endpoints, so both are scaled
  // until the chord just fits: rx = ry = 0.5 with x1p = -1 and y1p = 0.01 give lambda of about
  // 2.0001 and radii of about 1.00005.
  double lambda = std::sqrt(x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry));
  if (!(lambda > 1)) lambda = 1;
  rx *= lambda;
  ry *= lambda;

  const double rx2 = rx * rx, ry2 = ry * ry;
  const double q = (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / (rx2 * y1p * y1p + ry2 * x1p * x1p);
  // q is the squared centre factor; after scaling it is near zero and may round slightly negative,
  // which fabs absorbs.
  double s = std::sqrt(std::fabs(q));
  // Equal flags take the negative root, which puts the centre on the other side of the chord.
  if (largeArc == sweep) s = -s;
  const double cxp = s * rx * y1p / ry, cyp = -s * ry * x1p / rx;
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // C is the chosen centre and Cs its reflection through the chord's midpoint, the centre the
  // flags reject.
  const BEZPoint C{cp * cxp - sp * cyp + mx, sp * cxp + cp * cyp + my};
  const BEZPoint Cs{-cp * cxp + sp * cyp + mx, -sp * cxp - cp * cyp + my};
  const auto ellipse = [&](const BEZPoint& c, double th) {
    return BEZPoint{cp * rx * std::cos(th) - sp * ry * std::sin(th) + c.x,
                    sp * rx * std::cos(th) + cp * ry * std::sin(th) + c.y};
  };

  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  double n = distance(0, 0, ux, uy) * distance(0, 0, 1, 0);
  if (n == 0) n = 1e-18;
  double theta1 = arcCos(ux / n);

  bool thetaFlag = false;
  // arccos gives only 0 to pi, so both +theta1 and -theta1 are tried and the one whose ellipse
  // point lies nearer P1 wins; thetaFlag records a flip.
  const BEZPoint ea = ellipse(C, theta1), eb = ellipse(C, -theta1);
  const double dA = distance(ea.x, ea.y, x1, y1), dB = distance(eb.x, eb.y, x1, y1);
  if (dB < dA) {
    theta1 = -theta1;
    thetaFlag = true;
  }
  if (theta1 < 0) theta1 += kTwoPi;

  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  n = distance(0, 0, ux, uy) * distance(0, 0, vx, vy);
  if (n == 0) n = 1e-18;
  double dTheta = arcCos((ux * vx + uy * vy) / n);
  // Scaled radii put the endpoints at opposite ends of a diameter, so the sweep is set to exactly
  // pi.
  if (lambda > 1) dTheta = kPi;
  if (dTheta < 0) dTheta += kTwoPi;
  // Example: a raw angle of pi/2 with largeArc becomes 3pi/2, and with sweep false then -3pi/2,
  // stepped by -0.01.
  if (largeArc && dTheta < kPi) dTheta = kTwoPi - dTheta;
  if (!largeArc && dTheta > kPi) dTheta = kTwoPi - dTheta;
  if (!sweep) dTheta = -dTheta;
  const double h = dTheta > 0 ? 0.01 : -0.01;

  const auto dot = [&](const BEZPoint& p, uint8_t code) { r.dots.push_back({float(p.x), float(p.y), code}); };
  // Start, end and step are fixed before the loop; the parameter advances by
  // repeated addition and the end is included.
  const auto run = [&](const BEZPoint& c, double from, double to, double step, uint8_t code) {
    if (step > 0) {
      for (double th = from; th <= to; th += step) dot(ellipse(c, th), code);
    } else {
      for (double th = from; th >= to; th += step) dot(ellipse(c, th), code);
    }
  };
  // Dots are appended in this order: the rejected ellipse, the chosen ellipse, the arc, both
  // centres, then the start point.
  run(Cs, theta1, theta1 + kTwoPi, 0.01, 4);
  run(C, theta1, theta1 + kTwoPi, 0.01, 2);
  run(C, theta1, theta1 + dTheta, h, 1);
  dot(C, 6);
  dot(Cs, 6);
  dot(ellipse(C, theta1), 7);

  r.lambdaText = "Lambda: " + QRLFormat(lambda, "#0.00", decimalSign) + "\r\n" +
                 (thetaFlag ? " Thetaflag: -" : " Thetaflag: +");
  r.lambda = lambda;
  r.theta1 = theta1;
  r.deltaTheta = dTheta;
  r.centre = C;
  r.otherCentre = Cs;
  return r;
}
