#include <cmath>
#include <cstring>
#include <limits>

#include "core/QPDIPBAS_stores.h"
#include "raster/QPDIPBAS_filters.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "terrain_test_util.h"

namespace {

constexpr int32_t ShadeX = 6, ShadeY = 5;
constexpr float shadeG = 3.0f;  // rise per pixel

float northPlane(int64_t, int64_t y) { return shadeG * static_cast<float>(y); }
float eastPlane(int64_t x, int64_t) { return shadeG * static_cast<float>(x); }
float flat(int64_t, int64_t) { return 7.0f; }

class ShadeTest : public terraintest::TerrainTest {
 public:
  // The source is store 4, the target store 0, as the dispatcher runs them.
  void oblique(double A, double K, double nat) { SUBRelObliqueShade(RMMat[4], 4, RMMat[0], 0, A, K, nat); }
  void plate(double A, double K) { SUBRelMountainPlate(RMMat[4], 4, RMMat[0], 0, A, K); }
  void slope(double K) { SUBRelSlopeShade(RMMat[4], 4, RMMat[0], 0, K); }
  void combi(double A, double KL, double KS, double KG) { SUBRelCombiShade(RMMat[4], 4, RMMat[0], 0, A, KL, KS, KG); }
  void colourOblique(double A, double D, double K, double nat) {
    SUBRelColourObliqueShade(RMMat[4], 4, RMMat[0], 0, A, D, K, nat);
  }
  void colourCombi(double A, double D, double KL, double KS, double KG) {
    SUBRelColourCombiShade(RMMat[4], 4, RMMat[0], 0, A, D, KL, KS, KG);
  }

  // For the runs through the dispatcher: the model in store 0 (of two bands,
  // or with a height whose shading overflows, by the variant's name) and an
  // older image of another shape in store 4.
  static void dispatcherModel(const std::string& variant) {
    const int bands = variant == "two bands" ? 2 : 1;
    makeStore(0, 9, 70, bands, [](int64_t x, int64_t y, int64_t b) {
      return static_cast<float>(std::sin(0.7 * x) * 40 + std::cos(0.3 * y) * 25 + 3 * b);
    }, "<Modell>");
    if (variant == "overflow") RMMat[0].at(5, 30, 1) = 3e38f;
    makeStore(4, 3, 4, 1, [](int64_t x, int64_t y, int64_t) { return static_cast<float>(-x - y); }, "<alt>");
  }
  // The unary command `name` through the dispatcher with reals r1 and r2.
  static std::function<void()> squeezeUnary(const char* name, double r1, double r2) {
    return [name, r1, r2] {
      std::string n = name, t = "UNI", s1, s2;
      int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
      double a = r1, b = r2;
      Squeeze(n, t, i1, i2, i3, i4, a, b, s1, s2);
    };
  }
};

// ---- planes -------------------------------------------------------------------------

struct PlaneCase {
  const char* what;
  float (*terrain)(int64_t, int64_t);
  bool isPlate;
  double A, K, nat;
  float expect;        // every pixel two or more inside the array
  double blk, wht;     // the target's grey norm
};

TEST_F(ShadeTest, PlanesGiveTheirClosedFormValues) {
  const PlaneCase cases[] = {
      {"oblique north A0", northPlane, false, 0, 0, 0, 127.5f + 2 * shadeG, 255, 0},
      {"oblique north A0 native", northPlane, false, 0, 0, -1, -2 * shadeG, -127.5, 127.5},
      {"oblique north A180", northPlane, false, 180, 0, 0, 127.5f - 2 * shadeG, 255, 0},
      {"oblique north A180 native", northPlane, false, 180, 0, -1, 2 * shadeG, -127.5, 127.5},
      {"oblique east A90 native", eastPlane, false, 90, 0, -1, -2 * shadeG, -127.5, 127.5},
      {"oblique east A270 native", eastPlane, false, 270, 0, -1, 2 * shadeG, -127.5, 127.5},
      {"oblique north K1 native", northPlane, false, 0, 1, -1, -4 * shadeG, -127.5, 127.5},
      {"oblique north K-1 native", northPlane, false, 0, -1, -1, -shadeG, -127.5, 127.5},
      {"oblique north K1", northPlane, false, 0, 1, 0, 127.5f + 4 * shadeG, 255, 0},
      {"plate north A0", northPlane, true, 0, 0, 0, 2 * shadeG, 255, 0},
      {"plate north A180", northPlane, true, 180, 0, 0, 0, 255, 0},
      {"plate north A0 K1", northPlane, true, 0, 1, 0, 4 * shadeG, 255, 0},
      {"plate north A0 K-1", northPlane, true, 0, -1, 0, shadeG, 255, 0},
      {"plate east A90", eastPlane, true, 90, 0, 0, 2 * shadeG, 255, 0},
  };
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetState();
    makeTerrain(4, ShadeX, ShadeY, c.terrain);
    if (c.isPlate) plate(c.A, c.K);
    else oblique(c.A, c.K, c.nat);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(allEqual(0, 1, 2, c.expect));
    EXPECT_EQ(black(0), c.blk);
    EXPECT_EQ(white(0), c.wht);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_TRUE(statusLogContains(c.isPlate ? "Bergplatte: Fertig." : "Schräglichtschummerung: Fertig."));
  }
}

TEST_F(ShadeTest, RawObliqueShadingLeavesTheTwoOutermostRingsZero) {
  makeTerrain(4, ShadeX, ShadeY, northPlane);
  oblique(0, 0, -1);
  const ImageMatrix& raw = RMMat[24];  // the raw shading stays in store 24 until the dispatcher frees it
  ASSERT_TRUE(raw.sameShape(RMMat[4]));
  for (int64_t y = raw.ylo(); y <= raw.yhi(); ++y)
    for (int64_t x = raw.xlo(); x <= raw.xhi(); ++x) {
      const bool ring = x < raw.xlo() + 2 || x > raw.xhi() - 2 || y < raw.ylo() + 2 || y > raw.yhi() - 2;
      EXPECT_EQ(raw.at(x, y, 1), ring ? 0.0f : -2 * shadeG) << x << "," << y;
    }
  EXPECT_EQ(RMFileName[24], "< ...  Rohe Schräglichtschummerung>");
}

TEST_F(ShadeTest, EdgePixelsReadTheSourceMargin) {
  // A plane inside, flat margin: the image's edge rows see the margin.
  makeTerrain(4, ShadeX, ShadeY, [](int64_t x, int64_t y) { return y >= 1 && y <= ShadeY ? shadeG * static_cast<float>(y) : 0.0f; });
  oblique(0, 0, -1);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), -2 * shadeG);
  EXPECT_NE(RMMat[0].at(3, ShadeY, 1), -2 * shadeG);
}

// ---- flat terrain ---------------------------------------------------------------

TEST_F(ShadeTest, FlatTerrainIsWhiteOrMiddleGrey) {
  struct Case {
    const char* what;
    std::function<void(ShadeTest&, double)> run;
    float expect;
  } cases[] = {
      {"slope", [](ShadeTest& t, double) { t.slope(0); }, 0.0f},
      {"plate", [](ShadeTest& t, double A) { t.plate(A, 0); }, 0.0f},
      {"combination", [](ShadeTest& t, double A) { t.combi(A, 0, 2, 2); }, 0.0f},
      {"oblique", [](ShadeTest& t, double A) { t.oblique(A, 0, 0); }, 127.5f},
      {"oblique native", [](ShadeTest& t, double A) { t.oblique(A, 0, -1); }, 0.0f},
  };
  for (auto& c : cases) {
    for (double A : {0.0, 90.0, 180.0, 270.0, 315.0}) {
      SCOPED_TRACE(testing::Message() << c.what << " A" << A);
      resetState();
      makeTerrain(4, ShadeX, ShadeY, flat);
      c.run(*this, A);
      EXPECT_EQ(FIXErrCode, 0);
      // Turned between the cells, the kernel's weights cancel only to the
      // rounding of the single-precision sums.
      const float tol = std::fmod(A, 90.0) == 0.0 ? 0.0f : 1e-6f * flat(0, 0);
      EXPECT_TRUE(allInside(0, 1, 2, [&](int64_t, int64_t, float v) { return std::fabs(v - c.expect) <= tol; }));
    }
  }
}

// ---- native flag -------------------------------------------------------------------

TEST_F(ShadeTest, NativeFlagCountsBelowMinusPointFortyNineAndIsHandedBack) {
  struct Case {
    double in, out;
  } cases[] = {{-0.5, -1}, {-0.49, 0}, {0, 0}, {-7, -1}, {0.7, 0}, {-1, -1}};
  for (const Case& c : cases) {
    for (bool colour : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.in << (colour ? " colour" : ""));
      resetState();
      makeTerrain(4, ShadeX, ShadeY, northPlane);
      double A = 0, D = 0, K = 0, nat = c.in;
      if (colour) SUBRelColourObliqueShade(RMMat[4], 4, RMMat[0], 0, A, D, K, nat);
      else SUBRelObliqueShade(RMMat[4], 4, RMMat[0], 0, A, K, nat);
      EXPECT_EQ(nat, c.out);
      EXPECT_EQ(black(0), c.out != 0 ? -127.5 : 255.0);
      EXPECT_EQ(RMMat[0].at(2, 2, 1), c.out != 0 ? -2 * shadeG : 127.5f + 2 * shadeG);
    }
  }
}

// ---- slope shading ---------------------------------------------------------------

// h = x^2 y^2 has different gradients by every method.
float saddle(int64_t x, int64_t y) { return static_cast<float>(x * x * y * y); }

double pointwise(double x, double y) { return std::hypot(4 * x * y * y, 4 * x * x * y); }
double prewitt(double x, double y) { return std::hypot(4 * x * (3 * y * y + 2) / 3, 4 * y * (3 * x * x + 2) / 3); }
double sobel(double x, double y) { return std::hypot(x * (4 * y * y + 2), y * (4 * x * x + 2)); }

TEST_F(ShadeTest, SlopeMethodComesFromTheOption) {
  struct Case {
    int32_t option;
    double (*expect)(double, double);
  } cases[] = {{1, pointwise}, {2, prewitt}, {3, sobel}, {0, pointwise}, {4, pointwise}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    resetState();
    OPTRelGraMod = c.option;
    makeTerrain(4, ShadeX, ShadeY, saddle);
    slope(1);  // K = 1 doubles
    EXPECT_EQ(FIXErrCode, 0);
    for (int64_t y = 1; y <= ShadeY; ++y)
      for (int64_t x = 1; x <= ShadeX; ++x) EXPECT_NEAR(RMMat[0].at(x, y, 1), 2 * c.expect(x, y), 1e-2) << x << "," << y;
    EXPECT_EQ(black(0), 255.0);
    EXPECT_EQ(RMFileName[24], "< ...  Rohe Böschungsschummerung>");
    EXPECT_TRUE(statusLogContains(" Böschungsgeschummert."));
    EXPECT_TRUE(statusLogContains(" Fertig."));
  }
}

TEST_F(ShadeTest, CombinationShadingsAlwaysUsePrewitt) {
  for (int32_t option : {1, 3}) {
    resetState();
    OPTRelGraMod = option;
    makeTerrain(4, ShadeX, ShadeY, saddle);
    combi(0, 0, 0, 0);  // equal contrasts: the blend is the slope shading itself
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t y = 1; y <= ShadeY; ++y)
      for (int64_t x = 1; x <= ShadeX; ++x) EXPECT_NEAR(RMMat[0].at(x, y, 1), prewitt(x, y), 1e-2) << x << "," << y;
    EXPECT_EQ(RMFileName[0], "<Rohe Böschungsschummerung>");
  }
}

// ---- blend ----------------------------------------------------------------------

TEST_F(ShadeTest, CombinationBlendsUnderTheLightShadowControl) {
  // North plane: Prewitt slope s = 2 rise, raw oblique at A = 0 is -2 rise.
  struct Case {
    float rise;
    double A, KL, KS, KG;
  } cases[] = {{3, 0, 0, 1, 0}, {3, 180, 0, 1, 0}, {3, 0, 1, 0, 2}, {100, 0, 0, 1, 0}, {100, 180, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rise << " A" << c.A);
    resetState();
    makeTerrain(4, ShadeX, ShadeY, [&c](int64_t, int64_t y) { return c.rise * static_cast<float>(y); });
    combi(c.A, c.KL, c.KS, c.KG);
    ASSERT_EQ(FIXErrCode, 0);
    const double s = 2.0 * c.rise, raw = (c.A == 0 ? -2.0 : 2.0) * c.rise;
    const double w = raw * std::exp2(c.KG);
    const double wn = std::clamp((w + 127.5) / 255.0, 0.0, 1.0);
    const double expect = (1 - wn) * s * std::exp2(c.KS) + wn * s * std::exp2(c.KL);
    EXPECT_TRUE(allInside(0, 1, 2, [&](int64_t, int64_t, float v) { return std::fabs(v - expect) < 1e-3; }))
        << expect;
    EXPECT_EQ(black(0), 255.0);
    EXPECT_EQ(black(24), -127.5);
    EXPECT_EQ(RMFileName[24], "<Steuerschummerung>");
    EXPECT_EQ(RMFileName[25], "<Lichthangschummerung>");
    EXPECT_EQ(RMFileName[26], "<Schattenhangschummerung>");
    EXPECT_TRUE(statusLogContains("Kombinationsschummerung: Fertig."));
  }
}

// ---- store 0 as source ------------------------------------------------------------

TEST_F(ShadeTest, CombinationsRefuseStoreZeroAsSource) {
  for (bool colour : {false, true}) {
    resetState();
    makeTerrain(0, ShadeX, ShadeY, northPlane);
    makeTerrain(10, ShadeX, ShadeY, flat);
    const ImageMatrix before0 = RMMat[0], before10 = RMMat[10];
    const auto headers = RMHeader;
    const auto names = RMFileName;
    const auto occupied = RMOccupied;
    double A = 0, D = 10, KL = 0, KS = 2, KG = 2;
    if (colour) SUBRelColourCombiShade(RMMat[0], 0, RMMat[0], 0, A, D, KL, KS, KG);
    else SUBRelCombiShade(RMMat[0], 0, RMMat[0], 0, A, KL, KS, KG);
    EXPECT_EQ(FIXErrCode, 97);
    EXPECT_TRUE(headers == RMHeader);
    EXPECT_TRUE(names == RMFileName);
    EXPECT_TRUE(occupied == RMOccupied);
    EXPECT_EQ(0, std::memcmp(before0.data(), RMMat[0].data(), static_cast<size_t>(before0.size()) * 4));
    EXPECT_EQ(0, std::memcmp(before10.data(), RMMat[10].data(), static_cast<size_t>(before10.size()) * 4));
    for (int k : {24, 25, 26, 11, 12}) EXPECT_TRUE(RMMat[k].empty()) << k;
  }
}

// ---- colour commands -------------------------------------------------------------

TEST_F(ShadeTest, ColourObliqueShadesEachChannelAtItsAzimuth) {
  GLBTestGeneration = -1;  // keeps the channel stores
  makeTerrain(4, ShadeX, ShadeY, northPlane);
  colourOblique(90, 90, 0, 0);  // channels at 0, 90 and 180 degrees
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(allEqual(10, 1, 2, -2 * shadeG));
  EXPECT_TRUE(allEqual(11, 1, 2, 0.0f));
  EXPECT_TRUE(allEqual(12, 1, 2, 2 * shadeG));
  for (int k : {10, 11, 12}) EXPECT_EQ(black(k), -127.5) << k;
  EXPECT_TRUE(allEqual(0, 1, 2, 127.5f + 2 * shadeG));
  EXPECT_TRUE(allEqual(0, 2, 2, 127.5f));
  EXPECT_TRUE(allEqual(0, 3, 2, 127.5f - 2 * shadeG));
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
  EXPECT_EQ(RMHeader[0].ImgNofB.lo, 3);
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMFileName[0], "<Synthetisiertes RGB-Bild>");
  EXPECT_EQ(black(0), 255.0);
  const std::vector<std::string> phases{"BLUE CHANNEL", "GREEN CHANNEL", "RED CHANNEL", "CHROME PROCESS"};
  EXPECT_EQ(hf.text1.log, phases);
  EXPECT_TRUE(statusLogContains("Farb-Schräglichtschummerung: Fertig."));
  EXPECT_TRUE(statusLogContains("Farb-Schräglichtschummerung: Radiometrie normieren ..."));
}

TEST_F(ShadeTest, ZeroDivergenceGivesThreeEqualBandsAndFreesTheChannels) {
  makeStore(10, 2, 2, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  makeTerrain(4, ShadeX, ShadeY, saddle);
  colourOblique(315, 0, 0, -1);
  ASSERT_EQ(FIXErrCode, 0);
  const ImageMatrix& m = RMMat[0];
  for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
    for (int64_t x = m.xlo(); x <= m.xhi(); ++x) {
      ASSERT_EQ(m.at(x, y, 1), m.at(x, y, 2));
      ASSERT_EQ(m.at(x, y, 1), m.at(x, y, 3));
    }
  EXPECT_EQ(black(0), -127.5);  // native
  for (int k : {10, 11, 12}) {
    EXPECT_EQ(RMOccupied[k], 0) << k;
    EXPECT_EQ(RMFileName[k], "") << k;
    EXPECT_EQ(RMMat[k].size(), 1) << k;
  }
}

TEST_F(ShadeTest, ColourCombinationBlendsEachChannel) {
  GLBTestGeneration = -1;
  makeTerrain(4, ShadeX, ShadeY, saddle);
  colourCombi(60, 45, 0, 2, 2);
  ASSERT_EQ(FIXErrCode, 0);
  const std::vector<std::string> phases{"GRADIENT FILTER", "BLUE CHANNEL", "GREEN CHANNEL", "RED CHANNEL",
                                        "CHROME PROCESS"};
  EXPECT_EQ(hf.text1.log, phases);
  EXPECT_EQ(RMFileName[0], "<Synthetisiertes RGB-Bild>");
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(black(0), 255.0);
  EXPECT_EQ(RMFileName[10], "<Farbkanal 1>");
  EXPECT_EQ(RMFileName[11], "<Farbkanal 2>");
  EXPECT_TRUE(statusLogContains("Farbkombinationsschummerung: Fertig."));
  const ImageMatrix rgb = RMMat[0];

  // Each band is the combination shading at its channel's azimuth.
  const double azimuths[3] = {15, 60, 105};
  for (int b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    combi(azimuths[b - 1], 0, 2, 2);
    ASSERT_EQ(FIXErrCode, 0);
    for (int64_t y = rgb.ylo(); y <= rgb.yhi(); ++y)
      for (int64_t x = rgb.xlo(); x <= rgb.xhi(); ++x) ASSERT_EQ(rgb.at(x, y, b), RMMat[0].at(x, y, 1));
  }
}

// ---- abort -----------------------------------------------------------------------

TEST_F(ShadeTest, AnAbortInTheFirstStepWritesNoFertig) {
  const std::function<void(ShadeTest&)> runs[] = {
      [](ShadeTest& t) { t.slope(0); },           [](ShadeTest& t) { t.oblique(315, 0, 0); },
      [](ShadeTest& t) { t.plate(315, 0); },      [](ShadeTest& t) { t.combi(315, 0, 2, 2); },
      [](ShadeTest& t) { t.colourOblique(315, 45, 0, 0); },
      [](ShadeTest& t) { t.colourCombi(315, 45, 0, 2, 2); },
  };
  int i = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(i++);
    resetState();
    hf.text2.log.clear();
    makeTerrain(4, ShadeX, ShadeY, saddle);
    FIXAbortSignal = -1;  // seen by the first poll
    run(*this);
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(GLBAbortSeen, -1);
    EXPECT_FALSE(statusLogContains("Fertig."));
    EXPECT_TRUE(statusLogContains(": abgebrochen."));
  }
}

TEST_F(ShadeTest, AnAbortInThePlateLoopSaysSo) {
  makeTerrain(4, ShadeX, ShadeY, northPlane);
  // The plate's loop polls last (its rows may come with the filter's).
  const int64_t before = h->doEventsCalls();
  plate(0, 0);
  const auto polls = static_cast<int>(h->doEventsCalls() - before);
  resetState();
  hf.text2.log.clear();
  makeTerrain(4, ShadeX, ShadeY, northPlane);
  h->onDoEvents(polls, [] { FIXAbortSignal = -1; });
  plate(0, 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "Bergplattengenerierung: Funktion abgebrochen");
  EXPECT_TRUE(statusLogContains("FIR-Filter: Fertig."));
  EXPECT_FALSE(statusLogContains("Bergplatte: Fertig."));
}

// The plate's undo copy lends the accumulator to store 4: its rows computed
// at once, its separate steps (a source of two bands, a height whose shading
// would overflow) and an abort at every event point end as after a copy.
TEST_F(ShadeTest, PlateLendingTheAccumulatorEndsAsACopyWould) {
  terrainBindCommands();
  expectLendingEndsAsCopy("Bergplatte", {"", "two bands", "overflow"}, dispatcherModel,
                          squeezeUnary("Bergplatte", 315, 1));
}

// The colour shadings' undo copy lends the accumulator to store 4 as well:
// their rows computed at once (the channel stores kept or not), their separate
// steps (native light-shadow values, a source of two bands, a height whose
// shading overflows) and an abort at every event point end as after a copy.
TEST_F(ShadeTest, ColourShadingsLendingTheAccumulatorEndAsACopyWould) {
  terrainBindCommands();
  auto setUp = [](const std::string& variant) {
    for (int k : {10, 11, 12, 24, 25, 26}) {
      RMMat[k] = ImageMatrix{};
      RMOccupied[k] = 0;
    }
    GLBTestGeneration = variant == "channels kept" ? -1 : 0;
    dispatcherModel(variant);
  };
  const std::vector<std::string> variants = {"", "channels kept", "two bands", "overflow"};
  for (const double native : {0.0, -1.0}) {
    SCOPED_TRACE(native != 0 ? "native" : "print colour");
    CMDExtraPar1 = 1;
    CMDExtraPar2 = native;
    expectLendingEndsAsCopy("Farb-Schräglichtschummerung", variants, setUp,
                            squeezeUnary("Farb-Schräglichtschummerung", 315, 45));
  }
  CMDExtraPar1 = 0;
  CMDExtraPar2 = 2;
  CMDExtraPar3 = 2;
  expectLendingEndsAsCopy("Farb-Kombinationsschummerung", variants, setUp,
                          squeezeUnary("Farb-Kombinationsschummerung", 315, 45));
}

// Through the dispatcher in the run generation the colour shadings leave the
// scratch stores they would fill only for the user to look at (the joined
// channels in 24, the slope pair in 25 and 26) free: at the end every store
// is as if they had filled them, after an abort at any event point too, and
// the separate steps (native values, two bands, an overflow) are untouched.
TEST_F(ShadeTest, ColourShadingsLeaveTheScratchStoresTheDispatcherFreesUnfilled) {
  terrainBindCommands();
  // The parameters: contrast, native flag for the oblique shading; light,
  // shadow and control contrast for the combination.
  double extra[3] = {};
  auto setUp = [&extra](const std::string& variant) {
    for (int k = 10; k < RMStoreCount; ++k) DIPBasFreeStore(k);
    dispatcherModel(variant);
    CMDExtraPar1 = extra[0];
    CMDExtraPar2 = variant == "native" ? -1 : extra[1];
    CMDExtraPar3 = extra[2];
  };
  extra[0] = 1;
  expectDiscardingEndsAsKeeping("Farb-Schräglichtschummerung", {"", "native", "two bands", "overflow"}, {24}, setUp,
                                squeezeUnary("Farb-Schräglichtschummerung", 315, 45));
  extra[0] = 0, extra[1] = 2, extra[2] = 2;
  expectDiscardingEndsAsKeeping("Farb-Kombinationsschummerung", {"", "two bands", "overflow"}, {25, 26}, setUp,
                                squeezeUnary("Farb-Kombinationsschummerung", 315, 45));
}

// ---- bad input -------------------------------------------------------------------

TEST_F(ShadeTest, AnOverflowingContrastEndsWithCode86) {
  const std::function<void(ShadeTest&)> runs[] = {
      [](ShadeTest& t) { t.slope(1e6); },          [](ShadeTest& t) { t.oblique(0, 1e6, 0); },
      [](ShadeTest& t) { t.plate(0, 1e6); },       [](ShadeTest& t) { t.combi(0, 0, 1e6, 0); },
      [](ShadeTest& t) { t.colourOblique(0, 9, 1e6, 0); },
      [](ShadeTest& t) { t.colourCombi(0, 9, 1e6, 0, 0); },
  };
  int i = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(i++);
    resetState();
    makeTerrain(4, ShadeX, ShadeY, northPlane);
    run(*this);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
    EXPECT_FALSE(statusLogContains("Fertig."));
  }
}

TEST_F(ShadeTest, AnUnderflowingContrastWritesZero) {
  for (double nat : {0.0, -1.0}) {
    resetState();
    makeTerrain(4, ShadeX, ShadeY, northPlane);
    oblique(0, -1e6, nat);
    EXPECT_EQ(FIXErrCode, 0);
    EXPECT_TRUE(allEqual(0, 1, 0, nat == 0 ? 127.5f : 0.0f));
  }
}

TEST_F(ShadeTest, HeightsThatAreNoNumbersDoNotBreakTheCommands) {
  const std::function<void(ShadeTest&)> runs[] = {
      [](ShadeTest& t) { t.slope(0); },           [](ShadeTest& t) { t.oblique(315, 0, 0); },
      [](ShadeTest& t) { t.plate(315, 0); },      [](ShadeTest& t) { t.combi(315, 0, 2, 2); },
      [](ShadeTest& t) { t.colourOblique(315, 45, 0, 0); },
      [](ShadeTest& t) { t.colourCombi(315, 45, 0, 2, 2); },
  };
  // Infinities meet the zero taps of the filters: an invalid operation, reported.
  h->answerBox(platform::headless::BoxAnswer{"QUOREL - Fehlerbehandlung", "", platform::kIdOK, -1});
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    int i = 0;
    for (const auto& run : runs) {
      SCOPED_TRACE(testing::Message() << bad << " " << i++);
      resetState();
      makeTerrain(4, ShadeX, ShadeY, [bad](int64_t x, int64_t y) { return x == 3 && y == 3 ? bad : 1.0f; });
      run(*this);
      // Either the values pass through or a floating-point fault ends the step.
      EXPECT_TRUE(FIXErrCode == 0 || FIXErrCode == 86 || FIXErrCode == 93) << int(FIXErrCode);
      EXPECT_TRUE(h->failures().empty());
    }
  }
}

TEST_F(ShadeTest, EmptyPixelValueIsTakenAsAHeight) {
  makeTerrain(4, ShadeX, ShadeY, [](int64_t x, int64_t y) { return x == 3 && y == 3 ? -9999.0f : 0.0f; });
  oblique(0, 0, -1);
  EXPECT_EQ(RMMat[0].at(3, 2, 1), 9999.0f * 2 * 0.25f);  // seen through the north-centre tap (-2)
  EXPECT_EQ(RMMat[0].at(3, 4, 1), -9999.0f * 2 * 0.25f);  // through the south-centre tap (+2)
}

}  // namespace
