// Georeference reset, empty operand store, empty file and the matrix-size
// change, through the dispatcher's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_reset.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "tests/judge.h"

namespace {

FIXHeader resetHeader(int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney) {
  FIXHeader h;
  FIXHdrInit(h, X, Y, B, 8, "SINGLE");
  h.GeoSWPX = std::llround(swx * 10000);
  h.GeoSWPY = std::llround(swy * 10000);
  h.GeoNEPX = std::llround(nex * 10000);
  h.GeoNEPY = std::llround(ney * 10000);
  return h;
}

// The value of source pixel (x, y) of band b.
float resetTone(int64_t x, int64_t y, int64_t b) { return static_cast<float>(x + 1000 * y + 100000 * b); }

// Each test gets the headless status sink hf, bound geometry commands, reset globals and empty
// operand stores, so no test depends on the order in which the others ran.
class GeoUtility : public ::testing::Test {
 protected:
  // ResizeAgreesWithGdalTranslate calls SetUp again for each of its cases so that every cut starts
  // from empty stores.
  void SetUp() override {
    HFInstall(&hf);
    geometryBindCommands();
    GLBTestGeneration = -1;
    GLBProcessFlag = 0;
    GLBNoUndoCount = 0;
    GLBPixelsChanged = GLBHeaderChanged = 0;
    // -9999 is the fill the tests expect in every result pixel whose source position lies outside
    // the source image, as in expectCut and the GeoDeleteSOP checks.
    FIXClearValue = -9999.0f;
    FIXErrCode = 0;
    // Each store is shrunk, marked free with 0, given a blank header and an empty file name, so no
    // pixels or georeference carry over from one test into the next.
    for (size_t k = 0; k < RMStoreCount; ++k) {
      RMMat[k].shrink();
      RMOccupied[k] = 0;
      RMHeader[k] = FIXHeader{};
      RMFileName[k].clear();
    }
  }
  // Puts the globals back to 0, unbinds the commands and deletes the file that
  // DeleteFileWritesZerosAndReplacesAnOldFile creates; std::remove just fails when that file is
  // absent.
  void TearDown() override {
    CMDUnbindAll();
    HFInstall(nullptr);
    FIXClearValue = 0.0f;
    GLBTestGeneration = 0;
    std::remove("georef_empty.fix");
  }
  // Loads store 0, the accumulator, with an X×Y×B source whose pixel (x, y, b) holds resetTone, so
  // every value is unique and a shifted pixel shows at once; -1 in RMOccupied is the same mark the
  // commands set on a store holding an image.
  void accumulator(int32_t X, int32_t Y, uint8_t B, double swx, double swy, double nex, double ney) {
    RMHeader[0] = resetHeader(X, Y, B, swx, swy, nex, ney);
    RMOccupied[0] = -1;
    RMFileName[0] = "quelle.fix";
    RMMat[0].redimImage(X, Y, B);
    for (int64_t b = 1; b <= B; ++b)
      for (int64_t y = 1; y <= Y; ++y)
        for (int64_t x = 1; x <= X; ++x) RMMat[0].at(x, y, b) = resetTone(x, y, b);
  }
  // Hands the dispatcher the command name, its type key, four integers, two reals and one string,
  // always with an empty second string.
  void squeeze(std::string name, std::string type, int32_t i1 = 0, int32_t i2 = 0, int32_t i3 = 0, int32_t i4 = 0,
               double r1 = 0, double r2 = 0, std::string s1 = {}) {
    std::string s2;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  }
  // Every pixel of the accumulator against the source at (x0 + i - 1, y0 + j - 1).
  void expectCut(int64_t X, int64_t Y, int64_t x0, int64_t y0, int64_t W, int64_t H) {
    // Sizes are asserted first so the pixel loop never reads past a smaller result.
    ASSERT_EQ(RMHeader[0].ImgXXXX.lo, W);
    ASSERT_EQ(RMHeader[0].ImgYYYY.lo, H);
    for (int64_t j = 1; j <= H; ++j)
      for (int64_t i = 1; i <= W; ++i) {
        const int64_t sx = x0 + i - 1, sy = y0 + j - 1;
        // Example: in the (B1) case with first pixel -9 and size 220×170, result pixel (1, 1) maps
        // to source (-9, -9) and must hold -9999, while result pixel (11, 11) maps to source (1,
        // 1) and must hold resetTone(1, 1, 1).
        const float want = sx >= 1 && sx <= X && sy >= 1 && sy <= Y ? resetTone(sx, sy, 1) : -9999.0f;
        ASSERT_EQ(RMMat[0].at(i, j, 1), want) << i << "," << j;
      }
  }
  // The current text of hf's status line; hf.text2.log keeps every earlier message too.
  std::string status() const { return hf.text2.text(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

// Georeset must make geo coordinates equal pixel coordinates and set unit E and scales of 1:1,
// while GeoType, GeoMUni and every pixel stay as they were.
TEST_F(GeoUtility, GeoresetKeepsTypeUnitAndPixels) {
  accumulator(640, 480, 1, 3000, 5000, 3639, 5479);
  RMHeader[0].GeoType = "UTM";
  RMHeader[0].GeoMUni = "M";
  RMHeader[0].GeoNUni = "KM";
  RMHeader[0].GeoScaX = RMHeader[0].GeoScaY = 250000000;
  // A copy, because g below refers to the very header the command rewrites.
  const FIXHeader before = RMHeader[0];
  squeeze("Georeset", "HD0");
  const FIXHeader& g = RMHeader[0];
  // In the header's 1/10000 units 10000 is 1.0 and 6400000 is 640.0, so the SW corner becomes
  // pixel (1, 1) and the NE corner pixel (640, 480).
  EXPECT_EQ(g.GeoSWPX, 10000);
  EXPECT_EQ(g.GeoSWPY, 10000);
  EXPECT_EQ(g.GeoNEPX, 6400000);
  EXPECT_EQ(g.GeoNEPY, 4800000);
  // GeoNUni is compared as its 8-character blank-padded field.
  EXPECT_EQ(g.GeoNUni.str(), "E       ");
  // Both scales drop from 250000000 to 10000, the value the log message reports as 1:1.
  EXPECT_EQ(g.GeoScaX, 10000);
  EXPECT_EQ(g.GeoScaY, 10000);
  EXPECT_EQ(g.GeoType, before.GeoType);
  EXPECT_EQ(g.GeoMUni, before.GeoMUni);
  // One interior pixel and the far corner show that the pixel matrix is left alone.
  EXPECT_EQ(RMMat[0].at(17, 23, 1), resetTone(17, 23, 1));
  EXPECT_EQ(RMMat[0].at(640, 480, 1), resetTone(640, 480, 1));
  // The message is searched for anywhere in the log rather than in the final status line.
  EXPECT_TRUE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                        "Geokoordinaten auf Bildkoordinaten gesetzt, Standardpixel E=0.1 mm und Maßstäbe 1:1 "
                        "eingestellt.") != hf.text2.log.end());
}

// GeoDeleteSOP with X, Y and B creates an empty byte image in store 8; the table shows how B sets
// the bands and colour mode: 0 gives one MONO band, 2 XY, 3 RGB, 4 CMYK and 7 a MONO image of
// seven bands.
TEST_F(GeoUtility, DeleteSopMakesAnEmptyByteImage) {
  struct Case {
    int32_t X, Y, B;
    int64_t bands;
    const char* mode;
  } cases[] = {{300, 200, 2, 2, "XY      "}, {30, 20, 0, 1, "MONO    "}, {30, 20, 3, 3, "RGB     "},
               {30, 20, 4, 4, "CMYK    "},    {30, 20, 7, 7, "MONO    "}};
  for (const Case& c : cases) {
    // Failures are labelled with B, which tells the cases apart.
    SCOPED_TRACE(c.B);
    squeeze("GeoDeleteSOP", "NIL", c.X, c.Y, c.B, 1);
    const FIXHeader& g = RMHeader[8];
    EXPECT_EQ(g.ImgXXXX.lo, c.X);
    EXPECT_EQ(g.ImgYYYY.lo, c.Y);
    EXPECT_EQ(g.ImgNofB.lo, c.bands);
    EXPECT_EQ(g.ImgDTyp.key3(), "BYT");
    EXPECT_EQ(g.RadMode.str(), c.mode);
    EXPECT_EQ(RMFileName[8], "<Leeres Bild>");
    EXPECT_EQ(RMOccupied[8], -1);
    // Asserted so that the band loop below stays inside the matrix.
    ASSERT_EQ(RMMat[8].bhi(), c.bands);
    for (int64_t b = 1; b <= c.bands; ++b) {
      EXPECT_EQ(RMMat[8].at(1, 1, b), -9999.0f);
      EXPECT_EQ(RMMat[8].at(c.X, c.Y, b), -9999.0f);
      // (-15, -15) lies in the border around pixel (1, 1); the next test's xhi of 30 + 16 shows a
      // 16-pixel margin, and that margin holds FIXClearValue rather than the image fill.
      EXPECT_EQ(RMMat[8].at(-15, -15, b), FIXClearValue);
    }
    EXPECT_EQ(status(), "Bildspeicher RM08: neu initialisiert: Fertig.");
  }
}

// 33 bands exceed the 32-channel limit, giving code 66 with store 8 still free; a valid 30×20
// image is then made so that the oversize request after it has something to preserve.
TEST_F(GeoUtility, DeleteSopRefusesMoreThan32ChannelsAndImagesBeyondMemory) {
  squeeze("GeoDeleteSOP", "NIL", 30, 20, 33, 1);
  EXPECT_EQ(RMOccupied[8], 0);
  EXPECT_NE(status().find("Fehler mit Code 66"), std::string::npos) << status();
  squeeze("GeoDeleteSOP", "NIL", 30, 20, 1, 1);
  const FIXHeader small = RMHeader[8];
  // 262144 × 262144 × 32 is about 2.2e12 pixels; the command must refuse it before touching store
  // 8, so header and matrix stay those of the 30×20 image.
  squeeze("GeoDeleteSOP", "NIL", 262144, 262144, 32, 1);
  EXPECT_NE(status().find("Fehler mit Code"), std::string::npos) << status();
  EXPECT_EQ(RMHeader[8], small);
  // xhi 46 is the 30-pixel width plus the 16-pixel margin, so the matrix was not resized either.
  EXPECT_EQ(RMMat[8].xhi(), 30 + 16);
}

// A 5000-byte file of 'x' is planted first: if any of its old bytes survived, the zero check at
// the end would find an 'x'.
TEST_F(GeoUtility, DeleteFileWritesZerosAndReplacesAnOldFile) {
  {
    std::ofstream f("georef_empty.fix", std::ios::binary);
    f << std::string(5000, 'x');
  }
  squeeze("GeoDeleteFile", "NIL", 40, 30, 3, 1, 0, 0, "georef_empty.fix");
  EXPECT_EQ(status(), "Großbilddatei georef_empty.fix neu erzeugt: Fertig.");
  FIXHeader g;
  FIXHdrRead(g, "georef_empty.fix");
  // Asserted before the fields, which mean nothing if the header could not be read.
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(g.ImgXXXX.lo, 40);
  EXPECT_EQ(g.ImgYYYY.lo, 30);
  EXPECT_EQ(g.ImgNofB.lo, 3);
  // The file carries the key BIN, where GeoDeleteSOP's in-store image carries BYT.
  EXPECT_EQ(g.ImgDTyp.key3(), "BIN");
  EXPECT_EQ(g.RadMode.str(), "RGB     ");
  std::ifstream f("georef_empty.fix", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 512u);
  // find_first_not_of('\0', 512) returns npos only if every byte from offset 512 to the end is
  // zero; the first 512 bytes are left to the header.
  EXPECT_EQ(bytes.find_first_not_of('\0', 512), std::string::npos);
}

// A path inside a missing directory makes the write fail; the command must show a box and log the
// error together with its code.
TEST_F(GeoUtility, DeleteFileOnAnUnwritablePathReports) {
  // Queues an OK answer for the error box so the headless run can inspect it afterwards.
  h->answerBox("", platform::kIdOK, 3);
  squeeze("GeoDeleteFile", "NIL", 40, 30, 1, 1, 0, 0, "/nonexistent-dir/x/georef.fix");
  EXPECT_FALSE(h->boxes().empty());
  bool said = false;
  for (const std::string& t : hf.text2.log)
    said |= t.rfind("Beim Bildlöschen ist ein Fehler aufgetreten. Fehlercode: ", 0) == 0;
  EXPECT_TRUE(said);
}

// (B1) takes size i1×i2 and first pixel (i3, i4); (B2) corners (i1, i2) and (i3, i4), giving 2×2
// at the first corner when the pair is degenerate or reversed; (B3) size i1×i2 shifted by (i3,
// i4); (B4) moves the lower-left edges by (i1, i2) and the upper-right edges by (i3, i4), so -5,
// -5, 5, 5 gives first pixel -4 and width 200 + 5 + 5 = 210.
TEST_F(GeoUtility, ResizeByPixelRectangles) {
  struct Case {
    const char* key;
    int32_t i1, i2, i3, i4;
    int64_t x0, y0, W, H;
  } cases[] = {
      {"(B1)", 200, 150, 1, 1, 1, 1, 200, 150},    {"(B1)", 220, 170, -9, -9, -9, -9, 220, 170},
      {"(B2)", 5, 7, 5, 7, 5, 7, 2, 2},            {"(B2)", 50, 40, 10, 10, 50, 40, 2, 2},
      {"(B3)", 100, 80, 10, -5, 11, -4, 100, 80},  {"(B4)", -5, -5, 5, 5, -4, -4, 210, 160},
      {"(B4)", 5, 5, -5, -5, 6, 6, 190, 140},      {"(b3)", 100, 80, 10, -5, 0, 0, 2, 2},
      {"(B1)", 10, 10, 100000, 5, 100000, 5, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.i1));
    accumulator(200, 150, 1, 100, 200, 299, 349);  // pixel size 1
    RMHeader[0].GeoSWPX = 1000000;                  // 100, pixel size 0.5 in x
    // 995000 is 199 steps of 5000, so the 200 columns run from 100.0 to 199.5 with an x pixel size
    // of 0.5 (5000 units), while y keeps pixel size 1 (10000 units).
    RMHeader[0].GeoNEPX = 1000000 + 995000;
    squeeze("Bildmatrixgröße ändern", "GEO", c.i1, c.i2, c.i3, c.i4, 0, 0, c.key);
    expectCut(200, 150, c.x0, c.y0, c.W, c.H);
    // Worked for (B3): x0 = 11 gives SWPX 1000000 + 10 × 5000 = 1050000, i.e. 105.0; y0 = -4 gives
    // SWPY 2000000 - 5 × 10000 = 1950000; W = 100 gives NEPX 1050000 + 99 × 5000 = 1545000.
    EXPECT_EQ(RMHeader[0].GeoSWPX, 1000000 + (c.x0 - 1) * 5000);
    EXPECT_EQ(RMHeader[0].GeoSWPY, 2000000 + (c.y0 - 1) * 10000);
    EXPECT_EQ(RMHeader[0].GeoNEPX, RMHeader[0].GeoSWPX + (c.W - 1) * 5000);
    EXPECT_EQ(RMHeader[0].GeoNEPY, RMHeader[0].GeoSWPY + (c.H - 1) * 10000);
  }
}

// The G modes read (r1, r2) and (CMDExtraPar1, CMDExtraPar2): (G1) an extent r from corner e, (G2)
// the corners r and e, (G3) an extent and offset from the source's SW corner, (G4) edge moves at
// SW and NE in geo units. Rising (G1) 20, 40 from (120, 240): first pixel (120 - 100) / 2 + 1 = 11
// and width 20 / 2 + 1 = 11.
TEST_F(GeoUtility, ResizeByGeoCoordinatesRisingAndFalling) {
  // Rising: SW (100, 200), pixel 2 x 4. Falling: SW (500, 900), pixel -2 x -4.
  struct Case {
    bool falling;
    const char* key;
    double r1, r2, e1, e2;
    int64_t x0, y0, W, H;
  } cases[] = {
      {false, "(G1)", 98, 196, 100, 200, 1, 1, 50, 50},      // the menu's defaults: the source again
      {false, "(G1)", 20, 40, 120, 240, 11, 11, 11, 11},
      {false, "(G2)", 120, 240, 140, 280, 11, 11, 11, 11},
      {false, "(G3)", 20, 40, 20, 40, 11, 11, 11, 11},
      {false, "(G4)", -4, -8, 4, 8, -1, -1, 54, 54},
      {true, "(G1)", 98, 196, 500, 900, 1, 1, 50, 50},
      {true, "(G2)", 480, 860, 460, 820, 11, 11, 11, 11},
      {true, "(G4)", 4, 8, -4, -8, -1, -1, 54, 54},
      {false, "(G2)", 1e17, 1e17, 1e17 + 10, 1e17 + 10, 0, 0, 2, 2},  // far outside: all empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.falling ? " falling" : " rising"));
    // Falling corners give pixel sizes (402 - 500) / 49 = -2 and (704 - 900) / 49 = -4, so the
    // signs of the (G4) edge moves flip compared with the rising case.
    if (c.falling)
      accumulator(50, 50, 1, 500, 900, 402, 704);
    else
      accumulator(50, 50, 1, 100, 200, 198, 396);
    // The second coordinate pair of the G modes travels through these globals, not through
    // Squeeze's arguments.
    CMDExtraPar1 = c.e1;
    CMDExtraPar2 = c.e2;
    squeeze("Bildmatrixgröße ändern", "GEO", 0, 0, 0, 0, c.r1, c.r2, c.key);
    // Only the far-outside row has x0 0 and W 2; it checks just that a 2-pixel-wide result of fill
    // pixels comes out, not where it lies.
    if (c.x0 == 0 && c.W == 2) {
      ASSERT_EQ(RMHeader[0].ImgXXXX.lo, 2);
      EXPECT_EQ(RMMat[0].at(1, 1, 1), -9999.0f);
      EXPECT_EQ(RMMat[0].at(2, 2, 1), -9999.0f);
      continue;
    }
    expectCut(50, 50, c.x0, c.y0, c.W, c.H);
  }
}

// 262145 is one past 262144, so (B1) is refused with code 74 and the width stays 20.
TEST_F(GeoUtility, ResizeRefusesSidesBeyondTheLimit) {
  accumulator(20, 10, 1, 1, 1, 20, 10);
  squeeze("Bildmatrixgröße ändern", "GEO", 262145, 10, 1, 1, 0, 0, "(B1)");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 20);
  EXPECT_NE(status().find("Fehler mit Code 74"), std::string::npos) << status();
  // 64-bit widths: a span that would wrap in 32 bits.
  const GEOResizeRect r = SUBGeoResizeRect(RMHeader[0], -2000000000, 1, 2000000000, 5, 0, 0, 0, 0, "(B2)");
  EXPECT_EQ(r.x1 - r.x0 + 1, 4000000001LL);
  // The dispatcher must still refuse that span and keep the width at 20.
  squeeze("Bildmatrixgröße ändern", "GEO", -2000000000, 1, 2000000000, 5, 0, 0, "(B2)");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 20);
}

}  // namespace

namespace {

// Band 1 of a store, top row first, as GDAL lays out a raster.
void writeTopFirst(const std::string& name, int32_t store) {
  // Only band 1 of the image area is written, X×Y raw floats in native byte order without the
  // margin.
  const ImageMatrix& m = RMMat[static_cast<size_t>(store)];
  const FIXHeader& h = RMHeader[static_cast<size_t>(store)];
  const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  // Store row y = 1 is the southern one (the SW corner is pixel (1, 1)), so counting y down from Y
  // gives GDAL's north-up row order.
  for (int64_t y = Y; y >= 1; --y)
    for (int64_t x = 1; x <= X; ++x) {
      const float v = m.at(x, y, 1);
      f.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

// The same image as a GeoTIFF with nodata -9999, cut by gdal_translate:
// B modes by -srcwin from the mode's first pixel, G modes by -projwin at the
// outer pixel edges of our result. Pixels and corners must agree.
TEST_F(GeoUtility, ResizeAgreesWithGdalTranslate) {
  // Declares the Python modules the judge must have for this test.
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal"});
  constexpr int32_t X = 40, Y = 30;
  struct Case {
    const char* key;
    int32_t i1, i2, i3, i4;
    double r1, r2, e1, e2;
    int64_t x0, y0;  // B modes: the first pixel by the mode's definition
  } cases[] = {
      {"(B3)", 20, 16, 10, -5, 0, 0, 0, 0, 11, -4},
      {"(B1)", 50, 12, -4, 25, 0, 0, 0, 0, -4, 25},
      {"(B4)", -5, -5, 5, 5, 0, 0, 0, 0, -4, -4},
      {"(B2)", 7, 3, 33, 28, 0, 0, 0, 0, 7, 3},
      {"(G1)", 0, 0, 0, 0, 78, 116, 100, 200, 0, 0},
      {"(G2)", 0, 0, 0, 0, 90, 180, 150, 300, 0, 0},
      {"(G3)", 0, 0, 0, 0, 30, 40, 60, -20, 0, 0},
      {"(G4)", 0, 0, 0, 0, -10, 8, 20, -40, 0, 0},
  };
  // The script builds the source GeoTIFF from georef_src.f32 once, then defines check, which cuts
  // that file with gdal.Translate, demands a pixel array identical to ours and a geotransform
  // within 1e-6, and counts mismatches in bad; each case below appends one check call.
  std::ostringstream p;
  p << "import numpy as np\nfrom osgeo import gdal\n"
       "gdal.UseExceptions()\n"
       "X, Y = " << X << ", " << Y << "\n"
       "src = np.fromfile('georef_src.f32', dtype=np.float32).reshape(Y, X)\n"
       "d = gdal.GetDriverByName('GTiff').Create('georef_src.tif', X, Y, 1, gdal.GDT_Float32)\n"
       "d.SetGeoTransform((100 - 1, 2, 0, 316 + 2, 0, -4))\n"
       "d.GetRasterBand(1).SetNoDataValue(-9999); d.GetRasterBand(1).WriteArray(src); d = None\n"
       "bad = 0\n"
       "def check(k, opts, W, H, gt):\n"
       "    global bad\n"
       "    r = gdal.Translate('georef_cut.tif', 'georef_src.tif', options=opts)\n"
       "    ref = r.GetRasterBand(1).ReadAsArray(); rgt = r.GetGeoTransform(); r = None\n"
       "    ours = np.fromfile('georef_ours%d.f32' % k, dtype=np.float32).reshape(H, W)\n"
       "    if ref.shape != ours.shape or not np.array_equal(ref, ours) or max(abs(a - b) for a, b in zip(rgt, gt)) > 1e-6:\n"
       "        bad += 1; print('MISMATCH', k, ref.shape, ours.shape, rgt, gt)\n";
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SetUp();
    // Corners (100, 200) and (178, 316) on 40×30 pixels give sizes 78 / 39 = 2 and 116 / 29 = 4,
    // matching the script's geotransform (99, 2, 0, 318, 0, -4), whose origin lies half a pixel
    // beyond the centre corners.
    accumulator(X, Y, 1, 100, 200, 178, 316);
    // Rewritten with the same content on every case, since the accumulator is refilled
    // identically.
    writeTopFirst("georef_src.f32", 0);
    CMDExtraPar1 = c.e1;
    CMDExtraPar2 = c.e2;
    squeeze("Bildmatrixgröße ändern", "GEO", c.i1, c.i2, c.i3, c.i4, c.r1, c.r2, c.key);
    ASSERT_EQ(FIXErrCode, 0) << c.key;
    // Saved under the case index k, the name check(k, ...) reads.
    writeTopFirst("georef_ours" + std::to_string(k) + ".f32", 0);
    const FIXHeader& g = RMHeader[0];
    const int64_t W = g.ImgXXXX.lo, H = g.ImgYYYY.lo;
    // fixCur yields the corners as reals, used both for the expected geotransform and for the
    // G-mode window.
    const double swx = fixCur(g.GeoSWPX), swy = fixCur(g.GeoSWPY), nex = fixCur(g.GeoNEPX), ney = fixCur(g.GeoNEPY);
    // The left edge is swx - 1 and the top edge ney + 2, half of the 2 and 4 pixel sizes beyond
    // the centre corners.
    const std::string gt = "(" + std::to_string(swx - 1) + ", 2, 0, " + std::to_string(ney + 2) + ", 0, -4)";
    std::string opts;
    // key[1] is the letter after the parenthesis; -srcwin wants 0-based offsets counted from the
    // top, so (B3) with x0 11, y0 -4, W 20 and H 16 gives xoff 10 and yoff 30 - (-4 + 15) = 19, a
    // window reaching past the source's last row.
    if (c.key[1] == 'B')
      opts = "['-srcwin', '" + std::to_string(c.x0 - 1) + "', '" + std::to_string(Y - (c.y0 + H - 1)) + "', '" +
             std::to_string(W) + "', '" + std::to_string(H) + "']";
    else
      opts = "['-projwin', '" + std::to_string(swx - 1) + "', '" + std::to_string(ney + 2) + "', '" +
             std::to_string(nex + 1) + "', '" + std::to_string(swy - 2) + "']";
    p << "check(" << k << ", " << opts << ", " << W << ", " << H << ", " << gt << ")\n";
  }
  p << "print('BAD', bad)\n";
  const judge::Verdict v = judge::python(p.str());
  // The files are removed before the assertions, since a failing ASSERT returns at once and would
  // leave them behind.
  for (size_t k = 0; k < std::size(cases); ++k) std::remove(("georef_ours" + std::to_string(k) + ".f32").c_str());
  for (const char* f : {"georef_src.f32", "georef_src.tif", "georef_cut.tif"}) std::remove(f);
  ASSERT_TRUE(v.answered());
  // "BAD 0" is printed only when every check call matched.
  EXPECT_NE(v.out.find("BAD 0"), std::string::npos) << v.out;
}

}  // namespace
