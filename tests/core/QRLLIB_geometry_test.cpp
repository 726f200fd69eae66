// Small geometry and display helpers: mouse to image/geo/map coordinates,
// distances, directions, polar offsets, grey norms and the frame width.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "core/QDGLOBAL.h"

namespace {

// Each test starts at zoom 1 and scroll 0,0 with fixed angle constants. TearDown puts the zoom
// back to 0 so later code cannot rely on this state.
class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    GLBAngleConst = {360, 180, 90, 45, 0};
    PICZoom = 1;
    PICScrollX = PICScrollY = 0;
  }
  void TearDown() override {
    PICZoom = 0;
    PICScrollX = PICScrollY = 0;
    HFInstall(nullptr);
  }
  // Builds a two-element point with lower bound 1, the shape QRLDistanceDbl, QRLDirection and
  // QRLPolarOffset index as (1) and (2).
  static QRLList<double> pt(double x, double y) {
    QRLList<double> p(1, 2);
    p(1) = x;
    p(2) = y;
    return p;
  }
  HFHeadless hf;
};

TEST_F(GeometryTest, MouseToGeoRoundsThePixelHalfToEvenAndConverts) {
  FIXHeader hd;
  int32_t X = 100, Y = 100;
  uint8_t nb = 1;
  FIXHdrInit(hd, X, Y, nb, 1, "BYTE");  // geo = pixel, unit E: 0.1 map mm per pixel
  // Geo corners are stored scaled by 10000: 1000 * 10000 places pixel 1 at geo x 1000, so geo x =
  // 999 + pixel x.
  hd.GeoSWPX = 1000 * 10000;  // geo x = 999 + pixel x
  hd.GeoNEPX = 1099 * 10000;
  struct Case {
    float zoom;
    int32_t sx, sy;
    float mx, my;
    double px, py;
  };
  // The trailing comments give each unrounded pixel position. All lie just off a half, so the
  // nearest integer is expected: 2.7499 gives 3, -2.5001 gives -3, and -0.0001 gives 0.
  const Case cases[] = {
      {1, 0, 0, 10, -20, 7, 17},        // 7.4999, 17.4999
      {2, 0, 0, 10.5f, 0, 3, -3},       // 2.7499, -2.5001
      {1, 30, 50, 0.5f, 5, 28, 42},     // 27.9999, 42.4999
      {0.5f, 0, 0, 2.75f, -1.25f, 3, 0},  // 2.9999, -0.0001
  };
  for (const Case& c : cases) {
    PICZoom = c.zoom;
    PICScrollX = c.sx;
    PICScrollY = c.sy;
    double px = 0, py = 0, gx = 0, gy = 0, kx = 0, ky = 0;
    QRLMouseToGeo(hd, c.mx, c.my, px, py, gx, gy, kx, ky);
    EXPECT_EQ(px, c.px) << c.mx;
    EXPECT_EQ(py, c.py) << c.my;
    EXPECT_DOUBLE_EQ(gx, 999 + c.px);
    EXPECT_DOUBLE_EQ(gy, c.py);
    EXPECT_DOUBLE_EQ(kx, c.px * 0.1);
    EXPECT_DOUBLE_EQ(ky, c.py * 0.1);
  }
  // A zoom of 0 is refused with a RuntimeFault rather than producing a coordinate.
  PICZoom = 0;
  double a, b, g1, g2, k1, k2;
  EXPECT_THROW(QRLMouseToGeo(hd, 1, 1, a, b, g1, g2, k1, k2), platform::RuntimeFault);
}

TEST_F(GeometryTest, Distances) {
  // Both pairs form 3-4-5 triangles, so the distance is exactly 5.
  EXPECT_DOUBLE_EQ(QRLDistanceLong({1, 2}, {4, 6}), 5.0);
  EXPECT_DOUBLE_EQ(QRLDistanceLong({-3, 0}, {0, -4}), 5.0);
  // Differences beyond 32 bits are the overflow fault, not a wrapped value.
  try {
    // INT32_MAX minus -1 does not fit in 32 bits, so the call must raise kFaultOverflow.
    QRLDistanceLong({INT32_MAX, 0}, {-1, 0});
    ADD_FAILURE() << "no fault";
  } catch (const platform::RuntimeFault& f) {
    EXPECT_EQ(f.number, platform::kFaultOverflow);
  }
  EXPECT_DOUBLE_EQ(QRLDistanceDbl(pt(0.5, 0), pt(3.5, -4)), 5.0);
  QRLList<double> one(1, 1);
  // A point with only element 1 is refused with a fault.
  EXPECT_THROW(QRLDistanceDbl(one, pt(0, 0)), platform::RuntimeFault);
}

// Direction runs from the first point to the second: (0,1) to (0,0) is 270, and the reverse is 90.
// Purely horizontal moves land just above 180 or just below 360, never exactly on them, and two
// equal points still give a finite angle.
TEST_F(GeometryTest, DirectionNeverDividesByZeroNorReturnsExactly0Or180) {
  EXPECT_NEAR(QRLDirection(pt(0, 1), pt(0, 0)), 270.0, 1e-7);
  EXPECT_NEAR(QRLDirection(pt(0, 0), pt(0, 1)), 90.0, 1e-7);
  const double left = QRLDirection(pt(1, 0), pt(0, 0));
  EXPECT_GT(left, 180.0);
  EXPECT_NEAR(left, 180.0, 1e-7);
  const double right = QRLDirection(pt(0, 0), pt(1, 0));
  EXPECT_LT(right, 360.0);
  EXPECT_NEAR(right, 360.0, 1e-7);
  EXPECT_NEAR(QRLDirection(pt(1, 1), pt(0, 0)), 225.0, 1e-9);
  EXPECT_NEAR(QRLDirection(pt(0, 0), pt(-1, 1)), 135.0, 1e-9);
  const double same = QRLDirection(pt(2, 2), pt(2, 2));
  EXPECT_TRUE(std::isfinite(same));
}

TEST_F(GeometryTest, PolarOffset) {
  QRLList<double> q(1, 2);
  // A radius of 2 at 90 degrees from the origin lands at (0, 2); a radius of 1 at 180 from (1, 1)
  // lands at (0, 1).
  QRLPolarOffset(pt(0, 0), 2, 90, q);
  EXPECT_NEAR(q(1), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(q(2), 2.0);
  QRLPolarOffset(pt(1, 1), 1, 180, q);
  EXPECT_NEAR(q(1), 0.0, 1e-12);
  EXPECT_NEAR(q(2), 1.0, 1e-12);
  // A target without element 2 is refused before anything is written.
  QRLList<double> short1(1, 1, 7.0);
  EXPECT_THROW(QRLPolarOffset(pt(0, 0), 1, 0, short1), platform::RuntimeFault);
  EXPECT_EQ(short1(1), 7.0);
}

// Norms 1 to 4 set black and white levels and put the norm's message before the old status text.
// Any other norm leaves the levels alone but still prefixes an empty message, giving " alt".
TEST_F(GeometryTest, GreyNormsSetLevelsAndPrefixTheStatus) {
  struct Case {
    int32_t norm;
    int64_t black, white;
    const char* message;
  };
  const Case cases[] = {
      {1, 2550000, 0, "Druckfarb-Grauwerte eingestellt."},
      {2, 0, 2550000, "Lichtintensitäts-Grauwerte eingestellt."},
      {3, 1275000, -1275000, "Gouachefarb-Grauwerte eingestellt."},
      {4, -1275000, 1275000, "Lichtschatten-Grauwerte eingestellt."},
  };
  for (const Case& c : cases) {
    FIXHeader hd;
    hf.text2.setText("alt");
    QRLSetGreyNorm(hd, c.norm);
    EXPECT_EQ(hd.RadBLev, c.black);
    EXPECT_EQ(hd.RadWLev, c.white);
    EXPECT_EQ(hf.text2.text(), std::string(c.message) + " alt");
  }
  for (int32_t norm : {0, 5, -1}) {
    FIXHeader hd;
    hd.RadBLev = 11;
    hd.RadWLev = 22;
    hf.text2.setText("alt");
    QRLSetGreyNorm(hd, norm);
    EXPECT_EQ(hd.RadBLev, 11);
    EXPECT_EQ(hd.RadWLev, 22);
    EXPECT_EQ(hf.text2.text(), " alt");
  }
}

TEST_F(GeometryTest, BorderWidthOfEveryOptionValue) {
  // Options 11 to 20 reuse the widths of 1 to 10 with mode 1. For example, option 13 maps to (13 -
  // 1) % 10 = 2, width 120, mode 1. Options outside 1 to 20 leave both outputs untouched.
  const int32_t widths[10] = {180, 0, 120, 150, 180, 210, 240, 300, 90, 0};
  for (int32_t option = 1; option <= 20; ++option) {
    int32_t width = -7, mode = -7;
    QRLBorderWidth(option, width, mode);
    EXPECT_EQ(width, widths[(option - 1) % 10]) << option;
    EXPECT_EQ(mode, option > 10 ? 1 : 0) << option;
  }
  for (int32_t option : {0, 21, -5}) {
    int32_t width = -7, mode = -8;
    QRLBorderWidth(option, width, mode);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(mode, -8);
  }
}

}  // namespace
