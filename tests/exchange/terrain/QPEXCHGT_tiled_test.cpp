// Tiled imports: the degree-field pattern (positions, names, corner, stored
// values from outside), its dialog flow, the extent checks, the mosaic of HGT
// tiles with missing and rejected tiles, and gdalbuildvrt as the judge.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "exchange/terrain/QPEXCHGT_tiled.h"
#include "exchange_test_util.h"

namespace {

using exchangetest::ExchangeTest;

// Fixture for the tiled import, which keeps its pattern, field positions, replace strings and tile
// list in globals between calls; SetUp clears these so each test starts with no stored pattern.
class TiledTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // One-degree cells at 3 arcseconds give 1201 samples per tile edge, and the mosaic sizes below
    // depend on these numbers.
    ImageDegreeX = ImageDegreeY = 1;
    PixelArcsecX = PixelArcsecY = 3;
    FileKeyName.clear();
    LatReplaceStr.clear();
    LonReplaceStr.clear();
    LatSign = LatStart = LatEnd = LatLen = LonSign = LonStart = LonEnd = LonLen = 0;
    EXCHgtTiles = {};
  }
  // An HGT tile of 1201 samples whose heights follow the global grid position
  // (column from 8 degrees east, row from 47 degrees north, 3" steps).
  void hgtTile(const std::string& name, int lon, int lat) {
    std::string s;
    // Two bytes per sample, 1201 x 1201 samples.
    s.reserve(1201 * 1201 * 2);
    for (int r = 0; r < 1201; ++r)
      for (int c = 0; c < 1201; ++c) {
        // File rows run from north to south, so r = 0 is global row (lat - 47) * 1200 + 1200. For
        // N47E008, r = 0 gives row 1200 and r = 1200 gives row 0. The cast through int16_t stores
        // negative heights as two's complement.
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(height((lon - 8) * 1200 + c, (lat - 47) * 1200 + 1200 - r)));
        // Big-endian: the high byte is written first.
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 0xFF);
      }
    writeFile(name, s);
  }
  // For non-negative positions the result lies in -200..6799, which fits int16. For example, gc =
  // 1 and gr = 2 give 13 - 200 = -187.
  static float height(int gc, int gr) { return static_cast<float>((gc * 3 + gr * 5) % 7000 - 200); }
  // One run: the chosen tile, the pattern typed (empty: confirm the stored
  // one), the two dialogs.
  void run(const std::string& format, const std::string& chosen, const std::string& pattern, int lon, int lat,
           int nx, int ny, int code, int reduction) {
    h->answerOpen(chosen);
    // An empty pattern answers Yes to the confirmation of the stored one; otherwise the pattern is
    // typed into the input box.
    if (pattern.empty()) h->answerBox("Bestätigung Gradfeldsyntax", platform::kIdYes);
    else h->answerInput("Eingabe Gradfeldsyntax", pattern);
    // First dialog: south-west corner in degrees and the number of tiles east and north. Second
    // dialog: missing-tile code and reduction.
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{double(lon), double(lat), double(nx), double(ny)}});
    hf.paramDialogAnswers.push_back({false, std::array<double, 4>{double(code), double(reduction), 0, 0}});
    int32_t store = 0;
    EXCHgtImportTiled(RMMat[0], store, format);
  }
  // Coordinates are 1-based and y counts from the south, as the mosaic checks below use them.
  float at(int x, int y) const { return RMMat[0].at(x, y, 1); }
  std::string status() const { return hf.text2.text(); }
};

// Positions are 1-based indexes into the pattern. In "srtm/$<>_#[-].bil", $ is character 6 and <
// is 7, so the latitude digits are at 7..8. # is 10 and [-] covers 11..13, which gives three
// longitude digits.
TEST_F(TiledTest, PatternPositionsNamesAndCorner) {
  EXCHgtSetPattern("srtm/$<>_#[-].bil");
  EXPECT_EQ(LatSign, 6);
  EXPECT_EQ(LatStart, 7);
  EXPECT_EQ(LatEnd, 8);
  EXPECT_EQ(LatLen, 2);
  EXPECT_EQ(LonSign, 10);
  EXPECT_EQ(LonStart, 11);
  EXPECT_EQ(LonEnd, 13);
  EXPECT_EQ(LonLen, 3);
  EXPECT_EQ(EXCHgtPatternError(), "");
  // The replace strings are empty, so the pattern is not valid yet.
  EXPECT_FALSE(EXCHgtPatternValid());  // replace strings not yet set
  LatReplaceStr = "<>";
  LonReplaceStr = "[-]";
  EXPECT_TRUE(EXCHgtPatternValid());
  int32_t lon = 0, lat = 0;
  // Digits are read at the stored positions, and lower-case n/e are accepted as signs. "47" and
  // "008" give 47 and 8.
  EXCHgtCornerFromName("srtm/n47_e008.bil", lon, lat);
  EXPECT_EQ(lon, 8);
  EXPECT_EQ(lat, 47);
  EXCHgtCornerFromName("srtm/S12_w015.bil", lon, lat);
  EXPECT_EQ(lon, -15);
  EXPECT_EQ(lat, -12);
  // A name shorter than the positions leaves both values at 0.
  EXCHgtCornerFromName("x", lon, lat);  // shorter than the positions
  EXPECT_EQ(lon, 0);
  EXPECT_EQ(lat, 0);
  struct Case {
    int lon, lat;
    const char* name;
  } cases[] = {{-15, -12, "srtm/S12_W015.bil"}, {5, 3, "srtm/N03_E005.bil"}, {0, 0, "srtm/N00_E000.bil"},
               {-7, 51, "srtm/N51_W007.bil"}};
  // Generated names use upper-case N/S/E/W and pad the degrees with zeros to the field length.
  for (const Case& c : cases) EXPECT_EQ(EXCHgtTileName(c.lon, c.lat), c.name);
  // A two-digit longitude field keeps the last two digits.
  EXCHgtSetPattern("D$<>#[].HGT");
  LatReplaceStr = "<>", LonReplaceStr = "[]";
  // 120 does not fit the two-digit field, so only "20" is written.
  EXPECT_EQ(EXCHgtTileName(120, 51), "DN51E20.HGT");

  // Stored values that do not fit the pattern make it invalid.
  struct Bad {
    const char* what;
    std::function<void()> spoil;
  } bad[] = {{"start outside", [] { LonStart = 40; }},
             {"length beyond", [] { LatLen = 30; }},
             {"sign outside", [] { LatSign = 99; }},
             {"negative", [] { LonSign = -3; }},
             {"empty replace", [] { LonReplaceStr.clear(); }}};
  // Each case restores a valid pattern first, so only the one spoiled value can make it invalid.
  for (const Bad& b : bad) {
    EXCHgtSetPattern("D$<>#[].HGT");
    LatReplaceStr = "<>", LonReplaceStr = "[]";
    ASSERT_TRUE(EXCHgtPatternValid());
    b.spoil();
    EXPECT_FALSE(EXCHgtPatternValid()) << b.what;
  }
}

TEST_F(TiledTest, PatternErrors) {
  struct Case {
    const char* pattern;
    std::string message;
  } cases[] = {
      {"D$>#[].HGT", "Breite. \r\n\r\n Zeichen »<« in »D$>#[].HGT« nicht gefunden."},
      {"D$<#[].HGT", "Breite. \r\n\r\n Zeichen »>« in »D$<#[].HGT« nicht gefunden."},
      {"D$><#[].HGT", "Breite. \r\n\r\n Zeichen »>« und »<« in »D$><#[].HGT« in falscher Anordnung."},
      {"D$<>#].HGT", "Länge. \r\n\r\n Zeichen »[« in »D$<>#].HGT« nicht gefunden."},
      {"D$<>#[.HGT", "Länge. \r\n\r\n Zeichen »]« in »D$<>#[.HGT« nicht gefunden."},
      {"D$<>#].[HGT", "Länge. \r\n\r\n Zeichen »]« und »[« in »D$<>#].[HGT« in falscher Anordnung."},
  };
  for (const Case& c : cases) {
    // Latitude faults are reported under "Breite" and longitude faults under "Länge". A reversed
    // pair of delimiters names both characters.
    EXCHgtSetPattern(c.pattern);
    EXPECT_EQ(EXCHgtPatternError(), "Syntaxfehler bei Ermittlung der geographischen " + c.message) << c.pattern;
  }
}

TEST_F(TiledTest, PatternDialogFlow) {
  // Four bad patterns: three messages, then 16; each answer is stored at once.
  h->answerOpen(file("N47E008.hgt"));
  h->answerOpen(file("N47E008.hgt"));
  h->answerOpen(file("N47E008.hgt"));
  h->answerOpen(file("N47E008.hgt"));
  // The same pattern is given for all four prompts. It lacks ">", so each try fails.
  h->answerInput(platform::headless::InputAnswer{"Eingabe Gradfeldsyntax", "", "x$<#[]", false, false, 4});
  h->answerBox("Fehlerhafte Gradfeldsyntax", platform::kIdOK, 3);
  int32_t store = 0;
  EXCHgtImportTiled(RMMat[0], store, "HGT");
  EXPECT_EQ(FIXErrCode, 16);
  EXPECT_EQ(h->boxes().size(), 3u);
  ASSERT_EQ(h->inputs().size(), 4u);
  // The last bad answer is still stored. In "x$<#[]", "<" is character 3, which gives LatStart 3.
  EXPECT_EQ(FileKeyName, "x$<#[]");
  EXPECT_EQ(LatStart, 3);
  const platform::headless::InputRecord& in = h->inputs()[0];
  // The first prompt is preset with the chosen file name.
  EXPECT_EQ(in.preset, file("N47E008.hgt"));
  const auto lines = crlfLines(in.prompt);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], "Die Gradangaben werden aus dem Dateinamen ermittelt.");
  EXPECT_EQ(lines[4], "   $\tVorzeichen geographische Breite (N oder S)");
  EXPECT_EQ(lines[12], "   -\tBeliebiges Füllzeichen");
  EXPECT_EQ(lines[18], "Den Dateinamen DN51E092.HGT in D$<>#[-].HGT ändern ...");

  // A good pattern: stored with its replace strings; confirmed next time.
  const std::string pattern = file("$<>#[-].hgt");
  h->clearRecords();
  // The dialog answers put the corner at 0°/0°, while the name suggests 8°/47° as the preset. No
  // file exists there, so the one tile counts as failed.
  run("HGT", file("N47E008.hgt"), pattern, 0, 0, 1, 1, 0, 1);
  EXPECT_EQ(LonReplaceStr, "[-]");
  EXPECT_EQ(LatReplaceStr, "<>");
  ASSERT_FALSE(hf.paramDialogs.empty());
  // The two parameter dialogs of this run are the last two recorded, and dialog 1 is the one
  // before last.
  const HFParamDialog& d1 = hf.paramDialogs[hf.paramDialogs.size() - 2].first;
  EXPECT_EQ(d1.caption, "Kachelimport, Dialog 1/2: Kachellage- und -größe");
  EXPECT_EQ(d1.text, "Das Dateischema lautet: " + file("N47E008.hgt") + ". West- und Südwerte negativ angeben.");
  EXPECT_EQ(d1.value[0], 8);
  EXPECT_EQ(d1.value[1], 47);
  EXPECT_EQ(d1.max[2], 90);
  const HFParamDialog& d2 = hf.paramDialogs.back().first;
  EXPECT_EQ(d2.caption, "Kachelimport, Dialog 2/2: Weitere Parameter");
  EXPECT_EQ(d2.label[0], "Fehlkachelwert -9999/-500/0");
  // The codes -2, -1 and 0 select the missing-tile values -9999, -500 and 0 in that order; the
  // mosaic test below uses -1 for -500 and -2 for -9999.
  EXPECT_EQ(d2.min[0], -2);
  EXPECT_EQ(d2.label[1], "Verkleinerung");
  EXPECT_EQ(d2.value[0], -2);  // first run: the defaults
  EXPECT_EQ(status(), "Hgt-Import (gekachelt) fertig.0 Datei(en) erfolgreich, 1 Datei(en) nicht oder fehlerhaft gelesen.");
  EXPECT_EQ(at(5, 5), 0.0f);  // the missing tile took the value of code 0

  h->clearRecords();
  h->answerOpen(file("N47E008.hgt"));
  h->answerBox("Bestätigung Gradfeldsyntax", platform::kIdCancel);
  // Cancel on the confirmation aborts with code 90 and reads nothing.
  EXCHgtImportTiled(RMMat[0], store, "HGT");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Hgt-Import (gekachelt) abgebrochen.");
  ASSERT_EQ(h->boxes().size(), 1u);
  const auto box = crlfLines(h->boxes()[0].prompt);
  ASSERT_EQ(box.size(), 18u);
  EXPECT_EQ(box[1], "Dateiname:       \t" + file("N47E008.hgt"));
  EXPECT_EQ(box[3], "Gradfeldsyntax:  \t" + pattern);
  // The confirmation box lists the stored positions, so it must match the globals left by the last
  // good pattern.
  EXPECT_EQ(box[6], "Position höchste Ziffer geographische Länge:  \t" + std::to_string(LonStart));
  EXPECT_EQ(box[9], "Ersetzungszeichenkette geographische Länge:   \t[-]");
  EXPECT_EQ(box[15], "Ersetzungszeichenkette geographische Breite:  \t<>");
  EXPECT_EQ(box[17], "Ist das so richtig? ");

  h->cancelDialog();
  EXCHgtImportTiled(RMMat[0], store, "HGT");
  // This abort status lacks the full stop that the confirmation cancel writes.
  EXPECT_EQ(status(), "Hgt-Import (gekachelt) abgebrochen");
}

TEST_F(TiledTest, FormatAndExtentChecks) {
  h->answerBox("", platform::kIdOK, -1);
  int32_t store = 0;
  // Only the HGT, BIL, DT1 and DT2 subtypes are accepted. Any other subtype ends with code 98.
  EXCHgtImportTiled(RMMat[0], store, "DT3");
  EXPECT_EQ(FIXErrCode, 98);
  EXPECT_EQ(h->boxes().back().prompt, "Programmierfehler. Illegaler Subtyp bei Hgt/Bil/Dt1/Dt2-Import");
  struct Case {
    double dx, dy;
    const char* text;
  } cases[] = {{1.5, 1, "Bild muss ganzzahlige Grade breit sein."},
               {1, 2.5, "Bild muss ganzzahlige Grade hoch sein."},
               {0.5, 0.5, "Bild muss ganzzahlige Grade breit sein."},
               {0, 1, "Bild muss mindestens 1 Grad breit sein."},
               {1, 0, "Bild muss mindestens 1 Grad hoch sein."}};
  // Each extent must be a whole number of degrees and at least 1. The width is checked before the
  // height, so 0.5 x 0.5 reports the width.
  for (const Case& c : cases) {
    ImageDegreeX = c.dx, ImageDegreeY = c.dy;
    EXCHgtImportTiled(RMMat[0], store, "BIL");
    EXPECT_EQ(FIXErrCode, 70);
    EXPECT_EQ(h->boxes().back().title, "Fehlermitteilung");
    EXPECT_EQ(h->boxes().back().prompt,
              std::string(c.text) + " Bei Hgt/Bil bitte erst Hgt- und Bil-Einstellungen entsprechend setzen.");
  }
}

TEST_F(TiledTest, MosaicWithMissingAndRejectedTiles) {
  // Lower-case names are found for the upper-case names of the pattern.
  for (int lon = 8; lon <= 10; ++lon)
    for (int lat = 47; lat <= 48; ++lat)
      if (!(lon == 9 && lat == 48))
        hgtTile((lon == 10 ? "n" : "N") + std::to_string(lat) + (lon == 10 ? "e0" : "E00") + std::to_string(lon) +
                    ".hgt",
                lon, lat);
  RMFileName[0] = "<Vorher>";
  // A 3 x 2 tile block with reduction 3 and code -1 (-500). 3 * 1200 / 3 + 1 = 1201 columns and 2
  // * 1200 / 3 + 1 = 801 rows.
  run("HGT", file("N47E008.hgt"), file("$<>#[-].hgt"), 8, 47, 3, 2, -1, 3);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(),
            "Hgt-Import (gekachelt) fertig.5 Datei(en) erfolgreich, 1 Datei(en) nicht oder fehlerhaft gelesen.");
  const FIXHeader& m = RMHeader[0];
  ASSERT_EQ(m.ImgXXXX.lo, 1201);
  ASSERT_EQ(m.ImgYYYY.lo, 801);
  EXPECT_EQ(m.ImgDTyp.str(), "FIXPOINT");
  EXPECT_EQ(cur(m.GeoSWPX), 8);
  EXPECT_EQ(cur(m.GeoSWPY), 47);
  EXPECT_EQ(cur(m.GeoNEPX), 11);
  EXPECT_EQ(cur(m.GeoNEPY), 49);
  // The import leaves the stored file name as it was.
  EXPECT_EQ(RMFileName[0], "<Vorher>");
  std::vector<std::string> order;
  for (const auto& t : hf.text1.log)
    if (!t.empty()) order.push_back(t.substr(0, t.find(':')));
  // Tiles are visited longitude first, then latitude within each longitude. The missing 9°/48°
  // tile still gets its own log line.
  EXPECT_EQ(order, (std::vector<std::string>{"8°/47°", "8°/48°", "9°/47°", "9°/48°", "10°/47°", "10°/48°"}));
  EXPECT_EQ(hf.text1.log[1], "8°/48°: " + file("N48E008.hgt"));
  EXPECT_EQ(hf.text1.text(), "");
  EXPECT_EQ(hf.shownStores.size(), 3u);
  for (int y = 1; y <= 801; y += 20)
    for (int x = 1; x <= 1201; x += 20) {
      // Tile 9°/48° covers columns 401..801 and rows 401..801. Inside it the value is -500.
      // Elsewhere every third sample is taken: x = 21 is global column 60.
      const bool hole = x > 401 && x < 801 && y > 401;
      EXPECT_EQ(at(x, y), hole ? -500.0f : height((x - 1) * 3, (y - 1) * 3)) << x << "," << y;
    }
  for (int t = 402; t < 801; t += 57) {
    // Column 401 is shared with the present tile 8°/48°, and column 801 with 10°/48°. Row 801 is
    // the north edge of the missing tile only, so it gets -500.
    EXPECT_EQ(at(401, t), height(1200, (t - 1) * 3));  // shared edges keep the neighbours' heights
    EXPECT_EQ(at(801, t), height(2400, (t - 1) * 3));
    EXPECT_EQ(at(t, 401), height((t - 1) * 3, 1200));
    EXPECT_EQ(at(t, 801), -500.0f);
  }
  // The header's levels are the extremes of the whole mosaic, including the missing-tile value.
  float lo = 1e9f, hi = -1e9f;
  for (int y = 1; y <= 801; ++y)
    for (int x = 1; x <= 1201; ++x) lo = std::min(lo, at(x, y)), hi = std::max(hi, at(x, y));
  EXPECT_EQ(cur(m.RadWLev), lo);
  EXPECT_EQ(cur(m.RadBLev), hi);

  // Reduction 7: tiles of 172 samples miss the mosaic's grid and are rejected.
  hf.paramDialogAnswers.clear();
  run("HGT", file("N47E008.hgt"), "", 8, 47, 2, 1, -2, 7);
  // Two tiles of 172 samples each give 2 * 172 = 344 columns. Rejected tiles are filled with -9999
  // from code -2.
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 344);
  EXPECT_EQ(at(100, 100), -9999.0f);
  EXPECT_EQ(hf.paramDialogs.back().first.value[1], 3);  // remembered reduction offered
}

TEST_F(TiledTest, TooLargeMosaicTakesTheErrorPath) {
  EXCHgtSetPattern(file("$<>#[-].dt2"));
  LatReplaceStr = "<>", LonReplaceStr = "[-]";
  // 90 x 90 DT2 tiles from 8°/0° exceed what the import builds. It must fail with a status error
  // and no tile line.
  run("DT2", file("N47E008.dt2"), "", 8, 0, 90, 90, -2, 1);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status().rfind("SRTM DTED Level 2 Import (gekachelt): Fehlercode ", 0), 0u) << status();
  EXPECT_EQ(hf.text1.text(), "");
}

TEST_F(TiledTest, DtedTilesFifoAndWideCells) {
  // Two DTED level 1 cells: a plain one at 49 degrees and a widened one at 50.
  const auto dted = [&](const std::string& name, int profiles, int value) {
    // 3428 filler header bytes. Each profile has 8 bytes in front, 1201 big-endian heights whose
    // low byte is the value, and 4 bytes after.
    std::string s(3428, 'H');
    for (int p = 0; p < profiles; ++p) {
      s.append(8, '\0');
      for (int e = 0; e < 1201; ++e) s += '\0', s += static_cast<char>(value);
      s.append(4, '\0');
    }
    writeFile(name, s);
  };
  dted("n49e008.dt1", 1201, 10);
  // A cell with 601 profiles instead of 1201.
  dted("n50e008.dt1", 601, 20);
  ASSERT_EQ(::mkfifo(file("n51e008.dt1").c_str(), 0600), 0);  // never blocks, counts as failed
  // Three cells north from 49°: 3 * 1200 + 1 = 3601 rows.
  run("DT1", file("n49e008.dt1"), file("$<>e[-].dt1"), 8, 49, 1, 3, -1, 1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(),
            "SRTM DTED Level 1 Import (gekachelt) fertig.2 Datei(en) erfolgreich, 1 Datei(en) nicht oder fehlerhaft "
            "gelesen.");
  ASSERT_EQ(RMHeader[0].ImgYYYY.lo, 3601);
  EXPECT_EQ(at(600, 600), 10);
  // The row shared by the 10 and 20 cells is (10 + 20) / 2 = 15.
  EXPECT_EQ(at(600, 1201), 15);  // the shared row: the mean
  // The 601 profiles are spread across the full width, so column 601 still reads the cell's value.
  EXPECT_EQ(at(601, 2000), 20);
  EXPECT_EQ(at(601, 2401), 20);  // the missing cell above keeps the shared row
  // Row 3000 lies in the failed 51° cell and takes -500 from code -1.
  EXPECT_EQ(at(601, 3000), -500);

  // HGT cells of 2 degrees: one tile, four positions in one-degree steps.
  ImageDegreeX = ImageDegreeY = 2;
  // 2 * 3600 / 360 + 1 = 21 samples per edge.
  PixelArcsecX = PixelArcsecY = 360;
  hf.text1.log.clear();
  // No rejects the stored pattern, so the run's pattern is typed anew.
  h->answerBox("Bestätigung Gradfeldsyntax", platform::kIdNo);  // a new pattern
  run("HGT", file("N47E008.hgt"), file("$<>#[-].hgt"), 8, 47, 1, 1, -2, 1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 21);
  std::vector<std::string> names;
  for (const auto& t : hf.text1.log)
    if (!t.empty()) names.push_back(t);
  // A two-degree cell is looked up at each one-degree position, and each lookup logs its own name.
  EXPECT_EQ(names, (std::vector<std::string>{"8°/47°: " + file("N47E008.hgt"), "8°/48°: " + file("N48E008.hgt"),
                                             "9°/47°: " + file("N47E009.hgt"), "9°/48°: " + file("N48E009.hgt")}));
}

// A mosaic with one level 0 tile (GDAL's, 121 x 121) among level 1 tiles is
// refused before the mosaic is built: the error line names the counts, the
// second status line the tile, and the accumulator stays as it was.
TEST_F(TiledTest, DtedTileOfAnotherLevelRefusesTheMosaic) {
  // The level 1 cell holds height 5 throughout.
  std::string s(3428, 'H');  // a level 1 cell that states no counts
  for (int p = 0; p < 1201; ++p) {
    s.append(8, '\0');
    for (int e = 0; e < 1201; ++e) s += '\0', s += '\x05';
    s.append(4, '\0');
  }
  writeFile("n47e008.dt1", s);
  // A level 0 tile of height 30 is written north of it, at 48°.
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal, osr
srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
ds = gdal.GetDriverByName('MEM').Create('', 121, 121, 1, gdal.GDT_Int16)
ds.SetGeoTransform((8 - 0.5/120, 1/120, 0, 49 + 0.5/120, 0, -1/120))
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(np.full((121, 121), 30, np.int16))
gdal.Translate('n48e008.dt1', ds, format='DTED')
)"));
  // A known image in the accumulator shows that the refused import changes nothing.
  makeImage(3, 2, 0, 0, 1, 1, [](int32_t, int32_t) { return 7.0f; });
  const FIXHeader before = RMHeader[0];
  run("DT1", file("n47e008.dt1"), file("$<>e[-].dt1"), 8, 47, 1, 2, -2, 1);
  // The level check stops the import with code 153.
  EXPECT_EQ(FIXErrCode, 153);
  EXPECT_EQ(status(),
            "SRTM DTED Level 1 Import (gekachelt): Fehlercode 153 (DTED-Datei mit anderer Stufe oder Profilanzahl als "
            "gewählt: Stufe 0 mit 121 Profilen zu je 121 Höhen vorgefunden, Stufe 1 mit 1201 Profilen zu je 1201 Höhen "
            "erwartet)");
  // The second status line names the tile at 8°/48°, which is the level 0 tile.
  EXPECT_EQ(hf.text1.text(), "8°/48°: " + file("n48e008.dt1"));
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMMat[0].nx(), 3 + 32);
  EXPECT_EQ(at(2, 2), 7.0f);
  EXPECT_EQ(RMFileName[0], "<Modell>");

  // Without it the same mosaic is read.
  std::filesystem::remove(file("n48e008.dt1"));
  hf.paramDialogAnswers.clear();
  run("DT1", file("n47e008.dt1"), "", 8, 47, 1, 2, -2, 1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2401);
  EXPECT_EQ(at(600, 600), 5.0f);
}

// Four tiles with shared edges cut from one grid by GDAL; the mosaic equals
// gdalbuildvrt of them, its corner pixel centres GDAL's.
TEST_F(TiledTest, AgainstGdal) {
  // The Python script cuts four overlapping 1201-sample tiles from one 2401 x 2401 grid. It merges
  // them with gdalbuildvrt and writes the size and the centres of the south-west and north-east
  // pixels.
  ASSERT_TRUE(runPython(R"(
import numpy as np
from osgeo import gdal, osr
srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
rng = np.random.default_rng(7)
a = rng.integers(-400, 4000, (2401, 2401)).astype(np.int16)
ds = gdal.GetDriverByName('GTiff').Create('all.tif', 2401, 2401, 1, gdal.GDT_Int16)
ds.SetGeoTransform((8 - 1/2400, 1/1200, 0, 49 + 1/2400, 0, -1/1200))
ds.SetProjection(srs.ExportToWkt())
ds.GetRasterBand(1).WriteArray(a)
ds = None
names = []
for lon in (8, 9):
    for lat in (47, 48):
        n = 'N%02dE%03d.hgt' % (lat, lon)
        gdal.Translate(n, 'all.tif', format='SRTMHGT', srcWin=[(lon - 8) * 1200, (48 - lat) * 1200, 1201, 1201])
        names.append(n)
gdal.BuildVRT('m.vrt', names)
m = gdal.Translate('m.flt', 'm.vrt', format='ENVI', outputType=gdal.GDT_Float32)
gt = m.GetGeoTransform()
m.ReadAsArray().astype(np.float32).tofile('m.raw')
w, h = m.RasterXSize, m.RasterYSize
open('corners.txt', 'w').write('%d %d %.10f %.10f %.10f %.10f' % (w, h, gt[0] + gt[1] / 2, gt[3] + gt[5] * (h - 0.5),
                                gt[0] + gt[1] * (w - 0.5), gt[3] + gt[5] / 2))
)"));
  const auto c = readNumbers("corners.txt");
  ASSERT_EQ(c.size(), 6u);
  // Any tile of the set may be chosen; the corner comes from the dialog answers, not from the
  // chosen name.
  run("HGT", file("N48E009.hgt"), file("$<>#[-].hgt"), 8, 47, 2, 2, -2, 1);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Hgt-Import (gekachelt) fertig.4 Datei(en) erfolgreich, 0 Datei(en) nicht oder fehlerhaft gelesen.");
  const int W = static_cast<int>(c[0]), H = static_cast<int>(c[1]);
  ASSERT_EQ(RMHeader[0].ImgXXXX.lo, W);
  ASSERT_EQ(RMHeader[0].ImgYYYY.lo, H);
  // Pixel centres are compared within 1e-4 degrees.
  EXPECT_NEAR(cur(RMHeader[0].GeoSWPX), c[2], 1e-4);
  EXPECT_NEAR(cur(RMHeader[0].GeoSWPY), c[3], 1e-4);
  EXPECT_NEAR(cur(RMHeader[0].GeoNEPX), c[4], 1e-4);
  EXPECT_NEAR(cur(RMHeader[0].GeoNEPY), c[5], 1e-4);
  const auto g = readFloats("m.raw");
  ASSERT_EQ(g.size(), static_cast<size_t>(W) * H);
  int bad = 0;
  for (int y = 1; y <= H; ++y)
    for (int x = 1; x <= W; ++x)
      if (at(x, y) != g[static_cast<size_t>(H - y) * W + x - 1] && ++bad < 5) ADD_FAILURE() << x << "," << y;
}

}  // namespace
