// The multiquadric rectification commands "Hardy" and "Hardy/Groß" with
// their resamplers.
#include "geometry/QPSUBGEO_hardy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"

namespace {

using platform::kIdCancel;
using platform::kIdOK;

// Tests the multiquadric rectification commands. SetUp puts a 40 × 40 ramp image into store 4,
// gives store 0 the same header and enters nine base/control pairs offset by (3, 2). Each test
// then runs SUBGeoHardy from store 4 into store 0, or runs SUBGeoHardyLarge from file to file.
// Every ramp value encodes its source position, so a result pixel shows which source pixel it came
// from. The headless services capture the progress texts and message boxes, so tests queue box
// answers in advance and then check prompts and FIXErrCode.
FIXHeader hardyHeader(int32_t X, int32_t Y, uint8_t B, double swx, double swy, const char* type = "SINGLE") {
  FIXHeader h;
  FIXHdrInit(h, X, Y, B, 8, type);
  // Corners are stored as fixed point in units of 1/10000, and the NE corner lies X-1 and Y-1
  // pixels from the SW one: hardyHeader(40, 40, 1, 1, 1) gives SW (10000, 10000) and NE (400000,
  // 400000).
  h.GeoSWPX = std::llround(swx * 10000);
  h.GeoSWPY = std::llround(swy * 10000);
  h.GeoNEPX = std::llround((swx + X - 1) * 10000);
  h.GeoNEPY = std::llround((swy + Y - 1) * 10000);
  return h;
}

// For x and y below 100 each position gets its own value: band 1 at (20, 20) is 20 + 2000 + 10000
// = 12020.
float hardyRamp(int64_t x, int64_t y, int64_t b) { return float(x + 100 * y + 10000 * b); }

class Hardy : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset every global the commands read, so options, cached interpolation tables and error
    // codes from earlier tests cannot leak in.
    ASSERT_TRUE(DINIInitGlobals());
    HFInstall(&hf);
    GLBBandEmpty.fill(-9999.0f);
    OPTGeoTarMod = 1;
    OPTHarGggFac = 5;
    OPTMatAriTyp = 1;
    GEOInterpolationReset();
    GLBTestGeneration = 0;
    FIXErrCode = 0;
    // Empty every store, so only stores 4 and 0, and store 8 where a test fills it, hold data.
    for (int k = 0; k < RMStoreCount; ++k) {
      RMMat[static_cast<size_t>(k)].shrink();
      RMOccupied[static_cast<size_t>(k)] = 0;
    }
    store(4, 40, 40);
    RMHeader[0] = RMHeader[4];
    // Nine pairs: each base point lies 3 columns left of and 2 rows below its control point.
    GEOResetPointSet();
    int32_t i = 0;
    for (double y : {8.0, 20.0, 32.0})
      for (double x : {8.0, 20.0, 32.0}) setPair(++i, x, y, x - 3, y - 2);
    GEOPointCount = GEOBaseCount = i;
  }
  void TearDown() override {
    HFInstall(nullptr);
    OPTGeoTarMod = 0;
    GEOPointCount = GEOBaseCount = 0;
    FIXFilCloseAll();
    // The large-image tests write these files; removing them keeps reruns independent.
    for (const char* f : {"har_src.fix", "har_dst.fix"}) std::remove(f);
  }
  static void setPair(int32_t i, double px, double py, double bx, double by) {
    // Columns 2 and 3 hold the control point, columns 4 and 5 the base point.
    GEOPointSet(i, 2) = px;
    GEOPointSet(i, 3) = py;
    GEOPointSet(i, 4) = bx;
    GEOPointSet(i, 5) = by;
  }
  static void store(int k, int32_t X, int32_t Y) {
    RMHeader[static_cast<size_t>(k)] = hardyHeader(X, Y, 1, 1, 1);
    RMOccupied[static_cast<size_t>(k)] = -1;
    ImageMatrix& m = RMMat[static_cast<size_t>(k)];
    m.redimImage(X, Y, 1);
    // Walk the matrix's own bounds, not 1..X, so margin pixels outside the image also hold ramp
    // values.
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, 1) = hardyRamp(x, y, 1);
  }
  // Store 4 is always the source and store 0 the target; judging by the logged texts, method 1 is
  // nearest neighbour and higher methods are bilinear or cubic.
  void run(int32_t method, bool quiet = false) { SUBGeoHardy(RMMat[4], 4, RMMat[0], 0, method, quiet); }
  // Searching back from position 0 only tests whether the logged line starts with prefix.
  bool logged(const std::string& prefix) const {
    for (const std::string& s : hf.text2.log)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Expected failure prompt: the stem, the code, then the library's description of that code in
  // parentheses.
  std::string errorBox(const char* stem, int code) const {
    std::string t;
    FIXDescErrorText(static_cast<uint8_t>(code), t);
    return std::string(stem) + std::to_string(code) + " (" + t + ")";
  }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
};

TEST_F(Hardy, BasePointsTakeTheirControlPointsPixels) {
  // Store 8 fixes the target grid: the same geometry as the source.
  store(8, 40, 40);
  // With store 8 as target the base points keep their pixel positions, so each must receive
  // exactly its control point's ramp value, e.g. (17, 18) gets 12020.
  OPTGeoTarMod = 2;
  run(1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(h->boxes().size(), 0u);
  for (double y : {8.0, 20.0, 32.0})
    for (double x : {8.0, 20.0, 32.0}) {
      const auto bx = static_cast<int64_t>(x - 3), by = static_cast<int64_t>(y - 2);
      EXPECT_EQ(RMMat[0].at(bx, by, 1), hardyRamp(bx + 3, by + 2, 1)) << x << ", " << y;
    }
  // A non-quiet run writes ORIGINAL and INVERS to text1 and clears it at the end.
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{"ORIGINAL", "INVERS", ""}));
  EXPECT_TRUE(logged("Multiquadratische Interpolation: Zielgeometrie ermitteln ... Bildfläche testen ..."));
  EXPECT_TRUE(logged("Multiquadratische Interpolation, nächster Nachbar: Adresse"));
  EXPECT_EQ(hf.text2.text(), "Multiquadratische Interpolation: Fertig.");
  // The pairs are worked on as copies.
  EXPECT_EQ(GEOPointSet(1, 2), 8.0);

  // Bilinear (and the cubic modes) share one text; quiet leaves only the clearing.
  hf.text1.log.clear();
  run(3, true);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(logged("Multiquadratische Interpolation, bilinear(-kubisch): Adresse"));
  EXPECT_EQ(hf.text1.log, (std::vector<std::string>{""}));
  // At a base point the bilinear result stays within 0.5 of the control point's value.
  EXPECT_NEAR(RMMat[0].at(17, 18, 1), hardyRamp(20, 20, 1), 0.5);
}

TEST_F(Hardy, AutomaticTargetFollowsTheForwardOutline) {
  // Mode 1 derives the target frame from the transformed outline: a shift of (3, 2) keeps it near
  // 40 × 40, and the matrix extends 16 pixels past its lower x bound.
  run(2);
  ASSERT_EQ(FIXErrCode, 0);
  const FIXHeader& t = RMHeader[0];
  EXPECT_EQ(t.GeoType, "WEAK TARGET COORD SYSTEM");
  EXPECT_NEAR(t.ImgXXXX.lo, 40, 6);
  EXPECT_NEAR(t.ImgYYYY.lo, 40, 6);
  EXPECT_EQ(RMMat[0].xhi(), t.ImgXXXX.lo + 16);
}

TEST_F(Hardy, MissingPairsShowOnlyTheirBox) {
  for (bool large : {false, true}) {
    // With no base points both variants stop at their confirmation box with code 75 and write no
    // progress text.
    GEOBaseCount = 0;
    h->answerBox(large ? "Geometrische Transformation/Großbild-MQI" : "Geometrische Transformation/MQI", kIdOK);
    const size_t before = h->boxes().size();
    if (large)
      SUBGeoHardyLarge("har_src.fix", "har_dst.fix", 1);
    else
      run(1);
    EXPECT_EQ(FIXErrCode, 75);
    ASSERT_EQ(h->boxes().size(), before + 1);
    EXPECT_EQ(h->boxes().back().prompt,
              "Keine oder zu wenig Passpunktpaare\r\n\r\nBitte erst im Passpunktdialog Basispunkte und Passpunkte "
              "eingeben");
    EXPECT_TRUE(hf.text1.log.empty());
  }
}

TEST_F(Hardy, FailuresShowTheCodeAndKeepIt) {
  // Store 8 empty in target mode 2: 79, nothing solved.
  OPTGeoTarMod = 2;
  // Size of store 0 before the failing runs; each failure must leave it unchanged.
  const size_t untouched = RMMat[0].size();
  h->answerBox("Fehlermitteilung", kIdOK);
  run(1);
  EXPECT_EQ(FIXErrCode, 79);
  EXPECT_EQ(h->boxes().back().prompt, errorBox("Fehler bei Hardy-Transformation, Fehlercode ", 79));
  EXPECT_TRUE(hf.text1.log.empty());
  EXPECT_EQ(RMMat[0].size(), untouched);

  // One valid pair: 86 from the solver's own check.
  OPTGeoTarMod = 1;
  GEOPointCount = GEOBaseCount = 1;
  h->answerBox("Fehlermitteilung", kIdOK);
  run(1);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(h->boxes().back().prompt.rfind("Fehler bei Hardy-Transformation, Fehlercode 86 (", 0), 0u);
  EXPECT_EQ(RMMat[0].size(), untouched);

  // An unreadable target-geometry file: OK/Cancel without a question; Cancel
  // keeps the read's code, and the command reports it.
  GEOPointCount = GEOBaseCount = 9;
  OPTGeoTarMod = 3;
  h->answerOpen("har_missing.fix");
  // The first answer cancels the unreadable-file question, the second confirms the final error
  // box, which must show the same code.
  h->answerBox("Fehlermitteilung", kIdCancel);
  h->answerBox("Fehlermitteilung", kIdOK);
  run(1);
  const size_t n = h->boxes().size();
  ASSERT_GE(n, 2u);
  const platform::headless::BoxRecord& ask = h->boxes()[n - 2];
  EXPECT_EQ(ask.buttons, platform::kMbOKCancel);
  EXPECT_EQ(ask.prompt.rfind("Ziel-Geokoordinaten aus Datei har_missing.fix nicht lesbar. \r\n\r\nFehlercode: ", 0), 0u);
  EXPECT_EQ(ask.prompt.find("abbrechen"), std::string::npos);
  const uint8_t code = FIXErrCode;
  EXPECT_NE(code, 0);
  EXPECT_EQ(h->boxes().back().prompt, errorBox("Fehler bei Hardy-Transformation, Fehlercode ", code));

  // The large variant keeps its code after the box as well.
  OPTGeoTarMod = 1;
  h->answerBox("Fehlermitteilung", kIdOK);
  // A missing source file makes the large variant fail while reading, and its box reports that
  // read's code.
  SUBGeoHardyLarge("har_none.fix", "har_dst.fix", 1);
  const uint8_t readCode = FIXErrCode;
  EXPECT_NE(readCode, 0);
  EXPECT_EQ(h->boxes().back().prompt, errorBox("Fehler bei Hardy-Großbild-Transformation, Fehlercode ", readCode));
  EXPECT_TRUE(logged("Multiquadratische Interpolation/Großbild: Fehler beim Quellbildlesen"));
}

TEST_F(Hardy, LargeImageGoesFileToFile) {
  // Byte source of 40 × 40 with margin -15..56 and value x + 3y; nearest neighbour maps (17, 18)
  // to (20, 20), giving 80, and (5, 6) to (8, 8), giving 32.
  FIXHeader hd = hardyHeader(40, 40, 1, 1, 1, "BYTE");
  ByteMatrix m;
  m.redim(-15, 56, -15, 56, 1, 1, 0);
  for (int64_t y = 1; y <= 40; ++y)
    for (int64_t x = 1; x <= 40; ++x) m.at(x, y, 1) = static_cast<uint8_t>(x + 3 * y);
  FIXBytWrite(hd, m, "har_src.fix");
  ASSERT_EQ(FIXErrCode, 0);
  store(8, 40, 40);
  OPTGeoTarMod = 2;
  SUBGeoHardyLarge("har_src.fix", "har_dst.fix", 1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(hf.text2.text(), "Multiquadratische Interpolation/Großbild: Fertig.");
  EXPECT_TRUE(logged("Multiquadratische Interpolation, nächster Nachbar/Großbild: Adresse"));
  FIXHeader th;
  ByteMatrix tm;
  FIXBytRead(th, tm, "har_dst.fix");
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(tm.at(17, 18, 1), 20 + 3 * 20);
  EXPECT_EQ(tm.at(5, 6, 1), 8 + 3 * 8);

  SUBGeoHardyLarge("har_src.fix", "har_dst.fix", 2);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(logged("Multiquadratische Interpolation, bilinear(-kubisch)/Großbild: Adresse"));
}

TEST_F(Hardy, DispatcherKeysAreBound) {
  // Binding must register all four keys, each with a callable entry.
  HARBindCommands();
  for (const char* key : {"Hardy-----------", "Hardy/Groß------", "ZFaktorierung---", "ZTranslation----"}) {
    const int index = CMDFindKey(key);
    ASSERT_GE(index, 0) << key;
    EXPECT_NE(CMDBound(index), nullptr) << key;
  }
  // "Hardy" resamples store 4 into store 0 with method i1.
  store(8, 40, 40);
  OPTGeoTarMod = 2;
  int32_t i1 = 1, z = 0;
  double r = 0;
  std::string name = "Hardy-----------", type = "GEO", s1, s2;
  // i1 = 1 selects the same method as run(1), so the result must match the first test's pixel.
  CMDParams p{name, type, i1, z, z, z, r, r, s1, s2};
  (*CMDBound(CMDFindKey("Hardy-----------")))(p);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(17, 18, 1), hardyRamp(20, 20, 1));
}

}  // namespace
