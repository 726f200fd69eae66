// Giant images: names and zone codes, tiling and building back, through the
// dispatcher keys, with the files read back whole.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <filesystem>
#include <string>

#include "giant_test_util.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/filewrite.h"
#include "tests/fixlib/kill_during_write.h"
#include "tests/judge.h"

namespace {

// Each zone number is written in base 27 with the digits '%', 'a'..'z'. For example, 28 = 1 * 27 +
// 1 gives "aa", and 360 = 13 * 27 + 9 gives "mi". Reading ignores case, and a bad digit or a
// single character gives 0.
TEST(GiantNames, ZoneCodesBothWays) {
  const struct { int k; const char* code; } cases[] = {
      {1, "%a"}, {2, "%b"}, {26, "%z"}, {27, "a%"}, {28, "aa"}, {30, "ac"}, {53, "az"}, {54, "b%"}, {55, "ba"},
      {81, "c%"}, {360, "mi"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SUBTilZoneCode(c.k), c.code);
    EXPECT_EQ(SUBTilZoneNumber(c.code), c.k);
    EXPECT_EQ(SUBTilZoneNumber(platform::toUpper(c.code)), c.k);
  }
  EXPECT_EQ(SUBTilZoneNumber("0a"), 0);
  EXPECT_EQ(SUBTilZoneNumber("a"), 0);
}

TEST(GiantNames, SplittingSourceAndPartNames) {
  std::string base, ext, suffix;
  // Only a dot in the file part starts the extension, and the extension is returned without its
  // dot.
  SUBTilSplitName("/x/relief.alt.fix", base, ext);
  EXPECT_EQ(base, "/x/relief.alt");
  EXPECT_EQ(ext, "fix");
  EXPECT_EQ(SUBTilDerivedName(base, "_#0001", ext), "/x/relief.alt_#0001.fix");
  // A dot in a folder is no extension.
  SUBTilSplitName("/data/karten.neu/dem", base, ext);
  EXPECT_EQ(base, "/data/karten.neu/dem");
  EXPECT_EQ(ext, "");
  EXPECT_EQ(SUBTilDerivedName(base, "_%a001", ext), "/data/karten.neu/dem_%a001");

  // The suffix is taken after the last underscore of the file name, and here the extension keeps
  // its dot. "BA" reads as 2 * 27 + 1 = 55 and "004" as 4.
  ASSERT_TRUE(SUBTilSplitPartName("/d/dem_BA004.fix", base, suffix, ext));
  EXPECT_EQ(base, "/d/dem");
  EXPECT_EQ(suffix, "BA004");
  EXPECT_EQ(ext, ".fix");
  EXPECT_EQ(SUBTilZoneNumber(suffix.substr(0, 2)), 55);
  EXPECT_EQ(SUBTilLeadingNumber(suffix.substr(2, 3)), 4);
  // A '£' marker is accepted as well.
  ASSERT_TRUE(SUBTilSplitPartName("a_£0003.fix", base, suffix, ext));
  EXPECT_EQ(suffix, "£0003");
  EXPECT_EQ(ext, ".fix");
  // An underscore that appears only in a folder name does not count.
  EXPECT_FALSE(SUBTilSplitPartName("/a_b/dem.fix", base, suffix, ext));
  EXPECT_EQ(SUBTilLeadingNumber("x12"), 0);
}

// Header coordinates move by geo distances in four decimals; a distance or a
// sum beyond the 64-bit field (a lying header's pixel size) is the overflow
// fault, trapped like any other, never a wrapped coordinate.
TEST(TileNames, GeoShiftRoundsAndRefusesOverflow) {
  // The distance is counted in 1/10000 units: 10000 + 2.5 * 10000 = 35000.
  EXPECT_EQ(SUBTilGeoShift(10000, 2.5), 35000);
  // -0.00005 * 10000 = -0.5 rounds half to even, to 0.
  EXPECT_EQ(SUBTilGeoShift(0, -0.00005), 0);  // half to even
  // 1.0414e15 * 10000 is beyond INT64_MAX (about 9.22e18). The two sums near the limits overflow
  // by 10000, and NaN cannot be converted either.
  for (const std::pair<int64_t, double>& c : std::vector<std::pair<int64_t, double>>{
           {0, 1.0414e15}, {INT64_MAX - 5, 1.0}, {INT64_MIN + 5, -1.0}, {0, std::nan("")}}) {
    FIXErrCode = 0;
    // Runs the call the way a command runs, so the trapped fault turns into code 86. HPClearFault
    // resets the fault before the next case.
    HPTrapInRunGeneration([&] { SUBTilGeoShift(c.first, c.second); });
    EXPECT_EQ(FIXErrCode, 86) << c.first << " " << c.second;
    HPClearFault();
  }
  FIXErrCode = 0;
}

class TileTest : public GiantTest {};

// A lying header whose corners lie 2^63 apart in y (south-west x = +2^62 east
// of north-east x = -2^62, south-west y = -2^62, north-east y = +2^62): its
// pixel size cannot be formed, the library traps the overflow. Every command
// that derives corners from the pixel size ends with that fault (86, fault
// number 6) and leaves no file and no store behind, instead of corners made
// from a stand-in pixel size.
TEST_F(TileTest, APixelSizeThatOverflowsEndsEveryCommandWithTheFault) {
  // Corners at plus and minus 2^62 put the two y corners 2^63 apart, which is one more than
  // INT64_MAX.
  constexpr int64_t k62 = int64_t{1} << 62;
  auto lying = [&](const std::string& name) {
    // Each lying file is first written as a valid 104 x 101 BYTE image; only its header corners
    // are replaced afterwards.
    const std::string path = makeFix(name, 104, 101, 1, "BYTE", [](int x, int y, int) { return (x + y) % 200; });
    FIXHeader h;
    FIXHdrRead(h, path);
    h.GeoSWPX = k62;
    h.GeoNEPX = -k62;
    h.GeoSWPY = -k62;
    h.GeoNEPY = k62;
    FIXHdrWrite(h, path);
    EXPECT_EQ(FIXErrCode, 0) << name;
    return path;
  };
  // One lying file for each naming form: a plain source, a tile start, a sector and an overlapping
  // tile.
  const std::string s = lying("w.fix");
  lying("p_%a001.fix");
  lying("q_$0001.fix");
  lying("o_%a001.fix");
  const struct Case {
    const char* what;
    bool report;  // the command shows the central error report
    std::function<void()> run;
  } cases[] = {
      {"reduce", true, [&] { squeeze("Riesenbild verkleinern", "NIL", 2, 0, s, file("t.fix")); }},
      {"show", true, [&] { squeeze("Riesenbild anzeigen", "NEW", 2, 0, s); }},
      {"sector", false,
       [&] {
         int32_t ov = 2, rot = 0;
         SUBTilSector(s, 3, ov, rot);
       }},
      {"desector", false, [&] { SUBTilDesector(file("q_$0001.fix"), -1, -1); }},
      {"tile", false, [&] { SUBTilTile(s, 2, 2); }},
      {"build", false, [&] { SUBTilBuild(file("p_%a001.fix"), 1, 1); }},
      {"overlapping tiles", false,
       [&] {
         int32_t ov = 3;
         SUBTilTileOverlap(s, 1, 1, ov, 4);
       }},
      {"build from overlapping tiles", false, [&] { SUBTilBuildOverlap(file("o_%a001.fix"), 0, 1, 0, 0); }},
      {"enlarge", false, [&] { SUBTilEnlarge(s, file("t.fix"), 2); }},
      {"resize", false, [&] { SUBTilResize(s, file("t.fix"), 2, -1, -1, 2); }},
      {"outer border", false,
       [&] {
         int32_t width = 4, mode = 3;
         double value = 0;
         SUBTilAddBorder(s, file("t.fix"), width, mode, value);
       }},
  };
  // The listing is sorted so the comparison does not depend on directory order.
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  for (const Case& c : cases) {
    // Store 0 is emptied and its 1 x 1 matrix filled with 5.0. A command that loaded into the
    // store before failing would change RMOccupied or this value.
    RMHeader[0] = FIXHeader{};
    RMOccupied[0] = 0;
    RMMat[0].redimImage(1, 1, 1, 5.0f);
    // Only the commands that show the central error report need an answered box.
    if (c.report) h->answerBox("Fehlerbehandlung", platform::kIdOK);
    FIXErrCode = 0;
    FIXErrNumber = 0;
    c.run();
    EXPECT_EQ(FIXErrCode, 86) << c.what;
    EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow) << c.what;
    EXPECT_EQ(files(), before) << c.what;
    EXPECT_EQ(RMOccupied[0], 0) << c.what;
    EXPECT_EQ(RMMat[0].at(1, 1, 1), 5.0f) << c.what;
    // Closes any file a failed command left open, so the next case starts with none open.
    FIXFilCloseAll();
  }
}

// For example, src10x7(10, 7, 1) = 1000 + 7 + 10000 = 11007.
float src10x7(int x, int y, int b) { return static_cast<float>(x * 100 + y + b * 10000); }

// 10 x 7 pixels in 3 tile columns and 2 tile rows give 4 x 4 tiles, since 10 / 3 and 7 / 2 round
// up to 4. The mosaic is 12 x 8, padded with the clear value -9999.
TEST_F(TileTest, TenBySevenIntoThreeByTwo) {
  const std::string s = makeFix("dem.fix", 10, 7, 1, "SINGLE", src10x7);
  squeeze("Riesenbild kacheln", "NIL", 3, 2, s);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild kacheln: Fertig.");
  EXPECT_EQ(FIXClearValue, -9999.0f);
  EXPECT_EQ(hf.text1.text(), "");
  // Zone texts in upper case, the southern zone first.
  EXPECT_NE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "ZONE %B"), hf.text1.log.end());
  const FIXHeader src = readFix(s).h;
  for (int zone = 1; zone <= 2; ++zone)
    for (int c = 1; c <= 3; ++c) {
      // Zone 1 ("%a") is the northern tile row and zone 2 ("%b") the southern one. The digits
      // number the tile column from the west.
      const std::string name = file("dem_" + SUBTilZoneCode(zone) + "00" + std::to_string(c) + ".fix");
      const Image t = readFix(name);
      ASSERT_EQ(t.X(), 4);
      ASSERT_EQ(t.Y(), 4);
      const int i = 2 - zone + 1;  // tile row from the south
      // A tile starts (c - 1) * 4 pixels east of the source and ends 3 pixels further on. The
      // pixels are 2.5 units, stored as 25000.
      EXPECT_EQ(t.h.GeoSWPX, src.GeoSWPX + static_cast<int64_t>((c - 1) * 4 * 2.5 * 10000));
      EXPECT_EQ(t.h.GeoSWPY, src.GeoSWPY + static_cast<int64_t>((i - 1) * 4 * 2.5 * 10000));
      EXPECT_EQ(t.h.GeoNEPX, src.GeoSWPX + static_cast<int64_t>((c * 4 - 1) * 2.5 * 10000));
      EXPECT_EQ(t.h.GeoNEPY, src.GeoSWPY + static_cast<int64_t>((i * 4 - 1) * 2.5 * 10000));
      EXPECT_EQ(t.h.ComTitl, src.ComTitl);
      for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
          const int sx = (c - 1) * 4 + x, sy = (i - 1) * 4 + y;
          const float want = sx <= 10 && sy <= 7 ? src10x7(sx, sy, 1) : -9999.0f;
          EXPECT_EQ(t.at(x, y), want) << name << " " << x << "," << y;
        }
    }
  // "_%a003": two east columns and one north row empty.
  const Image a3 = readFix(file("dem_%a003.fix"));
  EXPECT_EQ(a3.at(3, 1), -9999.0f);
  EXPECT_EQ(a3.at(2, 3), src10x7(10, 7, 1));
  EXPECT_EQ(a3.at(1, 4), -9999.0f);
}

TEST_F(TileTest, WholeTilesEastOfTheImageAreEmpty) {
  // 21 columns in 10 tiles give tiles 3 wide, since 2.1 rounds up to 3. Tile 7 covers columns
  // 19..21, and tiles 8..10 begin beyond column 21.
  const std::string f = makeFix("f.fix", 21, 2, 1, "SINGLE", [](int x, int, int) { return x; });
  squeeze("Riesenbild kacheln", "NIL", 10, 1, f);
  const Image t7 = readFix(file("f_%a007.fix"));
  EXPECT_EQ(t7.at(3, 2), 21.0f);
  for (int c = 8; c <= 10; ++c) {
    // Builds the three-digit column number, as in "%a008" and "%a010".
    const Image t = readFix(file("f_%a0" + std::to_string(c / 10) + std::to_string(c % 10) + ".fix"));
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(t.at(x, 1), -9999.0f);
  }
}

TEST_F(TileTest, ParameterErrors) {
  const std::string s = makeFix("p.fix", 10, 7, 1, "BYTE", [](int, int, int) { return 1; });
  // A tile count outside 1..360 in either direction gives 71 and writes nothing to text2.
  for (auto qr : {std::pair{0, 1}, std::pair{361, 1}, std::pair{1, 0}, std::pair{1, 361}}) {
    hf.text2.log.clear();
    SUBTilTile(s, qr.first, qr.second);
    EXPECT_EQ(FIXErrCode, 71);
    EXPECT_TRUE(hf.text2.log.empty());
  }
  h->answerBox("Fehler beim Kacheln von Riesenbildern", platform::kIdOK);
  // Six tile columns need at least 12 columns, two per tile, and the 10-column source has fewer,
  // so it is refused with 99 and no tile is written.
  squeeze("Riesenbild kacheln", "NIL", 6, 1, s);
  EXPECT_EQ(FIXErrCode, 99);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Bilder kleiner als 12*2 können nicht gekachelt werden");
  EXPECT_FALSE(std::filesystem::exists(file("p_%a001.fix")));
}

TEST_F(TileTest, MissingOrForeignSourceIsAFault) {
  writeFile("text.fix", "kein Fixbild, nur Text");
  for (const std::string& name : {file("fehlt.fix"), file("text.fix")}) {
    squeeze("Riesenbild kacheln", "NIL", 2, 2, name);
    EXPECT_EQ(FIXErrCode, 86);
    // A missing file and a text file both fail at mounting, with a fault number in this range.
    EXPECT_GE(FIXErrNumber, 8038);
    EXPECT_LE(FIXErrNumber, 8046);
    EXPECT_TRUE(said("Riesenbild kacheln: Fehler beim Mounten des Quellbildes " + name));
  }
  // In the test generation the library's raw code, 38, is reported instead.
  GLBTestGeneration = -1;
  SUBTilTile(file("fehlt.fix"), 2, 2);
  EXPECT_EQ(FIXErrCode, 38);
}

TEST_F(TileTest, AbortKeeps90AndTheTilesCompleted) {
  // Tiles of 2 x 2 over 40 x 60 pixels are 20 x 30 each, and the southern pair is complete once
  // source row 30 is written.
  const std::string s = makeFix("ab.fix", 40, 60, 1, "SINGLE", src10x7);
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at row 40, in the northern zone
  squeeze("Riesenbild kacheln", "NIL", 2, 2, s);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(said("Riesenbild kacheln: abgebrochen."));
  // The southern tiles were finished and stay whole; the northern ones were
  // not and are gone, with no temporary file left.
  for (const char* name : {"ab_%b001.fix", "ab_%b002.fix"}) {
    const Image t = readFix(file(name));
    EXPECT_EQ(t.Y(), 30) << name;
  }
  EXPECT_EQ(readFix(file("ab_%b001.fix")).at(3, 30), src10x7(3, 30, 1));
  EXPECT_FALSE(std::filesystem::exists(file("ab_%a001.fix")));
  EXPECT_FALSE(std::filesystem::exists(file("ab_%a002.fix")));
  EXPECT_TRUE(temporaries().empty());
}

// Each build test starts from dem.fix, a two-band 10 x 7 image, cut into 3 x 2 tiles of 4 x 4.
class BuildTest : public GiantTest {
 protected:
  void SetUp() override {
    GiantTest::SetUp();
    src = makeFix("dem.fix", 10, 7, 2, "SINGLE", src10x7);
    squeeze("Riesenbild kacheln", "NIL", 3, 2, src);
    ASSERT_EQ(FIXErrCode, 0);
  }
  std::string src;
};

TEST_F(BuildTest, WholeSet) {
  // Any tile name of the set is enough. Its suffix gives the counts: zone b means 2 tile rows and
  // 003 means 3 tile columns.
  squeeze("Riesenbild aufbauen", "NIL", 0, 0, file("dem_%b003.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild aufbauen: Fertig.");
  const Image r = readFix(file("dem_renew.fix"));
  const Image s = readFix(src);
  ASSERT_EQ(r.X(), 12);
  ASSERT_EQ(r.Y(), 8);
  EXPECT_EQ(r.h.GeoSWPX, s.h.GeoSWPX);
  EXPECT_EQ(r.h.GeoSWPY, s.h.GeoSWPY);
  // The build keeps the padding, so the north-east corner is 11 and 7 pixels of 25000 from the
  // south-west.
  EXPECT_EQ(r.h.GeoNEPX, s.h.GeoSWPX + 11 * 25000);
  EXPECT_EQ(r.h.GeoNEPY, s.h.GeoSWPY + 7 * 25000);
  for (int b = 1; b <= 2; ++b)
    for (int y = 1; y <= 8; ++y)
      for (int x = 1; x <= 12; ++x)
        EXPECT_EQ(r.at(x, y, b), x <= 10 && y <= 7 ? src10x7(x, y, b) : -9999.0f) << x << "," << y;
}

TEST_F(BuildTest, FromAStartTile) {
  // The upper-case suffix is accepted. Starting at tile column 2 and the first row, the result
  // spans tiles %b002 to %a003, 2 x 2 tiles of 4 pixels, and its name carries the start as 002001.
  squeeze("Riesenbild aufbauen", "NIL", 2, 1, file("dem_%B003.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  const Image r = readFix(file("dem_renew002001.fix"));
  ASSERT_EQ(r.X(), 8);
  ASSERT_EQ(r.Y(), 8);
  const Image sw = readFix(file("dem_%b002.fix")), ne = readFix(file("dem_%a003.fix"));
  EXPECT_EQ(r.h.GeoSWPX, sw.h.GeoSWPX);
  EXPECT_EQ(r.h.GeoSWPY, sw.h.GeoSWPY);
  EXPECT_EQ(r.h.GeoNEPX, ne.h.GeoNEPX);
  EXPECT_EQ(r.h.GeoNEPY, ne.h.GeoNEPY);
  // Tile column 2 begins at source column 5, so pixel (6, 7) is source (10, 7).
  EXPECT_EQ(r.at(1, 1, 2), src10x7(5, 1, 2));
  EXPECT_EQ(r.at(6, 7, 1), src10x7(10, 7, 1));
}

TEST_F(BuildTest, NameAndCountErrors) {
  // The three digits must give a usable tile column count and the two zone characters a usable row
  // count; "00" reads as 0 and "zz" as 728. Each refusal gives 71.
  const struct { std::string name; const char* text; } cases[] = {
      {file("demohne.fix"), "Riesenbild aufbauen: Kein »_« im Kacheldateinamen gefunden"},
      {file("dem_%b000.fix"), "Riesenbild aufbauen: Kachelanzahl X unzulässig"},
      {file("dem_%bxyz.fix"), "Riesenbild aufbauen: Kachelanzahl X unzulässig"},
      {file("dem_%b359.fix"), "Riesenbild aufbauen: Kachelanzahl X unzulässig"},
      {file("dem_00003.fix"), "Riesenbild aufbauen: Kachelanzahl Y unzulässig"},
      {file("dem_zz003.fix"), "Riesenbild aufbauen: Kachelanzahl Y unzulässig"}};
  for (const auto& c : cases) {
    squeeze("Riesenbild aufbauen", "NIL", 0, 0, c.name);
    EXPECT_EQ(FIXErrCode, 71) << c.name;
    EXPECT_TRUE(said(c.text)) << c.text;
  }
  EXPECT_FALSE(std::filesystem::exists(file("dem_renew.fix")));
}

TEST_F(BuildTest, MissingTilesEndWith8071) {
  // Removing one tile fails the build whether that tile is the start tile of a partial build or
  // one of the tiles of the whole set. Both end with fault number 8071.
  std::filesystem::remove(file("dem_%b002.fix"));
  squeeze("Riesenbild aufbauen", "NIL", 2, 2, file("dem_%b003.fix"));
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 8071);
  EXPECT_TRUE(said("Riesenbild aufbauen: Fehler beim Öffnen der ersten Kachel " + file("dem_%b002.fix")));
  squeeze("Riesenbild aufbauen", "NIL", 0, 0, file("dem_%b003.fix"));
  EXPECT_EQ(FIXErrNumber, 8071);
  EXPECT_TRUE(said("Riesenbild aufbauen: Mounten der Kacheldatei " + file("dem_%b002.fix") + " fehlgeschlagen."));
}

}  // namespace

namespace {

// GDAL reads the source and every tile through a VRT raw band (rows stored
// south first, 32-byte slots behind the 512-byte header); each tile equals the
// numpy slice of the source padded with -9999, and the rebuilt image the
// padded source.
TEST_F(TileTest, TilesAndRebuiltImageAgreeWithGdal) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  const std::string s = makeFix("g.fix", 23, 17, 1, "SINGLE", [](int x, int y, int) { return x * 0.5f - y * 3.25f; });
  squeeze("Riesenbild kacheln", "NIL", 4, 3, s);
  ASSERT_EQ(FIXErrCode, 0);
  squeeze("Riesenbild aufbauen", "NIL", 0, 0, file("g_%c004.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  const std::string py =
      "import sys, numpy as np\n"
      "from xml.sax.saxutils import escape\n"
      "from osgeo import gdal\n"
      "def load(p, X, Y):\n"
      "  R = (4 * X + 31) // 32 * 32\n"
      "  vrt = ('<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">'\n"
      "         '<SourceFilename relativetoVRT=\"0\">%s</SourceFilename><ImageOffset>%d</ImageOffset><PixelOffset>4</PixelOffset>'\n"
      "         '<LineOffset>%d</LineOffset><ByteOrder>LSB</ByteOrder></VRTRasterBand></VRTDataset>') % (X, Y, escape(p), 512 + (Y - 1) * R, -R)\n"
      "  return gdal.Open(vrt).ReadAsArray()\n"
      "d = sys.argv[1]\n"
      "S = load(d + '/g.fix', 23, 17)\n"
      "W, H = 6, 6\n"
      "P = np.full((18, 24), -9999, np.float32); P[18 - 17:, :23] = S\n"
      "bad = 0\n"
      "for k in range(1, 4):\n"
      "  for c in range(1, 5):\n"
      "    t = load('%s/g_%%%s%03d.fix' % (d, chr(96 + k), c), W, H)\n"
      "    bad += not np.array_equal(t, P[(k - 1) * H:k * H, (c - 1) * W:c * W])\n"
      "bad += not np.array_equal(load(d + '/g_renew.fix', 24, 18), P)\n"
      "print('bad', bad)\n";
  writeFile("g.py", py);
  EXPECT_EQ(run({"python3", file("g.py"), dir.string()}), "bad 0\n");
}

}  // namespace

namespace {

// The widest image the library takes goes through rows only.
TEST_F(TileTest, WidestImageTilesAndBuildsBack) {
  // Two tile columns of 131072 each; the checked columns lie on both sides of the seam and at the
  // two edges.
  const int32_t X = 262144;
  const std::string s = makeFix("wide.fix", X, 4, 1, "BYTE", [](int x, int y, int) { return (x + y) % 251; });
  squeeze("Riesenbild kacheln", "NIL", 2, 2, s);
  ASSERT_EQ(FIXErrCode, 0);
  squeeze("Riesenbild aufbauen", "NIL", 0, 0, file("wide_%b002.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  const Image r = readFix(file("wide_renew.fix"));
  ASSERT_EQ(r.X(), X);
  for (int y = 1; y <= 4; ++y)
    for (int x : {1, 131072, 131073, X}) EXPECT_EQ(r.at(x, y), static_cast<float>((x + y) % 251));
}

// ---- targets replace their files only when complete ------------------------------------

class TargetTest : public GiantTest {
 protected:
  void SetUp() override {
    GiantTest::SetUp();
    oldTarget = makeFix("t.fix", 9, 5, 2, "BYTE", [](int x, int y, int b) { return x + y + b; });
    oldBytes = killtest::readAll(oldTarget);
  }
  void TearDown() override {
    // Undoes any write limit, so a failed test cannot leave later writes failing.
    platform::failWritesAfter(-1);
    GiantTest::TearDown();
  }
  std::string oldTarget, oldBytes;
};

// Two sources made with targetRamp are identical, which gives the link command two matching
// inputs.
float targetRamp(int x, int y, int b) { return static_cast<float>(x * 3 + y * 7 + b * 100) * 0.25f; }

TEST_F(TargetTest, AnAbortLeavesTheOldTargetByteForByteAndNoTemporary) {
  const std::string s = makeFix("s.fix", 120, 120, 1, "SINGLE", targetRamp);
  const std::string s2 = makeFix("s2.fix", 120, 120, 1, "SINGLE", targetRamp);
  ImageMatrix store;
  const struct {
    const char* name;
    std::function<void()> run;
  } commands[] = {
      {"enlarge", [&] { SUBTilEnlarge(s, oldTarget, 2); }},
      {"convert",
       [&] {
         double a = 0, Q = 0, c = 0;
         std::string type = "BYTE";
         SUBTilConvert(s, oldTarget, a, Q, c, type);
       }},
      {"resize", [&] { SUBTilResize(s, oldTarget, 3, 3, 3, 3); }},
      {"border",
       [&] {
         int32_t w = 4, mode = 1;
         double value = 0;
         SUBTilAddBorder(s, oldTarget, w, mode, value);
       }},
      {"link", [&] { SUBTilLink(s, s2, oldTarget, "Add"); }},
      {"reduce", [&] { SUBTilReduce(store, 0, s, oldTarget, 2, 0, false); }},
  };
  for (const auto& c : commands) {
    // The abort is set on the first row poll, so each command stops inside its write with 90.
    h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // the first row poll, inside the write
    c.run();
    EXPECT_EQ(FIXErrCode, 90) << c.name;
    EXPECT_EQ(killtest::readAll(oldTarget), oldBytes) << c.name;
    EXPECT_TRUE(temporaries().empty()) << c.name;
    // Without the abort the same command replaces the file.
    c.run();
    EXPECT_EQ(FIXErrCode, 0) << c.name;
    EXPECT_NE(killtest::readAll(oldTarget), oldBytes) << c.name;
    EXPECT_TRUE(temporaries().empty()) << c.name;
    // Puts the old bytes back, so the next command again starts from the same target.
    killtest::writeAll(oldTarget, oldBytes);
  }
}

TEST_F(TargetTest, AFullDiskLeavesTheOldTargetWholeAndNoTemporary) {
  // Enlarging by 2 makes 2 * (200 - 1) + 1 = 399 columns and rows. The limit allows the 512-byte
  // header plus 200 rows of 399 * 4 bytes.
  const std::string s = makeFix("s.fix", 200, 200, 1, "SINGLE", targetRamp);
  // Half of the 399 x 399 SINGLE rows fit.
  platform::failWritesAfter(512 + 200 * 399 * 4);
  SUBTilEnlarge(s, oldTarget, 2);
  platform::failWritesAfter(-1);
  EXPECT_EQ(FIXErrCode, 86);
  // The dispatcher turns the failed write into code 86 with fault number 8059.
  EXPECT_EQ(FIXErrNumber, 8059);
  EXPECT_EQ(killtest::readAll(oldTarget), oldBytes);
  EXPECT_TRUE(temporaries().empty());
  // In the test generation the library's code stays.
  GLBTestGeneration = -1;
  platform::failWritesAfter(512 + 200 * 399 * 4);
  SUBTilEnlarge(s, oldTarget, 2);
  platform::failWritesAfter(-1);
  EXPECT_EQ(FIXErrCode, 59);
  EXPECT_EQ(FIXErrNumber, platform::kFaultDiskFull);
  EXPECT_EQ(killtest::readAll(oldTarget), oldBytes);
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(TargetTest, AKillInsideTheWriteLeavesTheOldOrTheNewFileWhole) {
  // 500 x 500 enlarged threefold: a 1498 x 1498 SINGLE target of 9 MB.
  const std::string s = makeFix("s.fix", 500, 500, 1, "SINGLE", targetRamp);
  // The seed is printed with any failure so the kill points can be repeated.
  const unsigned seed = std::random_device{}();
  // Kills the enlargement at 20 points inside its write and checks after each kill whether the
  // target is the old file, the new file or torn.
  const killtest::Outcome o = killtest::killDuringWrite(
      oldTarget,
      [&] {
        SUBTilEnlarge(s, oldTarget, 3);
        return FIXErrCode == 0;
      },
      20, seed);
  std::printf("giant enlargement: %d kills (%d old, %d new, %d torn), %d finished first, write %.3f s, all %.2f s\n",
              o.kills, o.oldWhole, o.newWhole, o.torn, o.finished, o.writeSeconds, o.seconds);
  EXPECT_GE(o.kills, 20) << "seed " << seed;
  // No kill may leave a target that is neither the old file nor the new one.
  EXPECT_EQ(o.torn, 0) << "seed " << seed;
  // The next write sweeps the temporaries of the killed processes.
  SUBTilEnlarge(s, oldTarget, 3);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(readFix(oldTarget).X(), 1498);
}

}  // namespace
