// MATLIB: vector and plane geometry, arc sine and arc cosine, ellipsoid
// quantities and the meridian arc.
//
// The constants are the program's own (2 pi = 6.28318530717958, pi / 2 =
// 1.570796326794895), not the full-precision values: results must agree with
// the program's to the last bit.
#include <cmath>

#include "matlib/MATLIB.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;
constexpr double kHalfPi = 1.570796326794895;
constexpr double kMissing = -1E99;

// Converts through the program's 2 pi: 180 degrees gives 3.14159265358979.
double toRadians(double degrees) { return degrees / 360.0 * kTwoPi; }

}  // namespace

// ---- vector and plane geometry ---------------------------------------------------

void MatDot3(double x1, double y1, double z1, double x2, double y2, double z2, double& s) {
  s = x1 * x2 + y1 * y2 + z1 * z2;
}

void MatCross3(double x1, double y1, double z1, double x2, double y2, double z2, double& cx, double& cy,
               double& cz) {
  cx = y1 * z2 - z1 * y2;
  cy = z1 * x2 - x1 * z2;
  cz = x1 * y2 - y1 * x2;
}

// atan gives -90..90 degrees; dy < 0 adds a half turn, and a still negative angle adds a full
// turn: Q = P + (1, -1) gives -45 + 180 = 135. dy = 0 becomes 1E-24, so Q = P + (-1, 0) gives 270
// and Q = P gives 0.
void MatBearing(MATPoint& P, const MATPoint& Q) {
  const double dx = Q[1] - P[1];
  double dy = Q[2] - P[2];
  if (dy == 0.0) dy = 1E-24;
  double t = std::atan(dx / dy);
  if (dy < 0.0) t = t + kTwoPi / 2.0;
  if (t < 0.0) t = t + kTwoPi;
  P[0] = t / kTwoPi * 360.0;
}

// A second point one unit along the bearing (sin for x, cos for y) fixes the line, then Q[2] is
// interpolated in x: bearing 45 at the origin with Q[1] = 2 gives Q[2] = 2. At bearing 0, u is 0
// and becomes 1E-12.
void MatLineIntersect(const MATPoint& P, MATPoint& Q) {
  const double a = toRadians(P[0]);
  const double x2 = std::sin(a) + P[1];
  const double y2 = std::cos(a) + P[2];
  double u = P[1] - x2;
  if (u == 0.0) u = 1E-12;
  const double v = (P[1] - Q[1]) / u;
  Q[2] = P[2] - (P[2] - y2) * v;
}

void MatLineIntersect2(const MATPoint& P, MATPoint& Q) {
  const double a = toRadians(P[0]);
  const double x2 = std::sin(a) + P[1];
  const double y2 = std::cos(a) + P[2];
  double u = P[2] - y2;
  if (u == 0.0) u = 1E-12;
  const double v = (P[2] - Q[2]) / u;
  Q[1] = P[1] - (P[1] - x2) * v;
}

bool MatScaleCheck(const MATPoint& P, const MATPoint& Q) {
  // The tolerance is the larger of 1E-7 and the largest |coordinate| / 1E9, so coordinates near
  // 5E6 give 5E-3. The points coincide when both differences are below it.
  double tol = 1E-7;
  for (double c : {P[1], P[2], Q[1], Q[2]}) {
    const double t = std::fabs(c) / 1E9;
    if (t > tol) tol = t;
  }
  return !(std::fabs(P[1] - Q[1]) >= tol || std::fabs(P[2] - Q[2]) >= tol);
}

void MatDirectionVector(const MATPoint& P, double d, MATPoint& R) {
  const double c = toRadians(P[0]) + kTwoPi / 4.0;
  // Copied first because R may be P. R = P - d (sin c, cos c): bearing 0 at the origin with d = 1
  // gives about (-1, 0).
  const double p0 = P[0], p1 = P[1], p2 = P[2];  // R may be P itself
  R[1] = (p1 - (std::sin(c) + p1)) * d + p1;
  R[2] = (p2 - (std::cos(c) + p2)) * d + p2;
  R[0] = p0;
}

void MatNetConstruct(const MATPoint& L, const MATPoint& A, const MATPoint& B, MATPoint& S, MATPoint& T) {
  // All four outputs start missing, so a line that misses the rectangle leaves -1E99; S[0] and
  // T[0] are never written.
  S[1] = S[2] = T[1] = T[2] = kMissing;
  const double cx = (A[1] + B[1]) / 2.0;
  const double cy = (B[2] + A[2]) / 2.0;
  // Half-widths are widened by 1E-9 relative so intersections on an edge count as inside despite
  // rounding: A = (0, 0), B = (10, 4) give centre (5, 2) and tx = 5.000000005.
  const double tx = std::fabs(cx - A[1]) * 1.000000001;
  const double ty = std::fabs(cy - A[2]) * 1.000000001;
  auto inside = [&](const MATPoint& p) { return std::fabs(p[1] - cx) <= tx && std::fabs(p[2] - cy) <= ty; };

  // p1 and p3 take their y on the lines x = A[1] and x = B[1]; p2 and p4 take their x on y = A[2]
  // and y = B[2].
  MATPoint p1{0.0, A[1], 0.0}, p2{0.0, 0.0, A[2]}, p3{0.0, B[1], 0.0}, p4{0.0, 0.0, B[2]};
  MatLineIntersect(L, p1);
  MatLineIntersect2(L, p2);
  MatLineIntersect(L, p3);
  MatLineIntersect2(L, p4);
  const bool in1 = inside(p1), in2 = inside(p2), in3 = inside(p3), in4 = inside(p4);

  const MATPoint* first = nullptr;
  const MATPoint* second = nullptr;
  if (in1) {
    first = &p1;
    // p1 and p2 both lie on corner A when the line passes through it; p2 is then skipped so that
    // corner is not taken twice.
    if (in2 && !MatScaleCheck(p1, p2)) second = &p2;
    else if (in3) second = &p3;
    else if (in4) second = &p4;
  } else if (in2) {
    first = &p2;
    if (in3) second = &p3;
    else if (in4) second = &p4;
  } else if (in3 && in4) {
    first = &p3;
    second = &p4;
  }
  if (first && second) {
    S[1] = (*first)[1];
    S[2] = (*first)[2];
    T[1] = (*second)[1];
    T[2] = (*second)[2];
  }
}

// Longitude turns from +x toward +y and latitude from the equator; lon = 90, lat = 0 gives about
// (0, r, 0).
void MatSphereToCartesian(double lon, double lat, double& x, double& y, double& z, double r) {
  const double lo = toRadians(lon);
  const double la = toRadians(lat);
  x = std::cos(la) * std::cos(lo) * r;
  y = std::cos(la) * std::sin(lo) * r;
  z = std::sin(la) * r;
}

namespace {

// Coefficients of the arc sine's Taylor series: A(k) / B(k) belongs to x^E(k).
struct ArcSinTables {
  double A[151], B[151], E[151];
  // Index 0 is unused. Each step multiplies in the next odd and even factors: k = 3 gives 3 / 40
  // x^5 and k = 4 gives 15 / 336 x^7, the series x + x^3 / 6 + ...
  ArcSinTables() {
    A[1] = 1; B[1] = 1; E[1] = 1;
    A[2] = 1; B[2] = 6; E[2] = 3;
    for (int k = 3; k <= 150; ++k) {
      A[k] = (2.0 * k - 3) * A[k - 1];
      B[k] = B[k - 1] / (2.0 * k - 3) * (2.0 * k - 1) * (2.0 * k - 2);
      E[k] = E[k - 1] + 2;
    }
  }
};

const ArcSinTables& arcSinTables() {
  static const ArcSinTables tables;
  return tables;
}

// Steps v from start by step while |v| <= 1.571 and returns the last v before
// the distance |sin v - x| grows.
double arcSinSearch(double x, double start, double step) {
  double prevDist = 1000000.0;
  double prevV = start;
  // From ±1.429 in steps of 0.0001, at most about 1420 points are tried before |v| passes 1.571;
  // the result is only as fine as the step.
  for (double v = start; std::fabs(v) <= 1.571; v += step) {
    const double dist = std::fabs(std::sin(v) - x);
    if (dist > prevDist) return prevV;
    prevDist = dist;
    prevV = v;
  }
  return prevV;
}

}  // namespace

double MatArcSin(double x, int32_t* status) {
  const ArcSinTables& t = arcSinTables();
  int32_t st = 0;
  double result;
  // Terms are summed until one has magnitude at most 1E-36 or 150 are used; st counts them, so x =
  // 0 stops after term 1 with result 0.
  if (std::fabs(x) <= 0.99) {
    result = 0.0;
    for (int k = 1; k <= 150; ++k) {
      const double term = std::pow(x, t.E[k]) * t.A[k] / t.B[k];
      result += term;
      st = k;
      if (std::fabs(term) <= 1E-36) break;
    }
  } else if (x >= 0.999999 && x <= 1.0) {
    result = kHalfPi;
    st = -1;
  } else if (x <= -0.999999 && x >= -1.0) {
    result = -kHalfPi;
    st = -2;
  } else if (x > 0.99 && x < 0.999999) {
    result = arcSinSearch(x, 1.429, 0.0001);
    st = -3;
  } else if (x < -0.99 && x > -0.999999) {
    result = arcSinSearch(x, -1.429, -0.0001);
    st = -4;
  } else {
    result = -9999.0;
    st = -9;
  }
  if (status) *status = st;
  return result;
}

double MatArcCos(double x) {
  if (std::fabs(x) > 1.0) return -9999.0;
  return kHalfPi - MatArcSin(x);
}

// ---- ellipsoid -----------------------------------------------------------------------

namespace {

double axisGuard(double v) { return v > 0.0 ? v : 1E-13; }

}  // namespace

// e2 = 1 - b^2 / a^2: a = 2, b = 1 gives 0.75; clamping b to a keeps it at or above 0.
double MatEllipsoidE2(double a, double b) {
  a = axisGuard(a);
  b = axisGuard(b);
  if (b > a) b = a;
  return 1.0 - std::pow(b, 2) / std::pow(a, 2);
}

double MatEllipsoidE2Second(double a, double b) {
  a = axisGuard(a);
  b = axisGuard(b);
  if (b > a) b = a;
  return std::pow(a, 2) / std::pow(b, 2) - 1.0;
}

double MatEllipsoidFlattening(double a, double b) {
  a = axisGuard(a);
  b = axisGuard(b);
  if (b > a) b = a;
  return (a - b) / a;
}

double MatEllipsoidMinorAxis(double a, double e2) {
  a = axisGuard(a);
  // The clamp keeps 1 - e2 in (0, 1]: a = 2, e2 = 0.75 gives sqrt(4 * 0.25) = 1.
  if (e2 >= 1.0) e2 = 0.999999999999;
  if (e2 < 0.0) e2 = 0.0;
  return std::sqrt(std::pow(a, 2) * (1.0 - e2));
}

double MatTransverseMercator(double a, double e2, double phi, int32_t& series) {
  a = axisGuard(a);
  if (phi < -1E12) phi = -1E12;
  if (phi > 1E12) phi = 1E12;
  if (series < 1 || series > 5) series = 5;

  // Series 1 and 2 expand in e2, with series 1 adding the e2^5 terms and the sin 10 phi term;
  // series 3 to 5 expand in n below. At phi = 0 every sine vanishes, so every series gives 0.
  if (series == 1 || series == 2) {
    const double e4 = std::pow(e2, 2), e6 = std::pow(e2, 3), e8 = std::pow(e2, 4), e10 = std::pow(e2, 5);
    const bool full = series == 1;
    double A = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8;
    double B = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8;
    double C = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8;
    double D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8;
    double E = 315.0 / 16384.0 * e8;
    if (full) {
      A = A + 43659.0 / 65536.0 * e10;
      B = B + 72765.0 / 65536.0 * e10;
      C = C + 10395.0 / 16384.0 * e10;
      D = D + 31185.0 / 131072.0 * e10;
      E = E + 3465.0 / 65536.0 * e10;
    }
    double s = A * phi - B / 2.0 * std::sin(2.0 * phi) + C / 4.0 * std::sin(4.0 * phi) -
               D / 6.0 * std::sin(6.0 * phi) + E / 8.0 * std::sin(8.0 * phi);
    if (full) {
      const double F = 693.0 / 131072.0 * e10;
      s = s - F / 10.0 * std::sin(10.0 * phi);
    }
    return a * (1.0 - e2) * s;
  }

  // b comes from the clamped e2, and n = (a - b) / (a + b): a = 2, b = 1 gives n = 1/3.
  const double b = MatEllipsoidMinorAxis(a, e2);
  const double n = (a - b) / (a + b);
  const double n2 = std::pow(n, 2), n3 = std::pow(n, 3), n4 = std::pow(n, 4), n5 = std::pow(n, 5);
  if (series == 3) {
    return (a + b) / 2.0 * (1.0 + n2 / 4.0 + n4 / 64.0) *
           (phi + (-3.0 / 2.0 * n + 9.0 / 16.0 * n3 - 3.0 / 32.0 * n5) * std::sin(2.0 * phi) +
            (15.0 / 16.0 * n2 - 15.0 / 32.0 * n4) * std::sin(4.0 * phi) +
            (-35.0 / 48.0 * n3 + 105.0 / 256.0 * n5) * std::sin(6.0 * phi) +
            315.0 / 512.0 * n4 * std::sin(8.0 * phi));
  }
  double s = (1.0 + 9.0 / 4.0 * n2 + 225.0 / 64.0 * n4) * phi -
             (3.0 / 2.0 * n + 45.0 / 16.0 * n3 + 525.0 / 128.0 * n5) * std::sin(2.0 * phi) +
             (15.0 / 16.0 * n2 + 105.0 / 64.0 * n4) * std::sin(4.0 * phi) -
             (35.0 / 48.0 * n3 + 315.0 / 256.0 * n5) * std::sin(6.0 * phi);
  if (series == 5) s = s + 315.0 / 512.0 * n4 * std::sin(8.0 * phi);
  return a * std::pow(1.0 - n, 2) * (1.0 + n) * s;
}

double MatMeridianArc(double a, double e2, double m) {
  // The inverse of the n series: mu = m / R, corrected by the sine terms to the latitude; m = 0
  // gives 0.
  const double b = MatEllipsoidMinorAxis(a, e2);
  a = axisGuard(a);
  const double n = (a - b) / (a + b);
  const double n2 = std::pow(n, 2), n3 = std::pow(n, 3), n4 = std::pow(n, 4), n5 = std::pow(n, 5);
  const double R = (1.0 + n2 / 4.0 + n4 / 64.0) * (a + b) / 2.0;
  const double mu = m / R;
  return mu + (3.0 / 2.0 * n - 27.0 / 32.0 * n3 + 269.0 / 512.0 * n5) * std::sin(2.0 * mu) +
         (21.0 / 16.0 * n2 - 55.0 / 32.0 * n4) * std::sin(4.0 * mu) +
         (151.0 / 96.0 * n3 - 417.0 / 128.0 * n5) * std::sin(6.0 * mu) + 1097.0 / 512.0 * n4 * std::sin(8.0 * mu);
}
