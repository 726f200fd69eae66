// Plane geometry, arc sine/cosine, ellipsoid quantities and the meridian arc.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "matlib/MATLIB.h"
#include "matlib_test_util.h"
#include "tests/judge.h"

namespace {

constexpr double kMissing = -1E99;

// MatDot3 writes (1,2,3)·(4,-5,6) = 4 - 10 + 18 = 12 into s, and MatCross3 writes its three
// components into cx, cy, cz. For (1,2,3)×(4,5,6) that is (2·6-3·5, 3·4-1·6, 1·5-2·4) = (-3, 6,
// -3).
TEST(MatGeo, DotAndCross) {
  double s = 0, cx = 0, cy = 0, cz = 0;
  MatDot3(1, 2, 3, 4, -5, 6, s);
  EXPECT_EQ(s, 12);
  MatCross3(1, 0, 0, 0, 1, 0, cx, cy, cz);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(cz, 1);
  MatCross3(1, 2, 3, 4, 5, 6, cx, cy, cz);
  EXPECT_EQ(cx, -3);
  EXPECT_EQ(cy, 6);
  EXPECT_EQ(cz, -3);
}

// Index 1 of a MATPoint is x, index 2 is y, and MatBearing writes the bearing from p to q into
// p[0], overwriting the -5. The table shows the bearing runs clockwise from +y: (1,0) gives 90 and
// (0,-1) gives 180. Coincident points give 0, and every result stays in [0, 360).
TEST(MatGeo, Bearing) {
  struct Case {
    double qx, qy, bearing;
  };
  for (const Case& c : {Case{1, 0, 90}, Case{0, -1, 180}, Case{-1, 0, 270}, Case{0, 0, 0}, Case{0, 1, 0},
                        Case{1, 1, 45}, Case{-1, -1, 225}, Case{-1, 1, 315}}) {
    MATPoint p{-5, 0, 0}, q{0, c.qx, c.qy};
    MatBearing(p, q);
    EXPECT_NEAR(p[0], c.bearing, 1e-9) << c.qx << "," << c.qy;
    EXPECT_GE(p[0], 0);
    EXPECT_LT(p[0], 360);
  }
}

// The line is taken from p as bearing p[0] through (p[1], p[2]). MatLineIntersect fills q[2] from
// the given q[1], so x = 4 yields y = 4. MatLineIntersect2 fills q[1] from the given q[2].
TEST(MatGeo, LineIntersections) {
  // Bearing 45 through (1, 1): y = x.
  MATPoint p{45, 1, 1}, q{0, 4, 0};
  MatLineIntersect(p, q);
  EXPECT_NEAR(q[2], 4, 1e-12);
  q = {0, 0, -3};
  MatLineIntersect2(p, q);
  EXPECT_NEAR(q[1], -3, 1e-12);
  // A line parallel to the y axis: the zero difference becomes 1E-12, a huge
  // finite result and no error.
  p = {0, 2, 0};
  q = {0, 5, 0};
  MatLineIntersect(p, q);
  EXPECT_TRUE(std::isfinite(q[2]));
  EXPECT_GT(std::fabs(q[2]), 1E11);
}

// MatScaleCheck tells whether two points count as the same. The cases bracket its threshold: near
// (1000, 2000) a shift of 5E-7 is the same and 3E-6 is not; at the origin 0.5E-7 is the same and
// 2E-7 is not.
TEST(MatGeo, ScaleCheck) {
  struct Case {
    double px, py, qx, qy;
    bool same;
  };
  for (const Case& c : {Case{1000, 2000, 1000.0000005, 2000, true}, Case{0, 0, 0, 2E-7, false},
                        Case{0, 0, 0, 0.5E-7, true}, Case{1000, 2000, 1000.000003, 2000, false},
                        Case{5, 5, 5, 5, true}}) {
    for (double s : {1.0, -1.0}) {  // mirror images answer alike
      MATPoint p{0, s * c.px, s * c.py}, q{0, s * c.qx, s * c.qy};
      EXPECT_EQ(MatScaleCheck(p, q), c.same) << c.px << "," << c.py << " / " << c.qx << "," << c.qy << " x" << s;
    }
  }
}

// MatDirectionVector keeps the bearing in r[0] and moves the point by the given distance at right
// angles to it. From (3,4), bearing 90 with distance 2 lands on (3,6), and bearing 0 lands on
// (1,4).
TEST(MatGeo, DirectionVectorIsSquareToTheBearing) {
  MATPoint r{};
  MatDirectionVector(MATPoint{90, 3, 4}, 2, r);  // east -> bearing 0 (north)
  EXPECT_EQ(r[0], 90);
  EXPECT_NEAR(r[1], 3, 1e-12);
  EXPECT_NEAR(r[2], 6, 1e-12);
  MATPoint p{0, 3, 4};  // north -> bearing -90 (west), in place
  // Passing p as both input and output checks that the result is right when the two arguments
  // alias.
  MatDirectionVector(p, 2, p);
  EXPECT_NEAR(p[1], 1, 1e-12);
  EXPECT_NEAR(p[2], 4, 1e-12);
}

// MatNetConstruct clips the line (bearing, point) against the axis-parallel rectangle with corners
// a and b, writing the entry point to s and the exit point to t. Both start at (7,1,1), so a value
// that is never written shows up.
TEST(MatGeo, NetConstruct) {
  const MATPoint a{0, 0, 0}, b{0, 10, 10};
  struct Case {
    const char* what;
    MATPoint line;
    double sx, sy, tx, ty;
  };
  const Case cases[] = {
      {"horizontal y = 5", {90, 3, 5}, 0, 5, 10, 5},
      {"vertical x = 4", {0.0000001, 4, 3}, 4, 0, 4, 10},
      {"diagonal through corner A", {45, 0, 0}, 0, 0, 10, 10},
      {"enters left, leaves top", {45, 0, 5}, 0, 5, 5, 10},
      {"misses", {45, 20, 0}, kMissing, kMissing, kMissing, kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MATPoint s{7, 1, 1}, t{7, 1, 1};
    MatNetConstruct(c.line, a, b, s, t);
    // For the missing line the tolerance is 0, so both points must carry exactly the kMissing
    // value.
    const double tol = c.sx == kMissing ? 0 : 1e-6;
    EXPECT_NEAR(s[1], c.sx, tol);
    EXPECT_NEAR(s[2], c.sy, tol);
    EXPECT_NEAR(t[1], c.tx, tol);
    EXPECT_NEAR(t[2], c.ty, tol);
  }
}

// A first angle of 90 turns the radius-2 point onto +y, and a second angle of -90 puts the
// radius-3 point at z = -3.
TEST(MatGeo, SphereToCartesian) {
  double x, y, z;
  MatSphereToCartesian(90, 0, x, y, z, 2);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
  MatSphereToCartesian(0, -90, x, y, z, 3);
  EXPECT_NEAR(z, -3, 1e-12);
}

// The status output names the branch taken: 1 for zero, 56 for the series at 0.5, -1 and -2 for
// values at or near ±1 that snap to ±pi/2 with a 15-digit pi, and -9 with the result -9999 for |x|
// > 1. MatArcCos gives the same -9999 outside [-1, 1].
TEST(MatGeo, ArcSinRanges) {
  int32_t st = 0;
  EXPECT_EQ(MatArcSin(0, &st), 0);
  EXPECT_EQ(st, 1);
  EXPECT_NEAR(MatArcSin(0.5, &st), 0.5235987755982989, 1e-15);
  EXPECT_EQ(st, 56);
  EXPECT_EQ(MatArcSin(0.9999995, &st), 3.14159265358979 / 2);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(MatArcSin(-1, &st), -3.14159265358979 / 2);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(MatArcSin(1.0000001, &st), -9999);
  EXPECT_EQ(st, -9);
  EXPECT_EQ(MatArcSin(-2), -9999);
  EXPECT_EQ(MatArcCos(-1.5), -9999);
  EXPECT_EQ(MatArcCos(1), 0);

  // The search ranges land on the 0.0001 grid next to the true value.
  for (double x : {0.995, -0.995, 0.9905, -0.9999}) {
    SCOPED_TRACE(x);
    const double r = MatArcSin(x, &st);
    EXPECT_EQ(st, x > 0 ? -3 : -4);
    EXPECT_NEAR(r * 10000, std::nearbyint(r * 10000), 1e-6);
    EXPECT_LE(std::fabs(r - std::asin(x)), 0.0001);
  }
}

TEST(MatGeo, ArcSinAgreesWithPython) {
  QUOREL_NEED_JUDGES(.tools = {"python3"});
  std::vector<double> xs;
  // The points run -0.99, -0.96, ..., 0.99 in steps of 0.03, and exact() writes each one so that
  // Python parses the identical double.
  for (int i = -99; i <= 99; i += 3) xs.push_back(i / 100.0);
  std::string prog = "import math\nfor x in [";
  for (double x : xs) prog += matlib_test::exact(x) + ",";
  prog += "]: print(repr(math.asin(x)), repr(math.acos(x)))\n";
  const judge::Verdict v = judge::python(prog);
  ASSERT_TRUE(v.answered());
  const auto want = matlib_test::lines(v.out);
  ASSERT_EQ(want.size(), xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    std::istringstream in(want[i]);
    double as, ac;
    in >> as >> ac;
    // The series is truncated at 150 terms: exact to rounding up to |x| = 0.9,
    // about 2.7E-4 short at 0.99.
    const double tol = std::fabs(xs[i]) <= 0.9 ? 1e-14 : 3e-4;
    EXPECT_NEAR(MatArcSin(xs[i]), as, tol) << xs[i];
    EXPECT_NEAR(MatArcCos(xs[i]), ac, tol + 1e-14) << xs[i];
  }
}

// These are the WGS84 semi-major axis in metres and its first eccentricity squared; k45 is pi/4,
// that is, 45 degrees in radians.
constexpr double kA = 6378137;
constexpr double kE2 = 0.00669437999014;
constexpr double k45 = 0.7853981633974483;

// MatTransverseMercator returns the meridian arc length from the equator to latitude phi, using
// one of the series 1 to 5 picked by the reference argument. Each series gives 4984944.378 m at 45
// degrees and 0 at the equator. Any other selector is replaced by 5 in place and gives exactly the
// result of series 5.
TEST(MatEllipsoid, MeridianArcSeries) {
  for (int32_t s = 1; s <= 5; ++s) {
    int32_t series = s;
    EXPECT_NEAR(MatTransverseMercator(kA, kE2, k45, series), 4984944.378, 1e-3) << "series " << s;
    EXPECT_EQ(series, s);
    EXPECT_EQ(MatTransverseMercator(kA, kE2, 0, series), 0) << "series " << s;
  }
  int32_t five = 5;
  const double s5 = MatTransverseMercator(kA, kE2, 0.3, five);
  for (int32_t bad : {0, 6, 7, -3}) {
    int32_t series = bad;
    EXPECT_EQ(MatTransverseMercator(kA, kE2, 0.3, series), s5);
    EXPECT_EQ(series, 5);
  }
}

TEST(MatEllipsoid, MeridianArcAgreesWithGeographiclib) {
  QUOREL_NEED_JUDGES(.python = {"geographiclib"});
  const std::vector<double> lats = {10, 30, 45, 60, 80};
  // geographiclib takes a flattening, so f = 1 - sqrt(1 - e²) is derived from the eccentricity;
  // s12 along longitude 0 is then the meridian arc.
  std::string prog =
      "from geographiclib.geodesic import Geodesic\nimport math\n"
      "a = 6378137.0\nf = 1 - math.sqrt(1 - 0.00669437999014)\ng = Geodesic(a, f)\n"
      "for lat in [";
  for (double l : lats) prog += matlib_test::exact(l) + ",";
  prog += "]: print(repr(g.Inverse(0, 0, lat, 0)['s12']))\n";
  const judge::Verdict v = judge::python(prog);
  ASSERT_TRUE(v.answered());
  const auto want = matlib_test::lines(v.out);
  ASSERT_EQ(want.size(), lats.size());
  for (size_t i = 0; i < lats.size(); ++i) {
    const double ref = std::stod(want[i]);
    const double phi = lats[i] * M_PI / 180;
    for (int32_t s = 1; s <= 5; ++s) {
      int32_t series = s;
      EXPECT_NEAR(MatTransverseMercator(kA, kE2, phi, series), ref, 1e-3) << lats[i] << " series " << s;
    }
  }
}

// MatMeridianArc maps an arc length back to a latitude. Fed the series-1 arc, it must return the
// starting latitude to 1e-11 degrees, south latitudes included.
TEST(MatEllipsoid, FootpointInvertsSeries1) {
  for (double deg : {-70.0, -12.5, 0.0, 1.0, 33.3, 45.0, 60.0, 84.0}) {
    const double phi = deg * M_PI / 180;
    int32_t one = 1;
    const double m = MatTransverseMercator(kA, kE2, phi, one);
    EXPECT_NEAR(MatMeridianArc(kA, kE2, m) * 180 / M_PI, deg, 1e-11) << deg;
  }
}

TEST(MatEllipsoid, QuantitiesAndGuards) {
  // An e² of 1 or more is clamped to 0.999999999999, so b = a·sqrt(1E-12) ≈ 6.378 m.
  EXPECT_EQ(MatEllipsoidMinorAxis(6378137, 1.5), std::sqrt(std::pow(6378137.0, 2) * (1 - 0.999999999999)));
  EXPECT_NEAR(MatEllipsoidMinorAxis(6378137, 1.5), 6.378, 1e-3);
  // A non-positive a is replaced by 1E-13, and a negative e² leaves b equal to a.
  EXPECT_EQ(MatEllipsoidMinorAxis(-1, 0.5), std::sqrt(std::pow(1E-13, 2) * 0.5));
  EXPECT_EQ(MatEllipsoidMinorAxis(10, -0.5), 10);
  EXPECT_NEAR(MatEllipsoidMinorAxis(kA, kE2), 6356752.314, 1e-3);
  // E2 with b = 0 gives 1. A b of a or more makes E2, E2Second and Flattening all 0.
  EXPECT_NEAR(MatEllipsoidE2(6378137, 0), 1, 1e-15);
  EXPECT_EQ(MatEllipsoidE2(5, 7), 0);
  EXPECT_EQ(MatEllipsoidE2Second(5, 5), 0);
  EXPECT_EQ(MatEllipsoidFlattening(5, 7), 0);
  const double b = MatEllipsoidMinorAxis(kA, kE2);
  EXPECT_NEAR(MatEllipsoidE2(kA, b), kE2, 1e-15);
  EXPECT_NEAR(MatEllipsoidE2Second(kA, b), kE2 / (1 - kE2), 1e-15);
  EXPECT_NEAR(1 / MatEllipsoidFlattening(kA, b), 298.257223563, 1e-6);
}

}  // namespace
