// HGT and BIL height files: the settings and their report, the reader's
// samples, frame and reduction, the single import with its dialogs and
// failures, the export's samples, and GDAL's SRTMHGT and EHdr drivers on both
// sides.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "exchange_test_util.h"
#include "platform/locale.h"

namespace {

using exchangetest::ExchangeTest;

// Every test starts with 1 x 1 degree images of 3 x 3 arcsecond pixels and a remembered corner of
// 0, 0, and saves the decimal separator for TearDown.
class HgtTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    settings(1, 1, 3, 3);
    EXCHgtLastLongitude = EXCHgtLastLatitude = 0;
    // SettingsDialogAndReport switches the separator, and TearDown puts this value back so later
    // tests format as before.
    separator_ = platform::decimalSeparator();
  }
  void TearDown() override {
    platform::setDecimalSeparator(separator_);
    ExchangeTest::TearDown();
  }
  // These four globals are what EXCHgtFileSize and the reader derive the sample counts from.
  static void settings(double dx, double dy, double ax, double ay) {
    ImageDegreeX = dx, ImageDegreeY = dy, PixelArcsecX = ax, PixelArcsecY = ay;
  }
  // A file of C x R samples: degrees so that one sample is one degree.
  static void tinySettings(int C, int R) { settings(C - 1, R - 1, 3600, 3600); }
  static std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
  }
  // Two's complement samples in either byte order. HGT is read most significant byte first and BIL
  // least significant byte first, as the byte cases in SamplesInHeightForm show.
  static std::string samples(const std::vector<int16_t>& v, bool msbFirst) {
    std::string s;
    for (int16_t x : v) {
      const auto u = static_cast<uint16_t>(x);
      s += static_cast<char>(msbFirst ? u >> 8 : u & 0xFF);
      s += static_cast<char>(msbFirst ? u & 0xFF : u >> 8);
    }
    return s;
  }
  // By default the corner is 8, 47 and the missing value "-9999". The reader can write the
  // reduction back, as the clamp of 99 to 60 shows.
  void read(const std::string& name, const std::string& format, int32_t reduction = 1, double lon = 8,
            double lat = 47, const std::string& missing = "-9999") {
    EXCHgtReadRaw(RMMat[0], 0, file(name), lon, lat, format, missing, reduction);
  }
  void importFile(const std::string& name, const std::string& format, double lon, double lat) {
    h->answerOpen(file(name));
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{lon, lat, 0, 0}});
    int32_t store = 0;
    EXCHgtImportFile(RMMat[0], store, format);
  }
  // Queues the save dialog's path, then exports image 0.
  void exportFile(const std::string& name, const std::string& format) {
    h->answerSave(file(name));
    int32_t store = 0;
    EXCHgtExport(RMMat[0], store, format);
  }
  char separator_ = '.';
};

// Each side is degrees * 3600 / arcseconds + 1. So 1 * 3600 / 3 + 1 = 1201, and 0.1 * 3600 / 300 =
// 1.2 gives 2. A pixel size of 0 is raised to 0.01 arcseconds, which gives 360001.
TEST_F(HgtTest, FileSizeFromSettings) {
  struct Case {
    double dx, ax;
    int32_t n;
  } cases[] = {{1, 3, 1201}, {1, 1, 3601}, {0.1, 300, 2}, {1, 0.3, 12001}, {2, 3, 2401}, {0.5, 1.5, 1201}};
  for (const Case& c : cases) {
    settings(c.dx, c.dx, c.ax, c.ax);
    int32_t C = 0, R = 0;
    ASSERT_TRUE(EXCHgtFileSize(C, R));
    EXPECT_EQ(C, c.n) << c.dx << " " << c.ax;
    EXPECT_EQ(R, c.n);
  }
  settings(1, 1, 0, 3);
  int32_t C = 0, R = 0;
  ASSERT_TRUE(EXCHgtFileSize(C, R));
  EXPECT_EQ(PixelArcsecX, 0.01);
  EXPECT_EQ(C, 360001);
  // Settings files are read unclamped: sizes beyond 32 bits or no number are refused.
  for (double bad : {1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    settings(bad, 1, 3, 3);
    EXPECT_FALSE(EXCHgtFileSize(C, R)) << bad;
  }
}

// The box lists the settings and the derived size: 2 degrees at 3 seconds is 2401 per side and
// 5764801 pixels, and at 18001 per side two warning lines are added. The box uses the chosen
// separator, while the status line keeps '.' even when ',' is set.
TEST_F(HgtTest, SettingsDialogAndReport) {
  struct Case {
    double dx, ax;
    char sep;
    std::vector<std::string> lines;
    std::string status;
  } cases[] = {
      {2, 3, '.',
       {"", "Bildgröße in Grad: 2 x 2", "Pixelgröße in Bogensekunden: 3 x 3", "Bildgröße in Pixeln: 2401 x 2401",
        "Pixelanzahl im Bild: 5764801", "", ""},
       "Hgt-Bildgröße 2 x 2 Grad und Hgt-Pixelgröße 3 x 3 Sekunden eingestellt."},
      {5, 1, '.',
       {"", "Bildgröße in Grad: 5 x 5", "Pixelgröße in Bogensekunden: 1 x 1", "Bildgröße in Pixeln: 18001 x 18001",
        "Pixelanzahl im Bild: 324036001", "", "Warnung: Sehr große Bildabmessungen.",
        "Das könnte beim Import problematisch werden!", ""},
       "Hgt-Bildgröße 5 x 5 Grad und Hgt-Pixelgröße 1 x 1 Sekunden eingestellt."},
      {0.5, 1.5, ',',
       {"", "Bildgröße in Grad: 0,5 x 0,5", "Pixelgröße in Bogensekunden: 1,5 x 1,5",
        "Bildgröße in Pixeln: 1201 x 1201", "Pixelanzahl im Bild: 1442401", "", ""},
       "Hgt-Bildgröße 0.5 x 0.5 Grad und Hgt-Pixelgröße 1.5 x 1.5 Sekunden eingestellt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    platform::setDecimalSeparator(c.sep);
    settings(1, 1, 3, 3);
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{c.dx, c.dx, c.ax, c.ax}});
    h->answerBox("Hgt/Bil-Einstellungen für Einzeldateiimport neu festgelegt:", platform::kIdOK);
    h->clearRecords();
    EXCHgtSettings();
    const HFParamDialog& d = hf.paramDialogs.back().first;
    EXPECT_EQ(d.caption, "Globale Einstellungen für Hgt- und Bil-Import");
    EXPECT_EQ(d.text,
              "Quorel benötigt die folgenden Angaben zur Ermittlung der Dateigröße für den Import von Hgt- und "
              "Bil-Dateien:");
    EXPECT_EQ(d.label[0], "OW-Ausdehnung der Datei (Grad)");
    EXPECT_EQ(d.label[3], "NS-Größe eines Pixels (Sekunden)");
    EXPECT_EQ(d.min[2], 0.01);
    EXPECT_EQ(d.max[2], 300);
    EXPECT_EQ(d.value[0], 1);
    EXPECT_EQ(ImageDegreeX, c.dx);
    EXPECT_EQ(PixelArcsecY, c.ax);
    ASSERT_EQ(h->boxes().size(), 1u);
    std::string text = h->boxes()[0].prompt;
    EXPECT_EQ(crlfLines(text), c.lines);
    EXPECT_EQ(status(), c.status);
  }
  // Cancel: nothing changes, nothing is shown.
  settings(1, 1, 3, 3);
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  h->clearRecords();
  EXCHgtSettings();
  EXPECT_EQ(ImageDegreeX, 1);
  EXPECT_TRUE(h->boxes().empty());
}

// Six samples fill a 3 x 2 image with the first file row at the top. -32768, -32767 and 32767
// become -9999, while -32766 and 32766 stay heights. The BIL bytes 0x34 0x12 are 0x1234 = 4660.
TEST_F(HgtTest, SamplesInHeightForm) {
  struct Case {
    const char* format;
    std::string data;
    std::vector<float> heights;  // file order
  } cases[] = {
      {"HGT", bytes({0xFF, 0xFF, 0x80, 0x01, 0x00, 0x80, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFE}),
       {-1, -9999, 128, -9999, -9999, 32766}},
      {"BIL", bytes({0x34, 0x12, 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x80, 0x02, 0x80, 0xFE, 0x7F}),
       {4660, -9999, -9999, -9999, -32766, 32766}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    tinySettings(3, 2);
    writeFile("t.raw", c.data);
    read("t.raw", c.format, 1, 8, 47);
    ASSERT_EQ(FIXErrCode, 0);
    const FIXHeader& hd = RMHeader[0];
    EXPECT_EQ(hd.ImgXXXX.lo, 3);
    EXPECT_EQ(hd.ImgYYYY.lo, 2);
    EXPECT_EQ(hd.ImgDTyp.str(), "FIXPOINT");
    EXPECT_EQ(hd.GeoNUni.str(), "DEGREE  ");
    EXPECT_EQ(cur(hd.GeoSWPX), 8);
    EXPECT_EQ(cur(hd.GeoSWPY), 47);
    EXPECT_EQ(cur(hd.GeoNEPX), 10);
    EXPECT_EQ(cur(hd.GeoNEPY), 48);
    EXPECT_EQ(cur(hd.RadBLev), 0);
    EXPECT_EQ(cur(hd.RadWLev), 4000);
    EXPECT_EQ(cur(hd.GeoScaX), 1000000);
    EXPECT_EQ(RMOccupied[0], -1);
    // Sample i sits at column i % 3 + 1 and row 2 - i / 3. For example, i = 4 is (2, 1), the
    // middle of the southern row.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(RMMat[0].at(i % 3 + 1, 2 - i / 3, 1), c.heights[i]) << i;
  }
}

TEST_F(HgtTest, ReductionKeepsEveryNthSample) {
  std::vector<int16_t> v(1201 * 1201);
  for (int r = 0; r < 1201; ++r)
    for (int c = 0; c < 1201; ++c) v[r * 1201 + c] = static_cast<int16_t>(c * 3 + r * 7 % 1000);
  writeFile("big.hgt", samples(v, true));
  for (int red : {4, 3}) {
    SCOPED_TRACE(red);
    read("big.hgt", "HGT", red, 8, 47);
    ASSERT_EQ(FIXErrCode, 0);
    // Reduction 4 gives 1200 / 4 + 1 = 301 and reduction 3 gives 401. The matrix is 32 wider than
    // the image.
    const int n = 1200 / red + 1;
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, n);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, n);
    ASSERT_EQ(RMMat[0].nx(), n + 32);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 8);
    EXPECT_NEAR(cur(RMHeader[0].GeoNEPX), 9, 0.0002);
    for (int y = 1; y <= n; y += 37)
      for (int x = 1; x <= n; x += 13) {
        // Row y counts from the south, so y = n is file row 0. At reduction 3, x = 2 is file
        // column 3.
        const int fileRow = (n - y) * red, fileCol = (x - 1) * red;
        ASSERT_EQ(RMMat[0].at(x, y, 1), v[fileRow * 1201 + fileCol]) << x << "," << y;
      }
  }
  // 10 samples at reduction 6: the counts round to 3, one step past the
  // last sample; that row and column have no height.
  tinySettings(10, 10);
  std::vector<int16_t> w(100);
  for (int i = 0; i < 100; ++i) w[i] = static_cast<int16_t>(i);
  writeFile("ten.bil", samples(w, false));
  read("ten.bil", "BIL", 6);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 3);
  EXPECT_EQ(RMMat[0].at(1, 3, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(2, 3, 1), 6.0f);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 66.0f);
  // Row 1 is file row 12, past the last row 9, so it has no height. Point (2, 2) is row 6, column
  // 6: 6 * 10 + 6 = 66.
  EXPECT_EQ(RMMat[0].at(2, 1, 1), -9999.0f);
  settings(1, 1, 3, 3);
  // The reduction is taken by reference, and 99 comes back as 60.
  int32_t big = 99;
  EXCHgtReadRaw(RMMat[0], 0, file("big.hgt"), 8, 47, "HGT", "-9999", big);
  EXPECT_EQ(big, 60);
}

// Each failure keeps the 4 x 5 store, whose matrix is 36 wide, and fills it with the missing
// value; a non-numeric value such as "leer" keeps the sevens. The corner 20, 30 and the level 4000
// are still written.
TEST_F(HgtTest, ReaderFailuresFillTheStore) {
  tinySettings(3, 2);
  makeImage(4, 5, 1, 1, 1, 1, [](int32_t, int32_t) { return 7.0f; });
  struct Case {
    const char* name;
    std::string data;
    const char* missing;
    int code;
    float fill;
  } cases[] = {
      {"none.hgt", "", "-9999", 38, -9999.0f},
      {"empty.hgt", "", "-500", 38, -500.0f},
      {"short.hgt", "abc", "0", 52, 0.0f},
      {"short2.hgt", "abc", "leer", 52, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // none.hgt is never written, so it is the missing file.
    if (std::string(c.name) != "none.hgt") writeFile(c.name, c.data);
    makeImage(4, 5, 1, 1, 1, 1, [](int32_t, int32_t) { return 7.0f; });
    read(c.name, "HGT", 1, 20, 30, c.missing);
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 4);
    EXPECT_EQ(RMMat[0].nx(), 4 + 32);
    EXPECT_EQ(RMMat[0].at(4, 5, 1), c.fill);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 20);
    EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 31);
    EXPECT_EQ(cur(RMHeader[0].RadWLev), 4000);
  }
  // The probe leaves no file behind and keeps an empty one.
  EXPECT_FALSE(std::filesystem::exists(file("none.hgt")));
  EXPECT_TRUE(std::filesystem::exists(file("empty.hgt")));
  // A folder or FIFO counts as missing, and nothing blocks.
  std::filesystem::create_directory(file("dir.hgt"));
  ASSERT_EQ(::mkfifo(file("fifo.hgt").c_str(), 0600), 0);
  for (const char* n : {"dir.hgt", "fifo.hgt"}) {
    read(n, "HGT");
    EXPECT_EQ(FIXErrCode, 38) << n;
  }
  // Settings beyond 32 bits: 86 before anything is allocated.
  settings(1e12, 1, 3, 3);
  writeFile("x.hgt", "ab");
  read("x.hgt", "HGT");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].nx(), 4 + 32);
}

// settings(2, 1, 3, 3) gives 2401 columns and 1201 rows. v[0] lands at (1, 1201), and the -32768
// at the start of the last row becomes -9999 at (1, 1). The levels are the highest and lowest
// heights, 2500 and -400, leaving the missing one out.
TEST_F(HgtTest, SingleImport) {
  settings(2, 1, 3, 3);
  std::vector<int16_t> v(2401 * 1201, 100);
  v[0] = 2500;                // north-west
  v[2401 * 1200] = -32768;    // south-west, no height
  v[2401 * 1200 + 1] = -400;  // lowest
  writeFile("n.bil", samples(v, false));
  // The lower-case "bil" is accepted, and its file filter lists BIL first.
  importFile("n.bil", "bil", 0, 45.5);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const auto& dlg = h->dialogs().back().request;
  EXPECT_EQ(dlg.title, "Quellbild 1201 x 2401 für Hgt/Bil-Einzeldateiimport");
  EXPECT_EQ(dlg.filter.rfind("Bil-Dateien|*.bil|Hgt-Dateien|*.hgt", 0), 0u) << dlg.filter;
  const HFParamDialog& d = hf.paramDialogs.back().first;
  EXPECT_EQ(d.caption, "Hgt-Datei importieren: Bildparameter");
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.label[0], "Geogr. Länge SW-Bildecke");
  EXPECT_EQ(d.label[1], "Geogr. Breite SW-Bildecke");
  // With the remembered corner at 0, 0 the dialog offers 15 and 50.
  EXPECT_EQ(d.value[0], 15);
  EXPECT_EQ(d.value[1], 50);
  EXPECT_EQ(d.min[0], -180);
  EXPECT_EQ(d.max[0], 360);
  EXPECT_EQ(RMMat[0].at(1, 1201, 1), 2500.0f);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), -9999.0f);
  EXPECT_EQ(cur(RMHeader[0].RadBLev), 2500);
  EXPECT_EQ(cur(RMHeader[0].RadWLev), -400);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 0);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 2);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 46.5);
  EXPECT_EQ(RMFileName[0], "<Einzeldatei " + file("n.bil") + " Hgt-importiert>");
  EXPECT_EQ(status(), "Bil-Einzeldateiimport: Fertig.");

  // The longitude 0 is offered as 15 again, the latitude as entered.
  importFile("n.bil", "HGT", 3, 4);
  EXPECT_EQ(hf.paramDialogs.back().first.value[0], 15);
  EXPECT_EQ(hf.paramDialogs.back().first.value[1], 45.5);
  EXPECT_EQ(h->dialogs().back().request.filter.rfind("Hgt-Dateien|*.hgt|Bil-Dateien|*.bil", 0), 0u);
  EXPECT_EQ(status(), "Hgt-Einzeldateiimport: Fertig.");

  // Cancelled corner dialog: silent; cancelled file dialog: the title.
  h->answerOpen(file("n.bil"));
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  const std::string before = status();
  int32_t store = 0;
  EXCHgtImportFile(RMMat[0], store, "BIL");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), before);
  h->cancelDialog();
  EXCHgtImportFile(RMMat[0], store, "BIL");
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Bil-Einzeldateiimport abgebrochen");
}

// An empty file counts as missing (38) and a 4-byte file as too short (52). Both show two boxes,
// fill the store with -9999 and set the corner 5, 6, and the status carries the code's own text.
TEST_F(HgtTest, SingleImportFailures) {
  tinySettings(3, 2);
  makeImage(4, 5, 1, 1, 1, 1, [](int32_t, int32_t) { return 7.0f; });
  writeFile("empty.hgt", "");
  writeFile("short.hgt", "abcd");
  struct Case {
    const char* name;
    int code;
    std::string message;
  } cases[] = {
      {"empty.hgt", 38, "« ist nicht vorhanden"},
      {"short.hgt", 52, "« -- Fehlercode: 52 ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h->clearRecords();
    h->answerBox("Fehlermitteilung", platform::kIdOK);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    importFile(c.name, "HGT", 5, 6);
    EXPECT_EQ(FIXErrCode, c.code);
    ASSERT_EQ(h->boxes().size(), 2u);
    EXPECT_EQ(h->boxes()[0].prompt.rfind("Fehler bei Hgt/Bil-Einzeldateiimport: Datei »" + file(c.name) + c.message, 0),
              0u)
        << h->boxes()[0].prompt;
    std::string text;
    FIXDescErrorText(static_cast<uint8_t>(c.code), text);
    EXPECT_EQ(status(), "Hgt-Einzeldateiimport: " + text);
    EXPECT_EQ(RMMat[0].at(4, 5, 1), -9999.0f);
    EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 5);
    // Both queued box answers have been used.
    EXPECT_EQ(h->pendingBoxAnswers(), 0u);
  }
}

// The export rounds halves to even (100.5 to 100, 101.5 to 102, 12.5 to 12, 13.5 to 14), clamps to
// int16, and writes -9999 as -32768. The lambda puts row 2 first, so the file starts with the
// northern row.
TEST_F(HgtTest, ExportSamples) {
  const float vals[] = {-9999, 100.5f, 101.5f, 40000, -40000, -1, 12.5f, 13.5f};
  makeImage(4, 2, 8, 47, 1, 1, [&](int32_t x, int32_t y) { return vals[(2 - y) * 4 + x - 1]; });
  struct Case {
    const char* format;
    const char* name;
    bool msb;
  } cases[] = {{"HGT", "o.hgt", true}, {"bil", "o.bil", false}};
  for (const Case& c : cases) {
    exportFile(c.name, c.format);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(status(), std::string(c.msb ? "Hgt" : "Bil") + "-Export: Fertig.");
    EXPECT_EQ(readFile(c.name), samples({-32768, 100, 102, 32767, -32768, -1, 12, 14}, c.msb));
  }
  // Bytes 2 and 3 are the second sample, 100 as 0x00 0x64, most significant byte first.
  EXPECT_EQ(readFile("o.hgt").substr(2, 2), bytes({0x00, 0x64}));
  // Read back, 32767 and -32768 are empty.
  tinySettings(4, 2);
  read("o.hgt", "HGT");
  EXPECT_EQ(RMMat[0].at(4, 2, 1), -9999.0f);
  EXPECT_EQ(RMMat[0].at(3, 2, 1), 102.0f);

  // An existing file is replaced, not written in place; a cancel names the title.
  writeFile("keep.hgt", "old");
  // The link shares the old file's data, so it still reads "old" only if the export did not write
  // into that file.
  std::filesystem::create_hard_link(file("keep.hgt"), file("link.hgt"));
  exportFile("keep.hgt", "HGT");
  EXPECT_EQ(readFile("link.hgt"), "old");
  h->cancelDialog();
  int32_t store = 0;
  EXCHgtExport(RMMat[0], store, "HGT");
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Hgt-Export abgebrochen");
  // A write that fails: the central report.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  exportFile("nofolder/x.hgt", "HGT");
  EXPECT_EQ(FIXErrCode, 86) << status();
  // The failing write has used the queued save path and the box answer.
  EXPECT_EQ(h->pendingDialogAnswers(), 0u);
  EXPECT_EQ(h->pendingBoxAnswers(), 0u);
}

// The menu's command names reach the commands through the dispatcher: each
// opens its own dialog (cancelled here).
TEST_F(HgtTest, DispatcherReachesTheCommands) {
  exchangeTerrainBindCommands();
  struct Case {
    const char* name;
    const char* type;
    const char* dialogTitle;  // empty: the settings dialog
  } cases[] = {
      {"Flt-Import", "NEW", "Quellbild für GridFloat-Import"},
      {"Flt-Export", "RON", "Zielbild für GridFloat-Export"},
      {"Hgt-Einstellungen", "NIL", ""},
      {"Hgt-Import", "NEW", "Quellbild 1201 x 1201 für Hgt/Bil-Einzeldateiimport"},
      {"Bil-Import", "NEW", "Quellbild 1201 x 1201 für Hgt/Bil-Einzeldateiimport"},
      {"Hgt-Export", "RON", "Zielbild für Hgt/Bil-Export"},
      {"Bil-Export", "RON", "Zielbild für Hgt/Bil-Export"},
  };
  makeImage(2, 2, 0, 0, 1, 1, [](int32_t, int32_t) { return 1.0f; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name, type = c.type, s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    const size_t dialogs = h->dialogs().size(), params = hf.paramDialogs.size();
    // A command with a file dialog gets a cancelled file dialog; the settings command gets a
    // cancelled parameter dialog.
    if (*c.dialogTitle) h->cancelDialog();
    else hf.paramDialogAnswers.push_back({true, std::nullopt});
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    if (*c.dialogTitle) {
      ASSERT_EQ(h->dialogs().size(), dialogs + 1);
      EXPECT_EQ(h->dialogs().back().request.title, c.dialogTitle);
      // A cancelled file dialog leaves 91 here, as it does in the single import and the export.
      EXPECT_EQ(FIXErrCode, 91);
    } else {
      ASSERT_EQ(hf.paramDialogs.size(), params + 1);
      EXPECT_EQ(hf.paramDialogs.back().first.caption, "Globale Einstellungen für Hgt- und Bil-Import");
    }
  }
}

// GDAL writes N47E008.hgt (SRTMHGT) and an EHdr Int16 .bil; we import both as
// GDAL reads them, and GDAL reads our exports equal.
TEST_F(HgtTest, AgainstGdal) {
  // GDAL writes 1201 x 1201 heights, about 1% of them -32768, with the geotransform putting pixel
  // centres on the 1/1200-degree grid from 8, 48. The arrays GDAL reads back are saved as raw
  // int16 for the comparison.
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal, osr
rng = np.random.default_rng(3)
a = rng.integers(-500, 4800, (1201, 1201)).astype(np.int16)
a[rng.random((1201, 1201)) < 0.01] = -32768
srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
ds = gdal.GetDriverByName('MEM').Create('', 1201, 1201, 1, gdal.GDT_Int16)
ds.SetGeoTransform((8 - 1/2400, 1/1200, 0, 48 + 1/2400, 0, -1/1200))
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(a)
gdal.Translate('N47E008.hgt', ds, format='SRTMHGT')
gdal.Translate('g.bil', ds, format='EHdr', outputType=gdal.GDT_Int16)
g = gdal.Open('N47E008.hgt')
g.ReadAsArray().astype(np.int16).tofile('hgt_values.raw')
b = gdal.Open('g.bil')
assert b.GetDriver().ShortName == 'EHdr'
b.ReadAsArray().astype(np.int16).tofile('bil_values.raw')
)"));
  const std::string raw = readFile("hgt_values.raw");
  std::vector<int16_t> arr(raw.size() / 2);
  std::memcpy(arr.data(), raw.data(), raw.size());
  ASSERT_EQ(arr.size(), 1201u * 1201u);
  auto expectEqual = [&](const std::vector<int16_t>& a) {
    int bad = 0;
    for (int y = 1; y <= 1201; ++y)
      for (int x = 1; x <= 1201; ++x) {
        // y = 1 is GDAL's last row, and -32768 is expected as -9999.
        const int16_t s = a[static_cast<size_t>((1201 - y) * 1201 + x - 1)];
        const float want = s == -32768 ? -9999.0f : static_cast<float>(s);
        if (RMMat[0].at(x, y, 1) != want && ++bad < 5) ADD_FAILURE() << x << "," << y;
      }
  };
  importFile("N47E008.hgt", "HGT", 8, 47);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 8);
  EXPECT_EQ(cur(RMHeader[0].GeoSWPY), 47);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 9);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPY), 48);
  expectEqual(arr);

  // Our HGT export under GDAL's name reads back equal, with GDAL's frame.
  std::filesystem::create_directory(file("ours"));
  // The HGT export uses GDAL's file name, and the script below checks both the values and the
  // half-pixel frame.
  exportFile("ours/N47E008.hgt", "HGT");
  ASSERT_EQ(FIXErrCode, 0);
  // Our BIL export beside an EHdr header written here.
  exportFile("ours/o.bil", "BIL");
  ASSERT_EQ(FIXErrCode, 0);
  // The header tells GDAL's EHdr driver that the samples are little-endian 16-bit signed values,
  // 1201 x 1201, with 1/1200-degree pixels starting at 8, 48.
  writeFile("ours/o.hdr", "BYTEORDER I\nLAYOUT BIL\nNROWS 1201\nNCOLS 1201\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\n"
                          "ULXMAP 8\nULYMAP 48\nXDIM 0.000833333333333333\nYDIM 0.000833333333333333\n");
  // The missing heights went out as -32768, so GDAL's arrays of both exports must equal the
  // original, gaps included.
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal
a = np.fromfile('hgt_values.raw', dtype=np.int16).reshape(1201, 1201)
g = gdal.Open('ours/N47E008.hgt')
assert g.GetDriver().ShortName == 'SRTMHGT'
assert (g.ReadAsArray() == a).all()
gt = g.GetGeoTransform()
assert abs(gt[0] - (8 - 1/2400)) < 1e-9 and abs(gt[3] - (48 + 1/2400)) < 1e-9, gt
b = gdal.Open('ours/o.bil')
assert b.GetDriver().ShortName == 'EHdr'
assert b.GetRasterBand(1).DataType == gdal.GDT_Int16
assert (b.ReadAsArray() == a).all()
)"));

  const std::string braw = readFile("bil_values.raw");
  std::vector<int16_t> barr(braw.size() / 2);
  std::memcpy(barr.data(), braw.data(), braw.size());
  // The .bil written by GDAL's EHdr driver is checked against GDAL's own array with the same
  // comparison.
  importFile("g.bil", "BIL", 8, 47);
  ASSERT_EQ(FIXErrCode, 0) << status();
  expectEqual(barr);
}

}  // namespace
