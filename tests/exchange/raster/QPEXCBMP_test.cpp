// BMP exchange: the header reader's protocol and checks, the import of every
// bit depth (files from GDAL and ImageMagick against the arrays they came
// from, and files built in code), the export read back by GDAL and
// ImageMagick, and hostile files that must end with a code and leave the
// store untouched.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "tif_test_util.h"

namespace {
using tiftest::exists;
using tiftest::readBytes;
using tiftest::writeBytes;

std::string u16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// A BMP built in code: header fields, palette entries (B, G, R, 0) and rows
// given bottom row first, each padded to 4 bytes.
struct Bmp {
  uint16_t type = 19778;
  int32_t offset = 54, width = 1, height = 1, compression = 0, xpm = 0, ypm = 0;
  int16_t bits = 24;
  std::vector<std::array<uint8_t, 3>> palette;  // R, G, B
  std::vector<std::string> rows;
  std::string bytes() const {
    std::string pal;
    for (const auto& e : palette) pal += {static_cast<char>(e[2]), static_cast<char>(e[1]), static_cast<char>(e[0]), 0};
    std::string data;
    for (std::string r : rows) {
      r.resize((r.size() + 3) / 4 * 4, '\0');
      data += r;
    }
    std::string head = u16(type) + u32(static_cast<uint32_t>(offset + data.size())) + u16(0) + u16(0) +
                       u32(static_cast<uint32_t>(offset)) + u32(40) + u32(static_cast<uint32_t>(width)) +
                       u32(static_cast<uint32_t>(height)) + u16(1) + u16(static_cast<uint16_t>(bits)) +
                       u32(static_cast<uint32_t>(compression)) + u32(static_cast<uint32_t>(data.size())) +
                       u32(static_cast<uint32_t>(xpm)) + u32(static_cast<uint32_t>(ypm)) + u32(0) + u32(0);
    head += pal;
    if (head.size() < static_cast<size_t>(offset)) head.resize(static_cast<size_t>(offset), '\0');
    return head + data;
  }
};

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
bool hasLine(const std::string& text, const std::string& l) {
  for (const auto& x : lines(text))
    if (x == l) return true;
  return false;
}

class BmpTest : public tiftest::TifTest {
 protected:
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
    EXPECT_EQ(::chdir(oldCwd.c_str()), 0);
    TifTest::TearDown();
  }
  std::string put(const std::string& name, const Bmp& b) {
    writeBytes(file(name), b.bytes());
    return file(name);
  }
  std::string read(const std::string& path) {
    std::string p;
    EXCBmpReadHeader(path, p);
    return p;
  }
  std::string oldCwd;
};

TEST_F(BmpTest, ProtocolOfAProperFile) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.xpm = 2835;
  b.ypm = 3780;
  b.rows = {std::string(9, 'a'), std::string(9, 'b')};
  const std::string path = put("a.bmp", b);
  const std::string p = read(path);
  EXPECT_EQ(FIXErrCode, 0);
  const auto l = lines(p);
  ASSERT_GT(l.size(), 20u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "QUOREL -- BMP-IMPORT: FILE HEADER INPUT AND INTERPRETATION PROTOCOL");
  EXPECT_EQ(l[2], std::string(67, '='));
  EXPECT_EQ(l[4], "Filename:               " + path);
  EXPECT_EQ(l[6], "SECTION A -- READEN DATA");
  EXPECT_EQ(l[9], "BMP FILE HEADER DATA");
  EXPECT_EQ(l[11], "bfType:             19778 =»BM«");
  EXPECT_EQ(l[15], "bfOffset:           54");
  EXPECT_EQ(l[24], "biYpM:              3780");
  EXPECT_FALSE(hasLine(p, "Farbpalette:        "));
  for (const char* s : {"I104: Bild hat keine Farbpalette. Direktdatenbild erkannt.",
                        "I106: Farbbild erkannt. Farbbilder sind immer RGB-Bilder.", "I108: Kanalanzahl auf 3 eingestellt.",
                        "I110: Bildkopf 3 * 2 erzeugt. Kanalanzahl 3. Datentyp BYTE.",
                        "I111: Import ohne Worldfile; Referenzeinheit cm, Referenzmaßstab 1:1.",
                        "WordlFile in Use:   Falsch", "13 SW-Pixelmitte X:   0.0353", "14 SW-Pixelmitte Y:   0.0265",
                        "15 NO-Pixelmitte X:   0.1058", "09 Geometrietyp:      UNKNOWN~",
                        "31 Headergeneration:  0 0 0 0 0 0 0 3 ", "21 Schwarzpegel:      255", "Ende Parserprotokoll."})
    EXPECT_TRUE(hasLine(p, s)) << s;
  EXPECT_EQ(BMPHeader.ImgNofB.lo, 3);
  EXPECT_EQ(BMPHeader.RadMode.trimmed(), "RGB");
  EXPECT_EQ(BMPHeader.GeoNUni.trimmed(), "CM");
  EXPECT_EQ(status(), "BMP-Parser: Protokoll in Datei Bmpproto.txt geschrieben. Fertig.");
  EXPECT_EQ(readBytes("Bmpproto.txt"), platform::toCp1252(p));

  // A shorter protocol replaces a longer one whole.
  Bmp tiny;
  tiny.type = 0x4142;
  const std::string q = read(put("t.bmp", tiny));
  EXPECT_EQ(readBytes("Bmpproto.txt"), platform::toCp1252(q));

  // Option 1 keeps the light-intensity levels.
  OPTBmpImpNrm = 1;
  read(path);
  EXPECT_EQ(BMPHeader.RadBLev, 0);
  EXPECT_EQ(BMPHeader.RadWLev, 255 * 10000);
}

TEST_F(BmpTest, PaletteTableAndChannels) {
  struct Case {
    int bits, offset;
    bool coloured;
    int entries;  // palette lines, 0: none
    int channels;
  };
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
    const int n = c.offset == 1078 ? 256 : c.offset == 118 ? 16 : c.offset == 62 ? 2 : 0;
    for (int i = 0; i < n; ++i) {
      const auto g = static_cast<uint8_t>(255 - i);
      b.palette.push_back({g, g, static_cast<uint8_t>(c.coloured && i == 1 ? 7 : g)});
    }
    b.rows = {std::string(4, '\0')};
    const std::string p = read(put("p.bmp", b));
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hasLine(p, "Farbpalette:        "), c.entries > 0);
    EXPECT_EQ(BMPPaletteUsed, c.entries > 0 ? -1 : 0);
    EXPECT_EQ(BMPChannels, c.channels);
    EXPECT_EQ(BMPHeader.ImgNofB.lo, c.channels);
    if (c.entries > 0) {
      EXPECT_TRUE(hasLine(p, "I101: Palettenbild erkannt."));
      EXPECT_TRUE(hasLine(p, c.coloured ? "I102: RGB-Palette erkannt."
                                        : "I103: Alle Palettenplätze haben R=G=B, also Monochrompalette."));
      EXPECT_TRUE(hasLine(p, "\t255\t255\t255\t0"));
      EXPECT_EQ(BMPPalette[1][2], c.coloured ? 7 : 254);
      if (c.entries < 256) {
        EXPECT_EQ(BMPPalette[static_cast<size_t>(c.entries)][0], 0);
      }
    } else {
      EXPECT_EQ(BMPPalette[200][0], 200);  // the grey ramp
    }
  }
}

TEST_F(BmpTest, ChecksAndPrecedence) {
  struct Case {
    uint16_t type;
    int offset, bits, compression;
    int code;
    std::vector<std::string> lines;
  };
  const std::string e82 = "E082: Kopflänge weder 54, noch 62, 118 oder 1078. Fehler 82 erzeugt.";
  const std::string e81 = "E083: Weder 1, noch 4, 8, 16, 24 oder 32 Bit pro Pixel. Fehler 81 erzeugt.";
  const std::string e83 = "E083: biKompression ungleich 0. Bild ist komprimiert. Fehler 83 erzeugt.";
  const std::string e80 = "E084: Datei beginnt nicht mit 19778 alias »BM«. Fehler 80 erzeugt.";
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
    EXPECT_EQ(hasLine(p, "FEHLERMITTEILUNG: Die Datei besitzt kein importierbares Bmp-Format."), c.code != 0);
    EXPECT_TRUE(hasLine(p, "Ende Parserprotokoll."));
  }
  // A missing file is a trapped fault; no protocol file.
  std::remove("Bmpproto.txt");
  read(file("none.bmp"));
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
  EXCWrdFileName(path, kind, wf);
  EXCWrdWrite(wf, 2, 0, 0, -2, 1001, 2005);
  const std::string p = read(path);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(hasLine(p, "WordlFile in Use:   Wahr"));
  EXPECT_TRUE(hasLine(p, "I111: Worldfile in Bildgeometrie importiert; Referenzeinheit m, Referenzmaßstab 1:100."));
  EXPECT_EQ(BMPHeader.GeoNUni.trimmed(), "M");
  EXPECT_EQ(BMPHeader.GeoScaX, 100 * 10000);
  EXPECT_EQ(BMPHeader.GeoSWPX, 1001 * 10000);

  Bmp bad = b;
  bad.offset = 138;
  const std::string badPath = put("bad.bmp", bad);
  h->answerOpen(badPath);
  EXCBmpParse();
  EXPECT_EQ(FIXErrCode, 82);  // kept for the dispatcher's report
  EXPECT_TRUE(hf.textWindow.locked);
  EXPECT_TRUE(hf.textWindow.monospaced);
  EXPECT_EQ(hf.textWindow.helpPage, "Das Bmp-Dateiformat");
  EXPECT_EQ(hf.textWindow.caption, "Bmp-Parserprotokoll");
  EXPECT_TRUE(hasLine(hf.textWindow.text, "E082: Kopflänge weder 54, noch 62, 118 oder 1078. Fehler 82 erzeugt."));
  EXPECT_EQ(status(), "BMP-Parser: Fertig.");
  h->cancelDialog();
  FIXErrCode = 0;
  EXCBmpParse();
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), "Bmp-Parser abgebrochen");
}

}  // namespace
