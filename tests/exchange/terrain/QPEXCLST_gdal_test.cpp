// The XYZ list commands against GDAL: lists GDAL's XYZ driver writes are
// gridded bit for bit into what GDAL reads from them (both axis orders, the
// direct and the memory-buffered import); lists we write open in GDAL with our
// frame and values.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/terrain/QPEXCLST.h"
#include "exchange_test_util.h"
#include "platform/dialogs.h"

namespace {

using exchangetest::ExchangeTest;

// A random Float32 grid with pixel centres on multiples of the pixel size,
// written by GDAL's XYZ driver (LF line ends), what GDAL reads from that list
// (north row first), and the same list with X and Y swapped.
const char* kLstGdalWriteScript = R"(
import sys
import numpy as np
from osgeo import gdal
cols, rows, seed, size, prec = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
rng = np.random.default_rng(seed)
a = (rng.standard_normal((rows, cols)) * 10.0 ** rng.integers(-3, 4, (rows, cols))).astype(np.float32)
ds = gdal.GetDriverByName('GTiff').Create('src.tif', cols, rows, 1, gdal.GDT_Float32)
ds.SetGeoTransform((1000 * size - size / 2, size, 0, 2000 * size + (rows - 0.5) * size, 0, -size))
ds.GetRasterBand(1).WriteArray(a)
ds = None
opts = [] if prec == '-' else ['DECIMAL_PRECISION=' + prec]
gdal.Translate('gd.xyz', 'src.tif', format='XYZ', creationOptions=opts)
gdal.Open('gd.xyz').ReadAsArray().astype(np.float32).tofile('gd_values.raw')
with open('gd.xyz') as f, open('gd_yx.xyz', 'w') as o:
    for line in f:
        x, y, z = line.split()
        o.write(y + ' ' + x + ' ' + z + '\n')
)";

class ListGdalTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    EXCLstResetFactors();
  }
  void import(const std::string& name, double g, double order, bool mem) {
    importBy(name, g, order, mem ? kMem : kDirect);
  }
  enum Variant { kDirect, kMem, kFile };
  void importBy(const std::string& name, double g, double order, Variant v) {
    h->answerOpen(file(name));
    h->answerBox("Analysieren", platform::kIdOK);
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{g, 0, order, 10000}});
    if (v == kMem) EXCLstImportMem();
    else if (v == kFile) EXCLstImportFileBlocks(1000, 20);
    else EXCLstImport();
  }
  // The south-west and north-east centres of store 0, as the header holds
  // them (four decimals).
  void expectFrame(double swx, double swy, double g, int cols, int rows) {
    auto four = [](double v) { return std::nearbyint(v * 10000) / 10000; };
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPX), four(swx), 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPY), four(swy), 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPX), four(swx + (cols - 1) * g), 1e-9);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPY), four(swy + (rows - 1) * g), 1e-9);
  }
  void expectGrid(const std::vector<float>& arr, int cols, int rows) {
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, cols);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, rows);
    int mismatches = 0;
    for (int y = 1; y <= rows; ++y)
      for (int x = 1; x <= cols; ++x) {
        const float theirs = arr[static_cast<size_t>((rows - y) * cols + (x - 1))];
        const float ours = RMMat[0].at(x, y, 1);
        if (std::memcmp(&theirs, &ours, 4) != 0 && ++mismatches < 5)
          ADD_FAILURE() << "(" << x << ", " << y << "): " << ours << " vs GDAL " << theirs;
      }
    EXPECT_EQ(mismatches, 0);
  }
};

TEST_F(ListGdalTest, GdalListsGridBitForBitInBothAxisOrders) {
  struct Case {
    int cols, rows, seed;
    double size;
    const char* precision;
    bool mem;
  } cases[] = {{17, 11, 1, 10, "-", false}, {4, 30, 2, 0.5, "-", false}, {23, 9, 3, 25, "4", true},
               {12, 12, 4, 2, "4", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ASSERT_TRUE(runPython(kLstGdalWriteScript, std::to_string(c.cols) + " " + std::to_string(c.rows) + " " +
                                            std::to_string(c.seed) + " " + std::to_string(c.size) + " " +
                                            c.precision));
    const std::vector<float> arr = readFloats("gd_values.raw");
    ASSERT_EQ(arr.size(), static_cast<size_t>(c.cols) * c.rows);
    import("gd.xyz", c.size, 0, c.mem);
    expectGrid(arr, c.cols, c.rows);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPX), 1000 * c.size);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPY), 2000 * c.size);
    import("gd_yx.xyz", c.size, 1, c.mem);
    expectGrid(arr, c.cols, c.rows);
    EXPECT_DOUBLE_EQ(cur(RMHeader[0].GeoSWPX), 1000 * c.size);
  }
}

// A Float32 grid of sixteenths (kept exactly by the buffered imports too)
// whose south-west cell centre is (x0, y0), off the multiples of the cell
// size; GDAL's XYZ driver writes the cell centres with the separator asked
// for, the file is turned to CR LF if asked, and GDAL reads it back: the
// values (north row first), the frame, and the same list with X and Y
// swapped.
const char* kLstCentreScript = R"(
import sys
import numpy as np
from osgeo import gdal
cols, rows, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
size, x0, y0 = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
sep = {'blank': ' ', 'comma': ',', 'tab': '\t'}[sys.argv[7]]
crlf = sys.argv[8] == '1'
rng = np.random.default_rng(seed)
a = (np.round(rng.standard_normal((rows, cols)) * 16000) / 16 - 2000).astype(np.float32)
ds = gdal.GetDriverByName('GTiff').Create('src.tif', cols, rows, 1, gdal.GDT_Float32)
ds.SetGeoTransform((x0 - size / 2, size, 0, y0 + (rows - 0.5) * size, 0, -size))
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate('gd.xyz', 'src.tif', format='XYZ', creationOptions=['COLUMN_SEPARATOR=' + sep])
lines = open('gd.xyz', 'rb').read().decode().splitlines()
end = '\r\n' if crlf else '\n'
open('gd.xyz', 'wb').write(''.join(l + end for l in lines).encode())
open('gd_yx.xyz', 'wb').write(''.join(sep.join([f[1], f[0], f[2]]) + end for f in (l.split(sep) for l in lines)).encode())
g = gdal.Open('gd.xyz')
assert (g.RasterXSize, g.RasterYSize) == (cols, rows)
g.ReadAsArray().astype(np.float32).tofile('gd_values.raw')
open('gd_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()))
)";

// Lists of cell centres, as GDAL writes them, come back with GDAL's size,
// frame and values through all three imports, in any separator and line end.
TEST_F(ListGdalTest, CellCentreListsKeepGdalsFrameAndValues) {
  struct Case {
    int cols, rows, seed;
    double size, x0, y0;
    const char* sep;
    bool crlf;
  } cases[] = {{20, 23, 1, 2.5, 500001.25, 5299943.75, "blank", false},
               {20, 23, 2, 2.5, 500001.25, 5299943.75, "comma", true},
               {20, 23, 3, 2.5, 500001.25, 5299943.75, "tab", false},
               {20, 23, 4, 2.5, 500001.25, 5299943.75, "blank", true},
               // A bathymetry model: every other row would fall into its neighbour.
               {120, 91, 5, 100, 350050, 5600050, "blank", false},
               {17, 12, 6, 0.3, -7.15, 12.05, "tab", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    char frame[128];
    std::snprintf(frame, sizeof frame, " %.17g %.17g %.17g ", c.size, c.x0, c.y0);
    ASSERT_TRUE(runPython(kLstCentreScript, std::to_string(c.cols) + " " + std::to_string(c.rows) + " " +
                                                std::to_string(c.seed) + frame + c.sep + " " + (c.crlf ? "1" : "0")));
    const std::vector<float> arr = readFloats("gd_values.raw");
    ASSERT_EQ(arr.size(), static_cast<size_t>(c.cols) * c.rows);
    const std::vector<double> gt = readNumbers("gd_frame.txt");
    ASSERT_EQ(gt.size(), 6u);
    const double swx = gt[0] + gt[1] / 2, swy = gt[3] + c.rows * gt[5] - gt[5] / 2;
    for (Variant v : {kDirect, kMem, kFile}) {
      SCOPED_TRACE(v);
      importBy("gd.xyz", c.size, 0, v);
      expectGrid(arr, c.cols, c.rows);
      expectFrame(swx, swy, c.size, c.cols, c.rows);
    }
    importBy("gd_yx.xyz", c.size, 1, kDirect);
    expectGrid(arr, c.cols, c.rows);
    expectFrame(swx, swy, c.size, c.cols, c.rows);
  }
}

// An image whose cell centres lie off the multiples of the cell size keeps
// its frame and values through list export and import.
TEST_F(ListGdalTest, CentresOffTheMultiplesSurviveExportAndImport) {
  makeImage(20, 23, 500001.25, 5299943.75, 2.5, 2.5,
            [](int32_t x, int32_t y) { return static_cast<float>((x * 37 + y * 101) % 4000) / 16 - 100; });
  const ImageMatrix before = RMMat[0];
  h->answerSave(file("ours.xyz"));
  EXCLstExport(0, -1, -1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  for (Variant v : {kDirect, kMem, kFile}) {
    SCOPED_TRACE(v);
    importBy("ours.xyz", 2.5, 0, v);
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 20);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, 23);
    expectFrame(500001.25, 5299943.75, 2.5, 20, 23);
    for (int y = 1; y <= 23; ++y)
      for (int x = 1; x <= 20; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), before.at(x, y, 1)) << x << "," << y;
  }
}

const char* kLstGdalReadScript = R"(
import numpy as np
from osgeo import gdal
g = gdal.Open('ours.xyz')
open('ours_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()) + ' %d %d' % (g.RasterXSize, g.RasterYSize))
g.GetRasterBand(1).ReadAsArray().astype(np.float64).tofile('ours_values.raw')
)";

TEST_F(ListGdalTest, GdalReadsOurListsWithFrameAndValues) {
  struct Case {
    int32_t X, Y;
    double swx, swy, g;
    int16_t tab;
    int32_t dz;
  } cases[] = {{9, 6, 500000, 5300000, 1.0, 0, -1}, {5, 14, -120, 470, 2.5, -1, 3}, {3, 3, 0, 0, 30, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    makeImage(c.X, c.Y, c.swx, c.swy, c.g, c.g,
              [](int32_t x, int32_t y) { return float(std::sin(x * 0.7 + y) * 300.0 + y * 0.001); });
    h->answerSave(file("ours.xyz"));
    EXCLstExport(c.tab, -1, c.dz);
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_TRUE(runPython(kLstGdalReadScript));
    const std::vector<double> fr = readNumbers("ours_frame.txt");
    ASSERT_EQ(fr.size(), 8u);
    EXPECT_NEAR(fr[0], c.swx - c.g / 2, 1e-6);
    EXPECT_NEAR(fr[1], c.g, 1e-9);
    EXPECT_NEAR(fr[3], c.swy + (c.Y - 0.5) * c.g, 1e-6);
    EXPECT_NEAR(fr[5], -c.g, 1e-9);
    ASSERT_EQ(fr[6], c.X);
    ASSERT_EQ(fr[7], c.Y);
    const std::string raw = readFile("ours_values.raw");
    ASSERT_EQ(raw.size(), static_cast<size_t>(c.X) * c.Y * 8);
    const double* v = reinterpret_cast<const double*>(raw.data());
    const double tol = c.dz < 0 ? 0.00005 : 0.5 * std::pow(10.0, -c.dz);
    for (int32_t y = 1; y <= c.Y; ++y)
      for (int32_t x = 1; x <= c.X; ++x)
        EXPECT_NEAR(v[(c.Y - y) * c.X + (x - 1)], RMMat[0].at(x, y, 1), tol * 1.0001) << x << "," << y;
  }
}

}  // namespace
