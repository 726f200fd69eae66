// TIFF import: GDAL's files against the arrays they came from, the layouts,
// native and normalising, store and blocked, refusals with their protocol
// file and box, the commands, and hostile files that must leave the target
// untouched.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exchange/raster/QPEXCWRD.h"
#include "platform/dialogs.h"
#include "platform/filewrite.h"
#include "tests/fixlib/kill_during_write.h"
#include "tif_test_util.h"
#include "tests/judge.h"

namespace {
using tiftest::TiffBuilder;

class TifImportTest : public tiftest::TifTest {
 protected:
  void SetUp() override {
    TifTest::SetUp();
    std::array<char, 4096> buf{};
    ASSERT_NE(::getcwd(buf.data(), buf.size()), nullptr);
    oldCwd = buf.data();
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(::chdir(oldCwd.c_str()), 0);
    TifTest::TearDown();
  }
  void import(const std::string& path, int32_t store = 0, int16_t normalising = 0) {
    EXCTifImport(RMMat[store], store, path, -1, "", normalising);
  }
  std::string oldCwd;
};

TEST_F(TifImportTest, ExportRoundTripAndNormalising) {
  putImage(0, 9, 4, 1, "MONO", 0, 255, [](int x, int y, int) { return x * 20 + y; });
  EXCTifExport(RMMat[0], 0, file("r.tif"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  RMMat[0] = ImageMatrix{};
  import(file("r.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Tiff-Import (8-Bit-unsigned/nativ/monochrom): Fertig.");
  EXPECT_EQ(RMFileName[0], "<Aus " + file("r.tif") + " 8-Bit-unsigned/nativ/monochrom TIF-importiert>");
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 9);
  EXPECT_EQ(RMHeader[0].RadBLev, 0);
  EXPECT_EQ(RMHeader[0].RadWLev, 255 * 10000);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 9; ++x) EXPECT_EQ(RMMat[0].at(x, y, 1), x * 20 + y);
  EXPECT_EQ(RMMat[0].at(-15, 1, 1), 0);

  // Blocked and normalising: 255 - v, BYTE, black 255, white 0.
  EXCTifImport(RMMat[0], 0, file("r.tif"), 0, file("r.fix"), -1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Tiff-Import, geblockt (8-Bit-unsigned/normierend/monochrom): Fertig.");
  FIXHeader h;
  ImageMatrix m;
  FIXMatRead(h, m, file("r.fix"));
  EXPECT_EQ(h.ImgDTyp.trimmed(), "BYTE");
  EXPECT_EQ(h.RadBLev, 255 * 10000);
  EXPECT_EQ(h.RadWLev, 0);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 9; ++x) EXPECT_EQ(m.at(x, y, 1), 255 - (x * 20 + y));
  // A blocked import leaves store 0's name alone.
  EXPECT_EQ(RMFileName[0], "<Aus " + file("r.tif") + " 8-Bit-unsigned/nativ/monochrom TIF-importiert>");

  // 16 bits normalised: 255 - v * 255 / 65535.
  OPTExpMaxBit = 4;
  putImage(0, 3, 1, 1, "MONO", 0, 65536, [](int x, int, int) { return x == 1 ? 0 : x == 2 ? 65535 : 13107; });
  EXCTifExport(RMMat[0], 0, file("s.tif"), -1, "");
  EXCTifImport(RMMat[0], 0, file("s.tif"), 0, file("s.fix"), -1);
  ASSERT_EQ(FIXErrCode, 0);
  FIXMatRead(h, m, file("s.fix"));
  EXPECT_EQ(m.at(1, 1, 1), 255);
  EXPECT_EQ(m.at(2, 1, 1), 0);
  EXPECT_EQ(m.at(3, 1, 1), 204);
}

TEST_F(TifImportTest, SampleDecoding) {
  // 4 bits: 2A hex -> 34, 170; 1 bit, width 9: two bytes per row.
  TiffBuilder n4;
  n4.longTag(256, 3).longTag(257, 1).shortTag(258, 4).shortTag(262, 1).longTag(273, 0).longTag(279, 2);
  n4.pixels = std::string("\x2A\xF0", 2);
  tiftest::writeBytes(file("n4.tif"), n4.bytes());
  import(file("n4.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 34);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 170);
  EXPECT_EQ(RMMat[0].at(3, 1, 1), 255);

  TiffBuilder n1;
  n1.longTag(256, 9).longTag(257, 2).shortTag(258, 1).shortTag(262, 1).longTag(273, 0).longTag(279, 4);
  n1.pixels = std::string("\x80\x80\x01\x00", 4);  // row 1: x1 and x9 set; row 2: x8 set
  tiftest::writeBytes(file("n1.tif"), n1.bytes());
  import(file("n1.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 2, 1), 255);
  EXPECT_EQ(RMMat[0].at(9, 2, 1), 255);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 0);
  EXPECT_EQ(RMMat[0].at(8, 1, 1), 255);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 0);

  // Half float C000 hex -> -2.
  TiffBuilder hf16;
  hf16.longTag(256, 2).longTag(257, 1).shortTag(258, 16).shortTag(262, 1).longTag(273, 0).shortTag(339, 3);
  hf16.pixels = std::string("\x00\xC0\x00\x3C", 4);
  tiftest::writeBytes(file("h.tif"), hf16.bytes());
  import(file("h.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), -2.0f);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 1.0f);
  EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "SINGLE");

  // Palette entry (0, 128, 255) -> channels (255, 127, 0).
  TiffBuilder pal;
  pal.longTag(256, 2).longTag(257, 1).shortTag(258, 8).shortTag(262, 3).longTag(273, 0);
  std::string cmap;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) cmap += TiffBuilder::u16s({i == 1 ? (c == 0 ? 0u : c == 1 ? 32896u : 65535u) : 0u});
  pal.add({320, 3, 768, cmap});
  pal.pixels = std::string("\x01\x00", 2);
  tiftest::writeBytes(file("p.tif"), pal.bytes());
  import(file("p.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 255);
  EXPECT_EQ(RMMat[0].at(1, 1, 2), 127);
  EXPECT_EQ(RMMat[0].at(1, 1, 3), 0);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 255);

  // YCbCr into a store: one MONO band of the mean.
  TiffBuilder ycc;
  ycc.longTag(256, 1).longTag(257, 1).add({258, 3, 3, TiffBuilder::u16s({8, 8, 8})}).shortTag(262, 6).shortTag(277, 3).longTag(273, 0);
  ycc.pixels = std::string("\x03\x06\x0C", 3);
  tiftest::writeBytes(file("y.tif"), ycc.bytes());
  import(file("y.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 7);
}

TEST_F(TifImportTest, RefusalsWriteTheProtocolAndShowTheBox) {
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 42; });
  RMFileName[0] = "alt";
  struct Case {
    const char* name;
    std::function<void(TiffBuilder&)> edit;
    int code;
  } cases[] = {
      {"mm", [](TiffBuilder& b) { b.mark = "MM"; }, 61},
      {"xx", [](TiffBuilder& b) { b.mark = "XY"; }, 60},
      {"lzw", [](TiffBuilder& b) { b.shortTag(259, 5); }, 62},
      {"bits12", [](TiffBuilder& b) { b.shortTag(258, 12); }, 63},
      {"bits4rgb", [](TiffBuilder& b) { b.shortTag(258, 4).shortTag(277, 3); }, 64},
      {"two_samples", [](TiffBuilder& b) { b.shortTag(277, 2).longTag(279, 8); }, 65},
  };
  for (int16_t generation : {int16_t{0}, int16_t{-1}})
    for (const Case& c : cases) {
      GLBTestGeneration = generation;
      TiffBuilder b = TiffBuilder::grey8(2, 2);
      c.edit(b);
      b.pixels += std::string(8, '\0');
      tiftest::writeBytes(file("bad.tif"), b.bytes());
      ::unlink("Tifproto.txt");
      h->answerBox("Tiff-Importfehler", platform::kIdOK);
      import(file("bad.tif"));
      EXPECT_EQ(FIXErrCode, generation == 0 ? 86 : c.code) << c.name;
      if (generation == 0) {
        EXPECT_EQ(FIXErrNumber, 8000 + c.code) << c.name;
      }
      ASSERT_FALSE(h->boxes().empty());
      std::string text;
      FIXDescErrorText(static_cast<uint8_t>(c.code), text);
      EXPECT_EQ(h->boxes().back().prompt, "Fehlercode: " + std::to_string(c.code) + " - " + text +
                                              ". \r\n\r\nAusführliche Analyse steht in der Datei Tifproto.txt");
      const std::string proto = tiftest::readBytes(file("Tifproto.txt"));
      EXPECT_NE(proto.find("QUOREL -- TIFF-IMPORT"), std::string::npos) << c.name;
      EXPECT_EQ(RMFileName[0], "alt") << c.name;
      EXPECT_EQ(RMMat[0].at(1, 1, 1), 42) << c.name;
    }
  GLBTestGeneration = 0;
  // Lab: the program's box, code 0, store untouched.
  TiffBuilder lab;
  lab.longTag(256, 1).longTag(257, 1).add({258, 3, 3, TiffBuilder::u16s({8, 8, 8})}).shortTag(262, 8).shortTag(277, 3).longTag(273, 0);
  lab.pixels = "abc";
  tiftest::writeBytes(file("lab.tif"), lab.bytes());
  h->answerBox("Quorel", platform::kIdOK);
  import(file("lab.tif"));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().back().prompt,
            "Fehlermeldung tief aus den Quorel-Tiff-Importroutinen: Lab-Bild erkannt, was aber nicht unterstützt wird");
  EXPECT_EQ(RMFileName[0], "alt");
}

TEST_F(TifImportTest, HostileFilesLeaveTheTargetUntouched) {
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 42; });
  RMFileName[0] = "alt";
  std::vector<std::pair<std::string, std::string>> files;
  auto add = [&](const char* name, auto edit) {
    TiffBuilder b = TiffBuilder::grey8(4, 3);
    edit(b);
    files.emplace_back(name, b.bytes());
  };
  for (uint32_t w : {0u, 0xFFFFD8F1u, 262145u, 0x7FFFFFFFu}) add("width", [w](TiffBuilder& b) { b.longTag(256, w); });
  for (uint32_t hgt : {0u, 1000u, 262145u, 0x7FFFFFFFu}) add("height", [hgt](TiffBuilder& b) { b.longTag(257, hgt); });
  add("strip_beyond", [](TiffBuilder& b) { b.add({273, 4, 1, "", 100000}); });
  add("strip_negative", [](TiffBuilder& b) { b.add({273, 4, 1, "", 0x80000000u}); });
  add("strips_count0", [](TiffBuilder& b) { b.add({273, 4, 0, ""}); });
  add("no_strips", [](TiffBuilder& b) {
    auto& e = b.ifds[0];
    e.erase(std::remove_if(e.begin(), e.end(), [](const TiffBuilder::Entry& x) { return x.tag == 273; }), e.end());
  });
  add("short_pixels", [](TiffBuilder& b) { b.pixels.resize(5); });
  add("rgb_short", [](TiffBuilder& b) { b.shortTag(262, 2).shortTag(277, 3).add({258, 3, 3, TiffBuilder::u16s({8, 8, 8})}); });
  add("planar_short", [](TiffBuilder& b) {
    b.shortTag(262, 2).shortTag(277, 3).shortTag(284, 2).add({258, 3, 3, TiffBuilder::u16s({8, 8, 8})});
  });
  TiffBuilder whole = TiffBuilder::grey8(10, 10);
  whole.text(270, "Beschreibung");
  std::string all = whole.bytes();
  all.resize(300, '\0');
  for (size_t n = 0; n < all.size(); n += 7) files.emplace_back("cut" + std::to_string(n), all.substr(0, n));
  GLBTestGeneration = -1;
  h->answerBox("Tiff-Importfehler", platform::kIdOK, 1000);
  h->answerBox("Mehrere IFDs", platform::kIdYes, 1000);
  for (const auto& [name, bytes] : files) {
    putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 42; });
    RMFileName[0] = "alt";
    tiftest::writeBytes(file("bad.tif"), bytes);
    import(file("bad.tif"));
    if (name == "strips_count0" || name == "no_strips" || name.rfind("width", 0) == 0 || name.rfind("height", 0) == 0 ||
        name.rfind("strip", 0) == 0) {
      EXPECT_EQ(FIXErrCode, 52) << name;
    }
    if (FIXErrCode == 0) continue;  // a truncation that still holds the whole image
    EXPECT_EQ(RMFileName[0], "alt") << name;
    EXPECT_EQ(RMMat[0].at(1, 1, 1), 42) << name;
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2) << name;
    EXCTifImport(RMMat[0], 0, file("bad.tif"), 0, file("bad.fix"), 0);
    EXPECT_FALSE(tiftest::exists(file("bad.fix"))) << name;
  }
  GLBTestGeneration = 0;
}

TEST_F(TifImportTest, CommandsAndWorldFileWarning) {
  putImage(0, 3, 2, 1, "MONO", 0, 255, [](int x, int, int) { return x; });
  EXCTifExport(RMMat[0], 0, file("c.tif"), -1, "");
  std::string name = "Tiff-SOP-Import", type = "NIL", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  h->answerOpen(file("c.tif"));
  hf.text2.log.clear();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[8].at(3, 1, 1), 3);
  EXPECT_EQ(h->dialogs().back().request.title, "Quellbild für Tiff-Import (nativ)");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(),
                      "Tiff-Import: Warnung - kein auswertbares Worldfile vorgefunden."),
            hf.text2.log.end());
  name = "Tiff zu Ries/DFN";
  h->cancelDialog();
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(h->dialogs().back().request.title, "Quellbild für Tiff-Import (normierend)");
  EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), "Tiff-Import, geblockt abgebrochen"), hf.text2.log.end());
  h->answerOpen(file("c.tif"));
  h->answerSave(file("c.fix"));
  Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->dialogs().back().request.title, "Zielbild für geblockten Tiff-Import");
  EXPECT_TRUE(tiftest::exists(file("c.fix")));
}

TEST_F(TifImportTest, UnreadableFilesKeepTheirFileFault) {
  // A folder, and a file the system refuses to open (injected: tests may run
  // as root), chosen in "Tiff-Import": 86 with the file fault, no box, no
  // protocol file, the store as it was.
  putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 42; });
  RMFileName[0] = "alt";
  tiftest::writeBytes(file("locked.tif"), TiffBuilder::grey8(2, 2).bytes());
  ASSERT_EQ(::mkdir(file("folder.tif").c_str(), 0755), 0);
  h->refuseOpen(file("locked.tif"), EACCES);
  std::string name = "Tiff-Import", type = "NEW", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  const struct {
    const char* file;
    int fault;
    const char* text;
  } cases[] = {{"folder.tif", 75, "Fehler beim Zugriff auf Pfad/Datei"}, {"locked.tif", 70, "Zugriff verweigert"}};
  for (const auto& c : cases) {
    ::unlink("Tifproto.txt");
    h->answerOpen(file(c.file));
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    EXPECT_EQ(FIXErrCode, 86) << c.file;
    EXPECT_EQ(FIXErrNumber, c.fault) << c.file;
    EXPECT_EQ(FIXErrDescription, c.text) << c.file;
    EXPECT_EQ(status(), std::string("Tiff-Import: Fehler mit Code 86 (Systemfehler bei Datenbearbeitung: ") + c.text +
                            ") während Befehlsausführung")
        << c.file;
    EXPECT_TRUE(h->boxes().empty()) << c.file;
    EXPECT_FALSE(tiftest::exists("Tifproto.txt")) << c.file;
    EXPECT_EQ(RMFileName[0], "alt") << c.file;
    EXPECT_EQ(RMMat[0].at(1, 1, 1), 42) << c.file;
  }
  // The blocked import creates no target either.
  EXCTifImport(RMMat[0], 0, file("locked.tif"), 0, file("locked.fix"), 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 70);
  EXPECT_FALSE(tiftest::exists(file("locked.fix")));
}

// ---- GDAL's files ------------------------------------------------------------------

class TifImportGdalTest : public TifImportTest {
 protected:
  void SetUp() override {
    TifImportTest::SetUp();
    QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  }
};

TEST_F(TifImportGdalTest, MatchesTheArraysTheFilesCameFrom) {
  const std::string script = R"PY(
import numpy as np
from osgeo import gdal
W, H = 13, 11
rng = np.random.default_rng(7)
def make(name, arrays, dtype, options, table=None, gt=None):
    ds = gdal.GetDriverByName('GTiff').Create(name + '.tif', W, H, len(arrays), dtype, options)
    for b, a in enumerate(arrays):
        ds.GetRasterBand(b + 1).WriteArray(a)
    if table is not None:
        ct = gdal.ColorTable()
        for i, c in enumerate(table):
            ct.SetColorEntry(i, tuple(int(v) for v in c) + (255,))
        ds.GetRasterBand(1).SetRasterColorTable(ct)
    if gt is not None:
        ds.SetGeoTransform(gt)
    ds = None
def expect(name, arrays):
    np.asarray(arrays, dtype=np.float32).tofile(name + '.f32')
a8 = rng.integers(0, 256, (H, W)).astype(np.uint8)
make('base', [a8], gdal.GDT_Byte, ['PROFILE=BASELINE', 'BLOCKYSIZE=3']); expect('base', [a8])
b1 = rng.integers(0, 2, (H, W)).astype(np.uint8)
make('nbits1', [b1], gdal.GDT_Byte, ['NBITS=1', 'PROFILE=BASELINE']); expect('nbits1', [b1 * 255])
b4 = rng.integers(0, 16, (H, W)).astype(np.uint8)
make('nbits4', [b4], gdal.GDT_Byte, ['NBITS=4', 'PROFILE=BASELINE', 'BLOCKYSIZE=4']); expect('nbits4', [b4 * 17])
f = (rng.integers(-2000, 2000, (H, W)) / 8).astype(np.float32)
make('half', [f], gdal.GDT_Float32, ['NBITS=16']); expect('half', [f])
rgb = [rng.integers(0, 256, (H, W)).astype(np.uint8) for _ in range(3)]
make('band', rgb, gdal.GDT_Byte, ['INTERLEAVE=BAND', 'PHOTOMETRIC=RGB', 'BLOCKYSIZE=2']); expect('band', rgb)
make('pixel', rgb, gdal.GDT_Byte, ['INTERLEAVE=PIXEL', 'PHOTOMETRIC=RGB']); expect('pixel', rgb)
make('rgba', rgb + [a8], gdal.GDT_Byte, ['PHOTOMETRIC=RGB', 'ALPHA=YES']); expect('rgba', rgb)
make('white', [a8], gdal.GDT_Byte, ['PHOTOMETRIC=MINISWHITE']); expect('white', [a8])
cmyk = rgb + [a8]
make('cmyk', cmyk, gdal.GDT_Byte, ['PHOTOMETRIC=CMYK']); expect('cmyk', cmyk)
table = rng.integers(0, 256, (256, 3))
make('palette', [a8], gdal.GDT_Byte, ['PROFILE=BASELINE'], table=table)
expect('palette', [255 - table[a8, c] for c in range(3)])
i16 = rng.integers(-3000, 3000, (H, W)).astype(np.int16)
make('int16', [i16], gdal.GDT_Int16, []); expect('int16', [i16])
u16 = rng.integers(0, 65536, (H, W)).astype(np.uint16)
make('uint16', [u16], gdal.GDT_UInt16, ['BLOCKYSIZE=5']); expect('uint16', [u16])
make('tfw', [a8], gdal.GDT_Byte, ['TFW=YES', 'PROFILE=BASELINE'], gt=[1000.0, 2.0, 0, 5000.0, 0, -2.0]); expect('tfw', [a8])
print('ok')
)PY";
  tiftest::writeBytes(file("make.py"), script);
  ASSERT_EQ(tiftest::run({"python3", "make.py"}, dir), "ok\n");
  struct Case {
    const char* name;
    int bands;
    const char* dtype;
    const char* mode;
  } cases[] = {
      {"base", 1, "BYTE", "8-Bit-unsigned/nativ/monochrom"},
      {"nbits1", 1, "BYTE", "1-Bit-unsigned/nativ/monochrom"},
      {"nbits4", 1, "BYTE", "4-Bit-unsigned/nativ/monochrom"},
      {"half", 1, "SINGLE", "16-Bit-float/nativ/monochrom"},
      {"band", 3, "BYTE", "8-Bit-unsigned/nativ/RGB/planar/bsq"},
      {"pixel", 3, "BYTE", "8-Bit-unsigned/nativ/RGB/planar/pil"},
      {"rgba", 3, "BYTE", "8-Bit-unsigned/nativ/RGB/planar/pil"},
      {"white", 1, "BYTE", "8-Bit-unsigned/nativ/monochrom"},
      {"cmyk", 4, "BYTE", "8-Bit-unsigned/nativ/CMYK/planar/pil"},
      {"palette", 3, "BYTE", "8-Bit-unsigned/nativ/RGB/palettiert"},
      {"int16", 1, "SHORT", "16-Bit-integer/nativ/monochrom"},
      {"uint16", 1, "CHAR", "16-Bit-unsigned/nativ/monochrom"},
      {"tfw", 1, "BYTE", "8-Bit-unsigned/nativ/monochrom"},
  };
  for (const Case& c : cases) {
    const std::string path = file(std::string(c.name) + ".tif");
    import(path);
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    EXPECT_EQ(status(), std::string("Tiff-Import (") + c.mode + "): Fertig.") << c.name << " " << status();
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.bands) << c.name;
    EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), c.dtype) << c.name;
    const std::string want = tiftest::readBytes(file(std::string(c.name) + ".f32"));
    ASSERT_EQ(want.size(), static_cast<size_t>(c.bands * 13 * 11 * 4)) << c.name;
    int bad = 0;
    for (int b = 0; b < c.bands; ++b)
      for (int row = 0; row < 11; ++row)
        for (int x = 0; x < 13; ++x) {
          float v;
          std::memcpy(&v, want.data() + ((b * 11 + row) * 13 + x) * 4, 4);
          if (RMMat[0].at(x + 1, 11 - row, b + 1) != v && ++bad < 4)
            ADD_FAILURE() << c.name << " band " << b + 1 << " row " << row << " x " << x << ": "
                          << RMMat[0].at(x + 1, 11 - row, b + 1) << " != " << v;
        }
    // Blocked import of the same file holds the same values.
    EXCTifImport(RMMat[0], 0, path, 0, file(std::string(c.name) + ".fix"), 0);
    ASSERT_EQ(FIXErrCode, 0) << c.name;
    FIXHeader fh;
    ImageMatrix fm;
    FIXMatRead(fh, fm, file(std::string(c.name) + ".fix"));
    for (int b = 1; b <= c.bands; ++b)
      for (int y = 1; y <= 11; ++y)
        for (int x = 1; x <= 13; ++x)
          if (c.bands == fh.ImgNofB.lo && fm.at(x, y, b) != RMMat[0].at(x, y, b) && ++bad < 8)
            ADD_FAILURE() << c.name << " blocked " << x << "," << y << "," << b;
  }
  // The world file beside "tfw.tif" placed the image.
  import(file("tfw.tif"));
  EXPECT_EQ(RMHeader[0].GeoSWPX, 10010000);      // 1000 + 2/2
  EXPECT_EQ(RMHeader[0].GeoNEPY, 49990000);      // 5000 - 2/2
  EXPECT_EQ(RMHeader[0].GeoNUni.trimmed(), "M");
}

TEST_F(TifImportGdalTest, TiledAndBigTiffAreRefusedByName) {
  QUOREL_NEED_JUDGES(.tools = {"tiffcp", "tiffinfo"});
  const std::string script = R"PY(
import numpy as np
from osgeo import gdal
W, H = 40, 30
a8 = (np.arange(W * H) % 251).reshape(H, W).astype(np.uint8)
f32 = (np.arange(W * H) / 8.0 - 50).reshape(H, W).astype(np.float32)
def make(name, a, dtype, options):
    ds = gdal.GetDriverByName('GTiff').Create(name, W, H, 1, dtype, options)
    ds.GetRasterBand(1).WriteArray(a)
    ds = None
make('tiled.tif', a8, gdal.GDT_Byte, ['TILED=YES', 'BLOCKXSIZE=16', 'BLOCKYSIZE=16'])
make('strips.tif', f32, gdal.GDT_Float32, [])
make('big.tif', a8, gdal.GDT_Byte, ['BIGTIFF=YES'])
print('ok')
)PY";
  tiftest::writeBytes(file("make.py"), script);
  ASSERT_EQ(tiftest::run({"python3", "make.py"}, dir), "ok\n");
  tiftest::run({"tiffcp", "-t", "-w", "16", "-l", "16", "strips.tif", "tiledf.tif"}, dir);
  // The judge agrees on what the files are.
  EXPECT_NE(tiftest::run({"tiffinfo", file("tiledf.tif")}).find("Tile Width: 16"), std::string::npos);
  ASSERT_EQ(tiftest::python("import sys; from osgeo import gdal; "
                            "print([gdal.Open(f).GetRasterBand(1).GetBlockSize() for f in sys.argv[1:]])",
                            {file("tiled.tif"), file("tiledf.tif")}),
            "[[16, 16], [16, 16]]\n");

  const struct {
    const char* file;
    int code;
    const char* text;
    const char* line;
  } cases[] = {
      {"tiled.tif", 145, "Tiff-Datei ist gekachelt. Import nicht möglich.", "E!145: Kacheln ermittelt"},
      {"tiledf.tif", 145, "Tiff-Datei ist gekachelt. Import nicht möglich.", "E!145: Kacheln ermittelt"},
      {"big.tif", 146, "BigTIFF-Datei. Import nicht möglich.", "Abort: Tiff-Version 2B(hex) = BigTIFF"},
  };
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  std::string s1, s2;
  for (const auto& c : cases)
    for (const bool blocked : {false, true}) {
      const std::string what = std::string(c.file) + (blocked ? " blocked" : "");
      putImage(0, 2, 2, 1, "MONO", 0, 255, [](int, int, int) { return 42; });
      RMFileName[0] = "alt";
      ::unlink("Tifproto.txt");
      const std::string target = file(std::string(c.file) + ".fix");
      std::string name = blocked ? "Tiff zu Riesenbi" : "Tiff-Import", type = blocked ? "NIL" : "NEW";
      h->answerOpen(file(c.file));
      if (blocked) h->answerSave(target);
      h->answerBox("Tiff-Importfehler", platform::kIdOK);
      const size_t boxes = h->boxes().size();
      Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
      EXPECT_EQ(FIXErrCode, 86) << what;
      EXPECT_EQ(FIXErrNumber, 8000 + c.code) << what;
      ASSERT_EQ(h->boxes().size(), boxes + 1) << what;
      EXPECT_EQ(h->boxes().back().title, "Tiff-Importfehler");
      EXPECT_EQ(h->boxes().back().prompt, "Fehlercode: " + std::to_string(c.code) + " - " + c.text +
                                              ". \r\n\r\nAusführliche Analyse steht in der Datei Tifproto.txt")
          << what;
      EXPECT_NE(tiftest::readBytes(file("Tifproto.txt")).find(std::string("\r\n") + c.line), std::string::npos)
          << what;
      EXPECT_EQ(RMFileName[0], "alt") << what;
      EXPECT_EQ(RMMat[0].at(1, 1, 1), 42) << what;
      EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 2) << what;
      EXPECT_FALSE(tiftest::exists(target)) << what;
    }
}

TEST_F(TifImportGdalTest, FilesOfOtherTools) {
  QUOREL_NEED_JUDGES(.tools = {"convert", "tiffcp", "tiffset"});
  putImage(0, 6, 4, 3, "RGB", 0, 255, [](int x, int y, int b) { return x * 10 + y + b * 60; });
  EXCTifExport(RMMat[0], 0, file("rgb.tif"), -1, "");
  ASSERT_EQ(FIXErrCode, 0);
  tiftest::run({"convert", "rgb.tif", "-define", "tiff:endian=msb", "-compress", "none", "msb.tif"}, dir);
  tiftest::run({"convert", "rgb.tif", "-compress", "lzw", "lzw.tif"}, dir);
  tiftest::run({"tiffcp", "-8", "rgb.tif", "big.tif"}, dir);
  std::filesystem::copy_file(file("rgb.tif"), file("ycc.tif"));
  tiftest::run({"tiffset", "-s", "262", "6", "ycc.tif"}, dir);
  GLBTestGeneration = -1;
  h->answerBox("Tiff-Importfehler", platform::kIdOK, 10);
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"msb.tif", 61}, {"lzw.tif", 62}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tiftest::exists(file(c.name))) << c.name;
    import(file(c.name));
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
  }
  // A BigTIFF is no classic TIFF: refused with its own code, never imported.
  ASSERT_TRUE(tiftest::exists(file("big.tif")));
  import(file("big.tif"));
  EXPECT_EQ(FIXErrCode, 146);
  GLBTestGeneration = 0;
  // Photometric 6 on RGB samples: one band of the mean (rule 3).
  import(file("ycc.tif"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 1);
  EXPECT_EQ(status(), "Tiff-Import (8-Bit-unsigned/nativ/dreikanalmittelnd/planar/pil): Fertig.");
  EXPECT_FLOAT_EQ(RMMat[0].at(2, 3, 1), (20 + 3 + 60 + 20 + 3 + 120 + 20 + 3 + 180) / 3.0f);
}

// ---- the blocked import's Fix file replaces the target only when complete ----------------

class TifTargetTest : public TifImportTest {
 protected:
  void SetUp() override {
    TifImportTest::SetUp();
    target = file("ziel.fix");
    FIXHeader hd;
    ImageMatrix m;
    int32_t X = 9, Y = 5;
    uint8_t nb = 1;
    FIXHdrInit(hd, X, Y, nb, 1, "BYTE");
    FIXMatClear(hd, m, FixBandValues{7.0f});
    FIXMatWrite(hd, m, target);
    ASSERT_EQ(FIXErrCode, 0);
    oldBytes = killtest::readAll(target);
  }
  void TearDown() override {
    platform::failWritesAfter(-1);
    TifImportTest::TearDown();
  }
  bool blockedImport(const std::string& tif) {
    EXCTifImport(RMMat[0], 0, tif, 0, target, 0);
    return FIXErrCode == 0;
  }
  std::string target, oldBytes;
};

TEST_F(TifTargetTest, AnAbortOrAFullDiskLeavesTheOldTargetAndNoTemporary) {
  tiftest::writeBytes(file("grau.tif"), TiffBuilder::grey8(300, 200).bytes());
  const struct {
    const char* name;
    std::function<void()> arm;
    uint8_t code;
  } cases[] = {
      {"abort", [&] { h->onDoEvents(1, [] { FIXAbortSignal = -1; }); }, 90},  // at row 20
      {"full disk", [] { platform::failWritesAfter(512 + 1 + 300 * 100); }, 59},  // after 100 rows
  };
  for (const auto& c : cases) {
    c.arm();
    blockedImport(file("grau.tif"));
    platform::failWritesAfter(-1);
    EXPECT_EQ(FIXErrCode, c.code) << c.name;
    EXPECT_EQ(killtest::readAll(target), oldBytes) << c.name;
    EXPECT_TRUE(killtest::temporaries(dir.string()).empty()) << c.name;
  }
  ASSERT_TRUE(blockedImport(file("grau.tif")));
  FIXHeader th;
  ImageMatrix tm;
  FIXMatRead(th, tm, target);
  EXPECT_EQ(th.ImgXXXX.lo, 300);
  EXPECT_EQ(th.ImgYYYY.lo, 200);
  EXPECT_TRUE(killtest::temporaries(dir.string()).empty());
}

TEST_F(TifTargetTest, AKillInsideTheWriteLeavesTheOldOrTheNewFileWhole) {
  // 3000 x 2000 grey: a BYTE target of 6 MB.
  tiftest::writeBytes(file("gross.tif"), TiffBuilder::grey8(3000, 2000).bytes());
  const unsigned seed = std::random_device{}();
  const killtest::Outcome o =
      killtest::killDuringWrite(target, [&] { return blockedImport(file("gross.tif")); }, 20, seed);
  std::printf("blocked TIFF import: %d kills (%d old, %d new, %d torn), %d finished first, write %.3f s, "
              "all %.2f s\n",
              o.kills, o.oldWhole, o.newWhole, o.torn, o.finished, o.writeSeconds, o.seconds);
  EXPECT_GE(o.kills, 20) << "seed " << seed;
  EXPECT_EQ(o.torn, 0) << "seed " << seed;
  ASSERT_TRUE(blockedImport(file("gross.tif")));
  EXPECT_TRUE(killtest::temporaries(dir.string()).empty());
}

}  // namespace
