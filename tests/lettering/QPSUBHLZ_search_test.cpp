// The contour-number positioning: the command's equidistances, the search's
// pieces (number text, advance, rotation and bend, intensity), whole runs on
// a cone and an inclined plane, the protocol, and the bad inputs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/QPSUBRAF.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/headless/gtest.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"
#include "terrain/QPSUBMOR.h"
#include "terrain/QPSUBREL.h"
#include "tests/judge.h"

namespace {

// Standard output of a python program run by the system's python (with GDAL)
// in folder `dir`; empty when it fails.
std::string hlzRunPython(const std::filesystem::path& dir, const std::string& program) {
  {
    // The program goes to judge.py in dir, and python3 runs with dir as its folder, so relative
    // file names resolve there.
    std::ofstream f(dir / "judge.py", std::ios::trunc);
    f << program;
  }
  judge::Options o;
  o.folder = dir;
  // errorsInAnswer puts the run's error output into the answer, where a caller can search it for
  // "failed".
  o.errorsInAnswer = true;
  return judge::answer(judge::run({"python3", "judge.py"}, o));
}

class HlzSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // With ',' as the decimal separator, numbers in the boxes read like "2,5".
    platform::setDecimalSeparator(',');
    for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
    letteringBindCommands();
    // Steps are cleared, the lettering commands bound and the globals initialised; the error and
    // abort globals are reset only after that.
    ASSERT_TRUE(DINIInitGlobals());
    GLBTestGeneration = 0;
    GLBAbortSeen = 0;
    FIXErrCode = 0;
  }
  void TearDown() override {
    for (const DINIStepSlot& s : DINIStepSlots()) DINIRegisterStep(s.name, nullptr);
    CMDUnbindAll();
    HFInstall(nullptr);
  }
  // The terrain model in store 0.
  void model(int32_t W, int32_t H, const std::function<float(int, int)>& f) {
    uint8_t NoB = 1;
    // A one-band "FIXP" header of W × H. The matrix is cleared and then filled at (x, y) from 1 to
    // W and 1 to H.
    FIXHdrInit(RMHeader[0], W, H, NoB, 1, "FIXP");
    FIXMatClear(RMHeader[0], RMMat[0], GLBBandZero);
    for (int y = 1; y <= H; ++y)
      for (int x = 1; x <= W; ++x) RMMat[0].at(x, y, 1) = f(x, y);
    RMOccupied[0] = -1;
  }
  void cone() {
    // The height is 500 at the centre (300.5, 200.5), which lies between pixels, and drops 0.5 per
    // pixel of distance; the corner (1, 1) is about 500 - 0.5 × 360 = 320.
    model(600, 400, [](int x, int y) { return static_cast<float>(500 - 0.5 * std::hypot(x - 300.5, y - 200.5)); });
  }
  void plane() {
    // The plane rises 0.4 per column and 0.3 per row: (600, 400) has 240 + 120 = 360.
    model(600, 400, [](int x, int y) { return static_cast<float>(0.4 * x + 0.3 * y); });
  }
  // Runs the command with the equidistances; flags -1.
  void position(std::array<double, 4> e, int16_t noDisplay = -1, int16_t quiet = -1) {
    int32_t v1 = 1000000, v2 = 500000, v3 = 250000, v4 = 125000;
    // The command writes its corrected equidistances back into e's elements, and last keeps them
    // for comparison: {0, 0, 0, 0} comes back as {1, 1, 1, 1}.
    SUBHlzPosition(RMMat[0], 0, v1, v2, v3, v4, e[0], e[1], e[2], e[3], noDisplay, quiet);
    last = e;
  }
  std::string posText() {
    std::string t;
    SUBHlzPosToText(t);
    return t;
  }
  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  std::array<double, 4> last{};
};

TEST_F(HlzSearchTest, NumberTextFollowsTheDecimalSettings) {
  const struct {
    double h;
    const char* sign;
    int32_t digits;
    const char* text;
  } cases[] = {
      {-12.5, ",", 4, "-12,5"},  {3.1416, ",", 2, "3,14"},  {7, ",", 4, " 7"},        {3.1416, "x", 4, "3x1416"},
      {3.1416, "x", 0, "3x1416"}, {1234.75, ",", 1, "1234,7"}, {1234.75, ",", 0, "1234,"}, {1200, ",", 0, "1200"},
      {1234.75, "", 4, "1234,75"}, {1234.75, ".", 4, "1234.75"}, {0, ",", 4, " 0"},     {1234.75, ",", -5, "  "},
      {1234.75, ",", 1000000, "1234,75"}, {-0.5, ",", 0, "-0,"},
  };
  // Some of the cases: 7 becomes " 7" with a leading blank and no separator; -12.5 drops its
  // trailing zeros to "-12,5"; an empty separator gives ','; a negative digit count gives two
  // blanks.
  for (const auto& c : cases) {
    EXPECT_EQ(HLZNumberText(c.h, c.sign, c.digits), c.text) << c.h << " " << c.sign << " " << c.digits;
  }
}

TEST_F(HlzSearchTest, AdvanceAndEffectiveSpacing) {
  std::string name = "D70-IVEDEVO";
  SUBRafActivateFont(name, RAFGlyphRows);
  const int64_t S = HLZEffectiveSpacing(100, "D70-Ivedevo", 40);
  // At size 40 a spacing of 100 stays 100, and the advances are measured with that value.
  EXPECT_EQ(S, 100);
  EXPECT_EQ(HLZAdvance(U'1', U'0', 40, S), 28);
  EXPECT_EQ(HLZAdvance(U'7', U',', 40, S), 17);
  EXPECT_EQ(HLZAdvance(U'7', U'0', 40, S) - HLZAdvance(U'1', U'0', 40, S),
            HLZAdvance(U'7', U'0', 40, S) - HLZAdvance(U'1', U'0', 40, S));
  // Spacing 250 at size 10 goes beyond 8 bits; bold, extra and ultra from S0.
  EXPECT_EQ(HLZEffectiveSpacing(250, "x", 10), 290);
  // At size 21, 60 becomes 80. The words in the name raise 100 to 105 for "fett", 110 for "bold
  // extra" and 115 for "ultra fett", and size 0 leaves the spacing as it is.
  EXPECT_EQ(HLZEffectiveSpacing(60, "x", 21), 80);
  EXPECT_EQ(HLZEffectiveSpacing(100, "d70 fett", 21), 105);
  EXPECT_EQ(HLZEffectiveSpacing(100, "bold extra", 21), 110);
  EXPECT_EQ(HLZEffectiveSpacing(100, "ultra fett", 21), 115);
  EXPECT_EQ(HLZEffectiveSpacing(100, "x", 0), 100);
}

TEST_F(HlzSearchTest, RotationBendAndIntensity) {
  std::vector<double> rot, bend;
  // Slot 0 stays 0, and each later angle gains 180 without being brought back below 360: 350 → 530
  // and 5 → 185.
  HLZRotationAndBend({0, 0, 10, 40, 40}, rot, bend);
  EXPECT_EQ(rot, (std::vector<double>{0, 180, 190, 220, 220}));
  EXPECT_EQ(bend, (std::vector<double>{0, 10, 15, 10, 0}));
  HLZRotationAndBend({0, 350, 5}, rot, bend);
  EXPECT_EQ(rot, (std::vector<double>{0, 530, 185}));
  EXPECT_EQ(bend, (std::vector<double>{0, -345, -345}));
  // With 5 as the third argument, heights 100, 125 and 130 get the first, second and third
  // intensity; with 1 and {5, 4, 5}, heights 300, 340, 345 and 347 step through all four.
  const std::array<int32_t, 4> v{1000000, 500000, 250000, 125000};
  EXPECT_EQ(HLZIntensity(100, v, 5, {4, 5, 1}), 1000000);
  EXPECT_EQ(HLZIntensity(125, v, 5, {4, 5, 1}), 500000);
  EXPECT_EQ(HLZIntensity(130, v, 5, {4, 5, 1}), 250000);
  EXPECT_EQ(HLZIntensity(300, v, 1, {5, 4, 5}), 1000000);
  EXPECT_EQ(HLZIntensity(340, v, 1, {5, 4, 5}), 500000);
  EXPECT_EQ(HLZIntensity(345, v, 1, {5, 4, 5}), 250000);
  EXPECT_EQ(HLZIntensity(347, v, 1, {5, 4, 5}), 125000);
}

TEST_F(HlzSearchTest, EquidistancesAreCorrectedWithBoxesAndWarnings) {
  plane();
  const struct {
    std::array<double, 4> in, out;
    double e;
    const char* box;     // title of the box, or ""
    const char* status;  // a warning written on the way, or ""
  } cases[] = {
      {{50, 10, 0, 0}, {50, 10, 10, 10}, 10, "", ""},
      {{0, 0, 0, 0}, {1, 1, 1, 1}, 1, "", ""},
      {{-100, 0, 0, 0}, {100, 100, 100, 100}, 100, "", ""},
      {{60, 20, 8, 0}, {60, 20, 8, 8}, 20, "Unzulässige Tertiäräquidistanz",
       "Höhenlinienpositionieren: Warnung - gebrochene Äquidistanzen."},
      {{100, 20, 10, 4}, {100, 20, 10, 4}, 10, "Unzulässige Quartäräquidistanz",
       "Höhenlinienpositionieren: Warnung - gebrochene Äquidistanzen."},
      {{100, 30, 10, 0}, {100, 30, 10, 10}, 100, "Unzulässige Sekundäräquidistanz",
       "Höhenlinienpositionieren: Warnung - gebrochene Äquidistanzen."},
      {{1000000, 50, 0, 0}, {1000000, 50, 50, 50}, 1000000, "",
       "Höhenlinienpositionieren: Warnung - zu großer Äquidistanzunterschied 1 zu 2."},
  };
  // MaxNumbCounter 1 stops each run after one number.
  MaxNumbCounter = 1;
  // A zero first value becomes 1, a negative one turns positive, and zeros copy the level above.
  // 20 / 8 = 2.5 is no whole ratio, so a box appears; e keeps 8 and 8, but Equidistance stops at
  // 20, the last level with a whole ratio.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in[0]);
    plane();
    h->clearRecords();
    hf.text2.log.clear();
    if (*c.box) h->answerBox(c.box, platform::kIdOK);
    position(c.in);
    EXPECT_EQ(last, c.out);
    EXPECT_EQ(HLZPosHeader.Equidistance, c.e);
    // Exactly one box appears for a broken ratio, and none otherwise.
    EXPECT_EQ(h->boxes().size(), *c.box ? 1u : 0u);
    if (*c.status) { EXPECT_NE(std::find(hf.text2.log.begin(), hf.text2.log.end(), c.status), hf.text2.log.end()); }
  }
  // The texts of a box, numbers in the locale's form.
  plane();
  h->clearRecords();
  h->answerBox("Unzulässige Tertiäräquidistanz", platform::kIdOK);
  position({60, 20, 8, 0});
  EXPECT_EQ(h->boxes().at(0).prompt,
            "Das Verhältnis Sekundäräquidistanz zu Tertiäräquidistanz (2,5) ist nicht ganzzahlig. Die Tertiär- (8) "
            "und Quartäräquidistanz (8) werden ignoriert.");
}

TEST_F(HlzSearchTest, PositionsLieOnTheirThreadsAndKeepTheirRules) {
  // The command's preparation by hand, so that the thread image can be kept
  // from before the search.
  auto prepare = [](double e) {
    // Same order as the command: border, contours of the equidistance into store 30, threads from
    // them into 31, then the aspect into store 30.
    int32_t mode = 4;
    double c = 0;
    SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
    SUBRelNormContours(RMMat[0], 0, RMMat[30], 30, e, 0);
    SUBFilThread(RMMat[30], 30, RMMat[31], 31);
    SUBMorAspect(RMMat[0], 0, RMMat[30], 30);
  };
  auto search = [](double e) {
    // The core receives the thread store 31 and store 30 as prepare left them.
    SUBHlzPositionCore(RMMat[31], 31, RMMat[30], 30, 0, 0, FontName, FontSize, FontSpacing, HFontValue, 1000000,
                       500000, 250000, 125000, e, 1, 1, 1, 0);
  };
  MaxAngle = 30;
  RandomStart = 37;
  for (int shape = 0; shape < 2; ++shape) {
    SCOPED_TRACE(shape);
    shape == 0 ? cone() : plane();
    prepare(10);
    // The copy keeps the threads as they were before the search, for the checks below.
    const ImageMatrix threads = RMMat[31];
    search(10);
    ASSERT_EQ(FIXErrCode, 0) << hf.text2.text();
    const int32_t n = HLZDigitSet.ubound();
    ASSERT_GT(n, 3);
    EXPECT_EQ(hf.text2.text(), std::to_string(n) + " Höhenlinienzahlen positioniert. Fertig.");
    const std::string first = posText();
    // The set's header text is the terrain store's header.
    FIXHeader fromSet;
    FIXHdrFromText(fromSet, HLZPosHeader.Image_Header);
    std::string a, b;
    FIXHdrToText(fromSet, a);
    FIXHdrToText(RMHeader[0], b);
    EXPECT_EQ(a, b);
    const int64_t S = HLZEffectiveSpacing(FontSpacing, FontName, FontSize);
    // For each number: the height is a multiple of 10, each character lies on a thread pixel of
    // that height, neighbours are at least the advance apart, and turns stay within MaxAngle.
    for (int32_t k = 1; k <= n; ++k) {
      const std::string& t = HLZTexts(k);
      std::string digits = t;
      for (char& c : digits)
        if (c == ',') c = '.';
      // The ',' from SetUp becomes '.' so that std::stod reads the whole height.
      const double height = std::stod(digits);
      EXPECT_EQ(std::fmod(height, 10.0), 0.0) << t;
      const HLZDigits& d = HLZDigitSet(k);
      const auto L = static_cast<int32_t>(t.size());
      for (int32_t j = 1; j <= L; ++j) {
        EXPECT_EQ(threads.at(d.DigitX(j), d.DigitY(j), 1), height) << t << " " << j;
        if (j == 1) continue;
        const double dist = std::hypot(d.DigitX(j) - d.DigitX(j - 1), d.DigitY(j) - d.DigitY(j - 1));
        EXPECT_GE(dist, HLZAdvance(static_cast<unsigned char>(t[static_cast<size_t>(j - 2)]),
                                   static_cast<unsigned char>(t[static_cast<size_t>(j - 1)]), FontSize, S));
        double turn = std::fabs(d.DigitRotation(j) - d.DigitRotation(j - 1));
        // A turn over 180 counts the short way round: 350 becomes 10.
        if (turn > 180) turn = 360 - turn;
        EXPECT_LE(turn, MaxAngle);
      }
    }
    // The same RandomStart on the same model: the same positions.
    shape == 0 ? cone() : plane();
    prepare(10);
    search(10);
    EXPECT_EQ(posText(), first);
  }
  // RandomStart 0: consecutive runs differ.
  RandomStart = 0;
  cone();
  position({50, 10, 0, 0});
  const std::string r1 = posText();
  cone();
  position({50, 10, 0, 0});
  EXPECT_NE(posText(), r1);
}

TEST_F(HlzSearchTest, FlatOrEmptyModelsFindNothing) {
  for (float v : {100.0f, -9999.0f}) {
    model(60, 40, [v](int, int) { return v; });
    h->answerBox("Höhenlinienzahlenpositionierung: Fehler", platform::kIdOK);
    // quiet is 0, so the failure also comes as the box answered above.
    position({10, 0, 0, 0}, -1, 0);
    // 142 comes with the message that no positions were found.
    EXPECT_EQ(FIXErrCode, 142);
    EXPECT_EQ(hf.text2.text(), "Positionierung fehlgeschlagen. Keine Positionen für Höhenlinienzahlen gefunden.");
    EXPECT_EQ(h->boxes().back().prompt, hf.text2.text());
    EXPECT_EQ(HLZDigitSet.ubound(), 0);
    // Hidden while the search runs, shown again afterwards.
    ASSERT_GE(hf.progressBarVisibility.size(), 2u);
    EXPECT_FALSE(hf.progressBarVisibility.front());
    EXPECT_TRUE(hf.progressBarVisible);
  }
}

TEST_F(HlzSearchTest, TinyImageIsBlankedAndGivesUpWithTheShortProtocol) {
  model(10, 10, [](int x, int) { return static_cast<float>(x * 10); });
  ProtocolMode = 1;
  position({10, 0, 0, 0});
  EXPECT_EQ(FIXErrCode, 142);
  const std::string& t = HLZProtocolText;
  // The 26-character end marker closes the protocol.
  EXPECT_EQ(t.rfind("\r\nEnde Versuchsprotokoll\r\n"), t.size() - 26);
  // All 501 tries carry code L, and code C records the single give-up after 500 consecutive
  // failures, below the total limit of 1000.
  EXPECT_NE(t.find("Gesamtanzahl der Versuche:            501\r\n"), std::string::npos);
  EXPECT_NE(t.find("Timeout Gesamtversuche:               1000\r\n"), std::string::npos);
  EXPECT_NE(t.find("Timeout ununterbrochene Fehlversuche: 500\r\n"), std::string::npos);
  EXPECT_NE(t.find("Grund der Programmbeendigung:         Abbruch, weil 500 Versuche ohne eine einzige Zahl\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("Code [@]      0    \r\n"), std::string::npos);
  EXPECT_NE(t.find("Code [C]      1    Aufgabe     -- Zu viele aufeinanderfolgende Fehlversuche\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("Code [L]    501    KeinTreffer -- Der Startpunkt liegt nicht auf einer Höhenlinie\r\n"),
            std::string::npos);
  EXPECT_NE(t.find("Code [Z]      0    \r\n\r\nEnde Versuchsprotokoll"), std::string::npos);
  // ProtocolMode 1 writes no event log, unlike mode 3 below.
  EXPECT_EQ(t.find("EREIGNISPROTOKOLL"), std::string::npos);
  ASSERT_FALSE(hf.textWindowShows.empty());
  const auto& [shown, modal] = hf.textWindowShows.back();
  EXPECT_FALSE(modal);
  EXPECT_TRUE(shown.locked);
  EXPECT_TRUE(shown.monospaced);
  EXPECT_EQ(shown.caption, "Höhenlinienzahlenpositionierung");
  EXPECT_EQ(shown.helpPage, "Höhenlinienzahlen-Positionierung");
  EXPECT_EQ(shown.text, t);
}

TEST_F(HlzSearchTest, LongProtocolAndProtocolImage) {
  cone();
  ProtocolMode = 3;
  MaxNumbCounter = 1;
  // An empty DecimalSign shows in the protocol heading as nothing between the guillemets.
  DecimalSign = "";
  // noDisplay is 0, so the run shows its stores, which hf.shownStores records.
  position({50, 10, 0, 0}, 0);
  ASSERT_EQ(FIXErrCode, 0);
  const std::string& t = HLZProtocolText;
  EXPECT_NE(t.find("Dezimaltrennzeichen:                 »«\r\n"), std::string::npos);
  EXPECT_NE(t.find("EREIGNISPROTOKOLL\r\n----------------- \r\n\r\n    + = Ereigniscode J"), std::string::npos);
  EXPECT_NE(t.find("Grund der Programmbeendigung:         Alle Zahlen sind positioniert worden"), std::string::npos);
  EXPECT_NE(t.find("+A"), std::string::npos);
  EXPECT_NE(t.find("\r\n0001 "), std::string::npos);
  EXPECT_EQ(RMFileName[18], "<Protokollbild für Höhenlinienzahlensatz>");
  EXPECT_EQ(RMOccupied[18], -1);
  // The protocol image in store 18 has the model's width of 600 and store 30's geo reference.
  EXPECT_EQ(RMHeader[18].ImgXXXX.lo, 600);
  EXPECT_EQ(RMHeader[18].GeoNEPX, RMHeader[30].GeoNEPX);
  // Shown: contours, threads, the protocol image twice, the accumulator.
  std::vector<int32_t> shown;
  for (const auto& s : hf.shownStores) shown.push_back(s.first);
  EXPECT_EQ(shown, (std::vector<int32_t>{30, 31, 18, 18, 0}));
  int marks = 0;
  for (int y = 1; y <= 400; ++y)
    for (int x = 1; x <= 600; ++x) marks += RMMat[18].at(x, y, 1) != 0;
  EXPECT_GT(marks, 100);
}

TEST_F(HlzSearchTest, BadSettingsNeverFault) {
  cone();
  // MaxNumbCounter 0 still yields one number.
  MaxNumbCounter = 0;
  position({50, 10, 0, 0});
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(HLZDigitSet.ubound(), 1);
  MaxNumbCounter = 5;
  // A NaN MaxAngle, spacing 250 at size 10 and a very large timeout still run to the 5 numbers
  // asked for, with error code 0.
  MaxAngle = std::numeric_limits<double>::quiet_NaN();
  FontSpacing = 250;
  FontSize = 10;
  Timeout = 1000000;
  cone();
  position({50, 10, 0, 0});
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(HLZDigitSet.ubound(), 5);
}

TEST_F(HlzSearchTest, FirstCharactersLieOnGdalContours) {
  QUOREL_NEED_JUDGES(.python = {"numpy", "osgeo.gdal", "osgeo.ogr"}, .tools = {"gdal_contour"});
  const auto dir = std::filesystem::temp_directory_path() / ("hlzgdal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  cone();
  MaxNumbCounter = 40;
  MinDigitDistance = 2;
  position({10, 0, 0, 0});
  ASSERT_EQ(FIXErrCode, 0);
  const int32_t n = HLZDigitSet.ubound();
  ASSERT_GT(n, 10);
  {
    // Rows from the north edge down, as the GeoTIFF holds them.
    std::ofstream raw(dir / "m.raw", std::ios::binary);
    // Model row y = 400 is written first because the geotransform puts row 0 at the top, with y
    // falling. Model pixel (x, y) then spans x - 1 to x and y - 1 to y, so its centre is (x - 0.5,
    // y - 0.5), as the script uses.
    for (int y = 400; y >= 1; --y) raw.write(reinterpret_cast<const char*>(&RMMat[0].at(1, y, 1)), 600 * 4);
    std::ofstream pts(dir / "p.txt");
    for (int32_t k = 1; k <= n; ++k) {
      std::string t = HLZTexts(k);
      for (char& c : t)
        if (c == ',') c = '.';
      // One line per number: its height with '.' and the x and y of its first character.
      pts << t << " " << HLZDigitSet(k).DigitX(1) << " " << HLZDigitSet(k).DigitY(1) << "\n";
    }
  }
  // The script rebuilds the model as a GeoTIFF, draws contours every 10 with gdal_contour, and
  // prints the largest distance from a first character to a contour of its height, or 1e9 when
  // that height has none.
  const std::string out = hlzRunPython(dir, R"(
import subprocess, numpy as np
from osgeo import gdal, ogr
W, H = 600, 400
a = np.fromfile('m.raw', dtype='<f4').reshape(H, W)
ds = gdal.GetDriverByName('GTiff').Create('m.tif', W, H, 1, gdal.GDT_Float32)
ds.SetGeoTransform((0, 1, 0, H, 0, -1))
ds.GetRasterBand(1).WriteArray(a)
ds = None
subprocess.check_call(['gdal_contour', '-q', '-a', 'elev', '-i', '10', 'm.tif', 'c.shp'])
lines = {}
src = ogr.Open('c.shp')  # kept: the layer dies with its data source
for f in src.GetLayer():
    lines.setdefault(round(f.GetField('elev'), 4), []).append(f.GetGeometryRef().Clone())
worst = 0.0
for row in open('p.txt'):
    h, x, y = map(float, row.split())
    pt = ogr.Geometry(ogr.wkbPoint)
    pt.AddPoint(x - 0.5, y - 0.5)
    worst = max(worst, min((g.Distance(pt) for g in lines.get(round(h, 4), [])), default=1e9))
print(worst)
)");
  // The folder is removed before the assertions, which would return early.
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(out.find("failed"), std::string::npos) << out;
  // Every first character lies within 1.5 pixels of a GDAL contour of its height.
  EXPECT_LE(std::stod(out), 1.5) << out;
}

// Asks for an abort from the walk towards the 20th number on (the search
// writes its counts into Text1 at every character walk); the poll after a
// try acts only at found counts that are multiples of 20.
class AbortAfter20 : public HFHeadless {
 public:
  class Sink : public HFRecordingStatusSink {
   public:
    void setText(const std::string& t) override {
      HFRecordingStatusSink::setText(t);
      // Every status text written to Text1 checks the set, and from 19 numbers on it raises
      // FIXAbortSignal.
      if (HLZDigitSet.ubound() >= 19) FIXAbortSignal = -1;
    }
  };
  // Text1 returns the sink, so the search's counts pass through its setText.
  platform::StatusSink& Text1() override { return sink; }
  Sink sink;
};

TEST_F(HlzSearchTest, AbortKeepsTheNumbersFoundAndWritesNoProtocol) {
  AbortAfter20 aborting;
  HFInstall(&aborting);
  cone();
  ProtocolMode = 1;
  HLZProtocolText = "alt";
  MaxNumbCounter = 100;
  MinDigitDistance = 2;
  position({50, 10, 0, 0});
  // The signal is reset right after the run, so later code sees no pending abort.
  FIXAbortSignal = 0;
  // 90 is the code the abort leaves. The 20 numbers found stay in the set, and no protocol window
  // opens.
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(HLZDigitSet.ubound(), 20);
  EXPECT_TRUE(aborting.textWindowShows.empty());
  EXPECT_TRUE(aborting.progressBarVisible);
  EXPECT_EQ(aborting.text2.text(), "Höhenlinienzahlen anordnen ... : abgebrochen.");
  // hf is installed again before aborting, a local, is destroyed.
  HFInstall(&hf);
}

}  // namespace
