// World files: names beside the image, tolerant reading, exact writing, and
// placing a header and back.
#include <string>

#include "exchange/raster/QPEXCWRD.h"
#include "platform/locale.h"
#include "tif_test_util.h"

namespace {
using tiftest::TifTest;
constexpr double kAny = -777;  // not checked

class WorldFileTest : public TifTest {};

// The world extension comes from the kind, tif to tfw and bmp to bpw; an image extension of that
// kind (any case, TIFF counting as tif) is replaced, Karte.bmp gets bpw even with kind tif, and
// any other extension is kept with the world extension appended. An empty kind is taken from the
// image, a png kind is refused with 13, an empty image name gives 85, and the kind comes back
// lower-case.
TEST_F(WorldFileTest, NamesBesideTheImage) {
  struct Case {
    const char* image;
    const char* kind;
    const char* world;
    int code;
    const char* kindAfter;
  } cases[] = {
      {"luft.Tif", "tif", "luft.tfw", 0, "tif"},
      {"Karte.TIFF", "", "Karte.tfw", 0, "tif"},
      {"Karte.bmp", "tif", "Karte.bpw", 0, "tif"},
      {"Karte.png", "TIF", "Karte.png.tfw", 0, "tif"},
      {"Karte.png", "Bmp", "Karte.png.bpw", 0, "bmp"},
      {"Bild.tif.bak", "tif", "Bild.tif.bak.tfw", 0, "tif"},
      {"/daten.neu/karte", "tif", "/daten.neu/karte.tfw", 0, "tif"},
      {"/daten.tif/karte", "tif", "/daten.tif/karte.tfw", 0, "tif"},
      {"karte", "bmp", "karte.bpw", 0, "bmp"},
      {"Karte.tif", "png", "", 13, "png"},
      {"", "tif", "", 85, "tif"},
  };
  for (const Case& c : cases) {
    // The world name starts as "alt" and the error code as 99, so every case shows that the call
    // overwrites both, also with "" and 0.
    std::string kind = c.kind, world = "alt";
    FIXErrCode = 99;
    EXCWrdFileName(c.image, kind, world);
    EXPECT_EQ(world, c.world) << c.image;
    EXPECT_EQ(FIXErrCode, c.code) << c.image;
    EXPECT_EQ(kind, c.kindAfter) << c.image;
  }
}

// Values come back in the order A, D, B, E, C, F. Blanks, CRLF, LF, commas, semicolons and
// backslashes separate numbers, values past the sixth are ignored, a D exponent reads like E, and
// a zero E is refused with 85.
TEST_F(WorldFileTest, ReadsSeparatorsAndRefusesUnusableFiles) {
  struct Case {
    const char* name;
    std::string text;
    int code;
    std::array<double, 6> v;
  } cases[] = {
      {"lines_crlf", "2.5\r\n0\r\n0\r\n-2.5\r\n1000.25\r\n2000.75\r\n", 0, {2.5, 0, 0, -2.5, 1000.25, 2000.75}},
      {"lines_lf", "2.5\n0\n0\n-2.5\n1000.25\n2000.75\n", 0, {2.5, 0, 0, -2.5, 1000.25, 2000.75}},
      {"one_line", "2.5 0,0;-2.5\\1000.25   2000.75 99", 0, {2.5, 0, 0, -2.5, 1000.25, 2000.75}},
      {"exponent", "2.5D0 0 0 -25E-1 1 2", 0, {2.5, 0, 0, -2.5, 1, 2}},
      // A decimal comma splits the number and shifts the rest (here E becomes 0).
      {"comma", "1,5\r\n0\r\n0\r\n-1\r\n7\r\n8\r\n", 85, {1, 5, 0, 0, -1, 7}},
      // Tabs separate nothing: "5<TAB>6" is one token, so 7 is F.
      {"tabs", "2\n0\n0\n-2\n5\t6\n7\n8", 0, {2, 0, 0, -2, kAny, 7}},
      // CR-only line ends run the numbers together into one token.
      {"cr_only", "2\r0\r0\r-2\r5\r6\r", 85, {kAny, 0, 0, 0, 0, 0}},
      {"rotated", "2 0.1 0.2 -3 5 6", 0, {2, 0.1, 0.2, -3, 5, 6}},
      {"too_few", "2 0 0", 85, {2, 0, 0, 0, 0, 0}},
      {"empty", "", 85, {0, 0, 0, 0, 0, 0}},
      {"three_bytes", "1 2", 85, {0, 0, 0, 0, 0, 0}},
      {"zero_e", "1 0 0 0 5 6", 85, {1, 0, 0, 0, 5, 6}},
  };
  for (const Case& c : cases) {
    const std::string path = file(std::string(c.name) + ".tfw");
    tiftest::writeBytes(path, c.text);
    // Prefilled with 9, so a slot the reader never sets would show.
    std::array<double, 6> v{9, 9, 9, 9, 9, 9};
    EXCWrdRead(path, v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    // Slots holding kAny are skipped. In the refused cases, numbers read before the failure are
    // kept and the rest are 0, while a three-byte file gives all zeros rather than 1 and 2.
    for (int k = 0; k < 6; ++k) {
      if (c.v[k] != kAny) {
        EXPECT_DOUBLE_EQ(v[k], c.v[k]) << c.name << " value " << k;
      }
    }
  }
  const std::string missing = file("fehlt.tfw");
  std::array<double, 6> v{9, 9, 9, 9, 9, 9};
  EXCWrdRead(missing, v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(FIXErrCode, 85);
  for (double x : v) EXPECT_EQ(x, 0);
  // A failed read creates no file.
  EXPECT_FALSE(tiftest::exists(missing));
}

// With the comma as platform separator the file still uses a point. Values carry at most 15
// significant digits, as 1234567.12345679 and -0.666666666666667 show, and zero is written as a
// bare "0".
TEST_F(WorldFileTest, WritesSixCrLfLinesWithThePoint) {
  const char old = platform::decimalSeparator();
  platform::setDecimalSeparator(',');
  const std::string path = file("w.tfw");
  FIXErrCode = 7;
  EXCWrdWrite(path, 0.5, 0, 0, -0.5, 1234567.123456789, -2.0 / 3.0);
  // A successful write leaves the error code untouched, so the 7 set above must survive.
  EXPECT_EQ(FIXErrCode, 7);
  EXPECT_EQ(tiftest::readBytes(path), "0.5\r\n0\r\n0\r\n-0.5\r\n1234567.12345679\r\n-0.666666666666667\r\n");
  // Unwritable: skipped silently.
  EXCWrdWrite(file("fehlt/w.tfw"), 1, 0, 0, -1, 0, 0);
  EXPECT_EQ(FIXErrCode, 7);
  // Very large and small magnitudes read back.
  EXCWrdWrite(path, 1e20, 0, 0, -1.5e-9, 3, 4);
  std::array<double, 6> v{};
  EXCWrdRead(path, v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_DOUBLE_EQ(v[0], 1e20);
  EXPECT_DOUBLE_EQ(v[3], -1.5e-9);
  platform::setDecimalSeparator(old);
}

// Corner fields are fixed-point values times 10000, rounded half away from zero: 3500000.25 gives
// 35000002500. Compute must give no rotation, and Apply on a header with cleared corners must
// restore all four exactly.
TEST_F(WorldFileTest, ApplyOfComputeGivesTheCorners) {
  struct Case {
    int32_t X, Y;
    double swx, swy, nex, ney;
  } cases[] = {
      {7, 5, 3500000.25, 5300000.5, 3500060.25, 5300040.5},
      {100, 80, -12.3456, 47.1234, -11.0001, 48.9999},
      {2, 2, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    FIXHeader h;
    int32_t X = c.X, Y = c.Y;
    uint8_t nb = 1;
    FIXHdrInit(h, X, Y, nb, 1, "BYTE");
    h.GeoSWPX = static_cast<int64_t>(c.swx * 10000 + (c.swx < 0 ? -0.5 : 0.5));
    h.GeoSWPY = static_cast<int64_t>(c.swy * 10000 + (c.swy < 0 ? -0.5 : 0.5));
    h.GeoNEPX = static_cast<int64_t>(c.nex * 10000 + (c.nex < 0 ? -0.5 : 0.5));
    h.GeoNEPY = static_cast<int64_t>(c.ney * 10000 + (c.ney < 0 ? -0.5 : 0.5));
    double A, D, B, E, C, F;
    EXCWrdCompute(h, A, D, B, E, C, F);
    EXPECT_EQ(D, 0);
    EXPECT_EQ(B, 0);
    FIXHeader g = h;
    g.GeoSWPX = g.GeoSWPY = g.GeoNEPX = g.GeoNEPY = 0;
    EXCWrdApply(g, A, D, B, E, C, F);
    EXPECT_EQ(g.GeoSWPX, h.GeoSWPX);
    EXPECT_EQ(g.GeoSWPY, h.GeoSWPY);
    EXPECT_EQ(g.GeoNEPX, h.GeoNEPX);
    EXPECT_EQ(g.GeoNEPY, h.GeoNEPY);
  }
  // One column: the divisor 0.001.
  FIXHeader h;
  int32_t X = 1, Y = 3;
  uint8_t nb = 1;
  FIXHdrInit(h, X, Y, nb, 1, "BYTE");
  h.GeoSWPX = h.GeoNEPX = 50000;
  double A, D, B, E, C, F;
  EXCWrdCompute(h, A, D, B, E, C, F);
  // SW and NE x are both 50000, so the pixel width comes out 0.
  EXPECT_EQ(A, 0);
  // Rotation is dropped; a positive E puts the south-west y above.
  EXCWrdApply(h, 2, 0.5, 0.5, 3, 10, 20);
  // 260000 is 26 on the times-10000 scale, which equals F + E x (Y - 1) = 20 + 3 x 2 for the three
  // rows; NE y takes F itself.
  EXPECT_EQ(h.GeoSWPY, 260000);
  EXPECT_EQ(h.GeoNEPY, 200000);
}

}  // namespace
