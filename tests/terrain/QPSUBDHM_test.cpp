// Terrain models from rasterised contours: refusals, titles, edge cases, the
// post-processing, and the estimate per pixel against an independent numpy
// reference of the constant, linear and cubic rules (with and without the
// coefficient table); the linear fill against gdal_fillnodata.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBRES.h"
#include "terrain/QPSUBCCT.h"
#include "terrain/QPSUBDHM.h"
#include "terrain/TerrainCommands.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

namespace fs = std::filesystem;
// Marker for a pixel without a height, both in the contour raster and in the results.
constexpr float kE = -9999.0f;

using Op = void (*)(ImageMatrix&, int32_t, ImageMatrix&, int32_t, int32_t&, int32_t&, int32_t&);

// Two smooth hills on a tilted plane.
double hills(double x, double y, double X, double Y) {
  // Centres at (0.3 X, 0.4 Y) and (0.72 X, 0.65 Y) with heights 80 and 55, on a plane rising 0.05
  // per pixel in x and in y.
  const double a = (x - 0.3 * X) / (0.25 * X), b = (y - 0.4 * Y) / (0.3 * Y);
  const double c = (x - 0.72 * X) / (0.2 * X), d = (y - 0.65 * Y) / (0.22 * Y);
  return 80.0 * std::exp(-(a * a + b * b)) + 55.0 * std::exp(-(c * c + d * d)) + 0.05 * (x + y);
}

// A normed contour raster of the hills at interval E: a pixel carries the
// level crossed between it and its right or upper neighbour, else -9999.
float contourPixel(int64_t x, int64_t y, double X, double Y, double E) {
  // floor(h / E) is the band index: at E = 10, heights 47, 52 and 49 at the pixel and its right
  // and upper neighbours give 4, 5 and 4, so the pixel carries 50, the highest level crossed.
  const double f = std::floor(hills(x, y, X, Y) / E);
  const double fr = std::floor(hills(x + 1, y, X, Y) / E), fu = std::floor(hills(x, y + 1, X, Y) / E);
  if (f == fr && f == fu) return kE;
  return static_cast<float>(E * std::max({f, fr, fu}));
}

class DhmTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // here() caches the absolute path of this source file; calling it before the working directory
    // changes resolves a relative __FILE__ against the original directory.
    here();
    // The coefficient table state is global, so every test starts with no table loaded.
    CCTTableLoaded = false;
    CCTCode = 0;
    // Each process gets its own temporary directory and makes it the working directory, so every
    // scratch file of the tests lands there.
    dir_ = fs::temp_directory_path() / ("quorel_dhm_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The test leaves the directory before removing it, and clears the table flag again for the
    // tests that follow.
    fs::current_path(old_);
    fs::remove_all(dir_);
    CCTTableLoaded = false;
    TerrainTest::TearDown();
  }
  // The source is always store 4 and the result store 0; n is the number of rays, and mode is the
  // selector whose texts TitlesAndStatusTexts lists.
  static void run(Op op, int32_t radius, int32_t n, int32_t mode) { op(RMMat[4], 4, RMMat[0], 0, radius, n, mode); }
  static void contours(int32_t X, int32_t Y, double E = 10.0) {
    // Contour raster of the hills at interval E, in store 4.
    makeTerrain(4, X, Y, [=](int64_t x, int64_t y) { return contourPixel(x, y, X, Y, E); });
  }
  static void dump(int k, int64_t b, const std::string& file) {
    // Rows in ascending y, including the 16-pixel margin that makeTerrain adds on each side; the
    // scripts reshape the dump to (Y + 32, X + 32).
    std::ofstream out(file, std::ios::binary);
    const ImageMatrix& m = RMMat[k];
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      out.write(reinterpret_cast<const char*>(m.row(y, b)), static_cast<std::streamsize>(sizeof(float) * (m.xhi() - m.xlo() + 1)));
  }
  static std::vector<float> load(const std::string& file) {
    // Reads the whole file as bytes, then keeps as many whole floats as fit.
    std::ifstream in(file, std::ios::binary);
    std::vector<char> v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> f(v.size() / sizeof(float));
    std::memcpy(f.data(), v.data(), f.size() * sizeof(float));
    return f;
  }
  // The whole band b of store k equals the raw file (same layout), bit for bit.
  static ::testing::AssertionResult equalsFile(int k, int64_t b, const std::string& file) {
    // Walks band b in the order dump writes it. A shorter reference fails, and reference elements
    // beyond the band are not checked. Every bitwise mismatch is counted, and the first one is
    // reported.
    const std::vector<float> ref = load(file);
    const ImageMatrix& m = RMMat[k];
    size_t i = 0;
    int64_t bad = 0;
    std::string first;
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x, ++i) {
        if (i >= ref.size()) return ::testing::AssertionFailure() << "reference too short";
        const float a = m.at(x, y, b);
        if (std::memcmp(&a, &ref[i], sizeof a) != 0) {
          if (bad++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a) + " vs " + std::to_string(ref[i]);
        }
      }
    if (bad) return ::testing::AssertionFailure() << bad << " differ, first " << first;
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult sameBand(const ImageMatrix& a, const ImageMatrix& b) {
    // Compares bounds and band 1 only; values use !=, so 0 and -0 count as equal here, unlike in
    // the bitwise checks.
    if (a.xlo() != b.xlo() || a.xhi() != b.xhi() || a.ylo() != b.ylo() || a.yhi() != b.yhi())
      return ::testing::AssertionFailure() << "bounds differ";
    for (int64_t y = a.ylo(); y <= a.yhi(); ++y)
      for (int64_t x = a.xlo(); x <= a.xhi(); ++x)
        if (a.at(x, y, 1) != b.at(x, y, 1))
          return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << a.at(x, y, 1) << " vs " << b.at(x, y, 1);
    return ::testing::AssertionSuccess();
  }
  static std::string referenceScript() {
    // QUOREL_SOURCE_DIR, when set, wins over the directory of this source file.
    if (const char* root = std::getenv("QUOREL_SOURCE_DIR")) return std::string(root) + "/tests/terrain/dhm_reference.py";
    return (here() / "dhm_reference.py").string();
  }
  static const fs::path& here() {
    // Computed once per process; SetUp calls it early so that it resolves before the directory
    // change.
    static const fs::path p = fs::absolute(fs::path(__FILE__)).parent_path();
    return p;
  }

  // The temporary working directory, and the directory to return to.
  fs::path dir_, old_;
};

TEST_F(DhmTest, RefusalsChangeNothing) {
  struct Case {
    Op op;
    int32_t radius, n;
    const char* text;
  };
  // Each case breaks one bound: a radius below 3 or above 500, fewer rays than the rule needs (4
  // for constant, 2 for linear and cubic), or more than 360.
  const Case cases[] = {
      {SUBDhmNormGen, 2, 12, "SUBDhmNormGen: MaxRadius muss mindestens 3 sein. Abbruch."},
      {SUBDhmNormGenLin, 501, 12, "SUBDhmNormGen: MaxRadius darf nicht grösser als 500 sein. Abbruch."},
      {SUBDhmNormGen, 50, 3, "SUBDhmNormGen: Es müssen mindestens 4 Strahlen sein. Abbruch."},
      {SUBDhmNormGenLin, 50, 1, "SUBDhmNormGen: Es müssen mindestens 2 Strahlen sein. Abbruch."},
      {SUBDhmNormGenCub, 50, 1, "SUBDhmNormGen: Es müssen mindestens 2 Strahlen sein. Abbruch."},
      {SUBDhmNormGenCub, 50, 361, "SUBDhmNormGen: Mehr als 360 Strahlen sind unzulässig. Abbruch."},
  };
  contours(20, 20);
  // A 3 by 3 result in store 0 whose upper x bound, 3 plus the 16-pixel margin, shows whether a
  // refused run touched it.
  makeTerrain(0, 3, 3, [](int64_t, int64_t) { return 5.0f; });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Each refusal shows an OK box, answered in advance.
    h->answerBox("Fehlermitteilung", platform::kIdOK);
    run(k.op, k.radius, k.n, 1);
    EXPECT_EQ(FIXErrCode, 97);
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().prompt, k.text);
    EXPECT_EQ(h->boxes().back().buttons, platform::kMbOK);
    EXPECT_EQ(RMMat[0].xhi(), 3 + 16);
    // Store 18, which a successful run fills, stays free.
    EXPECT_EQ(RMOccupied[18], 0);
  }
  // Modes whose selectors do not fit a byte: the run-time fault, before anything changes.
  for (int32_t mode : {-1, 2560}) {
    // These modes fail with code 86 and number 6, and neither store 0 nor store 18 changes.
    run(SUBDhmNormGen, 10, 12, mode);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, 6);
    EXPECT_EQ(RMMat[0].xhi(), 3 + 16);
    EXPECT_EQ(RMOccupied[18], 0);
  }
}

TEST_F(DhmTest, TitlesAndStatusTexts) {
  struct Case {
    Op op;
    int32_t mode;
    const char* text;
  };
  // The texts show the ones digit choosing the weight (0 and 1 give 1, 2 gives 1/sqr(d), 3 gives
  // 1/d, 4 gives 1/d², 9 gives 1/d³) and the tens digit the post-processing (1 restores; 2 and 9
  // restore and smooth).
  const Case cases[] = {
      {SUBDhmNormGen, 11, "Normhöheninterpolation, konstant, Wichtung 1, restaurierend : Fertig."},
      {SUBDhmNormGen, 0, "Normhöheninterpolation, konstant, Wichtung 1 : Fertig."},
      {SUBDhmNormGen, 99, "Normhöheninterpolation, konstant, Wichtung 1/d³, restaurierend und glättend : Fertig."},
      {SUBDhmNormGenLin, 3, "Normhöheninterpolation, linear, Wichtung 1/d: Fertig."},
      {SUBDhmNormGenLin, 24,
       "Normhöheninterpolation, linear, Wichtung 1/d², restaurierend und glättend: Fertig."},
      {SUBDhmNormGenLin, 2, "Normhöheninterpolation, linear, Wichtung 1/sqr(d): Fertig."},
      {SUBDhmNormGenCub, 3, "Normhöheninterpolation, kubisch, algebraisch, Wichtung 1/d: Fertig."},
  };
  contours(30, 24);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    run(k.op, 20, 8, k.mode);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(hf.text2.text(), k.text);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_EQ(RMOccupied[18], -1);
    // Outside test generation, the scratch store 28 is freed after each run while store 18 is kept
    // with two bands.
    EXPECT_EQ(RMOccupied[28], 0);
    EXPECT_EQ(RMMat[18].bhi(), 2);
    EXPECT_TRUE(allEqual(18, 1, 0, 0.0f));  // protocol only in test generation
    EXPECT_EQ(RMMat[28].size(), 1);
  }
  // The cubic run without a table: algebraic, table out of use, report shown
  // without waiting in the monospaced text window.
  EXPECT_FALSE(CCTTableLoaded);
  ASSERT_FALSE(hf.textWindowShows.empty());
  EXPECT_FALSE(hf.textWindowShows.back().second);
  EXPECT_TRUE(hf.textWindowShows.back().first.monospaced);
  EXPECT_NE(hf.textWindowShows.back().first.text.find("algebraisch gelöst:"), std::string::npos);
  // The position display: every 20th column of rows 0 and up, refreshed per pixel.
  EXPECT_EQ(hf.text1.text(), "POS 00040, 00039");
  EXPECT_NE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "POS 00020, 00003"), hf.text1.log.end());
  EXPECT_GE(hf.text1.refreshes, 7 * 54 * 60);
}

TEST_F(DhmTest, EdgeCases) {
  // No empty pixel: P = 0 copies band 1, ring 0; P = 1 leaves -9999.
  makeTerrain(4, 10, 8, [](int64_t x, int64_t y) { return static_cast<float>(x + 3 * y); });
  // Mode 1 has tens digit 0, so no post-processing; the outermost ring of the margin is checked
  // along the lowest row and the right column.
  run(SUBDhmNormGen, 10, 12, 1);
  EXPECT_TRUE(allInside(0, 1, 1, [](int64_t x, int64_t y, float v) { return v == static_cast<float>(x + 3 * y); }));
  const ImageMatrix& r = RMMat[0];
  for (int64_t x = r.xlo(); x <= r.xhi(); ++x) EXPECT_EQ(r.at(x, r.ylo(), 1), 0.0f);
  for (int64_t y = r.ylo(); y <= r.yhi(); ++y) EXPECT_EQ(r.at(r.xhi(), y, 1), 0.0f);
  run(SUBDhmNormGen, 10, 12, 11);
  EXPECT_TRUE(allInside(0, 1, 9, [](int64_t, int64_t, float v) { return v == kE; }));

  // No contour pixel: all -9999 inside the ring.
  makeTerrain(4, 10, 8, [](int64_t, int64_t) { return kE; });
  run(SUBDhmNormGenLin, 10, 12, 1);
  EXPECT_TRUE(allEqual(0, 1, 1, kE));

  // Linear or cubic with two lines: never three estimates.
  contours(30, 24);
  // Only pixels that are contour pixels in the source may hold a value other than -9999.
  run(SUBDhmNormGenLin, 30, 2, 1);
  EXPECT_TRUE(allInside(0, 1, 1, [](int64_t x, int64_t y, float v) { return v == kE || RMMat[4].at(x, y, 1) != kE; }));
  run(SUBDhmNormGenCub, 30, 2, 1);
  EXPECT_TRUE(allInside(0, 1, 1, [](int64_t x, int64_t y, float v) { return v == kE || RMMat[4].at(x, y, 1) != kE; }));

  // Four rays, equal weights: three hits give their plain mean, two give -9999.
  auto cross = [](bool fourth) {
    // Centre (5, 5) with radius 5: hits at distance 3 to the right, below and to the left, and at
    // distance 4 above when fourth is set.
    makeTerrain(4, 11, 11, [=](int64_t x, int64_t y) {
      if (x == 8 && y == 5) return 10.0f;   // +x
      if (x == 5 && y == 2) return 20.0f;   // -y
      if (x == 2 && y == 5) return 33.0f;   // -x
      if (fourth && x == 5 && y == 9) return 41.0f;  // +y
      return kE;
    });
  };
  cross(false);
  run(SUBDhmNormGen, 5, 4, 1);
  // (10 + 20 + 33) / 3 = 21 in float; the four-hit case below takes its mean in double, 104 / 4 =
  // 26.
  EXPECT_EQ(RMMat[0].at(5, 5, 1), (10.0f + 20.0f + 33.0f) / 3.0f);
  EXPECT_EQ(RMMat[0].at(5, 4, 1), kE);  // +x misses (8, 4), -x misses: two hits
  cross(true);
  run(SUBDhmNormGen, 5, 4, 1);
  EXPECT_EQ(RMMat[0].at(5, 5, 1), static_cast<float>((10.0 + 20.0 + 33.0 + 41.0) / 4.0));
}

TEST_F(DhmTest, PostProcessingRestoresAndSmooths) {
  contours(40, 30);
  // Test generation keeps the scratch store 28, which the run otherwise frees.
  GLBTestGeneration = -1;
  run(SUBDhmNormGen, 20, 12, 3);
  ASSERT_EQ(FIXErrCode, 0);
  // Mode 3 has no post-processing, so plain holds the bare estimate.
  ImageMatrix plain = RMMat[0];
  // The pass of P = 1 and 2: contour pixels -9999.
  for (int64_t y = plain.ylo() + 1; y < plain.yhi(); ++y)
    for (int64_t x = plain.xlo() + 1; x < plain.xhi(); ++x)
      if (RMMat[4].at(x, y, 1) != kE) plain.at(x, y, 1) = kE;
  run(SUBDhmNormGen, 20, 12, 13);
  ASSERT_EQ(FIXErrCode, 0);
  ImageMatrix restored = RMMat[0];
  EXPECT_EQ(RMOccupied[28], -1);  // kept in test generation
  run(SUBDhmNormGen, 20, 12, 23);
  ASSERT_EQ(FIXErrCode, 0);
  ImageMatrix smoothed = RMMat[0];

  // The same steps by hand.
  RMMat[5] = plain;
  RMHeader[5] = RMHeader[4];
  RMOccupied[5] = -1;
  int32_t G = 16;
  // The restoring step by hand: SUBResDefect5x5 with G = 16 from store 5 into store 6 must give
  // mode 13's result.
  SUBResDefect5x5(RMMat[5], 5, RMMat[6], 6, G, 0);
  EXPECT_TRUE(sameBand(RMMat[6], restored));
  int64_t filled = 0;
  for (int64_t y = 1; y <= 30; ++y)
    for (int64_t x = 1; x <= 40; ++x) filled += RMMat[4].at(x, y, 1) != kE && restored.at(x, y, 1) != kE;
  EXPECT_GT(filled, 100);
  FilterKernel k{};
  // Binomial weights 1 4 6 4 1 at indices 1 to 5 (element 0 unused); their outer product sums to
  // 256, hence the scale 1/256.
  const float c[6] = {0, 1, 4, 6, 4, 1};
  for (int a = 1; a <= 5; ++a)
    for (int b = 1; b <= 5; ++b) k[a][b] = c[a] * c[b];
  DIPBasFirFilter(RMMat[6], 6, RMMat[7], 7, k, 5, 5, 1.0f / 256.0f, 0.0f);
  EXPECT_TRUE(sameBand(RMMat[7], smoothed));
}

TEST_F(DhmTest, AbortEndsAtTheRowWithoutPostProcessing) {
  contours(30, 24);
  // The abort arrives at the first event poll, so neither the restoring nor the smoothing that
  // mode 23 asks for may run.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });
  run(SUBDhmNormGen, 20, 8, 23);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text().find("Fertig"), std::string::npos);
  EXPECT_EQ(RMMat[0].at(5, 20, 1), 0.0f);  // rows after the abort stay 0
}

TEST_F(DhmTest, DispatcherKeys) {
  terrainBindCommands();
  // Each 16-character key selects one rule; i1, i2 and i3 carry the radius, the rays and the mode.
  for (const char* key : {"Norm2DHMKon-----", "Norm2DHMLin-----", "Norm2DHMKub-----"}) {
    SCOPED_TRACE(key);
    std::string name = key, type = "UN0", s1, s2;
    // The dispatcher makes store 4 the undo copy of the accumulator.
    makeTerrain(0, 30, 24, [](int64_t x, int64_t y) { return contourPixel(x, y, 30, 24, 10.0); });
    int32_t i1 = 20, i2 = 8, i3 = 1, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_NE(hf.text2.text().find("Fertig."), std::string::npos);
  }
}

// ---- against the numpy reference ----------------------------------------------

struct RefCase {
  // Rule name handed to the reference script: kon, lin or kub.
  const char* variant;
  Op op;
  // W is the mode passed both to the run and to the script.
  int32_t radius, n, W;
  // Whether the coefficient table is generated and handed to the script.
  bool table;
  // Map size; the larger cases use 72 by 64.
  int32_t X = 34, Y = 26;
};

// Runs each RefCase inside the temporary directory that DhmTest sets up.
class DhmReference : public DhmTest, public ::testing::WithParamInterface<RefCase> {};

TEST_P(DhmReference, EstimatesAreBitEqual) {
  const RefCase& k = GetParam();
  const int32_t X = k.X, Y = k.Y;
  // A second, thicker contour family so that A2 passes over thick lines.
  makeTerrain(4, X, Y, [=](int64_t x, int64_t y) {
    float v = contourPixel(x, y, X, Y, 8.0);
    // Right of column 20, an empty pixel takes the level of a contour pixel on its left, which
    // doubles the line width there.
    if (v == kE && x > 20 && contourPixel(x - 1, y, X, Y, 8.0) != kE) v = contourPixel(x - 1, y, X, Y, 8.0);
    return v;
  });
  if (k.table) {
    // SUBCctGenerate builds the coefficient table in store 23; bands 1 to 3, rows 1 to 10100, and
    // the first 100 floats of each row go to table.f32 for the script.
    SUBCctGenerate();
    ASSERT_EQ(FIXErrCode, 0);
    std::ofstream raw("table.f32", std::ios::binary);
    for (int b = 1; b <= 3; ++b)
      for (int64_t y = 1; y <= 10100; ++y) raw.write(reinterpret_cast<const char*>(&RMMat[23].at(1, y, b)), 400);
  }
  dump(4, 1, "src.f32");
  // Test generation makes the run keep its protocol bands in store 18, which are compared as k.f32
  // and sw.f32.
  GLBTestGeneration = -1;
  run(k.op, k.radius, k.n, k.W);
  ASSERT_EQ(FIXErrCode, 0);
  std::vector<std::string> argv = {"python3",         referenceScript(),        k.variant,          std::to_string(X),
                                   std::to_string(Y), std::to_string(k.radius), std::to_string(k.n), std::to_string(k.W)};
  if (k.table) argv.push_back("table.f32");
  ASSERT_TRUE(judge::run(argv).passed());
  EXPECT_TRUE(equalsFile(0, 1, "ref.f32"));
  EXPECT_TRUE(equalsFile(18, 1, "k.f32"));
  EXPECT_TRUE(equalsFile(18, 2, "sw.f32"));
  // The cubic rule reports how it solved. With the table, it must have loaded it and used it at
  // least once. Without the table, it must have solved algebraically and never used the table.
  if (std::string(k.variant) == "kub") {
    EXPECT_EQ(CCTTableLoaded, k.table);
    const std::string& report = hf.textWindowShows.back().first.text;
    EXPECT_NE(report.find(k.table ? "via CCT" : "algebraisch"), std::string::npos);
    auto count = [&report](const std::string& label) {
      // Returns the number after the label, or -1 if the label is absent.
      const size_t at = report.find(label);
      return at == std::string::npos ? -1L : std::atol(report.c_str() + at + label.size());
    };
    EXPECT_GT(count(k.table ? "aus der CCT-Tabelle:" : "algebraisch gelöst:"), 0) << report;
    if (!k.table) { EXPECT_EQ(count("aus der CCT-Tabelle:"), 0) << report; }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DhmReference,
    ::testing::Values(RefCase{"kon", SUBDhmNormGen, 12, 7, 1, false}, RefCase{"kon", SUBDhmNormGen, 20, 12, 3, false},
                      RefCase{"kon", SUBDhmNormGen, 3, 16, 5, false}, RefCase{"lin", SUBDhmNormGenLin, 20, 6, 2, false},
                      RefCase{"lin", SUBDhmNormGenLin, 25, 9, 4, false},
                      RefCase{"kub", SUBDhmNormGenCub, 25, 8, 3, false},
                      RefCase{"kub", SUBDhmNormGenCub, 25, 8, 3, true},
                      // Larger maps: most cells far from the bounds.
                      RefCase{"kon", SUBDhmNormGen, 10, 24, 4, false, 72, 64},
                      RefCase{"lin", SUBDhmNormGenLin, 12, 10, 3, false, 72, 64},
                      RefCase{"kub", SUBDhmNormGenCub, 12, 6, 3, true, 72, 64}),
    [](const ::testing::TestParamInfo<RefCase>& i) {
      // Names join variant, radius, rays, mode, an optional _table and the width, which keeps
      // every case apart.
      return std::string(i.param.variant) + "_" + std::to_string(i.param.radius) + "_" + std::to_string(i.param.n) +
             "_" + std::to_string(i.param.W) + (i.param.table ? "_table" : "") + "_" + std::to_string(i.param.X);
    });

// ---- plausibility against gdal_fillnodata --------------------------------------

TEST_F(DhmTest, LinearFillsHillsNoWorseThanGdalFillNodata) {
  constexpr int32_t X = 160, Y = 140;
  contours(X, Y);
  dump(4, 1, "src.f32");
  struct Run {
    Op op;
    int32_t n;
    const char* name;
  };
  std::string rms;
  for (const Run& r : {Run{SUBDhmNormGenLin, 12, "lin"}, Run{SUBDhmNormGen, 12, "kon"}, Run{SUBDhmNormGenCub, 12, "kub"}}) {
    // Radius 50, 12 rays and mode 3 (weight 1/d, no post-processing) for all three rules; each
    // result is dumped under the rule's name.
    run(r.op, 50, r.n, 3);
    ASSERT_EQ(FIXErrCode, 0);
    dump(0, 1, std::string(r.name) + ".f32");
  }
  // The script crops the 16-pixel margin and flips the row order before writing the GeoTIFF and
  // after reading it back, so both arrays share the store's orientation. gdal_fillnodata gets the
  // same 50-pixel distance and no smoothing passes. The RMS against the true hills is taken only
  // where the source was empty and both fills gave a value.
  const std::string script = R"PY(
import numpy as np, subprocess, math
from osgeo import gdal
X, Y = 160, 140
src = np.fromfile('src.f32', dtype=np.float32).reshape(Y + 32, X + 32)[16:-16, 16:-16]
ys, xs = np.mgrid[1:Y + 1, 1:X + 1].astype(float)
def hills(x, y):
    a = (x - 0.3 * X) / (0.25 * X); b = (y - 0.4 * Y) / (0.3 * Y)
    c = (x - 0.72 * X) / (0.2 * X); d = (y - 0.65 * Y) / (0.22 * Y)
    return 80 * np.exp(-(a * a + b * b)) + 55 * np.exp(-(c * c + d * d)) + 0.05 * (x + y)
true = hills(xs, ys)
drv = gdal.GetDriverByName('GTiff')
ds = drv.Create('in.tif', X, Y, 1, gdal.GDT_Float32)
ds.GetRasterBand(1).WriteArray(src[::-1]); ds.GetRasterBand(1).SetNoDataValue(-9999); ds = None
subprocess.run(['gdal_fillnodata.py', '-q', '-md', '50', '-si', '0', 'in.tif', 'out.tif'], check=True)
gd = gdal.Open('out.tif').ReadAsArray()[::-1]
res = {n: np.fromfile(n + '.f32', dtype=np.float32).reshape(Y + 32, X + 32)[16:-16, 16:-16] for n in ('lin', 'kon', 'kub')}
empty = src == -9999
for n, r in res.items():
    m = empty & (r != -9999) & (gd != -9999)
    print(n, 'rms', math.sqrt(((r[m] - true[m]) ** 2).mean()), 'gdal', math.sqrt(((gd[m] - true[m]) ** 2).mean()), int(m.sum()))
)PY";
  std::ofstream("plaus.py") << script;
  const judge::Verdict v = judge::run({"python3", "plaus.py"});
  ASSERT_TRUE(v.answered());
  std::istringstream in(v.out);
  std::string line, all;
  bool checked = false;
  while (std::getline(in, line)) {
    all += line + "\n";
    char name[8];
    double mine = 0, gdal = 0;
    // Only the lin line is judged, and its RMS must not exceed gdal's; %7s fits the 8-byte name
    // buffer.
    if (std::sscanf(line.c_str(), "%7s rms %lf gdal %lf", name, &mine, &gdal) == 3 && std::string(name) == "lin") {
      EXPECT_LE(mine, gdal) << line;
      checked = true;
    }
  }
  // Fails if no lin line was parsed, showing the whole output.
  EXPECT_TRUE(checked) << all;
  // The kon and kub figures are printed for information only.
  std::printf("%s", all.c_str());
}

}  // namespace
