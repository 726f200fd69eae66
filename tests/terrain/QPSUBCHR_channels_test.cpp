/*
 * Tests moving image bands between store 0 and the channel stores 10 to 17. SUBChrSeparate copies
 * each band of a source into its own one-band store, and SUBChrCheckChannels compares the headers
 * of a list of stores and leaves an error code. The RGB, CMYK, XY and multichannel joins copy
 * consistent stores back into one target under store 10's header. Each test builds its stores
 * through the shared TerrainTest fixture, whose handler answers message boxes and event polls, and
 * then checks pixels, headers, names, status texts and error codes. Pixel values from code() name
 * their band and position, so a misplaced copy shows in the value.
 */
#include <cstring>

#include "core/QPDIPBAS_stores.h"
#include "terrain/QPSUBCHR.h"
#include "terrain_test_util.h"

namespace {

// Default width and height of every channel store.
constexpr int32_t X = 7, Y = 4;

// Encodes band, row and column in one float, adding 20 to each coordinate so that the negative
// columns of padded arrays stay positive: x = 1, y = 1, band 2 gives 20000 + 2100 + 21 = 22121.
float code(int64_t x, int64_t y, int64_t b) { return static_cast<float>(b * 10000 + (y + 20) * 100 + (x + 20)); }

class ChannelTest : public terraintest::TerrainTest {
 protected:
  // Store k: one MONO band, every pixel v.
  static void channel(int k, float v, int32_t w = X, int32_t hgt = Y) {
    makeStore(k, w, hgt, 1, [v](int64_t, int64_t, int64_t) { return v; });
  }
  static bool sameArray(const ImageMatrix& a, const ImageMatrix& b) {
    // Equal shape and equal bytes, 4 per element, so the floats must match bit for bit.
    return a.sameShape(b) && std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size()) * 4) == 0;
  }
};

// ---- separation ----------------------------------------------------------------------

TEST_F(ChannelTest, SeparationPutsEachBandIntoItsStore) {
  // The four bands go to stores 10 to 13; store 14 holds a marker channel that must stay as it
  // was, since it lies past the band count.
  makeStore(0, X, Y, 4, code);
  RMHeader[0].ComTitl = "Vierkanal";
  RMHeader[0].RadMode = "CMYK";
  channel(14, 5.0f);
  const ImageMatrix keep14 = RMMat[14];
  SUBChrSeparate(RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  const char* roman[] = {"I", "II", "III", "IIII"};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const int t = 9 + k;
    EXPECT_EQ(RMOccupied[t], -1);
    EXPECT_EQ(RMFileName[t], std::string("<Separiertes Band ") + roman[k - 1] + ">");
    EXPECT_EQ(RMHeader[t].RadMode.trimmed(), "MONO");
    EXPECT_EQ(RMHeader[t].ImgNofB.lo, 1);
    EXPECT_EQ(RMHeader[t].ComTitl.trimmed(), "Vierkanal");
    EXPECT_EQ(RMMat[t].bhi(), 1);
    EXPECT_TRUE(allInside(t, 1, 0, [k](int64_t x, int64_t y, float v) { return v == code(x, y, k); }));
  }
  EXPECT_TRUE(sameArray(RMMat[14], keep14));  // beyond the band count: untouched
  EXPECT_EQ(hf.text2.text(), "Farbkanaltrennung: fertig.");
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(ChannelTest, SeparationTakesAtMostEightBandsWithAWarning) {
  // Both 12 and 40 bands give one warning box, answered OK, and fill stores 10 to 17 with bands 1
  // to 8, leaving store 18 free.
  for (int bands : {12, 40}) {
    SCOPED_TRACE(bands);
    // State and records are reset so that the second band count starts without the first one's
    // stores and boxes.
    resetState();
    h->clearRecords();
    h->answerBox("Farben trennen", platform::kIdOK);
    makeStore(0, 3, 2, bands, code);
    SUBChrSeparate(RMMat[0], 0);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].prompt, "Warnung: Es werden nur maximal 8 Kanäle abgetrennt.");
    for (int t = 10; t <= 17; ++t) EXPECT_EQ(RMMat[t].at(1, 1, 1), code(1, 1, t - 9)) << t;
    EXPECT_EQ(RMOccupied[18], 0);
  }
}

TEST_F(ChannelTest, SeparationPollsEveryTwentiethColumnAndStopsOnAbort) {
  makeStore(0, 50, 2, 2, code);  // columns -15 .. 66
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at column 20 of band I
  SUBChrSeparate(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_TRUE(statusLogContains("Farbkanaltrennung, Band I: Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Farbkanaltrennung, Band I: abgebrochen.");
  // Columns up to 20 were copied before the abort was seen and later ones stay 0; band II's store
  // 11 stays free and no finished text is logged.
  const ImageMatrix& m = RMMat[10];
  for (int64_t x = m.xlo(); x <= m.xhi(); ++x) EXPECT_EQ(m.at(x, 1, 1), x <= 20 ? code(x, 1, 1) : 0.0f) << x;
  EXPECT_EQ(RMOccupied[11], 0);
  EXPECT_FALSE(statusLogContains("fertig"));
}

// ---- the consistency check ------------------------------------------------------------

TEST_F(ChannelTest, CheckLeavesTheLastInconsistencyFound) {
  // Each case starts from four alike one-band stores 10..13 and changes one thing. FIXErrCode is
  // preset to 33, so a consistent list must set it to 0. A differing width gives 67, height 68,
  // corner or size 69 and an empty store 57. With both width and height off the result is 68, and
  // an empty store 11 ends the check before store 12's width is seen.
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<int32_t> list;
    int expect;
  } cases[] = {
      {"consistent", [] {}, {10, 11, 12}, 0},
      // Headers alone decide; the corners stay those of store 10 unless named.
      {"width", [] { RMHeader[12].ImgXXXX.lo += 1; }, {10, 11, 12}, 67},
      {"height", [] { RMHeader[11].ImgYYYY.lo += 1; }, {10, 11, 12}, 68},
      {"width and height", [] { RMHeader[11].ImgXXXX.lo += 1, RMHeader[11].ImgYYYY.lo += 1; }, {10, 11}, 68},
      {"another size", [] { channel(12, 0, X + 1); }, {10, 11, 12}, 69},  // its corners differ too
      {"north-east y", [] { RMHeader[11].GeoNEPY += 1; }, {10, 11, 12}, 69},
      {"south-west x", [] { RMHeader[12].GeoSWPX -= 1; }, {10, 11, 12}, 69},
      {"corner, then width", [] { RMHeader[11].GeoNEPY += 1; RMHeader[12].ImgXXXX.lo += 1; }, {10, 11, 12}, 69},
      {"empty", [] { RMOccupied[12] = 0; }, {10, 11, 12}, 57},
      {"empty stops", [] { RMOccupied[11] = 0; RMHeader[12].ImgXXXX.lo += 1; }, {10, 11, 12}, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetState();
    for (int k = 10; k <= 13; ++k) channel(k, static_cast<float>(k));
    c.setup();
    FIXErrCode = 33;
    SUBChrCheckChannels(c.list);
    EXPECT_EQ(FIXErrCode, c.expect);
  }
}

// ---- fixed syntheses -------------------------------------------------------------------

struct FixedCase {
  // Each case names the colour model the join writes, the join, how many stores from 10 on it
  // takes, the title of its fault box, its final status text and the name it gives the target.
  const char* model;
  void (*join)(ImageMatrix&, int32_t);
  int bands;
  const char* messageTitle;
  const char* finalText;
  const char* name;
};
const FixedCase kFixed[] = {
    {"RGB", SUBChrJoinRgb, 3, "RGB-Bildsynthetisierung", "RGB-Farbkanalverbindung: fertig.",
     "<Synthetisiertes RGB-Bild>"},
    {"CMYK", SUBChrJoinCmyk, 4, "CMYK-Bildsynthetisierung", "CMYK-Farbkanalkombination: fertig.",
     "<Synthetisiertes CMYK-Bild>"},
    {"XY", SUBChrJoinXy, 2, "XY-Bildsynthetisierung", "XY-Farbkanalverbindung: fertig.", "<Synthetisiertes XY-Bild>"},
};

TEST_F(ChannelTest, FixedSynthesesJoinTheirStoresUnderStoreTensHeader) {
  for (const FixedCase& c : kFixed) {
    SCOPED_TRACE(c.model);
    resetState();
    // Store k carries code() values of band k, so band b of the target must hold the values of
    // store 9 + b.
    for (int k = 10; k <= 13; ++k)
      makeStore(k, X, Y, 1, [k](int64_t x, int64_t y, int64_t) { return code(x, y, k); });
    RMHeader[10].ComTitl = "Kanal eins";
    RMHeader[10].RadBLev = -1275000;
    // The target starts as a 2 x 2 single band and must be reshaped to X by Y with the join's band
    // count.
    channel(0, 1.0f, 2, 2);
    c.join(RMMat[0], 0);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), c.model);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.bands);
    EXPECT_EQ(RMHeader[0].ComTitl.trimmed(), "Kanal eins");
    // RadBLev -1275000 in store 10 must appear as black level -127.5 in the target, whose header
    // is taken from store 10.
    EXPECT_EQ(black(0), -127.5);
    EXPECT_EQ(RMHeader[0].ImgXXXX.lo, X);
    EXPECT_EQ(RMFileName[0], c.name);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_EQ(RMMat[0].bhi(), c.bands);
    for (int b = 1; b <= c.bands; ++b)
      EXPECT_TRUE(allInside(0, b, 0, [b](int64_t x, int64_t y, float v) { return v == code(x, y, 9 + b); })) << b;
    EXPECT_EQ(hf.text2.text(), c.finalText);
    // Only the four-band join sets HPErrFunction.
    EXPECT_EQ(HPErrFunction, c.bands == 4 ? "Farbe CMYK-kombinieren" : "");
  }
}

TEST_F(ChannelTest, AFailedCheckShowsTheCodeAndLeavesTheTarget) {
  for (const FixedCase& c : kFixed) {
    SCOPED_TRACE(c.model);
    resetState();
    h->clearRecords();
    for (int k = 10; k <= 13; ++k) channel(k, 1.0f);
    // Frees store 9 + bands, the last one the join reads, so the check must fail with 57.
    DIPBasFreeStore(9 + c.bands);  // the last channel is empty
    channel(0, 42.0f, 3, 3);
    const ImageMatrix before = RMMat[0];
    const FIXHeader hdr = RMHeader[0];
    h->answerBox(c.messageTitle, platform::kIdOK);
    c.join(RMMat[0], 0);
    EXPECT_EQ(FIXErrCode, 57);
    ASSERT_EQ(h->boxes().size(), 1u);
    EXPECT_EQ(h->boxes()[0].prompt, "Bild nicht vorhanden (Fehlercode 57). Abbruch.");
    EXPECT_EQ(hf.text2.text(), std::string(c.messageTitle) + ": Bild nicht vorhanden (Fehlercode 57). Abbruch.");
    // After the fault, the target's array and header must be as they were.
    EXPECT_TRUE(sameArray(before, RMMat[0]));
    EXPECT_TRUE(hdr == RMHeader[0]);
  }
}

// ---- multichannel ---------------------------------------------------------------------

TEST_F(ChannelTest, MultichannelTakesTheLongestConsistentRun) {
  struct Case {
    int consistent;  // stores 10 .. 9 + consistent alike, the next one differs
    const char* model;
  } cases[] = {{2, "XY"}, {3, "RGB"}, {4, "CMYK"}, {5, "MULTI"}, {8, "MULTI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.consistent);
    resetState();
    for (int k = 10; k < 10 + c.consistent; ++k) channel(k, static_cast<float>(k));
    // A store X + 3 wide ends the run; with 8 alike stores no differing store is made, as the run
    // stops at store 17.
    if (c.consistent < 8) channel(10 + c.consistent, 0.0f, X + 3);
    SUBChrJoinMulti(RMMat[0], 0);
    ASSERT_EQ(FIXErrCode, 0);
    // The run length picks the model: 2 gives XY, 3 RGB, 4 CMYK, and more MULTI.
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), c.model);
    EXPECT_EQ(RMHeader[0].ImgNofB.lo, c.consistent);
    EXPECT_EQ(RMMat[0].bhi(), c.consistent);
    // The target's last band holds the run's last store, whose value is its own store number.
    EXPECT_EQ(RMMat[0].at(1, 1, c.consistent), static_cast<float>(9 + c.consistent));
    EXPECT_EQ(RMFileName[0], "<Synthetisiertes Mehrkanal-Bild>");
    EXPECT_EQ(HPErrFunction, "Mehrkanal-Farbsynthese");
    EXPECT_EQ(hf.text2.text(),
              "Mehrkanal-Farbkanalkombination: " + std::to_string(c.consistent) + " Farbkanäle synthetisiert.");
  }
}

TEST_F(ChannelTest, FourBandsThenThreeStillJoinAsCmyk) {
  // The first separation fills stores 10..13. The second, of three negated bands, overwrites only
  // 10..12, so store 13 keeps the first image's fourth band and all four stay consistent.
  makeStore(0, X, Y, 4, code);
  SUBChrSeparate(RMMat[0], 0);
  makeStore(0, X, Y, 3, [](int64_t x, int64_t y, int64_t b) { return -code(x, y, b); });
  SUBChrSeparate(RMMat[0], 0);
  SUBChrJoinMulti(RMMat[0], 0);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "CMYK");
  EXPECT_EQ(RMMat[0].at(2, 2, 1), -code(2, 2, 1));
  EXPECT_EQ(RMMat[0].at(2, 2, 4), code(2, 2, 4));
}

TEST_F(ChannelTest, MultichannelNeedsTwoConsistentStores) {
  // Only store 10 is filled, one consistent store, so the join must fault with 57 and leave the
  // target unchanged.
  channel(10, 1.0f);
  channel(0, 3.0f);
  const ImageMatrix before = RMMat[0];
  h->answerBox("Mehrkanal-Farbsynthese", platform::kIdOK);
  SUBChrJoinMulti(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 57);
  const std::string head = "Mehrkanal-Farbsynthese: Weniger als 2 konsistente Bänder in RM10: ... RM17:";
  const std::string message = head + "\r\n\r\nBild nicht vorhanden (Fehlercode 57). Abbruch.";
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, message);
  // The status text is the head, a period, then the whole box message.
  EXPECT_EQ(hf.text2.text(), head + "." + message);
  EXPECT_TRUE(sameArray(before, RMMat[0]));
}

TEST_F(ChannelTest, ChannelArraysSmallerThanTheirHeadersAreAFault) {
  channel(10, 1.0f);
  channel(11, 1.0f);
  RMMat[11].redim(0, 1, 0, 1, 1, 1);  // the header still promises X x Y
  channel(0, 3.0f);
  // The header promises X by Y but the array is 2 x 2; the join must stop with 86.
  SUBChrJoinXy(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(RMMat[0].xhi(), X + 16);  // the target was not touched
  EXPECT_EQ(RMMat[0].bhi(), 1);
}

}  // namespace
