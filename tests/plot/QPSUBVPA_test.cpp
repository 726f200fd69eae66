// The vector plot assembler: line cutting, parameter forms, the drawing,
// image and control instructions, the plot-file loop and bad input.
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/HFSERVICES.h"
#include "core/QMSQUEEZ.h"
#include "platform/headless/headless.h"
#include "platform/locale.h"
#include "plot/QPSUBVPA.h"
#include "plot_test_util.h"

using namespace plottest;

namespace {

// Each test starts with store 0 as an 80 x 60 image of 3 bands named bild.fix, the plot library
// freshly initialised, the error, abort and line-number globals at zero, the decimal separator
// switched to a comma, and a private temporary directory for plot files; TearDown undoes these in
// reverse order.
class VpaTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // Installs the headless services object, so status texts, progress values and shown stores
    // land in hf, where the tests read them.
    HFInstall(&hf);
    // The previous separator is saved before it is changed so TearDown can put it back; with the
    // comma in force, "IMAGESET RADBLEV 12,5" reads as 12.5.
    decimal = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    makeStore(0, 80, 60, 3);
    RMFileName[0] = "bild.fix";
    // The plot library is initialised here, which gives the defaults the tests expect, such as
    // PENSIZE 1, the same value INIT restores.
    PLTInit();
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    VPALineNumber = 0;
    // The process id in the name keeps test processes running at the same time from sharing or
    // deleting each other's files.
    dir = std::filesystem::temp_directory_path() / ("vpa_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    platform::setDecimalSeparator(decimal);
    HFInstall(nullptr);
    PlotTest::TearDown();
  }
  // Runs one line on store 0; returns the result byte.
  static uint8_t run(const std::string& line) {
    VPALine = line;
    // Clearing the code first means the returned byte reflects only this line, not a code left by
    // an earlier call.
    FIXErrCode = 0;
    SUBVpaExecute(RMMat[0], 0, FIXErrCode);
    return FIXErrCode;
  }
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    // Binary mode keeps "\r\n" and embedded NUL bytes exactly as written; the temporary stream is
    // closed, and so flushed, before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Runs a plot file through the command procedure.
  uint8_t plotFile(const std::string& path) {
    // Queues the path as the answer to the file dialog that SUBVpaPlotFile opens; stores 4 and 0
    // are passed, and the tests inspect store 0.
    h->answerOpen(path);
    FIXErrCode = 0;
    SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
    return FIXErrCode;
  }
  HFHeadless hf;
  // Holds the separator found at SetUp; the '.' initialiser is only a default before SetUp runs.
  char decimal = '.';
  std::filesystem::path dir;
};

TEST_F(VpaTest, LineCuttingAndKeywords) {
  ASSERT_EQ(run("SET COORDMODE 0"), 0);
  // blank is the store after only the SET line, used both to reset the store and as the picture of
  // "nothing drawn".
  const ImageMatrix blank = RMMat[0];
  EXPECT_EQ(run("LINE 10,20 30,40 7"), 0);
  const ImageMatrix upper = RMMat[0];
  EXPECT_FALSE(same(blank, upper));
  RMMat[0] = blank;
  // A lower-case keyword, several blanks and a tab between parameters must give the same pixels as
  // the upper-case, single-blank form.
  EXPECT_EQ(run("line 10,20   30,40\t7"), 0);
  EXPECT_TRUE(same(upper, RMMat[0]));
  // A blank or tab before the keyword: nothing.
  for (const char* line : {"\tLINE 10,20 30,40 7", " LINE 10,20 30,40 7", "", "GIBTS 1,1 2", "REM LINE 1,1 9,9 5"}) {
    RMMat[0] = blank;
    // The preset 33 shows that SUBVpaExecute writes 0 itself rather than just leaving the code
    // untouched.
    FIXErrCode = 33;
    VPALine = line;
    SUBVpaExecute(RMMat[0], 0, FIXErrCode);
    EXPECT_EQ(FIXErrCode, 0) << line;
    EXPECT_TRUE(same(blank, RMMat[0])) << line;
  }
}

TEST_F(VpaTest, RectClosedFormAndGreyVectors) {
  // Every band, margins included, starts at 7, so untouched pixels can be recognised afterwards.
  std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 7.0f);
  const ImageMatrix before = RMMat[0];
  ASSERT_EQ(run("SET COORDMODE 0"), 0);
  // "." in the outline place leaves the outline out, and 200 is the fill vector; because it holds
  // one value, band 1 is filled with 200 and bands 2 and 3 with 0.
  ASSERT_EQ(run("RECT 10,10 50,40 . 200"), 0);
  int64_t block = 0;
  for (int64_t b = 1; b <= 3; ++b)
    for (int64_t y = RMMat[0].ylo(); y <= RMMat[0].yhi(); ++y)
      for (int64_t x = RMMat[0].xlo(); x <= RMMat[0].xhi(); ++x) {
        // The corners are inclusive: x runs from 10 to 50 and y from 10 to 40.
        const bool in = x >= 10 && x <= 50 && y >= 10 && y <= 40;
        block += in && b == 1;
        ASSERT_EQ(RMMat[0].at(x, y, b), in ? (b == 1 ? 200.0f : 0.0f) : 7.0f) << x << "," << y << "," << b;
      }
  // 41 columns times 31 rows gives 1271 band-1 pixels carrying the fill.
  EXPECT_EQ(block, 41 * 31);
  // The outline in 5, the fill "," in zeros (a lone comma is no empty value).
  RMMat[0] = before;
  ASSERT_EQ(run("RECT 10,10 50,40 5 ,"), 0);
  // (10,25) lies on the left edge and so takes the outline value; (30,25) lies inside.
  EXPECT_EQ(RMMat[0].at(10, 25, 1), 5.0f);
  EXPECT_EQ(RMMat[0].at(30, 25, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(30, 25, 3), 0.0f);
  // Without a fill vector: the outline only.
  RMMat[0] = before;
  ASSERT_EQ(run("RECT 10,10 50,40 5"), 0);
  EXPECT_EQ(RMMat[0].at(10, 25, 1), 5.0f);
  EXPECT_EQ(RMMat[0].at(30, 25, 1), 7.0f);
  // A point without y reads y = 0.
  RMMat[0] = before;
  ASSERT_EQ(run("PIXEL 12 99"), 0);
  // Only band 1 gets 99; band 2 becomes 0 because the one-value vector is padded with zeros.
  EXPECT_EQ(RMMat[0].at(12, 0, 1), 99.0f);
  EXPECT_EQ(RMMat[0].at(12, 0, 2), 0.0f);
}

// A .vpa file against the same figures drawn by direct plot-library calls.
TEST_F(VpaTest, FileMatchesDirectCalls) {
  // Store 8 is a 5 x 5 stamp with a single 255 pixel at (3,3); the direct PLTPointSign call passes
  // it explicitly, so the file's POINTSIGN line must reach the same store for the two results to
  // match.
  makeStore(8, 5, 5, 3, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 255.0f : 0.0f; });
  RMFileName[8] = "sig.fix";
  PLTSignBackTag.clear();
  PLTSignMaskTag.clear();
  // Both runs share this grey-constant table, so any line that reads it gets the same values in
  // each run.
  GLBGreyConst = {255, 127.5, 63.75, 0, -127.5, -255};
  // The file mixes "\r\n" and "\n" endings, and both must be accepted as line ends.
  const std::string path = file("figuren.vpa",
                                "SET COORDMODE 0\r\n"
                                "SET PENSIZE 3\n"
                                "LINE 5,5 70,50 255,10,20\n"
                                "CIRCLE 40,30 12.5 9 100\n"
                                "ELLIPSE 20,40 8 4 . 33,44,55\n"
                                "BEZIER 1,1 20,50 50,5 75,55 12\n"
                                "QBEZIER 3,50 40,10 78,50 13\n"
                                "ARC 10,10 20 10 30 0 1 60,30 14\n"
                                "POLYLINE 1,1,10,30,40,2 15\n"
                                "POLYGON 50,50,60,55,70,45 16\n"
                                "PATH \"M 5 5 L 30 8 Q 40 20 50 10\" 17\n"
                                "PIXELSIGN 30,30 65.5\n"
                                "PIXELTEXT 5,20 \"A  B\" C\n"
                                "FATPIXEL 60,10 18\n"
                                "POINT 65,15 19\n"
                                "SET BRUSHSIZE 4\n"
                                "BRUSH 20,20 150,150,150\n"
                                "COPYBRUSH 25,25 20,20\n"
                                "FILTERBRUSH 22,22\n"
                                "POINTSIGN 10,10\n"
                                "FILL 40,30 9 77\n"
                                "CROSSOPEN 2\n"
                                "CROSSSET 60,40 3 2\n");
  const ImageMatrix start = RMMat[0];
  EXPECT_EQ(plotFile(path), 0);
  const ImageMatrix viaFile = RMMat[0];
  // More than 1000 changed band-1 pixels show that the file really drew, so the final equality
  // cannot hold merely between two untouched stores.
  EXPECT_GT(changed(start, viaFile).size(), 1000u);

  RMMat[0] = start;
  // The file run left PENSIZE 3, BRUSHSIZE 4 and cross channel 2 open; re-initialising the library
  // and the cross table lets the direct calls start from the same state.
  PLTInit();
  PLTCrossTable2 = PLTCrossTableData{};
  // Builds a 32-entry, 1-based list with the given values first and zeros after them, the form a
  // parsed grey vector takes.
  auto z = [](std::initializer_list<float> v) {
    QRLList<float> l(1, 32, 0.0f);
    int32_t i = 1;
    for (float x : v) l(i++) = x;
    return l;
  };
  // The first entry, -9999, stands for the "." parameter, as in the file's ELLIPSE line.
  QRLList<float> none = z({-9999});
  ImageMatrix& m = RMMat[0];
  PLTSet("COORDMODE", 0);
  PLTSet("PENSIZE", 3);
  PLTPlotLine(m, 0, P(5, 5), P(70, 50), z({255, 10, 20}), false);
  PLTPlotCircle(m, 0, P(40, 30), 12.5, z({9}), z({100}));
  PLTPlotEllipse(m, 0, P(20, 40), 8, 4, none, z({33, 44, 55}));
  PLTPlotBezier(m, 0, P(1, 1), P(20, 50), P(50, 5), P(75, 55), z({12}));
  PLTPlotQBezier(m, 0, P(3, 50), P(40, 10), P(78, 50), z({13}));
  PLTPlotArc(m, 0, P(10, 10), 20, 10, 30, 0, 1, P(60, 30), z({14}));
  QRLList<double> poly(1, 6);
  const double pl[] = {1, 1, 10, 30, 40, 2};
  for (int i = 0; i < 6; ++i) poly(i + 1) = pl[i];
  PLTPolyline(m, 0, poly, z({15}));
  const double pg[] = {50, 50, 60, 55, 70, 45};
  for (int i = 0; i < 6; ++i) poly(i + 1) = pg[i];
  PLTPolygon(m, 0, poly, z({16}));
  // The quoted path in the file becomes this string, with each blank turned into '~'.
  PLTPath(m, 0, "M~5~5~L~30~8~Q~40~20~50~10", z({17}));
  int32_t code = 66;
  // The file gives 65.5, and the direct call uses 66 for the same sign.
  PLTPixelSign(m, 0, P(30, 30), code);
  // The file line PIXELTEXT 5,20 "A  B" C yields this text: a leading blank, the inner double
  // blank kept, and C appended after a blank.
  PLTPixelText(m, 0, P(5, 20), " A  B C");
  PLTPlotFatPixel(m, 0, P(60, 10), z({18}));
  PLTPlotPoint(m, 0, P(65, 15), z({19}));
  PLTSet("BRUSHSIZE", 4);
  PLTBrush(m, 0, P(20, 20), z({150, 150, 150}));
  PLTCopyBrush(m, 0, P(25, 25), P(20, 20));
  PLTFilterBrush(m, 0, P(22, 22));
  PLTSignBackTag.clear();  // the stamp derives its stores anew, as in the file run
  PLTSignMaskTag.clear();
  PLTPointSign(m, 0, RMMat[8], 8, P(10, 10));
  PLTFill(m, 0, P(40, 30), z({9}), z({77}));
  PLTCrossOpen(m, 0, PLTCrossTable2);
  PLTCrossSet(m, 0, P(60, 40), 3, PLTCrossTable2);
  EXPECT_TRUE(same(viaFile, RMMat[0]));
}

// Every keyword given only its first n parameters, from none up to one short of all, must return
// 0, leave store 0 and its title unchanged and keep PENSIZE at 1.
TEST_F(VpaTest, MissingParametersDrawNothing) {
  struct Kw {
    const char* key;
    std::vector<const char*> params;
  };
  const Kw kws[] = {
      {"PIXEL", {"5,5", "9"}},
      {"FATPIXEL", {"5,5", "9"}},
      {"POINT", {"5,5", "9"}},
      {"LINE", {"5,5", "20,20", "9"}},
      {"BEZIER", {"5,5", "9,30", "30,9", "40,40", "9"}},
      {"QBEZIER", {"5,5", "9,30", "40,40", "9"}},
      {"ARC", {"5,5", "10", "5", "0", "0", "1", "30,30", "9"}},
      {"CIRCLE", {"30,30", "9", "9"}},
      {"ELLIPSE", {"30,30", "9", "4", "9"}},
      {"RECT", {"5,5", "20,20", "9"}},
      {"POLYLINE", {"1,1,30,30", "9"}},
      {"POLYGON", {"1,1,30,30,1,30", "9"}},
      {"PATH", {"M~1~1~L~30~30", "9"}},
      {"FILL", {"30,30", "9", "8"}},
      {"PIXELSIGN", {"30,30", "65"}},
      {"PIXELTEXT", {"30,30", "Hallo"}},
      {"POINTSIGN", {"30,30"}},
      {"BRUSH", {"30,30", "9"}},
      {"COPYBRUSH", {"30,30", "10,10"}},
      {"FILTERBRUSH", {"30,30"}},
      {"CROSSOPEN", {"1"}},
      {"CROSSSET", {"30,30", "3", "1"}},
      {"CROSSCLEAR", {"3", "1"}},
      {"CROSSCLOSE", {"1"}},
      {"CROSSABORT", {"1"}},
      {"IMAGENEW", {"30", "20", "1", "MONO"}},
      {"IMAGESET", {"COMTITL", "x"}},
      {"SET", {"PENSIZE", "9"}},
  };
  makeStore(8, 3, 3, 3, [](int64_t, int64_t, int64_t) { return 255.0f; });
  run("SET COORDMODE 0");
  run("SET BRUSHSIZE 3");
  run("SET BRUSHSTRENGTH 30");
  // A uniform 1 in every band makes any drawn value visible, zero included.
  std::fill(RMMat[0].data(), RMMat[0].data() + RMMat[0].size(), 1.0f);
  const ImageMatrix before = RMMat[0];
  const FIXHeader header = RMHeader[0];
  for (const Kw& k : kws) {
    for (size_t n = 0; n < k.params.size(); ++n) {
      std::string line = k.key;
      // n stops one short of k.params.size(), so the last parameter is always missing.
      for (size_t i = 0; i < n; ++i) line += std::string(" ") + k.params[i];
      SCOPED_TRACE(line);
      EXPECT_EQ(run(line), 0);
      EXPECT_TRUE(same(before, RMMat[0]));
      EXPECT_EQ(PENSIZE, 1);
    }
  }
  EXPECT_TRUE(RMHeader[0].ComTitl == header.ComTitl);
  // With all parameters they draw (the set-up instructions aside).
  EXPECT_EQ(run("BRUSH 30,30 9"), 0);
  EXPECT_FALSE(same(before, RMMat[0]));
  // A cross channel other than 1 or 2 does nothing.
  RMMat[0] = before;
  EXPECT_EQ(run("CROSSOPEN 1"), 0);
  // Channel 0 leaves the store as it was, while the same line on channel 1 draws.
  EXPECT_EQ(run("CROSSSET 10,10 4 0"), 0);
  EXPECT_TRUE(same(before, RMMat[0]));
  EXPECT_EQ(run("CROSSSET 10,10 4 1"), 0);
  EXPECT_FALSE(same(before, RMMat[0]));
}

// IMAGENEW replaces store 0 with a zeroed image 300 wide. For CMYK, RGB and MONO the given band
// count is overridden (7 becomes 4, 1 becomes 3, 5 becomes 1), and LAB keeps its 2. A missing
// model does nothing and returns 0, and out-of-range counts or sizes give 86 without touching the
// store.
TEST_F(VpaTest, ImageNew) {
  struct Case {
    const char* line;
    uint8_t result;
    int32_t bands;  // 0: store 0 unchanged
    const char* model;
  };
  const Case cases[] = {
      {"IMAGENEW 300 200 7 cmyk", 0, 4, "CMYK"},
      {"IMAGENEW 300 200 2 Lab", 0, 2, "LAB"},
      {"IMAGENEW 300 200 1 RGB", 0, 3, "RGB"},
      {"IMAGENEW 300 200 5 \"mono\"", 0, 1, "MONO"},
      {"IMAGENEW 300 200 256 MONO", 86, 0, ""},
      {"IMAGENEW 300 200 -1 MONO", 86, 0, ""},
      {"IMAGENEW 300 200 1", 0, 0, ""},
      {"IMAGENEW 300 200 300", 86, 0, ""},
      {"IMAGENEW 300 200 33 MULTI", 86, 0, ""},
      {"IMAGENEW 1E300 1E300 3 RGB", 86, 0, ""},
      {"IMAGENEW 262144 262144 32 MULTI", 86, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    makeStore(0, 80, 60, 3, [](int64_t, int64_t, int64_t) { return 5.0f; });
    RMFileName[0] = "bild.fix";
    // Occupancy is cleared first, so the -1 afterwards proves that IMAGENEW marked the store.
    RMOccupied[0] = 0;
    const ImageMatrix before = RMMat[0];
    const FIXHeader header = RMHeader[0];
    EXPECT_EQ(run(c.line), c.result);
    if (c.bands == 0) {
      EXPECT_TRUE(same(before, RMMat[0]));
      EXPECT_TRUE(RMHeader[0].RadMode == header.RadMode && RMHeader[0].ImgXXXX == header.ImgXXXX);
      EXPECT_EQ(RMOccupied[0], 0);
      continue;
    }
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.bands);
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 300);
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), c.model);
    EXPECT_EQ(RMHeader[0].ImgDTyp.trimmed(), "FIXPOINT");
    EXPECT_EQ(RMMat[0].nb(), c.bands);
    // The matrix is 32 columns wider than the image width because the margins are included.
    EXPECT_EQ(RMMat[0].nx(), 300 + 32);
    EXPECT_EQ(*std::max_element(RMMat[0].data(), RMMat[0].data() + RMMat[0].size()), 0.0f);
    // The store keeps its file name.
    EXPECT_EQ(RMFileName[0], "bild.fix");
  }
}

// Each IMAGESET case starts from a fresh header and checks the one field it sets. Abbreviated keys
// ("dattype si") and quoted or '~'-joined text work. Integers are clamped to the int32 range and
// truncated (2.5 gives 2). GEOTYPE keeps 8 characters. Decimal fields are scaled by 10000, so
// "12,5" becomes 125000, and "255,5" or "255.5" becomes 2555000.
TEST_F(VpaTest, ImageSet) {
  struct Case {
    const char* line;
    uint8_t result;
    std::function<bool(const FIXHeader&)> check;
  };
  const Case cases[] = {
      {"IMAGESET DATTYPE single", 0, [](auto& h) { return h.ImgDTyp.trimmed() == "SINGLE"; }},
      {"IMAGESET dattype si", 0, [](auto& h) { return h.ImgDTyp.trimmed() == "SINGLE"; }},
      {"IMAGESET DATTYPE Byte", 0, [](auto& h) { return h.ImgDTyp.trimmed() == "BYTE"; }},
      {"IMAGESET DATTYPE B", 0, [](auto& h) { return h.ImgDTyp.trimmed() == "SINGLE"; }},
      {"IMAGESET REFUNIT km", 0, [](auto& h) { return h.GeoNUni.trimmed() == "KM"; }},
      {"IMAGESET REFUNIT mm", 0, [](auto& h) { return h.GeoNUni.trimmed() == "MM"; }},
      {"IMAGESET REFUNIT e", 0, [](auto& h) { return h.GeoNUni.trimmed() == "E"; }},
      {"IMAGESET REFUNIT m", 0, [](auto& h) { return h.GeoNUni.trimmed() == "M"; }},
      {"IMAGESET REFUNIT inches", 0, [](auto& h) { return h.GeoNUni.trimmed() == "INCH"; }},
      {"IMAGESET REFUNIT degree", 0, [](auto& h) { return h.GeoNUni.trimmed() == "DEGREE"; }},
      {"IMAGESET REFUNIT Mile", 0, [](auto& h) { return h.GeoNUni.trimmed() == "NONE"; }},
      {"IMAGESET AUXPAR1 -2500000000", 0, [](auto& h) { return h.AuxPar1.lo == -2147483647 - 1; }},
      {"IMAGESET AUXPAR6 2.5", 0, [](auto& h) { return h.AuxPar6.lo == 2; }},
      {"IMAGESET AUXPAR3 3000000000", 0, [](auto& h) { return h.AuxPar3.lo == 2147483647; }},
      {"IMAGESET COMNOTE Meine~Notiz", 0, [](auto& h) { return h.ComNote.trimmed() == "Meine Notiz"; }},
      {"IMAGESET COMTITL \"Meine Karte\"", 0, [](auto& h) { return h.ComTitl.trimmed() == "Meine Karte"; }},
      {"IMAGESET GEOTYPE ABCDEFGHIJK", 0, [](auto& h) { return h.GeoType.str() == "ABCDEFGH"; }},
      {"IMAGESET RADBLEV 12,5", 0, [](auto& h) { return h.RadBLev == 125000; }},
      {"IMAGESET RADWLEV abc", 86, [](auto& h) { return h.RadWLev == 0; }},
      {"IMAGESET GEOSWPX 255,5", 0, [](auto& h) { return h.GeoSWPX == 2555000; }},
      {"IMAGESET GEOSWPX 255.5", 0, [](auto& h) { return h.GeoSWPX == 2555000; }},
      {"IMAGESET GEONEPY 1E20", 86, [](auto& h) { return h.GeoNEPY == 60 * 10000; }},
      {"IMAGESET MAPSCAL 25000", 0, [](auto& h) { return h.GeoScaX == 25000LL * 10000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    makeStore(0, 80, 60, 3);
    // Presetting the unit and the white level lets the "Mile" and "abc" cases check against a
    // known value.
    RMHeader[0].GeoNUni = "NONE";
    RMHeader[0].RadWLev = 0;
    EXPECT_EQ(run(c.line), c.result);
    EXPECT_TRUE(c.check(RMHeader[0]));
  }
  // No keys: the header stays.
  for (const char* line : {"IMAGESET IMGDTYP BYTE", "IMAGESET GEONUNI KM", "IMAGESET GEOSCAX 5", "IMAGESET GEOSCAY 5",
                           "IMAGESET RADMODE RGB"}) {
    makeStore(0, 80, 60, 3);
    const FIXHeader before = RMHeader[0];
    EXPECT_EQ(run(line), 0);
    EXPECT_EQ(std::memcmp(&before, &RMHeader[0], sizeof(FIXHeader)), 0) << line;
  }
}

TEST_F(VpaTest, SettingsShowStopAndResults) {
  EXPECT_EQ(run("set pensize 7"), 0);
  EXPECT_EQ(PENSIZE, 7);
  EXPECT_EQ(run("SET TEXTSHIFT 3,4"), 0);
  // TEXTSHIFT takes an x,y pair.
  EXPECT_EQ(TEXTSHIFT, (std::array<int32_t, 2>{3, 4}));
  EXPECT_EQ(run("INIT"), 0);
  // INIT returns the settings to the library defaults, PENSIZE 1 among them.
  EXPECT_EQ(PENSIZE, 1);
  EXPECT_EQ(run("SHOW"), 0);
  ASSERT_EQ(hf.shownStores.size(), 1u);
  // STOP: OK goes on, Cancel gives 90; PAUSE shows the store first.
  VPALineNumber = 12;
  h->answerBox("Vektorplotassembler-Stop in Zeile 12", platform::kIdOK);
  EXPECT_EQ(run("STOP Halt~hier"), 0);
  ASSERT_EQ(h->boxes().size(), 1u);
  // The '~' in the STOP text turns into a blank, and a fixed continue prompt is appended after two
  // line breaks.
  EXPECT_EQ(h->boxes()[0].prompt, "Halt hier\r\n\r\nWeiter plotten ... ");
  EXPECT_EQ(h->boxes()[0].buttons & 7, platform::kMbOKCancel);
  EXPECT_EQ(hf.text2.text(), "Halt hier");
  h->answerBox("Vektorplotassembler-Pause in Zeile 12", platform::kIdCancel);
  // Cancel in the box yields result 90; PAUSE without text shows only the prompt, and it shows the
  // store first, which brings the count to 2.
  EXPECT_EQ(run("PAUSE"), 90);
  EXPECT_EQ(h->boxes()[1].prompt, "\r\n\r\nWeiter plotten ... ");
  EXPECT_EQ(hf.shownStores.size(), 2u);
  // A plot-library code does not survive the line; a trapped fault does.
  EXPECT_EQ(run("FILL -100,-100 1 2"), 0);
  EXPECT_EQ(run("IMAGESET GEONEPY 1E20"), 86);
  EXPECT_EQ(run("PIXELSIGN 5,5 1E12"), 86);
  // An unknown SET name: the plot library's box, result 0.
  h->answerBox("Plotlib", platform::kIdOK);
  EXPECT_EQ(run("SET GIBTS 1"), 0);
  std::string manual;
  // Zeroing PLTIsInit lets the -1 afterwards show that SUBVpaDescription initialises the library
  // before it hands back the manual.
  PLTIsInit = 0;
  SUBVpaDescription(manual);
  EXPECT_EQ(PLTIsInit, -1);
  EXPECT_NE(manual.find("DOKUMENTATION VECTOR PLOT ASSEMBLER VPA"), std::string::npos);
  EXPECT_EQ(manual, PLTManualText);
}

TEST_F(VpaTest, PlotFileLoop) {
  // Cancelled dialog.
  h->cancelDialog();
  FIXErrCode = 0;
  SUBVpaPlotFile(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(hf.text2.text(), "VPA-Plot abgebrochen");
  // Empty file.
  const ImageMatrix before = RMMat[0];
  // An empty file reports the end-of-file status and draws nothing.
  EXPECT_EQ(plotFile(file("leer.vpa", "")), 0);
  EXPECT_EQ(hf.text2.text(), "Vektorplotassembler: Dateiende erreicht. Fertig.");
  EXPECT_TRUE(same(before, RMMat[0]));
  // Statuses, progress range, a faulting middle line, persisting parameters.
  std::string text = "SET PENSIZE 5\n";
  for (int i = 2; i <= 45; ++i) text += i == 20 ? "PIXELSIGN 5,5 1E12\n" : "REM " + std::string(40, 'x') + "\n";
  const std::string path = file("lang.vpa", text);
  hf.text2.log.clear();
  EXPECT_EQ(plotFile(path), 0);
  EXPECT_EQ(PENSIZE, 5);
  // The progress maximum is the file size in thousands of bytes plus 10: 14 + 19 + 43 x 45 = 1968
  // bytes gives 11.968.
  EXPECT_NEAR(hf.progressBar1.max(), text.size() / 1000.0 + 10, 1e-9);
  EXPECT_EQ(hf.progressBar1.min(), 1);
  const auto& log = hf.text2.log;
  EXPECT_EQ(log.front(), "Vektorplot aus Assemblerdatei ...");
  // Each line reports the file path and its line number.
  EXPECT_NE(std::find(log.begin(), log.end(), "Vektorplotassembler: Datei »" + path + "«, Zeile 45"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Vektorplot, Zeile : Adresse 40"), log.end());
  EXPECT_EQ(log.back(), "Vektorplotassembler: Dateiende erreicht. Fertig.");
  EXPECT_EQ(VPALineNumber, 45);
  // The plot parameters persist into the next file.
  EXPECT_EQ(plotFile(file("weiter.vpa", "REM nichts\r\n")), 0);
  EXPECT_EQ(PENSIZE, 5);
  // STOP cancelled in line 4: lines 5... unread.
  h->answerBox("Vektorplotassembler-Stop in Zeile 4", platform::kIdCancel);
  EXPECT_EQ(plotFile(file("stop.vpa", "REM\nREM\nREM\nSTOP\nSET PENSIZE 9\n")), 90);
  EXPECT_EQ(hf.text2.text(), "Vektorplotassembler: Bei STOP- oder PAUSE-Befehl abgebrochen.");
  EXPECT_EQ(VPALineNumber, 4);
  EXPECT_EQ(PENSIZE, 5);
  // Operator abort at a progress poll: 91.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "REM\n";
  // The handler registered for event poll 1 sets the abort flag; the loop then stops with 91 once
  // 20 lines have been counted.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  EXPECT_EQ(plotFile(file("abbruch.vpa", many)), 91);
  EXPECT_EQ(hf.text2.text(), "Vektorplot: Abbruch durch Bediener.");
  EXPECT_EQ(VPALineNumber, 20);
  // Cleared so that the abort does not leak into later calls.
  FIXAbortSignal = 0;
  // A missing file: a trapped fault.
  EXPECT_EQ(plotFile((dir / "fehlt.vpa").string()), 86);
}

TEST_F(VpaTest, BlocksOfTenThousandLines) {
  std::string text;
  // 30000 lines must produce exactly three block statuses, one per 10000 lines, and six shown
  // stores.
  for (int i = 0; i < 30000; ++i) text += "REM\n";
  hf.text2.log.clear();
  EXPECT_EQ(plotFile(file("gross.vpa", text)), 0);
  std::vector<std::string> blocks;
  for (const std::string& t : hf.text2.log)
    if (t.rfind("Vektorplot: Block ", 0) == 0) blocks.push_back(t);
  EXPECT_EQ(blocks, (std::vector<std::string>{"Vektorplot: Block 1 ... ", "Vektorplot: Block 2 ... ",
                                              "Vektorplot: Block 3 ... "}));
  EXPECT_EQ(hf.shownStores.size(), 6u);
}

// Bad input: every case ends without a crash, with a result, and with bounded memory.
TEST_F(VpaTest, BadInputTable) {
  // A 1 MiB run of 'x', used as REM text and inside a coordinate.
  const std::string mb(1 << 20, 'x');
  std::string numbers;
  // 100000 values from 0 to 255 as one grey vector, far longer than the 32-entry lists these tests
  // build.
  for (int i = 0; i < 100000; ++i) numbers += (i ? "," : "") + std::to_string(i % 256);
  std::string path = "M 1 1";
  // A path of one move and a million line segments.
  for (int i = 0; i < 1000000; ++i) path += " L 2 2";
  std::string high;
  // Every byte from 0x80 to 0xFF, used as PIXELTEXT text.
  for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
  // The explicit length 11 keeps the NUL byte and the " 9" after it inside the PIXEL line.
  const std::vector<std::string> lines = {
      "PIXELTEXT 5,5 \"unbalanced",
      "LINE \"1,1 2,2 5",
      "REM " + mb,
      "LINE 1," + mb + " 5,5 9",
      std::string("PIXEL 5,5\0 9", 11),
      "PIXELTEXT 5,5 " + high,
      "IMAGENEW 1E300 1E300 3 RGB",
      "IMAGENEW 262144 262144 32 MULTI",
      "PATH \"" + path + "\" 9",
      "PIXEL 5,5 " + numbers,
      "LINE 1E300,-1E300 -1E300,1E300 9",
      "CIRCLE 1E300,-1E300 10 9 9",
      "ELLIPSE -1E300,1E300 10 5 9 9",
      "RECT -1E300,-1E300 1E300,1E300 . 9",
      "BRUSH 1E300,5 9",
      "POINTSIGN 1E300,1E300",
      "ARC 1E300,1 10 10 0 1 1 -1E300,5 9",
      "FILL 1E300,5 9 8",
      "PIXELSIGN 5,5 &HFFFFFFFFF",
      "POLYGON 1E300,1,-1E300 9",
      "IMAGESET AUXPAR1 1E300",
      "IMAGESET GEOSWPX -1E300",
  };
  makeStore(8, 3, 3, 3, [](int64_t, int64_t, int64_t) { return 100.0f; });
  run("SET COORDMODE 0");
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 60));
    makeStore(0, 80, 60, 3);
    const uint8_t r = run(line);
    // Every line must end with 0 or with 86, the trapped-fault result, and never crash.
    EXPECT_TRUE(r == 0 || r == 86) << int(r);
  }
  // The whole set once more as one file.
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  makeStore(0, 80, 60, 3);
  const uint8_t r = plotFile(file("boese.vpa", all));
  EXPECT_TRUE(r == 0 || r == 86) << int(r);
  // All 22 lines are counted, so neither the unbalanced quotes nor the NUL byte merge or drop
  // lines.
  EXPECT_EQ(VPALineNumber, static_cast<int32_t>(lines.size()));
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)  // the optimised build; sanitizers add their own overhead
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // ru_maxrss is in kilobytes on Linux; divided by 1024 it gives megabytes, and the peak must stay
  // below 512.
  EXPECT_LT(u.ru_maxrss / 1024, 512) << "peak resident memory in MB";
#endif
}

}  // namespace
