// BMP exchange: the header reader's protocol and checks, the import of every
// bit depth (files from GDAL and ImageMagick against the arrays they came
// from, and files built in code), the export read back by GDAL and
// ImageMagick, and hostile files that must end with a code and leave the
// store untouched.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "tests/judge.h"
#include "tif_test_util.h"

namespace {
using tiftest::exists;
using tiftest::readBytes;
using tiftest::writeBytes;

// Writes v as two little-endian bytes, low byte first, so 19778 (0x4D42) becomes 0x42 then 0x4D,
// the file's »BM«.
std::string u16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Writes the low 16 bits, then the high 16 bits, so 1078 (0x436) becomes the bytes 36 04 00 00.
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// A BMP built in code: header fields, palette entries (B, G, R, 0) and rows
// given bottom row first, each padded to 4 bytes.
struct Bmp {
  // The defaults describe a valid 1 × 1 24-bit image with its data at byte 54, just after the
  // 14-byte file header and the 40-byte information header.
  uint16_t type = 19778;
  int32_t offset = 54, width = 1, height = 1, compression = 0, xpm = 0, ypm = 0;
  int16_t bits = 24;
  std::vector<std::array<uint8_t, 3>> palette;  // R, G, B
  // Rows are written as given. Nothing checks them against width, height or bits, so a test can
  // declare sizes its data does not hold.
  std::vector<std::string> rows;
  // Assembles the header, the palette, an optional zero fill and the padded rows. The image size
  // field comes from the actual data and the file size from offset plus data. Width, height, bits
  // and offset are written unchanged, even when they are wrong.
  std::string bytes() const {
    std::string pal;
    for (const auto& e : palette) pal += {static_cast<char>(e[2]), static_cast<char>(e[1]), static_cast<char>(e[0]), 0};
    std::string data;
    for (std::string r : rows) {
      // Rounds each row up to a multiple of four bytes: 9 bytes become 12, and 146 become 148.
      r.resize((r.size() + 3) / 4 * 4, '\0');
      data += r;
    }
    // Fields in order: type, file size, two reserved words, data offset, information header size
    // 40, width, height, one plane, bits, compression, image size, two resolutions, and zero for
    // both colour counts. Nothing but the offset tells a reader how large the palette is.
    std::string head = u16(type) + u32(static_cast<uint32_t>(offset + data.size())) + u16(0) + u16(0) +
                       u32(static_cast<uint32_t>(offset)) + u32(40) + u32(static_cast<uint32_t>(width)) +
                       u32(static_cast<uint32_t>(height)) + u16(1) + u16(static_cast<uint16_t>(bits)) +
                       u32(static_cast<uint32_t>(compression)) + u32(static_cast<uint32_t>(data.size())) +
                       u32(static_cast<uint32_t>(xpm)) + u32(static_cast<uint32_t>(ypm)) + u32(0) + u32(0);
    head += pal;
    // Zero-fills up to a declared offset of at most 4096, so offset 138 with no palette gets 84
    // zero bytes (138 - 54). A negative offset or 1 << 30 gets no fill, and the data follows the
    // palette directly.
    if (offset > 0 && offset <= 4096 && head.size() < static_cast<size_t>(offset)) head.resize(static_cast<size_t>(offset), '\0');
    return head + data;
  }
};

// Each int becomes one byte, so the values 0 to 255 give exactly those bytes.
std::string raw(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s += static_cast<char>(x);
  return s;
}

// Splits on CRLF. A trailing piece without CRLF is not returned.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t e = text.find("\r\n", at);
    if (e == std::string::npos) break;
    out.push_back(text.substr(at, e - at));
    at = e + 2;
  }
  return out;
}
// Matches whole lines only, so a prefix or substring does not count.
bool hasLine(const std::string& text, const std::string& l) {
  for (const auto& x : lines(text))
    if (x == l) return true;
  return false;
}

class BmpTest : public tiftest::TifTest {
 protected:
  // The working directory becomes dir because the reader writes Bmpproto.txt relative to it and
  // the tests read it back by that bare name. Option 2 for import and export is the baseline;
  // tests switch to 1 where they want native values or a world file.
  void SetUp() override {
    TifTest::SetUp();
    std::array<char, 4096> buf{};
    ASSERT_NE(::getcwd(buf.data(), buf.size()), nullptr);
    oldCwd = buf.data();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    OPTBmpImpNrm = 2;
    OPTExpWorMod = 2;
  }
  void TearDown() override {
    // Restores the directory saved in SetUp before the base fixture tears dir down.
    EXPECT_EQ(::chdir(oldCwd.c_str()), 0);
    TifTest::TearDown();
  }
  std::string put(const std::string& name, const Bmp& b) {
    writeBytes(file(name), b.bytes());
    return file(name);
  }
  // Returns the protocol text. The result code is left in FIXErrCode and the parsed header in
  // BMPHeader.
  std::string read(const std::string& path) {
    std::string p;
    EXCBmpReadHeader(path, p);
    return p;
  }
  // Passing -1 and an empty target name imports into memory store `store`. The blocked form passes
  // 0 and a .fix file name instead.
  void import(const std::string& path, int32_t store = 0) { EXCBmpImport(RMMat[store], store, path, -1, "", 0); }
  // Pixel (x, y, b) of store k.
  static float px(int k, int x, int y, int b = 1) { return RMMat[k].at(x, y, b); }
  // Runs a menu command by key and type through Squeeze. The numeric and string arguments are
  // zeroed and not inspected.
  void squeeze(const char* key, const char* type) {
    std::string name = key, t = type, s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, i1, i2, i3, i4, r1, r2, s1, s2);
  }
  std::string oldCwd;
};

TEST_F(BmpTest, ProtocolOfAProperFile) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.xpm = 2835;
  b.ypm = 3780;
  // Each row holds 9 bytes, three pixels of B, G, R, padded to 12 in the file.
  b.rows = {std::string(9, 'a'), std::string(9, 'b')};
  const std::string path = put("a.bmp", b);
  const std::string p = read(path);
  EXPECT_EQ(FIXErrCode, 0);
  const auto l = lines(p);
  // Guards the fixed indices used below.
  ASSERT_GT(l.size(), 20u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "QUOREL -- BMP-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
  EXPECT_EQ(l[2], std::string(67, '='));
  EXPECT_EQ(l[4], "Filename:               " + path);
  EXPECT_EQ(l[6], "SECTION A -- READ DATA");
  EXPECT_EQ(l[7], std::string(22, '-'));
  EXPECT_EQ(l[9], "BMP FILE HEADER DATA");
  EXPECT_EQ(l[11], "bfType:             19778 =»BM«");
  EXPECT_EQ(l[15], "bfOffset:           54");
  EXPECT_EQ(l[24], "biYpM:              3780");
  EXPECT_FALSE(hasLine(p, "Farbpalette:        "));
  // Resolution 2835 pixels per metre gives a pixel of 100/2835 ≈ 0.0353 cm. The south-west centre
  // therefore lies at 0.0353 and the third column's centre at 3 × 0.0353 ≈ 0.1058. In Y, 3780
  // gives 0.0265 cm.
  for (const char* s : {"I104: Bild hat keine Farbpalette. Direktdatenbild erkannt.",
                        "I106: Farbbild erkannt. Farbbilder sind immer RGB-Bilder.", "I108: Kanalanzahl auf 3 eingestellt.",
                        "I110: Bildkopf 3 * 2 erzeugt. Kanalanzahl 3. Datentyp BYTE.",
                        "I111: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.",
                        "WorldFile in Use:   Falsch", "13 SW-Pixelmitte X:   0.0353", "14 SW-Pixelmitte Y:   0.0265",
                        "15 NO-Pixelmitte X:   0.1058", "09 Geometrietyp:      UNKNOWN~",
                        "31 Headergeneration:  0 0 0 0 0 0 0 3 ", "21 Schwarzpegel:      255", "Ende Parserprotokoll."})
    EXPECT_TRUE(hasLine(p, s)) << s;
  // A 24-bit image has three RGB bands, and its unit is centimetres when no world file is present.
  EXPECT_EQ(BMPHeader.ImgNofB.lo, 3);
  EXPECT_EQ(BMPHeader.RadMode.trimmed(), "RGB");
  EXPECT_EQ(BMPHeader.GeoNUni.trimmed(), "CM");
  EXPECT_EQ(status(), "BMP-Parser: Protokoll in Datei Bmpproto.txt geschrieben. Fertig.");
  // The protocol file holds the same text in CP1252, which matters for characters such as ß.
  EXPECT_EQ(readBytes("Bmpproto.txt"), platform::toCp1252(p));

  // A shorter protocol replaces a longer one whole.
  Bmp tiny;
  // A type other than 19778 fails, which writes a shorter protocol over the longer one.
  tiny.type = 0x4142;
  const std::string q = read(put("t.bmp", tiny));
  EXPECT_EQ(readBytes("Bmpproto.txt"), platform::toCp1252(q));

  // Option 1 keeps the light-intensity levels.
  OPTBmpImpNrm = 1;
  // With option 1 the valid file gives black 0 and white 255, stored times 10000. Option 2 gives
  // them the other way round.
  read(path);
  EXPECT_EQ(BMPHeader.RadBLev, 0);
  EXPECT_EQ(BMPHeader.RadWLev, 255 * 10000);
}

// The offset alone sets how many palette entries the file holds: 1078 gives 256, 118 gives 16, 62
// gives 2 and 54 none.
TEST_F(BmpTest, PaletteTableAndChannels) {
  struct Case {
    int bits, offset;
    bool coloured;
    int entries;  // palette lines, 0: none
    int channels;
  };
  // The table expects a palette only where the offset's entry count reaches 2 to the power of
  // bits. A 1-bit file at 118 reads 16 entries, while 8-bit at 118 and 4-bit at 62 read none. A
  // 16-bit file at 1078 is direct colour with three channels.
  const Case cases[] = {
      {8, 1078, false, 256, 1}, {8, 1078, true, 256, 3}, {4, 118, false, 16, 1}, {4, 118, true, 16, 3},
      {1, 62, false, 2, 1},     {1, 62, true, 2, 3},     {8, 54, false, 0, 1},   {4, 54, false, 0, 1},
      {8, 118, false, 0, 1},    {1, 118, true, 16, 3},   {4, 62, false, 0, 1},   {16, 1078, false, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + "/" + std::to_string(c.offset) + (c.coloured ? " coloured" : ""));
    Bmp b;
    b.bits = static_cast<int16_t>(c.bits);
    b.offset = c.offset;
    // Writes as many entries as the offset leaves room for, so the data starts where the header
    // says.
    const int n = c.offset == 1078 ? 256 : c.offset == 118 ? 16 : c.offset == 62 ? 2 : 0;
    for (int i = 0; i < n; ++i) {
      // Entry i is grey 255 - i. In the coloured variant entry 1 gets blue 7, making it the only
      // entry whose R, G and B differ.
      const auto g = static_cast<uint8_t>(255 - i);
      b.palette.push_back({g, g, static_cast<uint8_t>(c.coloured && i == 1 ? 7 : g)});
    }
    // One row of four zero bytes is enough, since only the header and palette are checked.
    b.rows = {std::string(4, '\0')};
    const std::string p = read(put("p.bmp", b));
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hasLine(p, "Farbpalette:        "), c.entries > 0);
    // -1 marks a palette in use.
    EXPECT_EQ(BMPPaletteUsed, c.entries > 0 ? -1 : 0);
    EXPECT_EQ(BMPChannels, c.channels);
    EXPECT_EQ(BMPHeader.ImgNofB.lo, c.channels);
    if (c.entries > 0) {
      EXPECT_TRUE(hasLine(p, "I101: Palettenbild erkannt."));
      EXPECT_TRUE(hasLine(p, c.coloured ? "I102: RGB-Palette erkannt."
                                        : "I103: Alle Palettenplätze haben R=G=B, also Monochrompalette."));
      // Entry 0 is listed as white, followed by its reserved byte.
      EXPECT_TRUE(hasLine(p, "\t255\t255\t255\t0"));
      // Index 2 of an entry holds the component the file stores first, here the blue 7 of entry 1.
      EXPECT_EQ(BMPPalette[1][2], c.coloured ? 7 : 254);
      if (c.entries < 256) {
        // Entries beyond those read are zero.
        EXPECT_EQ(BMPPalette[static_cast<size_t>(c.entries)][0], 0);
      }
    } else {
      EXPECT_EQ(BMPPalette[200][0], 200);  // the grey ramp
    }
  }
}

// When several checks fail, every failure is reported, and the last check run sets the code. The
// order is 82, 81, 83, then the type check, whose 80 overrides 83.
TEST_F(BmpTest, ChecksAndPrecedence) {
  struct Case {
    uint16_t type;
    int offset, bits, compression;
    int code;
    std::vector<std::string> lines;
  };
  const std::string e82 = "E082: Kopflänge weder 54, noch 62, 118 oder 1078. Fehler 82 erzeugt.";
  const std::string e81 = "E083: Weder 1, noch 4, 8, 16, 24 oder 32 Bit pro Pixel. Fehler 81 erzeugt.";
  const std::string e83 = "E083: biCompression ungleich 0. Bild ist komprimiert. Fehler 83 erzeugt.";
  const std::string e80 = "E084: Datei beginnt nicht mit 19778 alias »BM«. Fehler 80 erzeugt.";
  // Offset 138 with 2 bits and compression 3 reports three lines and ends with 83. Type 0x4142
  // with compression 1 ends with 80. Depths 32 and 16 pass with an information line.
  const Case cases[] = {
      {19778, 138, 24, 0, 82, {e82}},
      {19778, 122, 24, 0, 82, {e82}},
      {19778, 54, 2, 0, 81, {e81}},
      {19778, 54, 24, 1, 83, {e83}},
      {19778, 138, 2, 0, 81, {e82, e81}},
      {19778, 138, 2, 3, 83, {e82, e81, e83}},
      {0x4142, 54, 24, 1, 80, {e83, e80}},
      {19778, 54, 32, 0, 0, {"I091: Bittiefe 32. Wird als RGBA interpretiert. Alphakanal wird ignoriert."}},
      {19778, 54, 16, 0, 0, {"I092: Bittiefe 16. Die 16 Bit werden als 1X5R5G5B interpretiert."}},
  };
  for (const Case& c : cases) {
    Bmp b;
    b.type = c.type;
    b.offset = c.offset;
    b.bits = static_cast<int16_t>(c.bits);
    b.compression = c.compression;
    const std::string p = read(put("c.bmp", b));
    EXPECT_EQ(FIXErrCode, c.code) << c.offset << "/" << c.bits;
    for (const auto& l : c.lines) EXPECT_TRUE(hasLine(p, l)) << l;
    // The closing error line appears exactly when a code is set; the end line always appears.
    EXPECT_EQ(hasLine(p, "FEHLERMITTEILUNG: Die Datei besitzt kein importierbares Bmp-Format."), c.code != 0);
    EXPECT_TRUE(hasLine(p, "Ende Parserprotokoll."));
  }
  // A missing file is a trapped fault; no protocol file.
  std::remove("Bmpproto.txt");
  read(file("none.bmp"));
  // Code 86 means a file that cannot be opened.
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_FALSE(exists("Bmpproto.txt"));
}

TEST_F(BmpTest, WorldFileAndParserCommand) {
  Bmp b;
  b.width = 4;
  b.height = 2;
  b.rows = {std::string(12, 'x'), std::string(12, 'y')};
  const std::string path = put("w.bmp", b);
  std::string kind = "bmp", wf;
  // Derives the world-file name the reader looks for beside a bmp file.
  EXCWrdFileName(path, kind, wf);
  // Writes a world file with 2, 0, 0, -2, 1001, 2005. The reader then switches to metres and takes
  // 1001 as the south-west X, stored times 10000.
  EXCWrdWrite(wf, 2, 0, 0, -2, 1001, 2005);
  const std::string p = read(path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(hasLine(p, "WorldFile in Use:   Wahr"));
  EXPECT_TRUE(hasLine(p, "I111: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100."));
  EXPECT_EQ(BMPHeader.GeoNUni.trimmed(), "M");
  EXPECT_EQ(BMPHeader.GeoScaX, 100 * 10000);
  EXPECT_EQ(BMPHeader.GeoSWPX, 1001 * 10000);

  // Offset 138 fails with 82.
  Bmp bad = b;
  bad.offset = 138;
  const std::string badPath = put("bad.bmp", bad);
  // The open dialog is answered with the bad file. The parse command shows the protocol in a
  // locked monospaced window and keeps the code.
  h->answerOpen(badPath);
  EXCBmpParse();
  EXPECT_EQ(FIXErrCode, 82);  // kept for the dispatcher's report
  EXPECT_TRUE(hf.textWindow.locked);
  EXPECT_TRUE(hf.textWindow.monospaced);
  EXPECT_EQ(hf.textWindow.helpPage, "Das Bmp-Dateiformat");
  EXPECT_EQ(hf.textWindow.caption, "Bmp-Parserprotokoll");
  EXPECT_TRUE(hasLine(hf.textWindow.text, "E082: Kopflänge weder 54, noch 62, 118 oder 1078. Fehler 82 erzeugt."));
  EXPECT_EQ(status(), "BMP-Parser: Fertig.");
  // A cancelled open dialog gives 91. FIXErrCode is cleared first so that the 82 left above cannot
  // pass for it.
  h->cancelDialog();
  FIXErrCode = 0;
  EXCBmpParse();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Bmp-Parser abgebrochen");
}

TEST_F(BmpTest, DecodingTable) {
  // Option 1 keeps the values as read, so the expected pixels are the file's values or its palette
  // colours.
  OPTBmpImpNrm = 1;  // native values
  struct Case {
    const char* name;
    Bmp bmp;
    int bands;
    std::vector<std::array<float, 3>> pixels;  // row 1 (the file's first row), x = 1..
  };
  // Builds two rows. The given row comes first in the file and is image row 1, since rows start at
  // the bottom; the second row is all zeros.
  auto make = [](int bits, int offset, int width, std::string row, std::vector<std::array<uint8_t, 3>> pal = {}) {
    Bmp b;
    b.bits = static_cast<int16_t>(bits);
    b.offset = offset;
    b.width = width;
    b.height = 2;
    b.palette = std::move(pal);
    b.rows = {row, std::string(row.size(), '\0')};
    return b;
  };
  // greyPal maps index i to 255 - i in every component, and pal16 entry i is (i, 2i, 7).
  std::vector<std::array<uint8_t, 3>> greyPal(256), colourPal(2, {0, 0, 0}), pal16(16);
  for (int i = 0; i < 256; ++i) greyPal[static_cast<size_t>(i)].fill(static_cast<uint8_t>(255 - i));
  colourPal[0] = {10, 20, 30};
  colourPal[1] = {200, 100, 50};
  for (int i = 0; i < 16; ++i) pal16[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), 7};
  // 16-bit words: 0x7C00 sets only the red field and gives red 254, 0x0421 sets each field to 1
  // and gives 8, and 0x7FFF gives 254 throughout. 24 and 32 bits store B, G, R, with the fourth
  // byte ignored. 4-bit grey takes the high nibble first and scales by 17, so 0xF3 gives 255 and
  // 51. 1-bit reads the high bit first, and a set bit is 255.
  const Case cases[] = {
      {"16 bit", make(16, 54, 3, raw({0x00, 0x7C, 0x21, 0x04, 0xFF, 0x7F})), 3, {{254, 0, 0}, {8, 8, 8}, {254, 254, 254}}},
      {"24 bit", make(24, 54, 3, raw({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09})), 3, {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}}},
      {"32 bit", make(32, 54, 2, raw({0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x00})), 3, {{3, 2, 1}, {6, 5, 4}}},
      {"4 bit grey", make(4, 54, 4, raw({0xF3, 0x18})), 1, {{255}, {51}, {17}, {136}}},
      {"4 bit palette", make(4, 118, 2, raw({0x3F}), pal16), 3, {{3, 6, 7}, {15, 30, 7}}},
      {"8 bit grey", make(8, 54, 2, raw({0x05, 0xFA})), 1, {{5}, {250}}},
      {"8 bit grey palette", make(8, 1078, 2, raw({0x05, 0xFA}), greyPal), 1, {{250}, {5}}},
      {"1 bit", make(1, 54, 9, raw({0xA0, 0x80})), 1, {{255}, {0}, {255}, {0}, {0}, {0}, {0}, {0}, {255}}},
      {"1 bit coloured", make(1, 62, 32, raw({0x80, 0x00, 0x00, 0x01}), colourPal), 3,
       {{200, 100, 50}, {10, 20, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    import(put("d.bmp", c.bmp));
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.bands);
    EXPECT_EQ(RMHeader[0].ImgYYYY.lo, 2);
    for (size_t x = 0; x < c.pixels.size(); ++x)
      for (int b = 0; b < c.bands; ++b)
        EXPECT_EQ(px(0, static_cast<int>(x) + 1, 1, b + 1), c.pixels[x][static_cast<size_t>(b)]) << x << "/" << b;
    // The zero second row decodes to 0 without a palette and to entry 0's first component with
    // one, for example 255 for greyPal.
    EXPECT_EQ(px(0, 1, 2, 1), c.bmp.palette.empty() ? 0 : c.bmp.palette[0][0]);
  }
  // The last pixel of a 32-pixel 1-bit row.
  EXPECT_EQ(px(0, 32, 1, 1), 200);

  // Option 2 inverts and records the print colour norm; a negative height is top-down.
  OPTBmpImpNrm = 2;
  // Height -2 marks rows stored top-down, so the first row written, 0xFF 0x10, becomes image row
  // 2.
  Bmp t = make(8, 54, 2, raw({0xFF, 0x10}));
  t.height = -2;
  t.rows = {raw({0xFF, 0x10}), raw({0x00, 0x00})};
  import(put("t.bmp", t));
  ASSERT_EQ(FIXErrCode, 0);
  // Option 2 inverts: 0xFF becomes 0, 0x10 becomes 239 and the zero row becomes 255, with black
  // level 255 and white 0.
  EXPECT_EQ(px(0, 1, 2), 0);
  EXPECT_EQ(px(0, 2, 2), 255 - 16);
  EXPECT_EQ(px(0, 1, 1), 255);
  EXPECT_EQ(RMHeader[0].RadBLev, 255 * 10000);
  EXPECT_EQ(RMHeader[0].RadWLev, 0);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("t.bmp") + " BMP-importiert>");
  EXPECT_EQ(status(), "BMP-Import, einfach monochrom, invertierend/nativ: Fertig.");
}

TEST_F(BmpTest, BlockedImportAndDfn) {
  OPTBmpImpNrm = 1;
  Bmp b;
  b.width = 3;
  b.height = 2;
  // Each row holds three 24-bit pixels in B, G, R order; the second row is all 0x10.
  b.rows = {raw({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}), std::string(9, '\x10')};
  put("b.bmp", b);
  // Marks store 0 to show that this blocked import writes only the .fix file.
  RMFileName[0] = "<keep>";
  h->answerOpen(file("b.bmp")).answerSave(file("b.fix"));
  // The open dialog is answered with b.bmp and the save dialog with b.fix. This command writes its
  // values inverted, although option 1 is set.
  squeeze("BMP zu Riese/DFN", "NIL");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "BMP-Import, Echt-RGB/normierend/geblockt: Fertig.");
  EXPECT_EQ(RMFileName[0], "<keep>");
  FIXHeader hd;
  ImageMatrix m;
  FIXMatRead(hd, m, file("b.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hd.ImgNofB.lo, 3);
  EXPECT_EQ(hd.RadBLev, 255 * 10000);
  EXPECT_EQ(hd.RadWLev, 0);
  EXPECT_EQ(hd.RadMode.trimmed(), "RGB");
  // Pixel 1 has red 3, giving 252; pixel 3's blue 7 gives 248; row 2's 0x10 gives 239.
  EXPECT_EQ(m.at(1, 1, 1), 255 - 3);
  EXPECT_EQ(m.at(3, 1, 3), 255 - 7);
  EXPECT_EQ(m.at(2, 2, 2), 255 - 16);

  // Cancelling the open dialog of the import into store 8 gives 91 and a log line.
  h->cancelDialog();
  squeeze("Bitmap-SOP-Impor", "NIL");
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "BMP-Import abgebrochen"), hf.text2.log.end());
  h->answerOpen(file("b.bmp"));
  squeeze("Bitmap-SOP-Impor", "NIL");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[8].ImgXXXX.lo, 3);
  EXPECT_EQ(h->dialogs().back().request.title, "Quellbild für BMP-Import");
  h->answerOpen(file("b.bmp"));
  // The import into store 0 keeps option 1, so 0x10 stays 16.
  squeeze("Bitmap-Import---", "NEW");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("b.bmp") + " BMP-importiert>");
  EXPECT_EQ(RMMat[0].at(3, 2, 1), 16);
}

TEST_F(BmpTest, RefusedFilesLeaveTheStore) {
  // Store 0 is a 2 × 2 grey image of 7s. A refused import must leave its header and name as they
  // are.
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 7; });
  const FIXHeader before = RMHeader[0];
  Bmp b;
  b.offset = 138;
  // Queues OK for the next box with this title.
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  import(put("r.bmp", b));
  EXPECT_EQ(FIXErrCode, 82);
  ASSERT_FALSE(h->boxes().empty());
  EXPECT_EQ(h->boxes().back().prompt,
            "Fehler bei Bmp-Import, Fehlercode 82\r\n\r\nDer Offset der Bmp-Datei biOffset ist weder 54, 62, 118 noch "
            "1078. Import nicht möglich.");
  EXPECT_EQ(RMHeader[0], before);
  EXPECT_EQ(RMFileName[0], "<Test>");
}

TEST_F(BmpTest, HostileHeaders) {
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 7; });
  const FIXHeader before = RMHeader[0];
  h->answerBox(platform::headless::BoxAnswer{"Fehlermitteilung", "", platform::kIdOK, -1});
  // Each fixture is a valid file in one depth. Each of the 21 lies then breaks one field, which
  // gives 147 files.
  struct Fixture {
    int bits, offset;
  };
  const Fixture fixtures[] = {{1, 54}, {1, 62}, {4, 118}, {8, 1078}, {16, 54}, {24, 54}, {32, 54}};
  // The lies cover offsets off the table or huge, bad bit counts, compression, zero, negative and
  // oversized sizes including an INT_MIN height, negative resolutions, and a 262144-square image
  // whose data is missing.
  auto lies = [](Bmp& b, int k) {
    switch (k) {
      case 0: b.offset = -5; break;
      case 1: b.offset = 122; break;
      case 2: b.offset = 138; break;
      case 3: b.offset = 1 << 30; break;
      case 4: b.bits = 0; break;
      case 5: b.bits = 2; break;
      case 6: b.bits = -1; break;
      case 7: b.compression = 1; break;
      case 8: b.compression = 2; break;
      case 9: b.compression = 3; break;
      case 10: b.width = 0; break;
      case 11: b.width = -1; break;
      case 12: b.width = 262145; break;
      case 13: b.width = 2147483647; break;
      case 14: b.height = 0; break;
      case 15: b.height = -1; break;
      case 16: b.height = 262145; break;
      case 17: b.height = 2147483647; break;
      case 18: b.height = -2147483647 - 1; break;
      case 19: b.xpm = -3; b.ypm = -2147483647 - 1; break;
      case 20: b.width = 262144; b.height = 262144; break;
      default: break;
    }
  };
  for (const Fixture& fx : fixtures)
    for (int k = 0; k <= 20; ++k) {
      SCOPED_TRACE(std::to_string(fx.bits) + "/" + std::to_string(fx.offset) + " lie " + std::to_string(k));
      Bmp b;
      b.bits = static_cast<int16_t>(fx.bits);
      b.offset = fx.offset;
      b.width = 4;
      b.height = 3;
      // Three rows of 16 bytes, enough for 4 pixels at every depth up to 32 bits.
      b.rows.assign(3, std::string(16, '\x11'));
      const int n = fx.offset == 1078 ? 256 : fx.offset == 118 ? 16 : fx.offset == 62 ? 2 : 0;
      b.palette.assign(static_cast<size_t>(n), {1, 1, 1});
      lies(b, k);
      // Restored before every run, so an accepted file cannot hide what a refused one did.
      RMHeader[0] = before;
      RMFileName[0] = "<Test>";
      import(put("h.bmp", b));
      // Accepted files may change the store; only refusals must leave it whole. Every run writes a
      // protocol.
      if (FIXErrCode != 0) {
        EXPECT_EQ(RMHeader[0], before);
        EXPECT_EQ(RMFileName[0], "<Test>");
      }
      EXPECT_TRUE(exists("Bmpproto.txt"));
    }
  // Every truncation of a 200-byte file.
  // (16 bits, one row of 73 pixels: the last byte of its pixels is byte 200.)
  Bmp b;
  b.bits = 16;
  b.width = 73;
  b.rows.assign(1, std::string(146, '\x22'));
  // The 54-byte header plus 146 pixel bytes makes 200; the row's two padding bytes are left out.
  const std::string full = b.bytes().substr(0, 200);
  // Every prefix from 0 to 199 bytes must be refused without touching the header.
  for (size_t n = 0; n < full.size(); ++n) {
    writeBytes(file("cut.bmp"), full.substr(0, n));
    RMHeader[0] = before;
    import(file("cut.bmp"));
    EXPECT_NE(FIXErrCode, 0) << n;
    EXPECT_EQ(RMHeader[0], before) << n;
  }
  // The full 200 bytes import, although the last row lacks its padding.
  writeBytes(file("cut.bmp"), full);
  import(file("cut.bmp"));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(px(0, 73, 1, 3), 255 - 16);  // word 2222 hex: blue 2 gives 16, inverted
  RMHeader[0] = before;
  // A file too short for the rows its header claims: 52 before anything is touched.
  Bmp huge;
  huge.width = 262144;
  huge.height = 262144;
  import(put("huge.bmp", huge));
  EXPECT_EQ(FIXErrCode, 52);
  EXPECT_EQ(RMHeader[0], before);
}

TEST_F(BmpTest, ExportLayoutAndOutsideJudges) {
  // 5 x 3 RGB: 15 row bytes padded to 16.
  putImage(0, 5, 3, 3, "RGB", 0, 255, [](int x, int y, int b) { return x * 40 + y * 3 + b; });
  RMHeader[0].GeoSWPX = 10000;  // pixel size 1 cm: 100 pixels per metre
  RMHeader[0].GeoNEPX = 50000;
  // Y centres run from 0.5 cm to 1.5 cm over 3 rows: (15000 - 5000) / 2 = 5000, so each pixel is
  // 0.5 cm, 200 pixels per metre.
  RMHeader[0].GeoSWPY = 5000;
  RMHeader[0].GeoNEPY = 15000;
  RMHeader[0].GeoNUni = "CM";
  // Option 1 also writes the rgb.bpw world file.
  OPTExpWorMod = 1;
  EXCBmpExport(RMMat[0], 0, file("rgb.bmp"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "BMP-Export, RGB: Fertig.");
  const std::string out = readBytes(file("rgb.bmp"));
  // Even 24-bit data starts at 1078, after a 256-entry table, followed by 3 rows of 15 bytes each
  // padded to 16.
  ASSERT_EQ(out.size(), 1078u + 16 * 3);
  EXPECT_EQ(out.substr(0, 2), "BM");
  EXPECT_EQ(tiftest::le32(out, 2), 1078u + 48);
  EXPECT_EQ(tiftest::le32(out, 10), 1078u);
  EXPECT_EQ(tiftest::le32(out, 14), 40u);
  EXPECT_EQ(tiftest::le32(out, 18), 5u);
  EXPECT_EQ(tiftest::le32(out, 22), 3u);
  EXPECT_EQ(tiftest::le16(out, 28), 24u);
  EXPECT_EQ(tiftest::le32(out, 34), 48u);
  EXPECT_EQ(tiftest::le32(out, 38), 100u);
  EXPECT_EQ(tiftest::le32(out, 42), 200u);
  // Byte 54 + 4·200 + 1 is the green of table entry 200.
  EXPECT_EQ(static_cast<uint8_t>(out[54 + 4 * 200 + 1]), 200);
  // Row 1 first: pixel 1 blue, green, red; then the padding byte.
  EXPECT_EQ(static_cast<uint8_t>(out[1078]), 40 + 3 + 3);
  EXPECT_EQ(static_cast<uint8_t>(out[1080]), 40 + 3 + 1);
  EXPECT_EQ(out[1078 + 15], '\0');
  EXPECT_TRUE(exists(file("rgb.bpw")));

  // Read back by the import: identical.
  OPTBmpImpNrm = 1;
  import(file("rgb.bmp"), 1);
  ASSERT_EQ(FIXErrCode, 0);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 5; ++x)
      for (int b = 1; b <= 3; ++b) EXPECT_EQ(px(1, x, y, b), x * 40 + y * 3 + b);

  // Band 1 top-left is x 1, y 3: 40 + 9 + 1 = 50. Band 3 at GDAL row 2, column 4 is x 5, y 1: 200
  // + 3 + 3 = 206. Band 2 at x 4, y 3 is 171. The left edge lies half a 1 cm pixel before 1, at
  // 0.5, and the top edge a quarter above 1.5, at 1.75.
  if (QUOREL_HAVE_JUDGES(.python = {"osgeo.gdal", "numpy"})) {
    // GDAL's row 0 is the top row (our row 3).
    const std::string got = tiftest::python(
        "import sys; from osgeo import gdal; d = gdal.Open(sys.argv[1]); a = d.ReadAsArray(); "
        "gt = d.GetGeoTransform(); print(a.shape, a[0, 0, 0], a[2, 2, 4], a[1, 0, 3]); print(gt[0], gt[3])",
        {file("rgb.bmp")});
    EXPECT_EQ(got, "(3, 3, 5) 50 206 171\n0.5 1.75\n") << got;
  }
  if (QUOREL_HAVE_JUDGES(.tools = {"identify", "convert"})) {
    EXPECT_EQ(tiftest::run({"identify", "-format", "%m %w %h", file("rgb.bmp")}), "BMP3 5 3");
    // ImageMagick's txt rows count from the top, so row 2 is image row 1, whose pixel 1 is 44, 45,
    // 46.
    const std::string txt = tiftest::run({"sh", "-c", "convert \"$1\" txt:- | grep '^0,2:'", "sh", file("rgb.bmp")});
    EXPECT_NE(txt.find("(44,45,46)"), std::string::npos) << txt;  // the bottom row
  }

  // A print-norm grey image: black level 255, white 0; halves to even, clamping, NaN.
  putImage(0, 6, 1, 1, "MONO", 255, 0, [](int x, int, int) {
    const double v[] = {0, 255, 252.5, 251.5, -40, std::nan("")};
    return v[x - 1];
  });
  OPTExpWorMod = 2;
  EXCBmpExport(RMMat[0], 0, file("g.bmp"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "BMP-Export, monochrom, normierend: Fertig.");
  const std::string g = readBytes(file("g.bmp"));
  // Six bytes padded to 8 after the 1078-byte head.
  ASSERT_EQ(g.size(), 1078u + 8);
  EXPECT_EQ(tiftest::le16(g, 28), 8u);
  const int want[] = {255, 0, 2, 4, 255, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(static_cast<uint8_t>(g[1078 + static_cast<size_t>(x)]), want[x]) << x;
  // Option 2 writes no world file.
  EXPECT_FALSE(exists(file("g.bpw")));
  if (QUOREL_HAVE_JUDGES(.python = {"osgeo.gdal", "numpy"})) {
    EXPECT_EQ(tiftest::python("import sys; from osgeo import gdal; "
                              "print(gdal.Open(sys.argv[1]).ReadAsArray().tolist())",
                              {file("g.bmp")}),
              "[[255, 0, 2, 4, 255, 0]]\n");
  }

  // Equal levels: no division by zero (the black level is raised by 0.0001, so
  // the level itself, the white level, maps to 255 and all above it to 0); MONO
  // with three bands writes band 1 grey.
  putImage(0, 2, 1, 3, "MONO", 9, 9, [](int x, int, int b) { return x == 1 ? 9 : b * 50; });
  EXCBmpExport(RMMat[0], 0, file("e.bmp"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  const std::string e = readBytes(file("e.bmp"));
  EXPECT_EQ(tiftest::le16(e, 28), 8u);
  EXPECT_EQ(static_cast<uint8_t>(e[1078]), 255);
  EXPECT_EQ(static_cast<uint8_t>(e[1079]), 0);
}

TEST_F(BmpTest, ExportRefusalsBlockedAndAbort) {
  // XY is not an exportable colour model: code 65, and no file is written.
  putImage(0, 2, 2, 2, "XY", 0, 255, [](int, int, int) { return 1; });
  EXCBmpExport(RMMat[0], 0, file("xy.bmp"), -1, "");
  EXPECT_EQ(FIXErrCode, 65);
  EXPECT_EQ(status(), "Fehler bei Bmp-Export: Unzulässiges Farbmodell im Quellbild.");
  EXPECT_FALSE(exists(file("xy.bmp")));

  // CMYK is refused through a message box, not a code.
  putImage(0, 2, 2, 4, "CMYK", 0, 255, [](int, int, int) { return 1; });
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  EXCBmpExport(RMMat[0], 0, file("c.bmp"), -1, "");
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().prompt,
            "Das BMP-Bildformat kann keine CMYK-Bilder speichern. Bild bitte erst in RGB konvertieren!");
  EXPECT_EQ(status(), "BMP-Export: Abbruch, weil das Quellbild im CMYK-Farbmodell steht.");
  EXPECT_FALSE(exists(file("c.bmp")));

  // Blocked: a Fix file row by row, and back through the blocked import.
  putImage(0, 7, 45, 3, "RGB", 0, 255, [](int x, int y, int b) { return (x * 13 + y * 5 + b) % 256; });
  FIXMatWrite(RMHeader[0], RMMat[0], file("src.fix"));
  ASSERT_EQ(FIXErrCode, 0);
  // The blocked export reads src.fix from the open dialog and writes big.bmp from the save dialog.
  h->answerOpen(file("src.fix")).answerSave(file("big.bmp"));
  squeeze("Riesenbild zu BM", "NIL");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "BMP-Export, RGB, geblockt: Fertig.");
  OPTBmpImpNrm = 1;
  // Passing 0 with a file name writes the import to back.fix, which is read back below.
  EXCBmpImport(RMMat[1], 1, file("big.bmp"), 0, file("back.fix"), 0);
  ASSERT_EQ(FIXErrCode, 0);
  FIXHeader hd;
  ImageMatrix m;
  FIXMatRead(hd, m, file("back.fix"));
  for (int y = 1; y <= 45; ++y)
    for (int x = 1; x <= 7; ++x)
      for (int b = 1; b <= 3; ++b) ASSERT_EQ(m.at(x, y, b), (x * 13 + y * 5 + b) % 256);

  // An abort leaves the old target whole.
  const std::string old = readBytes(file("big.bmp"));
  // The event hook raises the abort signal while the export runs. This gives 90, and big.bmp keeps
  // its previous bytes.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  EXCBmpExport(RMMat[0], 0, file("big.bmp"), -1, "");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(readBytes(file("big.bmp")), old);

  // Cancelling the export command's dialog gives 91 and a log line.
  h->cancelDialog();
  squeeze("Bitmap-Export---", "RON");
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "BMP-Export abgebrochen"), hf.text2.log.end());
}

TEST_F(BmpTest, ForeignFilesFromGdalAndImageMagick) {
  // Skips unless GDAL, numpy and convert are available.
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"}, .tools = {"convert"});
  OPTBmpImpNrm = 1;
  // The arrays: grey g[y][x] = (7x + 31y) % 256 and RGB channels from it, 11 x 6, top row y = 0.
  const std::string make =
      "import sys; from osgeo import gdal; import numpy as np; y, x = np.mgrid[0:6, 0:11]; "
      "g = ((7 * x + 31 * y) % 256).astype(np.uint8); "
      "d = gdal.GetDriverByName('MEM').Create('', 11, 6, 3, gdal.GDT_Byte); "
      "[d.GetRasterBand(b + 1).WriteArray(((g.astype(int) + 50 * b) % 256).astype(np.uint8)) for b in range(3)]; "
      "gdal.Translate(sys.argv[1], d, format='BMP', bandList=[1]); "
      "gdal.Translate(sys.argv[2], d, format='BMP'); "
      "gdal.Translate(sys.argv[3], d, format='GTiff')";
  // Nothing but the judge's errors.
  EXPECT_EQ(tiftest::python(make, {file("g1.bmp"), file("g3.bmp"), file("g3.tif")}), "");
  // GDAL row y is image row 6 - y, counted from the bottom; band b adds 50·b modulo 256.
  auto expectGrid = [](int k, int bands) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x)
        for (int b = 0; b < bands; ++b)
          ASSERT_EQ(px(k, x + 1, 6 - y, b + 1), ((7 * x + 31 * y) % 256 + 50 * b) % 256) << x << "," << y << "," << b;
  };
  const std::string g1 = readBytes(file("g1.bmp"));
  ASSERT_GT(g1.size(), 54u);
  // GDAL's one-band BMP carries a 256-entry palette with data at 1078; the three-band one has
  // none, with data at 54.
  EXPECT_EQ(tiftest::le32(g1, 10), 1078u);
  import(file("g1.bmp"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  expectGrid(0, 1);
  import(file("g3.bmp"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(tiftest::le32(readBytes(file("g3.bmp")), 10), 54u);
  expectGrid(0, 3);

  // ImageMagick BMP3 without compression: 8-bit palette, 24-bit, and 1-bit at 62.
  tiftest::run({"convert", file("g3.tif"), "-compress", "none", "BMP3:" + file("m3.bmp")});
  import(file("m3.bmp"));
  ASSERT_EQ(FIXErrCode, 0);
  expectGrid(0, 3);
  // The monochrome file is 1-bit, with two palette entries and data at 62. Its pixels are compared
  // with ImageMagick's own grey decoding rather than with the grid.
  tiftest::run({"convert", file("g3.tif"), "-monochrome", "-compress", "none", "BMP3:" + file("mono.bmp")});
  const std::string mono = readBytes(file("mono.bmp"));
  ASSERT_GT(mono.size(), 62u);
  EXPECT_EQ(tiftest::le32(mono, 10), 62u);
  EXPECT_EQ(tiftest::le16(mono, 28), 1u);
  import(file("mono.bmp"));
  ASSERT_EQ(FIXErrCode, 0);
  // od prints each of the 66 grey bytes as an unsigned decimal, separated by spaces and newlines.
  const std::string txt = tiftest::run({"sh", "-c", "convert \"$1\" -depth 8 gray:- | od -An -v -tu1", "sh", file("mono.bmp")});
  std::vector<int> grey;
  for (size_t at = 0; at < txt.size();) {
    size_t end;
    // stoi skips leading blanks and reports in end how far it read.
    const int v = std::stoi(txt.substr(at), &end);
    grey.push_back(v);
    at += end;
    while (at < txt.size() && (txt[at] == ' ' || txt[at] == '\n')) ++at;
  }
  ASSERT_EQ(grey.size(), 66u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(px(0, x + 1, 6 - y), grey[static_cast<size_t>(y * 11 + x)]);

  // ImageMagick's default BMP (a 124-byte information header, data at 138).
  tiftest::run({"convert", file("g3.tif"), "bmp:" + file("v5.bmp")});
  // Refused with 82 because data at 138 is not on the offset table; OK answers the box.
  h->answerBox("Fehlermitteilung", platform::kIdOK);
  import(file("v5.bmp"));
  EXPECT_EQ(FIXErrCode, 82);
}

}  // namespace
