// TIFF export: the file byte for byte, the value mapping of every model and
// depth, refusals, dialogs, blocked export, abort, faults, world files,
// facsimiles, and the outside judges (tiffinfo, tiffdump, GDAL, ImageMagick).
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCWRD.h"
#include "platform/locale.h"
#include "tif_test_util.h"
#include "tests/judge.h"

namespace {
using tiftest::le16;
using tiftest::le32;
using tiftest::readBytes;

// NaN inputs show what the mapping writes for a missing value: 0 in every integer case.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reads back what EXCTifExport wrote: the strip's samples, the first image directory, and today's
// date in the form the date tag holds.
class TifExportTest : public tiftest::TifTest {
 protected:
  // -1 and an empty source name export store 0's matrix directly; the blocked export passes 0 and
  // a source file instead, as BlockedEqualsStoreExport shows.
  std::string exportStore(const std::string& name) {
    const std::string path = file(name);
    EXCTifExport(RMMat[0], 0, path, -1, "");
    return path;
  }
  // Sample k (0-based) of the strip, as stored.
  static double sample(const std::string& b, int bits, size_t k) {
    if (bits == 8) return static_cast<uint8_t>(b[8 + k]);
    if (bits == 16) return le16(b, 8 + 2 * k);
    uint32_t u = le32(b, 8 + 4 * k);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // One directory entry as stored, with value holding either the data itself or its offset.
  struct Ifd {
    struct E {
      uint32_t tag, type, count, value;
    };
    uint32_t offset = 0;
    std::vector<E> e;
    uint32_t next = 0;
    const E* find(uint32_t tag) const {
      for (const E& x : e)
        if (x.tag == tag) return &x;
      return nullptr;
    }
  };
  // The directory's offset stands at bytes 4 to 7; there follow a 2-byte entry count, 12-byte
  // entries of tag, type, count and value, and the next directory's offset, all little-endian.
  static Ifd ifd(const std::string& b) {
    Ifd d;
    d.offset = le32(b, 4);
    const uint32_t n = le16(b, d.offset);
    for (uint32_t k = 0; k < n; ++k) {
      const size_t at = d.offset + 2 + 12 * k;
      d.e.push_back({le16(b, at), le16(b, at + 2), le32(b, at + 4), le32(b, at + 8)});
    }
    d.next = le32(b, d.offset + 2 + 12 * n);
    return d;
  }
  // The date as dd.mm.yyyy in local time; with its NUL the text has 11 bytes, as tag 306 expects.
  static std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
    return buf;
  }
};

TEST_F(TifExportTest, SevenByFiveMonoByteForByte) {
  // 7 × 5 one-byte samples, a single strip of 35 bytes.
  putImage(0, 7, 5, 1, "MONO", 255, 0, [](int x, int y, int) { return x + 10 * y; });
  // The spaces around the note are trimmed: tag 315 holds "Karte" and its NUL, count 6.
  RMHeader[0].ComNote = "  Karte  ";
  const std::string path = exportStore("a.tif");
  ASSERT_EQ(FIXErrCode, 0);
  const std::string b = readBytes(path);
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(b.substr(0, 4), std::string("II\x2a\0", 4));
  // The directory follows the strip: 8 + 35 = 43.
  EXPECT_EQ(le32(b, 4), 43u);
  // Rows are written from store row 5 down to row 1, the highest row number first.
  for (int y = 5; y >= 1; --y)
    for (int x = 1; x <= 7; ++x) EXPECT_EQ(static_cast<uint8_t>(b[8 + (5 - y) * 7 + (x - 1)]), x + 10 * y);
  const Ifd d = ifd(b);
  // Entries ascend by tag. The empty document name and description are a single inline NUL, count
  // 1 and value 0. Offsets after the directory follow from its size: 43 + 2 + 23 × 12 + 4 = 325
  // for the first resolution.
  struct Want {
    uint32_t tag, type, count, value;
  } want[] = {
      {254, 3, 1, 0},     {256, 4, 1, 7},      {257, 4, 1, 5},   {258, 3, 1, 8},     {259, 3, 1, 1},
      {262, 3, 1, 0},     {269, 2, 1, 0},      {270, 2, 1, 0},   {273, 4, 1, 8},     {274, 3, 1, 1},
      {277, 3, 1, 1},     {278, 4, 1, 5},      {279, 4, 1, 35},  {282, 5, 1, 325},   {283, 5, 1, 333},
      {284, 3, 1, 1},     {286, 4, 1, 0},      {287, 4, 1, 0},   {296, 3, 1, 3},     {305, 2, 13, 341},
      {306, 2, 11, 356},  {315, 2, 6, 369},   {339, 3, 1, 1},
  };
  ASSERT_EQ(d.e.size(), 23u);
  for (size_t k = 0; k < 23; ++k) {
    EXPECT_EQ(d.e[k].tag, want[k].tag) << k;
    EXPECT_EQ(d.e[k].type, want[k].type) << k;
    EXPECT_EQ(d.e[k].count, want[k].count) << k;
    EXPECT_EQ(d.e[k].value, want[k].value) << want[k].tag;
  }
  EXPECT_EQ(d.next, 0u);
  // The two resolution rationals fill 16 bytes at 325 and 333, and the texts follow.
  EXPECT_EQ(b.substr(325, 16), std::string("\x40\x42\x0f\0\x10\x27\0\0\x40\x42\x0f\0\x10\x27\0\0", 16));
  // Each text is written with three NULs, one of them counted: 12 characters with count 13 take 15
  // bytes, so the date starts at 341 + 15 = 356 and the note at 356 + 13 = 369.
  EXPECT_EQ(b.substr(341, 15), std::string("Quorel 1.0.0\0\0\0", 15));
  EXPECT_EQ(b.substr(356, 13), today() + std::string("\0\0\0", 3));
  EXPECT_EQ(b.substr(369), std::string("Karte\0\0\0", 8));
  // The export also leaves what it wrote in TIFGenerationProgram, TIFSource, TIFStripByteCounts
  // and TIFPhotometric.
  EXPECT_EQ(TIFGenerationProgram, "Quorel 1.0.0");
  EXPECT_EQ(TIFSource, "Karte");
  EXPECT_EQ(TIFStripByteCounts, std::vector<int32_t>{35});
  EXPECT_EQ(TIFPhotometric, 0);
}

// One case: a row of inputs, the image model and band count, the value for OPTExpMaxBit, and the
// depth, photometric value, band-1 samples and progress title expected back.
struct MapCase {
  const char* name;
  const char* mode;
  int bands;
  double black, white;
  int option;
  std::vector<float> in;  // band 1 (other bands: in + 1 per band, as samples before mapping)
  int bits, photometric;
  std::vector<double> out;  // samples of band 1
  const char* title;
};

TEST_F(TifExportTest, ValueMappingByModelAndDepth) {
  // print8 and light8 round ties to even (127.5 and 128.5 to 128, 254.5 to 254) and clamp 300 to
  // 255. auto16 scales 0–1000 onto 0–65535, so 250 → 16383.75 → 16384. float32 writes (v −
  // black)/(white − black), leaving −9999 as −9.999. equal maps 90 to 255 and 110 to 0. RGB with 4
  // bands, lowercase cmyk with 3, and RGx go out as grey.
  const MapCase cases[] = {
      {"print8", "MONO", 1, 255, 0, 1, {0, 127.5f, 128.5f, 300, -5, kNaN}, 8, 0, {0, 128, 128, 255, 0, 0},
       "Tiff-Export, weiß-schwarz"},
      {"light8", "MONO", 1, 0, 255, 1, {0, 254.5f, 3}, 8, 1, {0, 254, 3}, "Tiff-Export, schwarz-weiß"},
      {"auto16", "MONO", 1, 0, 1000, 2, {0, 250, 1000, -9999, kNaN}, 16, 1, {0, 16384, 65535, 0, 0},
       "Tiff-Export, schwarz-weiß, normierend, 16 Bit"},
      {"auto8", "MONO", 1, 0, 200, 2, {0, 100, 200}, 8, 1, {0, 128, 255}, "Tiff-Export, schwarz-weiß, normierend"},
      {"terrain16", "MONO", 1, 100, 3100, 3, {100, 3100, 850, -9999}, 16, 1, {0, 65535, 16384, 0},
       "Tiff-Export, schwarz-weiß, normierend, 16 Bit"},
      {"strict16", "MONO", 1, 0, 1000, 4, {1000, 500, 2000}, 16, 1, {65535, 32768, 65535},
       "Tiff-Export, schwarz-weiß, normierend, 16 Bit"},
      {"float32", "MONO", 1, 0, 1000, 5, {0, 1000, 250, -9999}, 32, 1, {0, 1, 0.25, -9.999f},
       "Tiff-Export, schwarz-weiß, normierend, 32 Bit"},
      {"inverted", "MONO", 1, 1000, 10, 2, {1000, 10}, 16, 1, {0, 65535}, "Tiff-Export, schwarz-weiß, normierend, 16 Bit"},
      {"equal", "MONO", 1, 100, 100, 1, {90, 110}, 8, 1, {255, 0}, "Tiff-Export, schwarz-weiß, normierend"},
      {"rgb", "RGB", 3, 0, 255, 1, {0, 10, 255}, 8, 2, {0, 10, 255}, "Tiff-Export, RGB"},
      {"cmyk", "CMYK", 4, 255, 0, 1, {0, 10, 255}, 8, 5, {0, 10, 255}, "Tiff-Export, CMYK"},
      {"rgb4bands", "RGB", 4, 255, 0, 1, {0, 10, 255}, 8, 0, {0, 10, 255}, "Tiff-Export, weiß-schwarz"},
      {"cmyk3bands", "cmyk", 3, 0, 255, 1, {0, 10, 255}, 8, 1, {0, 10, 255}, "Tiff-Export, schwarz-weiß"},
      {"rg", "RGx", 1, 0, 255, 1, {7}, 8, 1, {7}, "Tiff-Export, schwarz-weiß"},
  };
  for (const MapCase& c : cases) {
    // OPTExpMaxBit chooses depth and mapping for this case's export.
    OPTExpMaxBit = c.option;
    const int32_t X = static_cast<int32_t>(c.in.size());
    // 20 equal rows, so that the progress poll shows the title once.
    putImage(0, X, 20, c.bands, c.mode, c.black, c.white,
             [&c](int x, int, int b) { return c.in[static_cast<size_t>(x - 1)] + (b - 1); });
    hf.text2.log.clear();
    const std::string path = exportStore(std::string(c.name) + ".tif");
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    const std::string b = readBytes(path);
    const Ifd d = ifd(b);
    // Samples per pixel follow from the photometric value: 3 for 2 (RGB), 4 for 5 (separated),
    // else 1.
    const int spp = (c.photometric == 2) ? 3 : (c.photometric == 5) ? 4 : 1;
    EXPECT_EQ(d.find(262)->value, static_cast<uint32_t>(c.photometric)) << c.name;
    EXPECT_EQ(d.find(277)->value, static_cast<uint32_t>(spp)) << c.name;
    EXPECT_EQ(d.find(258)->count, static_cast<uint32_t>(spp)) << c.name;
    EXPECT_EQ(d.find(339)->count, static_cast<uint32_t>(spp)) << c.name;
    // One strip holds all 20 rows: for print8, 20 × 6 × 1 × 8/8 = 120 bytes.
    EXPECT_EQ(d.find(279)->value, static_cast<uint32_t>(20 * X * spp * c.bits / 8)) << c.name;
    if (spp == 1) {
      EXPECT_EQ(d.find(258)->value, static_cast<uint32_t>(c.bits)) << c.name;
      // In TIFF, sample format 3 is IEEE float and 1 is unsigned integer.
      EXPECT_EQ(d.find(339)->value, c.bits == 32 ? 3u : 1u) << c.name;
    } else {
      // With several samples BitsPerSample no longer fits in the entry, so its value is an offset
      // to one SHORT per sample.
      for (int s = 0; s < spp; ++s) EXPECT_EQ(le16(b, d.find(258)->value + 2 * s), static_cast<uint32_t>(c.bits));
    }
    for (size_t k = 0; k < c.out.size(); ++k) {
      // k × spp is band 1 of pixel k in the file's first row; all 20 rows are equal.
      if (c.bits == 32) EXPECT_FLOAT_EQ(sample(b, c.bits, k * spp), c.out[k]) << c.name << " " << k;
      else EXPECT_EQ(sample(b, c.bits, k * spp), c.out[k]) << c.name << " " << k;
    }
    // The first logged text starts with the title, cut before ": Adresse".
    const std::string& log0 = hf.text2.log.front();
    EXPECT_EQ(log0.substr(0, log0.find(": Adresse")), c.title) << c.name;
    EXPECT_EQ(status(), "TIF-Export: Fertig.") << c.name;
  }
}

// Refusals happen before the target is opened: the old file keeps "alt" and no other file appears.
TEST_F(TifExportTest, RefusesModelsAndSizesBeforeWriting) {
  const std::string target = file("alt.tif");
  tiftest::writeBytes(target, "alt");
  // Two bands under XY, and one band under MULTI, are refused with 65.
  putImage(0, 3, 2, 2, "XY", 0, 255, [](int, int, int) { return 1; });
  EXCTifExport(RMMat[0], 0, target, -1, "");
  EXPECT_EQ(FIXErrCode, 65);
  EXPECT_EQ(status(), "Fehler bei Tiff-Export: Unzulässiges Farbmodell im Quellbild.");
  EXPECT_EQ(readBytes(target), "alt");
  putImage(0, 3, 2, 1, "MULTI", 0, 255, [](int, int, int) { return 1; });
  EXCTifExport(RMMat[0], 0, target, -1, "");
  EXPECT_EQ(FIXErrCode, 65);
  // 262144 x 262144 bytes: above 2 GB before a row is touched.
  putImage(0, 3, 2, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  // Only the header sizes grow while the matrix stays 3 × 2, so code 51 comes from the size check
  // alone.
  RMHeader[0].ImgXXXX.lo = RMHeader[0].ImgYYYY.lo = 262144;
  EXCTifExport(RMMat[0], 0, target, -1, "");
  EXPECT_EQ(FIXErrCode, 51);
  EXPECT_EQ(readBytes(target), "alt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TifExportTest, WorldFileByOption) {
  putImage(0, 4, 3, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  RMHeader[0].GeoSWPX = 35000000000;  // 3500000
  RMHeader[0].GeoSWPY = 53000000000;
  RMHeader[0].GeoNEPX = 35000150000;  // + 3 x 5
  RMHeader[0].GeoNEPY = 53000100000;  // + 2 x 5
  // OPTExpWorMod 2 writes no world file; 1 writes one beside the image, with the tif's name and
  // the tfw extension.
  OPTExpWorMod = 2;
  exportStore("ohne.tif");
  EXPECT_FALSE(tiftest::exists(file("ohne.tfw")));
  OPTExpWorMod = 1;
  exportStore("mit.tif");
  ASSERT_EQ(FIXErrCode, 0);
  // Six CR LF lines: pixel width 5, two zero rotations, height −5 since rows run south, then the
  // centre of the top-left pixel, x 3500000 and the NE y 5300010.
  EXPECT_EQ(readBytes(file("mit.tfw")), "5\r\n0\r\n0\r\n-5\r\n3500000\r\n5300010\r\n");
  // GLBWorldFileName stays empty after the export.
  EXPECT_EQ(GLBWorldFileName, "");
}

// Squeeze with "Tiff-Export" and type "RON" exports store 0 after a save dialog; a cancel there
// gives 91 and logs the cancel.
TEST_F(TifExportTest, DialogsAndCancel) {
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 9; });
  std::string name = "Tiff-Export", type = "RON", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  h->cancelDialog();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "TIF-Export abgebrochen"), hf.text2.log.end());

  h->answerSave(file("d.tif"));
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_FALSE(h->dialogs().empty());
  // The save dialog's title, and a filter whose first pair is the tif description and pattern.
  EXPECT_EQ(h->dialogs().back().request.title, "Zielbild TIF-Export");
  EXPECT_EQ(h->dialogs().back().request.filter.rfind("Tiff-Bilddateien|*.tif|", 0), 0u);
  // Byte 8 is the first sample, the constant 9.
  EXPECT_EQ(static_cast<uint8_t>(readBytes(file("d.tif"))[8]), 9);

  // Blocked: source dialog first.
  FIXHeader fh = RMHeader[0];
  // Store 0 goes to q.fix, the source for the blocked export "Riesenbild zu Ti" with type "NIL".
  FIXMatWrite(fh, RMMat[0], file("q.fix"));
  name = "Riesenbild zu Ti";
  type = "NIL";
  h->answerOpen(file("q.fix"));
  // The source dialog is answered and the save dialog cancelled: still 91.
  h->cancelDialog();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 91);
  h->answerOpen(file("q.fix"));
  h->answerSave(file("e.tif"));
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  const auto& dl = h->dialogs();
  // The source dialog comes just before the save dialog, and the blocked result equals the store
  // export byte for byte.
  EXPECT_EQ(dl[dl.size() - 2].request.title, "Quellbild für geblockten TIF-Export");
  EXPECT_EQ(readBytes(file("e.tif")), readBytes(file("d.tif")));
}

TEST_F(TifExportTest, BlockedEqualsStoreExport) {
  // For a BYTE and a SINGLE source file, the blocked export from q.fix through store 1 must give
  // the same bytes as exporting store 0 directly, with "geblockt" in its first progress title.
  for (const char* typ : {"BYTE", "SINGLE"}) {
    putImage(0, 45, 33, 3, "RGB", 0, 255, [](int x, int y, int b) { return (x * 7 + y * 3 + b * 50) % 256; });
    RMHeader[0].ImgDTyp = typ;
    RMHeader[0].ComTitl = "Ein langer Titel über dem Bild";
    FIXHeader fh = RMHeader[0];
    FIXMatWrite(fh, RMMat[0], file("q.fix"));
    ASSERT_EQ(FIXErrCode, 0);
    exportStore("s.tif");
    hf.text2.log.clear();
    EXCTifExport(RMMat[1], 1, file("b.tif"), 0, file("q.fix"));
    ASSERT_EQ(FIXErrCode, 0) << typ;
    EXPECT_EQ(readBytes(file("b.tif")), readBytes(file("s.tif"))) << typ;
    EXPECT_EQ(hf.text2.log.front().rfind("Tiff-Export, RGB, geblockt: Adresse", 0), 0u) << hf.text2.log.front();
  }
}

TEST_F(TifExportTest, BlockedSourceFaults) {
  tiftest::writeBytes(file("text.fix"), std::string(600, 'x'));
  struct Case {
    const char* source;
    int16_t generation;
    int code;
    int32_t number;
    const char* statusText;
  } cases[] = {
      {"text.fix", 0, 86, 8046, nullptr},
      {"text.fix", -1, 46, 0, "Fehler bei geblocktem Tiff-Export: Lesen des Dateikopfes fehlgeschlagen."},
      {"fehlt.fix", 0, 86, 0, nullptr},
  };
  // 600 bytes of text make no valid source: 86 with FIXErrNumber 8046, or with GLBTestGeneration
  // −1 code 46 and a header-read status. A missing file gives 86. In every case z.tif is never
  // created.
  for (const Case& c : cases) {
    GLBTestGeneration = c.generation;
    FIXErrNumber = 0;
    EXCTifExport(RMMat[0], 0, file("z.tif"), 0, file(c.source));
    EXPECT_EQ(FIXErrCode, c.code) << c.source;
    if (c.number) {
      EXPECT_EQ(FIXErrNumber, c.number);
    }
    if (c.code == 86) {
      EXPECT_GT(FIXErrNumber, 8000);
    }
    if (c.statusText) {
      EXPECT_EQ(status(), c.statusText);
    }
    EXPECT_FALSE(tiftest::exists(file("z.tif")));
  }
  // The generation goes back to 0 for later tests.
  GLBTestGeneration = 0;
}

TEST_F(TifExportTest, AbortAndUnwritableTargetKeepTheOldFile) {
  putImage(0, 10, 60, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  const std::string target = file("alt.tif");
  tiftest::writeBytes(target, "alt");
  // World-file mode is on, yet the aborted export leaves no tfw.
  OPTExpWorMod = 1;
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  EXCTifExport(RMMat[0], 0, target, -1, "");
  // The abort gives 90, alt.tif keeps its bytes and nothing else is left in the directory.
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Tiff-Export, schwarz-weiß: abgebrochen.");
  EXPECT_EQ(readBytes(target), "alt");
  EXPECT_FALSE(tiftest::exists(file("alt.tfw")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  // A target in a missing directory fails with 86 and no world file.
  EXCTifExport(RMMat[0], 0, file("fehlt/x.tif"), -1, "");
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_NE(status(), "TIF-Export: Fertig.");
  EXPECT_FALSE(tiftest::exists(file("fehlt/x.tfw")));
}

TEST_F(TifExportTest, FacsimilesFollowInTagOrder) {
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 1; });
  // Tags above 32767 pass as negative int16, 34735 − 65536; the arguments are tag, type, count,
  // text and values.
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 4, "", {1, 1, 0, 70000});
  EXCTifFacsimileAppend(static_cast<int16_t>(33550 - 65536), 12, 3, "", {0.5, 0.25, 0});
  EXCTifFacsimileAppend(static_cast<int16_t>(34737 - 65536), 2, 9, "WGS 84|", {});
  EXCTifFacsimileAppend(static_cast<int16_t>(40000 - 65536), 3, 1, "", {-5});
  EXCTifFacsimileAppend(static_cast<int16_t>(40001 - 65536), 11, 1, "", {1.5});
  EXCTifFacsimileAppend(300, 1, 3, "", {1, 300, -4});
  EXCTifFacsimileAppend(301, 5, 2, "", {0.5, 300000.4});
  EXCTifFacsimileAppend(302, 4, 0, "", {});
  EXCTifFacsimileAppend(273, 4, 1, "", {5000});                             // our own tag
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 1, "", {9});  // repeated
  EXCTifFacsimileAppend(330, 4, 1, "", {100});                              // points into its file
  const std::string b = readBytes(exportStore("f.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  const Ifd d = ifd(b);
  // 23 own entries plus 8 of the 11 facsimiles: 273 is the export's own tag, the second 34735 is a
  // repeat, and 330 is left out.
  ASSERT_EQ(d.e.size(), 31u);
  for (size_t k = 1; k < d.e.size(); ++k) EXPECT_LT(d.e[k - 1].tag, d.e[k].tag);
  const auto* e300 = d.find(300);
  ASSERT_NE(e300, nullptr);
  EXPECT_EQ(e300->type, 1u);
  // 300 is clamped to 255 while −4 keeps its two's-complement byte.
  EXPECT_EQ(e300->value, 0x00FCFF01u);  // 1, 255, -4 as a byte
  const auto* e301 = d.find(301);
  // As RATIONALs, 0.5 comes out as 5000/10000 and 300000.4 as 300000/1.
  EXPECT_EQ(le32(b, e301->value), 5000u);
  EXPECT_EQ(le32(b, e301->value + 4), 10000u);
  EXPECT_EQ(le32(b, e301->value + 8), 300000u);
  EXPECT_EQ(le32(b, e301->value + 12), 1u);
  // A count of 0 still keeps the entry.
  EXPECT_EQ(d.find(302)->count, 0u);
  EXPECT_EQ(d.find(273)->value, 8u);
  EXPECT_EQ(d.find(330), nullptr);
  const auto* geo = d.find(34735);
  // The first 34735 is kept, with four SHORTs at its offset, and its 70000 ends as 32767.
  EXPECT_EQ(le16(b, geo->value + 6), 32767u);
  EXPECT_EQ(d.find(40000)->value, 0xFFFBu);  // one SHORT in the entry
  uint32_t fbits = d.find(40001)->value;
  float f;
  std::memcpy(&f, &fbits, 4);
  EXPECT_EQ(f, 1.5f);
  const auto* scale = d.find(33550);
  EXPECT_EQ(scale->type, 12u);
  double v;
  const std::string eight = b.substr(scale->value + 8, 8);
  std::memcpy(&v, eight.data(), 8);
  EXPECT_EQ(v, 0.25);
  const auto* ascii = d.find(34737);
  EXPECT_EQ(b.substr(ascii->value, 11), std::string("WGS 84|\0\0\0\0", 11));
  EXPECT_EQ(TIFFacsTotal, 11);  // the store is read, not changed
}

// ---- outside judges ---------------------------------------------------------------

class TifJudgeTest : public TifExportTest {
 protected:
  // Every judge test needs Python with GDAL and numpy, and the tiffinfo, tiffdump and gdalinfo
  // tools.
  void SetUp() override {
    TifExportTest::SetUp();
    QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"}, .tools = {"tiffinfo", "tiffdump", "gdalinfo"});
  }
  // Output counts as clean when neither "Warning" nor "Error" appears anywhere in it.
  static bool clean(const std::string& info) {
    return info.find("Warning") == std::string::npos && info.find("Error") == std::string::npos;
  }
};

// tiffinfo checks the photometric and software texts, and GDAL reads every sample. CMYK uses the
// GTIFF_RAW: prefix, so GDAL hands back the stored samples instead of converting to RGB.
TEST_F(TifJudgeTest, TiffinfoAndGdalReadEveryVariant) {
  struct Case {
    const char* name;
    const char* mode;
    int bands;
    double black, white;
    int option;
    const char* photometricText;
    const char* gdalPrefix;
    const char* dtype;
  } cases[] = {
      {"o1", "MONO", 1, 0, 255, 1, "min-is-black", "", "uint8"},
      {"o2", "MONO", 1, 0, 1000, 2, "min-is-black", "", "uint16"},
      {"o3", "MONO", 1, 0, 1000, 3, "min-is-black", "", "uint16"},
      {"o4", "MONO", 1, 0, 1000, 4, "min-is-black", "", "uint16"},
      {"o5", "MONO", 1, 0, 1000, 5, "min-is-black", "", "float32"},
      {"white", "MONO", 1, 255, 0, 1, "min-is-white", "", "uint8"},
      {"rgb", "RGB", 3, 0, 255, 1, "RGB color", "", "uint8"},
      {"cmyk", "CMYK", 4, 255, 0, 1, "separated", "GTIFF_RAW:", "uint8"},
  };
  for (const Case& c : cases) {
    OPTExpMaxBit = c.option;
    // fmod keeps the inputs below top, inside the black-to-white range of the option.
    const double top = c.option == 1 ? 255 : 1000;
    putImage(0, 9, 4, c.bands, c.mode, c.black, c.white,
             [top](int x, int y, int b) { return std::fmod(x * 13.0 + y * 29.0 + b * 7.0, top); });
    // Multi-band images get a title with umlauts, and every variant a 128-character description.
    RMHeader[0].ComTitl = c.bands == 1 ? "" : "Titel mit Umlauten: Höhe";
    RMHeader[0].ComDesc = std::string(128, 'D');
    const std::string path = exportStore(std::string(c.name) + ".tif");
    ASSERT_EQ(FIXErrCode, 0);
    const std::string info = tiftest::run({"tiffinfo", path});
    EXPECT_TRUE(clean(info)) << c.name << "\n" << info;
    EXPECT_NE(info.find(c.photometricText), std::string::npos) << info;
    if (c.option == 5) {
      EXPECT_NE(info.find("IEEE floating point"), std::string::npos) << info;
    }
    EXPECT_NE(info.find("Software: Quorel 1.0.0"), std::string::npos) << info;
    // GDAL's array against ours, value for value (GDAL gives bands first).
    const std::string got = tiftest::python(
        "import sys\n"
        "from osgeo import gdal\n"
        "ds = gdal.Open(sys.argv[1])\n"
        "a = ds.ReadAsArray()\n"
        "print(a.dtype, ' '.join('%.9g' % v for v in a.flatten()))",
        {std::string(c.gdalPrefix) + path});
    const std::string b = readBytes(path);
    // Bits follow the option: 8 for option 1, 32 for option 5, else 16.
    const int bits = c.option == 1 ? 8 : c.option == 5 ? 32 : 16;
    // GDAL gives bands first, so the expected list runs band by band over the 9 × 4 = 36 pixels.
    // Each entry is sample k × bands + s from the interleaved strip, printed with the script's
    // format.
    std::string want = c.dtype;
    for (int s = 0; s < c.bands; ++s)
      for (size_t k = 0; k < 36; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %.9g", sample(b, bits, k * c.bands + s));
        want += buf;
      }
    EXPECT_EQ(got, want + "\n") << c.name;
  }
}

TEST_F(TifJudgeTest, ImportedTextsExportWithoutNuls) {
  // GDAL writes one file without texts and one with them; each is imported
  // and exported again. Neither libtiff nor GDAL may warn about the texts,
  // an empty text has the count 1, and the texts come back as they were.
  const std::string script = R"PY(
import numpy as np
from osgeo import gdal
a = (np.arange(6 * 4) * 9).reshape(4, 6).astype(np.uint8)
full = {'TIFFTAG_DOCUMENTNAME': 'Titel', 'TIFFTAG_IMAGEDESCRIPTION': 'Eine Beschreibung', 'TIFFTAG_ARTIST': 'Autor'}
for name, texts in (('plain', {}), ('texts', full)):
    ds = gdal.GetDriverByName('GTiff').Create(name + '.tif', 6, 4, 1, gdal.GDT_Byte, [])
    for k, v in texts.items():
        ds.SetMetadataItem(k, v)
    ds.GetRasterBand(1).WriteArray(a)
    ds = None
print('ok')
)PY";
  tiftest::writeBytes(file("make.py"), script);
  ASSERT_EQ(tiftest::run({"python3", "make.py"}, dir), "ok\n");
  const struct {
    const char* name;
    const char* title;
    const char* description;
    const char* artist;
  } cases[] = {{"plain", "", "", ""}, {"texts", "Titel", "Eine Beschreibung", "Autor"}};
  for (const auto& c : cases) {
    EXCTifImport(RMMat[0], 0, file(std::string(c.name) + ".tif"), -1, "", 0);
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    const std::string path = exportStore(std::string(c.name) + "_out.tif");
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    const std::string info = tiftest::run({"tiffinfo", path});
    EXPECT_TRUE(clean(info)) << c.name << "\n" << info;
    const std::string gdal = tiftest::run({"gdalinfo", path});
    EXPECT_TRUE(clean(gdal)) << c.name << "\n" << gdal;
    // Each text's count is its length and one NUL.
    const std::string b = readBytes(path);
    const Ifd d = ifd(b);
    // An empty text has count 1, the NUL alone.
    for (const auto& [tag, text] :
         {std::pair{269u, c.title}, std::pair{270u, c.description}, std::pair{315u, c.artist}}) {
      ASSERT_NE(d.find(tag), nullptr) << tag;
      EXPECT_EQ(d.find(tag)->count, std::strlen(text) + 1) << c.name << " " << tag;
    }
    const std::string got = tiftest::python(
        "import sys\n"
        "from osgeo import gdal\n"
        "ds = gdal.Open(sys.argv[1])\n"
        "for k in ('DOCUMENTNAME', 'IMAGEDESCRIPTION', 'ARTIST'):\n"
        "    print(repr(ds.GetMetadataItem('TIFFTAG_' + k)))",
        {path});
    auto shown = [](const char* t) { return "'" + std::string(t) + "'\n"; };
    EXPECT_EQ(got, shown(c.title) + shown(c.description) + shown(c.artist)) << c.name;
  }
}

TEST_F(TifJudgeTest, TiffdumpListsOurEntries) {
  putImage(0, 6, 3, 1, "MONO", 0, 255, [](int x, int, int) { return x; });
  RMHeader[0].ComTitl = "Abc";
  EXCTifFacsimileAppend(static_cast<int16_t>(34735 - 65536), 3, 4, "", {1, 1, 0, 0});
  EXCTifFacsimileAppend(static_cast<int16_t>(40002 - 65536), 12, 1, "", {2.5});
  const std::string path = exportStore("d.tif");
  const std::string dump = tiftest::run({"tiffdump", path});
  // The directory follows the 8 header bytes and 6 × 3 one-byte samples: offset 26.
  EXPECT_NE(dump.find("Directory 0: offset 26 (0x1a) next 0"), std::string::npos) << dump;
  // Facsimile tags 34735 and 40002 are listed among the export's own entries.
  const char* lines[] = {
      "SubFileType (254) SHORT (3) 1<0>",
      "ImageWidth (256) LONG (4) 1<6>",
      "DocumentName (269) ASCII (2) 4<Abc\\0>",
      "40002 (0x9c42) DOUBLE (12) 1<2.5>",
      "ResolutionUnit (296) SHORT (3) 1<3>",
      "SampleFormat (339) SHORT (3) 1<1>",
      "34735 (0x87af) SHORT (3) 4<1 1 0 0>",
  };
  for (const char* l : lines) EXPECT_NE(dump.find(l), std::string::npos) << l << "\n" << dump;
  const std::string info = tiftest::run({"tiffinfo", path});
  // tiffinfo may complain about the unknown tag 40002 but must report no error.
  EXPECT_TRUE(clean(info) || info.find("Unknown field with tag") != std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
}

TEST_F(TifJudgeTest, ResolutionAndWorldFileForGdal) {
  putImage(0, 8, 6, 1, "MONO", 0, 255, [](int, int, int) { return 5; });
  RMHeader[0].GeoNUni = "MM";
  RMHeader[0].GeoSWPX = 10000, RMHeader[0].GeoSWPY = 10000;
  RMHeader[0].GeoNEPX = 10000 + 7 * 5000, RMHeader[0].GeoNEPY = 10000 + 5 * 5000;  // 0.5 mm pixels
  const std::string path = exportStore("r.tif");
  // 0.5 mm pixels are 20 per cm; the X resolution rational is 200000/10000.
  EXPECT_NE(tiftest::run({"tiffinfo", path}).find("Resolution: 20, 20 pixels/cm"), std::string::npos);
  const std::string b = readBytes(path);
  const Ifd d = ifd(b);
  EXPECT_EQ(le32(b, d.find(282)->value), 200000u);
  EXPECT_EQ(le32(b, d.find(282)->value + 4), 10000u);

  // A georeferenced image: GDAL places it through the .tfw.
  putImage(0, 8, 6, 1, "MONO", 0, 255, [](int, int, int) { return 5; });
  // Pixels of 25000/10000 = 2.5. GDAL's origin is the top-left corner, the world file's centre
  // less half a pixel: x 3500000 − 1.25, and y 5300000 + 5 × 2.5 + 1.25 = 5300013.75.
  RMHeader[0].GeoSWPX = 35000000000, RMHeader[0].GeoSWPY = 53000000000;
  RMHeader[0].GeoNEPX = 35000000000 + 7 * 25000, RMHeader[0].GeoNEPY = 53000000000 + 5 * 25000;
  OPTExpWorMod = 1;
  const std::string geo = exportStore("g.tif");
  const std::string info = tiftest::run({"gdalinfo", geo});
  EXPECT_NE(info.find("Origin = (3499998.750000000000000,5300013.750000000000000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pixel Size = (2.500000000000000,-2.500000000000000)"), std::string::npos) << info;
}

// Black 255 and white 0 export min-is-white with sample 0 at x = 1, which ImageMagick shows as
// 255, white.
TEST_F(TifJudgeTest, ImageMagickInvertsMinIsWhite) {
  QUOREL_NEED_JUDGES(.tools = {"convert"});
  putImage(0, 2, 1, 1, "MONO", 255, 0, [](int x, int, int) { return x == 1 ? 0 : 255; });
  const std::string path = exportStore("w.tif");
  const std::string txt = tiftest::run({"convert", path, "txt:-"});
  EXPECT_NE(txt.find("0,0: (255"), std::string::npos) << txt;
  EXPECT_NE(txt.find("1,0: (0"), std::string::npos) << txt;
}

}  // namespace
