// Aerial perspective: the elevation store's preparation, the model check and
// the four transforms (against a numpy reference of their formulas).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "core/QPDIPBAS_stores.h"
#include "terrain/QPSUBAIR.h"
#include "terrain/TerrainCommands.h"
#include "tests/terrain/terrain_test_util.h"
#include "tests/judge.h"

namespace {

class AirTest : public terraintest::TerrainTest {
 protected:
  // Binds the terrain commands after the base set-up, so that the squeeze calls in the tests below
  // can reach the transforms by their names.
  void SetUp() override {
    TerrainTest::SetUp();
    terrainBindCommands();
  }
  // Store 19: heights along x (margins repeat the ends); stores 0 and 4: the
  // image, every pixel `v` in every band.
  static void scene(const std::vector<float>& hs, float v, int bands = 1) {
    // Builds a two-row scene of hs.size() columns. The clamp maps every x outside 1..X to the
    // nearest end, so the margins repeat the end heights: with hs = {100, 300}, x = 0 reads 100
    // and x = 3 reads 300.
    const auto X = static_cast<int32_t>(hs.size());
    makeTerrain(19, X, 2, [&](int64_t x, int64_t) { return hs[static_cast<size_t>(std::clamp<int64_t>(x, 1, X) - 1)]; });
    makeStore(4, X, 2, bands, [v](int64_t, int64_t, int64_t) { return v; });
    makeStore(0, X, 2, bands, [v](int64_t, int64_t, int64_t) { return v; });
  }
  // Reads band b of row 1 from x = 1 up to xhi() - 16, leaving out the 16 columns at the upper
  // end; a four-column scene yields four values, matching the expected vectors.
  static std::vector<float> row(int64_t b = 1) {
    std::vector<float> r;
    for (int64_t x = 1; x <= RMMat[0].xhi() - 16; ++x) r.push_back(RMMat[0].at(x, 1, b));
    return r;
  }
  // Squeeze gets named locals for all ten arguments. These tests vary only i1, r1 and r2 and leave
  // the rest zero or empty; the other parameters of a command travel in CMDExtraPar1..4.
  void squeeze(const std::string& name, const std::string& type, int32_t i1 = 0, double r1 = 0, double r2 = 0) {
    std::string n = name, t = type, s1, s2;
    int32_t i2 = 0, i3 = 0, i4 = 0;
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  }
};

TEST_F(AirTest, ContrastChangesBelowBetweenAndBeyondTheHeights) {
  scene({100, 300, 500, 0}, 60);
  // With h1 = 100 and h2 = 300, the heights give t = (h - 100) / 200 = 0, 1, 2, -0.5. The factor
  // 4^t is then 1, 4, 16, 0.5, and pg + k (v - pg) = 50 + 10k gives 60, 90, 210, 55.
  SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 100, 300, 4, 50);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(), (std::vector<float>{60, 90, 210, 55}));
  // The linear factor 1 + (4 - 1) t is 1, 4, 7, -0.5, giving 60, 90, 120, 45. It meets the
  // logarithmic result at h1 and h2 only.
  SUBAirContrastLin(RMMat[4], 4, RMMat[0], 0, 100, 300, 4, 50);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(), (std::vector<float>{60, 90, 120, 45}));
}

// The logarithmic factor is f2^t of every height to the bit, with t up to
// and beyond its limits, the factor up to and beyond 1e6 and down to 0, for
// factors f2 below, at and above 1: with v = 1 and pg = 0 the target is the
// factor itself. NaN heights stay NaN, quietly.
TEST_F(AirTest, LogarithmicFactorIsThePowerOfEveryHeight) {
  std::vector<float> hs;
  // With h1 = 0 and h2 = 1 the span is 1, so t equals the height. The step 1/350 covers -165..165,
  // past the ±150 limit on both sides.
  for (int i = -57750; i <= 57750; ++i) hs.push_back(static_cast<float>(i) / 350.0f);  // t -165..165
  uint32_t seed = 12345u;
  for (int i = 0; i < 10000; ++i) {  // odd singles near and between
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
    seed = seed * 1664525u + 1013904223u;
    // Read as a signed 32-bit value and scaled by 160 / 2^31, the seed lands in [-160, 160), so it
    // gives irregular heights that the regular grid above does not contain.
    hs.push_back(static_cast<float>(static_cast<int32_t>(seed)) * (160.0f / 2147483648.0f));
  }
  hs.push_back(HUGE_VALF);
  hs.push_back(-HUGE_VALF);
  hs.push_back(std::nanf(""));
  // The factors 0.01 and 100 sit on the clamp limits, 1 gives a constant factor, and 0.37 and 7.5
  // lie on either side of 1.
  for (const double f2 : {0.01, 0.37, 1.0, 7.5, 100.0}) {
    SCOPED_TRACE(f2);
    // The scene is rebuilt for each factor, so every run starts from value 1 in both stores.
    scene(hs, 1.0f);
    SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 0, 1, f2, 0);
    ASSERT_EQ(FIXErrCode, 0);
    const std::vector<float> got = row();
    // f2 is rounded to single and then widened, as the reference does with f32(a), so the power
    // uses the same base as the transform.
    const double f = static_cast<float>(f2);
    int wrong = 0;
    for (size_t i = 0; i < hs.size(); ++i) {
      // A NaN height passes through std::clamp, because both of its comparisons are false.
      const double t = std::clamp(static_cast<double>(hs[i]), -150.0, 150.0);
      const float want = static_cast<float>(std::min(std::pow(f, t), 1e6));  // NaN stays
      // The comparison is bitwise, so a difference in the last bit or in the sign of zero counts
      // as wrong, while any two NaNs are accepted. Only the first four misses are reported, and
      // the count still covers all of them.
      if (std::memcmp(&got[i], &want, sizeof want) != 0 && !(std::isnan(got[i]) && std::isnan(want)) && ++wrong < 5)
        ADD_FAILURE() << "height " << hs[i] << ": " << got[i] << " instead of " << want;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(AirTest, EdgeCasesOfTheFourTransforms) {
  using Run = std::function<void()>;
  // Each case gives the heights of the scene, the value of every pixel, the call to run and the
  // expected band 1 of row 1.
  struct Case {
    const char* what;
    std::vector<float> heights;
    float v;
    Run run;
    std::vector<float> band1;
  } cases[] = {
      {"log at h1 and f2 = 1", {0, 100, 1e4f}, 60, [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 100, 300, 1, 50); },
       {60, 60, 60}},
      {"lin f2 = 1", {0, 100, 1e4f}, 60, [] { SUBAirContrastLin(RMMat[4], 4, RMMat[0], 0, 100, 300, 1, 50); },
       {60, 60, 60}},
      {"pg never changes", {0, 300, 500}, 50, [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 100, 300, 7, 50); },
       {50, 50, 50}},
      // f2 = 0 counts as 0.01, 1000 as 100: at h2 pg + f2 (v - pg).
      {"log f2 = 0", {300}, 150, [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 100, 300, 0, 50); },
       {static_cast<float>(0.01f * 150.0f + (1.0f - 0.01f) * 50.0f)}},
      {"log f2 = 1000", {300}, 51, [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 100, 300, 1000, 50); }, {150}},
      // Far beyond h2 the factor stops at 1e6; far below it is 100^-150 = 0.
      {"log factor limit", {1e7f, -1e7f}, 51, [] { SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, 0, 1, 100, 50); },
       {1e6f * 51.0f + (1.0f - 1e6f) * 50.0f, 50}},
      {"lum twice the span", {100, 300, 500}, 10, [] { SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, 100, 300, 5); },
       {10, 15, 20}},
      // h1 = h2 = 100 works as h2 = 100.0001.
      {"lum h1 = h2", {100, 100.0f + 0.0001f}, 10, [] { SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, 100, 100, 5); },
       {10, 15}},
      // From 4096 on the sum rounds back: the next single above h1.
      {"lum h1 = h2 = 5000", {5000, std::nextafter(5000.0f, 1e9f)}, 10,
       [] { SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, 5000, 5000, 5); }, {10, 15}},
      {"colour gf 0", {0, 300, 1e4f}, 10, [] { SUBAirColor(RMMat[4], 4, RMMat[0], 0, 0, 100, 300, 5, 5, 5, 5); },
       {10, 10, 10}},
      {"colour gf -1", {100, 300}, 10, [] { SUBAirColor(RMMat[4], 4, RMMat[0], 0, -1, 100, 300, 5, 6, 7, 8); },
       {10, 5}},
      {"colour gf 7", {100, 300}, 10, [] { SUBAirColor(RMMat[4], 4, RMMat[0], 0, 7, 100, 300, 5, 6, 7, 8); },
       {10, 15}},
  };
  // The scene is rebuilt per case, so no case sees the output of the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene(c.heights, c.v);
    c.run();
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(row(), c.band1);
  }
}

TEST_F(AirTest, ColourOffsetsByBandAndTheBandLimit) {
  // Six bands with offsets 1..4 and gf = 1: at h2 (s = 1), bands 1 to 4 become 10 + b, and bands 5
  // and 6 have no offset and keep 10.
  scene({100, 300}, 10, 6);
  SUBAirColor(RMMat[4], 4, RMMat[0], 0, 1, 100, 300, 1, 2, 3, 4);
  ASSERT_EQ(FIXErrCode, 0);
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(row(b), (std::vector<float>{10, b <= 4 ? 10.0f + b : 10.0f})) << b;
  EXPECT_TRUE(statusLogContains("Luftperspektive/Farbänderung, linear, Band IIII: Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Luftperspektive/Farbänderung: Fertig");

  // Thirty-three bands exceed the colour transform's limit of 32. The answer to the message box is
  // queued before the call that shows it.
  scene({100, 300}, 10, 33);
  h->answerBox("Luftperspektive/Farbänderung", platform::kIdOK);
  SUBAirColor(RMMat[4], 4, RMMat[0], 0, 1, 100, 300, 1, 2, 3, 4);
  EXPECT_EQ(FIXErrCode, 66);
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "Das Quellbild hat mehr als 32 Farbkanäle. Dafür ist die Funktion nicht ausgelegt.");
  // The refusal leaves the image as it was, at value 10.
  EXPECT_TRUE(allEqual(0, 33, 0, 10.0f));
  // The other transforms take any band count.
  SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, 100, 300, 5);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(33), (std::vector<float>{10, 15}));
}

TEST_F(AirTest, ModelCheckRefusesWithTheTransformsTexts) {
  // Each mismatch spoils store 19 after the scene is built. The two-fault cases fix the order of
  // the checks: width is reported before height, and height before the corner.
  struct Mismatch {
    const char* what;
    std::function<void()> spoil;
    uint8_t code;
    const char* text;
  } mismatches[] = {
      {"empty", [] { RMOccupied[19] = 0; }, 73, "Höhenmodell nicht vorhanden"},
      {"width and height", [] { RMHeader[19].ImgXXXX.lo = 9; RMHeader[19].ImgYYYY.lo = 9; }, 67,
       "Bilder oder Bänder haben ungleiche Breite"},
      {"height and corner", [] { RMHeader[19].ImgYYYY.lo = 9; RMHeader[19].GeoNEPX += 1; }, 68,
       "Bilder oder Bänder haben ungleiche Höhe"},
      {"corner", [] { RMHeader[19].GeoSWPY -= 1; }, 69, "Bilder oder Bänder haben ungleiche Geokoordinaten"},
  };
  // Each transform's title, comparison line and hint. The logarithmic contrast points to a
  // different loading command than the other three.
  struct Transform {
    const char* name;
    const char* title;
    const char* comparison;
    const char* hint;
  } transforms[] = {
      {"AirContrastLog", "Luftperspektive/Kontraständerung, logarithmisch",
       "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodell in Bildspeicher 19: ",
       "Bitte erst mit Funktion »Höhenmodell laden« passend laden."},
      {"AirContrastLin", "Luftperspektive/Kontraständerung, linear",
       "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodell in Bildspeicher 19: ",
       "Bitte erst mit Funktion »Luftperspektive vorbereiten« passend laden."},
      {"AirLuminance", "Luftperspektive/Helligkeitsänderung",
       "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodellhilfsbild in Bildspeicher 19: ",
       "Bitte erst mit Funktion »Luftperspektive vorbereiten« passend laden."},
      {"AirColor", "Luftperspektive/Farbänderung",
       "Fehler bei Vergleich des Akkumulatorbildes mit dem Höhenmodellhilfsbild in Bildspeicher 19: ",
       "Bitte erst mit Funktion »Luftperspektive vorbereiten« passend laden."},
  };
  for (const auto& m : mismatches)
    for (const auto& t : transforms) {
      SCOPED_TRACE(std::string(m.what) + " " + t.name);
      scene({100, 300}, 10);
      m.spoil();
      // Clearing the records makes the box count below cover only this command.
      h->clearRecords();
      h->answerBox(t.title, platform::kIdOK);
      // GLBPixelsChanged starts at 0, so a refusal must leave it there.
      GLBPixelsChanged = 0;
      CMDExtraPar1 = 2;
      // i1 = 1 is the gf of the colour transform; r1 and r2 are h1 = 100 and h2 = 300.
      squeeze(t.name, "UNI", 1, 100, 300);
      EXPECT_EQ(FIXErrCode, m.code);
      ASSERT_EQ(h->boxes().size(), 1u);
      // The prompt is the comparison line, the mismatch text and the hint, separated by blank
      // lines made of CRLF pairs.
      EXPECT_EQ(h->boxes()[0].prompt, std::string(t.comparison) + "\r\n\r\n" + m.text + "\r\n\r\n" + t.hint);
      EXPECT_TRUE(statusLogContains(std::string(t.title) + ": " + m.text));
      EXPECT_TRUE(allEqual(0, 1, 0, 10.0f));
      EXPECT_EQ(GLBPixelsChanged, 0);
    }
  // A match leaves the code alone and says " ...".
  scene({1}, 1);
  // A nonzero code going in shows that a passing check does not reset FIXErrCode.
  FIXErrCode = 42;
  EXPECT_EQ(SUBAirCheckModel(), " ...");
  EXPECT_EQ(FIXErrCode, 42);
}

TEST_F(AirTest, CommandsTakeWhatTheShadingMenuSends) {
  scene({100, 300}, 60, 3);
  // CMDExtraPar1 carries f2 and CMDExtraPar2 carries pg. At h2 (t = 1) the linear factor 1 + 3 · 1
  // = 4 gives 50 + 4 · 10 = 90 in band 3.
  CMDExtraPar1 = 4, CMDExtraPar2 = 50;
  squeeze("AirContrastLin", "UNI", 0, 100, 300);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(3), (std::vector<float>{60, 90}));
  EXPECT_TRUE(statusLogContains("Luftperspektive/Kontraständerung, linear ..."));
  EXPECT_TRUE(statusLogContains("Luftperspektive/Kontraständerung, linear:  ..."));
  EXPECT_TRUE(statusLogContains("Luftperspektive/Kontraständerung, linear, Band III: Adresse 0"));
  EXPECT_TRUE(statusLogContains("Luftperspektive/Kontraständerung, linear: Fertig"));

  scene({100, 300}, 60);
  // CMDExtraPar1 and CMDExtraPar2 still hold 4 and 50. At h2 the logarithmic factor 4^1 = 4
  // matches the linear one, so the result is again 60, 90.
  squeeze("AirContrastLog", "UNI", 0, 100, 300);
  EXPECT_EQ(row(), (std::vector<float>{60, 90}));
  scene({100, 300}, 60);
  // The luminance offset is CMDExtraPar1: 60 + (-8) · 1 = 52 at h2.
  CMDExtraPar1 = -8;
  squeeze("AirLuminance", "UNI", 0, 100, 300);
  EXPECT_EQ(row(), (std::vector<float>{60, 52}));
  scene({100, 300}, 60, 2);
  CMDExtraPar1 = 1, CMDExtraPar2 = 2, CMDExtraPar3 = 3, CMDExtraPar4 = 4;
  // i1 = -1 is gf, so each band's offset is subtracted at h2: band 1 gives 60 - 1 = 59 and band 2
  // gives 60 - 2 = 58.
  squeeze("AirColor", "UNI", -1, 100, 300);
  EXPECT_EQ(row(1), (std::vector<float>{60, 59}));
  EXPECT_EQ(row(2), (std::vector<float>{60, 58}));
}

TEST_F(AirTest, AnAbortLeavesTheRowsWritten) {
  // The height equals y, and h1 = 0, h2 = 1 make s = y. The luminance result is therefore 1 + 10y.
  makeTerrain(19, 5, 60, [](int64_t, int64_t y) { return static_cast<float>(y); });
  makeStore(4, 5, 60, 2, [](int64_t, int64_t, int64_t) { return 1.0f; });
  makeStore(0, 5, 60, 2, [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Rows 0, 20, 40, 60 of each band poll: the fifth poll is band II, row 0.
  h->onDoEvents(5, [] { FIXAbortSignal = -1; });
  SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, 0, 1, 10);
  // Code 90 marks the abort.
  EXPECT_EQ(FIXErrCode, 90);
  // Band II row 0 was written before the abort, and 1 + 10 · 0 = 1. Row 1 holds 0, not the 1 the
  // store held before, so the rows not yet written stay empty.
  EXPECT_EQ(RMMat[0].at(1, 0, 2), 1.0f);
  EXPECT_EQ(RMMat[0].at(1, 1, 2), 0.0f);
  EXPECT_EQ(RMMat[0].at(1, 50, 1), 501.0f);
  EXPECT_EQ(hf.text2.text(), "Luftperspektive/Helligkeitsänderung, linear, Band II: abgebrochen.");
}

// The transforms' undo copy lends the accumulator's array to store 4 instead
// of copying it: whatever the command does — finishes, refuses, is aborted at
// any event point, faults — the stores end as after a copy.
TEST_F(AirTest, LendingTheAccumulatorEndsAsACopyWould) {
  // Store 0 a 3-band image of its own, store 4 an older image of another
  // shape, so that a store holding the wrong array shows.
  auto setUp = [](const std::string& spoil) {
    // Store 0 has three bands of its own, and store 4 has a different shape and name. A store that
    // ends with the wrong array then shows in its shape or values.
    makeTerrain(19, 7, 45, [](int64_t x, int64_t y) { return static_cast<float>(x * 13 + y * 7); });
    makeStore(0, 7, 45, 3, [](int64_t x, int64_t y, int64_t b) { return static_cast<float>(x + 100 * y + 7 * b); });
    makeStore(4, 4, 9, 1, [](int64_t x, int64_t y, int64_t) { return static_cast<float>(-x - y); }, "<alt>");
    RMFileName[0] = "<Bild>";
    if (spoil == "no model") RMOccupied[19] = 0;
    // The header of store 19 still matches the accumulator, but the array holds only 20 of the 45
    // rows.
    if (spoil == "short model") RMMat[19].redimImage(7, 20, 1);  // header fits, array does not: a fault
  };
  // Each command runs once for each spoil case: a sound model, a missing model and a short model.
  for (const char* cmd : {"AirContrastLog", "AirContrastLin", "AirLuminance", "AirColor"})
    expectLendingEndsAsCopy(cmd, {"", "no model", "short model"}, setUp, [&] {
      CMDExtraPar1 = 3, CMDExtraPar2 = 40, CMDExtraPar3 = 5, CMDExtraPar4 = 6;
      squeeze(cmd, "UNI", 1, 120, 600);
      // Only the missing-model case has a known code here; the other outcomes are left to
      // expectLendingEndsAsCopy.
      if (RMOccupied[19] == 0) { EXPECT_EQ(FIXErrCode, 73); }
    });
}

TEST_F(AirTest, PreparationFromTheAccumulatorAndFreeing) {
  makeTerrain(0, 4, 3, [](int64_t x, int64_t y) { return static_cast<float>(x * y); });
  // The copy marks store 19 occupied (-1) and keeps the values: (4, 3) holds 4 · 3 = 12.
  squeeze("AirPrepareA", "NIL");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[19], -1);
  EXPECT_EQ(RMMat[19].at(4, 3, 1), 12.0f);
  EXPECT_TRUE(statusLogContains("Höhenmodell aus Akkumulator laden ..."));
  EXPECT_EQ(hf.text2.text(), "Höhenmodell aus Akkumulator in Bildspeicher 19 laden: Fertig.");
  // An empty accumulator: the copy's code and text, no closing text.
  RMOccupied[0] = 0;
  // The log is cleared so that the check for the closing text sees only the failed call.
  hf.text2.log.clear();
  SUBAirPrepareAccu();
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_FALSE(statusLogContains("laden: Fertig."));
  FIXErrCode = 0;
  // Freeing store 19 marks it empty and shrinks its matrix to one element.
  squeeze("AirFree", "NIL");
  EXPECT_EQ(RMOccupied[19], 0);
  EXPECT_EQ(RMMat[19].size(), 1);
  EXPECT_TRUE(statusLogContains("Bildspeicher 19 entladen: Fertig."));
}

TEST_F(AirTest, PreparationFromAFile) {
  // air_same.fix matches store 0 (4 × 3, value x + 10y, so (1, 1) = 11). air_other.fix is 5 × 3
  // and all 1s, which brings up the georeference question.
  makeTerrain(0, 4, 3, [](int64_t x, int64_t y) { return static_cast<float>(x + 10 * y); });
  RMHeader[0].ImgDTyp = "SINGLE";
  FIXMatWrite(RMHeader[0], RMMat[0], "air_same.fix");
  ASSERT_EQ(FIXErrCode, 0);
  FIXHeader other = RMHeader[0];
  ImageMatrix otherM = RMMat[0];
  makeTerrain(0, 5, 3, [](int64_t, int64_t) { return 1.0f; });
  RMHeader[0].ImgDTyp = "SINGLE";
  FIXMatWrite(RMHeader[0], RMMat[0], "air_other.fix");
  std::ofstream("air_text.fix") << "not a Fix image at all\n";
  // Store 0 is restored to the first image, so air_same.fix compares equal to it.
  RMHeader[0] = other;
  RMMat[0] = otherM;

  struct Case {
    const char* what;
    const char* file;  // nullptr: the dialog is cancelled
    // An answer of 0 means the case expects no question at all.
    int answer;        // to the georeference question (0: none asked)
    uint8_t code;
    bool loaded;
    const char* last;
  } cases[] = {
      {"same", "air_same.fix", 0, 0, true, "Höhenmodell aus Datei in Bildspeicher 19 laden: Fertig."},
      {"other, No", "air_other.fix", platform::kIdNo, 0, false,
       "Höhenmodell laden: Wegen abweichender Georeferenzierung fehlgeschlagen."},
      {"other, Cancel", "air_other.fix", platform::kIdCancel, 0, false,
       "Höhenmodell laden: Wegen abweichender Georeferenzierung fehlgeschlagen."},
      {"other, Yes", "air_other.fix", platform::kIdYes, 0, true, "Höhenmodell aus Datei in Bildspeicher 19 laden: Fertig."},
      {"cancelled", nullptr, 0, 91, false, "Höhenmodell aus Datei laden: Fehlerabbruch bei Dateidialog."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DIPBasFreeStore(19);
    FIXErrCode = 0;
    // Store 31 is marked occupied with a name, so the checks below can see whether loading a
    // chosen file leaves it freed.
    RMOccupied[31] = -1;
    RMFileName[31] = "<scratch>";
    h->clearRecords();
    hf.text2.log.clear();
    if (c.file)
      h->answerOpen(c.file);
    else
      h->cancelDialog();
    // No and Cancel both refuse without setting a code. Only Yes loads the differing image, which
    // is why (1, 1) reads 1 instead of 11.
    if (c.answer) h->answerBox("Höhenmodell aus Datei laden", c.answer);
    SUBAirPrepareFile();
    EXPECT_EQ(FIXErrCode, c.code);
    EXPECT_EQ(RMOccupied[19], c.loaded ? -1 : 0);
    if (c.loaded) { EXPECT_EQ(RMMat[19].at(1, 1, 1), c.answer ? 1.0f : 11.0f); }
    ASSERT_EQ(h->dialogs().size(), 1u);
    EXPECT_EQ(h->dialogs()[0].request.title, "Höhenmodell aus Datei laden");
    EXPECT_EQ(h->boxes().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(h->boxes()[0].prompt,
                "Das Bild hat eine von Bild 0 abweichende Georeferenzierung. Dennoch in Bildspeicher 19 laden?");
      EXPECT_EQ(h->boxes()[0].buttons, platform::kMbYesNoCancel);
    }
    EXPECT_TRUE(statusLogContains(c.last)) << hf.text2.text();
    EXPECT_TRUE(statusLogContains("Höhenmodell laden ..."));
    if (c.file) {
      EXPECT_EQ(RMOccupied[31], 0);
      EXPECT_EQ(RMFileName[31], "");
      EXPECT_EQ(RMMat[31].size(), 1);
    }
  }

  // Not a Fix image: the header differs, Yes, then the load fails.
  DIPBasFreeStore(19);
  // The header of store 31 is reset. The text file's header then differs from image 0, so the
  // question is asked and answered Yes before the read fails.
  RMHeader[31] = FIXHeader{};
  hf.text2.log.clear();
  h->clearRecords();
  h->answerOpen("air_text.fix");
  h->answerBox("Höhenmodell aus Datei laden", platform::kIdYes);
  squeeze("AirPrepareF", "NIL");
  EXPECT_NE(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[19], 0);
  EXPECT_FALSE(statusLogContains("in Bildspeicher 19 laden: Fertig."));
}

// ---- against numpy ------------------------------------------------------------------------

const char* kReference = R"(
import sys
import numpy as np
f32 = np.float32
H = np.fromfile('air_H.raw', dtype=f32)
v = np.fromfile('air_v.raw', dtype=f32)
params = np.loadtxt('air_params.txt', ndmin=2)
out = []
with np.errstate(all='ignore'):
    for kind, h1, h2, a, b, band in params:
        h1, h2 = f32(h1), f32(h2)
        if h1 == h2:
            h2 = f32(h1 + f32(0.0001))
            if h2 == h1:
                h2 = np.nextafter(h1, f32(np.inf))
        span = f32(h2 - h1)
        s = (H - h1) / span
        if kind == 0:    # logarithmic
            f2 = f32(min(max(f32(a), f32(0.01)), f32(100)))
            t = (H - h1).astype(np.float64) / np.float64(span)
            t = np.clip(t, -150.0, 150.0)
            k = np.minimum(np.power(np.float64(f2), t), 1e6).astype(f32)
            r = k * v + (f32(1) - k) * f32(b)
        elif kind == 1:  # linear
            k = f32(1) + (f32(a) - f32(1)) * s
            r = k * v + (f32(1) - k) * f32(b)
        elif kind == 2:  # brightness
            r = v + f32(a) * s
        else:            # colour: a = c2(band), b = gf
            o = f32(a) * f32(np.sign(b)) if band <= 4 else f32(0)
            r = v + o * s
        out.append(r.astype(f32))
np.concatenate(out).tofile('air_numpy.raw')
)";

TEST_F(AirTest, FormulasEqualTheNumpyReferenceInSingle) {
  // A grid of heights and values: row y holds heights, columns values.
  std::vector<float> hs, vs;
  // Thirteen heights times seven values give 91 columns in one row. Every height is paired with
  // every value, and the heights include both limits, points between and points far outside.
  for (float h : {-1e5f, -3000.5f, -1.0f, 0.0f, 99.9f, 100.0f, 137.25f, 299.0f, 300.0f, 1234.5f, 4096.0f, 5e4f, 1e6f})
    for (float v : {-200.0f, 0.0f, 0.5f, 50.0f, 127.5f, 255.0f, 1e4f}) hs.push_back(h), vs.push_back(v);
  const auto X = static_cast<int32_t>(hs.size());
  // The floats are written in native byte order, which numpy's fromfile reads back the same way.
  std::ofstream("air_H.raw", std::ios::binary).write(reinterpret_cast<const char*>(hs.data()), X * 4);
  std::ofstream("air_v.raw", std::ios::binary).write(reinterpret_cast<const char*>(vs.data()), X * 4);

  // kind selects the transform: 0 logarithmic, 1 linear, 2 luminance, 3 colour. a is f2, the
  // luminance offset or the band's colour offset; b is pg or gf.
  struct Case {
    int kind;
    double h1, h2, a, b;
    int band;
  } cases[] = {
      {0, 100, 300, 4, 50, 1},   {0, 100, 300, 0, 50, 1},   {0, 100, 300, 1000, 50, 1}, {0, 0, 0.001, 3, 10, 1},
      {0, -50, 2000, 0.3, -20, 3}, {0, 5000, 5000, 2, 0, 1}, {1, 100, 300, 4, 50, 1},   {1, 300, 100, 0.25, 128, 1},
      {1, 100, 100, 2, 0, 1},    {2, 100, 300, 32, 0, 1},   {2, -1000, 1000, -17.5, 0, 1},
      {3, 100, 300, 32, 1, 1},   {3, 100, 300, 32, -1, 2},  {3, 100, 300, 32, 0, 3},    {3, 100, 300, -9.5, 1, 4},
      {3, 100, 300, 32, 1, 5},
  };
  {
    std::ofstream p("air_params.txt");
    // Seventeen significant digits let every double survive the round trip through text.
    p.precision(17);
    for (const auto& c : cases) p << c.kind << ' ' << c.h1 << ' ' << c.h2 << ' ' << c.a << ' ' << c.b << ' ' << c.band << '\n';
  }
  { std::ofstream("air_ref.py") << kReference; }
  // The run stops here if python3 or numpy fails, because without the reference there is nothing
  // to compare against.
  ASSERT_TRUE(judge::run({"python3", "air_ref.py"}).passed());
  // The reference holds X floats per case, in case order. i walks through it in step with the loop
  // below.
  std::vector<float> ref(static_cast<size_t>(X) * std::size(cases));
  std::ifstream("air_numpy.raw", std::ios::binary).read(reinterpret_cast<char*>(ref.data()),
                                                         static_cast<std::streamsize>(ref.size() * 4));

  makeTerrain(19, X, 1, [&](int64_t x, int64_t) { return hs[static_cast<size_t>(std::clamp<int64_t>(x, 1, X) - 1)]; });
  size_t i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " " << c.h1 << " " << c.h2 << " " << c.a << " " << c.b << " band "
                                      << c.band);
    // Store 4 gets c.band bands, so the band under test exists. Store 0 starts as one band of
    // zeros, and the result is still read at c.band, so the transform gives store 0 the shape of
    // store 4.
    makeStore(4, X, 1, c.band, [&](int64_t x, int64_t, int64_t) {
      return vs[static_cast<size_t>(std::clamp<int64_t>(x, 1, X) - 1)];
    });
    makeStore(0, X, 1, 1, [](int64_t, int64_t, int64_t) { return 0.0f; });
    switch (c.kind) {
      case 0: SUBAirContrastLog(RMMat[4], 4, RMMat[0], 0, c.h1, c.h2, c.a, c.b); break;
      case 1: SUBAirContrastLin(RMMat[4], 4, RMMat[0], 0, c.h1, c.h2, c.a, c.b); break;
      case 2: SUBAirLuminance(RMMat[4], 4, RMMat[0], 0, c.h1, c.h2, c.a); break;
      default: {
        // The untested bands keep offsets 1..4, and the tested band gets a; gf is b truncated to
        // int.
        double o[4] = {1, 2, 3, 4};
        if (c.band <= 4) o[c.band - 1] = c.a;
        SUBAirColor(RMMat[4], 4, RMMat[0], 0, static_cast<int32_t>(c.b), c.h1, c.h2, o[0], o[1], o[2], o[3]);
      }
    }
    ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
    int bad = 0;
    for (int64_t x = 1; x <= X; ++x, ++i) {
      const float ours = RMMat[0].at(x, 1, c.band), theirs = ref[i];
      // A pixel passes if it is bit-equal or numerically equal, so +0 and -0 are accepted.
      if (std::memcmp(&ours, &theirs, 4) != 0 && !(ours == theirs) && bad++ < 5)
        ADD_FAILURE() << "h " << hs[x - 1] << " v " << vs[x - 1] << ": " << ours << " vs numpy " << theirs;
    }
  }
}

}  // namespace
