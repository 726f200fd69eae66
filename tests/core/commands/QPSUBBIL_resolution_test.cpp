// The resolution change through the scale or the corner coordinates, run
// through the dispatcher: every mode on a 1001-column image of one metre
// pixels at scale 1:1000 (10 pixels per centimetre on the map), the refusal of
// a resolution of 0 and a fault that must not leave the header half changed.
#include <string>

#include "tests/core/QMSQUEEZ_fixture.h"
#include "core/commands/CoreCommands.h"
#include "core/commands/QPSUBBIL.h"
#include "platform/fault.h"

namespace {

constexpr int64_t kFix = 10000;

class ResolutionTest : public SqueezeTest {
 protected:
  void SetUp() override {
    SqueezeTest::SetUp();
    coreCommandsBindCommands();
    putImage(0, 1.0f, 1001, 11);
    FIXHeader& hd = RMHeader[0];
    hd.GeoNUni = "M";
    hd.GeoSWPX = 0;
    hd.GeoNEPX = 1000 * kFix;
    hd.GeoSWPY = 0;
    hd.GeoNEPY = 10 * kFix;
    hd.GeoScaX = hd.GeoScaY = 1000 * kFix;
  }
  SqzCall resolution(double r, int32_t mode) {
    SqzCall c{"Bildauflösung umstellen", "HDR"};
    c.r1 = r;
    c.i1 = mode;
    runCall(c);
    return c;
  }
};

struct Corners {
  int64_t swx, swy, nex, ney, scax, scay;  // whole units
};

TEST_F(ResolutionTest, EveryModeReachesTwentyPixelsPerCentimetre) {
  struct Case {
    int32_t mode;
    int64_t startSwx;  // the south-west x before (the north-east moves with it)
    Corners want;
    const char* text;
  };
  const char* kNe = "Durch Änderung der Geokoordinate der NE-Bildecke.";
  const std::string t2 = std::string("Bildauflösung umgestellt (2): ") + kNe;
  const std::string t3 = std::string("Bildauflösung umgestellt (3): ") + kNe;
  const std::string t4 = std::string(kNe) + " Bild zentriert und Auflösung durch Änderung der Geokoordinaten umgestellt.";
  const Case cases[] = {
      {1, 0, {0, 0, 1000, 10, 2000, 2000}, "Bildauflösung umgestellt (1): Durch Änderung des Maßstabes."},
      {2, 0, {0, 0, 500, 5, 1000, 1000}, t2.c_str()},
      {2, 100, {100, 0, 600, 5, 1000, 1000}, t2.c_str()},
      {3, 100, {0, 0, 500, 5, 1000, 1000}, t3.c_str()},
      {4, 0, {-250, 0, 250, 0, 1000, 1000}, t4.c_str()},
      {7, 100, {-250, 0, 250, 0, 1000, 1000}, t4.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetUp();
    RMHeader[0].GeoSWPX = c.startSwx * kFix;
    RMHeader[0].GeoNEPX = (c.startSwx + 1000) * kFix;
    resolution(20, c.mode);
    EXPECT_EQ(FIXErrCode, 0);
    const FIXHeader& hd = RMHeader[0];
    EXPECT_EQ(hd.GeoSWPX, c.want.swx * kFix);
    EXPECT_EQ(hd.GeoNEPX, c.want.nex * kFix);
    EXPECT_EQ(hd.GeoScaX, c.want.scax * kFix);
    EXPECT_EQ(hd.GeoScaY, c.want.scay * kFix);
    if (c.mode >= 4) {
      EXPECT_EQ(hd.GeoSWPY, -25000);  // -2.5
      EXPECT_EQ(hd.GeoNEPY, 25000);
    } else {
      EXPECT_EQ(hd.GeoSWPY, c.want.swy * kFix);
      EXPECT_EQ(hd.GeoNEPY, c.want.ney * kFix);
    }
    EXPECT_EQ(status(), c.text);
    EXPECT_EQ(RMMat[0].at(1, 1, 1), 1.0f);  // pixels untouched
  }
}

TEST_F(ResolutionTest, ModeZeroOrBelowChangesNothingEvenWithResolutionZero) {
  for (int32_t mode : {0, -1}) {
    for (double r : {20.0, 0.0}) {
      const FIXHeader before = RMHeader[0];
      hf.text2.setText("vorher");
      FIXErrCode = 0;
      SUBBilSetResolution(RMMat[0], 0, r, r, mode);
      EXPECT_EQ(FIXErrCode, 0);
      EXPECT_EQ(RMHeader[0], before);
      EXPECT_EQ(status(), "vorher");
    }
  }
}

TEST_F(ResolutionTest, ResolutionZeroIsRefusedWith94AndTheHeaderStays) {
  const FIXHeader before = RMHeader[0];
  for (int32_t mode : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(mode);
    resolution(0, mode);
    EXPECT_EQ(FIXErrCode, 94);
    EXPECT_EQ(RMHeader[0], before);
  }
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(ResolutionTest, TinyResolutionCountsAsOneE18WithItsSign) {
  // Two kilometre pixels at scale 1:0.0001 (1e10 map mm per unit): at 1e-18
  // pixels per centimetre the extent becomes 10 / (1e10 * 1e-18) = 1e9 km,
  // which the fixed point still holds; 1e-30 itself would not.
  putImage(0, 1.0f, 2, 2);
  FIXHeader& hd = RMHeader[0];
  hd.GeoNUni = "KM";
  hd.GeoSWPX = hd.GeoSWPY = 0;
  hd.GeoNEPX = hd.GeoNEPY = 1 * kFix;
  hd.GeoScaX = hd.GeoScaY = 1;
  for (double r : {1e-30, -1e-30}) {
    SCOPED_TRACE(r);
    hd.GeoNEPX = hd.GeoNEPY = 1 * kFix;
    resolution(r, 2);
    EXPECT_EQ(FIXErrCode, 0);
    const int64_t want = (r > 0 ? 1 : -1) * 1000000000 * kFix;
    EXPECT_EQ(hd.GeoNEPX, want);
    EXPECT_EQ(hd.GeoNEPY, want);
  }
}

TEST_F(ResolutionTest, OverflowInTheSecondAxisLeavesTheHeaderWholeAndGives86) {
  // Scale 1:1e9 in y makes the y extent 1e7 times the x extent: x still fits
  // the fixed point, y does not.
  RMHeader[0].GeoScaX = 1 * kFix;
  RMHeader[0].GeoScaY = 1000000000 * kFix;
  const FIXHeader before = RMHeader[0];
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  resolution(1e-8, 2);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultOverflow);
  EXPECT_EQ(RMHeader[0], before);
}

}  // namespace
