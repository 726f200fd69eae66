// The simple grid (SUBNetPlot, SUBNetDrawLines) and the map grid of net
// parameter files (SUBNetGenerate).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/HFSERVICES.h"
#include "core/QMSQUEEZ.h"
#include "plot/QPSUBNET.h"
#include "plot_test_util.h"
#include "tests/judge.h"

using namespace plottest;

namespace {

using Cells = std::map<std::pair<int, int>, double>;

class NetTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    HFInstall(&hf);
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    SUBNetHelmertHook = nullptr;
    helmertCalls.clear();
  }
  void TearDown() override {
    HFInstall(nullptr);
    SUBNetHelmertHook = nullptr;
    PlotTest::TearDown();
  }
  // Store k of X x Y pixels and `bands` bands whose geo coordinates run from
  // (x, y) at the south-west pixel centre in steps of one unit per pixel.
  static void geoStore(int k, int32_t X, int32_t Y, double x, double y, int bands = 1) {
    makeStore(k, X, Y, bands);
    RMHeader[k].GeoSWPX = static_cast<int64_t>(x * 10000);
    RMHeader[k].GeoSWPY = static_cast<int64_t>(y * 10000);
    RMHeader[k].GeoNEPX = static_cast<int64_t>((x + X - 1) * 10000);
    RMHeader[k].GeoNEPY = static_cast<int64_t>((y + Y - 1) * 10000);
  }
  // Columns (rows) of the whole array whose pixels in every image row
  // (column) are drawn in band 1.
  static std::set<int64_t> fullColumns(int k = 0) {
    const ImageMatrix& m = RMMat[k];
    std::set<int64_t> out;
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
      bool all = true;
      for (int64_t y = 1; y <= RMHeader[k].ImgYYYY.lo && all; ++y) all = m.at(x, y, 1) != 0;
      if (all) out.insert(x);
    }
    return out;
  }
  static std::set<int64_t> fullRows(int k = 0) {
    const ImageMatrix& m = RMMat[k];
    std::set<int64_t> out;
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y) {
      bool all = true;
      for (int64_t x = 1; x <= RMHeader[k].ImgXXXX.lo && all; ++x) all = m.at(x, y, 1) != 0;
      if (all) out.insert(y);
    }
    return out;
  }
  static int64_t drawnCount(int k = 0) {
    const float* d = RMMat[k].data();
    int64_t n = 0;
    for (int64_t i = 0; i < RMMat[k].size(); ++i) n += d[i] != 0;
    return n;
  }
  // A net parameter file of rows x cols with the given cells (others 0).
  static std::string netFile(const Cells& c, int rows = 16, int cols = 5, const std::string& name = "grid.net") {
    std::ofstream o(name);
    o << "Netzparameter\n" << rows << " " << cols << " 0 0\n";
    for (int r = 1; r <= rows; ++r) {
      for (int k = 1; k <= cols; ++k) {
        auto it = c.find({r, k});
        o << (it == c.end() ? 0.0 : it->second) << (k == cols ? "\n" : " ");
      }
    }
    return name;
  }
  // Mode 0 grid of the done criteria: O (500, 500), A (600, 500), spacings
  // 100 and 50, indices 0..2, window (0, 0) - (1000, 1000), value 9, width 1.
  static Cells baseCells() {
    return {{{1, 1}, 0},   {{1, 2}, 0},   {{1, 3}, 1000}, {{1, 4}, 1000}, {{2, 1}, 500}, {{2, 2}, 500},
            {{2, 3}, 600}, {{2, 4}, 500}, {{3, 1}, 100},  {{3, 2}, 50},   {{4, 1}, 0},   {{4, 2}, 0},
            {{4, 3}, 2},   {{4, 4}, 2},   {{5, 1}, 9},    {{5, 2}, 9},    {{7, 1}, 1}};
  }
  static void generate(const std::string& file) {
    std::string path = file;
    SUBNetGenerate(path);
  }
  // The pen tip of one pixel built beforehand, so the first events the test
  // schedules are those of the drawing.
  static void penReady() {
    PLTInit();
    PLTSet("PENSIZE", 1.0);
    PLTPenGenerate();
    PLTPenRegen = 0;
  }
  const std::vector<std::string>& log() const { return hf.text2.log; }
  HFHeadless hf;
  static inline std::vector<MATMatrix> helmertCalls;
  // A similarity solver stand-in: identity both ways, the call recorded.
  static void identityHelmert(MATMatrix& points, MATMatrix& forward, MATMatrix& inverse, bool quiet) {
    EXPECT_FALSE(quiet);
    helmertCalls.push_back(points);
    MatZeros(4, 1, forward);
    forward(1, 1) = 1;
    inverse = forward;
  }
};

// ---- simple grid ------------------------------------------------------------------------------

TEST_F(NetTest, LinePositionsCoverTheExtentAndBeyond) {
  // Geo x from 0 to 95, one unit per pixel: vertical lines at -10, 0, ..., 110,
  // that is image columns -9, 1, ..., 111. The horizontal spacing puts every
  // horizontal line outside the array.
  geoStore(0, 96, 30, 0, 300);
  int32_t pen = 1;
  double sx = 10, sy = 1000, grey = 7;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, grey);
  std::set<int64_t> want;
  for (int64_t c = -9; c <= 111; c += 10) want.insert(c);
  EXPECT_EQ(fullColumns(), want);
  EXPECT_TRUE(fullRows().empty());
  EXPECT_EQ(log().front(), "Vertikale Netzlinien zeichnen ...");
  EXPECT_NE(std::find(log().begin(), log().end(), "Horizontale Netzlinien zeichnen ..."), log().end());
  EXPECT_EQ(log().back(), "Netzlinien zeichnen: Fertig.");
  // Every band takes the grey value.
  geoStore(0, 40, 30, 300, 200, 3);
  sx = 1000;
  sy = 10;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, grey);
  EXPECT_EQ(fullRows(), (std::set<int64_t>{-9, 1, 11, 21, 31, 41}));
  EXPECT_EQ(RMMat[0].at(5, 11, 3), 7.0f);
  EXPECT_EQ(RMMat[0].at(5, 11, 2), 7.0f);
}

TEST_F(NetTest, SpacingsAreCorrectedAndWrittenBack) {
  struct Case {
    double sx, sy, wantX, wantY;
  } cases[] = {{0, 0, 0.000001, 0.000001}, {-0.0000001, -0.5, 0.000001, 0.5}, {-10, 20, 10, 20}};
  for (const Case& c : cases) {
    // A tiny extent keeps the number of lines of the smallest spacing small.
    makeStore(0, 2, 2, 1);
    RMHeader[0].GeoSWPX = 0;
    RMHeader[0].GeoNEPX = 1;  // 0.0001 units
    RMHeader[0].GeoSWPY = 0;
    RMHeader[0].GeoNEPY = 1;
    int32_t pen = 1;
    double sx = c.sx, sy = c.sy, grey = 1;
    SUBNetPlot(RMMat[0], 0, pen, sx, sy, grey);
    EXPECT_EQ(sx, c.wantX);
    EXPECT_EQ(sy, c.wantY);
    EXPECT_EQ(log().back(), "Netzlinien zeichnen: Fertig.");
  }
  // A negative spacing and exchanged corners lay the same lines: the poll
  // reports every line of a spacing of 20.
  auto lines = [&](bool exchanged, double s) {
    geoStore(0, 200, 100, 30, 50);
    if (exchanged) {
      std::swap(RMHeader[0].GeoSWPX, RMHeader[0].GeoNEPX);
      std::swap(RMHeader[0].GeoSWPY, RMHeader[0].GeoNEPY);
    }
    hf.text2.log.clear();
    int32_t pen = 1;
    double sx = s, sy = s, g = 1;
    SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
    return log();
  };
  const std::vector<std::string> plain = lines(false, 20);
  EXPECT_EQ(plain.size(), 1 + 14 + 1 + 9 + 1u);
  EXPECT_EQ(plain[1], "Vertikale Netzlinien zeichnen: Adresse 0");
  EXPECT_EQ(plain[14], "Vertikale Netzlinien zeichnen: Adresse 260");
  EXPECT_EQ(lines(true, -20), plain);
}

TEST_F(NetTest, ParametersAfterTheGridAndTheUndoRecordClosed) {
  geoStore(0, 30, 30, 0, 0);
  PLTInit();
  PLTSet("COORDMODE", 2.0);
  PLTSet("PENSIZE", 9.0);
  PLTUndoClose();
  PLTUndoOpen(RMMat[0]);
  ASSERT_EQ(PLTUndoActive, -1);
  int32_t pen = 3;
  double sx = 10, sy = 10, g = 1;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(COORDMODE, 1);
  EXPECT_EQ(PENSIZE, 3);
  EXPECT_EQ(PLTUndoActive, 0);
}

TEST_F(NetTest, AbortInTheVerticalPassSkipsTheHorizontalOne) {
  geoStore(0, 60, 60, 0, 0);
  penReady();
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  int32_t pen = 1;
  double sx = 10, sy = 10, g = 1;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(log().back(), "Netzlinien zeichnen: Abgebrochen.");
  EXPECT_EQ(std::find(log().begin(), log().end(), "Horizontale Netzlinien zeichnen ..."), log().end());
  EXPECT_TRUE(fullRows().empty());
  EXPECT_EQ(COORDMODE, 1);
  EXPECT_EQ(PENSIZE, 1);
}

TEST_F(NetTest, FarCoordinatesAreStillStoppableAndEnd) {
  // Beyond 2,000,000,000 the poll is not asked; every 1,000 lines events run
  // and the abort request is seen there.
  geoStore(0, 20, 20, 3000000000.0, 0);
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  int32_t pen = 1;
  double sx = 0.01, sy = 1000, g = 1;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(log().back(), "Netzlinien zeichnen: Abgebrochen.");
  // A spacing that no longer moves the coordinate ends the pass.
  geoStore(0, 4, 4, 100000000000.0, 100000000000.0);
  FIXErrCode = 0;
  sx = sy = 0.000001;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(log().back(), "Netzlinien zeichnen: Fertig.");
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(NetTest, ProgressMaximumIsClamped) {
  geoStore(0, 4, 4, 0, 0);
  RMHeader[0].GeoNEPX = RMHeader[0].GeoNEPY = static_cast<int64_t>(2000000) * 10000;
  int32_t pen = 0;  // nothing drawn: only the passes
  double sx = 100000, sy = 100000, g = 1;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(hf.progressBar1.max(), 32767);
  geoStore(0, 4, 4, 0, 0);
  sx = sy = 1000;
  SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
  EXPECT_EQ(hf.progressBar1.max(), 150);  // (2000 - -1000) / 20
}

// Line positions by the grid formulas, computed in python for random extents
// and spacings, against the columns and rows drawn.
TEST_F(NetTest, LinePositionsMatchPythonFormulas) {
  struct Case {
    double lo, s;
  } cases[] = {{0, 10}, {3, 7}, {-41, 6.5}, {17, 2.25}, {-5, 4.75}, {123, 5.5}, {-200, 3}};
  std::ostringstream in;
  std::vector<std::set<int64_t>> ours;
  for (const Case& c : cases) {
    geoStore(0, 40, 10, c.lo, 0);
    int32_t pen = 1;
    double sx = c.s, sy = 1000, g = 1;
    SUBNetPlot(RMMat[0], 0, pen, sx, sy, g);
    ours.push_back(fullColumns());
    in << c.lo << " " << c.lo + 39 << " " << c.s << "\n";
  }
  {
    std::ofstream o("net_cases.txt");
    o << in.str();
  }
  {
    std::ofstream o("net_judge.py");
    o << R"PY(
import math
for line in open("net_cases.txt"):
    lo, hi, s = (float(v) for v in line.split())
    x0 = math.floor((lo - s) / s) * s
    x1 = math.floor((hi + s + s) / s) * s
    cols = []
    x = x0
    while x <= x1:
        c = round(x - lo + 1)
        if -15 <= c <= 40 + 16:
            cols.append(c)
        x += s
    print(" ".join(str(c) for c in cols))
)PY";
  }
  const judge::Verdict v = judge::run({"python3", "net_judge.py"});
  ASSERT_TRUE(v.answered());
  std::istringstream lines(v.out);
  size_t i = 0;
  for (std::string text; std::getline(lines, text);) {
    std::istringstream line(text);
    std::set<int64_t> want;
    int64_t c = 0;
    while (line >> c) want.insert(c);
    ASSERT_LT(i, ours.size());
    EXPECT_EQ(ours[i], want) << "case " << i;
    ++i;
  }
  EXPECT_EQ(i, ours.size());
}

// ---- map grid -----------------------------------------------------------------------------------

TEST_F(NetTest, Mode0GridOfTheDoneCriteria) {
  geoStore(0, 1001, 1001, 0, 0, 2);
  COORDMODE = 1;
  generate(netFile(baseCells()));
  EXPECT_EQ(FIXErrCode, 0);
  // X lines along y = 500, 600, 700; Y lines along x = 500, 550, 600.
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501, 601, 701}));
  EXPECT_EQ(fullColumns(), (std::set<int64_t>{501, 551, 601}));
  EXPECT_EQ(RMMat[0].at(1, 501, 1), 9.0f);
  EXPECT_EQ(RMMat[0].at(1, 501, 2), 9.0f);
  const std::vector<std::string> want{"X-Netzlinien generieren, Index 0", "X-Netzlinien generieren, Index 1",
                                      "X-Netzlinien generieren, Index 2", "Y-Netzlinien generieren, Index 0",
                                      "Y-Netzlinien generieren, Index 1", "Y-Netzlinien generieren, Index 2",
                                      "Netzlinien generieren: Fertig."};
  std::vector<std::string> got;
  for (const auto& t : log())
    if (t.find("Netzlinien generieren") != std::string::npos) got.push_back(t);
  EXPECT_EQ(got, want);
  ASSERT_EQ(hf.shownStores.size(), 1u);
  EXPECT_EQ(hf.shownStores[0].first, 0);
  EXPECT_TRUE(hf.text1.log.empty());
}

TEST_F(NetTest, TurnedGridNorthEastWindowFirstAndMissedLines) {
  // b = 0: the X lines run along y at x = 1200, 1100, ..., 800; the Y lines
  // along x at y = 1900, ..., 2100. The window is given north-east first and
  // leaves out x = 1300 and y = 2200 (index 3 of each family).
  geoStore(0, 601, 401, 700, 1800);
  COORDMODE = 1;
  Cells c = baseCells();
  c[{1, 1}] = 1250;
  c[{1, 2}] = 2150;
  c[{1, 3}] = 750;
  c[{1, 4}] = 1850;
  c[{2, 1}] = 1000;
  c[{2, 2}] = 2000;
  c[{2, 3}] = 1000;
  c[{2, 4}] = 3000;
  c[{4, 1}] = -3;
  c[{4, 2}] = -2;
  c[{4, 3}] = 2;
  c[{4, 4}] = 3;
  generate(netFile(c));
  EXPECT_EQ(FIXErrCode, 0);
  // Drawn segments: columns x - 700 + 1 between rows of y 1850..2150.
  auto column = [](int64_t x, int64_t y) { return RMMat[0].at(x - 699, y - 1799, 1) != 0; };
  for (int64_t x : {800, 900, 1000, 1100, 1200}) EXPECT_TRUE(column(x, 2000)) << x;
  EXPECT_FALSE(column(750, 1860));
  for (int64_t y : {1900, 1950, 2000, 2050, 2100}) EXPECT_TRUE(column(760, y)) << y;
  EXPECT_FALSE(column(760, 2200));
  EXPECT_FALSE(column(1000, 2160));  // clipped to the window
  int lines = 0;
  for (const auto& t : log()) lines += t.rfind("X-Netzlinien generieren, Index ", 0) == 0;
  EXPECT_EQ(lines, 6);
}

TEST_F(NetTest, RefusedFiles) {
  const std::string text =
      "Fehler beim Lesen der Netzparameterdatei, Matrix enthält nicht 5 Spalten oder weniger als 16 Zeilen";
  const std::string files[] = {netFile(baseCells(), 15, 5, "short.net"), netFile(baseCells(), 16, 6, "wide.net"),
                               "missing_grid.net", ""};
  for (const std::string& f : files) {
    geoStore(0, 20, 20, 0, 0);
    h->answerBox("Fehlerabbruch bei Netzgenerierung per VPA", platform::kIdOK);
    FIXErrCode = 0;
    generate(f);
    EXPECT_EQ(FIXErrCode, 20) << f;
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().prompt, text);
    EXPECT_EQ(h->boxes().back().title, "Fehlerabbruch bei Netzgenerierung per VPA");
    EXPECT_EQ(h->boxes().back().buttons, platform::kMbOK);
    EXPECT_EQ(log().back(), text);
    EXPECT_EQ(drawnCount(), 0);
  }
  // 20 rows are accepted.
  geoStore(0, 1001, 1001, 0, 0);
  COORDMODE = 1;
  generate(netFile(baseCells(), 20, 5, "long.net"));
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(fullRows().size(), 3u);
}

TEST_F(NetTest, LineWidthRoundsUpAtHalves) {
  struct Case {
    double width;
    int32_t pen;
  } cases[] = {{0.5, 1}, {6.5, 7}, {0.49, 0}, {2.4, 2}, {4.5, 5}};
  for (const Case& c : cases) {
    geoStore(0, 101, 101, 0, 0);
    COORDMODE = 1;
    Cells cells = baseCells();
    cells[{1, 3}] = 100;
    cells[{1, 4}] = 100;
    cells[{2, 1}] = 50;
    cells[{2, 2}] = 50;
    cells[{2, 3}] = 60;
    cells[{2, 4}] = 50;
    cells[{3, 1}] = 10;
    cells[{3, 2}] = 10;
    cells[{7, 1}] = c.width;
    generate(netFile(cells));
    EXPECT_EQ(PENSIZE, c.pen) << c.width;
    EXPECT_EQ(drawnCount() == 0, c.pen == 0) << c.width;
  }
}

TEST_F(NetTest, BadCellsAreFaults) {
  geoStore(0, 101, 101, 0, 0);
  COORDMODE = 1;
  Cells c = baseCells();
  c[{4, 3}] = 3e9;
  const std::string f = netFile(c);
  EXPECT_EQ(faultOf([&] { generate(f); }), 6);
  // Coinciding points of the tie: fault 11 before any line.
  for (int mode : {1, 2}) {
    Cells t = baseCells();
    t[{10, 1}] = mode;
    t[{11, 1}] = 5;
    t[{11, 2}] = 5;
    t[{11, 3}] = 5;
    t[{11, 4}] = 5;
    t[{12, 1}] = 1;
    t[{12, 3}] = 2;
    SUBNetHelmertHook = &identityHelmert;
    const std::string g = netFile(t);
    EXPECT_EQ(faultOf([&] { generate(g); }), 11);
    t[{11, 3}] = 6;
    t[{12, 3}] = 1;
    const std::string g2 = netFile(t);
    EXPECT_EQ(faultOf([&] { generate(g2); }), 11);
  }
  EXPECT_EQ(drawnCount(), 0);
  EXPECT_TRUE(helmertCalls.empty());
}

TEST_F(NetTest, TiedModesUseTheSolverAndScale) {
  SUBNetHelmertHook = &identityHelmert;
  // Mode 1 with equal points in both systems draws the mode 0 grid.
  geoStore(0, 1001, 1001, 0, 0);
  COORDMODE = 1;
  Cells c = baseCells();
  c[{10, 1}] = 1;
  c[{11, 1}] = 10;
  c[{11, 2}] = 20;
  c[{11, 3}] = 110;
  c[{11, 4}] = 20;
  c[{12, 1}] = 10;
  c[{12, 2}] = 20;
  c[{12, 3}] = 110;
  c[{12, 4}] = 20;
  generate(netFile(c));
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501, 601, 701}));
  EXPECT_EQ(fullColumns(), (std::set<int64_t>{501, 551, 601}));
  EXPECT_EQ(hf.text1.log, std::vector<std::string>{"GAUSS-KRUEGER MODE"});
  ASSERT_EQ(helmertCalls.size(), 2u);
  EXPECT_EQ(helmertCalls[0].rows(), 2);
  EXPECT_EQ(helmertCalls[0].cols(), 4);
  EXPECT_EQ(helmertCalls[0](2, 3), 110);
  // k = |row 11| / |row 12| scales both spacings: 100 / 50 = 2.
  geoStore(0, 1001, 1001, 0, 0);
  c[{12, 3}] = 60;
  generate(netFile(c));
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501, 701, 901}));
  EXPECT_EQ(fullColumns(), (std::set<int64_t>{501, 601, 701}));
  // Mode 2: O and A move down onto the half-unit raster of the third system.
  // With the solver at identity, O = (500, 500) goes through F to
  // (-4895.61, -5191.89), down to (-4896, -5192) and back through G to
  // (499.61, 499.89). A store of 0.05 units a pixel around O shows the shift.
  geoStore(0, 401, 401, 490, 490);
  RMHeader[0].GeoNEPX = RMHeader[0].GeoNEPY = 510 * 10000;
  hf.text1.log.clear();
  c[{10, 1}] = 2;
  c[{12, 3}] = 110;
  generate(netFile(c));
  EXPECT_EQ(hf.text1.log, std::vector<std::string>{"R41 MODE"});
  EXPECT_EQ(FIXErrCode, 0);
  auto at = [](double gx, double gy) {
    return RMMat[0].at(static_cast<int64_t>(std::nearbyint((gx - 490) / 0.05)) + 1,
                       static_cast<int64_t>(std::nearbyint((gy - 490) / 0.05)) + 1, 1) != 0;
  };
  EXPECT_TRUE(at(505, 499.89));   // the X line of index 0
  EXPECT_FALSE(at(505, 500));
  EXPECT_TRUE(at(499.61, 505));   // the Y line of index 0
  EXPECT_FALSE(at(500, 505));
  // Any other mode draws as mode 0.
  geoStore(0, 1001, 1001, 0, 0);
  hf.text1.log.clear();
  helmertCalls.clear();
  c[{10, 1}] = 3;
  generate(netFile(c));
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501, 601, 701}));
  EXPECT_TRUE(hf.text1.log.empty());
  EXPECT_TRUE(helmertCalls.empty());
}

TEST_F(NetTest, AbortAfterALine) {
  geoStore(0, 1001, 1001, 0, 0);
  penReady();
  COORDMODE = 1;
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  generate(netFile(baseCells()));
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(log().back(), "Netzlinien generieren: abgebrochen.");
  EXPECT_EQ(fullRows(), (std::set<int64_t>{501}));
  EXPECT_TRUE(fullColumns().empty());
  EXPECT_TRUE(hf.shownStores.empty());
}

TEST_F(NetTest, DispatcherKeysAreBound) {
  plotBindCommands();
  EXPECT_NE(CMDBound(CMDFindKey("Netz plotten----")), nullptr);
  EXPECT_NE(CMDBound(CMDFindKey("Netzgenerierung-")), nullptr);
}

}  // namespace
