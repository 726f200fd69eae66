// The distortion engines J and H.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"

namespace {

using platform::kIdOK;

constexpr double kPi = 3.14159265358979;

// Plate carrée at 1 : 1e8 in unit E: a 9 x 9 inverse vector image around (0, 60).
void plateCarree(int store, int32_t n = 9) {
  // Pixel offsets from (5, 5) are divided by k to turn them into degrees. The centre pixel
  // therefore holds exactly (0, 60), and each step of one pixel changes longitude or latitude by
  // 1/k degrees.
  const double k = kRttEarthRadius * 10000 / 1e8 / 180 * kPi;
  FIXHeader h;
  int32_t X = n, Y = n;
  uint8_t B = 2;
  FIXHdrInit(h, X, Y, B, 0, "SINGLE");
  h.GeoNUni = FixStr<8>("E");
  h.GeoSWPX = 10000;
  h.GeoSWPY = 10000;
  h.GeoNEPX = int64_t(n) * 10000;
  h.GeoNEPY = int64_t(n) * 10000;
  h.ComTitl = FixStr<64>("Vektor");
  ImageMatrix& m = RMMat[static_cast<size_t>(store)];
  m.redimImage(n, n, 2);
  for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
      // Band 1 holds longitude and band 2 latitude, so each pixel carries its own geographic
      // point.
      m.at(x, y, 1) = float((double(x) - 5) / k);
      m.at(x, y, 2) = float(60 + (double(y) - 5) / k);
    }
  RMHeader[static_cast<size_t>(store)] = h;
  // Marks the store as occupied (-1), the same value the engines leave on their outputs.
  RMOccupied[static_cast<size_t>(store)] = -1;
}

TEST_F(RttTest, JacobiPlateCarreeMatchesClosedFormAndProj) {
  plateCarree(8);
  const struct {
    double t;
    double first, second;
  } cases[] = {{3, 1, 2}, {4, 2, 1}, {5, 38.9424, 2}, {6, 0.240227, 0}, {1, -1, 0}};
  for (const auto& c : cases) {
    double t = c.t, s = 1e8;
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
    ASSERT_EQ(FIXErrCode, 0);
    const double got1 = RMMat[0].at(5, 5, 1), got2 = RMMat[0].at(5, 5, 2);
    EXPECT_NEAR(got1, c.first, 1e-4 * std::fabs(c.first)) << c.t;
    // The second value may be 0, so its tolerance has a floor of 1e-4.
    EXPECT_NEAR(got2, c.second, 1e-4 * std::max(1.0, std::fabs(c.second))) << c.t;
  }
  EXPECT_EQ(RMFileName[0], "<Differentiatorbild>");
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMHeader[0].ComTitl, RMHeader[8].ComTitl);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "XY");
  EXPECT_EQ(RMHeader[0].RadBLev, 1800000);
  EXPECT_EQ(RTATaskTitle, "Dummy");
  EXPECT_EQ(status(), "Projection engine/Differentiator (Jacobi-Maschine), Dummy, xdLambda/xdPhi: Fertig.");
  // The border and the margins are never computed.
  for (int64_t y = -15; y <= 25; ++y)
    for (int64_t x = -15; x <= 25; ++x)
      if (x < 2 || x > 8 || y < 2 || y > 8) ASSERT_EQ(RMMat[0].at(x, y, 1), -9999.0f) << x << " " << y;
      else ASSERT_NE(RMMat[0].at(x, y, 1), -9999.0f);

  // PROJ's factors of the same projection: h k s omega a b.
  const std::string out = python(
      "import subprocess\n"
      "r = subprocess.run(['proj', '-S', '+proj=eqc', '+R=6371004.202957195'], input='0 60\\n',\n"
      "    capture_output=True, text=True)\n"
      "print(r.stdout.split('<')[1].split('>')[0])\n");
  // proj -S prints the factors between angle brackets, and the script prints only the part inside.
  std::istringstream in(out);
  double h = 0, k = 0, S = 0, omega = 0, a = 0, b = 0;
  ASSERT_TRUE(in >> h >> k >> S >> omega >> a >> b) << out;
  const struct {
    double t, first, second;
  } judged[] = {{3, h, k}, {4, a, b}, {5, omega, S}};
  for (const auto& c : judged) {
    double t = c.t, s = 1e8;
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
    EXPECT_NEAR(RMMat[0].at(5, 5, 1), c.first, 1e-4 * c.first) << c.t;
    EXPECT_NEAR(RMMat[0].at(5, 5, 2), c.second, 1e-4 * c.second) << c.t;
  }
}

TEST_F(RttTest, DistortionParametersAreLimited) {
  plateCarree(8);
  plateCarree(9);
  const struct {
    double t, limited;
  } types[] = {{0, 6}, {-3, 6}, {7, 6}, {2.9, 2}, {-0.5, 6}, {4.99, 4}, {6.5, 6}, {0.9, 6}};
  for (const auto& c : types) {
    double t = c.t, s = 1e8;
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
    EXPECT_EQ(t, c.limited) << c.t;
    // J leaves the scale number as it was given.
    EXPECT_EQ(s, 1e8);
  }
  const struct {
    double s, limited;
  } scales[] = {{0, 1}, {-25000, 25000}, {1e15, 1e12}, {-5e12, 1e12}, {0.5, 1}};
  for (const auto& c : scales) {
    double t = 3, s = c.s;
    SUBRttDirectDifferentiator(RMMat[9], 9, RMMat[0], 0, t, s);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(s, c.limited) << c.s;
  }
  EXPECT_EQ(status(), "Projection engine/Direktdifferentiator, Dummy, Meridian-/Parallelverzerrung (h/k): Fertig.");
  // J divides by a scale number of 0.
  double t = 3, s = 0;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 86);
  HPClearFault();
}

TEST_F(RttTest, DistortionRefusesBadVectorImages) {
  // Every store here has one band, too few for a vector image.
  load(0, header(3, 3, 1, "E", 1, 1, 3, 3), [](int64_t, int64_t, int64_t) { return 2.0f; });
  load(8, header(9, 9, 1, "E", 1, 1, 9, 9), [](int64_t, int64_t, int64_t) { return 1.0f; });
  load(9, header(9, 9, 1, "E", 1, 1, 9, 9), [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Queues two OK answers, one for each engine's refusal box.
  h->answerBox("Quorel", kIdOK, 2);
  double t = 3, s = 1;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 54);
  SUBRttDirectDifferentiator(RMMat[9], 9, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 54);
  for (const auto& b : h->boxes())
    EXPECT_EQ(b.prompt, "Projection engine/Direktdifferentiator: Vektorenbild mit weniger als 2 Bändern. Abbruch.");
  // The refused runs leave target store 0 as it was loaded: width 3, name store0, values 2.
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMFileName[0], "store0");
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 2.0f);

  // A header that promises more than the array holds.
  RMHeader[8] = header(40, 40, 2, "E", 1, 1, 40, 40);
  // The header claims 40 x 40 with two bands while the array stays 9 x 9 with one, and J stops
  // with code 86.
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 86);
  HPClearFault();

  // Two pixels wide: no interior, all empty, still finished.
  plateCarree(8, 2);
  // With n = 2 every pixel lies on the border, so none has neighbours on both sides and the whole
  // result stays -9999. t is still 3, hence the h/k label.
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(2, 2, 2), -9999.0f);
  EXPECT_EQ(status(), "Projection engine/Differentiator (Jacobi-Maschine), Dummy, Meridian-/Parallelverzerrung (h/k): Fertig.");
}

TEST_F(RttTest, JacobiEndsOnAFloatingPointFaultOfARow) {
  // An infinite latitude at one interior pixel of row 41: its cosine is an
  // invalid operation, found after that row on whatever thread ran it.
  plateCarree(8, 60);
  // Column 30 of row 41 lies inside the 60 x 60 image and off its border, so J does compute this
  // pixel.
  RMMat[8].at(30, 41, 2) = std::numeric_limits<float>::infinity();
  double t = 3, s = 1e8;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(FIXErrCode, 86);
  HPClearFault();
}

TEST_F(RttTest, JacobiOnAConstantRowUsesTheSmallDeterminant) {
  // Both bands constant along a row: d1x = d2x = 0, det = 0.
  load(8, header(5, 5, 2, "E", 1, 1, 5, 5), [](int64_t, int64_t y, int64_t b) { return float(b == 1 ? y : 2 * y); });
  double t = 1, s = 1e8;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), -1e36f);  // D / 1e-100 with d2y = -1
  EXPECT_EQ(RMMat[0].at(3, 3, 2), 1e36f);   // -(C / 1e-100) with d1y = -0.5
  // Types 2 and 6 give 0 at the same pixel with the same zero determinant.
  t = 2;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(3, 3, 2), 0.0f);
  t = 6;
  SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
  EXPECT_EQ(RMMat[0].at(3, 3, 2), 0.0f);
}

TEST_F(RttTest, DirectDifferentiatorScattersOntoTheTarget) {
  OPTGeoTarMod = 2;
  // Store 8 only supplies the target grid, 10 x 12. The result takes that size with two bands.
  load(8, header(10, 12, 1, "E", 1, 1, 10, 12), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // A forward vector image, 5 x 3, every interior sample aimed by hand.
  load(9, header(5, 3, 2, "E", 1, 1, 5, 3), [](int64_t x, int64_t y, int64_t b) { return float(b == 1 ? x : y); });
  // The three pixels of row 2 from column 2 to 4 are the only interior pixels of the 5 x 3 image.
  // They are aimed at columns 0.7, 2.5 and 3.5 of target row 10.
  const float targets[][2] = {{0.7f, 10}, {2.5f, 10}, {3.5f, 10}};
  for (int i = 0; i < 3; ++i) {
    RMMat[9].at(2 + i, 2, 1) = targets[i][0];
    RMMat[9].at(2 + i, 2, 2) = targets[i][1];
  }
  // A name set before the run survives it.
  RMFileName[0] = "alt";
  double t = 6, s = 1;
  SUBRttDirectDifferentiator(RMMat[9], 9, RMMat[0], 0, t, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "alt");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 10);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 2);
  int written = 0;
  for (int64_t y = -15; y <= 28; ++y)
    for (int64_t x = -15; x <= 26; ++x) written += RMMat[0].at(x, y, 1) != -9999.0f;
  // Only two target pixels are marked, at columns 2 and 4 of row 10. The sample aimed at 0.7 marks
  // none.
  EXPECT_EQ(written, 2);
  EXPECT_NE(RMMat[0].at(2, 10, 1), -9999.0f);
  EXPECT_NE(RMMat[0].at(4, 10, 1), -9999.0f);
  // Type 6's second value is 0 here, as in the plate carrée Jacobi case.
  EXPECT_EQ(RMMat[0].at(4, 10, 2), 0.0f);
}

// G with an inverse sinusoidal program at 1 : 3.5e8, then J: the measures
// against PROJ's at each sampled interior pixel's (lambda, phi).
TEST_F(RttTest, JacobiOfAGeneratedSinusoidalAgreesWithProj) {
  // Store 4 gives the generator a 360 x 180 DE frame of one-degree pixels centred on half degrees.
  load(4, header(360, 180, 1, "DE", -179.5, -89.5, 179.5, 89.5), [](int64_t, int64_t, int64_t) { return 0.0f; });
  // The program inverts the sinusoidal projection at 1 : 3.5e8. phi comes from the row offset and
  // lambda from the column offset divided by cos phi; both are scaled into x' and y'.
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0,
                  program({"mov phi y", "sub phi Cy'", "mul phi 350000000", "div phi Ry'", "mov c phi", "cos c",
                           "mov lam x", "sub lam Cx'", "mul lam 350000000", "div lam Rx'", "div lam c", "mov x' lam",
                           "mul x' Rx", "mov y' phi", "mul y' Ry", "exit"}));
  ASSERT_EQ(FIXErrCode, 0);
  // The generated image becomes J's vector input in store 8 and is marked as occupied.
  RMMat[8] = RMMat[0];
  RMHeader[8] = RMHeader[0];
  RMOccupied[8] = -1;
  std::string in;
  std::vector<std::pair<int64_t, int64_t>> at;
  char line[128];
  // Every 7th pixel from 2 is sampled. Points beyond 170 degrees of longitude or 80 of latitude
  // are left out.
  for (int64_t y = 2; y < 500; y += 7)
    for (int64_t x = 2; x < 1000; x += 7) {
      const double lam = RMMat[8].at(x, y, 1), phi = RMMat[8].at(x, y, 2);
      if (!(std::fabs(lam) < 170 && std::fabs(phi) < 80)) continue;
      std::snprintf(line, sizeof line, "%.9f %.9f\n", lam, phi);
      in += line;
      at.emplace_back(x, y);
    }
  ASSERT_GT(at.size(), 2000u);
  file("in.txt", in);
  const std::string out = python(
      "import subprocess, sys\n"
      "r = subprocess.run(['proj', '-S', '-f', '%.9f', '+proj=sinu', '+R=6371004.202957195'],\n"
      "    stdin=open(sys.argv[1]), capture_output=True, text=True)\n"
      "for l in r.stdout.splitlines():\n"
      "    print(l.split('<')[1].split('>')[0].replace(',', ' '))\n",
      {(dir / "in.txt").string()});
  // The script turns PROJ's commas into spaces, giving one row of h k s omega a b per sampled
  // pixel, in the same order as at.
  std::vector<std::array<double, 6>> ref;
  std::istringstream lines(out);
  std::array<double, 6> f{};
  while (lines >> f[0] >> f[1] >> f[2] >> f[3] >> f[4] >> f[5]) ref.push_back(f);
  ASSERT_EQ(ref.size(), at.size()) << out.substr(0, 300);
  // h k s omega a b: the pair of each type.
  const struct {
    double t;
    int first, second;
  } types[] = {{3, 0, 1}, {4, 4, 5}, {5, 3, 2}};
  for (const auto& c : types) {
    double t = c.t, s = 3.5e8;
    SUBRttJacobi(RMMat[8], 8, RMMat[0], 0, t, s);
    ASSERT_EQ(FIXErrCode, 0);
    for (size_t k = 0; k < at.size(); ++k) {
      const auto [x, y] = at[k];
      const double r1 = ref[k][static_cast<size_t>(c.first)], r2 = ref[k][static_cast<size_t>(c.second)];
      // A reference of 0 gets an absolute tolerance of 1e-3, and any other reference a relative
      // one.
      ASSERT_NEAR(RMMat[0].at(x, y, 1), r1, r1 == 0 ? 1e-3 : 1e-3 * std::fabs(r1)) << c.t << " " << x << " " << y;
      ASSERT_NEAR(RMMat[0].at(x, y, 2), r2, r2 == 0 ? 1e-3 : 1e-3 * std::fabs(r2)) << c.t << " " << x << " " << y;
    }
  }
}

}  // namespace
