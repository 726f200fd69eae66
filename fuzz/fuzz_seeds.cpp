// Writes the seed inputs of every fuzz target with the program's own writers:
// small Fix images of every storage type, raw files, header lines, matrix
// files, number texts, a settings file, the exports (TIFF, BMP, tetra, raw,
// Arc grid, GridFloat, HGT/BIL, XYZ list), globe parameters, the gore script,
// a position set, job matrices and colour scales; where the program writes no
// such file (USGS DEM, DTED, symbol, plot and net files, help sources, script
// programs), small ones built here. Every target gets at least one seed; the
// files GDAL and ImageMagick write are added by scripts/fuzz_foreign_seeds.sh.
// Usage: quorel_fuzz_seeds <folder>; the seeds of target T land in <folder>/T/.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCRAW.h"
#include "exchange/raster/QPEXCTET.h"
#include "exchange/raster/QPEXCTIF.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "exchange/terrain/QPEXCFLT.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "exchange/terrain/QPEXCLST.h"
#include "fixlib/FIXLIB.h"
#include "fuzz/fuzz_fix_bound.h"
#include "fuzz/fuzz_job_bound.h"
#include "fuzz/fuzz_list_grid.h"
#include "fuzz/fuzz_plot_seeds.h"
#include "lettering/QPSUBHLZ.h"
#include "matlib/MATLIB.h"
#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "projection/QPSUBGLO.h"
#include "tests/exchange/terrain/dem_test_util.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void seed(const char* target, const std::string& name, const std::string& bytes) {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  return s;
}

const char* const kTypes[] = {"VOID", "BINARY", "NONARY", "BYTE", "CHAR", "SHORT", "RELIEF", "TETRABYT",
                              "INTEGER", "FIXPOINT", "SINGLE", "OCTABYTE", "LONG", "CURRENCY", "DOUBLE", "COMPLEX"};

void fixSeeds() {
  const fs::path tmp = root / "tmp.fix";
  for (size_t t = 0; t < std::size(kTypes); ++t) {
    int32_t X = 3 + static_cast<int32_t>(t), Y = 2 + static_cast<int32_t>(t % 3);
    uint8_t NoB = static_cast<uint8_t>(1 + t % 2);
    FIXHeader h;
    FIXHdrInit(h, X, Y, NoB, 1, kTypes[t]);
    h.ComTitl = "Saatbild";
    ImageMatrix m;
    FIXMatClear(h, m, FixBandValues({-1.5f, 200.0f}));
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x) m.at(x, y, 1) = static_cast<float>(x * 37 - y * 11);
    FIXMatWrite(h, m, tmp.string());
    const std::string bytes = slurp(tmp);
    const std::string name = std::string(kTypes[t]) + ".fix";
    for (const char* target : {"fuzz_FIXHdrRead", "fuzz_FIXMatRead", "fuzz_FIXBytRead", "fuzz_FIXFilMount",
                               "fuzz_QPEXCFIX", "fuzz_giant_commands", "fuzz_large_geometry"})
      seed(target, name, bytes);

    if (t == 3) {
      // The outer border and the overlapping tiling need 100 x 100 pixels.
      FIXHeader g;
      int32_t GX = 104, GY = 101;
      uint8_t one = 1;
      FIXHdrInit(g, GX, GY, one, 1, "BYTE");
      ImageMatrix gm;
      FIXMatClear(g, gm, FixBandValues({7.0f}));
      FIXMatWrite(g, gm, tmp.string());
      seed("fuzz_giant_commands", "BYTE104.fix", slurp(tmp));
      // The same with corners 2^63 apart in y (south-west x = +2^62 east of
      // north-east x = -2^62): a pixel size that overflows.
      constexpr int64_t k62 = int64_t{1} << 62;
      g.GeoSWPX = k62;
      g.GeoNEPX = -k62;
      g.GeoSWPY = -k62;
      g.GeoNEPY = k62;
      FIXMatWrite(g, gm, tmp.string());
      seed("fuzz_giant_commands", "BYTE104corners62.fix", slurp(tmp));
    }

    std::string line;
    FIXHdrToText(h, line);
    seed("fuzz_FIXHdrFromText", std::string(kTypes[t]) + ".txt", line);

    // Raw: the reader's arguments, then the file the raw writer makes.
    FIXHeader r;
    FIXRawWrite(r, X, Y, m, tmp.string(), 7, kTypes[t]);
    seed("fuzz_FIXRawRead", std::string(kTypes[t]) + ".raw",
         le32(X) + le32(Y) + le32(7) + std::string(1, static_cast<char>(t)) + slurp(tmp));
  }
  fs::remove(tmp);
}

// The Fix readers' targets bound the size of what they read
// (fuzz/fuzz_fix_bound.h): VOID images of the sizes kVoidSeeds names.
void boundSeeds() {
  const fs::path tmp = root / "tmp.fix";
  for (const fuzz::VoidSeed& s : fuzz::kVoidSeeds) {
    FIXHeader h;
    int32_t X = s.X, Y = s.Y;
    uint8_t B = s.B;
    FIXHdrInit(h, X, Y, B, 0, "VOID");
    FIXHdrWrite(h, tmp.string());
    const std::string bytes = slurp(tmp);
    for (const char* target : {"fuzz_FIXMatRead", "fuzz_FIXBytRead", "fuzz_FIXFilMount"})
      seed(target, std::string(s.name) + ".fix", bytes);
    if (s.B == 1)
      seed("fuzz_FIXRawRead", std::string(s.name) + ".raw",
           le32(s.X) + le32(s.Y) + le32(0) + std::string(1, '\0') + std::string(2, '\x87'));
  }
  fs::remove(tmp);
}

// The large-image geometry commands: a georeferenced source, and the same
// with corners at ±2^62 and at the ends of the corner field (their extent
// beyond what the field holds); with corners at ∓2^61 and at ∓(2^61 + 2^59)
// the source's extent fits but the target's, 2.1 or 1.8 times as wide (a
// turned outline, free or held at 16 outer pixels), passes the field.
void largeGeometrySeeds() {
  const fs::path tmp = root / "tmp.fix";
  struct Corners {
    const char* name;
    int64_t sw, ne;
  };
  constexpr int64_t k62 = int64_t{1} << 62, k61 = int64_t{1} << 61, k59 = int64_t{1} << 59;
  for (const Corners& c : {Corners{"georef.fix", 25000000, 25000000 + 39 * 250000}, Corners{"corners62.fix", -k62, k62},
                           Corners{"cornersEnds.fix", std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max()},
                           Corners{"corners61.fix", -k61, k61}, Corners{"corners61and59.fix", -k61 - k59, k61 + k59}}) {
    FIXHeader h;
    int32_t X = 40, Y = 30;
    uint8_t two = 2;
    FIXHdrInit(h, X, Y, two, 1, "BYTE");
    h.GeoSWPX = h.GeoSWPY = c.sw;
    h.GeoNEPX = h.GeoNEPY = c.ne;
    ImageMatrix m;
    FIXMatClear(h, m, FixBandValues({0.0f, 0.0f}));
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x) {
        m.at(x, y, 1) = static_cast<float>((x * 7 + y * 3) % 256);
        m.at(x, y, 2) = static_cast<float>((x * y) % 256);
      }
    FIXMatWrite(h, m, tmp.string());
    if (FIXErrCode != 0) std::fprintf(stderr, "quorel_fuzz_seeds: %s not written, code %d\n", c.name, FIXErrCode);
    seed("fuzz_large_geometry", c.name, slurp(tmp));
  }
  fs::remove(tmp);
}

void matSeeds() {
  MATMatrix m(3, 4);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 4; ++j) m(i, j) = i * 1.25 - j * 1e-5;
  const fs::path tmp = root / "tmp.mat";
  MatWrite(m, "Saatmatrix", 2.5, -1, tmp.string());
  seed("fuzz_MatRead", "small.mat", slurp(tmp));
  fs::remove(tmp);
}

void numberSeeds() {
  const char* const texts[] = {"12,5", "-3.5D2", "1E308", " 1 2 3 ", "&HFF", "&O17", "#ff", "#1a2B3c4d",
                               "¢init", "Äöë", "/", ";", "0,0001", "9.9999E306", ""};
  int k = 0;
  for (const char* t : texts) seed("fuzz_numbers", "n" + std::to_string(k++), t);
}

void settingsSeeds() {
  const fs::path tmp = root / "Quorel.ini";
  platform::settings::useFile(tmp);
  platform::SaveSetting("Options", "OPTRelLigExp", "28");
  platform::SaveSetting("PiF", "Pfad", "/home/kartograf/Höhen = 1000 m");
  platform::SaveSetting("Files", "File1", "a\\b\r\nc");
  platform::SaveSetting("HConf", "MaxAngle", " 15,5");
  platform::settings::useMemory();
  seed("fuzz_settings", "Quorel.ini", slurp(tmp));
  fs::remove(tmp);
}

std::string le16(int v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }

// Store 0: X x Y pixels of `bands` bands of `type`, a small hill with an empty
// pixel, metric frame with 25 m pixels.
void store0(int32_t X, int32_t Y, int bands, const char* type, bool hole = true) {
  uint8_t nb = static_cast<uint8_t>(bands);
  FIXHdrInit(RMHeader[0], X, Y, nb, 1, type);
  RMHeader[0].GeoSWPX = 4000000000LL;
  RMHeader[0].GeoSWPY = 52000000000LL;
  RMHeader[0].GeoNEPX = RMHeader[0].GeoSWPX + static_cast<int64_t>(X - 1) * 250000;
  RMHeader[0].GeoNEPY = RMHeader[0].GeoSWPY + static_cast<int64_t>(Y - 1) * 250000;
  RMHeader[0].GeoNUni = "METER";
  RMHeader[0].ComTitl = "Saatbild";
  FIXMatClear(RMHeader[0], RMMat[0], FixBandValues(GLBBandZero));
  for (int b = 1; b <= bands; ++b)
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x)
        RMMat[0].at(x, y, b) = static_cast<float>((x * 29 + y * 13 + b * 50) % 250 + (x == y ? 3 : 0));
  if (hole && X > 2 && Y > 2) RMMat[0].at(2, 2, 1) = -9999.0f;
  RMOccupied[0] = -1;
  RMFileName[0] = (root / "saat.fix").string();
}

// Runs an export into a scratch file (named in its save dialog unless the
// export takes the name itself) and returns the bytes.
template <class F>
std::string exported(platform::headless::Headless& h, const std::string& name, F run, bool dialog = true) {
  const fs::path tmp = root / name;
  if (dialog) h.answerSave(tmp.string());
  FIXErrCode = 0;
  run(tmp.string());
  if (FIXErrCode != 0) std::fprintf(stderr, "quorel_fuzz_seeds: %s: code %d\n", name.c_str(), FIXErrCode);
  std::string bytes = slurp(tmp);
  std::error_code ec;
  fs::remove(tmp, ec);
  return bytes;
}

void exportSeeds(platform::headless::Headless& h) {
  OPTExpWorMod = 2;
  // TIFF and BMP: grey and colour, 8, 16 and 32 bit samples.
  for (int bands : {1, 3}) {
    for (int32_t bits : {1, 3, 5}) {
      store0(9, 7, bands, bands == 1 ? "SINGLE" : "BYTE");
      OPTExpMaxBit = bits;
      const std::string tif =
          exported(h, "s.tif", [](const std::string& p) { EXCTifExport(RMMat[0], 0, p, -1, ""); }, false);
      const std::string name = "own_b" + std::to_string(bands) + "_m" + std::to_string(bits) + ".tif";
      seed("fuzz_tiff_header", name, tif);
      seed("fuzz_tiff_import", name, tif);
    }
    store0(9, 7, bands, "BYTE");
    const std::string bmp =
        exported(h, "s.bmp", [](const std::string& p) { EXCBmpExport(RMMat[0], 0, p, -1, ""); }, false);
    seed("fuzz_bmp_header", "own_b" + std::to_string(bands) + ".bmp", bmp);
  }
  OPTExpMaxBit = 1;

  // Tetra: the smallest edge.
  store0(32, 32, 1, "FIXPOINT");
  seed("fuzz_tet_import", "own.tet", exported(h, "s.tet", [](const std::string&) { EXCTetExport(); }));

  // Raw: the dialog's columns - 1, rows - 1, header bytes and type number first.
  for (const char* type : {"BYTE", "SHORT", "SINGLE", "DOUBLE"}) {
    store0(6, 5, 1, type);
    const std::string raw = exported(h, "s.raw", [](const std::string&) { EXCRawExport(); });
    for (int typeNumber : {2, 3, 5, 10, 14})
      seed("fuzz_raw_import", std::string("own_") + type + "_" + std::to_string(typeNumber) + ".raw",
           le16(5) + le16(4) + std::string(1, '\0') + std::string(1, static_cast<char>(typeNumber - 2)) + raw);
  }

  // Arc grid, GridFloat, HGT and BIL, XYZ lists of a terrain model.
  store0(7, 5, 1, "SINGLE");
  seed("fuzz_agr_import", "own.agr", exported(h, "s.agr", [](const std::string&) { EXCAgrExport(); }));
  {
    const fs::path hdr = root / "s.hdr";
    const std::string flt = exported(h, "s.flt", [](const std::string&) {
      int32_t store = 0;
      EXCFltExport(RMMat[0], store);
    });
    const std::string header = slurp(hdr);
    fs::remove(hdr);
    seed("fuzz_flt_import", "own.bin", le16(static_cast<int>(header.size())) + header + flt);
  }
  store0(7, 5, 1, "SINGLE");
  for (const char* format : {"HGT", "BIL"}) {
    const std::string hgt = exported(h, "s.hgt", [format](const std::string&) {
      int32_t store = 0;
      EXCHgtExport(RMMat[0], store, format);
    });
    // Degree fields 6 x 4 (7 x 5 samples), reduction 1 or kind HGT, each missing value.
    const bool isHgt = std::string(format) == "HGT";
    for (int missing = 0; missing < 4; ++missing)
      seed("fuzz_hgt_read", std::string("own_") + format + std::to_string(missing) + ".bin",
           std::string{6, 4, static_cast<char>(isHgt ? 0x81 : 0x01), static_cast<char>(missing + 4)} + hgt);
  }
  store0(7, 5, 1, "SINGLE");
  for (int16_t tab : {0, -1}) {
    const std::string list = exported(h, "s.xyz", [tab](const std::string&) { EXCLstExport(tab, -1, -1); });
    seed("fuzz_list_import", tab ? "own_tab.xyz" : "own_blank.xyz", list);
    seed("fuzz_xtr_services", tab ? "own_tab_msb.bin" : "own_crlf.bin", std::string(1, tab ? '\1' : '\6') + list);
  }
  // A list with two points far off the others.
  seed("fuzz_list_import", "far_points.xyz", fuzz::farListSeed());
  // The large translators: a vector image of target positions over the 9 x 5 source.
  {
    FIXHeader vh;
    int32_t X = 6, Y = 4;
    uint8_t two = 2;
    FIXHdrInit(vh, X, Y, two, 0, "SINGLE");
    ImageMatrix vm;
    FIXMatClear(vh, vm, FixBandValues({0.0f, 0.0f}));
    for (int32_t y = 1; y <= Y; ++y)
      for (int32_t x = 1; x <= X; ++x) {
        vm.at(x, y, 1) = 1.0f + static_cast<float>(x) * 1.3f;
        vm.at(x, y, 2) = 0.5f + static_cast<float>(y) * 1.1f;
      }
    const fs::path tmp = root / "v.fix";
    FIXMatWrite(vh, vm, tmp.string());
    seed("fuzz_large_translators", "own_vector.fix", slurp(tmp));
    fs::remove(tmp);
    // A vector image of no bytes per value that asks for 63750 x 1028 pixels:
    // the harness bounds its rows.
    FIXHeader big;
    int32_t BX = 63750, BY = 1028;
    FIXHdrInit(big, BX, BY, two, 0, "VOID");
    FIXHdrWrite(big, tmp.string());
    seed("fuzz_large_translators", "own_void_wide.fix", slurp(tmp));
    fs::remove(tmp);
  }
  RMMat[0] = ImageMatrix{};
}

void demSeeds() {
  demtest::DemSpec spec;
  spec.profiles = 4;
  spec.length = 12;
  seed("fuzz_dem_parser", "small.dem", demtest::buildDem(spec));
  spec.refSystem = 1;
  spec.length = 160;  // a profile over two records
  spec.profiles = 2;
  seed("fuzz_dem_parser", "two_records.dem", demtest::buildDem(spec));
}

// A DTED cell: header records (3428 bytes), then `profiles` records of n
// signed-magnitude heights, most significant byte first, with block count and
// checksum words.
void dtedSeeds() {
  auto word = [](std::string& s, int v) {
    const int mag = v < 0 ? (-v) | 0x8000 : v;
    s += static_cast<char>(mag >> 8);
    s += static_cast<char>(mag & 0xff);
  };
  // The counts the user header label states (empty: none, blanks instead).
  auto cell = [&](int n, int profiles, const std::string& stated = "") {
    std::string s = "UHL1";
    s.resize(47, ' ');
    s += stated;
    s.resize(80, ' ');
    s += "DSIU";
    s.resize(80 + 648, ' ');
    s += "ACC";
    s.resize(3428, ' ');
    for (int p = 0; p < profiles; ++p) {
      s += '\xaa';
      s += std::string{0, static_cast<char>(p >> 8), static_cast<char>(p & 0xff), 0, 0, 0, 0};
      for (int e = 0; e < n; ++e) word(s, (p * 7 + e * 3) % 900 - 20);
      word(s, 0x1234);
      word(s, 0x5678);
    }
    return s;
  };
  // Byte 1: latitude 52 (widened cell), missing "0", level 1; byte 2: reduction 1.
  seed("fuzz_dted_read", "short.dt1", std::string{1, 1} + cell(1201, 3));
  seed("fuzz_dted_read", "widened.dt1", std::string{1, 1} + cell(1201, 601));
  // Cells that state their counts: a widened level 1 cell as read, and a
  // level 0 cell (121 x 121) that the level 1 reader refuses.
  seed("fuzz_dted_read", "stated_widened.dt1", std::string{1, 1} + cell(1201, 601, "06011201"));
  seed("fuzz_dted_read", "stated_level0.dt1", std::string{1, 1} + cell(121, 121, "01210121"));
}

void textSeeds() {
  // Symbol files and paths; the plot harnesses' own seeds (fuzz_plot_seeds.h)
  // hold the symbol file with every element for the interpreter.
  const char* const comment =
      "<svg width=\"100\" height=\"100\" id=\"Probe\" style=\"foo: 1\">\n<!-- ein Kommentar -->\r\n"
      "<circle cx=\"0\" cy=\"0\" r=\"10\" fill=\"red\"/>\n</svg>";
  seed("fuzz_svg_tokenize", "own0.svg", comment);
  seed("fuzz_svg_interpreter", "own0.svg", comment);
  seed("fuzz_svg_tokenize", "own1.svg", fuzz::kShapesSvg);
  // Path texts, plot files and symbol files, far and ordinary.
  for (const fuzz::PlotSeed& p : fuzz::plotSeeds()) seed(p.target, p.name, p.bytes);
  // A map grid.
  seed("fuzz_net_generate", "own.net",
       "Netz\n16 5 0 0\n0 0 1000 1000 w\n500 500 600 500 o\n100 50 0 0 s\n0 0 2 2 i\n9 9 9 9 z\n0 0 0 0 z\n"
       "1 0 0 0 b\n0 0 0 0 -\n0 0 0 0 -\n1 0 0 0 m\n10 20 110 20 p\n10 20 110 20 q\n0 0 0 0 -\n0 0 0 0 -\n"
       "0 0 0 0 -\n0 0 0 0 -\n");
  // A help source.
  seed("fuzz_htx_compile", "own.htx",
       platform::toCp1252("#PAG=Über das Programm\r\n#CHAPTER\r\nQuorel ist ein Programm für Kartografen.\r\n\r\n"
                          "#PAG=Höhenschichten\r\nStufige und verlaufende Höhenschichten.\r\n#LINK=Über das Programm\r\n"));
  // Font names.
  int k = 0;
  for (const char* font : {"D70-Ivedevo", "D70-Ivedevo fett", "H70-Antiqua kursiv", "Litho", "Wolken-Grotesk", "Redis"})
    seed("fuzz_raf_activate", "f" + std::to_string(k++), font);
  // Texts for the editor and the line-end service.
  const std::string texts[] = {"erste Zeile\r\nzweite\r\n", "a\nb\n\n", "a\rb", platform::toCp1252("Äöü ß\r\nÉnde"), ""};
  k = 0;
  for (const std::string& t : texts) seed("fuzz_editor_file", "t" + std::to_string(k++) + ".txt", t);
  seed("fuzz_xtr_services", "lf.bin", std::string(1, '\6') + "a\nb\r\nc\rd");
  seed("fuzz_xtr_services", "words.bin", std::string(1, '\0') + "\1\2\3\4\5\6\7\10");
}

void scriptSeeds() {
  GLBEarthRadius = 6371004.202957195;
  std::string gores;
  SUBGloBuildRtaCode(gores);
  const std::string programs[] = {
      gores,
      "mov x' x\r\nmov y' y\r\nexit\r\n",
      "; Sinus-Entwurf\r\nmov a x\r\nmul a 2\r\nadd a 1.5E2\r\nsin b a\r\ncmp b 0\r\njmp 8\r\nmov x' b\r\nmov y' y\r\n"
      "exit\r\n",
  };
  int k = 0;
  for (const std::string& p : programs) {
    const std::string name = "own" + std::to_string(k++) + ".rta";
    for (const char* target : {"fuzz_rta_assembler", "fuzz_rta_processor", "fuzz_rta_debug_file", "fuzz_rta_basic",
                               "fuzz_rtt_program"})
      seed(target, name, p);
  }
  // The data file of "read": the count first.
  seed("fuzz_rta_read", "own.dat", le32(3) + "1.5\r\n-2E3\r\n7\r\n");
  seed("fuzz_rta_read", "commas.dat", le32(40) + "1,5 2 3\r\n4;5\n");
}

void globeSeeds() {
  double N = 0, M = 0, even = 0, radius = 0, resolution = 0, lambda0 = 0, right = 0, left = 0, gap = 0, frame = 0;
  int32_t extyp = 0, over = 0;
  SUBGloSetDefaults(N, M, even, radius, resolution, lambda0, right, left, gap, frame, extyp, over);
  n = N, m = M, EvenMode = even, Radius = radius, dpi = resolution, Lambda0 = lambda0;
  s1r = right, s1l = left, s2 = gap, s3 = frame, Extyp = extyp, SecOverPix = over;
  const fs::path tmp = root / "g.glo";
  SUBGloParaWrite(tmp.string());
  seed("fuzz_glo_params", "defaults.glo", slurp(tmp));
  n = 24, m = 3, Radius = 150, dpi = 300, Extyp = 2, SecOverPix = 40;
  SUBGloParaWrite(tmp.string());
  seed("fuzz_glo_params", "sectors.glo", slurp(tmp));
  fs::remove(tmp);
}

void positionSeeds() {
  HLZInitPosSet();
  std::string text;
  SUBHlzPosToText(text);
  seed("fuzz_hlz_pos", "empty.pos", text);
}

void matrixSeed(const char* target, const std::string& name, const MATMatrix& mat, const std::string& comment,
                const std::string& prefix = "") {
  const fs::path tmp = root / "m.mat";
  MatWrite(mat, comment, 0, 0, tmp.string());
  seed(target, name, prefix + slurp(tmp));
  fs::remove(tmp);
}

void jobSeeds() {
  // Job matrices (fuzz_job_bound.h).
  int k = 0;
  for (const auto& cells : fuzz::jobSeedCells()) {
    matrixSeed("fuzz_topojob_matrix", "job" + std::to_string(k) + ".tjm", fuzz::jobSeedMatrix(cells), "Topojob");
    ++k;
  }
  // Colour scales of every colour model.
  struct Scale {
    const char* model;
    int channels;
  } scales[] = {{"RGB", 3}, {"CMYK", 4}, {"MONO", 1}, {"XY", 2}, {"Hypsometrie", 3}};
  for (const Scale& sc : scales) {
    MATMatrix scale(5, sc.channels + 1);
    for (int32_t r = 1; r <= 5; ++r) {
      scale(r, 1) = -50 + 250.0 * (r - 1);
      for (int c = 2; c <= sc.channels + 1; ++c) scale(r, c) = (r * 47 + c * 31) % 256;
    }
    matrixSeed("fuzz_hypso_scale", std::string(sc.model) + ".csc", scale, sc.model);
  }
  // Control points (.pas, first byte: counts and the command).
  MATMatrix points(4, 5);
  for (int32_t i = 1; i <= 4; ++i) {
    points(i, 1) = 1;
    points(i, 2) = 10.5 * i;
    points(i, 3) = 20.25 * i + (i == 3 ? 7 : 0);
    points(i, 4) = 1000 + 25.0 * i;
    points(i, 5) = 2000 - 12.5 * i * i;
  }
  matrixSeed("fuzz_pas_read", "own.pas", points, "Passpunkte", std::string(1, '\x1b'));
  matrixSeed("fuzz_pas_read", "own.paz", points, "Basispunkte", std::string(1, '\x84'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  root = fs::absolute(argv[1]);
  fs::create_directories(root);
  fixSeeds();
  boundSeeds();
  largeGeometrySeeds();
  matSeeds();
  numberSeeds();
  settingsSeeds();
  platform::headless::Headless h;
  h.setFailureHandler([](const std::string& m) { std::fprintf(stderr, "quorel_fuzz_seeds: %s\n", m.c_str()); });
  platform::setBackend(&h);
  h.answerBox("", platform::kIdOK, -1);
  HFHeadless hf;
  HFInstall(&hf);
  GLBBandEmpty.fill(-9999.0f);
  GLBBandZero.fill(0.0f);
  exportSeeds(h);
  demSeeds();
  dtedSeeds();
  textSeeds();
  scriptSeeds();
  globeSeeds();
  positionSeeds();
  jobSeeds();
  HFInstall(nullptr);
  platform::setBackend(nullptr);
  return 0;
}
