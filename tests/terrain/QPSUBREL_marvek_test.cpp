/*
 * Tests the Marvek colour shading on small synthetic models. Flat terrain must give black RGB in
 * store 0, by way of the working image in store 31 and its levels. Run through Squeeze, the
 * contrast exponent is held at ±20 and written back to CMDExtraPar2. A morphometry that faults or
 * is aborted must end the command with code 86 or 90, leave store 0 with one band, and show no
 * closing text.
 */
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "terrain_test_util.h"

namespace {

class MarvekTest : public terraintest::TerrainTest {};

TEST_F(MarvekTest, FlatTerrainGivesBlackThroughTheWorkingImage) {
  makeTerrain(4, 6, 5, [](int64_t, int64_t) { return 100.0f; });
  RMHeader[4].RadBLev = 0;
  // Levels are held in ten-thousandths, so this white level stands for 1000.
  RMHeader[4].RadWLev = 1000 * 10000;
  double p1 = 75, p2 = 45, p3 = 15, K = 1;
  SUBRelMarvekShade(RMMat[4], 4, RMMat[0], 0, p1, p2, p3, K);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMFileName[31], "<Arbeitsbild für Marvek-Farbschummerung>");
  EXPECT_EQ(RMHeader[31].RadBLev, 255 * 10000);
  EXPECT_EQ(RMHeader[31].RadWLev, 0);
  EXPECT_TRUE(allEqual(31, 2, 1, 31.875f));
  for (int64_t b = 1; b <= 3; ++b) EXPECT_TRUE(allEqual(0, b, 1, 0.0f));
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
  EXPECT_EQ(RMHeader[0].RadBLev, 255 * 10000);
  EXPECT_EQ(RMHeader[0].RadWLev, 0);
  EXPECT_EQ(hf.text1.text(), "CHROME PASS");
  EXPECT_EQ(hf.text2.text(), "Marvek-Farbschummerung: Fertig.");
}

TEST_F(MarvekTest, ContrastExponentIsHeldAndWrittenBack) {
  terrainBindCommands();
  for (double k : {25.0, -30.0}) {
    makeTerrain(4, 4, 4, [](int64_t x, int64_t y) { return static_cast<float>(x * y); });
    makeTerrain(0, 4, 4, [](int64_t x, int64_t y) { return static_cast<float>(x * y); });
    CMDExtraPar1 = 15;
    CMDExtraPar2 = k;
    std::string name = "Marvek-Farbschummerung", type = "UNI", s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 75, r2 = 45;
    Squeeze(name, type, i1, i2, i3, i4, r1, r2, s1, s2);
    // An exponent of 25 comes back as 20, and −30 as −20.
    EXPECT_EQ(CMDExtraPar2, k > 0 ? 20.0 : -20.0);
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
    EXPECT_EQ(RMMat[0].bhi(), 3);
  }
}

TEST_F(MarvekTest, AFailedOrAbortedMorphometryEndsTheCommand) {
  for (bool abort : {true, false}) {
    SCOPED_TRACE(abort);
    resetState();
    makeTerrain(0, 3, 3, [](int64_t, int64_t) { return 7.0f; });
    if (abort) {
      makeTerrain(4, 30, 30, [](int64_t x, int64_t y) { return static_cast<float>(x + y); });
      // The abort is raised at the first poll, during the morphometry pass.
      h->onDoEvents(1, [] { FIXAbortSignal = -1; });
    }  // else store 4 holds no array: the morphometry faults
    double p1 = 75, p2 = 45, p3 = 15, K = 1;
    SUBRelMarvekShade(RMMat[4], 4, RMMat[0], 0, p1, p2, p3, K);
    EXPECT_EQ(FIXErrCode, abort ? 90 : 86);
    EXPECT_EQ(RMMat[0].bhi(), 1);
    EXPECT_EQ(hf.text1.text(), "MORPH PASS");
    EXPECT_NE(hf.text2.text(), "Marvek-Farbschummerung: Fertig.");
  }
}

}  // namespace
