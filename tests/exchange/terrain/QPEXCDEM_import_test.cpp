// The USGS DEM import: profiles into columns, the frame by the outer-edge
// rule, progress, border completion, and every failure ending in code 84.
#include <algorithm>
#include <filesystem>

#include "core/QMSQUEEZ.h"
#include "dem_test_util.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange_test_util.h"

namespace {

using demtest::buildDem;
using demtest::DemSpec;
using exchangetest::ExchangeTest;

// Helpers shared by the DEM import tests: build and import a synthetic file, search the status
// log, and check the code-84 report box.
class DemImportTest : public ExchangeTest {
 protected:
  void importSpec(const DemSpec& s) {
    writeFile("i.dem", buildDem(s));
    importDem("i.dem");
  }
  bool logged(const std::string& text) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), text) != hf.text2.log.end();
  }
  // Expects code 84 and a last message box with the error title and the sentence on which DEMs can
  // be imported. The ASSERT inside returns only from this helper.
  void expectReport84() {
    EXPECT_EQ(FIXErrCode, 84);
    ASSERT_FALSE(h->boxes().empty());
    EXPECT_EQ(h->boxes().back().title, "QUOREL - Fehlerbehandlung");
    EXPECT_NE(h->boxes().back().prompt.find("Es sind nur Dem-Dateien in Rasterstruktur, geographischer Projektion und "
                                            "Arcsec importierbar."),
              std::string::npos);
  }
};

TEST_F(DemImportTest, ProfilesBecomeColumnsFromTheSouth) {
  DemSpec s;
  s.profiles = 41;
  // Profile j becomes column j, and elevation k becomes row k counted from the south.
  s.length = 150;  // 146 + 4: two records per profile
  s.value = [](int32_t j, int32_t k) { return (j * 1000 + k * 7) % 20000 - 3000; };
  importSpec(s);
  ASSERT_EQ(FIXErrCode, 0) << status();
  const FIXHeader& hd = RMHeader[0];
  EXPECT_EQ(hd.ImgXXXX.lo, 41);
  EXPECT_EQ(hd.ImgYYYY.lo, 150);
  EXPECT_EQ(hd.ImgDTyp, "FIXPOINT");
  EXPECT_EQ(hd.GeoNUni, "DEGREE");
  EXPECT_EQ(cur(hd.GeoScaX), 1000000);
  EXPECT_EQ(cur(hd.GeoScaY), 1000000);
  EXPECT_EQ(cur(hd.RadWLev), -35.25);
  EXPECT_EQ(cur(hd.RadBLev), 2499);
  // The frame spans 8..9 E and 47..48 N, and the centres lie half of 1/41 degree inside: for
  // example 8 + 0.0122.
  const double ps = 1.0 / 41;
  EXPECT_NEAR(cur(hd.GeoSWPX), 8 + ps / 2, 0.00005);
  EXPECT_NEAR(cur(hd.GeoSWPY), 47 + ps / 2, 0.00005);
  EXPECT_NEAR(cur(hd.GeoNEPX), 9 - ps / 2, 0.00005);
  EXPECT_NEAR(cur(hd.GeoNEPY), 48 - ps / 2, 0.00005);
  int wrong = 0;
  for (int32_t j = 1; j <= 41; ++j)
    for (int32_t k = 1; k <= 150; ++k) wrong += RMMat[0].at(j, k, 1) != static_cast<float>(s.value(j, k));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(RMFileName[0], "<Aus " + file("i.dem") + " Dem-importiert>");
  // Progress is reported at every 20th profile, so 41 profiles log Adresse 20 and 40.
  EXPECT_TRUE(logged("Dem-Import: Adresse 20"));
  EXPECT_TRUE(logged("Dem-Import: Adresse 40"));
  EXPECT_EQ(status(), "Dem-Import: Fertig.");
  EXPECT_EQ(h->dialogs().at(0).request.title, "Quellbild für Dem-Import");
}

TEST_F(DemImportTest, OneArcSecondFrameOfThirtySixHundredAndOneProfiles) {
  DemSpec s;
  s.profiles = 3601;
  s.length = 146;
  importSpec(s);
  ASSERT_EQ(FIXErrCode, 0) << status();
  // Half of 1/3601 degree is about 0.000139, which rounds to 0.0001 at four decimals: 8.0001 and
  // 8.9999.
  EXPECT_EQ(cur(RMHeader[0].GeoSWPX), 8.0001);
  EXPECT_EQ(cur(RMHeader[0].GeoNEPX), 8.9999);
}

TEST_F(DemImportTest, ProfileLengthsAgainstTheArray) {
  // 135 elevations: the 146 fields of the first record are read, the extra
  // ones go into the top margin. 129: a row beyond the array.
  DemSpec s;
  s.length = 135;
  importSpec(s);
  ASSERT_EQ(FIXErrCode, 0) << status();
  // The value is 10 * 135 + 2 for profile 2, elevation 135.
  EXPECT_EQ(RMMat[0].at(2, 135, 1), 10 * 135 + 2);
  EXPECT_EQ(RMMat[0].at(2, 136, 1), 0);  // a blank field
  // An OK answer is queued for the error box that the next import will raise.
  h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
  s.length = 129;
  importSpec(s);
  expectReport84();
  EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);
}

TEST_F(DemImportTest, EmptyEdgesAreExtrapolatedFromTheInside) {
  DemSpec s;
  s.profiles = 4;
  s.length = 146;
  s.value = [](int32_t j, int32_t k) { return (j == 1 && k <= 2) ? -9999 : 10 * k + j; };
  importSpec(s);
  ASSERT_EQ(FIXErrCode, 0);
  // The two -9999 cells of column 1 are filled. The expected 11 and 21 match what the 10 * k + j
  // pattern gives there.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 11);
  EXPECT_EQ(RMMat[0].at(1, 2, 1), 21);
  EXPECT_EQ(RMMat[0].at(2, 1, 1), 12);
}

TEST_F(DemImportTest, FailuresReportCode84AndLeaveTheStore) {
  makeImage(4, 4, 1, 1, 1, 1, [](int32_t x, int32_t y) { return float(x * y); });
  const FIXHeader before = RMHeader[0];
  struct Case {
    const char* what;
    std::string bytes;
  };
  DemSpec zero;
  zero.profiles = 0;
  DemSpec truncated;
  truncated.profiles = 30;
  truncated.writtenProfiles = 29;
  DemSpec absurd;
  absurd.profiles = 999999;
  absurd.length = 999999;
  absurd.writtenProfiles = 2;
  DemSpec huge;
  huge.profiles = 262144;
  huge.length = 262144;
  huge.writtenProfiles = 1;
  // The patched value is what makes this case the one labelled "levels beyond the header's range".
  huge.patchA = [](std::string& a) { demtest::put(a, 739, demtest::r24(1e300)); };
  const Case cases[] = {
      {"zero profiles", buildDem(zero) + std::string(1024, ' ')},
      {"fewer profiles than the header says", buildDem(truncated)},
      {"absurd counts", buildDem(absurd)},
      {"levels beyond the header's range", buildDem(huge)},
      {"no DEM", "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h->answerBox("QUOREL - Fehlerbehandlung", platform::kIdOK);
    writeFile("bad.dem", c.bytes);
    importDem("bad.dem");
    expectReport84();
    EXPECT_EQ(RMHeader[0], before);
    EXPECT_EQ(RMFileName[0], "<Modell>");
    // The store keeps the extent of the 4 x 4 image built above.
    EXPECT_EQ(RMMat[0].xhi(), 4 + 16);
  }
}

TEST_F(DemImportTest, CancelAbortAndTheDispatcher) {
  h->cancelDialog();
  EXCDemImport(RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 91);
  EXPECT_EQ(status(), " Dem-Import: abgebrochen");

  DemSpec s;
  s.profiles = 45;
  s.length = 146;
  writeFile("a.dem", buildDem(s));
  // The operator aborts while profile 20 is reported.
  bool aborted = false;
  // Every poll up to the 400th checks the status line, and the abort is set only once, at the
  // first poll that shows Adresse 20.
  for (int n = 1; n <= 400; ++n)
    h->onDoEvents(n, [this, &aborted] {
      if (!aborted && hf.text2.text() == "Dem-Import: Adresse 20") FIXAbortSignal = -1, aborted = true;
    });
  importDem("a.dem");
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(status(), "Dem-Import: abgebrochen.");
  EXPECT_EQ(RMFileName[0], "");
  // Column 20 was read (10 * 5 + 20 = 70), while column 21 still holds -9999 because no profile
  // reached it before the abort.
  EXPECT_EQ(RMMat[0].at(20, 5, 1), 70);
  EXPECT_EQ(RMMat[0].at(21, 5, 1), -9999);

  // Binds the commands so that Squeeze can find "Dem-Import" by name.
  exchangeTerrainBindCommands();
  h->answerOpen(file("a.dem"));
  std::string n = "Dem-Import", t = "NEW", s1, s2;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  RMFileName[0].clear();
  Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMOccupied[0], -1);
  EXPECT_EQ(RMHeader[0].ImgXXXX.lo, 45);
}

}  // namespace
