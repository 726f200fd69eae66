// Topojob: the job matrix accessors, the runner's checkpoints, failures and a
// production run judged against the same chain on the whole terrain model,
// its TIFF judged by tiffinfo and GDAL.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "core/QRLLIB.h"
#include "giant/batch/BatchCommands.h"
#include "giant/batch/QPSUBBAT.h"
#include "giant/batch/QPSUBBAT_job.h"
#include "matlib/MATNUM.h"
#include "platform/dialogs.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBFIL_rank.h"
#include "terrain/QPSUBCHR.h"
#include "terrain/QPSUBREL.h"
#include "tests/giant/giant_test_util.h"
#include "tests/judge.h"

namespace {

constexpr double kInit = 9140920, kExit = 5240920;
constexpr double kMo = 1315;  // "mo"

class BatchTest : public GiantTest {
 protected:
  void SetUp() override {
    GiantTest::SetUp();
    giantBatchBindCommands();
    BATTestStops = 0;
    OPTGeoIntMod = 3;
    OPTExpMaxBit = 1;
    OPTExpWorMod = 2;
    BATHlzPositionHook = nullptr;
    BATHlzSetHook = nullptr;
  }
  // A job of `rows` rows: the production defaults of these tests, then `cells`.
  std::string job(const std::string& name, std::map<int, double> cells, int rows = 120) {
    std::map<int, double> v = {{1, kInit}, {3, 20},  {5, 11},  {7, 2},   {12, 2},   {13, 2},  {14, 8},
                               {17, 1},    {22, 1},  {31, 100}, {37, 10}, {39, 3},  {101, 2}, {102, 50},
                               {103, 50},  {111, kMo}, {112, 255}, {119, kExit}};
    for (auto [r, x] : cells) v[r] = x;
    std::ostringstream s;
    s << "Topojob\n" << rows << " 2\n";
    for (int r = 1; r <= rows; ++r) s << (v.count(r) ? v[r] : 0.0) << " 0\n";
    writeFile(name, s.str());
    return file(name);
  }
  void topojob(const std::string& jobFile, const std::string& dem, int32_t mode) {
    std::string name = "Topojob starten", t = "NIL", a = jobFile, b = dem;
    int32_t i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, mode, i2, i3, i4, r1, r2, a, b);
  }
  static double height(int x, int y, int) { return 100 + 30 * std::sin(x / 17.0) * std::cos(y / 23.0) + x * 0.2; }
};

// ---- job matrix ---------------------------------------------------------------------------

TEST_F(BatchTest, AccessorsRoundClampAndSpell) {
  // The cent code of the digit "1": the code whose text is "1".
  int one = 27;
  while (one < 100 && MatCentText(one) != "1") ++one;
  ASSERT_LT(one, 100);
  int comma = 27;
  while (comma < 100 && MatCentText(comma) != ",") ++comma;
  BATJobMatrix = MATMatrix(120, 2);
  BATJobMatrix(3, 1) = 10000 + one * 100 + 2;  // "a1b"
  BATJobMatrix(12, 1) = 25;
  BATJobMatrix(14, 1) = 0;
  BATJobMatrix(17, 1) = 2.5;
  BATJobMatrix(22, 1) = 4.5;
  BATJobMatrix(31, 1) = 250;
  BATJobMatrix(67, 1) = 2;  // "b"
  EXPECT_EQ(SUBBatGetInt(12, 1, 20), 20);
  EXPECT_EQ(SUBBatGetInt(14, 1, 64), 1);
  EXPECT_EQ(SUBBatGetInt(22, 1, 8), 4);
  EXPECT_EQ(SUBBatGetInt(17, 1, 8), 2);
  EXPECT_EQ(SUBBatGetInt(12, 30, 20), 20);  // minimum above maximum: the maximum
  int32_t n = 9;
  EXPECT_EQ(SUBBatGetText(3, n), "a1b~~~");
  EXPECT_EQ(n, 6);
  n = 4;
  EXPECT_EQ(SUBBatGetText(4, n), "~~~~");
  n = 2;
  EXPECT_EQ(SUBBatGetText(3, n), "a1");
  EXPECT_EQ(SUBBatGetReal(31), 250);
  EXPECT_THROW(SUBBatGetReal(121), std::exception);

  batch::Job j = batch::readJob();
  EXPECT_EQ(j.name, "a1b~~~");
  EXPECT_EQ(j.nx, 20);
  EXPECT_EQ(j.overlap, 1);
  EXPECT_EQ(j.generalise, 4);
  EXPECT_EQ(j.contourEnlarge, 2.5);
  EXPECT_EQ(j.decimalSign, ",");
  EXPECT_EQ(j.font, "~~~~~ ~~~~ ~~~~");
  EXPECT_EQ(j.marginMode, 2);
  EXPECT_EQ(j.fontSize, 5);
  const struct { double cell; const char* sign; } signs[] = {{1, "."}, {0, "."}, {static_cast<double>(comma), ","}};
  for (const auto& s : signs) {
    BATJobMatrix(67, 1) = s.cell;
    EXPECT_EQ(batch::readJob().decimalSign, s.sign) << s.cell;
  }
  BATJobMatrix(31, 1) = 50;
  EXPECT_EQ(batch::readJob().contourEnlarge, 1);
}

TEST_F(BatchTest, BadMatricesAndKeywords) {
  const std::string dem = makeFix("d.fix", 210, 205, 1, "SINGLE", height);
  // Not a matrix: 86 before anything is cut.
  writeFile("bad.tjm", "nichts\n");
  topojob(file("bad.tjm"), dem, 2);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_GT(FIXErrNumber, 8000);
  EXPECT_NE(FIXErrDescription.find("MATErrCode"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file("d_%a001.fix")));
  // Fewer than 119 rows: 86 after the row-1 check.
  topojob(job("short.tjm", {}, 50), dem, 2);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_FALSE(std::filesystem::exists(file("d_%a001.fix")));
  // Wrong keywords warn, and the run goes on (here into a missing terrain model).
  const std::string warn = "Warnung beim Lesen der Topojobmatrix";
  h->answerBox(warn, platform::kIdOK, 2);
  h->answerBox("Topojob: Fehler", platform::kIdOK);
  topojob(job("kw.tjm", {{1, 0}, {119, kInit}}), file("missing.fix"), 2);
  ASSERT_EQ(h->boxes().size(), 3u);
  EXPECT_EQ(h->boxes()[0].prompt, "Element (1, 1) ist nicht ¢init (09140920). Matrix könnte fehlerhaft sein");
  EXPECT_EQ(h->boxes()[1].prompt,
            "Element (119, 1) ist weder ¢exit (05240920), noch ¢cont (03151420). Matrix könnte fehlerhaft sein");
  EXPECT_EQ(h->boxes()[2].prompt.rfind("Topojob abgebrochen. Fehlercode 86 (Systemfehler bei Datenbearbeitung", 0), 0u);
  EXPECT_TRUE(said(h->boxes()[2].prompt));
}

TEST_F(BatchTest, ProtoEnlargementBeyondTheOverlapLimit) {
  const std::string dem = makeFix("p.fix", 120, 110, 1, "SINGLE", height);
  h->answerBox("Schwerer Topojobmatrixfehler", platform::kIdOK);
  topojob(job("p.tjm", {{12, 1}, {13, 1}, {14, 20}, {17, 4}}), dem, 2);
  EXPECT_EQ(FIXErrCode, 144);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Protovergrößerung * Überlappung ist mit 80 größer als 64. Abbruch., ");
  EXPECT_FALSE(std::filesystem::exists(file("p_abas_%a001.fix")));
  EXPECT_FALSE(std::filesystem::exists(file("p_reli_renew.fix")));
}

// ---- checkpoint ------------------------------------------------------------------------------

TEST_F(BatchTest, TestRunCheckpointYesThenNo) {
  const std::string dem = makeFix("dem.FIX", 120, 110, 1, "SINGLE", height);
  h->answerBox("Quorel Batchbetrieb", platform::kIdYes);
  h->answerBox("Quorel Batchbetrieb", platform::kIdNo);
  topojob(job("t.tjm", {{12, 1}, {13, 1}}), dem, 1);
  ASSERT_EQ(FIXErrCode, 0);
  ASSERT_EQ(h->boxes().size(), 2u);
  std::string nbsp;
  for (int k = 0; k < 65; ++k) nbsp += "\u00A0";
  const std::string tail = "\r\n\r\n\r\nJa\t\tMit Testunterbrechungen fortsetzen\r\nNein\t\tDurchlaufen lassen\r\n"
                           "Abbrechen\tJob abbrechen\r\n";
  EXPECT_EQ(h->boxes()[0].prompt, "DEM, geladen\r\n" + nbsp + "\r\nKachel: 1, 1\r\n-99\r\nBildspeicher: 4\r\n"
                                      "Fehlercode: 0 (Kein Fehler)" + tail);
  EXPECT_EQ(h->boxes()[1].prompt, "DEM, für Generalisierung verkleinert\r\n" + nbsp +
                                      "\r\nKachel: 1, 1\r\nGeneralisierungsvergrößerung: 1\r\nBildspeicher: 24\r\n"
                                      "Fehlercode: 0 (Kein Fehler)" + tail);
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNoCancel);
  EXPECT_EQ(BATTestStops, 0);
  ASSERT_FALSE(hf.shownStores.empty());
  EXPECT_EQ(hf.shownStores[0].first, 4);
  // Tiles carry the terrain model's own extension, products ".fix".
  EXPECT_TRUE(std::filesystem::exists(file("dem_%a001.FIX")));
  EXPECT_TRUE(std::filesystem::exists(file("dem_clin_%a001.fix")));
  EXPECT_TRUE(std::filesystem::exists(file("dem_reli_renew.fix")));
  EXPECT_TRUE(std::filesystem::exists(file("dem_relief.tif")));
  EXPECT_EQ(status(), "Topojob: Bild " + file("dem_reli_renew.fix") + "fertiggestellt, sowie in Tiff-Datei " +
                          file("dem_relief.tif") + " exportiert.");
  // The job name "t" (cent code 20) filled with "~".
  EXPECT_NE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "T~~~~~ %A001 INITIALIZING ..."), hf.text1.log.end());
}

TEST_F(BatchTest, TestRunCancelEndsWithoutBuilding) {
  const std::string dem = makeFix("c.fix", 120, 110, 1, "SINGLE", height);
  h->answerBox("Quorel Batchbetrieb", platform::kIdCancel);
  topojob(job("c.tjm", {{12, 1}, {13, 1}}), dem, 1);
  EXPECT_EQ(h->boxes().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file("c_reli_renew.fix")));
  EXPECT_FALSE(std::filesystem::exists(file("c_clin_%a001.fix")));
  EXPECT_EQ(BATTestStops, -1);
  // A later run of mode 3 keeps the test stops.
  h->answerBox("Quorel Batchbetrieb", platform::kIdCancel);
  topojob(job("c.tjm", {{12, 1}, {13, 1}}), dem, 3);
  EXPECT_EQ(h->boxes().size(), 2u);
}

// ---- phases -----------------------------------------------------------------------------------

TEST_F(BatchTest, PhaseTwoOnlySkipsTilesWithoutLayers) {
  const std::string dem = makeFix("s.fix", 120, 110, 1, "SINGLE", height);
  topojob(job("s1.tjm", {{12, 1}, {13, 1}, {5, 10}}), dem, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(std::filesystem::exists(file("s_clin_%a001.fix")));
  EXPECT_FALSE(std::filesystem::exists(file("s_cnum_%a001.fix")));  // no numbers asked
  EXPECT_FALSE(std::filesystem::exists(file("s_reli_%a001.fix")));
  topojob(job("s2.tjm", {{12, 1}, {13, 1}, {5, 1}, {111, 0}}), dem, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(said("cnum-Datei der Kachel _%a001 nicht gefunden. Kachel wird übergangen ..."));
  const Image r = readFix(file("s_reli_%a001.fix"));
  EXPECT_EQ(r.X(), 120 + 16);
  EXPECT_EQ(r.h.ImgNofB.lo, 3);  // any other colour model: RGB
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(r.at(60, 50, b), 0.0f);
  EXPECT_TRUE(std::filesystem::exists(file("s_relief.tif")));
}

TEST_F(BatchTest, PositioningThatFindsNothingGivesAnEmptyNumberLayer) {
  CMDBind("HLZ-Positioniere", [](CMDParams&) { FIXErrCode = 142; });
  const std::string dem = makeFix("n.fix", 120, 110, 1, "SINGLE", height);
  topojob(job("n.tjm", {{12, 1}, {13, 1}, {82, 20}, {83, 1000000}, {111, 2425}}), dem, 2);  // "xy"
  ASSERT_EQ(FIXErrCode, 0);
  const Image c = readFix(file("n_cnum_%a001.fix"));
  EXPECT_EQ(c.h.ImgDTyp.str(), "BYTE    ");
  EXPECT_EQ(c.at(10, 10), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(file("n_relief.tif")));
  EXPECT_EQ(status(), "Topojob: Bild " + file("n_reli_renew.fix") +
                          "fertiggestellt, aber kein Tiff-Export, da Farbmodell XY.");
}

// A 2 x 2 production run equals, inside every core, the same chain run on the
// whole model in one store; its TIFF passes tiffinfo and GDAL reads the layer.
TEST_F(BatchTest, ProductionRunMatchesTheWholeModelChain) {
  const std::string dem = makeFix("w.fix", 230, 214, 1, "SINGLE", height);
  topojob(job("w.tjm", {}), dem, 2);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const Image built = readFix(file("w_reli_renew.fix"));
  ASSERT_EQ(built.X(), 230);
  ASSERT_EQ(built.Y(), 214);

  // The chain on the whole model: contours of 10, widened by 3, grey 1:1.
  FIXClearValue = -9999.0f;
  FIXMatRead(RMHeader[24], RMMat[24], dem);
  RMOccupied[24] = -1;
  SUBRelContours(RMMat[24], 24, RMMat[25], 25, 255.0f, 1, 10);
  QRLSetGreyNorm(RMHeader[25], 1);
  SUBFilRank(RMMat[25], 25, RMMat[27], 27, 3, "MAXIMUM ROUNDED");
  double f = 1, o = 0;
  SUBAriGreyTransform(RMMat[27], 27, RMMat[0], 0, f, o);
  RMHeader[0].ImgDTyp = "BYTE";
  FIXMatWrite(RMHeader[0], RMMat[0], file("whole.fix"));
  const Image whole = readFix(file("whole.fix"));
  int differ = 0, lines = 0;
  for (int y = 4; y <= 211; ++y)
    for (int x = 4; x <= 227; ++x) {
      differ += built.at(x, y) != whole.at(x, y);
      lines += whole.at(x, y) != 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lines, 1000);

  if (QUOREL_HAVE_JUDGES(.tools = {"tiffinfo"})) {
    const std::string info = run({"tiffinfo", file("w_relief.tif")});
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  }
  if (QUOREL_HAVE_JUDGES(.python = {"osgeo.gdal", "numpy"})) {
    const std::string py =
        "import sys, numpy as np\nfrom osgeo import gdal\n"
        "t = gdal.Open(sys.argv[1]).ReadAsArray().astype(np.float64)\n"
        "R = 230 + 31 - (230 + 31) % 32\n"
        "raw = np.fromfile(sys.argv[2], np.uint8, offset=512).reshape(214, R)[::-1, :230].astype(np.float64)\n"
        "print('same' if np.array_equal(t, raw) or np.array_equal(255 - t, raw) else 'differ')\n";
    writeFile("t.py", py);
    EXPECT_EQ(run({"python3", file("t.py"), file("w_relief.tif"), file("w_reli_renew.fix")}),
              "same\n");
  }
}

}  // namespace

namespace {

// Generalisation filter 2 (binomial 5 taps, cascaded) and post-filter 1
// (binomial 3 x 3) against numpy's separable binomial smoothing; sub-contours
// of intensity 500000 carry half the line value; the job's lettering settings
// stay after the run.
TEST_F(BatchTest, FiltersSubContoursAndSettings) {
  const std::string dem = makeFix("k.fix", 120, 110, 1, "SINGLE", height);
  topojob(job("k.tjm", {{12, 1}, {13, 1}, {23, 2}, {24, 1}, {41, 5}, {42, 500000}, {43, 1}, {54, 12}, {61, 30}}),
          dem, 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(FontSize, 12);
  EXPECT_EQ(MaxAngle, 30);
  EXPECT_EQ(FontName, "~~~~~ ~~~~ ~~~~");
  EXPECT_EQ(DecimalSign, ".");
  const Image clin = readFix(file("k_clin_%a001.fix"));
  int half = 0, full = 0;
  for (int y = 1; y <= clin.Y(); ++y)
    for (int x = 1; x <= clin.X(); ++x) {
      const float v = clin.at(x, y);
      EXPECT_TRUE(v == 0 || v == 128 || v == 255) << v;
      half += v == 128;
      full += v == 255;
    }
  EXPECT_GT(half, 100);
  EXPECT_GT(full, 100);
  QUOREL_NEED_JUDGES(.python = {"numpy"});
  const std::string py =
      "import sys, numpy as np\n"
      "def load(p, X, Y):\n"
      "  R = (4 * X + 31) // 32 * 32\n"
      "  return np.fromfile(p, np.uint8, offset=512)[:R * Y].reshape(Y, R)[:, :4 * X].copy().view('<f4').astype(np.float64)\n"
      "T = load(sys.argv[1], 136, 126)\n"
      "G = load(sys.argv[2], 136, 126)\n"
      "def smooth(a, k):\n"
      "  k = np.array(k, np.float64); k /= k.sum(); n = len(k) // 2\n"
      "  b = sum(k[i] * np.roll(a, n - i, 0) for i in range(len(k)))\n"
      "  return sum(k[i] * np.roll(b, n - i, 1) for i in range(len(k)))\n"
      "W = smooth(smooth(T, [1, 4, 6, 4, 1]), [1, 2, 1])\n"
      "d = np.abs(W - G)[8:-8, 8:-8].max()\n"
      "print('ok' if d < 2e-3 else 'off %g' % d)\n";
  writeFile("f.py", py);
  EXPECT_EQ(run({"python3", file("f.py"), file("k_%a001.fix"), file("k_agen_%a001.fix")}),
            "ok\n");
}

}  // namespace

namespace {

TEST_F(BatchTest, CheckpointWithoutBox) {
  BATTestStops = -1;
  for (uint8_t code : {90, 91}) {
    FIXErrCode = code;
    EXPECT_FALSE(SUBBatErrorDialog(0, "x", 1, 1, "", 0));
  }
  BATTestStops = 0;
  FIXErrCode = 86;
  EXPECT_TRUE(SUBBatErrorDialog(0, "x", 1, 1, "", 0));
  EXPECT_TRUE(h->boxes().empty());
}

// Any other colour model than mo, xy, rg, cm colours the layer in RGB with
// the intensities 64, 192, 255.
TEST_F(BatchTest, UnknownColourModelGivesFixedRgb) {
  const std::string dem = makeFix("z.fix", 120, 110, 1, "SINGLE", height);
  topojob(job("z.tjm", {{12, 1}, {13, 1}, {111, 2626}}), dem, 2);  // "zz"
  ASSERT_EQ(FIXErrCode, 0);
  const Image reli = readFix(file("z_reli_%a001.fix"));
  ASSERT_EQ(reli.h.ImgNofB.lo, 3);
  FIXMatRead(RMHeader[10], RMMat[10], file("z_clin_%a001.fix"));
  RMOccupied[10] = -1;
  double r = 64, g = 192, b = 255;
  SUBChrMono2Rgb(RMMat[10], 10, RMMat[11], 11, r, g, b);
  RMHeader[11].ImgDTyp = "BYTE";
  FIXMatWrite(RMHeader[11], RMMat[11], file("want.fix"));
  const Image want = readFix(file("want.fix"));
  int differ = 0, lines = 0;
  for (int band = 1; band <= 3; ++band)
    for (int y = 1; y <= reli.Y(); ++y)
      for (int x = 1; x <= reli.X(); ++x) {
        differ += reli.at(x, y, band) != want.at(x, y, band);
        lines += band == 1 && reli.at(x, y, 1) != reli.at(1, 1, 1);
      }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lines, 100);
}

}  // namespace

namespace {

// Proto-enlargement by 2: the tiles' overlap doubles in their headers, and the
// building puts one split pixel between the enlarged cores.
TEST_F(BatchTest, ProtoEnlargementDoublesOverlapAndSplitsByOne) {
  const std::string dem = makeFix("e.fix", 210, 206, 1, "SINGLE", height);
  topojob(job("e.tjm", {{14, 5}, {17, 2}}), dem, 2);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const Image abas = readFix(file("e_abas_%a001.fix"));
  EXPECT_EQ(abas.h.AuxPar1.lo, 10);
  const Image reli = readFix(file("e_reli_%b002.fix"));
  EXPECT_EQ(reli.h.AuxPar1.lo, 10);
  const int cw = reli.X() - 20, ch = reli.Y() - 20;
  const Image built = readFix(file("e_reli_renew.fix"));
  EXPECT_EQ(built.X(), 2 * cw + 1);
  EXPECT_EQ(built.Y(), 2 * ch + 1);
}

}  // namespace

namespace {

// The contour-number steps of the production run, driven through the hooks the
// program wires to the lettering library: a positioning that ends with a
// code (a trapped fault, none found, or success) and a setting that, like the
// real one, ends with 143 and leaves its store alone when the set holds no
// positions, or fails on its own.
uint8_t gPositionCode = 0, gSetCode = 0;
bool gPositions = false;

void fakePosition(ImageMatrix&, int32_t, int32_t, int32_t, int32_t, int32_t, double, double, double, double, bool,
                  bool) {
  FIXErrCode = gPositionCode;
  if (gPositionCode == 86) FIXErrNumber = 6;
  gPositions = gPositionCode == 0;
}

// A number: a 10 x 10 block of 255 on 0.
void fakeSet(ImageMatrix& m, int32_t, int32_t, bool) {
  FIXErrCode = 0;
  if (!gPositions) {
    FIXErrCode = 143;
    return;
  }
  if (gSetCode != 0) {
    FIXErrCode = gSetCode;
    return;
  }
  for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, 1) = (x >= 40 && x < 50 && y >= 40 && y < 50) ? 255.0f : 0.0f;
}

// A positioning or a setting that fails gives the map without numbers (not the
// terrain model as its number layer, whose knock-out leaves one colour), and
// the run names the tile and the code at its end; one that works keeps its
// numbers; none found stays no failure.
TEST_F(BatchTest, ANumberPassThatFailsGivesTheMapWithoutNumbers) {
  BATHlzPositionHook = fakePosition;
  BATHlzSetHook = fakeSet;
  const std::string dem = makeFix("q.fix", 120, 110, 1, "SINGLE", height);
  // The same map without numbers asked for.
  topojob(job("plain.tjm", {{12, 1}, {13, 1}}), dem, 2);
  ASSERT_EQ(FIXErrCode, 0);
  const Image plain = readFix(file("q_reli_renew.fix"));
  int lines = 0;
  for (int y = 1; y <= plain.Y(); ++y)
    for (int x = 1; x <= plain.X(); ++x) lines += plain.at(x, y) != 0;
  ASSERT_GT(lines, 1000);
  const std::string whole = "Topojob: Bild " + file("q_reli_renew.fix") + "fertiggestellt, sowie in Tiff-Datei " +
                            file("q_relief.tif") + " exportiert.";
  const struct {
    const char* what;
    uint8_t position, set;
    bool numbers;      // the number block is set and knocked out of the lines
    uint8_t lostCode;  // 0: the run names no tile
  } cases[] = {
      {"positioning works", 0, 0, true, 0},
      {"a trapped fault in the positioning", 86, 0, false, 86},
      {"no position found", 142, 0, false, 0},
      {"the setting fails", 0, 86, false, 86},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gPositionCode = c.position;
    gSetCode = c.set;
    hf.text2.log.clear();
    topojob(job("n.tjm", {{12, 1}, {13, 1}, {82, 20}, {83, 1000000}}), dem, 2);
    EXPECT_EQ(FIXErrCode, 0);
    const Image cnum = readFix(file("q_cnum_%a001.fix"));
    const Image reli = readFix(file("q_reli_renew.fix"));
    ASSERT_EQ(reli.X(), plain.X());
    ASSERT_EQ(reli.Y(), plain.Y());
    int set = 0, differ = 0, outsideBlock = 0;
    for (int y = 1; y <= cnum.Y(); ++y)
      for (int x = 1; x <= cnum.X(); ++x) set += cnum.at(x, y) != 0;
    for (int y = 1; y <= reli.Y(); ++y)
      for (int x = 1; x <= reli.X(); ++x)
        if (reli.at(x, y) != plain.at(x, y)) {
          ++differ;
          outsideBlock += x < 20 || x >= 70 || y < 20 || y >= 70;
        }
    if (c.numbers) {
      EXPECT_EQ(set, 100);
      EXPECT_GT(differ, 0);  // the knock-out around the number
      EXPECT_EQ(outsideBlock, 0);
    } else {
      EXPECT_EQ(set, 0);
      EXPECT_EQ(differ, 0);
    }
    if (c.lostCode == 0) {
      EXPECT_EQ(status(), whole);
    } else {
      std::string text;
      FIXDescErrorText(c.lostCode, text);
      const std::string code = std::to_string(c.lostCode);
      EXPECT_TRUE(said("Höhenlinienzahlen der Kachel _%a001 nicht gesetzt, Fehlercode " + code + " (" + text +
                       "). Kachel wird ohne Zahlen fertiggestellt ..."));
      EXPECT_EQ(status(), whole + " Ohne Höhenlinienzahlen: Kachel _%a001 (Fehlercode " + code + ").");
    }
  }
  // Two tiles that lose their numbers are named in order.
  gPositionCode = 86;
  const std::string wide = makeFix("q2.fix", 230, 110, 1, "SINGLE", height);
  topojob(job("two.tjm", {{12, 2}, {13, 1}, {82, 20}, {83, 1000000}}), wide, 2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Topojob: Bild " + file("q2_reli_renew.fix") + "fertiggestellt, sowie in Tiff-Datei " +
                          file("q2_relief.tif") +
                          " exportiert. Ohne Höhenlinienzahlen: Kacheln _%a001 (Fehlercode 86), _%a002 (Fehlercode 86).");
}

}  // namespace
