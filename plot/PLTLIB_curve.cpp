// PLTLIB: BEZIER, QBEZIER and ARC.
#include <algorithm>
#include <array>
#include <cmath>

#include "matlib/MATLIB.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace {
// The curve through the image control points P[0..k-1] (k = 3 or 4), sampled
// with the adaptive step and stamped with the pen.
void plotCurve(ImageMatrix& pixels, const FIXHeader& hdr, const std::array<double, 8>& P, int k, const float* z) {
  // With control-point display on, the curve is traced as single mark pixels over its control
  // polygon instead of being drawn with the pen.
  const bool display = PLTControlPointDisplay != 0;
  const std::array<float, 32> mark = PLTMarkValue();
  if (display) {
    // PLTPixelLine takes its ink as a 1-based list, so the 32 mark values are copied into elements
    // 1..32.
    const QRLList<float> ink = [&] {
      QRLList<float> v(1, 32, 0.0f);
      for (int32_t i = 1; i <= 32; ++i) v(i) = mark[static_cast<size_t>(i - 1)];
      return v;
    }();
    // For a quadratic curve P[6] and P[7] keep the zeros of the callers' P{}, so p3 is built but
    // never drawn.
    const QRLList<double> p0 = pt(P[0], P[1]), p1 = pt(P[2], P[3]), p2 = pt(P[4], P[5]), p3 = pt(P[6], P[7]);
    // A cubic shows its two handles p0–p1 and p2–p3, a quadratic the polygon p0–p1–p2.
    if (k == 4) {
      PLTPixelLine(pixels, p0, p1, ink);
      PLTPixelLine(pixels, p2, p3, ink);
    } else {
      PLTPixelLine(pixels, p0, p1, ink);
      PLTPixelLine(pixels, p1, p2, ink);
    }
    // End points get sign code 4 and inner control points code 2: for k = 4 the codes are 4, 2, 2,
    // 4.
    for (int i = 0; i < k; ++i) markSign(pixels, P[2 * i], P[2 * i + 1], i == 0 || i == k - 1 ? 4 : 2);
  }
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  bezierWalk(
      P, k, W, H, [] { return true; },
      [&](double t, double bx, double by, double qx, double qy) {
        if (display) {
          PLTPixelRaw(pixels, bx, by, mark.data());
        } else {
          // Only the dot at t = 0 is passed false; every later dot is passed true.
          PLTPenDotRaw(pixels, bx, by, z, t != 0);
          // When a sample moves in both coordinates from (qx, qy), an extra dot at (bx, qy) joins
          // the two through a side neighbour.
          if (bx != qx && by != qy) PLTPenDotRaw(pixels, bx, qy, z, false);
        }
      });
}
}  // namespace

double pltdetail::bezierLeastSteps(const std::array<double, 8>& P, int k) {
  // speed = (k − 1) × the longest control leg, which bounds the curve's derivative, because a
  // degree-n Bézier's derivative is n times a Bézier over its leg differences.
  double speed = 0;
  for (int i = 0; i + 1 < k; ++i)
    speed = std::max(speed, std::hypot(P[2 * i + 2] - P[2 * i], P[2 * i + 3] - P[2 * i + 1]));
  speed *= static_cast<double>(k - 1);
  constexpr int kPoints = 64;
  // The curve length is estimated by 64 chords, starting from P[0], P[1].
  double length = 0, qx = P[0], qy = P[1];
  for (int i = 1; i <= kPoints; ++i) {
    double x = 0, y = 0;
    bezierPoint(P, k, static_cast<double>(i) / kPoints, x, y);
    length += std::hypot(x - qx, y - qy);
    qx = x;
    qy = y;
  }
  // Samples fall about every two length units, but no closer than the larger of kBezierLongStep
  // and speed × kBezierLeastDt. For example, a length of 300 with a divisor of 1.5 gives 100.
  const double steps = length / 2 / std::max(kBezierLongStep, speed * kBezierLeastDt);
  // A NaN or infinite quotient, such as from a zero length over a zero divisor, yields 0 steps.
  if (!std::isfinite(steps)) return 0;
  return std::min(steps, static_cast<double>(PLTBezierMaxSamples));
}

void PLTPlotBezier(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                   const QRLList<double>& r, const QRLList<double>& s, const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  // Every point is checked before any state is touched or anything is drawn.
  for (const auto* v : {&p, &q, &r, &s}) needPoint(*v);
  const float* zv = needValues(z, pixels.nb());
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  std::array<double, 8> P{};
  const QRLList<double>* pts[4] = {&p, &q, &r, &s};
  for (int i = 0; i < 4; ++i) {
    toImage(hdr, (*pts[i])(1), (*pts[i])(2), P[2 * i], P[2 * i + 1]);
    // One non-finite control point drops the whole curve.
    if (!std::isfinite(P[2 * i]) || !std::isfinite(P[2 * i + 1])) return;
  }
  plotCurve(pixels, hdr, P, 4, zv);
}

void PLTPlotQBezier(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<double>& q,
                    const QRLList<double>& r, const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  for (const auto* v : {&p, &q, &r}) needPoint(*v);
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  // QBEZIER passes z through pad32, while BEZIER passes it through needValues.
  const std::array<float, 32> zz = pad32(z);
  std::array<double, 8> P{};
  const QRLList<double>* pts[3] = {&p, &q, &r};
  for (int i = 0; i < 3; ++i) {
    toImage(hdr, (*pts[i])(1), (*pts[i])(2), P[2 * i], P[2 * i + 1]);
    if (!std::isfinite(P[2 * i]) || !std::isfinite(P[2 * i + 1])) return;
  }
  plotCurve(pixels, hdr, P, 3, zz.data());
}

void PLTPlotArc(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const double& r, const double& s,
                const double& a, const double& f1, const double& f2, const QRLList<double>& q,
                const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  needPoint(q);
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  if (!finite2(p) || !finite2(q) || !std::isfinite(r) || !std::isfinite(s) || !std::isfinite(a) ||
      !std::isfinite(f1) || !std::isfinite(f2))
    return;
  const double x1 = p(1), y1 = p(2), x2 = q(1), y2 = q(2);
  double rx = std::fabs(r), ry = std::fabs(s);
  // Zero radii become 0.001, so the divisions below stay finite.
  if (rx == 0) rx = 0.001;
  if (ry == 0) ry = 0.001;
  const double phi = a / 180 * kPi;
  // Each flag is rounded to the nearest integer, and any nonzero result counts as set.
  const bool fA = std::nearbyint(f1) != 0, fS = std::nearbyint(f2) != 0;
  // Coincident end points draw nothing.
  if (x1 == x2 && y1 == y2) return;
  const QRLList<float> zz = pad32List(z);
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  // The half difference of the end points is rotated by −phi into the ellipse's own axes.
  double xp = (x1 - x2) / 2 * cphi + (y1 - y2) / 2 * sphi;
  double yp = -((x1 - x2) / 2 * sphi) + (y1 - y2) / 2 * cphi;
  if (xp == 0) xp = 0.01;
  if (yp == 0) yp = 0.01;
  // lambda > 1 means the radii cannot span the end points, so both radii are scaled up until they
  // just do. For example, rx = ry = 1, xp = 2, yp ≈ 0 gives lambda ≈ 2 and radii ≈ 2.
  double lambda = std::sqrt(yp * yp / (ry * ry) + xp * xp / (rx * rx));
  if (lambda <= 1) lambda = 1;
  rx = rx * lambda;
  ry = ry * lambda;
  const double rx2 = rx * rx, ry2 = ry * ry;
  // fabs keeps rounding from feeding sqrt a slightly negative value.
  double k = std::sqrt(std::fabs((rx2 * ry2 - rx2 * yp * yp - ry2 * xp * xp) / (rx2 * yp * yp + ry2 * xp * xp)));
  // Of the two possible centres, the sign picks the one that matches the flag pair.
  if (fA == fS) k = -k;
  const double cxp = (yp * rx / ry) * k, cyp = -(xp * ry / rx) * k;
  const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2, cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2;
  auto E = [&](double th) {
    return pt(rx * std::cos(th) * cphi - ry * std::sin(th) * sphi + cx,
              rx * std::cos(th) * sphi + ry * std::sin(th) * cphi + cy);
  };
  // Rounding can carry a cosine just beyond -1..1; the clamp keeps the angle geometric.
  auto acos = [](double c) { return MatArcCos(std::clamp(c, -1.0, 1.0)); };
  const QRLList<double> origin = pt(0, 0);
  const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry;
  double den = QRLDistanceDbl(pt(ux, uy), origin) * QRLDistanceDbl(pt(1, 0), origin);
  if (den == 0) den = 1e-18;
  double th1 = acos(ux / den);
  // acos only yields 0..π, so the sign of th1 is chosen by which of E(±th1) lies nearer p.
  if (QRLDistanceDbl(E(-th1), p) < QRLDistanceDbl(E(th1), p)) th1 = -th1;
  if (th1 < 0) th1 = th1 + kTurn;
  const double vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
  den = QRLDistanceDbl(pt(ux, uy), origin) * QRLDistanceDbl(pt(vx, vy), origin);
  if (den == 0) den = 1e-18;
  double dth = acos((ux * vx + uy * vy) / den);
  // Scaled radii put the end points at opposite ends of a diameter, so the sweep is exactly kPi.
  if (lambda > 1) dth = kPi;
  if (dth < 0) dth = dth + kTurn;
  // The large-arc flag picks the longer of the two sweeps, the other flag its direction.
  if (!fA && dth > kPi) dth = kTurn - dth;
  if (fA && dth < kPi) dth = kTurn - dth;
  if (!fS) dth = -dth;
  if (PLTControlPointDisplay != 0) {
    double ix = 0, iy = 0;
    toImage(hdr, x1, y1, ix, iy);
    markSign(pixels, ix, iy, 4);
    toImage(hdr, x2, y2, ix, iy);
    markSign(pixels, ix, iy, 4);
  }
  // The arc is drawn as 1000 straight pen lines of equal angle step, each passed the flag true.
  QRLList<double> prev = E(th1);
  for (int i = 1; i <= 1000; ++i) {
    QRLList<double> cur = E(th1 + i * (dth / 1000));
    PLTPlotLine(pixels, store, prev, cur, zz, true);
    prev = std::move(cur);
  }
}
