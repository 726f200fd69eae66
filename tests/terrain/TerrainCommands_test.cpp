#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/QMSQUEEZ.h"
#include "core/QPSUBDAT.h"
#include "platform/fault.h"
#include "terrain/QPSUBDHM.h"
#include "terrain/QPSUBMOR.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "terrain_test_util.h"

namespace {

constexpr int32_t CmdsX = 6, CmdsY = 5;
constexpr float cmdsG = 2.0f;

class CommandsTest : public terraintest::TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    terrainBindCommands();
  }
  // Squeeze with the reals; the integers 0 and the strings empty, as the menus call it.
  void squeeze(const std::string& commandName, const std::string& commandType, double real1 = 0, double real2 = 0) {
    std::string n = commandName, t = commandType, s1, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    r1 = real1;
    r2 = real2;
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  }
  double r1 = 0, r2 = 0;
};

TEST_F(CommandsTest, KeysAreTheFirstSixteenCharactersOfTheMenuNames) {
  for (const char* name : {"Böschungsschummerung", "Schräglichtschummerung", "Bergplatte", "Kombinations-Sch",
                           "Farb-Schräglicht", "Farb-Kombination", "Farbe trennen", "Farbe RGB-verbinden",
                           "Farbe CMYK-verbinden", "Farbe XY-verbinden", "Farbe Mehrkanalsynthese"}) {
    const int index = CMDFindKey(CMDKey(name));
    ASSERT_GE(index, 0) << name;
    EXPECT_NE(CMDBound(index), nullptr) << name;
  }
  EXPECT_EQ(CMDKey("Böschungsschummerung"), "Böschungsschumme");
  EXPECT_EQ(CMDKey("Bergplatte"), "Bergplatte------");
}

TEST_F(CommandsTest, ObliqueShadingRunsOnTheUndoCopyWithTheNativeFlagInExtraOne) {
  makeTerrain(0, CmdsX, CmdsY, [](int64_t, int64_t y) { return cmdsG * static_cast<float>(y); });
  CMDExtraPar1 = -0.7;
  squeeze("Schräglichtschummerung", "UNI", 180, 1);
  ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
  EXPECT_EQ(CMDExtraPar1, -1.0);
  EXPECT_TRUE(allEqual(0, 1, 2, 4 * cmdsG));  // A 180, K 1, native
  EXPECT_EQ(RMMat[4].at(1, 1, 1), cmdsG);     // the undo copy holds the model
  EXPECT_EQ(RMOccupied[24], 0);           // scratch freed by the dispatcher
  EXPECT_EQ(GLBPixelsChanged, -1);
  EXPECT_TRUE(statusLogContains("Schräglichtschummerung: Fertig."));
}

TEST_F(CommandsTest, ColourCombinationTakesItsContrastsFromTheExtras) {
  makeTerrain(0, CmdsX, CmdsY, [](int64_t x, int64_t y) { return cmdsG * static_cast<float>(x + y); });
  CMDExtraPar1 = 0;  // light
  CMDExtraPar2 = 2;  // shadow
  CMDExtraPar3 = 2;  // limit
  squeeze("Farb-Kombination", "UNI", 315, 45);
  ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
  EXPECT_EQ(RMMat[0].bhi(), 3);
  EXPECT_EQ(RMFileName[0], "<Synthetisiertes RGB-Bild>");
  for (int k : {10, 11, 12, 25, 26}) EXPECT_EQ(RMOccupied[k], 0) << k;
  EXPECT_TRUE(statusLogContains("Farbkombinationsschummerung: Fertig."));
}

// Each shading through the dispatcher equals the procedure called directly
// with the reals and extras in their table order; distinct values make any
// swapped parameter show.
TEST_F(CommandsTest, ShadingsTakeTheirParametersInTableOrder) {
  using Direct = void (*)(double, double, double, double, double);
  struct Case {
    const char* name;
    double r1, r2, x1, x2, x3;
    Direct direct;
  } cases[] = {
      {"Böschungsschummerung", 0.5, 0, 0, 0, 0,
       [](double a, double, double, double, double) { SUBRelSlopeShade(RMMat[4], 4, RMMat[0], 0, a); }},
      {"Schräglichtschummerung", 200, 0.5, -1, 0, 0,
       [](double a, double b, double c, double, double) { SUBRelObliqueShade(RMMat[4], 4, RMMat[0], 0, a, b, c); }},
      {"Bergplatte", 200, 0.5, 0, 0, 0,
       [](double a, double b, double, double, double) { SUBRelMountainPlate(RMMat[4], 4, RMMat[0], 0, a, b); }},
      {"Kombinations-Sch", 200, -1, 1.5, 3, 0,
       [](double a, double b, double c, double d, double) {
         SUBRelCombiShade(RMMat[4], 4, RMMat[0], 0, a, b, c, d);
       }},
      {"Farb-Schräglicht", 200, 40, 0.5, -1, 0,
       [](double a, double b, double c, double d, double) {
         SUBRelColourObliqueShade(RMMat[4], 4, RMMat[0], 0, a, b, c, d);
       }},
      {"Farb-Kombination", 200, 40, -1, 1.5, 3,
       [](double a, double b, double c, double d, double e) {
         SUBRelColourCombiShade(RMMat[4], 4, RMMat[0], 0, a, b, c, d, e);
       }},
  };
  const auto terrain = [](int64_t x, int64_t y) { return static_cast<float>(x * x + 3 * y * y - 2 * x * y); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetState();
    terrainBindCommands();
    makeTerrain(0, CmdsX, CmdsY, terrain);
    CMDExtraPar1 = c.x1, CMDExtraPar2 = c.x2, CMDExtraPar3 = c.x3;
    squeeze(c.name, "UNI", c.r1, c.r2);
    ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
    const ImageMatrix viaSqueeze = RMMat[0];
    const FIXHeader hdr = RMHeader[0];

    resetState();
    makeTerrain(4, CmdsX, CmdsY, terrain);
    c.direct(c.r1, c.r2, c.x1, c.x2, c.x3);
    ASSERT_EQ(FIXErrCode, 0);
    ASSERT_TRUE(viaSqueeze.sameShape(RMMat[0]));
    EXPECT_EQ(0, std::memcmp(viaSqueeze.data(), RMMat[0].data(), static_cast<size_t>(viaSqueeze.size()) * 4));
    EXPECT_EQ(fixCur(hdr.RadBLev), black(0));
  }
}

TEST_F(CommandsTest, AnOverflowingContrastEndsTheCommandWithCode86) {
  makeTerrain(0, CmdsX, CmdsY, [](int64_t, int64_t y) { return cmdsG * static_cast<float>(y); });
  squeeze("Böschungsschummerung", "UNI", 1e6);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_NE(hf.text2.text().find("Fehler mit Code 86"), std::string::npos) << hf.text2.text();
}

TEST_F(CommandsTest, ChannelCommandsWorkOnTheAccumulator) {
  makeStore(0, CmdsX, CmdsY, 3, [](int64_t x, int64_t, int64_t b) { return static_cast<float>(x * b); });
  squeeze("Farbe trennen", "NIL");
  ASSERT_EQ(FIXErrCode, 0);
  for (int k = 10; k <= 12; ++k) EXPECT_EQ(RMMat[k].at(2, 1, 1), 2.0f * (k - 9)) << k;
  makeTerrain(0, 2, 2, [](int64_t, int64_t) { return 0.0f; });
  squeeze("Farbe RGB-verbinden", "UNI");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(2, 1, 3), 6.0f);
  squeeze("Farbe Mehrkanalsynthese", "UNI");
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "RGB");
}

// The commands that give their target the source's header before they make
// its pixels, called on an empty source (a store whose array was never given
// bounds): each ends before it has made the target's pixels, and the target,
// a 3 x 3 BYTE image, keeps the header and occupancy that describe its
// pixels, so that a whole-image save of it still writes them. The target is
// taken occupied and empty: only an empty one shows whether a command that
// marks its target occupied before it fails gives the occupancy back.
TEST_F(CommandsTest, CommandsThatFaultOnAnEmptySourceLeaveTheTargetWhole) {
  const auto normGen = [](auto variant) {
    return [variant] {
      int32_t radius = 10, rays = 8, mode = 1;
      variant(RMMat[4], 4, RMMat[0], 0, radius, rays, mode);
    };
  };
  const struct {
    const char* name;
    std::function<void()> run;
    int fault;
  } cases[] = {
      {"Norm2DHMLin", normGen(SUBDhmNormGenLin), platform::kFaultOutOfMemory},
      {"Norm2DHMKub", normGen(SUBDhmNormGenCub), platform::kFaultOutOfMemory},
      {"Geripplinien", [] { SUBMorSkeletonLines(RMMat[4], 4, RMMat[0], 0); }, platform::kFaultSubscript},
      {"Wendelinien", [] { SUBMorInflectionLines(RMMat[4], 4, RMMat[0], 0); }, platform::kFaultSubscript},
      {"Wechsellinien", [] { SUBMorChangeLines(RMMat[4], 4, RMMat[0], 0); }, platform::kFaultSubscript},
  };
  for (const auto& c : cases) {
    for (const int16_t occupied : {int16_t{-1}, int16_t{0}}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", target occupancy " << occupied);
      resetState();
      makeStore(0, 3, 3, 1, [](int64_t, int64_t, int64_t) { return 7.0f; }, "saved.fix");
      RMHeader[0].ImgDTyp = "BYTE";
      RMOccupied[0] = occupied;
      GLBReadOnly = 0;
      const FIXHeader before = RMHeader[0];
      c.run();
      EXPECT_EQ(FIXErrCode, 86);
      EXPECT_EQ(FIXErrNumber, c.fault);
      EXPECT_EQ(RMHeader[0], before);
      EXPECT_EQ(RMOccupied[0], occupied);

      std::filesystem::remove("saved.fix");
      int32_t accumulator = 0;
      SUBDatSave(accumulator, "Speichern");
      EXPECT_EQ(FIXErrCode, 0) << FIXErrDescription;
      FIXHeader back;
      ImageMatrix pixels;
      FIXMatRead(back, pixels, "saved.fix");
      if (FIXErrCode != 0) continue;  // nothing saved: reported above
      EXPECT_EQ(back.ImgXXXX.lo, 3);
      EXPECT_EQ(pixels.at(3, 3, 1), 7.0f);
    }
  }
}

}  // namespace
