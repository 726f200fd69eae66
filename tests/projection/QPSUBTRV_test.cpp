// The built-in projector: coordinate functions, projection keys, the run and
// the general ellipsoid dialog. PROJ judges the conversions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <sstream>

#include "matlib/MATLIB.h"
#include "platform/locale.h"
#include "projection/QPSUBTRV.h"
#include "rtt_fixture.h"
#include "tests/judge.h"

namespace {

using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

// The fixture zeroes every TRV global before each test, so no ellipsoid, centre or factor set by
// an earlier test can leak into a later one.
class TrvTest : public RttTest {
 protected:
  void SetUp() override {
    RttTest::SetUp();
    resetState();
  }
  static void resetState() {
    for (double* f : {&TRVParameter, &TRVSourceUnitFactor, &TRVTargetUnitFactor, &TRVSourceCentreX,
                      &TRVSourceCentreY, &TRVTargetCentreX, &TRVTargetCentreY, &TRVSourceRadiusX, &TRVSourceRadiusY,
                      &TRVTargetRadiusX, &TRVTargetRadiusY, &TRVEllipsoidA, &TRVEllipsoidB, &TRVEccentricity2,
                      &TRVSecondEccentricity2, &TRVScaleFactor, &TRVZoneWidth, &TRVFalseEasting, &TRVFalseNorthing,
                      &TRVGeneralA, &TRVGeneralB, &TRVGeneralScaleFactor, &TRVGeneralZoneWidth,
                      &TRVGeneralFalseEasting, &TRVGeneralFalseNorthing})
      *f = 0;
  }
  // Unit factor 1 both ways, λ0 or M as given, set up for the code.
  static void setUp(int32_t code, double parameter) {
    // Both unit factors are set to 1 before SUBTrvInit so that the radii and constants it loads
    // are in plain metres.
    TRVSourceUnitFactor = TRVTargetUnitFactor = 1;
    TRVParameter = parameter;
    SUBTrvInit(code);
  }
  // SUBTrvTransform writes its results into a and b. The code selects the direction: odd codes go
  // from longitude and latitude to x and y, and even codes go back.
  static std::pair<double, double> convert(int32_t code, double x, double y) {
    double a = 0, b = 0;
    SUBTrvTransform(x, y, a, b, code);
    return {a, b};
  }
  // The output lines of a PROJ tool fed with the given lines.
  std::vector<std::pair<double, double>> proj(const std::string& args, const std::string& input) {
    const std::string in = file("proj_in.txt", input);
    std::vector<std::pair<double, double>> r;
    judge::Options o;
    o.input = in;
    std::istringstream s(judge::answer(judge::run(judge::words({}, args), o)));
    std::string line;
    while (std::getline(s, line)) {
      std::istringstream l(line);
      double a = 0, b = 0;
      l >> a >> b;
      r.emplace_back(a, b);
    }
    return r;
  }
};


// ---- coordinate functions --------------------------------------------------------------

TEST_F(TrvTest, GaussKruegerAndUtmForwardHitTheReferenceValues) {
  // For each case: code, central meridian λ0, a point in degrees, and its expected easting and
  // northing in metres.
  const struct {
    int32_t code;
    double lambda0, lon, lat, x, y;
  } cases[] = {
      {81, 15, 13.4, 52.5, 391390.7313, 5817855.2408},   {81, 15, 18, 47, 728069.5651, 5209532.8481},
      {81, 177, -178, -33, 967321.9951, -3662409.7105},  {51, 9, 10.5, 48, 611923.1046, 5318974.1102},
      {61, 3, 1, 40, 329198.4656, 4431521.5666},         {71, 21, 24, 55, 691955.6014, 6101455.3116},
  };
  for (const auto& c : cases) {
    setUp(c.code, c.lambda0);
    const auto [x, y] = convert(c.code, c.lon, c.lat);
    // The tolerance of 6e-5 m allows for the reference values being given to 1e-4 m.
    EXPECT_NEAR(x, c.x, 6e-5) << c.code << " " << c.lon << " " << c.lat;
    EXPECT_NEAR(y, c.y, 6e-5) << c.code << " " << c.lon << " " << c.lat;
    // The even code takes the point back.
    const auto [lon, lat] = convert(c.code - 1, x, y);
    EXPECT_NEAR(lon, c.lon, 1e-9);
    EXPECT_NEAR(lat, c.lat, 1e-9);
  }
}

// The key table below maps code 51 to Bessel, 61 to Hayford, 71 to Krassowski and 81 to WGS84 UTM.
// Each case passes PROJ the same axes, along with k0 0.9996 for UTM and 1 otherwise.
TEST_F(TrvTest, GaussKruegerAgreesWithCs2csOnEveryEllipsoid) {
  const struct {
    int32_t code;
    const char* ellipsoid;
    double k0;
  } cases[] = {{51, "+a=6377397.155 +b=6356078.963", 1},
               {61, "+a=6378388.0 +b=6356911.946", 1},
               {71, "+a=6378245.0 +b=6356863.019", 1},
               {81, "+a=6378137 +b=6356752.3142", 0.9996}};
  for (const auto& c : cases) {
    const double lambda0 = 12;
    std::string in;
    std::vector<std::pair<double, double>> points;
    // This builds a grid of 9 latitudes from −70 to 70 and 5 longitudes within ±3° of λ0, giving
    // 45 points in all.
    for (double lat = -70; lat <= 70; lat += 17.5)
      for (double dl = -3; dl <= 3; dl += 1.5) {
        points.emplace_back(lambda0 + dl, lat);
        in += std::to_string(lambda0 + dl) + " " + std::to_string(lat) + "\n";
      }
    char k[32];
    std::snprintf(k, sizeof k, "%.4f", c.k0);
    // The PROJ command converts longitude and latitude to tmerc on the same ellipsoid, with lon_0
    // 12 and x_0 500000 and no false northing. Agreement is required to 1 mm.
    const auto ref = proj(std::string("cs2cs -f %.6f +proj=longlat ") + c.ellipsoid + " +to +proj=tmerc +lon_0=12 +k=" +
                              k + " +x_0=500000 " + c.ellipsoid,
                          in);
    ASSERT_EQ(ref.size(), points.size());
    setUp(c.code, lambda0);
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [x, y] = convert(c.code, points[i].first, points[i].second);
      EXPECT_NEAR(x, ref[i].first, 1e-3) << c.code << " " << points[i].first << " " << points[i].second;
      EXPECT_NEAR(y, ref[i].second, 1e-3) << c.code << " " << points[i].first << " " << points[i].second;
    }
  }
}

TEST_F(TrvTest, MeridianArcAndFootpointAreTheLandedFunctions) {
  // On the central meridian (λ0 = 9, lon 9) the checks are exact equalities. They show the run
  // delegates to MatTransverseMercator and MatMeridianArc without any further arithmetic.
  setUp(81, 9);
  int32_t series = 1;
  for (double lat : {-80.0, -33.3, 0.0, 12.5, 47.0, 89.0}) {
    const auto [x, y] = convert(81, 9, lat);
    // With zero longitude difference the easting is exactly the false easting.
    EXPECT_EQ(x, 500000.0);
    EXPECT_EQ(y, 0.9996 * MatTransverseMercator(6378137.0, TRVEccentricity2, lat * 0.017453292519943278, series));
    double l = 1, phi = 0;
    // Inverting at x = 0 must return l = 0 and exactly the latitude that MatMeridianArc gives for
    // the scaled y.
    SUBTrvTmInverse(0, y, l, phi);
    EXPECT_EQ(phi, MatMeridianArc(6378137.0, TRVEccentricity2, y));
    EXPECT_EQ(l, 0.0);
  }
}

TEST_F(TrvTest, LongitudesWrapOnceEachWay) {
  setUp(51, 170);
  const auto [x1, y1] = convert(51, -175, 50);  // l = -345 + 360 = 15
  setUp(51, 155);
  const auto [x2, y2] = convert(51, 170, 50);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  // l = -180 stays -180; below -540 stays below -180 (no second wrap).
  setUp(81, 0);
  // λ0 0 with lon −180 and λ0 180 with lon 0 both give l = −180, so their results must agree
  // exactly.
  const auto [x3, y3] = convert(81, -180, 10);
  setUp(81, 180);
  const auto [x4, y4] = convert(81, 0, 10);
  EXPECT_EQ(x3, x4);
  EXPECT_EQ(y3, y4);
  // Inverse: λ0 -170 and a result 15° west gives 175 (the series is good to
  // some 1e-5° that far from the meridian).
  double lon = 0, lat = 0;
  setUp(81, -170);
  const auto [px, py] = convert(81, 175, 20);  // l = 345 - 360 = -15
  setUp(80, -170);
  SUBTrvTransform(px, py, lon, lat, 80);
  EXPECT_NEAR(lon, 175, 1e-5);
  EXPECT_NEAR(lat, 20, 1e-5);
}

TEST_F(TrvTest, GeneralEllipsoidEqualsWgs84Utm) {
  // The general ellipsoid is set to WGS84 axes with k0 0.9996, zone width 6 and false easting
  // 500000. Codes 91 and 90 must then equal 81 and 80 bit for bit.
  TRVGeneralA = 6378137;
  TRVGeneralB = 6356752.3142;
  TRVGeneralScaleFactor = 0.9996;
  TRVGeneralZoneWidth = 6;
  TRVGeneralFalseEasting = 500000;
  for (const auto& [lon, lat] : {std::pair{10.0, 45.0}, {16.5, -30.0}, {8.0, 70.0}}) {
    setUp(81, 9);
    const auto f8 = convert(81, lon, lat);
    const auto i8 = convert(80, f8.first, f8.second);
    setUp(91, 9);
    EXPECT_EQ(convert(91, lon, lat), f8);
    EXPECT_EQ(convert(90, f8.first, f8.second), i8);
  }
}

TEST_F(TrvTest, CylinderAndSinusoid) {
  // Code 11 with parameter 1 is the equidistant cylinder, x = R·λ and y = R·φ. For example, −120°
  // gives −R·2π/3 ≈ −13343400 m.
  setUp(11, 1);
  EXPECT_NEAR(convert(11, -120, -60).first, -13343400, 0.5);
  EXPECT_NEAR(convert(11, -120, -60).second, -6671700, 0.5);
  // The sinusoid is x = R·λ·cos φ. At 45° this gives 3335850·0.7071 ≈ 2358802, and y = R·π/4 ≈
  // 5003775.
  setUp(31, 1);
  EXPECT_NEAR(convert(31, 30, 45).first, 2358802.1560, 1e-4);
  EXPECT_NEAR(convert(31, 30, 45).second, 5003775.0000, 1e-4);
  TRVTargetCentreX = 1234;
  TRVTargetCentreY = -77;
  // The inverse subtracts the target centre first, so the centre itself maps back to (0, 0).
  setUp(10, 25000);
  EXPECT_EQ(convert(10, 1234, -77), (std::pair{0.0, 0.0}));
  TRVSourceCentreX = 5;
  TRVSourceCentreY = 6;
  // The forward direction adds the source centre, so the origin lands on (5, 6).
  setUp(11, 25000);
  EXPECT_EQ(convert(11, 0, 0), (std::pair{5.0, 6.0}));
  // At 60° the sinusoid doubles the longitude distance.
  TRVTargetCentreX = TRVTargetCentreY = 0;
  setUp(30, 1);
  // An easting of one radius at 60°, where cos φ = ½, inverts to a longitude of 2 radians.
  const auto [lon, lat] = convert(30, 1.0 * kRttEarthRadius, 60 * 0.017453292519943278 * kRttEarthRadius);
  EXPECT_NEAR(lon * 0.017453292519943278, 2.0, 1e-12);
  EXPECT_NEAR(lat, 60, 1e-12);

  // PROJ with M and a unit factor divided out.
  const double M = 50000, f = 1000;  // mm
  TRVSourceUnitFactor = TRVTargetUnitFactor = f;
  TRVParameter = M;
  std::string in;
  std::vector<std::pair<double, double>> pts;
  for (double lon2 = -170; lon2 <= 170; lon2 += 42.5)
    for (double lat2 = -80; lat2 <= 80; lat2 += 32) {
      pts.emplace_back(lon2, lat2);
      in += std::to_string(lon2) + " " + std::to_string(lat2) + "\n";
    }
  // Each code is compared with PROJ's eqc or sinu on a sphere of the same radius.
  for (const auto& [code, name] : {std::pair{11, "eqc"}, {31, "sinu"}}) {
    SUBTrvInit(code);
    const auto ref = proj(std::string("proj -f %.6f +proj=") + name + " +R=6371004.202957195", in);
    ASSERT_EQ(ref.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto [x, y] = convert(code, pts[i].first, pts[i].second);
      EXPECT_NEAR((x - TRVSourceCentreX) / f * M, ref[i].first, 1e-3) << name;
      EXPECT_NEAR((y - TRVSourceCentreY) / f * M, ref[i].second, 1e-3) << name;
      // And back through the even code.
      TRVTargetCentreX = TRVSourceCentreX;
      TRVTargetCentreY = TRVSourceCentreY;
      const auto [lon3, lat3] = convert(code - 1, x, y);
      EXPECT_NEAR(lon3, pts[i].first, 1e-9);
      EXPECT_NEAR(lat3, pts[i].second, 1e-9);
    }
  }
}

TEST_F(TrvTest, SetUpLoadsOnlyWhatItsCodeOwnsAndUnknownCodesNothing) {
  TRVSourceUnitFactor = 2;
  TRVTargetUnitFactor = 3;
  // SUBTrvInit(30) sets the radii from the unit factors (2R for the source, 3R for the target) and
  // leaves the ellipsoid at 0.
  SUBTrvInit(30);
  EXPECT_EQ(TRVSourceRadiusX, 2 * kRttEarthRadius);
  EXPECT_EQ(TRVTargetRadiusY, 3 * kRttEarthRadius);
  EXPECT_EQ(TRVEllipsoidA, 0.0);
  // Code 70 loads the Krassowski axes, both eccentricities, k0 1, zone width 6 and false easting
  // 500000. It keeps the radii set by code 30.
  SUBTrvInit(70);
  EXPECT_EQ(TRVEllipsoidA, 6378245.0);
  EXPECT_EQ(TRVEllipsoidB, 6356863.019);
  EXPECT_EQ(TRVEccentricity2, MatEllipsoidE2(6378245.0, 6356863.019));
  EXPECT_EQ(TRVSecondEccentricity2, MatEllipsoidE2Second(6378245.0, 6356863.019));
  EXPECT_EQ(TRVScaleFactor, 1.0);
  EXPECT_EQ(TRVZoneWidth, 6.0);
  EXPECT_EQ(TRVFalseEasting, 500000.0);
  EXPECT_EQ(TRVSourceRadiusX, 2 * kRttEarthRadius);
  // Unknown codes change no global, and the transform leaves its outputs as it found them (17,
  // 18).
  for (int32_t code : {0, 12, 40, 52, 9999}) {
    SUBTrvInit(code);
    EXPECT_EQ(TRVEllipsoidA, 6378245.0);
    double a = 17, b = 18;
    SUBTrvTransform(5, 6, a, b, code);
    EXPECT_EQ(a, 17.0);
    EXPECT_EQ(b, 18.0);
  }
}

TEST_F(TrvTest, ProjectionKeys) {
  const struct {
    const char* name;
    int32_t code;
  } cases[] = {
      {"MERCATOR  SANSON", 30},
      {"Gauss-Krüger-Hayford", 60},
      {"GAUSS-KRÜGER-KRASSOWSKI (INVERS)", 71},
      {"Abstandstreuer Zylinderentwurf [Invers]", 11},
      {"WGS84:UTM", 80},
      {"wgs84__utm", 80},
      {"  Wgs84 Utm  ", 80},
      {"Gauß-Krüger-Bessel (invers)", 51},
      {"Allgemeine Gauß-Krüger-Projektion (invers)", 91},
      {"Abstandstreuer Zylinderentwurf", 10},
      {"Mercator-Sanson (invers)", 31},
      {"Lambert", 9999},
      {"", 9999},
  };
  for (const auto& c : cases) EXPECT_EQ(TRVProjectionCode(c.name), c.code) << c.name;
  EXPECT_EQ(TRVProjectionKey("Gauß-Krüger-Bessel (invers)"), "gauss_krueger_bessel_invers");
}

// ---- the run ------------------------------------------------------------------------

// A geographic source whose bands hold each element's own column and row,
// projected to a UTM target; every target pixel must hold the source pixel
// nearest to cs2cs's inverse of its centre.
TEST_F(TrvTest, RunWgs84UtmAgreesWithCs2cs) {
  OPTGeoTarMod = 2;
  // 0.01° pixels over 8..10.4 E, 47..48.2 N.
  load(4, header(241, 121, 2, "DE", 8, 47, 10.4, 48.2), [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
  const int32_t TX = 40, TY = 30;
  // The UTM target is 40 x 30 pixels of 2500 m, in store 8.
  load(8, header(TX, TY, 1, "M", 460000, 5210000, 460000 + 39 * 2500, 5210000 + 29 * 2500),
       [](int64_t, int64_t, int64_t) { return 0.0f; });
  // Mode 7 is out of range and comes back as 4. The run also stores its meridian 9 as
  // TRVParameter.
  int32_t mode = 7;
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(TRVParameter, 9.0);
  EXPECT_EQ(status(), "Projection engine/Transformator, WGS84-UTM: Ohne Fehler beendet.");
  EXPECT_EQ(GEOPixelVector.ubound(), 1);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  EXPECT_EQ(RMHeader[0].GeoSWPX, RMHeader[8].GeoSWPX);

  // Mode 1 samples the nearest neighbour, so each target pixel must hold whole source column and
  // row numbers.
  mode = 1;
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(logged("TRV-Projektor, WGS84-UTM, nächster Nachbar: Adresse 20"));
  std::string in;
  std::vector<std::pair<int64_t, int64_t>> at;
  char line[128];
  // One line per target element, margins included, asking cs2cs for the longitude and latitude of
  // its centre.
  for (int64_t j = -15; j <= TY + 16; ++j)
    for (int64_t i = -15; i <= TX + 16; ++i) {
      double gx = 0, gy = 0;
      FIXCoordImg2Geo(RMHeader[0], double(i), double(j), gx, gy);
      std::snprintf(line, sizeof line, "%.6f %.6f\n", gx, gy);
      in += line;
      at.emplace_back(i, j);
    }
  const auto ref = proj("cs2cs -f %.12f +proj=tmerc +lon_0=9 +k=0.9996 +x_0=500000 +a=6378137 +b=6356752.3142 +to "
                        "+proj=longlat +a=6378137 +b=6356752.3142",
                        in);
  ASSERT_EQ(ref.size(), at.size());
  size_t compared = 0, inside = 0;
  for (size_t k = 0; k < at.size(); ++k) {
    const auto [i, j] = at[k];
    // The reference position in source pixels is column (lon−8)/0.01+1 and row (lat−47)/0.01+1.
    const double sx = (ref[k].first - 8) / 0.01 + 1, sy = (ref[k].second - 47) / 0.01 + 1;
    auto nearHalf = [](double v) { return std::fabs(v - std::floor(v) - 0.5) < 1e-6; };
    // Positions within 1e-6 of a half pixel are skipped because rounding could go either way
    // there. Positions on the margin's outer edge are skipped for the same reason.
    if (nearHalf(sx) || nearHalf(sy)) continue;
    auto nearEdge = [](double v, double lo, double hi) { return std::fabs(v - lo) < 1e-6 || std::fabs(v - hi) < 1e-6; };
    if (nearEdge(sx, -15, 241 + 16) || nearEdge(sy, -15, 121 + 16)) continue;
    const bool in = sx >= -15 && sx <= 257 && sy >= -15 && sy <= 137;
    ++compared;
    inside += in;
    // std::nearbyint rounds like the expected nearest pixel. Positions outside the source and its
    // margins must hold -9999.
    EXPECT_EQ(RMMat[0].at(i, j, 1), in ? float(std::nearbyint(sx)) : -9999.0f) << i << " " << j;
    EXPECT_EQ(RMMat[0].at(i, j, 2), in ? float(std::nearbyint(sy)) : -9999.0f) << i << " " << j;
  }
  // Most elements are compared, and the target straddles the source's edge, so some are inside and
  // some outside.
  EXPECT_GT(compared, at.size() * 9 / 10);
  EXPECT_GT(inside, compared / 2);
  EXPECT_LT(inside, compared);
}

TEST_F(TrvTest, RunUnitFactorsCentresAndProgressTexts) {
  // Mode 1 builds a 1000 x 500 target. Mode 2 takes the bilinear or cubic path, as logged.
  OPTGeoTarMod = 1;
  load(4, header(20, 10, 1, "DE", -10, -5, 9, 4), [](int64_t, int64_t, int64_t) { return 1.0f; });
  int32_t mode = 2;
  // A scale number of 1e8 is passed as the run's parameter.
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "Mercator-Sanson", 1e8, 0, 0, 0, mode);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(TRVSourceUnitFactor, 1 / 1853.25 / 60);
  EXPECT_EQ(TRVTargetUnitFactor, 10000.0);
  EXPECT_EQ(TRVSourceRadiusX, GLBEarthRadius * (1 / 1853.25 / 60));
  EXPECT_EQ(TRVTargetRadiusY, GLBEarthRadius * 10000.0);
  EXPECT_EQ(TRVSourceCentreX, -0.5);
  EXPECT_EQ(TRVSourceCentreY, -0.5);
  // The target centre is the middle of the 1000 x 500 grid: (1000+1)/2 = 500.5 and (500+1)/2 =
  // 250.5.
  EXPECT_EQ(TRVTargetCentreX, 500.5);
  EXPECT_EQ(TRVTargetCentreY, 250.5);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1000);
  EXPECT_TRUE(logged("TRV-Projector, Mercator-Sanson, bilinear/kubisch: Adresse 20"));
  EXPECT_EQ(status(), "Projection engine/Transformator, Mercator-Sanson: Ohne Fehler beendet.");
  // Margin elements the projection cannot reach stay -9999.
  EXPECT_EQ(RMMat[0].at(-15, -15, 1), -9999.0f);
}

TEST_F(TrvTest, RunTargetGeometryTexts) {
  load(4, header(20, 10, 1, "DE", 0, 0, 19, 9), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  int32_t mode = 1;
  OPTGeoTarMod = 2;
  // With mode 2 and store 8 empty, the run offers to load a 1000 x 500 image. No ends with code 0,
  // no messages, store 0 unchanged and store 8 still free.
  h->answerBox("Hauptprojektor", kIdNo);
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().prompt,
            "Sekundäroperand nicht geladen. Soll er mit einem Bild 1000 x 500 geladen werden?\r\n\r\n"
            "(Bei Nein kann das Programm nicht gestartet werden.)");
  EXPECT_TRUE(rta.messages.empty());
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMOccupied[8], 0);

  // Mode 3 reads target geo coordinates from a file. A cancelled dialog leaves an empty name, and
  // the run fails with a nonzero code quoted in the prompt.
  OPTGeoTarMod = 3;
  h->cancelDialog();
  h->answerBox("", kIdOK);
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
  const uint8_t code = FIXErrCode;
  EXPECT_NE(code, 0);
  EXPECT_EQ(h->boxes().back().prompt, "Ziel-Geokoordinaten aus Datei  nicht lesbar. Fehlercode: " + std::to_string(code));
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 2.0f);
}

TEST_F(TrvTest, RunRefusalsAndFaults) {
  load(4, header(20, 10, 1, "M", 0, 0, 19, 9), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  // An unknown name and the general projection with an all-zero ellipsoid are both refused with 13
  // before any box opens.
  OPTGeoTarMod = 2;  // an unscripted box would be a failure: nothing may ask
  int32_t mode = 1;
  for (const char* name : {"Lambert", "Allgemeine Gauß-Krüger-Projektion"}) {
    FIXErrCode = 0;
    SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, name, 9, 0, 0, 0, mode);
    EXPECT_EQ(FIXErrCode, 13) << name;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(RMMat[0].at(2, 2, 1), 2.0f);
  }
  EXPECT_TRUE(h->boxes().empty());

  // A target geometry beyond memory: the clear's refusal, store 0 whole.
  FIXHeader huge;
  // 262144² single-precision elements cannot be set up, so the clear refuses with 59 and store 0
  // keeps its 3 x 3 image.
  int32_t X = 262144, Y = 262144;
  uint8_t B = 1;
  FIXHdrInit(huge, X, Y, B, 0, "SINGLE");
  RMHeader[8] = huge;
  RMOccupied[8] = -1;
  FIXErrCode = 0;
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "WGS84-UTM", 9, 0, 0, 0, mode);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(status(), "Fehler bei Zielbildinitialisierung, Code 59");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 2.0f);

  // Scale number 0 and k0 0: the trap ends the run with 86, no NaN success.
  load(8, header(10, 10, 1, "M", 0, 0, 9, 9), [](int64_t, int64_t, int64_t) { return 0.0f; });
  FIXErrCode = 0;
  // Scale number 0 and, below, general k0 0 must end with 86 rather than a success built on
  // infinities or NaN.
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "Abstandstreuer Zylinderentwurf (Invers)", 0, 0, 0, 0, mode);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(status().find("Ohne Fehler"), std::string::npos);
  HPClearFault();
  TRVGeneralA = 6378137;
  TRVGeneralB = 6356752.3142;
  TRVGeneralScaleFactor = 0;
  FIXErrCode = 0;
  SUBTrvProjectorRun(RMMat[4], 4, RMMat[0], 0, "Allgemeine Gauß-Krüger-Projektion", 9, 0, 0, 0, mode);
  EXPECT_EQ(FIXErrCode, 86);
  HPClearFault();
  // This clears the floating-point flags raised by those runs so that no later test sees them.
  std::feclearexcept(FE_ALL_EXCEPT);
}

// ---- the ellipsoid dialog ---------------------------------------------------------------

TEST_F(TrvTest, EllipsoidDialog) {
  // The decimal comma appears in the status texts below, for example a=6378245,00.
  platform::setDecimalSeparator(',');
  using A = HFHeadless::ParamDialogAnswer;
  // Cancel on the second page stores nothing; the pages show the WGS84 start.
  hf.paramDialogAnswers = {A{false, std::array<double, 4>{-1, 0, 1, 6}}, A{true, std::nullopt}};
  SUBTrvEllipsoidDialog();
  EXPECT_EQ(TRVGeneralA, 0.0);
  ASSERT_EQ(hf.paramDialogs.size(), 2u);
  const HFParamDialog& p1 = hf.paramDialogs[0].first;
  EXPECT_EQ(p1.caption, "Allgemeine Ellipsoideinstellungen für die Gauß-Krüger/UTM-Projektion, Teil 1 von 2");
  EXPECT_EQ(p1.text, "a=0 stellt WGS84, a=-1 Krassowski, a=-2 Bessel, a=-3 Clarke 1880, a=-4 Hayford ein.");
  EXPECT_EQ(p1.label[2], "Maßstabsfaktor (meist 1 oder 0,9996)");
  // Page 1 starts from WGS84: a, b, k0 1 and zone width 6.
  EXPECT_EQ(p1.value, (std::array<double, 4>{6378137.0, 6356752.3142, 1, 6}));
  EXPECT_EQ(p1.min[0], -4);
  EXPECT_EQ(p1.max[3], 45);
  EXPECT_EQ(hf.paramDialogs[1].first.label[0], "False Easting in m (z. B. 500000)");
  EXPECT_EQ(hf.paramDialogs[1].first.value[0], 500000);

  const struct {
    std::array<double, 4> page1;
    double a, b;
    const char* status;
  } cases[] = {
      {{-1, 123, 1, 6}, 6378245, 6356863.019,
       "Parameter allgemeines Ellipsoid neu eingestellt,  a=6378245,00 m, b=6356863,019 m."},
      {{6378000, 6400000, 1, 6}, 6378000, 6378000,
       "Parameter allgemeines Ellipsoid: Kleine Halbachse zu groß, auf große Halbachsenlänge gesetzt,  a=6378000,00 m, "
       "b=6378000,00 m."},
      {{1000, 400, 1, 6}, 1000, 500,
       "Parameter allgemeines Ellipsoid: Kleine Halbachse zu klein, auf halbe große Halbachsenlänge gesetzt,  "
       "a=1000,00 m, b=500,00 m."},
      {{-3, 5, 0.9996, 3}, 6378249.145, 6356514.87,
       "Parameter allgemeines Ellipsoid neu eingestellt,  a=6378249,145 m, b=6356514,87 m."},
  };
  for (const auto& c : cases) {
    hf.paramDialogAnswers = {A{false, c.page1}, A{false, std::array<double, 4>{400000, -100, 0, 0}}};
    SUBTrvEllipsoidDialog();
    EXPECT_EQ(TRVGeneralA, c.a);
    EXPECT_EQ(TRVGeneralB, c.b);
    EXPECT_EQ(TRVGeneralScaleFactor, c.page1[2]);
    EXPECT_EQ(TRVGeneralZoneWidth, c.page1[3]);
    EXPECT_EQ(TRVGeneralFalseEasting, 400000.0);
    EXPECT_EQ(TRVGeneralFalseNorthing, -100.0);
    EXPECT_EQ(status(), c.status);
  }
  // A false easting of 0 starts the next call from WGS84 again; northing kept.
  hf.paramDialogAnswers = {A{false, std::array<double, 4>{6378137, 6356752.3142, 1, 6}},
                           A{false, std::array<double, 4>{0, 7, 0, 0}}};
  SUBTrvEllipsoidDialog();
  hf.paramDialogs.clear();
  hf.paramDialogAnswers = {A{true, std::nullopt}};
  TRVGeneralA = 1000;
  SUBTrvEllipsoidDialog();
  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  EXPECT_EQ(hf.paramDialogs[0].first.value[0], 6378137.0);
  EXPECT_EQ(TRVGeneralA, 1000.0);
  EXPECT_EQ(TRVGeneralFalseNorthing, 7.0);
  // The point separator is restored so that later tests format numbers as before.
  platform::setDecimalSeparator('.');
}

}  // namespace
