// Raw data: the dialogs and their remembered values, levels from the values
// read, refused files that leave store 0 whole, and our exports read by GDAL
// as raw VRT bands of every storage type.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/raster/QPEXCRAW.h"
#include "tif_test_util.h"
#include "tests/judge.h"

namespace {
using tiftest::readBytes;
using tiftest::writeBytes;

// Each test drives the raw import and export through queued dialog answers.
class RawTest : public tiftest::TifTest {
 protected:
  // Imports `name` with the dialog answered by columns, rows, header bytes, type.
  void importRaw(const std::string& name, std::array<double, 4> values) {
    // The open dialog gets the file, then the parameter dialog gets the values with false for not
    // cancelled. A true with no values cancels it.
    h->answerOpen(file(name));
    hf.paramDialogAnswers.push_back({false, values});
    EXCRawImport();
  }
  void exportRaw(const std::string& name) {
    h->answerSave(file(name));
    EXCRawExport();
  }
  // Builds 100 bytes in 10..254, given by 10 + (k·37) mod 245, starting at 10. Byte 50 is forced
  // to 254 so the maximum is known.
  static std::string bytes100() {
    std::string b;
    for (int k = 0; k < 100; ++k) b += static_cast<char>(10 + (k * 37) % 245);
    b[50] = static_cast<char>(254);
    return b;
  }
  // Store 0 as a recognisable 3 x 2 image, to see that a failure leaves it.
  static void previousImage() {
    // Pixel (x, y) is 10x + y, so (3, 2) holds 32.
    putImage(0, 3, 2, 1, "MONO", 255, 0, [](int x, int y, int) { return x * 10 + y; });
    RMFileName[0] = "<Modell>";
  }
  static void expectPreviousImage() {
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2);
    // The matrix's x extent is the width plus 32.
    EXPECT_EQ(RMMat[0].nx(), 3 + 32);
    EXPECT_EQ(RMMat[0].at(3, 2, 1), 32.0f);
    EXPECT_EQ(RMFileName[0], "<Modell>");
  }
};

// Must stay the first raw import of the test program: the dialog remembers.
TEST_F(RawTest, DialogFirstOffersDefaultsThenTheLastValuesClamped) {
  writeBytes(file("a.raw"), bytes100());
  importRaw("a.raw", {10, 10, 0, 4});
  ASSERT_EQ(FIXErrCode, 0) << status();
  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  const HFParamDialog& d = hf.paramDialogs[0].first;
  EXPECT_FALSE(hf.paramDialogs[0].second);
  EXPECT_EQ(d.caption, "Rohdaten-Import");
  EXPECT_EQ(d.text,
            "Bitte Zeilenzahl, Spaltenzahl, Headerbytes und Datentyp angeben. Datentyp:  2=Binary  3=Nonary  4=Byte  "
            "5=Char  6=Short  7=Relief  8=Tetrabyte  9=Integer  10=Fixpoint  11=Single  12=Octabyte  13=Long  "
            "14=Currency  15=Double  16=Complex.");
  EXPECT_EQ(d.label, (std::array<std::string, 4>{"Spaltenanzahl", "Zeilenanzahl", "Anzahl eventueller Headerbytes",
                                                 "Datentyp 2-16"}));
  // Sizes span the full int32 range and are clamped afterwards. Header bytes start at 0, and types
  // run from 2 to 16.
  EXPECT_EQ(d.min, (std::array<double, 4>{-2147483648.0, -2147483648.0, 0, 2}));
  EXPECT_EQ(d.max, (std::array<double, 4>{2147483647.0, 2147483647.0, 2147483647.0, 16}));
  EXPECT_EQ(d.value, (std::array<double, 4>{512, 512, 0, 4}));

  // Sizes of 0 or below become 1 and are offered as 1 next time.
  writeBytes(file("one.raw"), std::string("\x07", 1));
  // Sizes of 0 and -5 become 1 × 1, read from the one-byte file.
  importRaw("one.raw", {0, -5, 0, 4});
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 1);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 7.0f);
  // The third dialog offers the clamped 1, 1 from the second import, not the 0, -5 that was
  // answered.
  importRaw("one.raw", {1, 1, 0, 4});
  ASSERT_EQ(hf.paramDialogs.size(), 3u);
  EXPECT_EQ(hf.paramDialogs[2].first.value, (std::array<double, 4>{1, 1, 0, 4}));
}

TEST_F(RawTest, ByteFileComesBackByteForByteAndHeaderBytesAreSkipped) {
  const std::string data = bytes100();
  writeBytes(file("a.raw"), data);
  importRaw("a.raw", {10, 10, 0, 4});
  ASSERT_EQ(FIXErrCode, 0) << status();
  const FIXHeader& hd = RMHeader[0];
  EXPECT_EQ(hd.ImgDTyp.str(), "BYTE    ");
  EXPECT_EQ(hd.ImgNofB.lo, 1);
  EXPECT_EQ(hd.GeoNUni.str(), "M       ");
  // Geometry is in metres, one metre per pixel, all times 10000, so the centres run from 1 to 10.
  EXPECT_EQ(hd.GeoScaX, 10000 * 10000);
  EXPECT_EQ(hd.GeoScaY, 10000 * 10000);
  EXPECT_EQ(hd.GeoSWPX, 10000);
  EXPECT_EQ(hd.GeoNEPX, 10 * 10000);
  EXPECT_EQ(hd.GeoNEPY, 10 * 10000);
  // Values 10..254: white 10, black 254.
  EXPECT_EQ(hd.RadWLev, 10 * 10000);
  EXPECT_EQ(hd.RadBLev, 254 * 10000);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("a.raw") + " Rohdaten-importiert>");
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(status(), "Rohdaten-Import: Fertig.");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Rohdaten-Import: Datei lesen ..."),
            hf.text2.log.end());
  // The file's first row is image row 1.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), static_cast<uint8_t>(data[0]));
  EXPECT_EQ(RMMat[0].at(10, 10, 1), static_cast<uint8_t>(data[99]));

  // The export writes the bytes back unchanged and leaves the header equal bit for bit.
  const FIXHeader before = RMHeader[0];
  exportRaw("b.raw");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(readBytes(file("b.raw")), data);
  EXPECT_EQ(std::memcmp(&RMHeader[0], &before, sizeof before), 0);

  // The header-bytes value skips the 128 leading bytes of 0xEE.
  writeBytes(file("h.raw"), std::string(128, '\xEE') + data);
  importRaw("h.raw", {10, 10, 128, 4});
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMMat[0].at(1, 1, 1), static_cast<uint8_t>(data[0]));
  EXPECT_EQ(RMMat[0].at(10, 10, 1), static_cast<uint8_t>(data[99]));
}

TEST_F(RawTest, LevelsFromTheValuesFound) {
  struct Case {
    std::vector<float> values;
    double white, black;
  } cases[] = {
      {{0, 255, 7, 100}, 0, 256},             // 0 - 0 and 255.5 to even
      {{-9999, -9999, -9999, -9999}, 1e12, -1e12},
      {{-9999, 2, 4, 3}, 2, 4},               // 1.5 and 4.5 to even
      {{-2, -4, -3, -9999}, -4, -2},          // -3.5 and -2.5 to even
      {{-2.5f, 3.5f, 0, 0}, -2, 4},
  };
  for (const Case& c : cases) {
    // Copies four float32 values in memory order into a 2 × 2 file of type 11 (Single).
    std::string b(c.values.size() * 4, '\0');
    std::memcpy(b.data(), c.values.data(), b.size());
    writeBytes(file("s.raw"), b);
    importRaw("s.raw", {2, 2, 0, 11});
    ASSERT_EQ(FIXErrCode, 0) << status();
    // Values of -9999 take no part. When every value is -9999, the levels stay at 1e12 and -1e12.
    EXPECT_EQ(fixCur(RMHeader[0].RadWLev), c.white) << c.values[1];
    EXPECT_EQ(fixCur(RMHeader[0].RadBLev), c.black) << c.values[1];
  }
}

TEST_F(RawTest, CancelsAndRefusedFilesLeaveStoreZeroWhole) {
  // Store 0 is set up once, and every failure below must leave it whole.
  previousImage();
  h->cancelDialog();
  EXCRawImport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Rohdaten-Import abgebrochen");
  expectPreviousImage();

  hf.text2.setText("vorher");
  writeBytes(file("a.raw"), bytes100());
  h->answerOpen(file("a.raw"));
  // A true with no values cancels the parameter dialog. FIXErrCode becomes 91, but the status text
  // stays as set.
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  EXCRawImport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "vorher");
  expectPreviousImage();

  // Shorter than promised, behind its header bytes, and empty.
  importRaw("a.raw", {10, 11, 0, 4});
  EXPECT_EQ(FIXErrCode, 52);
  expectPreviousImage();
  importRaw("a.raw", {10, 10, 1, 4});
  EXPECT_EQ(FIXErrCode, 52);
  expectPreviousImage();
  writeBytes(file("e.raw"), "");
  importRaw("e.raw", {10, 10, 0, 4});
  EXPECT_NE(FIXErrCode, 0);
  expectPreviousImage();
  // A size whose store exceeds memory: the library refuses before allocating.
  importRaw("a.raw", {262144, 262144, 0, 15});
  EXPECT_NE(FIXErrCode, 0);
  expectPreviousImage();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);

  // Cancelling the export's save dialog gives 91.
  h->cancelDialog();
  EXCRawExport();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Rohdaten-Export abgebrochen");
}

TEST_F(RawTest, ExportWritesBandOneOnlyAndKeepsTheHeader) {
  // There are three bands, but only band 1, x + 10y + 100, is exported.
  putImage(0, 5, 3, 3, "RGB", 255, 0, [](int x, int y, int b) { return x + 10 * y + 100 * b; });
  // FIXPOINT is written as int32 times 10000.
  RMHeader[0].ImgDTyp = "FIXPOINT";
  RMHeader[0].ComTitl = "Titel";
  RMHeader[0].GeoSWPX = 123456;
  const FIXHeader before = RMHeader[0];
  exportRaw("rgb.raw");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(std::memcmp(&RMHeader[0], &before, sizeof before), 0);
  const std::string b = readBytes(file("rgb.raw"));
  ASSERT_EQ(b.size(), 5u * 3u * 4u);
  // Value 0 is pixel (1, 1): 111 becomes 1110000. Value 14 is x 5, y 3, since the file starts with
  // row y 1: 135 becomes 1350000.
  EXPECT_EQ(static_cast<int32_t>(tiftest::le32(b, 0)), (1 + 10 + 100) * 10000);
  EXPECT_EQ(static_cast<int32_t>(tiftest::le32(b, 4 * 14)), (5 + 30 + 100) * 10000);
}

TEST_F(RawTest, GdalReadsOurExportsOfEveryType) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  struct Case {
    const char* type;
    const char* gdal;
    int bytes;
    // scale divides the expected value, because FIXPOINT files hold value / 0.0001.
    double scale;
  } cases[] = {
      {"BYTE", "Byte", 1, 1},       {"CHAR", "UInt16", 2, 1},   {"SHORT", "Int16", 2, 1},
      {"TETRABYT", "UInt32", 4, 1}, {"INTEGER", "Int32", 4, 1}, {"SINGLE", "Float32", 4, 1},
      {"LONG", "Int64", 8, 1},      {"OCTABYTE", "UInt64", 8, 1}, {"DOUBLE", "Float64", 8, 1},
      {"FIXPOINT", "Int32", 4, 0.0001},
  };
  // A 7 × 4 image of 3x + 20y.
  const int32_t X = 7, Y = 4;
  const auto value = [](int x, int y) { return static_cast<double>(x * 3 + y * 20); };
  // All exports first, then one Python run reads every VRT.
  std::string script = "from osgeo import gdal\n";
  std::string expected;
  for (const Case& c : cases) {
    putImage(0, X, Y, 1, "MONO", 255, 0, [&](int x, int y, int) { return value(x, y); });
    RMHeader[0].ImgDTyp = c.type;
    const std::string name = std::string("t_") + c.type;
    exportRaw(name + ".raw");
    ASSERT_EQ(FIXErrCode, 0) << c.type << ": " << status();
    ASSERT_EQ(readBytes(file(name + ".raw")).size(), static_cast<size_t>(X * Y * c.bytes)) << c.type;
    // Image row Y (the top) is the last in the file: GDAL's first line lies
    // at (Y - 1) * P and each further line one row further back.
    const int P = X * c.bytes;
    const std::string vrt = "<VRTDataset rasterXSize='" + std::to_string(X) + "' rasterYSize='" + std::to_string(Y) +
                            "'><VRTRasterBand dataType='" + c.gdal + "' band='1' subClass='VRTRawRasterBand'>"
                            "<SourceFilename relativeToVRT='1'>" + name + ".raw</SourceFilename><ImageOffset>" +
                            std::to_string((Y - 1) * P) + "</ImageOffset><PixelOffset>" + std::to_string(c.bytes) +
                            "</PixelOffset><LineOffset>" + std::to_string(-P) +
                            "</LineOffset><ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>";
    writeBytes(file(name + ".vrt"), vrt);
    script += "d = gdal.Open('" + name + ".vrt'); a = d.ReadAsArray()\n"
              "print('" + c.type + "', ' '.join(repr(float(v)) for v in a.ravel()))\n";
    expected += c.type;
    for (int r = 0; r < Y; ++r)
      for (int x = 1; x <= X; ++x) {
        char buf[64];
        // GDAL row r is image row Y - r.
        std::snprintf(buf, sizeof buf, " %.1f", value(x, Y - r) / c.scale);
        expected += buf;
      }
    expected += "\n";
  }
  writeBytes(file("check.py"), script);
  // Runs in dir so that the relative VRT and raw names resolve.
  EXPECT_EQ(tiftest::run({"python3", "check.py"}, dir), expected);
}

}  // namespace
