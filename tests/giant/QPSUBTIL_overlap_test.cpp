// Giant images: overlapping tiles and building their cores back, through the
// dispatcher keys, judged by the files read back, numpy.pad and gdal_translate.
#include <cmath>
#include <filesystem>
#include <string>

#include "core/QMSQUEEZ.h"
#include "giant_numpy.h"
#include "giant_test_util.h"
#include "tests/judge.h"

namespace {

class OverlapTest : public GiantTest {
 protected:
  // Drives the overlapping tiling through the dispatcher key: the four integers go in as tile
  // counts X and Y, overlap and margin mode, the source is the first string, and the type is "NIL"
  // with both reals zero.
  void tile(const std::string& s, int32_t nx, int32_t ny, int32_t ov, int32_t mode) {
    std::string name = "Riesenbild kac/Over", t = "NIL", a = s, b;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, nx, ny, ov, mode, r1, r2, a, b);
  }
  // Drives the building of cores through its key: the integers are overlap, extra seam pixels t
  // and start column and zone, and the first string names the tile the building starts from.
  void build(const std::string& s, int32_t ov, int32_t t, int32_t sx, int32_t sy) {
    std::string name = "Riesenbild auf/Over", type = "NIL", a = s, b;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, ov, t, sx, sy, r1, r2, a, b);
  }
};

// Smooth in x and linear in y, with 7 added per band, so that every band and every position reads
// differently in SINGLE files.
float wave(int x, int y, int b) { return static_cast<float>(std::sin(x * 0.05) * 100 + y * 0.5 + b * 7); }

TEST_F(OverlapTest, ThreeHundredByTwoFiftyIntoThreeByTwo) {
  const std::string s = makeFix("o.fix", 300, 250, 1, "SINGLE", wave);
  // With 3 x 2 tiles and overlap 5, each core is 300 / 3 = 100 by 250 / 2 = 125 pixels, and the
  // tile adds 5 on each side: 110 x 135.
  tile(s, 3, 2, 5, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild mit Überlappung kacheln: Fertig.");
  // After the run, the clear value must be -9999 and stores 28 to 31 must be free again.
  EXPECT_EQ(FIXClearValue, -9999.0f);
  EXPECT_EQ(hf.text1.text(), "");
  for (int s2 = 28; s2 <= 31; ++s2) EXPECT_EQ(RMOccupied[s2], 0);
  const Image src = readFix(s);
  const Image t = readFix(file("o_%b001.fix"));  // southern zone, western column
  ASSERT_EQ(t.X(), 110);
  ASSERT_EQ(t.Y(), 135);
  // The low word of AuxPar1 keeps the overlap of 5, which the building reads back.
  EXPECT_EQ(t.h.AuxPar1.lo, 5);
  // Tile pixel (a, b) is source pixel (a - 5, b - 5); column -4 continues column 1.
  EXPECT_EQ(t.at(6, 6), src.at(1, 1));
  // The far corner is shifted by the overlap: 110 - 5 = 105 and 135 - 5 = 130.
  EXPECT_EQ(t.at(110, 135), src.at(105, 130));
  EXPECT_EQ(t.at(1, 10), src.at(1, 5));
  // The tile's western edge lies 5 pixels of 25000 header units west of the source.
  EXPECT_EQ(t.h.GeoSWPX, src.h.GeoSWPX - 5 * 25000);
  // The tile's top row 135 is source row 130, which lies 129 pixel steps above the source's
  // southern row.
  EXPECT_EQ(t.h.GeoNEPY, src.h.GeoSWPY + 129 * 25000);
  EXPECT_TRUE(std::filesystem::exists(file("o_%a003.fix")));

  // The full set with t = 0 gives back the source in 1..X x 1..Y.
  build(file("o_%b003.fix"), 0, 0, 0, 0);
  // With overlap 0 and t = 0, the building reads the overlap from the tile header and drops it, so
  // the result has the source's size and south-west corner.
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild mit Überlappung aufbauen: Fertig.");
  const Image r = readFix(file("o_renew.fix"));
  ASSERT_EQ(r.X(), 300);
  ASSERT_EQ(r.Y(), 250);
  EXPECT_EQ(r.h.GeoSWPX, src.h.GeoSWPX);
  EXPECT_EQ(r.h.GeoSWPY, src.h.GeoSWPY);
  // The rebuilt image carries no overlap any more.
  EXPECT_EQ(r.h.AuxPar1.lo, 0);
  // Sampling every 7th row and every 3rd column is enough to catch a shifted core.
  for (int y = 1; y <= 250; y += 7)
    for (int x = 1; x <= 300; x += 3) ASSERT_EQ(r.at(x, y), src.at(x, y)) << x << "," << y;

  // Start 2/1: columns 2..3 of both zones under "_renew002001".
  build(file("o_%b003.fix"), 0, 0, 2, 1);
  ASSERT_EQ(FIXErrCode, 0);
  const Image p = readFix(file("o_renew002001.fix"));
  EXPECT_EQ(p.X(), 200);
  EXPECT_EQ(p.Y(), 250);
  // Column 2 begins at source column 101, so the partial image is two cores of 100 columns wide
  // and keeps all 250 rows.
  EXPECT_EQ(p.at(1, 1), src.at(101, 1));
}

TEST_F(OverlapTest, SplitPixelsAndOverlapRules) {
  const std::string s = makeFix("q.fix", 200, 200, 1, "SINGLE", [](int x, int y, int) { return x + 1000 * y; });
  // With 2 x 2 tiles of 200 x 200 and overlap 3, each core is 100 pixels and each tile is 106.
  tile(s, 2, 2, 3, 2);
  ASSERT_EQ(FIXErrCode, 0);
  const Image src = readFix(s);
  // t = 2: the 2 columns and rows just west and south of the eastern and northern cores.
  build(file("q_%b002.fix"), 0, 2, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  const Image r = readFix(file("q_renew.fix"));
  // Each axis has one seam, and t = 2 adds two pixels there: 200 + 2 = 202. Columns 101 and 102
  // are source columns 99 and 100, taken from the eastern tile's overlap.
  ASSERT_EQ(r.X(), 202);
  ASSERT_EQ(r.Y(), 202);
  EXPECT_EQ(r.at(101, 1), src.at(99, 1));
  EXPECT_EQ(r.at(102, 1), src.at(100, 1));
  EXPECT_EQ(r.at(103, 1), src.at(101, 1));
  EXPECT_EQ(r.at(1, 101), src.at(1, 99));
  EXPECT_EQ(r.at(202, 202), src.at(200, 200));
  // t > ov: the split pixels beyond a tile read as empty, in rows as in columns.
  build(file("q_%b002.fix"), 0, 5, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  const Image e = readFix(file("q_renew.fix"));
  // With t = 5, the five columns west of the eastern core would be source 96 to 100, but the tile
  // holds only 98 to 100. Target columns 101 and 102 (source 96 and 97) therefore read -9999, and
  // column 103 is source 98.
  ASSERT_EQ(e.X(), 205);
  EXPECT_EQ(e.at(101, 1), -9999.0f);
  EXPECT_EQ(e.at(102, 1), -9999.0f);
  EXPECT_EQ(e.at(103, 1), src.at(98, 1));
  EXPECT_EQ(e.at(1, 101), -9999.0f);
  EXPECT_EQ(e.at(1, 103), src.at(1, 98));

  // Overlap given: negative -> 0 with its text; above 64 -> 139.
  build(file("q_%b002.fix"), -3, 0, 0, 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(said("Riesenbild überlappt aufbauen: Negative Überlappungspixelanzahl auf 0 gesetzt - keine Überlappung"));
  // With overlap forced to 0, the tiles are laid whole: 2 x 106 = 212 columns.
  EXPECT_EQ(readFix(file("q_renew.fix")).X(), 212);
  build(file("q_%b002.fix"), 65, 0, 0, 0);
  EXPECT_EQ(FIXErrCode, 139);
}

TEST_F(OverlapTest, ParameterAndNameErrors) {
  const std::string s = makeFix("x.fix", 300, 200, 1, "BYTE", [](int x, int, int) { return x % 200; });
  // Tile counts of 0 or 31 in either axis fail with 71 before any text is written.
  for (auto [nx, ny] : {std::pair{0, 1}, std::pair{31, 1}, std::pair{1, 0}, std::pair{1, 31}}) {
    hf.text2.log.clear();
    int32_t ov = 3;
    SUBTilTileOverlap(s, nx, ny, ov, 0);
    EXPECT_EQ(FIXErrCode, 71);
    EXPECT_TRUE(hf.text2.log.empty());
  }
  int32_t ov = -3;
  // The overlap is taken by reference and written back as 1; this run still ends with 140 and
  // writes no tile.
  SUBTilTileOverlap(s, 4, 1, ov, 0);  // 75 columns per tile
  EXPECT_EQ(FIXErrCode, 140);
  EXPECT_EQ(ov, 1);
  EXPECT_TRUE(said("Riesenbild überlappend kacheln: Überlappungspixelanzahl < 1 ... auf 1 gesetzt."));
  EXPECT_FALSE(std::filesystem::exists(file("x_%a001.fix")));
  ov = 65;
  // 65 is lowered to 64 and the tiling then runs with code 0.
  SUBTilTileOverlap(s, 3, 2, ov, 0);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(ov, 64);
  EXPECT_TRUE(said("Riesenbild überlappend kacheln: Überlappungspixelanzahl > 64 ... auf 64 gesetzt."));

  // After the underscore, a letter gives the zone count Y and three digits give the column count
  // X; the messages show which of the two each bad name fails on.
  const struct { std::string name; const char* text; } names[] = {
      {file("nounderscore.fix"), "Riesenbild aufbauen: Kein »_« im Kacheldateinamen gefunden"},
      {file("x_%a031.fix"), "Riesenbild aufbauen: Kachelanzahl X unzulässig"},
      {file("x_%a000.fix"), "Riesenbild aufbauen: Kachelanzahl X unzulässig"},
      {file("x_ad003.fix"), "Riesenbild aufbauen: Kachelanzahl Y unzulässig"},
      {file("x_%%003.fix"), "Riesenbild aufbauen: Kachelanzahl Y unzulässig"}};
  for (const auto& n : names) {
    SUBTilBuildOverlap(n.name, 0, 0, 0, 0);
    EXPECT_EQ(FIXErrCode, 71) << n.name;
    EXPECT_EQ(status(), n.text);
  }
  // A missing start tile: the fixed fault 8071.
  SUBTilBuildOverlap(file("y_%b002.fix"), 0, 0, 0, 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 8071);
}

// Margins as numpy.pad in modes constant (0 and -9999), edge, reflect and odd
// reflect; interior tiles as gdal_translate -srcwin windows.
TEST_F(OverlapTest, MarginsMatchNumpyPadAndTilesMatchGdalTranslate) {
  // The test is skipped unless python3 can import numpy and osgeo.gdal.
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  // 301 x 320 does not divide by 3, so the cores are 101 x 107 (H and F in the script) and each
  // tile is 14 larger with overlap 7.
  makeFix("m.fix", 301, 320, 2, "SINGLE", wave);
  for (int mode = 0; mode <= 4; ++mode) {
    // One folder per mode keeps the five tile sets under the same names apart.
    std::filesystem::create_directories(dir / std::to_string(mode));
    std::filesystem::copy_file(file("m.fix"), dir / std::to_string(mode) / "m.fix");
    tile((dir / std::to_string(mode) / "m.fix").string(), 3, 3, 7, mode);
    ASSERT_EQ(FIXErrCode, 0) << mode;
  }
  // Padding by 100 covers every margin the overlap needs. The rows are flipped so that row 0 is
  // the south. Tile zone j counted from the south has letter chr(96 + 4 - j), so j = 1 reads 'c'.
  // The window for the middle tile starts at x = 101 - 7 = 94 and y = 320 - (214 + 7) = 99,
  // counted from the north.
  const std::string py =
      "S = load(d + '/m.fix', 301, 320, 2).astype(np.float64)\n"
      "H, F, ov = 101, 107, 7\n"
      "pads = [lambda a: np.pad(a, 100, 'constant'), lambda a: np.pad(a, 100, 'constant', constant_values=-9999),\n"
      "        lambda a: np.pad(a, 100, 'edge'), lambda a: np.pad(a, 100, 'reflect'),\n"
      "        lambda a: np.pad(a, 100, 'reflect', reflect_type='odd')]\n"
      "src = ('<VRTDataset rasterXSize=\"301\" rasterYSize=\"320\"><VRTRasterBand dataType=\"Float32\" band=\"1\" '\n"
      "       'subClass=\"VRTRawRasterBand\"><SourceFilename relativetoVRT=\"0\">%s</SourceFilename>'\n"
      "       '<ImageOffset>%d</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>%d</LineOffset>'\n"
      "       '</VRTRasterBand></VRTDataset>') % (escape(d + '/m.fix'), 512 + 319 * 1216, -1216)\n"
      "for mode in range(5):\n"
      "  for b in range(2):\n"
      "    P = pads[mode](S[b][::-1])\n"  // south first, padded
      "    for j in range(1, 4):\n"
      "      for c in range(1, 4):\n"
      "        T = load('%s/%d/m_%%%s%03d.fix' % (d, mode, chr(96 + 4 - j), c), H + 14, F + 14, 2)[b][::-1]\n"
      "        r0 = (j - 1) * F - ov + 100; c0 = (c - 1) * H - ov + 100\n"
      "        W = P[r0:r0 + F + 14, c0:c0 + H + 14]\n"
      "        check('mode %d band %d tile %d/%d' % (mode, b, c, j), np.allclose(W, T, rtol=0, atol=2e-3))\n"
      "# The middle tile lies inside the image: gdal_translate -srcwin gives it exactly.\n"
      "w = gdal.Translate('', src, format='MEM', srcWin=[H - ov, 320 - (2 * F + ov), H + 14, F + 14]).ReadAsArray()\n"
      "check('srcwin', np.array_equal(w, load(d + '/2/m_%b002.fix', H + 14, F + 14, 2)[0]))\n";
  writeFile("o.py", giantNumpyPrelude() + py + giantNumpyEnd());
  // The expected output lists no failed check.
  EXPECT_EQ(run({"python3", file("o.py"), dir.string()}), "bad []\n");
}

}  // namespace
