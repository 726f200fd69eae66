// DEM files written by GDAL's USGSDEM driver: geographic one-degree grids read
// without warnings and imported pixel for pixel, the frame half a pixel inside
// GDAL's; a UTM DEM is reported and still imported.
#include <cstring>

#include "exchange_test_util.h"

namespace {

using exchangetest::ExchangeTest;

// Int16 grid of N x N samples on whole arc seconds over 8..9 E, 47..48 N (or a
// UTM grid), written as USGS DEM; GDAL's own reading of the DEM as reference.
const char* kScript = R"(
import sys
import numpy as np
from osgeo import gdal, osr
n, epsg = int(sys.argv[1]), int(sys.argv[2])
rng = np.random.default_rng(n)
a = rng.integers(-400, 4000, (n, n)).astype(np.int16)
ds = gdal.GetDriverByName('GTiff').Create('src.tif', n, n, 1, gdal.GDT_Int16)
if epsg == 4326:
    res = 1.0 / (n - 1)
    ds.SetGeoTransform((8 - res / 2, res, 0, 48 + res / 2, 0, -res))
else:
    ds.SetGeoTransform((499985.0, 30, 0, 5300015.0, 0, -30))
srs = osr.SpatialReference()
srs.ImportFromEPSG(epsg)
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate('gd.dem', 'src.tif', format='USGSDEM')
g = gdal.Open('gd.dem')
g.ReadAsArray().astype(np.float32).tofile('gd_values.raw')
open('gd_frame.txt', 'w').write('%d %d ' % (g.RasterXSize, g.RasterYSize) + ' '.join(repr(v) for v in g.GetGeoTransform()))
)";

class DemGdalTest : public ExchangeTest {};

TEST_F(DemGdalTest, GeographicDemsImportPixelForPixel) {
  for (int n : {601, 3601}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(runPython(kScript, std::to_string(n) + " 4326"));
    const std::vector<double> fr = readNumbers("gd_frame.txt");
    ASSERT_EQ(fr.size(), 8u);
    const int32_t X = static_cast<int32_t>(fr[0]), Y = static_cast<int32_t>(fr[1]);
    const std::vector<float> arr = readFloats("gd_values.raw");
    ASSERT_EQ(arr.size(), static_cast<size_t>(X) * Y);

    EXCDemReadHeader(file("gd.dem"));
    ASSERT_EQ(FIXErrCode, 0);
    for (const std::string& l : crlfLines(DEMProtocolText)) EXPECT_NE(l.substr(0, 1), "W") << l;

    importDem("gd.dem");
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, X);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, Y);
    int wrong = 0;
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x) {
        const float theirs = arr[static_cast<size_t>((Y - y) * X + (x - 1))], ours = RMMat[0].at(x, y, 1);
        if (ours != theirs && ++wrong < 5) ADD_FAILURE() << "(" << x << ", " << y << "): " << ours << " vs " << theirs;
      }
    EXPECT_EQ(wrong, 0);
    // GDAL's corner pixel centres are the file's corners; ours lie half a
    // pixel (of the edge span over the profile count) inside.
    const double gdalSwx = fr[2] + fr[3] / 2, gdalSwy = fr[5] + Y * fr[7] - fr[7] / 2;
    const double gdalNex = fr[2] + X * fr[3] - fr[3] / 2, gdalNey = fr[5] + fr[7] / 2;
    const double half = (gdalNex - gdalSwx) / X / 2;
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPX), gdalSwx + half, 0.00005 + 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPY), gdalSwy + half, 0.00005 + 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPX), gdalNex - half, 0.00005 + 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPY), gdalNey - half, 0.00005 + 1e-9);
    if (n == 3601) {
      EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 8.0001);
      EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 8.9999);
    }
  }
}

TEST_F(DemGdalTest, UtmDemIsReportedAndStillImports) {
  ASSERT_TRUE(runPython(kScript, "201 32632"));
  EXCDemReadHeader(file("gd.dem"));
  ASSERT_EQ(FIXErrCode, 0);
  const auto lines = crlfLines(DEMProtocolText);
  for (const char* code : {"W405", "W408", "W618"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(code, 0) == 0; }))
        << code;
  importDem("gd.dem");
  EXPECT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Dem-Import: Fertig.");
}

}  // namespace
