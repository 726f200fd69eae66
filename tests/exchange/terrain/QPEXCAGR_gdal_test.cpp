// The Arc ASCII grid commands against GDAL: grids GDAL writes are imported
// bit for bit with GDAL's frame; grids we write open in GDAL with our frame,
// nodata and values.
#include <cmath>
#include <cstring>

#include "exchange_test_util.h"

namespace {

using exchangetest::ExchangeTest;

// Random Float32 grids with cells of -9999 and a frame off the integers,
// written by GDAL's AAIGrid driver (LF line ends, leading blanks) with the
// nodata value -9999 or with none (no NODATA_value line then), the file
// turned to CR LF if asked, and what GDAL reads back from it: the array
// (north row first) and the geotransform.
const char* kWriteScript = R"(
import sys
import numpy as np
from osgeo import gdal
cols, rows, seed, nodata, crlf = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1', sys.argv[5] == '1'
rng = np.random.default_rng(seed)
a = (rng.standard_normal((rows, cols)) * 10.0 ** rng.integers(-3, 6, (rows, cols))).astype(np.float32)
a[rng.random((rows, cols)) < 0.1] = -9999
a[0, 0] = 0.5
ds = gdal.GetDriverByName('GTiff').Create('src.tif', cols, rows, 1, gdal.GDT_Float32)
ds.SetGeoTransform((4567.125, 2.5, 0, 9876.25, 0, -2.5))
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate('gd.agr', 'src.tif', format='AAIGrid', **({'noData': -9999} if nodata else {}))
text = open('gd.agr', 'rb').read()
assert (b'NODATA_value' in text) == nodata
if crlf:
    open('gd.agr', 'wb').write(text.replace(b'\n', b'\r\n'))
g = gdal.Open('gd.agr')
g.ReadAsArray().astype(np.float32).tofile('gd_values.raw')
open('gd_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()))
)";

TEST_F(ExchangeTest, GdalGridsImportBitForBit) {
  struct Case {
    int cols, rows, seed;
    bool nodata, crlf;
  } cases[] = {{37, 23, 1, true, false}, {3, 70, 2, true, true},   {250, 41, 3, true, false},
               {37, 23, 4, false, false}, {29, 31, 5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ASSERT_TRUE(runPython(kWriteScript, std::to_string(c.cols) + " " + std::to_string(c.rows) + " " +
                                            std::to_string(c.seed) + " " + (c.nodata ? "1" : "0") + " " +
                                            (c.crlf ? "1" : "0")));
    const std::vector<float> arr = readFloats("gd_values.raw");
    const std::vector<double> gt = readNumbers("gd_frame.txt");
    ASSERT_EQ(arr.size(), static_cast<size_t>(c.cols) * c.rows);
    ASSERT_EQ(gt.size(), 6u);
    // This confirms that the script really turned the file to CR LF only when asked.
    ASSERT_EQ(readFile("gd.agr").find("\r\n") != std::string::npos, c.crlf);
    importAgr("gd.agr");
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(status(), "Arc Ascii Grid-Import, Bildgrösse " + std::to_string(c.cols) + "*" +
                            std::to_string(c.rows) + ": Fertig.");
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, c.cols);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, c.rows);
    // gt[1] is GDAL's cell width. gt[0] and gt[3] are the west and north edges, not cell centres.
    const double cs = gt[1];
    // The south-west centre lies half a cell inside the edge: 4567.125 + 1.25 = 4568.375. The
    // tolerance of 0.00005 is half a step at four decimals.
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPX), gt[0] + cs / 2, 0.00005);
    // gt[5] is negative, so gt[3] + rows * gt[5] is the south edge. For 23 rows: 9876.25 - 57.5 +
    // 1.25 = 9820.0.
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPY), gt[3] + c.rows * gt[5] + cs / 2, 0.00005);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPY), gt[3] - cs / 2, 0.00005);
    int mismatches = 0;
    for (int y = 1; y <= c.rows; ++y)
      for (int x = 1; x <= c.cols; ++x) {
        // GDAL's array starts with the north row, so our row y is array row rows - y.
        const float theirs = arr[static_cast<size_t>((c.rows - y) * c.cols + (x - 1))];
        const float ours = RMMat[0].at(x, y, 1);
        // memcmp compares bits, so it also catches differences that == would miss, such as -0
        // against 0. Only the first four are reported.
        if (std::memcmp(&theirs, &ours, 4) != 0 && ++mismatches < 5)
          ADD_FAILURE() << "(" << x << ", " << y << "): " << ours << " vs GDAL " << theirs;
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// Opens our file with GDAL and writes seven numbers: the six geotransform terms and the band's
// nodata value. The array is written as float64 so that GDAL's values are not rounded again.
const char* kReadScript = R"(
import numpy as np
from osgeo import gdal
g = gdal.Open('ours.agr')
b = g.GetRasterBand(1)
open('ours_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()) + ' ' + repr(b.GetNoDataValue()))
b.ReadAsArray().astype(np.float64).tofile('ours_values.raw')
)";

TEST_F(ExchangeTest, GdalReadsOurGridsWithFrameNoDataAndValues) {
  struct Case {
    int32_t X, Y;
    double swx, swy, px;
  } cases[] = {{31, 19, 500000.5, 5300000.25, 1.0}, {5, 44, -12.3456, 47.0001, 0.0025}, {64, 3, 0, 0, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    auto f = [&](int32_t x, int32_t y) {
      // Values run over powers of ten from 1e-3 to 1e5, with cells of -9999 where 3x + y is a
      // multiple of 11.
      if ((x * 3 + y) % 11 == 0) return -9999.0f;
      return static_cast<float>(std::cos(x * 0.7 + y) * std::pow(10.0, (x + y) % 9 - 3));
    };
    makeImage(c.X, c.Y, c.swx, c.swy, c.px, c.px, f);
    exportAgr("ours.agr");
    ASSERT_EQ(FIXErrCode, 0);
    ASSERT_TRUE(runPython(kReadScript));
    const std::vector<double> gt = readNumbers("ours_frame.txt");
    ASSERT_EQ(gt.size(), 7u);
    // The centres are read back from the stored header, not from the case, because the store keeps
    // four decimals.
    const double px = c.px, swx = cur(RMHeader[0].GeoSWPX), swy = cur(RMHeader[0].GeoSWPY);
    // Half a pixel is taken to four decimals before it is subtracted.
    const double half = std::nearbyint(px / 2 * 10000) / 10000;
    EXPECT_NEAR(gt[0], swx - half, 1e-9);
    EXPECT_NEAR(gt[1], px, 1e-12);
    EXPECT_EQ(gt[2], 0);
    // GDAL's north edge is the south-west corner plus Y cells.
    EXPECT_NEAR(gt[3], swy - half + c.Y * px, 1e-6);
    EXPECT_EQ(gt[4], 0);
    EXPECT_NEAR(gt[5], -px, 1e-12);
    EXPECT_EQ(gt[6], -9999);
    const std::string b = readFile("ours_values.raw");
    ASSERT_EQ(b.size(), static_cast<size_t>(c.X) * c.Y * 8);
    std::vector<double> arr(static_cast<size_t>(c.X) * c.Y);
    std::memcpy(arr.data(), b.data(), b.size());
    for (int32_t y = 1; y <= c.Y; ++y)
      for (int32_t x = 1; x <= c.X; ++x) {
        const float ours = RMMat[0].at(x, y, 1);
        const double theirs = arr[static_cast<size_t>((c.Y - y) * c.X + (x - 1))];
        // step is one float ulp at |ours|. The tolerance allows that step plus 5e-9 for the
        // decimal text.
        const double step = std::nextafter(std::fabs(ours), INFINITY) - std::fabs(ours);
        EXPECT_NEAR(theirs, ours, 5e-9 + step) << x << "," << y;
      }
  }
}

}  // namespace
