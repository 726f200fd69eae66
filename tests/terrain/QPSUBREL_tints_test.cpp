// Hypsometric tints: colour scales, stepped and gradual tints, refusals and
// bad scale files.
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/QMSQUEEZ.h"
#include "terrain/QPSUBREL.h"
#include "terrain/TerrainCommands.h"
#include "tests/terrain/terrain_test_util.h"

namespace {

// Fixture for the tint tests: it builds a one-row height model in store 4, writes colour-scale
// files and runs the tint commands directly or through the dispatcher.
class TintsTest : public terraintest::TerrainTest {
 protected:
  // The base SetUp calls resetState, which unbinds every command, so the terrain commands must be
  // bound after it or Squeeze would find no procedure for their names.
  void SetUp() override {
    TerrainTest::SetUp();
    terrainBindCommands();
  }
  // Writes `text` to tints_<name>.csc in binary mode, so the newlines reach the file unchanged,
  // and returns the path. The temporary stream is closed at the end of the statement, so the file
  // is complete before the path is used. Reusing a name overwrites the earlier file.
  static std::string scale(const std::string& name, const std::string& text) {
    const std::string path = "tints_" + name + ".csc";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Store 4: a model of one row of heights (margins repeat the ends); store 0
  // the same (as after the dispatcher's undo copy).
  static void heights(const std::vector<float>& hs, int bands = 1) {
    // X is the number of heights and becomes the image width; the image is two rows high.
    const auto X = static_cast<int32_t>(hs.size());
    makeStore(4, X, 2, bands, [&](int64_t x, int64_t, int64_t b) {
      // Margin columns are clamped onto the ends of the row: with X = 3, x = -15 reads hs[0] and x
      // = 19 reads hs[2].
      const float h = hs[static_cast<size_t>(std::clamp<int64_t>(x, 1, X) - 1)];
      return b == 1 ? h : 1000.0f + h;  // other bands must not decide
    });
    // Store 0 starts as all 7, so a run that leaves the accumulator untouched can be recognised
    // with allEqual.
    makeStore(0, X, 2, bands, [](int64_t, int64_t, int64_t) { return 7.0f; });
  }
  // Reads band b of row 1 of store 0 from x = 1 to xhi - 16, which is X, because the margin is 16
  // pixels wide.
  static std::vector<float> row(int64_t b) {
    std::vector<float> r;
    for (int64_t x = 1; x <= RMMat[0].xhi() - 16; ++x) r.push_back(RMMat[0].at(x, 1, b));
    return r;
  }
  // Runs a command by its menu name with the type "UNI" and the scale path as the first string;
  // the integers and reals are all 0.
  void squeeze(const std::string& name, const std::string& path) {
    std::string n = name, t = "UNI", s1 = path, s2;
    int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double r1 = 0, r2 = 0;
    Squeeze(n, t, i1, i2, i3, i4, r1, r2, s1, s2);
  }
};

// A scale file as read here: a line with the colour model, then the row and column counts, then
// rows of a limit followed by the channel values.
const char* kMono = "MONO\n3 2\n0 10\n100 20\n200 30\n";
// Six rows of five columns: a limit followed by four CMYK values.
const char* kHelpCmyk =
    "CMYK\n6 5 0 0\n-200           50 0 0 0\n-100           40 0 0 0\n-50            30 0 0 0\n"
    "-25            20 0 0 0\n0              10 0 0 0\n1E6            0 0 0 0\n";

// Stepped: -5 gives 10, because limit 0 is the first limit above it, and 200 gives 0, because no
// limit lies above it. Gradual: 50 lies in (0, 100] and gives 10 + 0.5 * (20 - 10) = 15, while 0
// itself gives 0.
TEST_F(TintsTest, StepsAndIntervalsOfTheScale) {
  struct Case {
    const char* text;
    bool gradual;
    std::vector<float> h;
    std::vector<float> band1;
  } cases[] = {
      {kMono, false, {-5, 0, 150, 200, 1e9f}, {10, 20, 30, 0, 0}},
      {kMono, true, {0, 50, 100, 200, 201, -1e9f}, {0, 15, 20, 30, 0, 0}},
      {kHelpCmyk, false, {-300, -200, -10, 0, 1e6f, 2e6f}, {50, 40, 10, 0, 0, 0}},
      {kHelpCmyk, true, {-300, -200, -150, -100, 0, 500000, 1e6f, 2e6f}, {0, 0, 45, 40, 10, 5, 0, 0}},
      // Rows out of order: the first row in file order whose limit exceeds h.
      {"MONO\n3 2\n100 1\n50 2\n200 3\n", false, {10, 60, 150, 300}, {1, 1, 3, 0}},
      // One row: nothing lies between two limits.
      {"MONO\n1 2\n100 9\n", true, {-1, 50, 100, 150}, {0, 0, 0, 0}},
      // Six columns of CMYK: the sixth is ignored.
      {"CMYK\n2 6\n10 1 2 3 4 99\n20 5 6 7 8 99\n", false, {5, 15}, {1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.gradual ? " gradual" : " stepped"));
    // Two bands: band 2 holds 1000 + h, so a result taken from band 2 would show in band 1.
    heights(c.h, 2);
    const std::string path = scale("case", c.text);
    if (c.gradual)
      SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    else
      SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    // ASSERT stops the loop at the first failing case, so later cases never run on a faulted
    // state.
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(row(1), c.band1);
  }
}

// As the cases show, case is ignored, words after the model name are ignored, and unknown names,
// including the empty name and "MON", fall back to RGB with 3 bands.
TEST_F(TintsTest, CommentNamesTheModelAndTheTargetItsBands) {
  struct Case {
    const char* comment;
    const char* model;
    int bands;
  } cases[] = {{"CMYK Tiefen", "CMYK", 4}, {"rgb", "RGB", 3}, {"Mono", "MONO", 1}, {"xy", "XY", 2},
               {"HSV", "RGB", 3},          {"", "RGB", 3},    {"MON", "RGB", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    heights({-1, 5, 50});
    // The source is SINGLE, but the target must still come out BYTE.
    RMHeader[4].ImgDTyp = "SINGLE";
    SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0,
                     scale("model", std::string(c.comment) + "\n2 5\n0 1 2 3 4\n10 5 6 7 8\n"));
    ASSERT_EQ(FIXErrCode, 0);
    const FIXHeader& H = RMHeader[0];
    EXPECT_EQ(H.RadMode.trimmed(), c.model);
    EXPECT_EQ(H.ImgNofB.lo, c.bands);
    EXPECT_EQ(H.ImgDTyp.trimmed(), "BYTE");
    EXPECT_EQ(black(0), 255.0);
    EXPECT_EQ(white(0), 0.0);
    EXPECT_EQ(RMOccupied[0], -1);
    EXPECT_EQ(RMMat[0].nb(), c.bands);
    EXPECT_EQ(RMMat[0].xlo(), -15);
    EXPECT_EQ(RMMat[0].yhi(), 2 + 16);
    // Channel j from column j + 1, margins included.
    for (int j = 1; j <= c.bands; ++j) {
      EXPECT_EQ(RMMat[0].at(-15, -15, j), static_cast<float>(j)) << j;
      EXPECT_EQ(RMMat[0].at(2, 1, j), static_cast<float>(4 + j)) << j;
    }
  }
}

// The fast searches of long scales find the row the plain search in file
// order finds.
TEST_F(TintsTest, LongScalesFindTheRowOfThePlainSearch) {
  // The fixed seed makes the limits and heights the same on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-100, 100);
  for (bool sorted : {true, false}) {
    const int n = 40;
    std::vector<float> lim(n);
    // Limits are rounded to whole numbers, so duplicate limits are likely to occur.
    for (auto& l : lim) l = std::round(u(rng));
    if (sorted) std::sort(lim.begin(), lim.end());
    std::string text = "MONO\n" + std::to_string(n) + " 2\n";
    for (int k = 0; k < n; ++k) text += std::to_string(lim[k]) + " " + std::to_string(k + 1) + "\n";
    const std::string path = scale("long", text);
    std::vector<float> hs;
    // Every third height equals a limit exactly, which tests the strict bound of the stepped
    // search and the closed upper bound of the gradual one. The other heights reach as far as
    // ±400, well outside the limits.
    for (int i = 0; i < 300; ++i) hs.push_back(i % 3 == 0 ? lim[i % n] : std::round(u(rng) * 4) / 4);
    heights(hs);
    SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    ASSERT_EQ(FIXErrCode, 0);
    const std::vector<float> stepped = row(1);
    // The height model is rebuilt so that the gradual run starts from the same stores as the
    // stepped run.
    heights(hs);
    SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    ASSERT_EQ(FIXErrCode, 0);
    const std::vector<float> gradual = row(1);
    for (size_t i = 0; i < hs.size(); ++i) {
      const float h = hs[i];
      float s = 0, g = 0;
      // Reference stepped search: the value of the first row in file order whose limit exceeds h,
      // and 0 if there is none. Row k holds the value k + 1.
      for (int k = 0; k < n; ++k)
        if (lim[k] > h) {
          s = static_cast<float>(k + 1);
          break;
        }
      // Reference gradual search: the first adjacent pair in file order with lim[k] < h <=
      // lim[k+1]. In an unsorted scale, a pair whose limits fall is never matched.
      for (int k = 0; k + 1 < n; ++k)
        if (lim[k] < h && h <= lim[k + 1]) {
          // The factor 1.0 is the step between the values k + 1 and k + 2; the comparison below
          // demands the exact float.
          g = static_cast<float>((k + 1) + (double(h) - lim[k]) * 1.0 / (double(lim[k + 1]) - lim[k]));
          break;
        }
      EXPECT_EQ(stepped[i], s) << "sorted " << sorted << " h " << h;
      EXPECT_EQ(gradual[i], g) << "sorted " << sorted << " h " << h;
    }
  }
}

TEST_F(TintsTest, TooFewColumnsOrUnreadableScalesAreRefusedWithABox) {
  struct Case {
    const char* name;
    // "-" stands for a file that exists but is empty.
    std::string text;  // empty: no file at all
    const char* prompt;
  } cases[] = {
      {"xy", "XY\n2 2\n0 1\n10 2\n",
       "Für das Farbmodell XY werden 2 Farbkanäle benötigt, die Farbskalendatei enthält aber nur 1.\r\n\r\n"
       "Höhenschichtenerzeugung ist nicht möglich."},
      {"rgb3", "RGB\n1 3\n0 1 2\n",
       "Für das Farbmodell RGB werden 3 Farbkanäle benötigt, die Farbskalendatei enthält aber nur 2.\r\n\r\n"
       "Höhenschichtenerzeugung ist nicht möglich."},
      {"missing", "",
       "Für das Farbmodell RGB werden 3 Farbkanäle benötigt, die Farbskalendatei enthält aber nur 0.\r\n\r\n"
       "Höhenschichtenerzeugung ist nicht möglich."},
      {"empty", "-", "Für das Farbmodell RGB werden 3"},
      {"onenumber", "MONO\n5\n1 2 3\n", "Für das Farbmodell MONO werden 1 Farbkanäle benötigt, die Farbskalendatei "
                                        "enthält aber nur 0."},
      {"absurd", "CMYK\n2000000000 2000000000\n1 2 3\n", "Für das Farbmodell CMYK werden 4 Farbkanäle benötigt, "
                                                         "die Farbskalendatei enthält aber nur 0."},
      {"negative", "MONO\n-3 2\n1 2\n", "enthält aber nur 0."},
  };
  // Each case is refused in the same way by the stepped and the gradual command.
  for (const auto& c : cases) {
    for (const char* command : {"Höhenschichten", "Höhenschichten (verlaufend)"}) {
      SCOPED_TRACE(std::string(c.name) + " " + command);
      heights({1, 2, 3});
      std::string path = "tints_does_not_exist.csc";
      if (!c.text.empty()) path = scale(c.name, c.text == "-" ? "" : c.text);
      h->clearRecords();
      // The expected error box is answered with OK in advance, so the headless run does not wait
      // for input.
      h->answerBox("Fehler bei Höhenschichtenerzeugung", platform::kIdOK);
      // Cleared so that the check below shows whether the refused command set the flag.
      GLBPixelsChanged = 0;
      squeeze(command, path);
      EXPECT_EQ(FIXErrCode, 97);
      ASSERT_EQ(h->boxes().size(), 1u);
      EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
      EXPECT_NE(h->boxes()[0].prompt.find(c.prompt), std::string::npos) << h->boxes()[0].prompt;
      // The accumulator as it was, and not marked changed.
      EXPECT_EQ(RMMat[0].nb(), 1);
      EXPECT_TRUE(allEqual(0, 1, 0, 7.0f));
      EXPECT_EQ(GLBPixelsChanged, 0);
    }
  }
}

TEST_F(TintsTest, AScaleAnnouncingMoreNumbersThanItHoldsReadsZeros) {
  heights({-5, 5, 15});
  // Four rows are announced but only two are given.
  SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, scale("short", "MONO\n4 2\n0 10\n10 20\n"));
  ASSERT_EQ(FIXErrCode, 0);
  // Rows 3 and 4 are (0, 0): 15 lies above every limit.
  EXPECT_EQ(row(1), (std::vector<float>{10, 20, 0}));
  // A long tail of zero rows: the searches stay short and find the same rows.
  heights({-5, 5, 15});
  // Three of 100000 rows are given. 5 lies in (0, 10] and gives 10 + 0.5 * 10 = 15; 15 lies in
  // (10, 20] and gives 20 + 0.5 * 20 = 30.
  SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, scale("tail", "MONO\n100000 2\n0 10\n10 20\n20 40\n"));
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(1), (std::vector<float>{0, 15, 30}));
  // The first zero row after the numbers closes the last interval.
  const std::string closing = scale("closing", "MONO\n1000000 2\n-100 10\n");
  // Gradual: -50 lies in (-100, 0] and gives 10 + 0.5 * (0 - 10) = 5, and 0 lies on the zero row's
  // limit and gives 0. Stepped: -150 gives 10, and -50 meets the zero row, whose limit 0 exceeds
  // it, giving 0.
  heights({-150, -50, 0, 5});
  SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, closing);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(1), (std::vector<float>{0, 5, 0, 0}));
  heights({-150, -50, 0, 5});
  SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, closing);
  ASSERT_EQ(FIXErrCode, 0);
  EXPECT_EQ(row(1), (std::vector<float>{10, 0, 0, 0}));
}

TEST_F(TintsTest, NumbersBeyondSingleAndNaNHeights) {
  // The first scale has a limit beyond the float range, the second a channel value beyond it.
  for (const char* text : {"MONO\n2 2\n0 1\n1E39 2\n", "MONO\n2 2\n0 1E40\n10 2\n"}) {
    SCOPED_TRACE(text);
    heights({1, 2});
    SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, scale("big", text));
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_TRUE(allEqual(0, 1, 0, 7.0f));  // untouched
  }
  // Cleared because the loop above leaves code 86 behind.
  FIXErrCode = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (bool gradual : {false, true}) {
    // NaN heights give 0 in both modes. 50 gives 20 stepped (limit 100) and 15 gradual.
    heights({nan, 50, nan});
    const std::string path = scale("mono", kMono);
    if (gradual)
      SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    else
      SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(row(1), (std::vector<float>{0, gradual ? 15.0f : 20.0f, 0}));
  }
}

// Scales put together from awkward pieces: every one ends in a result, the
// overflow fault or the refusal, never in a crash.
TEST_F(TintsTest, ScalesOfAwkwardPiecesEndCleanly) {
  const char* comments[] = {"MONO", "xy", "CMYK", "rgb", "", "\xff\xfe", "MONOCMYK"};
  const char* sizes[] = {"3 2", "2 5", "1", "", "0 0", "-1 4", "2147483647 2", "3 2147483647", "1e300 2",
                         "nan 3", "4 3 1 2", "2.7 2.2", "99999 99999"};
  const char* numbers[] = {"0", "-1", "1e38", "-3.5e38", "1e39", "nan", "inf", "x", "255", "1,5", "1e-45",
                           "\t", "\r\n", "12345678901234567890"};
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    std::string text = std::string(comments[rng() % std::size(comments)]) + "\n" + sizes[rng() % std::size(sizes)] +
                       "\n";
    const int count = static_cast<int>(rng() % 16);
    for (int k = 0; k < count; ++k) text += std::string(numbers[rng() % std::size(numbers)]) + (rng() % 3 ? " " : "\n");
    // One text in four is cut at a random length, which may split a number or a line.
    if (rng() % 4 == 0) text.resize(rng() % (text.size() + 1));
    SCOPED_TRACE(text);
    heights({-1e30f, -5, 0, 7, 1e30f, std::numeric_limits<float>::quiet_NaN()});
    h->clearRecords();
    h->answerBox("Fehler bei Höhenschichtenerzeugung", platform::kIdOK);
    const std::string path = scale("awkward", text);
    if (i % 2)
      SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    else
      SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    EXPECT_TRUE(FIXErrCode == 0 || FIXErrCode == 86 || FIXErrCode == 97) << int(FIXErrCode);
    EXPECT_EQ(h->boxes().size(), FIXErrCode == 97 ? 1u : 0u);
    // A successful run must leave every pixel of every band finite, margins included, even for the
    // extreme and NaN heights.
    if (FIXErrCode == 0) {
      for (int64_t b = 1; b <= RMMat[0].nb(); ++b)
        EXPECT_TRUE(allInside(0, b, 0, [](int64_t, int64_t, float v) { return std::isfinite(v); }));
    }
    // Cleared so that the next text is judged on its own.
    FIXErrCode = 0;
    h->clearRecords();
  }
}

TEST_F(TintsTest, CommandsThroughTheDispatcherWithTheirTexts) {
  struct Case {
    const char* command;
    const char* done;
  } cases[] = {{"Höhenschichten", "Druckfarb-Grauwerte eingestellt. Höhenschichten: Fertig."},
               {"Höhenschichten (verlaufend)",
                "Druckfarb-Grauwerte eingestellt. Höhenschichten (verlaufend): Fertig."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The model goes into store 0 because the dispatcher makes the copy in store 4 from which the
    // command reads.
    makeTerrain(0, 30, 30, [](int64_t x, int64_t y) { return static_cast<float>(x + y); });
    squeeze(c.command, scale("mono", kMono));
    ASSERT_EQ(FIXErrCode, 0);
    EXPECT_EQ(RMHeader[0].RadMode.trimmed(), "MONO");
    EXPECT_TRUE(statusLogContains(c.done)) << hf.text2.text();
    EXPECT_EQ(HPErrSubtext, std::string(c.command) + ": Fehler");
    EXPECT_TRUE(statusLogContains(std::string(c.command) + ": Adresse 40"));
  }
}

TEST_F(TintsTest, AnAbortEndsWithItsTextAndWithoutTheNorm) {
  for (const char* task : {"Höhenschichten", "Höhenschichten (verlaufend)"}) {
    SCOPED_TRACE(task);
    // A 30 x 60 model, so the abort at row 20 leaves later rows unwritten.
    makeTerrain(4, 30, 60, [](int64_t x, int64_t y) { return static_cast<float>(x + y); });
    RMHeader[4].RadBLev = 0;
    RMHeader[4].RadWLev = 2550000;
    h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at row 20
    const std::string path = scale("mono", kMono);
    if (std::string(task) == "Höhenschichten")
      SUBRelHypsoTints(RMMat[4], 4, RMMat[0], 0, path);
    else
      SUBRelHypsoTintsGradual(RMMat[4], 4, RMMat[0], 0, path);
    // Code 90 marks the aborted run.
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(hf.text2.text(), std::string(task) + ": Funktion abgebrochen");
    EXPECT_EQ(white(0), 255.0);  // the source's levels: no norm set
    EXPECT_EQ(RMMat[0].at(1, 21, 1), 0.0f);  // rows after the abort stay 0
    EXPECT_NE(RMMat[0].at(1, 20, 1), 0.0f);
    // No resetState runs between the two commands, so the code and the abort flag are cleared here
    // by hand.
    FIXErrCode = 0;
    GLBAbortSeen = 0;
  }
}

}  // namespace
