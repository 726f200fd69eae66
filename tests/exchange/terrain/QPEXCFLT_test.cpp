// The GridFloat commands: header lookup, warnings, the dimension dialog,
// failures that leave the store alone, the exported header, and GDAL reading
// our pairs and writing the pairs we read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange/terrain/QPEXCFLT.h"
#include "exchange_test_util.h"
#include "fixlib/FIXLIB.h"

namespace {

using exchangetest::ExchangeTest;

class FltTest : public ExchangeTest {
 protected:
  static std::string floats(const std::vector<float>& v) {
    std::string b(v.size() * 4, '\0');
    std::memcpy(b.data(), v.data(), b.size());
    return b;
  }
  void importFlt(const std::string& name) {
    h->answerOpen(file(name));
    int32_t store = 0;
    EXCFltImport(RMMat[0], store);
  }
  void exportFlt(const std::string& name) {
    h->answerSave(file(name));
    int32_t store = 0;
    EXCFltExport(RMMat[0], store);
  }
  // Store 0 holds, bit for bit, the X x Y values GDAL wrote north row first
  // to gd_values.raw.
  void expectValuesAsGdal(int X, int Y) const {
    const std::vector<float> arr = readFloats("gd_values.raw");
    ASSERT_EQ(arr.size(), static_cast<size_t>(X) * static_cast<size_t>(Y));
    for (int y = 1; y <= Y; ++y)
      for (int x = 1; x <= X; ++x) {
        const float ours = RMMat[0].at(x, y, 1);
        const float theirs = arr[static_cast<size_t>((Y - y) * X + x - 1)];
        ASSERT_EQ(std::memcmp(&ours, &theirs, 4), 0) << x << "," << y;
      }
  }
  // Store 0 as a recognisable 3 x 2 image, to see that a failure leaves it.
  static void previousImage() {
    makeImage(3, 2, 10, 20, 1, 1, [](int32_t x, int32_t y) { return static_cast<float>(x * 10 + y); });
  }
  static void expectPreviousImage() {
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2);
    EXPECT_EQ(RMMat[0].nx(), 3 + 32);
    EXPECT_EQ(RMMat[0].at(3, 2, 1), 32.0f);
    EXPECT_EQ(RMFileName[0], "<Modell>");
  }
};

TEST(FltHeaderPath, OnlyTheFileNameChanges) {
  struct Case {
    const char* data;
    bool append;
    const char* header;
  } cases[] = {
      {"/d/dem.flt", false, "/d/dem.hdr"},
      {"/d/dem.flt", true, "/d/dem.hdr"},
      {"/d/x.flt.d/dem.flt", false, "/d/x.flt.d/dem.hdr"},
      {"/d/a.flt.b.flt", false, "/d/a.hdr.b.hdr"},
      {"/d/DEM.FLT", false, "/d/DEM.FLT"},
      {"/d/x.flt.d/dem.bin", true, "/d/x.flt.d/dem.bin.hdr"},
      {"dem.flt", false, "dem.hdr"},
  };
  for (const Case& c : cases) EXPECT_EQ(EXCFltHeaderPath(c.data, c.append), c.header) << c.data;
}

TEST_F(FltTest, CentreHeaderWithoutCellsizeAnyLineEnd) {
  writeFile("g.hdr", "NCOLS 2\nnrows\t3\rXLLCENTER 5\r\n  yllcenter   7\nNODATA_value 1\n");
  writeFile("g.flt", floats({1, 2, 3, -9999, 5, 6}));
  importFlt("g.flt");
  ASSERT_EQ(FIXErrCode, 0) << status();
  const FIXHeader& hd = RMHeader[0];
  EXPECT_EQ(hd.ImgXXXX.lo, 2);
  EXPECT_EQ(hd.ImgYYYY.lo, 3);
  EXPECT_EQ(hd.ImgDTyp.str(), "SINGLE  ");
  EXPECT_EQ(cur(hd.GeoSWPX), 5);
  EXPECT_EQ(cur(hd.GeoSWPY), 7);
  EXPECT_EQ(cur(hd.GeoNEPX), 6);
  EXPECT_EQ(cur(hd.GeoNEPY), 9);
  EXPECT_EQ(hd.GeoNUni.str(), "M       ");
  EXPECT_EQ(cur(hd.GeoScaX), 10000);
  EXPECT_EQ(cur(hd.RadWLev), 0);  // the level rule: 1 - 0.5 to even, 6 + 0.5 to even
  EXPECT_EQ(cur(hd.RadBLev), 6);
  // The file's first row is the top row.
  EXPECT_EQ(RMMat[0].at(1, 3, 1), 1.0f);
  EXPECT_EQ(RMMat[0].at(2, 3, 1), 2.0f);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("g.flt") + " GridFloat-importiert>");
  EXPECT_EQ(status(), "GridFloat-Import: Fertig. (Warnung W2: No »cellsize« tag!).");
  EXPECT_TRUE(hf.paramDialogs.empty());
}

TEST_F(FltTest, HeaderVariantsAndWarnings) {
  struct Case {
    const char* header;
    bool msbFirst;  // the data written most significant byte first
    double swx, swy;
    const char* status;
  } cases[] = {
      {"byteorder msbfirst\nxllcorner 100\nyllcorner 200,5\ncellsize 2\nncols 2\nnrows 3\n", true, 101, 201.5,
       "GridFloat-Import: Fertig."},
      {"ncols 2\nnrows 3\ncellsize 0.5\nbyteorder LSBFIRST\nxllcorner 1\n", false, 1, 1,
       "GridFloat-Import: Fertig. (Warnung W4: Neither »xllcorner«/»yllcorner« nor »xllcenter«/»yllcenter« tags!)."},
      {"ncols 2\nnrows 3\ncellsize 4\nxllcorner 0\nyllcorner 0\nxllcenter 9\nyllcenter 9\n", false, 2, 2,
       "GridFloat-Import: Fertig."},
      {"ncols 2\nnrows 3\ncellsize 1\nxllcenter 0\nyllcenter 0\nBYTEORDER MSBFIRST\n", true, 0, 0,
       "GridFloat-Import: Fertig."},
      {"ncols 2\nnrows 3\ncellsize 1\nxllcenter 0\nyllcenter 0\nbyteorder\tm\n", true, 0, 0,
       "GridFloat-Import: Fertig."},
      {"ncols 2\nnrows 3\ncellsize 1\nxllcenter 0\nyllcenter 0\nbyteorder\n", false, 0, 0,
       "GridFloat-Import: Fertig."},
  };
  const std::vector<float> values{1, -2.5f, 3e-7f, 4e30f, -9999, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    writeFile("g.hdr", c.header);
    std::string data = floats(values);
    if (c.msbFirst)
      for (size_t k = 0; k < data.size(); k += 4) std::reverse(data.begin() + k, data.begin() + k + 4);
    writeFile("g.flt", data);
    importFlt("g.flt");
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), c.swx);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPY), c.swy);
    EXPECT_EQ(status(), c.status);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(RMMat[0].at(1 + k % 2, 3 - k / 2, 1), values[k]) << k;
    EXPECT_EQ(cur(RMHeader[0].RadBLev), 999999995904.0);  // 4E30 limited
  }
}

TEST_F(FltTest, MissingCountsAskedFor) {
  // No header: both counts offered as 1201; cell size 1 and the frame at (1, 1).
  writeFile("g.flt", floats({1, 2, 3, 4}));
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 2, 0, 0}});
  importFlt("g.flt");
  ASSERT_EQ(FIXErrCode, 0) << status();
  ASSERT_EQ(hf.paramDialogs.size(), 1u);
  const HFParamDialog& d = hf.paramDialogs[0].first;
  EXPECT_FALSE(hf.paramDialogs[0].second);
  EXPECT_EQ(d.caption, "Gridfloat-Import");
  EXPECT_EQ(d.text, "Bildabmessungen konnten nicht der Datei " + file("g.hdr") + " entnommen werden. Bitte eingeben:");
  EXPECT_EQ(d.label[0], "Spaltenanzahl");
  EXPECT_EQ(d.label[1], "Zeilenanzahl");
  EXPECT_EQ(d.value[0], 1201);
  EXPECT_EQ(d.value[1], 1201);
  EXPECT_EQ(status(),
            "GridFloat-Import: Fertig. (Warnung W1: No hdr file! W4: Neither »xllcorner«/»yllcorner« nor "
            "»xllcenter«/»yllcenter« tags!).");
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 1);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 2);

  // A header with the column count only: it is offered, and the cell size becomes 1.
  writeFile("g.hdr", "ncols 2\nnrows\ncellsize 10\nxllcorner 100\nyllcorner 200\n");
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 2, 0, 0}});
  importFlt("g.flt");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.paramDialogs.back().first.value[0], 2);
  EXPECT_EQ(hf.paramDialogs.back().first.value[1], 1201);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 100.5);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 101.5);

  // A header folder counts as missing; a cancelled dialog changes nothing.
  std::filesystem::remove(file("g.hdr"));
  std::filesystem::create_directory(file("g.hdr"));
  previousImage();
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  importFlt("g.flt");
  EXPECT_EQ(FIXErrCode, 91);
  expectPreviousImage();
}

TEST_F(FltTest, FailedReadsLeaveTheStore) {
  struct Case {
    const char* name;
    const char* header;
    std::string data;
    int code;
  } cases[] = {
      {"empty", "ncols 2\nnrows 2\n", "", 38},
      {"short", "ncols 2\nnrows 2\n", floats({1, 2, 3}), 152},
      {"long", "ncols 2\nnrows 2\n", floats({1, 2, 3, 4, 5}), 152},
      {"lying", "ncols 200000\nnrows 200000\n", floats({1, 2, 3, 4}), 152},
      {"huge", "ncols 1e300\nnrows -5\n", floats({1, 2, 3, 4}), 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    previousImage();
    writeFile("g.hdr", c.header);
    writeFile("g.flt", c.data);
    importFlt("g.flt");
    EXPECT_EQ(FIXErrCode, c.code);
    expectPreviousImage();
  }
  // The refusal names the length the counts ask for and the length found;
  // counts the image cannot have are named as the header gives them, with
  // the range they leave, and no length is made up from them.
  const std::pair<const char*, const char*> texts[] = {
      {"ncols 2\nnrows 2\n", "16 Byte erwartet, 20 Byte vorgefunden"},
      {"ncols 200000\nnrows 200000\n", "160000000000 Byte erwartet, 20 Byte vorgefunden"},
      {"ncols 1e300\nnrows -5\n",
       "Spaltenanzahl 1e300 und Zeilenanzahl -5 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden"},
      {"ncols -37\nnrows 23\n", "Spaltenanzahl -37 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden"},
      {"ncols 2147483647\nnrows 2147483647\n",
       "Spaltenanzahl 2147483647 und Zeilenanzahl 2147483647 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden"},
      {"ncols 3\nnrows 0\n", "Zeilenanzahl 0 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden"},
      {"ncols 262145\nnrows 1\n", "Spaltenanzahl 262145 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden"},
  };
  writeFile("g.flt", floats({1, 2, 3, 4, 5}));
  for (const auto& [header, lengths] : texts) {
    writeFile("g.hdr", header);
    importFlt("g.flt");
    std::string text;
    FIXDescErrorText(FIXErrCode, text);
    EXPECT_EQ(text, std::string("Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * Zeilenanzahl * 4 Byte: ") +
                        lengths);
  }
  // Counts typed into the dimension dialog are named as typed.
  writeFile("g.hdr", "cellsize 1\n");
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{-37, 23, 0, 0}});
  importFlt("g.flt");
  EXPECT_EQ(FIXErrCode, 152);
  EXPECT_EQ(FIXErrDescription, "Spaltenanzahl -37 nicht im Bereich 1 bis 262144, 20 Byte vorgefunden");
  // A binary header never crashes; its counts are asked for.
  std::string junk(70000, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7919 % 251);
  writeFile("g.hdr", junk);
  writeFile("g.flt", floats({1, 2, 3, 4}));
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 2, 0, 0}});
  importFlt("g.flt");
  EXPECT_EQ(FIXErrCode, 0);

  h->cancelDialog();
  int32_t store = 0;
  EXCFltImport(RMMat[0], store);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "GridFloat-Import abgebrochen");
}

// A data file with ".flt" in capitals finds its header in capitals or in
// lower case; a name without a GridFloat extension has no header of its own,
// so the counts are asked for instead of reading the data as a header.
TEST_F(FltTest, HeaderBesideACapitalOrForeignName) {
  const std::string header = "ncols 2\nnrows 3\ncellsize 1\nxllcenter 40\nyllcenter 50\n";
  struct Case {
    const char* data;
    const char* header;    // written beside it (nullptr: none)
    const char* asked;     // the header path the dimension dialog names (nullptr: no dialog)
  } cases[] = {
      {"a.FLT", "a.HDR", nullptr},
      {"b.FLT", "b.hdr", nullptr},
      {"c.Flt", "c.Hdr", nullptr},
      {"d.FLT", nullptr, "d.HDR"},
      {"e.flt", nullptr, "e.hdr"},
      {"f.bin", "f.hdr", "f.bin"},
      {"g.FLT.hdr", nullptr, "g.FLT.hdr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    writeFile(c.data, floats({1, 2, 3, 4, 5, 6}));
    if (c.header) writeFile(c.header, header);
    const size_t dialogs = hf.paramDialogs.size();
    if (c.asked) hf.paramDialogAnswers.push_back({false, std::array<double, 4>{2, 3, 0, 0}});
    importFlt(c.data);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 3);
    EXPECT_EQ(RMMat[0].at(1, 3, 1), 1.0f);
    if (c.asked) {
      ASSERT_EQ(hf.paramDialogs.size(), dialogs + 1);
      EXPECT_EQ(hf.paramDialogs.back().first.text,
                "Bildabmessungen konnten nicht der Datei " + file(c.asked) + " entnommen werden. Bitte eingeben:");
      EXPECT_EQ(status().find("GridFloat-Import: Fertig. (Warnung W1: No hdr file! W4:"), 0u) << status();
      EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 1);
    } else {
      EXPECT_EQ(hf.paramDialogs.size(), dialogs);
      EXPECT_EQ(status(), "GridFloat-Import: Fertig.");
      EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 40);
    }
  }
}

// Files of other formats chosen in the GridFloat import: no header of their
// own, the counts asked for, and then the length refuses them; the store
// stays as it was. GDAL writes each format at test time.
TEST_F(FltTest, ForeignFilesAreRefusedByTheirLength) {
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
y, x = np.mgrid[0:23, 0:37]
def make(name, fmt, dtype, options=[]):
    ds = gdal.GetDriverByName('MEM').Create('', 37, 23, 1, dtype)
    ds.SetGeoTransform((1000, 25, 0, 5000, 0, -25))
    ds.GetRasterBand(1).WriteArray((x * 7 + y * 3) % 200)
    gdal.Translate(name, ds, format=fmt, creationOptions=options)
make('grid.nc', 'netCDF', gdal.GDT_Float32)
make('grid.img', 'HFA', gdal.GDT_Float32)
make('grid.png', 'PNG', gdal.GDT_Byte)
make('grid.jpg', 'JPEG', gdal.GDT_Byte)
)"));
  for (const char* name : {"grid.nc", "grid.img", "grid.png", "grid.jpg"}) {
    SCOPED_TRACE(name);
    const auto length = std::filesystem::file_size(file(name));
    ASSERT_NE(length, 37u * 23u * 4u);
    previousImage();
    const size_t dialogs = hf.paramDialogs.size();
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{37, 23, 0, 0}});
    importFlt(name);
    EXPECT_EQ(hf.paramDialogs.size(), dialogs + 1);  // no header: the counts asked for
    EXPECT_EQ(FIXErrCode, 152);
    std::string text;
    FIXDescErrorText(FIXErrCode, text);
    EXPECT_EQ(text,
              "Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * Zeilenanzahl * 4 Byte: 3404 Byte erwartet, " +
                  std::to_string(length) + " Byte vorgefunden");
    expectPreviousImage();
  }

  // Through the dispatcher: its status line carries the text.
  exchangeTerrainBindCommands();
  previousImage();
  h->answerOpen(file("grid.nc"));
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{37, 23, 0, 0}});
  squeeze("Flt-Import");
  EXPECT_EQ(FIXErrCode, 152);
  EXPECT_EQ(status(), "Flt-Import: Fehler mit Code 152 (Dateilänge der GridFloat-Datei ungleich Spaltenanzahl * "
                      "Zeilenanzahl * 4 Byte: 3404 Byte erwartet, " +
                          std::to_string(std::filesystem::file_size(file("grid.nc"))) +
                          " Byte vorgefunden) während Befehlsausführung");
  expectPreviousImage();
}

// GridFloat pairs as GDAL's EHdr driver writes them (with and without NODATA,
// capital extension, and most significant byte first with a GridFloat byte
// order line) import bit for bit as GDAL reads them back.
TEST_F(FltTest, GdalWrittenPairsImport) {
  struct Case {
    const char* data;
    bool nodata, msb;
    const char* renameHeader;  // GDAL writes <name>.hdr; renamed to this (nullptr: kept)
  } cases[] = {
      {"lsb.flt", false, false, nullptr},   {"nodata.flt", true, false, nullptr},
      {"CAPS.FLT", true, false, nullptr},   {"UPPER.FLT", false, false, "UPPER.HDR"},
      {"msb.flt", false, true, nullptr},    {"msbnodata.flt", true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ASSERT_TRUE(runPython(R"(
import sys, os
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
name, nodata, msb, rename = sys.argv[1], sys.argv[2] == '1', sys.argv[3] == '1', sys.argv[4]
rng = np.random.default_rng(11)
a = (rng.standard_normal((23, 37)) * 800 + 300).astype(np.float32)
ds = gdal.GetDriverByName('MEM').Create('', 37, 23, 1, gdal.GDT_Float32)
ds.SetGeoTransform((350000.0, 12.5, 0, 5600000.0, 0, -12.5))
if nodata:
    a[rng.random((23, 37)) < 0.1] = -9999
    ds.GetRasterBand(1).SetNoDataValue(-9999)
ds.GetRasterBand(1).WriteArray(a)
gdal.Translate(name, ds, format='EHdr')
hdr = os.path.splitext(name)[0] + '.hdr'
if msb:
    np.fromfile(name, dtype='<f4').astype('>f4').tofile(name)
    text = open(hdr).read().replace('BYTEORDER      I', 'byteorder     MSBFIRST')
    open(hdr, 'w').write(text)
if rename != '-':
    os.rename(hdr, rename)
g = gdal.Open(name)
assert g.GetDriver().ShortName == 'EHdr', g.GetDriver().ShortName
g.GetRasterBand(1).ReadAsArray().astype(np.float32).tofile('gd_values.raw')
)",
                          std::string(c.data) + (c.nodata ? " 1" : " 0") + (c.msb ? " 1 " : " 0 ") +
                              (c.renameHeader ? c.renameHeader : "-")));
    previousImage();
    const size_t dialogs = hf.paramDialogs.size();
    importFlt(c.data);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(hf.paramDialogs.size(), dialogs);  // the counts come from the header
    EXPECT_EQ(status(),
              "GridFloat-Import: Fertig. (Warnung W2: No »cellsize« tag! W4: Neither »xllcorner«/»yllcorner« nor "
              "»xllcenter«/»yllcenter« tags!).");
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 37);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, 23);
    expectValuesAsGdal(37, 23);
  }
}

TEST_F(FltTest, ExportHeaderAndRoundTrip) {
  makeImage(4, 3, 0.125, -0.375, 0.25, 0.25,
            [](int32_t x, int32_t y) { return x == 2 && y == 2 ? -9999.0f : x * 0.5f - y * 1000.25f; });
  exportFlt("out.flt");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "GridFloat-Export: Fertig.");
  EXPECT_EQ(crlfLines(readFile("out.hdr")),
            (std::vector<std::string>{"ncols         4", "nrows         3", "xllcorner     0", "yllcorner     -0.5",
                                      "cellsize      0.25", "NODATA_value  -9999", "byteorder     LSBFIRST"}));
  const std::vector<float> data = readFloats("out.flt");
  ASSERT_EQ(data.size(), 12u);
  EXPECT_EQ(data[0], 0.5f - 3 * 1000.25f);  // top row first
  EXPECT_EQ(data[4 + 1], -9999.0f);

  const ImageMatrix before = RMMat[0];
  importFlt("out.flt");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "GridFloat-Import: Fertig.");
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 0.125);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPY), -0.375);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 0.875);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(RMMat[0].at(x, y, 1), before.at(x, y, 1));

  // A name without ".flt", whole-number values, and differing pixel sizes.
  makeImage(2, 2, 1015, 2015, 30, 20, [](int32_t, int32_t) { return 1.0f; });
  exportFlt("plain.bin");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(crlfLines(readFile("plain.bin.hdr"))[2], "xllcorner     1000");
  EXPECT_EQ(crlfLines(readFile("plain.bin.hdr"))[4], "cellsize      30");
  EXPECT_EQ(status(),
            "GridFloat-Export: Fertig.(Warnung: Von cellsize x abweichende cellsize y konnte nicht berücksichtigt "
            "werden.)");
}

TEST_F(FltTest, FailedDataWriteWritesNoHeader) {
  makeImage(2, 2, 0, 0, 1, 1, [](int32_t, int32_t) { return 1.0f; });
  exportFlt("nofolder/out.flt");
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(status(), "GridFloat-Export: Fehler Schreiben der Flt-Datei (Fehlercode 59)");
  EXPECT_FALSE(std::filesystem::exists(file("nofolder")));

  // An existing pair stays whole when the new data cannot be written.
  writeFile("old.flt", "OLD!");
  writeFile("old.hdr", "old header");
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  exportFlt("old.flt");
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {
    EXPECT_EQ(FIXErrCode, 59);
    EXPECT_EQ(readFile("old.flt"), "OLD!");
    EXPECT_EQ(readFile("old.hdr"), "old header");
  }

  h->cancelDialog();
  int32_t store = 0;
  EXCFltExport(RMMat[0], store);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "GridFloat-Export abgebrochen");
}

// GDAL's EHdr driver reads our pair with our frame, nodata and values.
TEST_F(FltTest, GdalReadsOurPair) {
  makeImage(37, 23, 4567.125, 9876.25, 2.5, 2.5, [](int32_t x, int32_t y) {
    if ((x * 7 + y * 3) % 11 == 0) return -9999.0f;
    return static_cast<float>(std::sin(x * 0.37) * std::pow(10.0, (x + y) % 7 - 2) + y * 0.001);
  });
  exportFlt("ours.flt");
  ASSERT_EQ(FIXErrCode, 0) << status();
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal
g = gdal.Open('ours.flt')
assert g.GetDriver().ShortName == 'EHdr', g.GetDriver().ShortName
b = g.GetRasterBand(1)
assert b.DataType == gdal.GDT_Float32
b.ReadAsArray().astype(np.float32).tofile('gd_values.raw')
open('gd_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()) + ' ' + repr(b.GetNoDataValue()))
)"));
  const std::vector<double> gt = readNumbers("gd_frame.txt");
  ASSERT_EQ(gt.size(), 7u);
  const double px = 2.5;
  EXPECT_DOUBLE_EQ(gt[0], 4567.125 - 1.25);
  EXPECT_DOUBLE_EQ(gt[1], px);
  EXPECT_DOUBLE_EQ(gt[3], 9876.25 - 1.25 + 23 * px);
  EXPECT_DOUBLE_EQ(gt[5], -px);
  EXPECT_EQ(gt[6], -9999);
  expectValuesAsGdal(37, 23);
}

// The same grid as a .flt in each byte order a GridFloat header names
// ("MSBFIRST" and its short form "M" most significant byte first, "LSBFIRST"
// and "I" least significant byte first, in any case) imports bit for bit as
// GDAL opens the pair, into identical stores. A header without the line is
// read least significant byte first (where GDAL would read it the other way):
// it imports as GDAL reads the same file with "byteorder I".
TEST_F(FltTest, ImportsAsGdalOpensThePairInEveryByteOrder) {
  ImageMatrix first;
  FIXHeader firstHeader;
  for (const char* order : {"LSBFIRST", "MSBFIRST", "M", "I", "m", "i", "MsbFirst", "lsbfirst", "-"}) {
    SCOPED_TRACE(order);
    ASSERT_TRUE(runPython(R"(
import sys
import numpy as np
from osgeo import gdal
order = sys.argv[1]
big = order.upper() in ('M', 'MSBFIRST')
rng = np.random.default_rng(5)
a = (rng.standard_normal((19, 31)) * 1000).astype(np.float32)
a[rng.random((19, 31)) < 0.1] = -9999
a.astype('>f4' if big else '<f4').tofile('np.flt')
base = 'ncols 31\nnrows 19\nxllcorner 350000.5\nyllcorner 5600000.25\ncellsize 12.5\nNODATA_value -9999\n'
open('np.hdr', 'w').write(base + 'byteorder ' + (order if order != '-' else 'I') + '\n')
g = gdal.Open('np.flt')
assert g.GetDriver().ShortName == 'EHdr', g.GetDriver().ShortName
g.GetRasterBand(1).ReadAsArray().astype(np.float32).tofile('gd_values.raw')
open('gd_frame.txt', 'w').write(' '.join(repr(v) for v in g.GetGeoTransform()))
g = None
if order == '-':
    open('np.hdr', 'w').write(base)
)", order));
    importFlt("np.flt");
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(status(), "GridFloat-Import: Fertig.");
    const std::vector<double> gt = readNumbers("gd_frame.txt");
    ASSERT_EQ(gt.size(), 6u);
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPX), gt[0] + 12.5 / 2, 0.00005);
    EXPECT_NEAR(cur(RMHeader[0].GeoSWPY), gt[3] + 19 * gt[5] + 12.5 / 2, 0.00005);
    expectValuesAsGdal(31, 19);
    if (first.empty()) {
      first = RMMat[0];
      firstHeader = RMHeader[0];
      continue;
    }
    EXPECT_EQ(RMHeader[0], firstHeader);
    ASSERT_EQ(first.nx(), RMMat[0].nx());
    ASSERT_EQ(first.ny(), RMMat[0].ny());
    for (int64_t y = first.ylo(); y <= first.yhi(); ++y)
      ASSERT_EQ(std::memcmp(first.row(y, 1), RMMat[0].row(y, 1), static_cast<size_t>(first.nx()) * 4), 0) << y;
  }
}

// Any other byte order word is refused before anything else happens: no
// dimension dialog, no read, the store unchanged, and the text names the word.
TEST_F(FltTest, AnUnknownByteOrderIsRefused) {
  const std::string known = "; bekannt sind MSBFIRST, M, LSBFIRST und I";
  const std::pair<std::string, std::string> cases[] = {
      {"VAX", "»VAX«"},
      {"motorola", "»motorola«"},
      {"MSB", "»MSB«"},
      {"LSBFIRST;", "»LSBFIRST;«"},
      {"Intel", "»Intel«"},
      {std::string(40, 'X'), "»" + std::string(32, 'X') + "…«"},
      {"\xC4hre", "»Ähre«"},  // the header's own code page
  };
  for (const auto& [word, named] : cases) {
    SCOPED_TRACE(word);
    previousImage();
    writeFile("g.hdr", "byteorder " + word + "\ncellsize 1\n");  // no counts: the dialog would come next
    writeFile("g.flt", floats({1, 2, 3, 4}));
    const size_t dialogs = hf.paramDialogs.size();
    importFlt("g.flt");
    EXPECT_EQ(FIXErrCode, 154);
    EXPECT_EQ(hf.paramDialogs.size(), dialogs);
    std::string text;
    FIXDescErrorText(FIXErrCode, text);
    EXPECT_EQ(text, "Unbekannte Bytereihenfolge (byteorder) in GridFloat-Headerdatei: " + named + known);
    expectPreviousImage();
  }

  // Through the dispatcher: its status line carries the text.
  exchangeTerrainBindCommands();
  previousImage();
  writeFile("g.hdr", "ncols 2\nnrows 2\nbyteorder VAX\n");
  h->answerOpen(file("g.flt"));
  squeeze("Flt-Import");
  EXPECT_EQ(FIXErrCode, 154);
  EXPECT_EQ(status(), "Flt-Import: Fehler mit Code 154 (Unbekannte Bytereihenfolge (byteorder) in "
                      "GridFloat-Headerdatei: »VAX«" + known + ") während Befehlsausführung");
  expectPreviousImage();
}

}  // namespace
