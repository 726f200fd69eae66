// Large globes: the large-file translator LX, the generator image and the
// runs over all sectors and pages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "giant/QPSUBTIL.h"
#include "platform/fault.h"
#include "platform/tempfile.h"
#include "core/QMSQUEEZ.h"
#include "projection/ProjectionCommands.h"
#include "projection/QPSUBGLO.h"
#include "projection/QPSUBRTT_large.h"
#include "projection/QPSUBRTT_vector.h"
#include "rtt_fixture.h"
#include "script/RTAProcessor.h"

namespace {

using platform::kIdOK;

// GDAL's width and height of the raster file named by the first argument.
constexpr const char* kGdalSize =
    "import sys\nfrom osgeo import gdal\nd = gdal.Open(sys.argv[1])\nprint(d.RasterXSize, d.RasterYSize)\n";

// Fixture for the large-image globe tests. Each test starts from the base RttTest state with one
// fixed globe, EvenMode and Lambda0 at 0 and every GTMounted slot cleared. Tests that need a
// smaller globe call gloSetGlobe again with four arguments before generating.
class GloBigTest : public RttTest {
 protected:
  // The base setup runs first, so the globals set here are the ones the globe routines read. Every
  // test therefore begins at central meridian 0.
  void SetUp() override {
    RttTest::SetUp();
    EvenMode = 0;
    Lambda0 = 0;
    gloSetGlobe(24, 4, 100, 100, 2, 2, 1, 5);
    // Cleared here so the check after the aborted GX run, which expects GTMounted[3] to be 0, sees
    // only what that run left.
    for (auto& g : GTMounted) g = 0;
  }
  // Every Fix file is closed before the base teardown, including the handles a test that failed
  // midway still holds.
  void TearDown() override {
    FIXFilCloseAll();
    RttTest::TearDown();
  }
  // Reads the whole file as raw bytes for byte-for-byte comparisons. A file that cannot be opened
  // yields an empty string.
  std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A Fix file of W x H x B values v(x, y, b) (image proper) in the given type.
  std::string fixFile(const std::string& name, FIXHeader h, const std::function<float(int64_t, int64_t, int64_t)>& v) {
    ImageMatrix mat;
    mat.redimImage(h.ImgXXXX.lo, h.ImgYYYY.lo, h.ImgNofB.lo);
    // The band loop runs to the matrix's own band bound, which redimImage took from ImgNofB.lo.
    for (int64_t b = 1; b <= mat.bhi(); ++b)
      for (int64_t y = 1; y <= h.ImgYYYY.lo; ++y)
        for (int64_t x = 1; x <= h.ImgXXXX.lo; ++x) mat.at(x, y, b) = v(x, y, b);
    const std::string path = (dir / name).string();
    FIXMatWrite(h, mat, path);
    // EXPECT rather than ASSERT, so the test goes on with the path even when the write failed; the
    // file name goes into the message.
    EXPECT_EQ(FIXErrCode, 0) << name;
    return path;
  }
  // The header is taken by value, so only the returned copy carries the new data type and the
  // caller's header stays as it was.
  static FIXHeader typed(FIXHeader h, const char* type) {
    h.ImgDTyp = FixStr<8>(type);
    return h;
  }
  // A world map of bytes (value 10 * column + row, banded) on the whole earth.
  std::string worldMap(const std::string& name, int32_t W, int32_t H, uint8_t B = 1) {
    return fixFile(name, typed(header(W, H, B, "DEGREE", -180, -90, 180, 90), "BYTE"),
                   [](int64_t x, int64_t y, int64_t b) { return float((7 * x + 3 * y + 50 * b) % 256); });
  }
};

// ---- LX -------------------------------------------------------------------------------------

TEST_F(GloBigTest, LxNearestEqualsTheInMemoryTranslator) {
  // W x H is the world map and VX x VY the vector image. The target takes the vector image's size.
  const int32_t W = 40, H = 21, VX = 30, VY = 17;
  const std::string map = worldMap("map.fix", W, H, 2);
  // Positions over the whole earth and beyond, halves included.
  auto lon = [](int64_t x, int64_t y) { return float(-200 + 13.5 * x + 0.25 * y); };
  auto lat = [](int64_t x, int64_t y) { return float(-100 + 12 * y - 0.5 * x); };
  // The vector image has two bands, longitude in band 1 and latitude in band 2, and is marked by
  // RTTVectorFields like every vector image in these tests.
  FIXHeader vh = header(VX, VY, 2, "M", 1000, 2000, 30000, 18000);
  RTTVectorFields(vh);
  const std::string vec = fixFile("vec.fix", vh, [&](int64_t x, int64_t y, int64_t b) {
    return b == 1 ? lon(x, y) : lat(x, y);
  });
  // Both offsets run through the file translator and the in-memory one, so the shift of 190 is
  // checked the same way as 0.
  for (const double offset : {0.0, 190.0}) {
    const std::string target = (dir / "t.fix").string();
    // A mode of -3 comes back as 1: the translator clamps the mode and writes it back through the
    // reference.
    int32_t mode = -3;
    double off = offset;
    // With no second vector image named, both coordinates come from the two bands of vec.
    SUBRttTranslatorLarge(map, vec, target, mode, off);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(status(), "Projection engine/Großbild-Translator: Fertig.");
    FIXHeader th;
    ImageMatrix tm;
    FIXMatRead(th, tm, target);
    ASSERT_EQ(FIXErrCode, 0);
    // The target takes its size and geography from the vector image, and its type and band count
    // from the map.
    EXPECT_EQ(th.ImgXXXX.lo, VX);
    EXPECT_EQ(th.ImgDTyp.trimmed(), "BYTE");
    EXPECT_EQ(th.GeoSWPX, vh.GeoSWPX);
    EXPECT_EQ(th.GeoNUni, vh.GeoNUni);
    EXPECT_EQ(th.ImgNofB.lo, 2);
    // L on the same data in memory.
    FIXHeader mh;
    ImageMatrix mm;
    FIXMatRead(mh, mm, map);
    // Map in store 4 and vectors in store 8, both marked occupied with -1, as the in-memory
    // translator reads them.
    RMMat[4] = mm;
    RMHeader[4] = mh;
    RMOccupied[4] = -1;
    FIXHeader vmh;
    ImageMatrix vm;
    FIXMatRead(vmh, vm, vec);
    RMMat[8] = vm;
    RMHeader[8] = vmh;
    RMOccupied[8] = -1;
    int32_t lmode = 1;
    double loff = offset;
    // The in-memory translator writes into store 0 with mode 1, the mode the file run was clamped
    // to.
    SUBRttTranslator(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, lmode, loff);
    ASSERT_EQ(FIXErrCode, 0);
    int fetched = 0;
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = 1; y <= VY; ++y)
        for (int64_t x = 1; x <= VX; ++x) {
          const float l = RMMat[0].at(x, y, b);
          // Unfetched pixels are -9999 in memory but 0 in the file, so -9999 is mapped to 0 before
          // comparing.
          ASSERT_EQ(tm.at(x, y, b), l == -9999.0f ? 0.0f : l) << x << " " << y << " " << b << " offset " << offset;
          fetched += l != -9999.0f;
        }
    // Guards against a pass where almost every position falls off the map and the comparison
    // proves little.
    EXPECT_GT(fetched, 100);
  }
  // The progress text ends blank after the run.
  EXPECT_EQ(hf.text1.log.back(), "");
}

// Clamps: mode -3 becomes 1 and 7 becomes 4, while 2 stays. Offset -1 becomes 0 and 361 becomes
// 360, while 45 stays. So modes are held to 1..4 and offsets to 0..360.
TEST_F(GloBigTest, LxClampsLabelsAndChecks) {
  const std::string map = worldMap("map.fix", 20, 10);
  FIXHeader vh = header(6, 21, 2, "M", 1, 1, 6, 21);
  RTTVectorFields(vh);
  const std::string vec =
      fixFile("vec.fix", vh, [](int64_t x, int64_t y, int64_t b) { return b == 1 ? 10.f * x : 4.f * y - 40; });
  const std::string target = (dir / "t.fix").string();
  const struct {
    int32_t mode, modeOut;
    double offset, offsetOut;
  } clamps[] = {{-3, 1, -1, 0}, {7, 4, 361, 360}, {2, 2, 45, 45}};
  for (const auto& c : clamps) {
    int32_t mode = c.mode;
    double off = c.offset;
    // An empty sixth argument names no second vector image. The label "Sector 2/4" shows
    // upper-cased as the prefix of every progress line.
    SUBRttTranslatorLarge(map, vec, target, mode, off, "", "Sector 2/4");
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(mode, c.modeOut);
    EXPECT_EQ(off, c.offsetOut);
  }
  // Only the first run's four lines are checked: open, init, translate, then a blank.
  EXPECT_EQ(std::vector<std::string>(hf.text1.log.begin(), hf.text1.log.begin() + 4),
            (std::vector<std::string>{"SECTOR 2/4 OPEN", "SECTOR 2/4 INIT ", "SECTOR 2/4 TRANSLATE", ""}));
  EXPECT_TRUE(logged("Projection engine LX, bikubische Splines: Adresse 20"));

  // Two vector images of unequal size: box, 54, no target.
  FIXHeader one = header(6, 6, 1, "M", 1, 1, 6, 6);
  const std::string y6 = fixFile("y6.fix", one, [](int64_t, int64_t, int64_t) { return 1.f; });
  // x6 holds the 6 x 5 file x5.fix. Paired with the 6 x 6 y6 as second image, it gives code 54 and
  // no target file.
  FIXHeader x5 = header(6, 5, 1, "M", 1, 1, 6, 5);
  const std::string x6 = fixFile("x5.fix", x5, [](int64_t, int64_t, int64_t) { return 1.f; });
  const std::string none = (dir / "none.fix").string();
  // The box answer is queued before the call that raises the box.
  h->answerBox("", kIdOK);
  int32_t mode = 1;
  double off = 0;
  SUBRttTranslatorLarge(map, x6, none, mode, off, y6);
  EXPECT_EQ(FIXErrCode, 54);
  EXPECT_EQ(h->boxes().back().prompt, "Projection engine/Großbild-Translator: 2 Vektorenbilder ungleich groß. Abbruch.");
  EXPECT_FALSE(std::filesystem::exists(none));
  // One band only.
  h->answerBox("", kIdOK);
  // Alone, the one-band x6 fails with the same code 54 but the band-count text.
  SUBRttTranslatorLarge(map, x6, none, mode, off);
  EXPECT_EQ(FIXErrCode, 54);
  EXPECT_EQ(h->boxes().back().prompt,
            "Projection engine/Großbild-Translator: Vektorenbild mit weniger als 2 Bändern. Abbruch.");
  // A missing source: the first text with the library's code.
  SUBRttTranslatorLarge((dir / "fehlt.fix").string(), vec, none, mode, off);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status(), "Fehler bei Öffnen des Quellbildes, Code " + std::to_string(FIXErrCode));
  // The target the same file as the source: refused before anything is created.
  const std::string before = bytes(map);
  SUBRttTranslatorLarge(map, vec, map, mode, off);
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_EQ(status(), "Fehler bei Anlegen des Zielbildes, Code 13");
  EXPECT_EQ(bytes(map), before);
}

// Coordinates from two one-band images must give the same pixels as one two-band image with the
// same values, checked for modes 1 and 3.
TEST_F(GloBigTest, LxTwoImagesAndInterpolation) {
  const std::string map = worldMap("map.fix", 37, 19);
  FIXHeader xh = header(8, 6, 1, "M", 1, 1, 8, 6);
  // At (1, 1), x is -170 + 40 + 1 = -129 and y is -80 + 25 + 1 = -54.
  const std::string vx = fixFile("x.fix", xh, [](int64_t x, int64_t y, int64_t) { return float(-170 + 40 * x + y); });
  const std::string vy = fixFile("y.fix", xh, [](int64_t x, int64_t y, int64_t) { return float(-80 + 25 * y + x); });
  FIXHeader bh = header(8, 6, 2, "M", 1, 1, 8, 6);
  RTTVectorFields(bh);
  const std::string vb = fixFile("xy.fix", bh, [](int64_t x, int64_t y, int64_t b) {
    return b == 1 ? float(-170 + 40 * x + y) : float(-80 + 25 * y + x);
  });
  for (int32_t mode : {1, 3}) {
    // Separate copies for each call, since each call may rewrite its mode and offset arguments.
    int32_t m1 = mode, m2 = mode;
    double o1 = 0, o2 = 0;
    SUBRttTranslatorLarge(map, vx, (dir / "a.fix").string(), m1, o1, vy);
    ASSERT_EQ(FIXErrCode, 0);
    SUBRttTranslatorLarge(map, vb, (dir / "b.fix").string(), m2, o2);
    ASSERT_EQ(FIXErrCode, 0);
    // Same pixels; only the header's band count differs from the vector images.
    EXPECT_EQ(bytes((dir / "a.fix").string()).substr(512), bytes((dir / "b.fix").string()).substr(512)) << mode;
  }
}

// ---- the generator image -------------------------------------------------------------------

TEST_F(GloBigTest, GeneratorImage) {
  // Both sizes follow from the fixture's globe, and the loops and corner checks below rely on
  // them.
  ASSERT_EQ(ImageX, 776);
  ASSERT_EQ(ImageY, 1276);
  const std::string a = (dir / "gen0.fix").string(), b = (dir / "gen45.fix").string();
  SUBGloBigGenerate(a);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Globussegment-Generator: Generatorbilddatei " + a + " erzeugt. Ohne Fehler beendet.");
  EXPECT_EQ(hf.text1.text(), "LINE 1276/1276 GENERATED ...");
  Lambda0 = 45;
  // The image made at Lambda0 45 must equal the one made at 0 byte for byte: the generator image
  // does not depend on the central meridian.
  SUBGloBigGenerate(b);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(bytes(a), bytes(b));
  FIXHeader gh;
  ImageMatrix g;
  FIXMatRead(gh, g, a);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(gh.ImgXXXX.lo, 776);
  EXPECT_EQ(gh.ImgNofB.lo, 2);
  EXPECT_EQ(gh.ImgDTyp.trimmed(), "SINGLE");
  EXPECT_EQ(gh.ComNote.trimmed(), "Quorel Projection Generator Image");
  EXPECT_EQ(fixCur(gh.RadBLev), -180);
  EXPECT_EQ(fixCur(gh.RadWLev), 180);
  // Corners step 2.54 per pixel in both axes, starting at 2.54. Across the width this gives 2.54 +
  // 775 * 2.54 = 1971.04, and up the height 2.54 + 1275 * 2.54 = 3241.04.
  EXPECT_EQ(fixCur(gh.GeoSWPX), 2.54);
  EXPECT_EQ(fixCur(gh.GeoSWPY), 2.54);
  EXPECT_EQ(fixCur(gh.GeoNEPX), 1971.04);
  EXPECT_EQ(fixCur(gh.GeoNEPY), 3241.04);
  // The values are the gore script's (central meridian 0) at the pixel numbers.
  int outside = 0;
  // Samples every 25th row and 15th column instead of all 990,176 pixels.
  for (int64_t y = 1; y <= 1276; y += 25)
    for (int64_t x = 1; x <= 776; x += 15) {
      // Each sample writes the pixel numbers into the two RTA input symbols, runs the processor
      // and compares both outputs, converted to float, with the two bands.
      RTASymbols[size_t(RTAInputIndex[0])].Value = double(x);
      RTASymbols[size_t(RTAInputIndex[1])].Value = double(y);
      RTAProcessor();
      ASSERT_EQ(g.at(x, y, 1), float(RTASymbols[size_t(RTAOutputIndex[0])].Value)) << x << " " << y;
      ASSERT_EQ(g.at(x, y, 2), float(RTASymbols[size_t(RTAOutputIndex[1])].Value)) << x << " " << y;
      outside += g.at(x, y, 1) == -9999.0f;
    }
  // Some samples must fall outside the gores (-9999), the corner pixel among them.
  EXPECT_GT(outside, 10);
  EXPECT_EQ(g.at(1, 1, 1), -9999.0f);
}

TEST_F(GloBigTest, GeneratorSizeChecks) {
  // A zero width fails the size check with code 15, after the box is answered.
  ImageX = 0;
  h->answerBox("Globussegment-Transformator", kIdOK);
  SUBGloBigGenerate((dir / "g.fix").string());
  EXPECT_EQ(FIXErrCode, 15);
  EXPECT_EQ(h->boxes().back().prompt, "Zielbild zu klein. Einstellungen bitte erst richtig einstellen.");
  // 20000 x 12801 = 256,020,000 pixels is rejected with code 74, and no file is made by either
  // failing call.
  ImageX = 20000;
  ImageY = 12801;
  h->answerBox("Globussegment-Transformator", kIdOK);
  SUBGloBigGenerate((dir / "g.fix").string());
  EXPECT_EQ(FIXErrCode, 74);
  EXPECT_EQ(h->boxes().back().prompt, "Zielbild hat mehr als 256 Megapixel. Das ist zu groß. Globusdurchmesser oder "
                                      "Auflösung bitte kleiner einstellen.");
  EXPECT_FALSE(std::filesystem::exists(dir / "g.fix"));
}

// ---- all sectors and pages -------------------------------------------------------------------

TEST_F(GloBigTest, TranslateAllAndExportAll) {
  // A small globe: 12 gores in 3 sectors.
  gloSetGlobe(12, 3, 10, 40);
  const std::string gen = (dir / "gen.fix").string();
  SUBGloBigGenerate(gen);
  ASSERT_EQ(FIXErrCode, 0);
  // Three sector files earth_$0001..earth_$0003, each a 73 x 37 world map.
  for (int i = 1; i <= 3; ++i) worldMap("earth_$000" + std::to_string(i) + ".fix", 73, 37);
  int32_t mode = 1;
  hf.text1.log.clear();
  // Only sector 2 is named, yet each of the three sectors is translated exactly once, into pages
  // named sheet_s0001 to sheet_s0003.
  SUBGloBigTranslateAll((dir / "earth_$0002.fix").string(), gen, (dir / "sheet.fix").string(), mode);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Globussegment-Komplett-Translator: Ohne Fehler beendet.");
  for (int i = 1; i <= 3; ++i) {
    const std::string page = (dir / ("sheet_s000" + std::to_string(i) + ".fix")).string();
    FIXHeader ph;
    FIXHdrRead(ph, page);
    EXPECT_EQ(FIXErrCode, 0) << page;
    EXPECT_EQ(ph.ImgXXXX.lo, ImageX);
    EXPECT_EQ(std::count(hf.text1.log.begin(), hf.text1.log.end(), "SECTOR " + std::to_string(i) + "/3 TRANSLATE"), 1);
  }
  // Name checks.
  const struct {
    const char* name;
    const char* text;
  } bad[] = {{"ab_$1.fix", "Der Dateiname des Master-Sektors ab_$1 ist kürzer, als 6 Zeichen. Abbruch."},
             {"earth_x0001.fix",
              "Im Dateinamen des Master-Sektors earth_x0001 ist kein Sektorsuffix (etwa _$0001) erkennbar. Abbruch."}};
  for (const auto& c : bad) {
    h->answerBox("Große Globen: Alle Sektoren projizieren", kIdOK);
    SUBGloBigTranslateAll(c.name, gen, "x.fix", mode);
    EXPECT_EQ(FIXErrCode, 71);
    EXPECT_EQ(h->boxes().back().prompt, c.text);
  }
  h->answerBox("Große Globen: Alle Sektoren projizieren", kIdOK);
  // A name without a dot shows as an empty name in the text and fails the length check.
  SUBGloBigTranslateAll("keinpunkt", gen, "x.fix", mode);
  EXPECT_EQ(h->boxes().back().prompt, "Der Dateiname des Master-Sektors  ist kürzer, als 6 Zeichen. Abbruch.");

  // Export: "S" accepted, BMP and tiff, png exports nothing.
  for (const char* type : {"BMP", "tiff"}) {
    // The upper-case "S" in the page name is accepted. The BMP and tiff runs leave .bmp and .tif
    // files that are checked below.
    SUBGloBigExportAll((dir / "sheet_S0001.fix").string(), type);
    ASSERT_EQ(FIXErrCode, 0) << status();
    EXPECT_EQ(status(), "Globussegment-Komplett-Exportfunktion: Ohne Fehler beendet.");
  }
  hf.text1.log.clear();
  // The png run logs one export line per page yet writes no png.
  SUBGloBigExportAll((dir / "sheet_s0001.fix").string(), "png");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"EXPORT 1/3", "EXPORT 2/3", "EXPORT 3/3"}));
  for (int i = 1; i <= 3; ++i)
    for (const char* ext : {"bmp", "tif"}) {
      const std::string f = (dir / ("sheet_s000" + std::to_string(i) + "." + ext)).string();
      ASSERT_TRUE(std::filesystem::exists(f)) << f;
      // GDAL, run through Python, must read each exported file at the generator image's size.
      const std::string out = python(kGdalSize, {f});
      EXPECT_EQ(out, std::to_string(ImageX) + " " + std::to_string(ImageY) + "\n") << f;
    }
  EXPECT_FALSE(std::filesystem::exists(dir / "sheet_s0001.png"));
}

}  // namespace

namespace {

// ---- FX -------------------------------------------------------------------------------------

TEST_F(GloBigTest, FxEqualsANumpyScatter) {
  // Source SW x SH scattered into a TW x TH target. The vector image has the source's size and
  // holds target map coordinates for each source pixel.
  const int32_t SW = 14, SH = 9, TW = 10, TH = 7;
  auto value = [](int64_t x, int64_t y, int64_t b) { return float((x * 17 + y * 5 + b * 60) % 250) + 0.5f; };
  const std::string src = fixFile("src.fix", header(SW, SH, 2, "M", 1, 1, SW, SH), value);
  // Corners 100..127 by 200..212 over 10 x 7 pixels step 3 in x and 2 in y, so map X lands on
  // column (X - 100) / 3 + 1.
  const FIXHeader geo = header(TW, TH, 1, "M", 100, 200, 100 + 9 * 3, 200 + 6 * 2);
  const std::string geoFile = fixFile("geo.fix", geo, [](int64_t, int64_t, int64_t) { return 0.f; });
  // Target map coordinates: a shrink with collisions, some beyond the margins, some empty.
  auto vx = [](int64_t x, int64_t y) { return (x + y) % 7 == 0 ? -9999.f : float(100 + 3 * (x * 0.75 - 2) + 0.5 * y); };
  auto vy = [](int64_t x, int64_t y) { return float(200 + 2 * (y * 0.9 - 1.5) - (x == 5 ? 80 : 0)); };
  FIXHeader vh = header(SW, SH, 2, "M", 1, 1, SW, SH);
  RTTVectorFields(vh);
  const std::string vec = fixFile("vec.fix", vh, [&](int64_t x, int64_t y, int64_t b) { return b == 1 ? vx(x, y) : vy(x, y); });
  const std::string target = (dir / "fx.fix").string();
  SUBRttDirectTranslatorLarge(src, geoFile, vec, target, 3, 0.5);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Projection engine/Großbild-Direkttranslator: Fertig.");
  // One progress line for each pass, then a blank.
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"OPEN", "INIT PASS", "TRANSLATION PASS", "WRITE PASS", ""}));
  FIXHeader th;
  ImageMatrix tm;
  FIXMatRead(th, tm, target);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(th.ImgXXXX.lo, TW);
  EXPECT_EQ(th.GeoSWPX, geo.GeoSWPX);
  // numpy judges: later pixels win, halves to even, bounds -15..w+16.
  std::string data = "import numpy as np\nS = np.array([";
  for (int64_t y = 1; y <= SH; ++y)
    for (int64_t x = 1; x <= SW; ++x) {
      char line[160];
      // %.9g gives enough digits for each float to be read back as the same value.
      std::snprintf(line, sizeof line, "[%.9g,%.9g,%.9g,%.9g],", double(vx(x, y)), double(vy(x, y)),
                    double(value(x, y, 1)), double(value(x, y, 2)));
      data += line;
    }
  // The margins of 16 make T 32 wider and higher than the target. With the offset 15, I = -15
  // lands in column 0 and I = TW + 16 = 26 in column 41, the last. The printed slice 16..TW+15 is
  // I = 1..TW.
  data +=
      "])\nT = np.zeros((2, " + std::to_string(TH + 32) + ", " + std::to_string(TW + 32) + "), dtype=np.int64)\n"
      "for X, Y, a, b in S:\n"
      "    if X == -9999 or Y == -9999: continue\n"
      "    I = (X - 100) / 3.0 + 1; J = (Y - 200) / 2.0 + 1\n"
      "    if not (-15 <= I <= " + std::to_string(TW + 16) + " and -15 <= J <= " + std::to_string(TH + 16) + "): continue\n"
      "    T[0, int(np.rint(J)) + 15, int(np.rint(I)) + 15] = np.rint(a)\n"
      "    T[1, int(np.rint(J)) + 15, int(np.rint(I)) + 15] = np.rint(b)\n"
      "for b in range(2):\n"
      "    for y in range(1, " + std::to_string(TH + 1) + "):\n"
      "        print(' '.join(str(v) for v in T[b, y + 15, 16:" + std::to_string(TW + 16) + "]))\n";
  // Python prints band by band and row by row, in the order of the loops below.
  std::istringstream want(python(data));
  int nonzero = 0;
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = 1; y <= TH; ++y)
      for (int64_t x = 1; x <= TW; ++x) {
        int v = -1;
        ASSERT_TRUE(want >> v) << "numpy output";
        ASSERT_EQ(tm.at(x, y, b), float(v)) << x << " " << y << " " << b;
        nonzero += v != 0;
      }
  // At least 20 target pixels must be hit, so the comparison is not only zeros.
  EXPECT_GT(nonzero, 20);
}

TEST_F(GloBigTest, FxValuesAndChecks) {
  // With origin 1 and step 1, map coordinates equal pixel numbers.
  const FIXHeader geo = header(4, 4, 1, "M", 1, 1, 4, 4);
  const std::string geoFile = fixFile("geo.fix", geo, [](int64_t, int64_t, int64_t) { return 0.f; });
  FIXHeader vh = header(2, 1, 2, "M", 1, 1, 2, 1);
  RTTVectorFields(vh);
  // Both source pixels fall on target pixel (2, 3): the later one wins.
  const std::string vec = fixFile("vec.fix", vh, [](int64_t, int64_t, int64_t b) { return b == 1 ? 2.f : 3.f; });
  const struct {
    float first, second;
    uint8_t code;
    float stored;
  } cases[] = {{7, 254.5f, 0, 254}, {7, 255.4f, 0, 255}, {300, 1, 86, 0}, {1, -9999, 86, 0}, {1, 255.5f, 86, 0}};
  for (const auto& c : cases) {
    const std::string src =
        fixFile("src.fix", header(2, 1, 1, "M", 1, 1, 2, 1), [&](int64_t x, int64_t, int64_t) { return x == 1 ? c.first : c.second; });
    SUBRttDirectTranslatorLarge(src, geoFile, vec, (dir / "t.fix").string(), 0, 0);
    ASSERT_EQ(FIXErrCode, c.code) << c.second;
    if (c.code == 0) {
      FIXHeader th;
      ImageMatrix tm;
      FIXMatRead(th, tm, (dir / "t.fix").string());
      EXPECT_EQ(tm.at(2, 3, 1), c.stored);
      // Target pixels that no source pixel reaches stay 0.
      EXPECT_EQ(tm.at(1, 1, 1), 0.0f);
    } else {
      EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
    }
    // Closing the files and clearing the fault lets each case start without the previous case's
    // overflow.
    FIXFilCloseAll();
    HPClearFault();
  }
  // A vector image not of the source's size, the target the source itself.
  const std::string src = fixFile("src.fix", header(3, 1, 1, "M", 1, 1, 3, 1), [](int64_t, int64_t, int64_t) { return 1.f; });
  SUBRttDirectTranslatorLarge(src, geoFile, vec, (dir / "t.fix").string(), 0, 0);
  EXPECT_EQ(FIXErrCode, 54);
  EXPECT_EQ(status(), "Fehler beim Lesen des Generatorbildes. Abbruch. Fehlercode: 54");
  const std::string s2 = fixFile("s2.fix", header(2, 1, 1, "M", 1, 1, 2, 1), [](int64_t, int64_t, int64_t) { return 1.f; });
  const std::string before = bytes(s2);
  // The source named as the target gives 13 and leaves it unchanged.
  SUBRttDirectTranslatorLarge(s2, geoFile, vec, s2, 0, 0);
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_EQ(bytes(s2), before);
  // A missing source header.
  SUBRttDirectTranslatorLarge((dir / "fehlt.fix").string(), geoFile, vec, (dir / "t.fix").string(), 0, 0);
  EXPECT_EQ(status(), "Fehler beim Lesen des Quellbildes. Abbruch. Fehlercode: " + std::to_string(FIXErrCode));
}

}  // namespace

namespace {

// ---- GX and EX -----------------------------------------------------------------------------

TEST_F(GloBigTest, GxEqualsTheInMemoryGenerator) {
  // A 23 x 45 target geometry with steps of 50 in x and 40 in y.
  const FIXHeader geo = header(23, 45, 1, "M", 1000, 2000, 1000 + 22 * 50, 2000 + 44 * 40);
  const std::string geoFile = fixFile("geo.fix", geo, [](int64_t, int64_t, int64_t) { return 0.f; });
  const FIXHeader srcH = header(10, 10, 1, "DEGREE", -180, -90, 180, 90);
  const std::string srcFile = fixFile("src.fix", srcH, [](int64_t, int64_t, int64_t) { return 0.f; });
  // Computes x' = x / 7 and y' = y * y + z.
  const std::string prog = program({"mov x' x", "div x' 7", "mov y' y", "mul y' y", "add y' z", "exit"});
  const std::string v1 = (dir / "v.fix").string();
  hf.text1.log.clear();
  SUBRttGeneratorLarge(prog, srcFile, geoFile, v1, "");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Projection engine/Großbild-Generator, Anwenderprogramm: Ohne Fehler beendet.");
  std::vector<std::string> words;
  // Of the per-row clear lines, only the first and the last are kept, so the sequence check does
  // not depend on every row.
  for (const std::string& t : hf.text1.log)
    if (t.rfind("CLEAR PASS: LINE", 0) != 0 || t == "CLEAR PASS: LINE 1/45" || t == "CLEAR PASS: LINE 45/45")
      words.push_back(t);
  EXPECT_EQ(words, (std::vector<std::string>{"OPEN", "ASSEMBLER PASS", "INIT PASS", "CLEAR PASS: LINE 1/45",
                                             "CLEAR PASS: LINE 45/45", "GENERATOR PASS", ""}));
  FIXHeader vh;
  ImageMatrix vm;
  FIXMatRead(vh, vm, v1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(vh.ImgNofB.lo, 2);
  // One output file holds both bands: mode XY, type SINGLE, levels up to 180.
  EXPECT_EQ(vh.RadMode.trimmed(), "XY");
  EXPECT_EQ(vh.ImgDTyp.trimmed(), "SINGLE");
  EXPECT_EQ(fixCur(vh.RadBLev), 180);
  EXPECT_EQ(vh.GeoSWPX, geo.GeoSWPX);
  // G in memory with store 8 as the target geometry.
  OPTGeoTarMod = 2;
  // The same headers and zero data as the two files, loaded into stores 4 and 8.
  load(4, srcH, [](int64_t, int64_t, int64_t) { return 0.f; });
  load(8, geo, [](int64_t, int64_t, int64_t) { return 0.f; });
  // Every pixel of both bands of the file result must equal the in-memory generator's.
  SUBRttGenerator(RMMat[4], 4, RMMat[0], 0, prog);
  ASSERT_EQ(FIXErrCode, 0);
  for (int64_t b = 1; b <= 2; ++b)
    for (int64_t y = 1; y <= 45; ++y)
      for (int64_t x = 1; x <= 23; ++x) ASSERT_EQ(vm.at(x, y, b), RMMat[0].at(x, y, b)) << x << " " << y << " " << b;

  // Two images: identical headers, x' in the first and y' in the second.
  const std::string a = (dir / "a.fix").string(), b = (dir / "b.fix").string();
  hf.text1.log.clear();
  // With a second file named, a second clear pass runs, and each file gets one band in MONO mode.
  SUBRttGeneratorLarge(prog, srcFile, geoFile, a, b);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_NE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "CLEAR PASS 2: LINE 45/45"), hf.text1.log.end());
  FIXHeader ha, hb;
  ImageMatrix ma, mb;
  FIXMatRead(ha, ma, a);
  FIXMatRead(hb, mb, b);
  EXPECT_EQ(ha.ImgNofB.lo, 1);
  EXPECT_EQ(ha.RadMode.trimmed(), "MONO");
  // The two headers compare equal as whole headers.
  EXPECT_EQ(ha, hb);
  for (int64_t y = 1; y <= 45; ++y)
    for (int64_t x = 1; x <= 23; ++x) {
      ASSERT_EQ(ma.at(x, y, 1), vm.at(x, y, 1));
      ASSERT_EQ(mb.at(x, y, 1), vm.at(x, y, 2));
    }
}

TEST_F(GloBigTest, GxAndExEdges) {
  const FIXHeader geo = header(5, 45, 1, "M", 1, 1, 5, 45);
  const std::string geoFile = fixFile("geo.fix", geo, [](int64_t, int64_t, int64_t) { return 0.f; });
  const std::string v = (dir / "v.fix").string();
  // Empty program: 37 before any file exists.
  SUBRttGeneratorLarge(file("e.rta", ""), geoFile, geoFile, v, "");
  EXPECT_EQ(FIXErrCode, 37);
  EXPECT_EQ(status(), "Projection engine/Generator: Datei war leer. Dateiende erreicht.");
  EXPECT_FALSE(std::filesystem::exists(v));
  SUBRttDirectGeneratorLarge(file("e.rta", ""), geoFile, geoFile, v, "");
  EXPECT_EQ(status(), "Projection engine/Direktgenerator: Datei war leer. Dateiende erreicht.");
  // Results limited to ±1e36; EX keeps z from pixel to pixel.
  SUBRttDirectGeneratorLarge(program({"add z 1", "mov x' z", "mov y' 5e40", "tsteq t skip", "mov y' -5e40",
                                      "skip:", "mov t 1", "exit"}),
                             geoFile, geoFile, v, "");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Projection engine/Großbild-Direktgenerator, Anwenderprogramm: Ohne Fehler beendet.");
  FIXHeader vh;
  ImageMatrix vm;
  FIXMatRead(vh, vm, v);
  EXPECT_EQ(vm.at(1, 1, 1), 1.f);
  EXPECT_EQ(vm.at(5, 45, 1), 225.f);
  EXPECT_EQ(vm.at(1, 1, 2), 1e36f);
  EXPECT_EQ(vm.at(2, 1, 2), -1e36f);
  // GX: z is 0 for every pixel.
  SUBRttGeneratorLarge(program({"add z 1", "mov x' z", "mov y' z", "exit"}), geoFile, geoFile, v, "");
  FIXMatRead(vh, vm, v);
  EXPECT_EQ(vm.at(5, 45, 1), 1.f);
  // An abort at the last row poll (row 40): the vector image of the run
  // before stays byte for byte, files closed, no temporary file left.
  const std::string prog = program({"mov x' x", "mov y' y", "exit"});
  // The number of event polls in one complete run places the abort at its last poll.
  const int64_t calls = h->doEventsCalls();
  SUBRttGeneratorLarge(prog, geoFile, geoFile, v, "");
  ASSERT_EQ(FIXErrCode, 0);
  const std::string complete = bytes(v);
  // The hook sets the abort flag on that poll of the next run, whose program swaps x and y so its
  // result would differ.
  h->onDoEvents(int(h->doEventsCalls() - calls), [] { FIXAbortSignal = -1; });
  SUBRttGeneratorLarge(program({"mov x' y", "mov y' x", "exit"}), geoFile, geoFile, v, "");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Projection engine GX, Anwenderprogramm: abgebrochen.");
  EXPECT_EQ(GTMounted[3], 0);
  EXPECT_EQ(bytes(v), complete);
  // No file in the test directory may still be owned as a temporary file.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(platform::tempFileOwner(e.path().filename().string()), 0) << e.path();
  // A vector image that is an input: refused before anything is created.
  const std::string before = bytes(geoFile);
  // An input named as the vector image gives 13 and leaves the input unchanged.
  SUBRttGeneratorLarge(prog, geoFile, geoFile, geoFile, "");
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_EQ(status(), "Fehler bei Zielbildinitialisierung, Code 13 (Unzulässiger Parameter)");
  EXPECT_EQ(bytes(geoFile), before);
}

}  // namespace

namespace {

// ---- sectorizing and the whole process -----------------------------------------------------

TEST_F(GloBigTest, SectorizeTurnsByTheCentralMeridian) {
  // A 72 x 9 two-band map, so each column spans 5 degrees.
  const std::string map = worldMap("map.fix", 72, 9, 2);
  // The central meridian in millionths of a degree, as the sector cutter's turn
  // (kept in the sector header's AuxPar2).
  const struct {
    double lambda0;
    int32_t offset;
  } cases[] = {{-90, 270000000},     {12.5, 12500000}, {-30, 330000000}, {0, 0},     {180, 180000000},
               {-180, 180000000},    {360, 0},         {-360, 0},        {400, 0},   {-360.5, 0},
               {-0.0000001, 0},      {359.9999994, 359999999}};
  for (const auto& c : cases) {
    Lambda0 = c.lambda0;
    int32_t overlap = 3;
    // Overlap goes by reference. Each run's first sector header keeps 3 in AuxPar1.
    SUBGloBigSectorize(map, 4, overlap);
    ASSERT_EQ(FIXErrCode, 0) << c.lambda0;
    EXPECT_EQ(status(), "Globussegment-Sectorator: Ohne Fehler beendet.");
    FIXHeader sh;
    FIXHdrRead(sh, (dir / "map_$0001.fix").string());
    EXPECT_EQ(sh.AuxPar2.lo, c.offset) << c.lambda0;
    EXPECT_EQ(sh.AuxPar1.lo, 3);
  }
  // The sectors are the landed cutter's at that turn, byte for byte.
  Lambda0 = -90;
  int32_t overlap = 5;
  SUBGloBigSectorize(map, 3, overlap);
  ASSERT_EQ(FIXErrCode, 0);
  // A copy of the map cut by SUBTilSector with the same sector count, overlap and turn gives the
  // reference sectors under ref_$000g.
  std::filesystem::copy_file(map, dir / "ref.fix");
  int32_t refOverlap = 5, refTurn = 270000000;
  SUBTilSector((dir / "ref.fix").string(), 3, refOverlap, refTurn);
  ASSERT_EQ(FIXErrCode, 0);
  for (int g = 1; g <= 3; ++g) {
    const std::string suffix = "_$000" + std::to_string(g) + ".fix";
    const std::string a = bytes((dir / ("map" + suffix)).string()), b = bytes((dir / ("ref" + suffix)).string());
    EXPECT_GT(a.size(), 512u);
    EXPECT_EQ(a, b) << g;
  }
  // The overlap is written back clamped; a cutter failure gives the other text.
  overlap = -4;
  SUBGloBigSectorize(map, 2, overlap);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(overlap, 0);
  h->answerBox("Riesenbilder sektorieren: Parameterfehler", kIdOK);
  // Zero sectors give code 71 after the parameter box. The status then reads "Fertig." and not the
  // no-error text, as for the missing file below.
  SUBGloBigSectorize(map, 0, overlap);
  EXPECT_EQ(FIXErrCode, 71);
  EXPECT_EQ(status(), "Globussegment-Sectorator: Fertig.");
  SUBGloBigSectorize((dir / "fehlt.fix").string(), 2, overlap);
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(status(), "Globussegment-Sectorator: Fertig.");
}

// A world map whose header lies: corners 2^63 apart in y, so its pixel size
// cannot be formed. The cutter ends with the trapped overflow (86, fault 6)
// and makes no sector.
TEST_F(GloBigTest, SectorizeEndsWithTheFaultOfAPixelSizeThatOverflows) {
  constexpr int64_t k62 = int64_t{1} << 62;
  FIXHeader hd = typed(header(72, 9, 1, "DEGREE", -180, -90, 180, 90), "BYTE");
  hd.GeoSWPX = k62;
  hd.GeoNEPX = -k62;
  hd.GeoSWPY = -k62;
  hd.GeoNEPY = k62;
  const std::string map = fixFile("map.fix", hd, [](int64_t x, int64_t y, int64_t) { return float(x + y); });
  // Both error globals are reset so the checks below see only this run's codes.
  FIXErrCode = 0;
  FIXErrNumber = 0;
  int32_t overlap = 3;
  SUBGloBigSectorize(map, 4, overlap);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(status(), "Globussegment-Sectorator: Fertig.");
  EXPECT_FALSE(std::filesystem::exists(dir / "map_$0001.fix"));
}

TEST_F(GloBigTest, WholeProcess) {
  gloSetGlobe(12, 3, 10, 40);
  const std::string gen = (dir / "gen.fix").string();
  SUBGloBigGenerate(gen);
  ASSERT_EQ(FIXErrCode, 0);
  const std::string map = worldMap("map.fix", 90, 45);

  // Type checks before anything is cut.
  const struct {
    const char* map;
    const char* result;
    const char* type;
    const char* text;
  } bad[] = {{"map.tif", "globe.tif", "tif",
              "Dateityp der Quelldatei muss im Gesamtprozess .fix sein, was nicht der Fall ist: tif. Abbruch. "},
             {"map.fix", "globe.bmp", "tif",
              "Dateityp der Zieldatei muss im Gesamtprozess .tif sein, was nicht der Fall ist: bmp. Abbruch. "}};
  for (const auto& c : bad) {
    h->answerBox("Große Globen: Gesamtprozess", kIdOK);
    SUBGloBigProcess((dir / c.map).string(), gen, (dir / c.result).string(), c.type);
    EXPECT_EQ(FIXErrCode, 31);
    EXPECT_EQ(h->boxes().back().prompt, c.text);
    EXPECT_FALSE(std::filesystem::exists(dir / "map_$0001.fix"));
  }

  // These settings reach the sector headers: the overlap 4 as AuxPar1 and the meridian 30 as
  // AuxPar2 = 30000000.
  Lambda0 = 30;
  SecOverPix = 4;
  OPTGeoIntMod = 1;
  hf.text1.log.clear();
  // The type "BMP" must match the target's .bmp extension.
  SUBGloBigProcess(map, gen, (dir / "globe.bmp").string(), "BMP");
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Globussegment-Gesamtprozess: Ohne Fehler beendet.");
  EXPECT_TRUE(logged("Globussegment-Komplett-Translator: Ohne Fehler beendet."));
  EXPECT_TRUE(logged("Globussegment-Komplett-Exportfunktion: Ohne Fehler beendet."));
  for (int i = 1; i <= 3; ++i) {
    const std::string k = "000" + std::to_string(i);
    // Each page is the translator's of the cutter's sector.
    const std::string sector = (dir / ("map_$" + k + ".fix")).string();
    FIXHeader sh;
    FIXHdrRead(sh, sector);
    ASSERT_EQ(FIXErrCode, 0) << sector;
    EXPECT_EQ(sh.AuxPar1.lo, 4);
    EXPECT_EQ(sh.AuxPar2.lo, 30000000);
    int32_t mode = 1;
    // Each sector is translated again alone into ref_s000i. The process's page must equal it byte
    // for byte.
    SUBGloBigTranslate(sector, gen, (dir / ("ref_s" + k + ".fix")).string(), mode);
    ASSERT_EQ(FIXErrCode, 0);
    const std::string page = bytes((dir / ("globe_s" + k + ".fix")).string());
    // The page must be bigger than one byte per pixel of the generator image.
    EXPECT_GT(page.size(), size_t(ImageX) * size_t(ImageY));
    EXPECT_EQ(page, bytes((dir / ("ref_s" + k + ".fix")).string())) << i;
    EXPECT_EQ(std::count(hf.text1.log.begin(), hf.text1.log.end(), "SECTOR " + std::to_string(i) + "/3 TRANSLATE"), 1);
    EXPECT_EQ(std::count(hf.text1.log.begin(), hf.text1.log.end(), "EXPORT " + std::to_string(i) + "/3"), 1);
    const std::string f = (dir / ("globe_s" + k + ".bmp")).string();
    const std::string out = python(kGdalSize, {f});
    EXPECT_EQ(out, std::to_string(ImageX) + " " + std::to_string(ImageY) + "\n") << f;
  }
  // Three sectors only, and no tif export when BMP was asked for.
  EXPECT_FALSE(std::filesystem::exists(dir / "map_$0004.fix"));
  EXPECT_FALSE(std::filesystem::exists(dir / "globe_s0001.tif"));

  // A world map the cutter cannot open: the chain ends with the cutter's
  // failure; no later step runs on the missing sectors.
  hf.text2.log.clear();
  // A missing map stops the chain at the cutter. The status reads "Fertig." and no page or export
  // exists.
  SUBGloBigProcess((dir / "fehlt.fix").string(), gen, (dir / "x.tif").string(), "tiff");
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_FALSE(logged("Globus-Komplett-Translator: Fehler während Projektion. Abbruch"));
  EXPECT_EQ(status(), "Globussegment-Gesamtprozess: Fertig.");
  EXPECT_FALSE(std::filesystem::exists(dir / "x_s0001.tif"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x_s0001.fix"));
}

// A sector projected through the generator image shows what the in-memory
// gore transform shows at the same central meridian: with 3 sectors the
// middle one is centred on Lambda0.
TEST_F(GloBigTest, MiddleSectorEqualsTheGoreTransform) {
  gloSetGlobe(12, 3, 10, 40);
  Lambda0 = 30;
  const std::string gen = (dir / "gen.fix").string();
  SUBGloBigGenerate(gen);
  ASSERT_EQ(FIXErrCode, 0);
  // One column per degree, so the cutter's turn is whole columns.
  const std::string map = worldMap("map.fix", 361, 181);
  int32_t overlap = 4;
  // Sector 2 of 3 is the middle one, translated alone into page.fix.
  SUBGloBigSectorize(map, 3, overlap);
  ASSERT_EQ(FIXErrCode, 0);
  int32_t mode = 1;
  const std::string page = (dir / "page.fix").string();
  SUBGloBigTranslate((dir / "map_$0002.fix").string(), gen, page, mode);
  ASSERT_EQ(FIXErrCode, 0) << status();

  // The whole world map goes into store 4, and the in-memory gore transform writes store 0 with
  // the same mode.
  FIXMatRead(RMHeader[4], RMMat[4], map);
  ASSERT_EQ(FIXErrCode, 0);
  RMOccupied[4] = -1;
  SUBGloTransform(RMMat[4], 4, RMMat[0], 0, mode);
  ASSERT_EQ(FIXErrCode, 0) << status();

  FIXHeader ph, gh;
  ImageMatrix p, g;
  FIXMatRead(ph, p, page);
  FIXMatRead(gh, g, gen);
  ASSERT_EQ(p.nx(), RMMat[0].nx());
  int64_t inside = 0, equal = 0;
  for (int64_t y = 1; y <= ImageY; ++y)
    for (int64_t x = 1; x <= ImageX; ++x) {
      // Outside the gores, where the generator image holds -9999, the page must be 0.
      if (g.at(x, y, 1) == -9999.0f) {
        ASSERT_EQ(p.at(x, y, 1), 0.0f);
        continue;
      }
      ++inside;
      equal += p.at(x, y, 1) == RMMat[0].at(x, y, 1);
    }
  // More than a third of the image must lie inside the gores, and every inside pixel must match.
  EXPECT_GT(inside, int64_t(ImageX) * ImageY / 3);
  EXPECT_EQ(equal, inside);
}

TEST_F(GloBigTest, DispatcherKeys) {
  // Binds the projection commands so Squeeze can dispatch by command name.
  projectionBindCommands();
  const std::string map = worldMap("map.fix", 40, 9);
  // The menu passes Lambda0 as real 1; the turn comes from the global.
  Lambda0 = -90;
  std::string name = "Glob/Big/Sektorieren", type = "NIL", s1 = map, s2;
  int32_t sectors = 2, overlap = 1500, i3 = 0, i4 = 0;
  // r1 = 45 is ignored for the turn. Lambda0 = -90 gives the AuxPar2 of 270000000 checked below.
  double r1 = 45, r2 = 0;
  h->answerBox("Riesenbilder sektorieren: Parameterfehler", kIdOK);
  // An overlap of 1500 for this 40-column map fails with 13 after the parameter box.
  Squeeze(name, type, sectors, overlap, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_TRUE(logged("Globussegment-Sectorator: Fertig."));
  name = "Glob/Big/Sektorieren";
  type = "NIL";
  overlap = 2;
  Squeeze(name, type, sectors, overlap, i3, i4, r1, r2, s1, s2);
  ASSERT_EQ(FIXErrCode, 0) << status();
  EXPECT_EQ(status(), "Globussegment-Sectorator: Ohne Fehler beendet.");
  FIXHeader sh;
  FIXHdrRead(sh, (dir / "map_$0002.fix").string());
  EXPECT_EQ(sh.AuxPar2.lo, 270000000);
  // 40 columns in 2 sectors give 20 each, plus an overlap of 2 on both sides: 20 + 2 * 2 = 24.
  EXPECT_EQ(sh.ImgXXXX.lo, 24);

  name = "Glob/Big/Gesamtprozess";
  type = "NIL";
  s1 = (dir / "map.fix").string();
  s2 = (dir / "gen.fix").string();
  // The target and type are passed through the extra command strings. A .bmp target against the
  // type tif fails with 31, as in the direct call.
  CMDExtraStr1 = (dir / "globe.bmp").string();
  CMDExtraStr2 = "tif";
  h->answerBox("Große Globen: Gesamtprozess", kIdOK);
  Squeeze(name, type, sectors, overlap, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 31);
  EXPECT_EQ(h->boxes().back().prompt,
            "Dateityp der Zieldatei muss im Gesamtprozess .tif sein, was nicht der Fall ist: bmp. Abbruch. ");
}

}  // namespace
