// The projector's coordinate functions: set-up and per-point conversion.
#include "projection/QPSUBTRV.h"

#include <cmath>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "matlib/MATLIB.h"

namespace {

// π taken as 3.14159265358979, as the projector always converted.
constexpr double kRad = 0.017453292519943278;
// The partner of kRad, built from the same π, turns radians back into degrees; SUBTrvTransform
// uses it for every geographic output.
constexpr double kDeg = 57.29577951308238;

// The meridian arc (series 1) and the footpoint latitude with their
// per-ellipsoid coefficients formed once: the landed MatTransverseMercator and
// MatMeridianArc, term for term, so the results are theirs to the bit.
struct Prepared {
  // Start at -1 so that the first ensure() always prepares: no ellipsoid state compares equal, not
  // even the all-zero start state.
  double a = -1, e2 = -1;  // the ellipsoid the coefficients belong to
  // Meridian arc coefficients: A multiplies φ itself, and B..F are stored already divided by 2, 4,
  // 6, 8 and 10, so arc() is one sum of sines scaled by arcFactor = a(1 − e²).
  double A = 0, B2 = 0, C4 = 0, D6 = 0, E8 = 0, F10 = 0, arcFactor = 0;
  // Footpoint series: R is the rectifying radius and c2..c8 are the sine coefficients in n = (a −
  // b)/(a + b); R starts at 1 so footpoint() never divides by zero before the first prepare.
  double R = 1, c2 = 0, c4 = 0, c6 = 0, c8 = 0;

  // Both series are formed from a and e² alone; a and e2 keep the raw arguments for ensure() to
  // compare, while a non-positive a is replaced by 1E-13 in the arc factor, n and R.
  void prepare(double ea, double ee2) {
    a = ea;
    e2 = ee2;
    const double ag = ea > 0.0 ? ea : 1E-13;
    const double e4 = std::pow(ee2, 2), e6 = std::pow(ee2, 3), e8 = std::pow(ee2, 4), e10 = std::pow(ee2, 5);
    A = 1.0 + 3.0 / 4.0 * ee2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8;
    double B = 3.0 / 4.0 * ee2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8;
    double C = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8;
    double D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8;
    double E = 315.0 / 16384.0 * e8;
    // The tenth-order terms go onto the finished eighth-order sums, not inside them; this order of
    // additions is what keeps the rounding equal to MatMeridianArc's.
    A = A + 43659.0 / 65536.0 * e10;
    B = B + 72765.0 / 65536.0 * e10;
    C = C + 10395.0 / 16384.0 * e10;
    D = D + 31185.0 / 131072.0 * e10;
    E = E + 3465.0 / 65536.0 * e10;
    const double F = 693.0 / 131072.0 * e10;
    B2 = B / 2.0;
    C4 = C / 4.0;
    D6 = D / 6.0;
    E8 = E / 8.0;
    F10 = F / 10.0;
    arcFactor = ag * (1.0 - ee2);

    // b comes from MatEllipsoidMinorAxis and not from TRVEllipsoidB, so the footpoint agrees with
    // the arc series built from the same a and e².
    const double b = MatEllipsoidMinorAxis(ea, ee2);
    const double n = (ag - b) / (ag + b);
    const double n2 = std::pow(n, 2), n3 = std::pow(n, 3), n4 = std::pow(n, 4), n5 = std::pow(n, 5);
    // R = (a + b)/2 · (1 + n²/4 + n⁴/64); dividing an arc length by R gives the rectifying
    // latitude μ that footpoint() corrects.
    R = (1.0 + n2 / 4.0 + n4 / 64.0) * (ag + b) / 2.0;
    c2 = 3.0 / 2.0 * n - 27.0 / 32.0 * n3 + 269.0 / 512.0 * n5;
    c4 = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    c6 = 151.0 / 96.0 * n3 - 417.0 / 128.0 * n5;
    c8 = 1097.0 / 512.0 * n4;
  }
  // Re-forms both series only when TRVEllipsoidA or TRVEccentricity2 changed since the last
  // prepare. The test is exact, so loading the same ellipsoid again costs nothing.
  void ensure() {
    if (a != TRVEllipsoidA || e2 != TRVEccentricity2) prepare(TRVEllipsoidA, TRVEccentricity2);
  }
  // Meridian arc length from the equator to φ in radians. Infinite φ is held at ±1E12 so the sines
  // get a finite argument; a NaN passes through both tests unchanged.
  double arc(double phi) const {
    if (phi < -1E12) phi = -1E12;
    if (phi > 1E12) phi = 1E12;
    const double s = A * phi - B2 * std::sin(2.0 * phi) + C4 * std::sin(4.0 * phi) - D6 * std::sin(6.0 * phi) +
                     E8 * std::sin(8.0 * phi) - F10 * std::sin(10.0 * phi);
    return arcFactor * s;
  }
  // Latitude whose meridian arc equals m: μ = m/R plus the sine corrections; m = 0 gives 0.
  double footpoint(double m) const {
    const double mu = m / R;
    return mu + c2 * std::sin(2.0 * mu) + c4 * std::sin(4.0 * mu) + c6 * std::sin(6.0 * mu) + c8 * std::sin(8.0 * mu);
  }
};

// Shared by SUBTrvTmForward, SUBTrvTmInverse and InverseRow; loadEllipsoid refreshes it, and
// ensure() catches any other change of the ellipsoid fields.
Prepared g_prepared;

// Writes the whole Gauss-Krüger state in one place: e² and e'² come from a and b, and the
// coefficients are formed at once so the first conversion finds them current.
void loadEllipsoid(double a, double b, double k0, double zone, double easting, double northing) {
  TRVEllipsoidA = a;
  TRVEllipsoidB = b;
  TRVEccentricity2 = MatEllipsoidE2(a, b);
  TRVSecondEccentricity2 = MatEllipsoidE2Second(a, b);
  TRVScaleFactor = k0;
  TRVZoneWidth = zone;
  TRVFalseEasting = easting;
  TRVFalseNorthing = northing;
  g_prepared.prepare(TRVEllipsoidA, TRVEccentricity2);
}

}  // namespace

// The cylinder and sinusoid codes only get radii in map units; each ellipsoid code shares its
// parameters with its inverse (50/51, 60/61, …). Only code 80 uses k0 = 0.9996, the others use 1.
void SUBTrvInit(int32_t Code) {
  switch (Code) {
    case 10: case 11: case 30: case 31:
      // The radius is the earth radius times the unit factor, i.e. in the map units
      // SUBTrvTransform divides by.
      TRVSourceRadiusX = TRVSourceRadiusY = TRVSourceUnitFactor * GLBEarthRadius;
      TRVTargetRadiusX = TRVTargetRadiusY = TRVTargetUnitFactor * GLBEarthRadius;
      break;
    case 50: case 51: loadEllipsoid(6377397.155, 6356078.963, 1, 3, 500000, 0); break;
    case 60: case 61: loadEllipsoid(6378388.0, 6356911.946, 1, 3, 500000, 0); break;
    case 70: case 71: loadEllipsoid(6378245.0, 6356863.019, 1, 6, 500000, 0); break;
    case 80: case 81: loadEllipsoid(6378137.0, 6356752.3142, 0.9996, 6, 500000, 0); break;
    // Takes whatever the ellipsoid dialog stored; projectorRun refuses codes 90 and 91 while
    // TRVGeneralA is still 0.
    case 90: case 91:
      loadEllipsoid(TRVGeneralA, TRVGeneralB, TRVGeneralScaleFactor, TRVGeneralZoneWidth, TRVGeneralFalseEasting,
                    TRVGeneralFalseNorthing);
      break;
    default: break;
  }
}

// L is the longitude difference from the central meridian and Phi the latitude, both in radians. X
// takes the odd powers of L up to the seventh, Y the meridian arc plus the even powers up to the
// eighth. With L = 0 the result is X = 0, Y = arc(Phi); on the equator t = 0, so Y = 0 for any L.
void SUBTrvTmForward(double L, double Phi, double& X, double& Y) {
  g_prepared.ensure();
  const double a = TRVEllipsoidA, b = TRVEllipsoidB;
  const double c = std::cos(Phi), t = std::tan(Phi);
  // η² = e'²cos²φ, which also gives N = a²/(b√(1 + η²)), the radius of curvature in the prime
  // vertical.
  const double eta2 = TRVSecondEccentricity2 * (c * c);
  const double eta4 = eta2 * eta2;
  const double N = a * a / (b * std::sqrt(1.0 + eta2));
  const double G = g_prepared.arc(Phi);
  const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;
  const double l2 = L * L, l3 = l2 * L, l4 = l2 * l2, l5 = l4 * L, l6 = l4 * l2, l7 = l6 * L, l8 = l4 * l4;
  X = N * c * L + N / 6.0 * c3 * (1.0 - t2 + eta2) * l3 +
      N / 120.0 * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) * l5 +
      N / 5040.0 * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) * l7;
  Y = G + N / 2.0 * t * c2 * l2 + N / 24.0 * t * c4 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) * l4 +
      N / 720.0 * t * c6 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) * l6 +
      N / 40320.0 * t * c8 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) * l8;
}

namespace {

// Everything of the inverse series that depends on the northing alone: a run
// converts a whole row with one northing, so this is formed once per row. The
// terms keep the order of evaluation of the series, so the result is the same.
struct InverseRow {
  // The northing and ellipsoid the cached row was formed for; -1 makes the first call miss the
  // cache.
  double y = 0, a = -1, b = -1, e2 = -1, ep2 = -1;
  // pf is the footpoint latitude of the row, and Nc = N·cos(pf) divides the first longitude term.
  double pf = 0, Nc = 1;
  // Coefficients of x², x⁴, x⁶ and x⁸ in the latitude series.
  double p2 = 0, p4 = 0, p6 = 0, p8 = 0;
  // The numerator and denominator of each longitude term are kept apart, so SUBTrvTmInverse
  // divides in the same order the full series does.
  double l3 = 0, d3 = 1, l5 = 0, d5 = 1, l7 = 0, d7 = 1;

  void prepare(double Y) {
    y = Y;
    a = TRVEllipsoidA;
    b = TRVEllipsoidB;
    e2 = TRVEccentricity2;
    ep2 = TRVSecondEccentricity2;
    pf = g_prepared.footpoint(Y);
    const double c = std::cos(pf), t = std::tan(pf);
    const double eta2 = ep2 * (c * c);
    const double eta4 = eta2 * eta2;
    const double N = a * a / (b * std::sqrt(1.0 + eta2));
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double N2 = N * N, N3 = N2 * N, N4 = N2 * N2, N5 = N4 * N, N6 = N4 * N2, N7 = N6 * N, N8 = N4 * N4;
    p2 = t / (2.0 * N2) * (-1.0 - eta2);
    p4 = t / (24.0 * N4) * (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4);
    p6 = t / (720.0 * N6) * (-61.0 - 90.0 * t2 - 45.0 * t4 - 107.0 * eta2 + 162.0 * t2 * eta2 + 45.0 * t4 * eta2);
    p8 = t / (40320.0 * N8) * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6);
    Nc = N * c;
    l3 = -1.0 - 2.0 * t2 - eta2;
    d3 = 6.0 * N3 * c;
    l5 = 5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2;
    d5 = 120.0 * N5 * c;
    l7 = -61.0 - 662.0 * t2 - 1320.0 * t4 - 720.0 * t6;
    d7 = 5040.0 * N7 * c;
  }
  // A hit needs the exact same northing and the exact same four ellipsoid fields; any difference
  // rebuilds the row.
  bool current(double Y) const {
    return Y == y && a == TRVEllipsoidA && b == TRVEllipsoidB && e2 == TRVEccentricity2 &&
           ep2 == TRVSecondEccentricity2;
  }
};

// One cached row: the run converts a whole image row with a single northing, so only the first
// column of each row pays for prepare().
InverseRow g_row;

}  // namespace

// X is the distance across from the central meridian and Y the northing, both in metres before k0.
// Every term is a power of X on coefficients cached per northing, so X = 0 gives Phi =
// footpoint(Y) and Lambda = 0.
void SUBTrvTmInverse(double X, double Y, double& Lambda, double& Phi) {
  g_prepared.ensure();
  // ensure() has to come first: a changed ellipsoid must re-form the footpoint series before the
  // row cache calls footpoint() to rebuild itself.
  if (!g_row.current(Y)) g_row.prepare(Y);
  const InverseRow& r = g_row;
  const double x2 = X * X, x3 = x2 * X, x4 = x2 * x2, x5 = x4 * X, x6 = x4 * x2, x7 = x6 * X, x8 = x4 * x4;
  Phi = r.pf + r.p2 * x2 + r.p4 * x4 + r.p6 * x6 + r.p8 * x8;
  Lambda = X / r.Nc + r.l3 * x3 / r.d3 + r.l5 * x5 / r.d5 + r.l7 * x7 / r.d7;
}

void SUBTrvTransform(double X, double Y, double& Out1, double& Out2, int32_t Code) {
  switch (Code) {
    // Equidistant cylinder, plane to geographic: the offset from the target centre divided by the
    // radius in map units, times the scale number M in TRVParameter, gives radians. For example,
    // an offset of R/M gives 1 rad, about 57.3°.
    case 10: {
      const double lambda = (X - TRVTargetCentreX) / TRVTargetRadiusX * TRVParameter;
      const double phi = (Y - TRVTargetCentreY) / TRVTargetRadiusY * TRVParameter;
      Out1 = lambda * kDeg;
      Out2 = phi * kDeg;
      return;
    }
    // Exact inverse of case 10 toward the source plane: radians divided by M, times the source
    // radius, plus the source centre.
    case 11:
      Out1 = (X * kRad) / TRVParameter * TRVSourceRadiusX + TRVSourceCentreX;
      Out2 = (Y * kRad) / TRVParameter * TRVSourceRadiusY + TRVSourceCentreY;
      return;
    // Sinusoidal: the latitude is found as in case 10, and the longitude is the across offset
    // divided by cos φ, so it grows without limit toward the poles.
    case 30: {
      const double u = (X - TRVTargetCentreX) / TRVTargetRadiusX * TRVParameter;
      const double phi = (Y - TRVTargetCentreY) / TRVTargetRadiusY * TRVParameter;
      const double lambda = u / std::cos(phi);
      Out1 = lambda * kDeg;
      Out2 = phi * kDeg;
      return;
    }
    case 31: {
      const double lambda = X * kRad, phi = Y * kRad;
      const double u = std::cos(phi) * lambda;
      Out1 = u / TRVParameter * TRVSourceRadiusX + TRVSourceCentreX;
      Out2 = phi / TRVParameter * TRVSourceRadiusY + TRVSourceCentreY;
      return;
    }
    // Gauss-Krüger/UTM, plane to geographic: false easting and northing are removed, the result is
    // divided by the target unit factor and k0 to get series metres, and the central meridian λ0
    // from TRVParameter is added back. The longitude is wrapped once into ±180, e.g. λ0 = 9 and a
    // series longitude of 175° gives 184 → −176.
    case 50: case 60: case 70: case 80: case 90: {
      double p = (X - TRVFalseEasting) / TRVTargetUnitFactor;
      p = p / TRVScaleFactor;
      double q = (Y - TRVFalseNorthing) / TRVTargetUnitFactor;
      q = q / TRVScaleFactor;
      double lambda = 0, phi = 0;
      SUBTrvTmInverse(p, q, lambda, phi);
      double lon = lambda * kDeg + TRVParameter;
      if (lon < -180.0) lon += 360.0;
      if (lon > 180.0) lon -= 360.0;
      Out1 = lon;
      Out2 = phi * kDeg;
      return;
    }
    // Geographic to plane: the longitude relative to λ0 is wrapped once, e.g. X = −170 with λ0 =
    // 15 gives −185 → 175. The series result is then scaled by k0 and the source unit factor, and
    // false easting and northing are added.
    case 51: case 61: case 71: case 81: case 91: {
      double l = X - TRVParameter;
      if (l < -180.0) l += 360.0;
      if (l > 180.0) l -= 360.0;
      double gx = 0, gy = 0;
      SUBTrvTmForward(l * kRad, Y * kRad, gx, gy);
      Out1 = gx * TRVScaleFactor * TRVSourceUnitFactor + TRVFalseEasting;
      Out2 = gy * TRVScaleFactor * TRVSourceUnitFactor + TRVFalseNorthing;
      return;
    }
    default: return;
  }
}

// ---- projection names ------------------------------------------------------------------

namespace {

// Builds a new string in one left-to-right pass of non-overlapping matches; inserted text is never
// scanned again. For example, "___" with "__" → "_" gives "__".
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s.swap(out);
}

}  // namespace

// Traced for "Gauß-Krüger-Bessel (invers)": lower case gives "gauß-krüger-bessel (invers)", the
// punctuation step gives "gauß_krüger_bessel__invers_", spelling out gives
// "gauss_krueger_bessel__invers_", collapsing gives "gauss_krueger_bessel_invers_", and trimming
// the edges leaves "gauss_krueger_bessel_invers".
std::string TRVProjectionKey(const std::string& Name) {
  // Lower case, the capital umlauts included, before they are spelled out.
  std::string s;
  s.reserve(Name.size());
  for (size_t i = 0; i < Name.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(Name[i]);
    // A UTF-8 pair with lead byte 0xC3 is copied as a pair. A second byte in the capital range (Ä,
    // Ö, Ü among them) is moved up by 0x20 to its small form, except 0x97; ß lies outside that
    // range and is kept.
    if (ch == 0xC3 && i + 1 < Name.size()) {
      const unsigned char n = static_cast<unsigned char>(Name[i + 1]);
      s += static_cast<char>(ch);
      s += static_cast<char>(n >= 0x80 && n <= 0x9E && n != 0x97 ? n + 0x20 : n);
      ++i;
      continue;
    }
    s += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : static_cast<char>(ch);
  }
  // Space, comma, full stop, hyphen, colon, semicolon and both kinds of brackets all become '_'.
  for (char& ch : s)
    if (std::string_view(" ,.-:;()[]").find(ch) != std::string_view::npos) ch = '_';
  replaceAll(s, "ä", "ae");
  replaceAll(s, "ö", "oe");
  replaceAll(s, "ü", "ue");
  replaceAll(s, "ß", "ss");
  // Runs are collapsed from length 8 down to 2, so a double underscore from "- " or " (" ends as
  // one.
  for (int run = 8; run >= 2; --run) replaceAll(s, std::string(static_cast<size_t>(run), '_'), "_");
  // A name made only of separators, or an empty one, gives the empty key, which matches no table
  // entry.
  const size_t first = s.find_first_not_of('_');
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of('_');
  return s.substr(first, last - first + 1);
}

// An exact key comparison against the fourteen entries, so spellings that differ only in case,
// punctuation or umlaut form find the same code; anything else gives 9999.
int32_t TRVProjectionCode(const std::string& Name) {
  static const struct {
    const char* key;
    int32_t code;
  } kTable[] = {
      {"abstandstreuer_zylinderentwurf", 10},
      {"abstandstreuer_zylinderentwurf_invers", 11},
      {"mercator_sanson", 30},
      {"mercator_sanson_invers", 31},
      {"gauss_krueger_bessel", 50},
      {"gauss_krueger_bessel_invers", 51},
      {"gauss_krueger_hayford", 60},
      {"gauss_krueger_hayford_invers", 61},
      {"gauss_krueger_krassowski", 70},
      {"gauss_krueger_krassowski_invers", 71},
      {"wgs84_utm", 80},
      {"wgs84_utm_invers", 81},
      {"allgemeine_gauss_krueger_projektion", 90},
      {"allgemeine_gauss_krueger_projektion_invers", 91},
  };
  const std::string key = TRVProjectionKey(Name);
  for (const auto& e : kTable)
    if (key == e.key) return e.code;
  return 9999;
}
