// DTED cells: the words, the orientation and the widened cells of the reader,
// its failures and intermediate images, the single import with its dialogs,
// and GDAL's DTED driver as the judge.
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange/terrain/QPEXCHGT_dted.h"
#include "exchange_test_util.h"
#include "fixlib/FIXLIB.h"

namespace {

using exchangetest::ExchangeTest;

class DtedTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The remembered DTED corner is reset before every test, so that SingleImportCommand sees
    // longitude 0 offered by its first corner dialog and 8, the value it entered, by its second
    // one.
    EXCHgtLastDtedLongitude = EXCHgtLastDtedLatitude = 0;
  }
  // A signed-magnitude word, most significant byte first.
  static void word(std::string& s, int v) {
    // The word is sign and magnitude, not two's complement. For example -500 is 0x01F4 with the
    // top bit set, giving 0x81F4. Callers keep the magnitude below 0x8000 so that bit stays free
    // for the sign.
    const int m = v < 0 ? (-v) | 0x8000 : v;
    s += static_cast<char>(m >> 8);
    s += static_cast<char>(m & 0xFF);
  }
  // A cell of `profiles` records of n heights h(profile, elevation), both from 0.
  static std::string cell(int n, int profiles, const std::function<int(int, int)>& h) {
    // 3428 filler bytes come before the first record. Each record holds 4 lead words, n heights
    // and 2 trailing words, so it takes (n + 6) * 2 bytes; for n = 1201 that is 1207 words.
    std::string s(3428, 'H');
    s.reserve(3428 + static_cast<size_t>(profiles) * (n + 6) * 2);
    for (int p = 0; p < profiles; ++p) {
      for (int k = 0; k < 4; ++k) word(s, 0x7AAA);
      for (int e = 0; e < n; ++e) word(s, h(p, e));
      word(s, 0x1234), word(s, 0x5678);
    }
    return s;
  }
  // Calls the reader directly, with no dialogs. The defaults are reduction 1 and the missing value
  // "-9999", which is the value a failed read writes into the store.
  void read(const std::string& name, const std::string& format, double lon, double lat, int32_t reduction = 1,
            const std::string& missing = "-9999") {
    EXCHgtReadDted(RMMat[0], 0, file(name), lon, lat, format, missing, reduction);
  }
  // The answers are queued before the call: the file dialog gets the path and the corner dialog
  // gets the longitude and latitude, with its last two fields 0. The import then runs on image 0.
  void importFile(const std::string& name, const std::string& format, double lon, double lat) {
    h->answerOpen(file(name));
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{lon, lat, 0, 0}});
    int32_t store = 0;
    EXCHgtImportDted(RMMat[0], store, format);
  }
  // Band 1 of image 0, addressed with 1-based x and y as in every test.
  float at(int x, int y) const { return RMMat[0].at(x, y, 1); }
  std::string status() const { return hf.text2.text(); }
};

// The special words are patched in after the cell is built, because the lambda cannot produce
// negative zero or the 15-bit limits. 0xFFFF is read as the missing -9999, and a stored -9999
// (0xA70F) is moved to -9998.4 so it cannot be taken for missing.
TEST_F(DtedTest, WordsOrientationAndFrame) {
  // Raw bytes of special words land at profile 2, elevations 0..7.
  const int special[][2] = {{0x81F4, -500}, {0x8000, 0}, {0xFFFE, -32766}, {0x7FFF, 32767},
                            {0xFFFF, -9999}, {0xA70F, -9998}, {0x8005, -5},  {0x0005, 5}};
  std::string s = cell(1201, 1201, [](int p, int e) { return (p * 7 + e * 3) % 9000; });
  for (int i = 0; i < 8; ++i) {
    // Offset of profile 2's height i: skip the 3428 header bytes, two whole records of 1207 words,
    // and profile 2's four lead words. For i = 0 that gives 3428 + (2414 + 4) * 2 = 8264.
    const size_t pos = 3428 + (2 * 1207 + 4 + i) * 2;
    s[pos] = static_cast<char>(special[i][0] >> 8);
    s[pos + 1] = static_cast<char>(special[i][0] & 0xFF);
  }
  writeFile("n47.dt1", s);
  read("n47.dt1", "DT1", 10, 47);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const FIXHeader& hd = RMHeader[0];
  EXPECT_EQ(hd.ImgXXXX.lo, 1201);
  EXPECT_EQ(hd.ImgYYYY.lo, 1201);
  EXPECT_EQ(hd.ImgDTyp.str(), "FIXPOINT");
  EXPECT_EQ(hd.GeoNUni.str(), "DEGREE  ");
  EXPECT_EQ(cur(hd.GeoSWPX), 10);
  EXPECT_EQ(cur(hd.GeoSWPY), 47);
  EXPECT_EQ(cur(hd.GeoNEPX), 11);
  EXPECT_EQ(cur(hd.GeoNEPY), 48);
  // The plain read does not derive these levels from the heights: the data reach 8999, yet the
  // levels come out as 4000 and 0.
  EXPECT_EQ(cur(hd.RadBLev), 4000);
  EXPECT_EQ(cur(hd.RadWLev), 0);
  EXPECT_EQ(cur(hd.GeoScaX), 1000000);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("n47.dt1") + " Dt1/Dt2-importiert>");
  for (int i = 0; i < 8; ++i) {
    // Only the word 0xA70F changes value on the way in. Every other word keeps its
    // sign-and-magnitude value, and 0x8000 reads as 0.
    const float want = special[i][1] == -9998 ? -9998.4f : static_cast<float>(special[i][1]);
    EXPECT_EQ(at(3, 1 + i), want) << i;
  }
  // Profile k is column k, elevation j row j (south first).
  for (int x : {1, 2, 600, 1201})
    for (int y : {9, 10, 700, 1201}) EXPECT_EQ(at(x, y), ((x - 1) * 7 + (y - 1) * 3) % 9000) << x << "," << y;
  EXPECT_EQ(status(), "SRTM DTED Level 1 Import: Fertig.");
}

TEST_F(DtedTest, WidenedCellsAndReduction) {
  // The factor is 2 from 50 degrees north and from the cell whose south edge is -51. There, 601
  // profiles fill 1201 columns: odd columns take a profile, and even ones take the mean of their
  // neighbours. With h = 4p + e, column 2 of row 1 is (0 + 4) / 2 = 2.
  EXPECT_EQ(EXCHgtDtedColumnFactor(49), 1);
  EXPECT_EQ(EXCHgtDtedColumnFactor(50), 2);
  EXPECT_EQ(EXCHgtDtedColumnFactor(-50), 1);
  EXPECT_EQ(EXCHgtDtedColumnFactor(-51), 2);
  writeFile("w.dt1", cell(1201, 601, [](int p, int e) { return p * 4 + e; }));
  read("w.dt1", "DT1", 8, 52);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1201);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 9);
  for (int x : {1, 2, 3, 600, 601, 1200, 1201})
    for (int y : {1, 500, 1201}) EXPECT_NEAR(at(x, y), (x - 1) * 2 + (y - 1), 0.01) << x << "," << y;
  // The same file read as a cell below 50 degrees is too short for 1201 profiles.
  read("w.dt1", "DT1", 8, 49);
  // A 601-profile file ends long before 1201 records, so it gets the same code as the truncated
  // file in FailuresFillAndKeepTheFrame.
  EXPECT_EQ(FIXErrCode, 52);

  writeFile("r.dt1", cell(1201, 1201, [](int p, int e) { return p + 2 * e; }));
  // Reduction 3 keeps every third profile and elevation, giving 1200 / 3 + 1 = 401 per side. Point
  // (2, 3) is profile 3, elevation 6: 3 + 2 * 6 = 15.
  read("r.dt1", "DT1", 8, 47, 3);
  ASSERT_EQ(FIXErrCode, 0) << status();
  ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 401);
  ASSERT_EQ(RMHeader[0].ImgYYYY.lo, 401);
  // After reduction the north edge only lies near 48, so a tolerance of 0.0002 degrees is allowed.
  EXPECT_NEAR(cur(RMHeader[0].GeoNEPY), 48, 0.0002);
  for (int x : {1, 2, 200, 401})
    for (int y : {1, 3, 401}) EXPECT_EQ(at(x, y), (x - 1) * 3 + 2 * (y - 1) * 3) << x << "," << y;
}

TEST_F(DtedTest, Level2WidenedCell) {
  // Level 2 widens 1801 profiles of 3601 heights to 3601 columns. Column 3601 is profile 1800. At
  // row 2, column 3 is profile 1 (1 + 1 = 2), while column 4 averages profiles 1 and 2: (2 + 3) /
  // 2 = 2.5.
  writeFile("n55.dt2", cell(3601, 1801, [](int p, int e) { return (p + e) % 3000; }));
  read("n55.dt2", "DT2", 8, 55);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3601);
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 3601);
  EXPECT_NEAR(at(3601, 1), 1800, 0.01);
  EXPECT_NEAR(at(3, 2), 2, 0.01);
  EXPECT_NEAR(at(4, 2), 2.5, 0.01);
  EXPECT_EQ(status(), "SRTM DTED Level 2 Import: Fertig.");
}

// Every failing read starts from a 3 x 2 image of sevens. The store keeps its width and is filled
// with the missing value, or left at 7 when that value is empty. It still gets the requested
// corner and the level 4000.
TEST_F(DtedTest, FailuresFillAndKeepTheFrame) {
  std::filesystem::create_directory(file("folder.dt1"));
  writeFile("empty.dt1", "");
  // One byte short of the last checksum.
  std::string shortCell = cell(1201, 1201, [](int, int) { return 1; });
  // The file ends one byte early, so the reader reports 52 rather than the 38 of a folder, an
  // empty file or an absent one.
  shortCell.pop_back();
  writeFile("short.dt1", shortCell);
  struct Case {
    const char* name;
    const char* missing;
    uint8_t code;
    float fill;
  } cases[] = {{"none.dt1", "-500", 38, -500}, {"folder.dt1", "0", 38, 0}, {"empty.dt1", "-9999", 38, -9999},
               {"short.dt1", "-500", 52, -500}, {"none.dt1", "", 38, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeImage(3, 2, 0, 0, 1, 1, [](int, int) { return 7.0f; });
    read(c.name, "DT1", 8, 47, 1, c.missing);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(at(2, 2), c.fill);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 8);
    EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 48);
    EXPECT_EQ(cur(RMHeader[0].RadWLev), 4000);
  }
  struct stat st {};
  EXPECT_NE(::stat(file("none.dt1").c_str(), &st), 0);  // the probe creates nothing

  // DT3 is not a level the reader takes. It shows one box, whose answer is queued here, and leaves
  // code 98.
  h->answerBox("", platform::kIdOK);
  h->clearRecords();
  read("n.dt1", "DT3", 8, 47);
  EXPECT_EQ(FIXErrCode, 98);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Programmierfehler. Illegaler Subtyp bei Dt1/2-Import");
}

// With GLBTestGeneration at -1 the reader keeps its stages in images 26 to 29 and its work image
// in 31. Each record first becomes a row 1207 wide, is cut to the 1201 heights, is byte-swapped,
// and is then mirrored, so the height -5 moves from (5, 2) to (2, 5).
TEST_F(DtedTest, TestGenerationKeepsIntermediateImages) {
  writeFile("t.dt1", cell(1201, 601, [](int p, int e) { return -(p + e); }));
  GLBTestGeneration = -1;
  read("t.dt1", "DT1", 8, 60);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[26], "<Gelesene Rohdaten>");
  EXPECT_EQ(RMFileName[27], "<Rohdaten auf Bildframe gebracht>");
  EXPECT_EQ(RMFileName[28], "<Bytes getauscht>");
  EXPECT_EQ(RMFileName[29], "<Um Nebendiagonale gespiegelt (Zeilen/Spalten getauscht)>");
  EXPECT_EQ(RMHeader[26].ImgXXXX.lo, 1207);
  EXPECT_EQ(RMHeader[27].ImgXXXX.lo, 1201);
  EXPECT_EQ(RMMat[28].at(5, 2, 1), -5.0f);
  EXPECT_EQ(RMHeader[29].ImgXXXX.lo, 601);
  EXPECT_EQ(RMMat[29].at(2, 5, 1), -5.0f);
  EXPECT_EQ(RMHeader[31].ImgXXXX.lo, 601);  // scratch kept
}

TEST_F(DtedTest, SingleImportCommand) {
  // Only profile 5, elevation 6 holds 0xFFFF, so (6, 7) reads -9999. The levels come from the
  // remaining heights, (p % 50) - 20, which span -20 to 29.
  writeFile("c.dt2", cell(3601, 3601, [](int p, int e) { return p == 5 && e == 6 ? 0xFFFF : (p % 50) - 20; }));
  importFile("c.dt2", "DT2", 8, 47);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const HFParamDialog& d = hf.paramDialogs.back().first;
  EXPECT_EQ(d.caption, "Dt1/Dt2-Datei importieren: Bildparameter");
  EXPECT_EQ(d.text, "Dateiname: " + file("c.dt2"));
  EXPECT_EQ(d.label[0], "Geogr. Länge SW-Bildecke");
  EXPECT_EQ(d.label[1], "Geogr. Breite SW-Bildecke");
  EXPECT_EQ(d.value[0], 0);  // no substitute for the first corner
  EXPECT_EQ(h->dialogs().back().request.title, "SRTM-DTED-2-Datei 3601x3601 (1801x3601) für Dt2-Einzeldateiimport");
  // The file dialog adds its own "Alle Dateien" entry behind the given filter.
  EXPECT_EQ(h->dialogs().back().request.filter.rfind("Dt2-Dateien|*.dt2|Dt1-Dateien|*.dt1|Alle Dateien|*.*|", 0), 0u);
  EXPECT_EQ(at(6, 7), -9999.0f);
  EXPECT_EQ(cur(RMHeader[0].RadBLev), 29);
  EXPECT_EQ(cur(RMHeader[0].RadWLev), -20);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("c.dt2") + " Dt1/Dt2-importiert>");
  EXPECT_EQ(status(), "SRTM DTED Level 2 Import: Fertig.");
  EXPECT_EQ(RMHeader[31].ImgXXXX.lo, 1);  // scratch freed

  // The corner is offered again; a missing file is reported.
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  // The first queued answer serves the error box, the second one whatever box follows it.
  h->answerBox("", platform::kIdOK, -1);
  h->clearRecords();
  importFile("gone.dt1", "DT1", 9, 48);
  // The second corner dialog offers 8, the longitude entered in the first import.
  EXPECT_EQ(hf.paramDialogs.back().first.value[0], 8);
  EXPECT_EQ(FIXErrCode, 38);
  ASSERT_FALSE(h->boxes().empty());
  EXPECT_EQ(h->boxes()[0].title, "Fehlermitteilung");
  EXPECT_EQ(h->boxes()[0].prompt,
            "Fehler bei Dt1/Dt2-Einzeldateiimport: Datei »" + file("gone.dt1") + "« ist nicht vorhanden");

  // Cancelled file dialog.
  h->cancelDialog();
  int32_t store = 0;
  // A cancelled file dialog only changes the status text here.
  EXCHgtImportDted(RMMat[0], store, "DT1");
  EXPECT_EQ(status(), "SRTM DTED Level 1 Import abgebrochen");

  // Through the command table.
  exchangeTerrainBindCommands();
  writeFile("k.dt1", cell(1201, 1201, [](int, int) { return 12; }));
  h->answerOpen(file("k.dt1"));
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 47, 0, 0}});
  squeeze("Dt1-Import");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(at(1201, 1201), 12);
}

// GDAL's cells of levels 0, 1 and 2 at 47 degrees north, and a widened level
// 1 cell at 52 degrees north; each name's array as GDAL reads it in <name>.raw.
// With the argument "0" only the level 0 files.
const char* kGdalLevels = R"(
import sys
import numpy as np
from osgeo import gdal, osr
srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
def make(name, cols, rows, lon, lat):
    r, c = np.mgrid[0:rows, 0:cols]
    a = ((c * 7 + r * 3) % 3000 - 100).astype(np.int16)
    ds = gdal.GetDriverByName('MEM').Create('', cols, rows, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((lon - 0.5/(cols-1), 1/(cols-1), 0, lat + 1 + 0.5/(rows-1), 0, -1/(rows-1)))
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(a)
    gdal.Translate(name, ds, format='DTED')
    g = gdal.Open(name)
    assert (g.RasterXSize, g.RasterYSize) == (cols, rows), name
    g.ReadAsArray().astype(np.int16).tofile(name + '.raw')
make('level0.dt0', 121, 121, 8, 47)
if sys.argv[1:] != ['0']:
    make('level1.dt1', 1201, 1201, 8, 47)
    make('level2.dt2', 3601, 3601, 8, 47)
    make('wide1.dt1', 601, 1201, 8, 52)
# Level 0 once more with its user header label blanked: the counts then come
# from the data set identification.
b = bytearray(open('level0.dt0', 'rb').read())
b[0:80] = b' ' * 80
open('dsionly.dt0', 'wb').write(bytes(b))
)";

// A file whose own counts (user header label, else data set identification)
// are not those of the level and cell being read is refused before any
// profile is read, with the counts found and expected; the store stays as it
// was, whatever missing value is given. Levels 1 and 2 read as GDAL reads them.
TEST_F(DtedTest, FilesOfOtherCountsAreRefused) {
  // The script writes GDAL's DTED cells and the arrays GDAL reads back from them, and the test
  // stops if it fails.
  ASSERT_TRUE(runPython(kGdalLevels));
  const std::string level0 = "Stufe 0 mit 121 Profilen zu je 121 Höhen";
  const std::string level1 = "Stufe 1 mit 1201 Profilen zu je 1201 Höhen";
  const std::string level2 = "Stufe 2 mit 3601 Profilen zu je 3601 Höhen";
  const std::string wide1 = "Stufe 1 mit 601 Profilen zu je 1201 Höhen";
  struct Case {
    const char* name;
    const char* format;
    double lat;
    std::string found, expected;
  } cases[] = {
      {"level0.dt0", "DT1", 47, level0, level1},  {"level0.dt0", "DT2", 47, level0, level2},
      {"dsionly.dt0", "DT1", 47, level0, level1}, {"level2.dt2", "DT1", 47, level2, level1},
      {"level1.dt1", "DT2", 47, level1, level2},  {"level1.dt1", "DT1", 52, level1, wide1},
      {"wide1.dt1", "DT1", 47, wide1, level1},
  };
  // At 52 degrees the expected counts are those of a widened level 1 cell, 601 profiles, so a full
  // 1201-profile file is refused there. A widened file is likewise refused at 47.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.format);
    makeImage(3, 2, 0, 0, 1, 1, [](int, int) { return 7.0f; });
    // RadWLev is set to 0 first so a refusal, which leaves it at 0, can be told apart from the
    // failures in FailuresFillAndKeepTheFrame, which write 4000.
    RMHeader[0].RadWLev = 0;
    read(c.name, c.format, 8, c.lat, 1, "-500");
    EXPECT_EQ(FIXErrCode, 153);
    std::string text;
    FIXDescErrorText(FIXErrCode, text);
    EXPECT_EQ(text, "DTED-Datei mit anderer Stufe oder Profilanzahl als gewählt: " + c.found + " vorgefunden, " +
                        c.expected + " erwartet");
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 3);
    EXPECT_EQ(at(2, 2), 7.0f);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 0);
    EXPECT_EQ(cur(RMHeader[0].RadWLev), 0);
    EXPECT_EQ(RMFileName[0], "<Modell>");
  }

  // Levels 1 and 2 and the widened cell, stating their counts, read as before.
  auto gdalArray = [&](const std::string& name) {
    // GDAL's rows run from the north, so the store's row y sits at GDAL row n - y. The raw file
    // holds int16 values in native byte order, and the memcpy copies them unchanged.
    const std::string raw = readFile(name + ".raw");
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.data(), raw.size());
    return v;
  };
  for (const auto& [name, format, n] : {std::tuple{"level1.dt1", "DT1", 1201}, std::tuple{"level2.dt2", "DT2", 3601}}) {
    SCOPED_TRACE(name);
    const auto g = gdalArray(name);
    read(name, format, 8, 47);
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, n);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, n);
    int bad = 0;
    // Every fifth row is compared in full. Only the first four mismatches are reported, so a
    // wholesale failure does not flood the output.
    for (int y = 1; y <= n; y += 5)
      for (int x = 1; x <= n; ++x)
        if (at(x, y) != g[static_cast<size_t>((n - y) * n + x - 1)] && ++bad < 5) ADD_FAILURE() << x << "," << y;
  }
  read("wide1.dt1", "DT1", 8, 52);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 1201);
  // The last column of the widened cell is GDAL's column 600 of 601, in its last row, 1200; its
  // south-east height.
  EXPECT_NEAR(at(1201, 1), gdalArray("wide1.dt1")[1200 * 601 + 600], 0.01);
}

// The single import of a level 0 file: the message box, the status line and
// the dispatcher's line carry the counts; the accumulator stays as it was.
TEST_F(DtedTest, SingleImportRefusesLevelZero) {
  ASSERT_TRUE(runPython(kGdalLevels, "0"));
  const std::string text =
      "DTED-Datei mit anderer Stufe oder Profilanzahl als gewählt: Stufe 0 mit 121 Profilen zu je 121 Höhen "
      "vorgefunden, Stufe 1 mit 1201 Profilen zu je 1201 Höhen erwartet";
  makeImage(3, 2, 0, 0, 1, 1, [](int, int) { return 7.0f; });
  // The refused import must leave this header equal to the copy, and leave the name and heights of
  // image 0 as they were.
  const FIXHeader before = RMHeader[0];
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  h->answerBox("", platform::kIdOK, -1);
  h->clearRecords();
  importFile("level0.dt0", "DT1", 8, 47);
  EXPECT_EQ(FIXErrCode, 153);
  ASSERT_FALSE(h->boxes().empty());
  EXPECT_EQ(h->boxes()[0].title, "Fehlermitteilung");
  EXPECT_EQ(h->boxes()[0].prompt, "Fehler bei Dt1/Dt2-Einzeldateiimport: Datei »" + file("level0.dt0") +
                                      "« -- Fehlercode: 153 (" + text + ")");
  EXPECT_EQ(status(), "SRTM DTED Level 1 Import: " + text);
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(at(2, 2), 7.0f);
  EXPECT_EQ(RMFileName[0], "<Modell>");

  exchangeTerrainBindCommands();
  h->answerOpen(file("level0.dt0"));
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 47, 0, 0}});
  // Through the dispatcher the same refusal reports the command name and code, and again leaves
  // the store as it was.
  squeeze("Dt1-Import");
  EXPECT_EQ(FIXErrCode, 153);
  EXPECT_EQ(status(), "Dt1-Import: Fehler mit Code 153 (" + text + ") während Befehlsausführung");
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(at(2, 2), 7.0f);
}

// GDAL writes the cells (Int16 grids, EPSG:4326); its arrays are the truth.
TEST_F(DtedTest, AgainstGdal) {
  // One cell of random heights, with about 1% set to -32767 and one -9999, plus two 601-column
  // cells at 52 north and 51 south that the reader has to widen.
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal, osr
srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
def make(name, a, lon, lat):
    rows, cols = a.shape
    ds = gdal.GetDriverByName('MEM').Create('', cols, rows, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((lon - 0.5/(cols-1), 1/(cols-1), 0, lat + 1 + 0.5/(rows-1), 0, -1/(rows-1)))
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(a)
    gdal.Translate(name, ds, format='DTED')
    g = gdal.Open(name)
    assert g.RasterXSize == cols, (name, g.RasterXSize)
    g.ReadAsArray().astype(np.int16).tofile(name + '.raw')
rng = np.random.default_rng(5)
a = rng.integers(-500, 4800, (1201, 1201)).astype(np.int16)
a[rng.random((1201, 1201)) < 0.01] = -32767
a[3, 4] = -9999
make('e008n47.dt1', a, 8, 47)
r, c = np.mgrid[0:1201, 0:601]
make('e008n52.dt1', (100 + 3 * c + 2 * r).astype(np.int16), 8, 52)
make('e008s51.dt1', (100 + 3 * c + 2 * r).astype(np.int16), 8, -51)
)"));
  auto gdalArray = [&](const std::string& name) {
    const std::string raw = readFile(name + ".raw");
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.data(), raw.size());
    return v;
  };
  const auto a = gdalArray("e008n47.dt1");
  ASSERT_EQ(a.size(), 1201u * 1201u);
  read("e008n47.dt1", "DT1", 8, 47);
  ASSERT_EQ(FIXErrCode, 0) << status();
  int bad = 0;
  for (int y = 1; y <= 1201; ++y)
    for (int x = 1; x <= 1201; ++x) {
      const int16_t s = a[static_cast<size_t>((1201 - y) * 1201 + x - 1)];
      // In GDAL's array, -32767 is expected as -9999 and -9999 as -9998.4, as with the raw words
      // in WordsOrientationAndFrame.
      const float want = s == -32767 ? -9999.0f : (s == -9999 ? -9998.4f : static_cast<float>(s));
      if (at(x, y) != want && ++bad < 5) ADD_FAILURE() << x << "," << y << ": " << at(x, y) << " " << want;
    }
  // a[3, 4] is GDAL row 3, column 4, so x = 4 + 1 = 5 and y = 1201 - 3 = 1198.
  EXPECT_EQ(at(5, 1198), -9998.4f);

  for (const auto& [name, lat] : {std::pair{"e008n52.dt1", 52.0}, std::pair{"e008s51.dt1", -51.0}}) {
    SCOPED_TRACE(name);
    const auto g = gdalArray(name);
    ASSERT_EQ(g.size(), 601u * 1201u);
    read(name, "DT1", 8, lat);
    ASSERT_EQ(FIXErrCode, 0) << status();
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 1201);
    bad = 0;
    for (int y = 1; y <= 1201; y += 7)
      for (int x = 1; x <= 1201; ++x) {
        const auto gv = [&](int col) { return static_cast<double>(g[static_cast<size_t>((1201 - y) * 601 + col)]); };
        // Odd x takes GDAL column (x - 1) / 2, and even x takes the mean of columns x / 2 - 1 and
        // x / 2. For example, x = 4 averages columns 1 and 2.
        const double want = x % 2 == 1 ? gv((x - 1) / 2) : (gv(x / 2 - 1) + gv(x / 2)) / 2;
        if (std::abs(at(x, y) - want) > 0.01 && ++bad < 5) ADD_FAILURE() << x << "," << y << ": " << at(x, y);
      }
  }
}

}  // namespace
