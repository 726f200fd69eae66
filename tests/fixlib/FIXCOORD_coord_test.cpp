// Image, geo and map coordinates of a header.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fixlib/FIXLIB.h"

namespace {

// Converts a value to the header's fixed-point count of ten-thousandths, rounding to the nearest
// whole count: 1000.5 becomes 10005000 and 0.025 becomes 250.
int64_t cur(double v) { return static_cast<int64_t>(std::llround(v * 10000.0)); }

// A header as the coordinate functions see it; they run no header check.
FIXHeader header(int32_t X, int32_t Y, double swx, double swy, double nex, double ney, const char* unit = "E",
                 double scaX = 1, double scaY = 1) {
  // Starts from a default-built header; every field not set below keeps the value FIXHeader gives
  // it by default.
  FIXHeader h;
  // Only the lo member of the column and row counts is written.
  h.ImgXXXX.lo = X;
  h.ImgYYYY.lo = Y;
  // Corners go in as fixed-point counts, so every corner these tests pass lies on the 0.0001 grid.
  h.GeoSWPX = cur(swx);
  h.GeoSWPY = cur(swy);
  h.GeoNEPX = cur(nex);
  h.GeoNEPY = cur(ney);
  h.GeoNUni = unit;
  // The scales are fixed-point too: the default 1 stores 10000, and a scale of 0 stores 0.
  h.GeoScaX = cur(scaX);
  h.GeoScaY = cur(scaY);
  return h;
}

// The expected sizes follow PX = (NE - SW) / (X - 1): 0.05 / 2 = 0.025, 20 / 10 = 2 and -10 / 2 =
// -5; one column, no column or a zero quotient all give 1.
TEST(FIXCoordPixelSize, CornersColumnsAndZeroReplacement) {
  struct Case {
    int32_t X;
    double sw, ne, px;
  };
  const Case cases[] = {
      {1, 5, 100, 1},       // one column: always 1
      {3, 100, 100, 1},     // equal corners: 0 becomes 1
      {3, 100, 90, -5},     // north-east west of south-west: negative
      {3, 0, 0.05, 0.025},  // fractional
      {11, -10, 10, 2},
      {0, 3, 7, 1},  // no column at all is still a size of 1
  };
  for (const Case& c : cases) {
    // Two rows from 0 to 4 give PY = (4 - 0) / (2 - 1) = 4 in every case.
    FIXHeader h = header(c.X, 2, c.sw, 0, c.ne, 4);
    double PX = 0, PY = 0;
    // The code is preset to a nonzero value so the check below shows that the call clears it on
    // success.
    FIXErrCode = 77;
    FIXCoordGetPixelSize(h, PX, PY);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_DOUBLE_EQ(PX, c.px) << c.X << " " << c.sw << " " << c.ne;
    EXPECT_DOUBLE_EQ(PY, 4.0);
  }
}

TEST(FIXCoordPoints, CornersAndInverses) {
  FIXHeader h = header(5, 3, 1000.5, 2000, 1010.5, 1990);  // PX 2.5, PY -5
  double GX = 0, GY = 0, IX = 0, IY = 0;
  // Img2Geo gives SW + (I - 1) * P, so pixel (1, 1) lands on the south-west corner and pixel (5,
  // 3) on the north-east one.
  FIXCoordImg2Geo(h, 1, 1, GX, GY);
  EXPECT_DOUBLE_EQ(GX, 1000.5);
  EXPECT_DOUBLE_EQ(GY, 2000);
  FIXCoordImg2Geo(h, 5, 3, GX, GY);
  EXPECT_DOUBLE_EQ(GX, 1010.5);
  EXPECT_DOUBLE_EQ(GY, 1990);
  FIXCoordImg2Geo(h, 0.5, 0.5, GX, GY);  // lower-left corner of the image's area
  EXPECT_DOUBLE_EQ(GX, 1000.5 - 1.25);
  EXPECT_DOUBLE_EQ(GY, 2000 + 2.5);
  // Geo2Img inverts it: IX = 1 + (1003.75 - 1000.5) / 2.5 = 2.3 and IY = 1 + (1987.5 - 2000) / -5
  // = 3.5.
  FIXCoordGeo2Img(h, 1003.75, 1987.5, IX, IY);
  FIXCoordImg2Geo(h, IX, IY, GX, GY);
  EXPECT_DOUBLE_EQ(GX, 1003.75);
  EXPECT_DOUBLE_EQ(GY, 1987.5);
  EXPECT_DOUBLE_EQ(IX, 2.3);
  EXPECT_DOUBLE_EQ(IY, 3.5);
  EXPECT_EQ(FIXErrCode, 0);

  // Preset to 1 so the zero results show the call writes them: image point (0, 0) is the map
  // origin.
  double KX = 1, KY = 1;
  FIXCoordImg2Map(h, 0, 0, KX, KY);
  EXPECT_EQ(KX, 0.0);
  EXPECT_EQ(KY, 0.0);
  double QX = 0, QY = 0;
  // Only the outputs passed as pointers are filled, here QX and QY, which Img2Map at image point
  // (1, 1) must reproduce.
  FIXCoordGetPixelParameters(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, &QY);
  FIXCoordImg2Map(h, 1, 1, KX, KY);
  EXPECT_DOUBLE_EQ(KX, QX);
  EXPECT_DOUBLE_EQ(KY, QY);
  // Negative and fractional image points come back unchanged through Map2Img.
  FIXCoordImg2Map(h, 3.7, -2.25, KX, KY);
  FIXCoordMap2Img(h, KX, KY, IX, IY);
  EXPECT_DOUBLE_EQ(IX, 3.7);
  EXPECT_DOUBLE_EQ(IY, -2.25);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST(FIXCoordPoints, MapToGeoLiesOnTheFourDecimalGrid) {
  FIXHeader h = header(4, 7, 12.3456, -8, 13.3456, -6, "KM", 25000, 50000);  // PX 1/3, PY 1/3
  for (double I : {1.0, 1.5, 2.0, 2.2, 3.9, 10.01}) {
    double GX = 0, GY = 0, KX = 0, KY = 0, MX = 0, MY = 0;
    FIXCoordImg2Geo(h, I, I, GX, GY);
    FIXCoordImg2Map(h, I, I, KX, KY);
    FIXCoordMap2Geo(h, KX, KY, MX, MY);
    EXPECT_EQ(FIXErrCode, 0);
    // Map2Geo, unlike Img2Geo, puts its result on the header's 0.0001 grid, so the two agree to
    // within half a step; the extra 1e-9 allows for floating-point error.
    EXPECT_NEAR(MX, GX, 0.00005 + 1e-9) << I;
    EXPECT_NEAR(MY, GY, 0.00005 + 1e-9) << I;
    // On the grid means that MX * 10000 is a whole number.
    EXPECT_DOUBLE_EQ(MX * 10000, std::nearbyint(MX * 10000)) << I;
    EXPECT_DOUBLE_EQ(MY * 10000, std::nearbyint(MY * 10000)) << I;
  }
  double GX = 0, GY = 0;
  FIXCoordImg2Geo(h, 2, 2, GX, GY);
  // 12.3456 + 1/3 has no four-decimal form, so the rounding seen in the loop comes from Map2Geo
  // alone.
  EXPECT_NE(GX * 10000, std::nearbyint(GX * 10000));  // not on the grid by itself
}

// One row of the unit table; U, MX, QX, dpi and pixMetres are the outputs the parameter call must
// give for it.
struct UnitCase {
  const char* unit;
  double scaX;
  double nex;  // with X 3 and SW 0: PX = nex / 2
  const char* symbol;
  double U, MX, QX, dpi, pixMetres;
};

TEST(FIXCoordParameters, UnitsScalesAndFloor) {
  // The expected values follow pixMetres = PX * U, QX = pixMetres / scale * 1000, MX = U / scale *
  // 1000 and dpi = 25.4 / QX: KM at 1:50000 with PX 0.025 gives 25, QX 0.5, MX 20 and dpi 50.8.
  const UnitCase cases[] = {
      {"MM", 1, 1, "mm", 0.001, 1, 0.5, 50.8, 0.0005},
      {"KM", 50000, 0.05, "km", 1000, 20, 0.5, 50.8, 25},
      {"KMH", 50000, 0.05, "km", 1000, 20, 0.5, 50.8, 25},
      {"M", 1, 2, "m", 1, 1000, 1000, 0.0254, 1},
      {"METER", 1, 2, "m", 1, 1000, 1000, 0.0254, 1},
      {" m  ", 1, 2, "m", 1, 1000, 1000, 0.0254, 1},
      {"CM", 1, 2, "cm", 0.01, 10, 10, 2.54, 0.01},
      {"MY", 1, 2, "\u00b5", 0.000001, 0.001, 0.001, 25400, 0.000001},
      {"DEG", 1000000, 2, "\u00b0", 111195, 111.195, 111.195, 25.4 / 111.195, 111195},
      {"INCH", 1, 2, "\"", 0.0254, 25.4, 25.4, 1, 0.0254},
      {"", 1, 2, "E", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"        ", 1, 2, "E", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"E", 1, 2, "E", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"F", 1, 2, "F", 0.00001, 0.01, 0.01, 2540, 0.00001},
      {"FT", 1, 2, "??", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"MILE", 1, 2, "??", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"EX", 1, 2, "??", 0.0001, 0.1, 0.1, 254, 0.0001},
      {"MM", 0, 1, "mm", 0.001, 1, 0.5, 50.8, 0.0005},                // scale 0 reads 1
      {"MY", 1000000, 0.0002, "\u00b5", 0.000001, 1e-9, 1e-12, 2.54e13, 1e-10},  // raised to 1e-12
      {"MY", 1000000, -0.0002, "\u00b5", 0.000001, 1e-9, -1e-12, -2.54e13, -1e-10},
      {"MM", 1, 0, "mm", 0.001, 1, 1, 25.4, 0.001},  // equal corners: PX 1
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.scaX));
    FIXHeader h = header(3, 2, 0, 0, c.nex, 1, c.unit, c.scaX, 1);
    std::string sym = "unset";
    double U = -1, MX = -1, QX = -1, dpi = -1, pm = -1, zero = -1, sx = -1, stored = -1;
    // Argument slots used: 2 the scale as applied, 9 QX, 11 dpi, 15 MX, 19 the stored scale, 21 U,
    // 22 an output every case expects to be 0, 25 pixMetres; all other slots are passed as null.
    FIXCoordGetPixelParameters(h, &sym, &sx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, nullptr, &dpi,
                               nullptr, nullptr, nullptr, &MX, nullptr, nullptr, nullptr, &stored, nullptr, &U, &zero,
                               nullptr, nullptr, &pm);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(sym, c.symbol);
    EXPECT_DOUBLE_EQ(U, c.U);
    EXPECT_DOUBLE_EQ(MX, c.MX);
    // QX keeps its sign but its size is raised to at least 1e-12: MY at 1:1000000 with PX 0.0001
    // would give 1e-13, and dpi follows the raised value, 25.4 / 1e-12 = 2.54e13.
    EXPECT_DOUBLE_EQ(QX, c.QX);
    EXPECT_NEAR(dpi, c.dpi, std::fabs(c.dpi) * 1e-12);
    EXPECT_DOUBLE_EQ(pm, c.pixMetres);
    EXPECT_EQ(zero, 0.0);
    // A stored scale of 0 is applied as 1, while slot 19 still reports the stored 0.
    EXPECT_DOUBLE_EQ(sx, c.scaX == 0 ? 1 : c.scaX);
    EXPECT_DOUBLE_EQ(stored, c.scaX);
  }
}

TEST(FIXCoordParameters, AllOutputsInOrder) {
  // KM at 1:50000 / 1:25000, 3 x 5 pixels of 0.025 x 0.05 km.
  FIXHeader h = header(3, 5, 10, 20, 10.05, 20.2, "KM", 50000, 25000);
  std::string sym;
  // Indexed by argument slot so that o[i] pairs with want[i]; the symbol takes slot 1 and o[0],
  // o[1] stay unused. The preset -123 shows that every slot is written.
  double o[27];
  for (double& v : o) v = -123;
  FIXCoordGetPixelParameters(h, &sym, &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11], &o[12],
                             &o[13], &o[14], &o[15], &o[16], &o[17], &o[18], &o[19], &o[20], &o[21], &o[22], &o[23],
                             &o[24], &o[25], &o[26]);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(sym, "km");
  // With PX 0.025 and PY 0.05 km: 0.075 and 0.25 are 3 and 5 pixels, 1.5 = 0.075 * 20 and 10 =
  // 0.25 * 40, 20 and 5 are the dpi values over 2.54, 0.05 and 0.025 are 1 / 20 and 1 / 40, and
  // 75, 250, 25 and 50 are the width, height and pixel sizes in metres.
  const double want[27] = {0,     0,     50000, 0.075, 0.25, 0.025, 0.05, 1.5,  10,   0.5,
                           2,     50.8,  12.7,  20,    5,    20,    40,   0.05, 0.025, 50000,
                           25000, 1000,  0,     75,    250,  25,    50};
  for (int i = 2; i <= 26; ++i) EXPECT_NEAR(o[i], want[i], std::fabs(want[i]) * 1e-12) << "output " << i;
}

TEST(FIXCoordFaults, ExtremeCornersAndPoints) {
  // The corner difference leaves the fixed-point range: fault 59 (overflow).
  FIXHeader h = header(3, 3, 0, 0, 1, 1);
  // The corners differ by 2^64 - 1 counts, which no int64 holds.
  h.GeoSWPX = std::numeric_limits<int64_t>::min();
  h.GeoNEPX = std::numeric_limits<int64_t>::max();
  double PX = 7, PY = 7;
  FIXCoordGetPixelSize(h, PX, PY);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, 6);
  std::string text;
  FIXDescErrorText(FIXErrCode, text);
  // Only the leading words of the message are checked, through rfind at position 0.
  EXPECT_EQ(text.rfind("Systemfehler bei Fixbildzugriff", 0), 0u);

  std::string sym = "kept";
  double QX = 7, zero = 7;
  FIXCoordGetPixelParameters(h, &sym, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &zero);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(sym, "kept");  // nothing stored before the fault
  EXPECT_EQ(QX, 7);
  EXPECT_EQ(zero, 7);

  // The point conversions keep the code and still return numbers.
  double GX = 0, GY = 0, IX = 0, IY = 0;
  FIXCoordImg2Geo(h, 2, 2, GX, GY);
  EXPECT_EQ(FIXErrCode, 59);
  FIXCoordGeo2Img(h, 2, 2, IX, IY);
  EXPECT_EQ(FIXErrCode, 59);
  // Geo2Img still yields a number rather than NaN while code 59 stays set.
  EXPECT_FALSE(std::isnan(IX));
  FIXCoordImg2Map(h, 2, 2, GX, GY);
  EXPECT_EQ(FIXErrCode, 59);
  FIXCoordMap2Img(h, 2, 2, IX, IY);
  EXPECT_EQ(FIXErrCode, 59);
  FIXCoordMap2Geo(h, 2, 2, GX, GY);
  EXPECT_EQ(FIXErrCode, 59);

  // A map point whose geo coordinate leaves the fixed-point range.
  FIXHeader g = header(3, 3, 0, 0, 2, 2, "KM", 1, 1);
  // Infinity and NaN fail in the same way as the huge values, and GX and GY keep their preset 5.
  for (double k : {1e30, -1e30, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    GX = 5, GY = 5;
    FIXCoordMap2Geo(g, k, 0, GX, GY);
    EXPECT_EQ(FIXErrCode, 59) << k;
    EXPECT_EQ(GX, 5) << k;
    EXPECT_EQ(GY, 5) << k;
  }
  // Just inside the range still works and clears the code.
  FIXCoordMap2Geo(g, 0, 0, GX, GY);
  EXPECT_EQ(FIXErrCode, 0);
}

TEST(FIXCoordFaults, ExtremeButValidCornersAndScales) {
  FIXHeader h = header(2, 2, 0, 0, 0, 0, "DE", 0, 0);
  // Corners of plus and minus 2^61 counts differ by 2^62, which still fits in an int64, so no
  // fault arises.
  h.GeoSWPX = -(int64_t{1} << 61);
  h.GeoNEPX = int64_t{1} << 61;
  h.GeoScaX = 1;  // 0.0001: the smallest scale number
  std::string sym;
  double QX = 0, dpi = 0, wm = 0;
  FIXCoordGetPixelParameters(h, &sym, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, nullptr,
                             &dpi, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &wm);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(std::isfinite(QX));
  EXPECT_TRUE(std::isfinite(dpi));
  EXPECT_TRUE(std::isfinite(wm));
  // Dividing by the smallest scale pushes QX above 1e20, yet every output requested stays finite.
  EXPECT_GT(QX, 1e20);
}

}  // namespace
