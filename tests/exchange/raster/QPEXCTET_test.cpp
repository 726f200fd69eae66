// Tetra images: edge lengths from file lengths and image sizes, the values
// and the frame of an import, the export with its margin and clamping, short
// and tiny files that leave store 0 whole, and GDAL reading our exports.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCTET.h"
#include "tif_test_util.h"
#include "tests/judge.h"

namespace {
using tiftest::readBytes;
using tiftest::writeBytes;

// The values' bytes in the host's byte order, 4 per value and nothing else: the whole tetra file
// as these tests build it.
std::string tetra(const std::vector<int32_t>& v) {
  std::string b(v.size() * 4, '\0');
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// importTet and exportTet give the dialog its file answer and then run the tetra import or export,
// which read and fill store 0.
class TetTest : public tiftest::TifTest {
 protected:
  void importTet(const std::string& name) {
    h->answerOpen(file(name));
    EXCTetImport();
  }
  void exportTet(const std::string& name) {
    h->answerSave(file(name));
    EXCTetExport();
  }
  // Reads a file back as 32-bit values in host byte order; a tail shorter than 4 bytes is dropped.
  std::vector<int32_t> values(const std::string& name) const {
    const std::string b = readBytes(file(name));
    std::vector<int32_t> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
};

// 4096 = 4 × 32² gives 32, but 4000 still gives 32 while 3000 gives 0, and 4 × 8191² gives 4096
// rather than 8192.
TEST(TetEdge, FromFileLengthAndImageSize) {
  struct L {
    int64_t length;
    int32_t edge;
  } lengths[] = {{4096, 32}, {16384, 64}, {15876, 32}, {4194304, 1024}, {4000, 32}, {3000, 0},
                 {1000, 0},  {0, 0},      {int64_t{4} * 9000 * 9000, 8192}, {int64_t{4} * 8191 * 8191, 4096}};
  for (const L& c : lengths) EXPECT_EQ(EXCTetEdgeOfLength(c.length), c.edge) << c.length;
  struct S {
    int32_t X, Y, edge;
  } sizes[] = {{70, 20, 128}, {33, 10, 64}, {1, 1, 32}, {32, 32, 32}, {10, 100, 128}, {100000, 5, 8192}};
  // In these cases the image edge is the smallest power of two, at least 32, that holds the longer
  // side: 70 × 20 takes 128 and 33 × 10 takes 64. 100000 × 5 gives 8192.
  for (const S& c : sizes) EXPECT_EQ(EXCTetEdgeOfImage(c.X, c.Y), c.edge) << c.X << "x" << c.Y;
}

// Values are 16.16: the stored integer divided by 65536, so 3 × 32768 reads as 1.5, −65536 as −1
// and 1 as 1/65536; v[64] opens the file's second row, image row 2.
TEST_F(TetTest, ImportValuesFrameAndTexts) {
  std::vector<int32_t> v(64 * 64, 0);
  v[0] = 3 * 32768;
  v[1] = -65536;
  v[64] = 1;               // row 2, column 1
  v[64 * 64 - 1] = 0x7FFFFFFF;
  // Five trailing bytes leave the edge at 64, and image (1, 1) still takes the file's first value.
  writeBytes(file("a.tet"), tetra(v) + "extra");
  importTet("a.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  // The frame runs from 0.01 to 0.64 cm on both axes, 64 pixel centres 0.01 cm apart.
  const FIXHeader& hd = RMHeader[0];
  EXPECT_EQ(hd.ImgXXXX.lo, 64);
  EXPECT_EQ(hd.ImgYYYY.lo, 64);
  EXPECT_EQ(hd.ImgDTyp.str(), "FIXPOINT");
  EXPECT_EQ(hd.GeoNUni.str(), "CM      ");
  EXPECT_EQ(fixCur(hd.GeoSWPX), 0.01);
  EXPECT_EQ(fixCur(hd.GeoSWPY), 0.01);
  EXPECT_EQ(fixCur(hd.GeoNEPX), 0.64);
  EXPECT_EQ(fixCur(hd.GeoNEPY), 0.64);
  EXPECT_EQ(hd.RadBLev, 0);
  EXPECT_EQ(fixCur(hd.RadWLev), 255);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 1.5f);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), -1.0f);
  EXPECT_EQ(RMMat[0].at(1, 2, 1), static_cast<float>(1.0 / 65536.0));
  EXPECT_EQ(RMMat[0].at(64, 64, 1), static_cast<float>(2147483647.0 / 65536.0));
  EXPECT_EQ(RMFileName[0], "<Aus " + file("a.tet") + " Tetrabild-importiert>");
  EXPECT_EQ(status(), "Tetrabild-Import, Bildgrösse 64*64: Fertig.");
}

// Each failing read must leave store 0's header, values and name untouched. Empty and 1000-byte
// files give 15; 4000 bytes gives edge 32 yet lies 96 bytes short of 4096 and gives 52. The check
// value at(3, 2, 1) is 3 × 10 + 2.
TEST_F(TetTest, TinyShortAndCancelledLeaveStoreZeroWhole) {
  putImage(0, 3, 2, 1, "MONO", 255, 0, [](int x, int y, int) { return x * 10 + y; });
  RMFileName[0] = "<Modell>";
  struct Case {
    size_t bytes;
    uint8_t code;
  } cases[] = {{0, 15}, {1000, 15}, {4000, 52}};
  for (const Case& c : cases) {
    writeBytes(file("t.tet"), std::string(c.bytes, '\x01'));
    importTet("t.tet");
    EXPECT_EQ(FIXErrCode, c.code) << c.bytes;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(RMMat[0].at(3, 2, 1), 32.0f);
    EXPECT_EQ(RMFileName[0], "<Modell>");
  }
  // Cancelling the dialog gives 91 for both import and export, each with its own status text.
  h->cancelDialog();
  EXCTetImport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Tetrabild-Import abgebrochen");
  h->cancelDialog();
  EXCTetExport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Tetrabild-Export abgebrochen");
}

// A 70 × 20 image exports into a 128 × 128 square.
TEST_F(TetTest, ExportCarriesTheMarginAndZerosElsewhere) {
  putImage(0, 70, 20, 1, "MONO", 255, 0, [](int x, int y, int) { return x + y / 100.0; });
  // The store's values reach 16 pixels past each edge (x −15 to 86, y −15 to 36), set to 7.25
  // everywhere outside the image.
  for (int32_t y = -15; y <= 36; ++y)
    for (int32_t x = -15; x <= 86; ++x)
      if (x > 70 || y > 20 || x < 1 || y < 1) RMMat[0].at(x, y, 1) = 7.25f;
  RMMat[0].at(1, 1, 1) = 40000.0f;    // beyond 16.16: clamped
  RMMat[0].at(2, 1, 1) = -40000.0f;
  RMMat[0].at(3, 1, 1) = -9999.0f;
  RMMat[0].at(4, 1, 1) = 1.5f / 65536.0f;   // 1.5 to even: 2
  RMMat[0].at(5, 1, 1) = 2.5f / 65536.0f;   // 2.5 to even: 2
  exportTet("e.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Tetrabild-Export, Bildgröße 128*128: Fertig.");
  const std::vector<int32_t> v = values("e.tet");
  ASSERT_EQ(v.size(), 128u * 128u);
  const auto at = [&](int x, int y) { return v[static_cast<size_t>((y - 1) * 128 + (x - 1))]; };
  // 40000 and −40000 clamp to the int32 limits, while −9999 is scaled like any other value, −9999
  // × 65536.
  EXPECT_EQ(at(1, 1), 2147483647);
  EXPECT_EQ(at(2, 1), -2147483647 - 1);
  EXPECT_EQ(at(3, 1), -9999 * 65536);
  EXPECT_EQ(at(4, 1), 2);
  EXPECT_EQ(at(5, 1), 2);
  // From column 6 on, every cell up to x 86, y 36 holds its store value times 65536 rounded,
  // margin included, and everything beyond is 0; the margin before x 1 and y 1 has no place in the
  // file.
  for (int y = 1; y <= 128; ++y)
    for (int x = 6; x <= 128; ++x) {
      int32_t want = 0;
      if (x <= 86 && y <= 36) {
        const float f = (x > 70 || y > 20) ? 7.25f : static_cast<float>(x + y / 100.0);
        // The product is formed in float, then nearbyint under the default rounding mode sends
        // ties to even.
        want = static_cast<int32_t>(std::nearbyint(static_cast<double>(f * 65536.0f)));
      }
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }

  // 33 × 10 needs edge 64: 64 × 64 values of 4 bytes.
  putImage(0, 33, 10, 1, "MONO", 255, 0, [](int, int, int) { return 1; });
  exportTet("f.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(readBytes(file("f.tet")).size(), 4u * 64u * 64u);
}

// sin × 32000 spans about ±32000, inside the 16.16 range.
TEST_F(TetTest, RoundTripWithinOneStepAndGdalReadsTheExport) {
  const auto f = [](int x, int y, int) { return std::sin(x * 0.37) * 32000.0 + y * 0.001 - 5; };
  putImage(0, 256, 256, 1, "MONO", 255, 0, f);
  exportTet("r.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  importTet("r.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  // Worst difference against the float the store would hold: one 16.16 step plus float spacing,
  // which is 2⁻⁹ ≈ 0.00195 between 16384 and 32768.
  double worst = 0;
  for (int y = 1; y <= 256; ++y)
    for (int x = 1; x <= 256; ++x)
      worst = std::max(worst, std::abs(static_cast<double>(RMMat[0].at(x, y, 1)) -
                                       static_cast<double>(static_cast<float>(f(x, y, 1)))));
  EXPECT_LE(worst, 1.0 / 65536.0 + 0.002);  // the store keeps single precision

  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  putImage(0, 40, 3, 1, "MONO", 255, 0, [](int x, int y, int) { return x * 0.5 - y * 100; });
  exportTet("g.tet");
  ASSERT_EQ(FIXErrCode, 0) << status();
  // The VRT reads g.tet as 64 × 64 little-endian Int32 starting at the file's last row, 4 × 64 ×
  // 63 bytes in, with a negative line step, and scales by 1/65536.
  const int N = 64;
  const std::string vrt = "<VRTDataset rasterXSize='64' rasterYSize='64'><VRTRasterBand dataType='Int32' band='1' "
                          "subClass='VRTRawRasterBand'><SourceFilename relativeToVRT='1'>g.tet</SourceFilename>"
                          "<ImageOffset>" + std::to_string(4 * N * (N - 1)) + "</ImageOffset><PixelOffset>4"
                          "</PixelOffset><LineOffset>" + std::to_string(-4 * N) + "</LineOffset><ByteOrder>LSB"
                          "</ByteOrder><Scale>" + "1.52587890625e-05" + "</Scale></VRTRasterBand>"
                          "</VRTDataset>";
  writeBytes(file("g.vrt"), vrt);
  // Image row 1 gives −99.5 at x = 1 (0.5 − 100) and −80 at x = 40 (20 − 100); row 3 at x = 1
  // gives 0.5 − 300.
  const std::string out = tiftest::run({"python3", "-c",
                                        "from osgeo import gdal; d = gdal.Open('g.vrt'); "
                                        "b = d.GetRasterBand(1); a = b.ReadAsArray() * b.GetScale(); "
                                        "print(a[63][0], a[63][39], a[61][0], a[0][0])"},
                                       dir);
  // Top GDAL line is image row 64 (zeros); image row 1 is GDAL's last.
  EXPECT_EQ(out, "-99.5 -80.0 -299.5 0.0\n");
}

}  // namespace

namespace {

// An aborted export leaves an old file of that name as it was.
TEST_F(TetTest, AnAbortedExportKeepsTheOldFile) {
  writeBytes(file("old.tet"), "old contents");
  putImage(0, 40, 40, 1, "MONO", 255, 0, [](int x, int y, int) { return x + y; });
  // The callback raises FIXAbortSignal during the export; the code 90 matches the STL abort, but
  // here old.tet keeps its bytes.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  exportTet("old.tet");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(readBytes(file("old.tet")), "old contents");
}

}  // namespace
