// Giant images: sectors of a world image and joining them back, through the
// dispatcher keys, judged by the files read back and by numpy.roll.
#include <filesystem>
#include <string>

#include "core/QMSQUEEZ.h"
#include "giant_numpy.h"
#include "giant_test_util.h"
#include "platform/dialogs.h"
#include "tests/judge.h"

namespace {

// Runs sectoring and desectoring through the Squeeze dispatcher under their command names, as a
// menu key would, rather than by calling the SUBTil functions directly.
class SectorTest : public GiantTest {
 protected:
  // Hands the dispatcher the sector count n, the overlap ov and the shift r, with the type "NIL".
  // The remaining numeric arguments are zero and the second name is empty.
  void sector(const std::string& s, int32_t n, int32_t ov, int32_t r) {
    std::string name = "Riesenbild sektorieren", t = "NIL", a = s, b;
    int32_t d = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, n, ov, r, d, r1, r2, a, b);
  }
  // Desectoring takes no sector count, so n goes in as 0. The tests pass -1 for ov and r.
  void desector(const std::string& s, int32_t ov, int32_t r) {
    std::string name = "Riesenbild desektorieren", t = "NIL", a = s, b;
    int32_t n = 0, d = 0;
    double r1 = 0, r2 = 0;
    Squeeze(name, t, n, ov, r, d, r1, r2, a, b);
  }
};

// Gives each pixel a value from which column, row and band can be read back. For example, col(11,
// 1, 1) = 11 + 1000 + 100000 = 101011.
float col(int x, int y, int b) { return static_cast<float>(x + 1000 * y + 100000 * b); }

// Each pair is the first and last source column of a sector's core. For X = 7 and n = 2, the
// boundary 7 / 2 = 3.5 rounds up to 4, so the cores are 1..4 and 5..7. For X = 3 and n = 5, sector
// 2 starts at round(0.6) + 1 = 2 and ends at round(1.2) = 1, which gives an empty core with b = a
// - 1.
TEST(SectorCores, NearestWithExactHalvesUp) {
  const struct { int X, n; std::vector<std::pair<int, int>> cores; } cases[] = {
      {7, 2, {{1, 4}, {5, 7}}},
      {10, 4, {{1, 3}, {4, 5}, {6, 8}, {9, 10}}},
      {1000, 3, {{1, 333}, {334, 667}, {668, 1000}}},
      {3, 5, {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}}};
  for (const auto& c : cases)
    for (int g = 1; g <= c.n; ++g) {
      int32_t a = 0, b = 0;
      SUBTilSectorCore(c.X, c.n, g, a, b);
      EXPECT_EQ(std::pair(a, b), c.cores[static_cast<size_t>(g - 1)]) << c.X << " " << c.n << " " << g;
    }
}

TEST_F(SectorTest, ShiftWrapHeadersAndBack) {
  const std::string s = makeFix("W.fix", 360, 4, 2, "SINGLE", col, -179.5, -45, 1, 1);
  // 360 columns in 3 sectors give cores of 120, plus 5 overlap columns on each side. The shift is
  // 360 * 10000000 / 360000000 = 10 columns.
  sector(s, 3, 5, 10000000);  // shift 10 columns
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild sektorieren: Fertig.");
  EXPECT_EQ(hf.text1.text(), "");
  EXPECT_TRUE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "LINE 4/4 SECTORED") != hf.text1.log.end());
  const Image s1 = readFix(file("W_$0001.fix"));
  // 120 core columns + 2 * 5 overlap columns = 130.
  ASSERT_EQ(s1.X(), 130);
  EXPECT_EQ(s1.at(6, 1), col(11, 1, 1));  // core 1 starts at source column 11
  // Sector 1's first overlap column lies 5 columns before its core start: 11 - 5 = 6.
  EXPECT_EQ(s1.at(1, 2, 2), col(6, 2, 2));
  const Image s3 = readFix(file("W_$0003.fix"));
  // Sector 3's core is source columns 241..360 moved by 10, so its last core column at 5 + 120 =
  // 125 is column 370, which wraps to 10.
  EXPECT_EQ(s3.at(125, 1), col(10, 1, 1));  // last core column wraps to source column 10
  EXPECT_EQ(s3.at(126, 1), col(11, 1, 1));  // the overlap wraps on
  // The sector headers keep the overlap and the shift. Desectoring below is given -1 for both and
  // still restores the source, and the joined image has both fields cleared.
  EXPECT_EQ(s1.h.AuxPar1.lo, 5);
  EXPECT_EQ(s1.h.AuxPar2.lo, 10000000);
  EXPECT_EQ(s1.h.GeoSWPX, -645000);  // centred on 0: -(130 - 1) / 2
  EXPECT_EQ(s1.h.GeoNEPX, 645000);
  EXPECT_EQ(s1.h.GeoSWPY, readFix(s).h.GeoSWPY);

  // The sector number in the name, 0003, marks the last sector of the set.
  desector(file("W_$0003.fix"), -1, -1);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(status(), "Riesenbild desektorieren: Fertig.");
  EXPECT_TRUE(std::find(hf.text1.log.begin(), hf.text1.log.end(), "LINE 2 DESECTORED ...") != hf.text1.log.end());
  const Image d = readFix(file("W_desec.fix"));
  const Image src = readFix(s);
  ASSERT_EQ(d.X(), 360);
  // The whole matrix equals the source value for value, so the shift and the overlaps are undone
  // exactly.
  EXPECT_TRUE(std::equal(d.m.data(), d.m.data() + d.m.size(), src.m.data()));
  EXPECT_EQ(d.h.AuxPar1.lo, 0);
  EXPECT_EQ(d.h.AuxPar2.lo, 0);
  // The west edge is back at -179.5 degrees, which the header stores in units of 1/10000 degree.
  EXPECT_EQ(d.h.GeoSWPX, -1795000);
}

// Refusals are checked first: a count outside 1..360 gives 71, an overlap above 1200 gives 13, and
// an overlap wider than the 20-column image gives 15. After that, out-of-range overlaps and shifts
// are clamped rather than refused.
TEST_F(SectorTest, ParameterBoxesAndClamps) {
  const std::string s = makeFix("p.fix", 20, 3, 1, "BYTE", [](int x, int, int) { return x; });
  for (int n : {0, 361}) {
    // Every box is answered in advance. The check at the end, that no answers are left pending,
    // proves each refusal showed its box.
    h->answerBox("Riesenbilder sektorieren: Parameterfehler", platform::kIdOK);
    int32_t ov = 0, r = 0;
    SUBTilSector(s, n, ov, r);
    EXPECT_EQ(FIXErrCode, 71);
    EXPECT_EQ(h->boxes().back().prompt, "Weniger als 1 oder mehr als 360 Sektoren.");
  }
  h->answerBox("Riesenbilder sektorieren: Parameterfehler", platform::kIdOK);
  int32_t ov = 1201, r = 0;
  SUBTilSector(s, 2, ov, r);
  EXPECT_EQ(FIXErrCode, 13);
  EXPECT_EQ(h->boxes().back().prompt,
            "Überlappungspixelanzahl (1201) größer als maximale Überlappungspuffergröße (1200)");
  h->answerBox("Fehler beim Sektorieren von Riesenbildern", platform::kIdOK);
  ov = 21;
  SUBTilSector(s, 2, ov, r);
  EXPECT_EQ(FIXErrCode, 15);
  EXPECT_EQ(h->boxes().back().prompt,
            "Bild zu schmal. Bild muss wenigstens so breit sein, wie es Überlappungspixel (21) gibt.");
  // A refused overlap writes no sector file.
  EXPECT_FALSE(std::filesystem::exists(file("p_$0001.fix")));
  ov = -4;
  r = 400000000;
  SUBTilSector(s, 1, ov, r);
  EXPECT_EQ(FIXErrCode, 0);
  // A negative overlap becomes 0, and a shift above 359999999 is cut down to 359999999.
  EXPECT_EQ(ov, 0);
  EXPECT_EQ(r, 359999999);
  ov = 20;  // ov = X is accepted
  r = -3;
  SUBTilSector(s, 2, ov, r);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(r, 0);
  // Two sectors of a 20-column image have cores of 10, and with overlap 20 on both sides each
  // sector is 10 + 2 * 20 = 50 wide.
  EXPECT_EQ(readFix(file("p_$0002.fix")).X(), 50);
  EXPECT_EQ(h->pendingBoxAnswers(), 0u);
}

// The name checks run in the order of the cases: an underscore, a sector number of at least 1, a
// sector number of at most 360, then the dollar sign. Each failure gives 72.
TEST_F(SectorTest, DesectorNameChecksInOrder) {
  const struct { const char* name; const char* text; } cases[] = {
      {"W.fix", "Riesenbild desektorieren Kein »_« im Kacheldateinamen gefunden"},
      {"W_$0000.fix", "Riesenbild desektorieren: Letzter Sektor laut Dateinamen-Suffix  »_$ssss« zu klein (<1): 0000"},
      {"W_$0361.fix",
       "Riesenbild desektorieren: Letzter Sektor laut Dateinamen-Suffix  »_$ssss« zu groß (>360): 0361"},
      {"W_#0003.fix",
       "Riesenbild desektorieren: Parameterfehler. Dollarzeichen im Dateinamen-Suffix »_$ssss« (ssss=Sektor) fehlt."}};
  for (const auto& c : cases) {
    desector(file(c.name), -1, -1);
    EXPECT_EQ(FIXErrCode, 72) << c.name;
    EXPECT_TRUE(said(c.text)) << c.name;
  }
  // A well-formed name whose sector files do not exist fails at mounting, with 86.
  desector(file("W_$0002.fix"), -1, -1);  // no sector files
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_TRUE(said("Riesenbild desektorieren: Fehler beim Mounten der Quelldateien"));
}

TEST_F(SectorTest, SetsThatDoNotFitAreRefused) {
  // A sector of another height than the last one.
  makeFix("M_$0001.fix", 30, 4, 1, "BYTE", [](int, int, int) { return 1; });
  makeFix("M_$0002.fix", 30, 5, 1, "BYTE", [](int, int, int) { return 2; });
  // Sector 2 is 5 rows high and sector 1 is 4 rows high, so the set is refused with 72 and no
  // joined file is written.
  desector(file("M_$0002.fix"), 0, 0);
  EXPECT_EQ(FIXErrCode, 72);
  EXPECT_FALSE(std::filesystem::exists(file("M_desec.fix")));
  // More sectors than columns with ov 0: the empty sector cannot be made (41).
  const std::string s = makeFix("E.fix", 3, 2, 1, "BYTE", [](int x, int, int) { return x; });
  // In the test generation the library's own error code stays, here 41.
  GLBTestGeneration = -1;
  int32_t ov = 0, r = 0;
  // Three columns in five sectors leave sector 2 an empty core (see the case 3, 5 in SectorCores).
  // With overlap 0 its file would be 0 columns wide.
  SUBTilSector(s, 5, ov, r);
  EXPECT_EQ(FIXErrCode, 41);
  EXPECT_TRUE(said("Riesenbild sektorieren: Fehler beim Initialisieren von Sektorendatei " + file("E_$0002.fix")));
}

// 360 sectors keep 361 files open at once; numpy.roll plus cyclic slices judge them.
TEST_F(SectorTest, ThreeHundredSixtySectorsMatchNumpyRoll) {
  QUOREL_NEED_JUDGES(.python = {"osgeo.gdal", "numpy"});
  // 725 columns at 0.5 degree starting at -180 degrees.
  makeFix("G.fix", 725, 6, 1, "SINGLE", col, -180, -45, 0.5, 0.5);
  sector(file("G.fix"), 360, 3, 123456789);
  ASSERT_EQ(FIXErrCode, 0);
  // The shift is round(725 * 123456789 / 360000000) = round(248.63) = 249 columns. The 1e-8 makes
  // exact halves round up as the library does, since numpy rounds halves to even; with 725 and 360
  // such halves do occur. The modulo wraps the overlap columns around the world edge.
  const std::string py =
      "S = load(d + '/G.fix', 725, 6)[0]\n"
      "X, n, ov = 725, 360, 3\n"
      "s = int(np.round(X * 123456789 / 360000000))\n"
      "R = np.roll(S, -s, axis=1)\n"
      "for g in range(1, n + 1):\n"
      "  a = int(np.round(X / n * (g - 1) + 1e-8)) + 1; b = int(np.round(X / n * g + 1e-8))\n"
      "  idx = [(c - 1) % X for c in range(a - ov, b + ov + 1)]\n"
      "  T = load(d + '/G_$%04d.fix' % g, b - a + 1 + 2 * ov, 6)[0]\n"
      "  check('sector %d' % g, np.array_equal(T, R[:, idx]))\n";
  writeFile("s.py", giantNumpyPrelude() + py + giantNumpyEnd());
  // The prelude prints the names of the failed checks; an empty list is expected.
  EXPECT_EQ(run({"python3", file("s.py"), dir.string()}), "bad []\n");
  // All 360 sector files and the joined target must be handled together.
  desector(file("G_$0360.fix"), -1, -1);
  ASSERT_EQ(FIXErrCode, 0);
  const Image d = readFix(file("G_desec.fix"));
  const Image src = readFix(file("G.fix"));
  EXPECT_TRUE(std::equal(d.m.data(), d.m.data() + d.m.size(), src.m.data()));
}

}  // namespace
