// The Filter menu: the items in the tree, the commands and kernels they send,
// the gap-sensitive Gauß, the free filter from kernel files, and end to end
// through the landed FIR filters.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "HF_menus_expect.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "matlib/MATLIB.h"
#include "matlib/commands/MatlibCommands.h"
#include "matlib/commands/QPSUBMAT.h"
#include "raster/RasterCommands.h"

namespace fs = std::filesystem;

namespace {

// Transcribed from the menu's description: level, control, Index, caption;
// separators between the groups of one handler.
const std::vector<std::string> kFilterTree = {
    "1 mnuMittel3m3 -1 \"Mittelwert &3*3\"",
    "1 mnuMittel5m5 -1 \"Mittelwert &5*5\"",
    "1 mnuMittel9m9 -1 \"Mittelwert &9*9\"",
    "1 mnuMittel17m17 -1 \"Mittelwert &17*17\"",
    "1 mnuMittel33m33 -1 \"Mittelwert 33*33\"",
    "1 mnuTrennlinie 21 \"-\"",
    "1 mnuGauss 1 \"Gauß &1½*1½\"",
    "1 mnuGauss 3 \"Gauß &3*3\"",
    "1 mnuGauss 5 \"Gauß &5*5\"",
    "1 mnuGauss 9 \"Gauß &9*9\"",
    "1 mnuGauss 17 \"Gauß &17*17\"",
    "1 mnuGauss 33 \"Gauß 33*33\"",
    "1 mnuTrennlinie 22 \"-\"",
    "1 mnuGaussLueckensensitiv 3 \"Gauß (lückensensitiv) 3*3\"",
    "1 mnuGaussLueckensensitiv 5 \"Gauß (lückensensitiv) 5*5\"",
    "1 mnuGaussLueckensensitiv 9 \"Gauß (lückensensitiv) 9*9\"",
    "1 mnuGaussLueckensensitiv 17 \"Gauß (lückensensitiv) 17*17\"",
    "1 mnuGaussLueckensensitiv 33 \"Gauß (lückensensitiv) 33*33\"",
    "1 mnuTrennlinie 23 \"-\"",
    "1 mnuSchwarzbach 5 \"Schwarzbach/Meier &5*5\"",
    "1 mnuSchwarzbach 9 \"Schwarzbach/Meier &9*9\"",
    "1 mnuSchwarzbach 17 \"Schwarzbach/Meier &17*17\"",
    "1 mnuSchwarzbach 33 \"Schwarzbach/Meier &33*33\"",
    "1 mnuTrennlinie 24 \"-\"",
    "1 mnuLaplace3m3 -1 \"Laplace &3*3\"",
    "1 mnuLaplace5m5 -1 \"Laplace &5*5\"",
    "1 mnuTrennlinie 25 \"-\"",
    "1 mnuFreieFilter -1 \"&Freie FIR-Filter\"",
    "1 mnuTrennlinie 26 \"-\"",
    "1 mnuMedianFilter 1 \"&Median 3*3\"",
    "1 mnuMedianFilter 2 \"M&edian 5*5\"",
    "1 mnuMedianFilter 3 \"Me&dian 9*9\"",
    "1 mnuMedianFilter 11 \"Median 3*3, rund \"",
    "1 mnuMedianFilter 12 \"Median 5*5, rund\"",
    "1 mnuMedianFilter 13 \"Median 9*9, rund\"",
    "1 mnuTrennlinie 27 \"-\"",
    "1 mnuRangordnungsfilter 10 \"Minimum 2*2\"",
    "1 mnuRangordnungsfilter 11 \"Minimum 3*3\"",
    "1 mnuRangordnungsfilter 12 \"Minimum 4*4\"",
    "1 mnuRangordnungsfilter 13 \"Minimum 5*5\"",
    "1 mnuRangordnungsfilter 14 \"Minimum 6*6\"",
    "1 mnuRangordnungsfilter 15 \"Minimum 7*7\"",
    "1 mnuRangordnungsfilter 16 \"Minimum 9*9\"",
    "1 mnuRangordnungsfilter 17 \"Minimum 17*17\"",
    "1 mnuRangordnungsfilter 18 \"Minimum 33*33\"",
    "1 mnuRangordnungsfilter 20 \"Minimum 2*2, rund\"",
    "1 mnuRangordnungsfilter 21 \"Minimum 3*3, rund\"",
    "1 mnuRangordnungsfilter 22 \"Minimum 4*4, rund\"",
    "1 mnuRangordnungsfilter 23 \"Minimum 5*5, rund\"",
    "1 mnuRangordnungsfilter 24 \"Minimum 6*6, rund\"",
    "1 mnuRangordnungsfilter 25 \"Minimum 7*7, rund\"",
    "1 mnuRangordnungsfilter 26 \"Minimum 9*9, rund\"",
    "1 mnuRangordnungsfilter 27 \"Minimum 17*17, rund\"",
    "1 mnuRangordnungsfilter 28 \"Minimum 33*33, rund\"",
    "1 mnuTrennlinie 28 \"-\"",
    "1 mnuRangordnungsfilter2 30 \"Maximum 2*2\"",
    "1 mnuRangordnungsfilter2 31 \"Maximum 3*3\"",
    "1 mnuRangordnungsfilter2 32 \"Maximum 4*4\"",
    "1 mnuRangordnungsfilter2 33 \"Maximum 5*5\"",
    "1 mnuRangordnungsfilter2 34 \"Maximum 6*6\"",
    "1 mnuRangordnungsfilter2 35 \"Maximum 7*7\"",
    "1 mnuRangordnungsfilter2 36 \"Maximum 9*9\"",
    "1 mnuRangordnungsfilter2 37 \"Maximum 17*17\"",
    "1 mnuRangordnungsfilter2 38 \"Maximum 33*33\"",
    "1 mnuRangordnungsfilter2 40 \"Maximum 2*2, rund\"",
    "1 mnuRangordnungsfilter2 41 \"Maximum 3*3, rund\"",
    "1 mnuRangordnungsfilter2 42 \"Maximum 4*4, rund\"",
    "1 mnuRangordnungsfilter2 43 \"Maximum 5*5, rund\"",
    "1 mnuRangordnungsfilter2 44 \"Maximum 6*6, rund\"",
    "1 mnuRangordnungsfilter2 45 \"Maximum 7*7, rund\"",
    "1 mnuRangordnungsfilter2 46 \"Maximum 9*9, rund\"",
    "1 mnuRangordnungsfilter2 47 \"Maximum 17*17, rund\"",
    "1 mnuRangordnungsfilter2 48 \"Maximum 33*33, rund\"",
    "1 mnuTrennlinie 29 \"-\"",
    "1 mnuSegmentierungsfilter 10 \"Fadenerosion\"",
    "1 mnuSegmentierungsfilter 20 \"Fadenfilter\"",
    "1 mnuSegmentierungsfilter 110 \"Nachbarpunktzähler, 8er-Umgebung \"",
    "1 mnuSegmentierungsfilter 120 \"Nachbarpunktzähler, 4er-Umgebung\"",
    "1 mnuTrennlinie 30 \"-\"",
    "1 mnuAntialiasing 10 \"Staubfilter\"",
    "1 mnuAntialiasing 20 \"Antialiasingfilter I\"",
    "1 mnuAntialiasing 30 \"Antialiasingfilter II\"",
    "1 mnuTrennlinie 31 \"-\"",
    "1 mnuLineargradientNWSO -1 \"&Lineargradient NW-SO\"",
    "1 mnuLineargradientNS -1 \"Lineargradient &N-S\"",
    "1 mnuLineargradientSWNO -1 \"Lineargradient SW&-NO\"",
    "1 mnuLineargradientWO -1 \"Lineargradient &W-O\"",
    "1 mnuTrennlinie 32 \"-\"",
    "1 mnuGradient 1 \"P&unktweiser Gradient\"",
    "1 mnuGradient 2 \"&Prewittgradient\"",
    "1 mnuGradient 3 \"&Sobelgradient\"",
    "1 mnuGradient 11 \"Partielles X-Differential\"",
    "1 mnuGradient 12 \"Partielles Y-Differential\"",
};

// Pre-filled into every kernel element, so any element an item writes shows up as different from
// 99.
constexpr float kOld = 99;  // a kernel element no item should write

// An item, the command it must send and the kernel it must write, northern
// row first (empty: none; one row: the cascaded filter's row 1).
struct FilterCase {
  const char* control;
  int index;
  ExpectedCall call;
  // Written into GLBFilterMatrix southern row first, so the last row of this list lands in matrix
  // row 1.
  std::vector<std::vector<float>> kernel;
};

// Row 16 of Pascal's triangle. Its sum is 2^16, so the cascaded pair has the gain 2^-32.
std::vector<float> binomial17() {
  return {1, 16, 120, 560, 1820, 4368, 8008, 11440, 12870, 11440, 8008, 4368, 1820, 560, 120, 16, 1};
}
// The taps sum to 4096, so the cascaded pair's gain is 1/4096^2 = 1/16777216.
std::vector<float> schwarzbach17() {
  return {1, -8, 0, 104, -4, -648, -512, 1576, 3078, 1576, -512, -648, -4, 104, 0, -8, 1};
}
std::vector<std::vector<float>> onesKernel(int rows, int cols) {
  return std::vector<std::vector<float>>(rows, std::vector<float>(cols, 1.0f));
}

// Each gain is the reciprocal of the kernel's sum, so constant images stay constant. Examples:
// Gauß 1½ has corners 4×1, edges 4×2 and centre 20, which is 32. The Schwarzbach 5 rows sum to -8,
// 16, 48, 16, -8, which is 64. The 9-tap Schwarzbach row sums to 64, and cascaded that is 4096.
std::vector<FilterCase> filterCases() {
  // The four extra values must stay at kUntouched in every case.
  constexpr double U = kUntouched;
  const std::array<double, 4> x{U, U, U, U};
  // Cascaded items send the row length in i1 with i2 = 0. For them, a single-row kernel is written
  // to matrix row 1 only. The 33 sizes reuse the 17-tap row with i3 = 2. Rank, segmentation,
  // antialiasing and gradient items write no kernel and pass their mode in the string.
  std::vector<FilterCase> c = {
      {"mnuMittel3m3", -1, {"FIR-Filter", "UNI", {3, 3, 0, 0}, 1.0 / 9, 0, x}, onesKernel(3, 3)},
      {"mnuMittel5m5", -1, {"FIR-Filter", "UNI", {5, 5, 0, 0}, 1.0 / 25, 0, x}, onesKernel(5, 5)},
      {"mnuMittel9m9", -1, {"FIR-Filter, kaskadiert", "UNI", {9, 0, 1, 0}, 1.0 / 81, 0, x}, onesKernel(9, 9)},
      {"mnuMittel17m17", -1, {"FIR-Filter, kaskadiert", "UNI", {17, 0, 1, 0}, 1.0 / 289, 0, x}, onesKernel(1, 17)},
      {"mnuMittel33m33", -1, {"FIR-Filter, kaskadiert", "UNI", {33, 0, 1, 0}, 1.0 / 1089, 0, x}, onesKernel(1, 33)},
      {"mnuGauss", 1, {"FIR-Filter", "UNI", {3, 3, 0, 0}, 1.0 / 32, 0, x}, {{1, 2, 1}, {2, 20, 2}, {1, 2, 1}}},
      {"mnuGauss", 3, {"FIR-Filter", "UNI", {3, 3, 0, 0}, 1.0 / 16, 0, x}, {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}},
      {"mnuGauss", 5, {"FIR-Filter, kaskasiert", "UNI", {5, 0, 1, 0}, 1.0 / 256, 0, x}, {{1, 4, 6, 4, 1}}},
      {"mnuGauss",
       9,
       {"FIR-Filter, kaskadiert", "UNI", {9, 0, 1, 0}, 1.0 / 65536, 0, x},
       {{1, 8, 28, 56, 70, 56, 28, 8, 1}}},
      {"mnuGauss", 17, {"FIR-Filter, kaskadiert", "UNI", {17, 0, 1, 0}, 1.0 / 4294967296.0, 0, x}, {binomial17()}},
      {"mnuGauss", 33, {"FIR-Filter, kaskadiert", "UNI", {17, 0, 2, 0}, 1.0 / 4294967296.0, 0, x}, {binomial17()}},
      {"mnuSchwarzbach",
       5,
       {"FIR-Filter", "UNI", {5, 5, 0, 0}, 1.0 / 64, 0, x},
       {{1, -2, -6, -2, 1}, {-2, 4, 12, 4, -2}, {-6, 12, 36, 12, -6}, {-2, 4, 12, 4, -2}, {1, -2, -6, -2, 1}}},
      {"mnuSchwarzbach",
       9,
       {"FIR-Filter, kaskadiert", "UNI", {9, 0, 1, 0}, 1.0 / 4096, 0, x},
       {{1, -4, -8, 20, 46, 20, -8, -4, 1}}},
      {"mnuSchwarzbach", 17, {"FIR-Filter, kaskadiert", "UNI", {17, 0, 1, 0}, 1.0 / 16777216, 0, x}, {schwarzbach17()}},
      {"mnuSchwarzbach", 33, {"FIR-Filter, kaskadiert", "UNI", {17, 0, 2, 0}, 1.0 / 16777216, 0, x}, {schwarzbach17()}},
      {"mnuLaplace3m3", -1, {"FIR-Filter", "UNI", {3, 3, 0, 0}, 0.25, 127.5, x}, {{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}},
      {"mnuLaplace5m5",
       -1,
       {"FIR-Filter", "UNI", {5, 5, 0, 0}, 0.0625, 127.5, x},
       {{-1, -3, -4, -3, -1}, {-3, 0, 6, 0, -3}, {-4, 6, 20, 6, -4}, {-3, 0, 6, 0, -3}, {-1, -3, -4, -3, -1}}},
      {"mnuLineargradientNWSO",
       -1,
       {"FIR-Filter", "UNI", {3, 3, 0, 0}, 0.25, 127.5, x},
       {{-2, -1, 0}, {-1, 0, 1}, {0, 1, 2}}},
      {"mnuLineargradientNS",
       -1,
       {"FIR-Filter", "UNI", {3, 3, 0, 0}, 0.25, 127.5, x},
       {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}}},
      {"mnuLineargradientSWNO",
       -1,
       {"FIR-Filter", "UNI", {3, 3, 0, 0}, 0.25, 127.5, x},
       {{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}}},
      {"mnuLineargradientWO",
       -1,
       {"FIR-Filter", "UNI", {3, 3, 0, 0}, 0.25, 127.5, x},
       {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}},
      {"mnuMedianFilter", 1, {"Rangordnungsfilter", "UNI", {3, 0, 0, 0}, 0, 0, x, "Median"}, {}},
      {"mnuMedianFilter", 2, {"Rangordnungsfilter", "UNI", {5, 0, 0, 0}, 0, 0, x, "Median"}, {}},
      {"mnuMedianFilter", 3, {"Rangordnungsfilter", "UNI", {9, 0, 0, 0}, 0, 0, x, "Median"}, {}},
      {"mnuMedianFilter", 11, {"Rangordnungsfilter", "UNI", {3, 0, 0, 0}, 0, 0, x, "Median-Rounded"}, {}},
      {"mnuMedianFilter", 12, {"Rangordnungsfilter", "UNI", {5, 0, 0, 0}, 0, 0, x, "Median-Rounded"}, {}},
      {"mnuMedianFilter", 13, {"Rangordnungsfilter", "UNI", {9, 0, 0, 0}, 0, 0, x, "Median-Rounded"}, {}},
      {"mnuSegmentierungsfilter", 10, {"Fadenerosion", "UNI", {0, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuSegmentierungsfilter", 20, {"Fadenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuSegmentierungsfilter", 110, {"Nachbarnzähler", "UNI", {8, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuSegmentierungsfilter", 120, {"Nachbarnzähler", "UNI", {4, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuAntialiasing", 10, {"Staubfilter", "UNI", {0, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuAntialiasing", 20, {"AntialiasingI", "UNI", {0, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuAntialiasing", 30, {"AntialiasingII", "UNI", {0, 0, 0, 0}, 0, 0, x}, {}},
      {"mnuGradient", 1, {"Gradientenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x, "PUNKT"}, {}},
      {"mnuGradient", 2, {"Gradientenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x, "PREWITT"}, {}},
      {"mnuGradient", 3, {"Gradientenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x, "SOBEL"}, {}},
      {"mnuGradient", 11, {"Gradientenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x, "DX"}, {}},
      {"mnuGradient", 12, {"Gradientenfilter", "UNI", {0, 0, 0, 0}, 0, 0, x, "DY"}, {}},
  };
  // Minimum and maximum: sizes in Index order, plain then rounded.
  const int32_t sizes[9] = {2, 3, 4, 5, 6, 7, 9, 17, 33};
  // A run of nine Index values starting at first, all sent with the same rank string.
  struct Block {
    const char* control;
    int first;
    const char* rank;
  };
  // Index = first + k picks sizes[k]. For example, mnuRangordnungsfilter 26 is k = 6 of the block
  // from 20, which gives size 9 and "Minimum-Rounded".
  for (const Block& b :
       {Block{"mnuRangordnungsfilter", 10, "Minimum"}, Block{"mnuRangordnungsfilter", 20, "Minimum-Rounded"},
        Block{"mnuRangordnungsfilter2", 30, "Maximum"}, Block{"mnuRangordnungsfilter2", 40, "Maximum-Rounded"}})
    for (int k = 0; k < 9; ++k)
      c.push_back({b.control, b.first + k, {"Rangordnungsfilter", "UNI", {sizes[k], 0, 0, 0}, 0, 0, x, b.rank}, {}});
  return c;
}

}  // namespace

class FilterMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    RMOccupied[0] = -1;  // a UNI command needs an accumulator
    // Pre-fills every element with kOld, so tests can see which elements an item wrote.
    for (auto& row : GLBFilterMatrix) row.fill(kOld);
  }
  void TearDown() override {
    // Clears the accumulator and RMOccupied[4] that a test or an end-to-end filter may have set.
    RMOccupied[0] = RMOccupied[4] = 0;
    MenuTest::TearDown();
  }
};

TEST_F(FilterMenuTest, TreeAsDescribed) {
  // The menu below this id must match the transcribed tree line for line, separators included.
  EXPECT_EQ(treeBelow(501), kFilterTree);
  ASSERT_NE(item("mnuGaussLueckensensitiv", 33), nullptr);
  // The gap-sensitive 33 item exists but is disabled, while 17 is enabled.
  EXPECT_FALSE(item("mnuGaussLueckensensitiv", 33)->isEnabled());
  EXPECT_TRUE(item("mnuGaussLueckensensitiv", 17)->isEnabled());
}

TEST_F(FilterMenuTest, EveryItemSendsItsCommandAndWritesOnlyItsKernel) {
  for (const FilterCase& c : filterCases()) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.index));
    // The refill before each item keeps one item's kernel from counting as another's.
    for (auto& row : GLBFilterMatrix) row.fill(kOld);
    g_squeezes.clear();
    trigger(c.control, c.index);
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectCall(g_squeezes[0], c.call);
    // The written block, southern row as row 1; everything else untouched.
    const int h = static_cast<int>(c.kernel.size());
    for (int r = 1; r <= 33; ++r)
      for (int col = 1; col <= 33; ++col) {
        float want = kOld;
        // Matrix row r takes kernel row h - r. For a 3-row kernel, r = 1 takes kernel[2], the
        // southern row, and r = 3 takes kernel[0]. Columns beyond a row's length, and rows above
        // h, must still be kOld.
        if (r <= h && col <= static_cast<int>(c.kernel[h - r].size())) want = c.kernel[h - r][col - 1];
        ASSERT_EQ(GLBFilterMatrix[r][col], want) << "element " << r << "," << col;
      }
  }
}

TEST_F(FilterMenuTest, GapSensitiveGaussBuildsTheBinomialKernel) {
  for (int n : {3, 5, 9, 17}) {
    SCOPED_TRACE(n);
    g_squeezes.clear();
    trigger("mnuGaussLueckensensitiv", n);
    ASSERT_EQ(g_squeezes.size(), 1u);
    // The gain is 2^-(2n-2), the reciprocal of the 2-D binomial sum. For n = 3, 1 2 1 squared sums
    // to 16 = 2^4.
    expectCall(g_squeezes[0], {"FIR-Filter, lückensensitiv", "UNI", {n, n, 0, 0}, 1.0 / std::ldexp(1.0, 2 * n - 2)});
    int32_t size = n;
    MATMatrix want;
    // The expected kernel comes from the matrix library's own binomial builder. size is passed as
    // a named int32_t variable, not the loop's int.
    MatBinomialKernel(size, want);
    EXPECT_EQ(GLBGapFilterKernel, want);
    double sum = 0;
    for (size_t k = 0; k < GLBGapFilterKernel.size(); ++k) sum += GLBGapFilterKernel.data()[k];
    EXPECT_DOUBLE_EQ(sum * g_squeezes[0].r1, 1.0);  // the gain is the reciprocal of the kernel's sum
  }
  // The 33 item cannot be chosen; its handler still knows it.
  g_squeezes.clear();
  // Calling the handler directly reaches the disabled 33 item. Its gain is 2^-(2·33-2) = 2^-64.
  mnuGaussLueckensensitiv_Click(33);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_EQ(g_squeezes[0].i1, 33);
  EXPECT_DOUBLE_EQ(g_squeezes[0].r1, std::ldexp(1.0, -64));
}

TEST_F(FilterMenuTest, IndicesNoItemCarriesDoNothing) {
  for (int16_t i : {0, 2, 4, 7, 99}) mnuGauss_Click(i);
  for (int16_t i : {1, 2, 4, 34}) mnuGaussLueckensensitiv_Click(i);
  for (int16_t i : {3, 4, 10}) mnuSchwarzbach_Click(i);
  for (int16_t i : {0, 4, 10, 14}) mnuMedianFilter_Click(i);
  for (int16_t i : {9, 19, 29, 30}) mnuRangordnungsfilter_Click(i);
  for (int16_t i : {29, 39, 49, 18}) mnuRangordnungsfilter2_Click(i);
  for (int16_t i : {0, 30, 100}) mnuSegmentierungsfilter_Click(i);
  for (int16_t i : {0, 40}) mnuAntialiasing_Click(i);
  for (int16_t i : {0, 4, 10, 13}) mnuGradient_Click(i);
  EXPECT_TRUE(g_squeezes.empty());
  // Column 0 is skipped: the kernel elements are addressed from 1, as in the checks above.
  for (const auto& row : GLBFilterMatrix)
    for (size_t k = 1; k < row.size(); ++k) ASSERT_EQ(row[k], kOld);
}

// ---- the free filter, with the matrix commands' own "MatRead" ---------------------------------------------
class FreeFilterTest : public FilterMenuTest {
 protected:
  // Unlike the base fixture, this uses the real matrix-read command. It also makes a scratch
  // directory, and the process id in its name keeps parallel test processes apart.
  void SetUp() override {
    FilterMenuTest::SetUp();
    matlibBindCommands();  // the real "MatRead"; every other key stays recorded
    dir = fs::temp_directory_path() / ("quorel_freefilter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    FilterMenuTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // Written in binary mode, so the \r\n line ends reach the reader exactly as written.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir;
};

TEST_F(FreeFilterTest, FileMatrixActsAsConvolutionKernel) {
  // After a header line, the size line gives 1 row, 3 columns, gain 0.5 and offset 10, which are
  // passed on as i1 = 3, i2 = 1, r1 = 0.5 and r2 = 10.
  h->answerOpen(file("a.fir", "Drei Gewichte\r\n1 3 0.5 10\r\n1 2 3\r\n"));
  trigger("mnuFreieFilter");
  ASSERT_EQ(h->dialogs().size(), 1u);
  EXPECT_EQ(h->dialogs()[0].request.title, "Filter-Matrixdatei mit Impulsantwort");
  ASSERT_EQ(g_squeezes.size(), 1u);
  expectCall(g_squeezes[0], {"FIR-Filter", "UNI", {3, 1, 0, 0}, 0.5, 10});
  // The file row 1 2 3 lands reversed: matrix column 1 gets the file's last value.
  EXPECT_EQ(GLBFilterMatrix[1][1], 3.0f);  // west
  EXPECT_EQ(GLBFilterMatrix[1][2], 2.0f);
  EXPECT_EQ(GLBFilterMatrix[1][3], 1.0f);  // east
  EXPECT_EQ(GLBFilterMatrix[1][4], kOld);
  EXPECT_EQ(GLBFilterMatrix[2][1], kOld);

  // Three rows and one column: a vertical three-tap filter, the file's top row on top.
  g_squeezes.clear();
  h->answerOpen(file("b.fir", "senkrecht\r\n3 1 1 0\r\n7\r\n8\r\n9\r\n"));
  trigger("mnuFreieFilter");
  ASSERT_EQ(g_squeezes.size(), 1u);
  // A single column: i1 = 1, i2 = 3. The file's first value, 7, lands in matrix row 1 and its
  // last, 9, in row 3.
  expectCall(g_squeezes[0], {"FIR-Filter", "UNI", {1, 3, 0, 0}, 1, 0});
  EXPECT_EQ(GLBFilterMatrix[3][1], 9.0f);
  EXPECT_EQ(GLBFilterMatrix[1][1], 7.0f);
}

// Each refused file sends nothing and leaves the whole kernel at kOld. An oversized kernel writes
// a status line instead. A missing or malformed file leaves an error code in FIXErrCode.
TEST_F(FreeFilterTest, RefusedFilesFilterNothing) {
  struct Case {
    const char* what;
    std::string path;
    uint8_t code;
    std::string status;
  };
  // 34 rows of one value each, one row more than the 33 limit.
  std::string tall = "zu hoch\r\n34 1 1 0\r\n";
  for (int k = 0; k < 34; ++k) tall += "1\r\n";
  // A code of 0 means the error code is not checked. An empty status means the status text is not
  // checked.
  const std::vector<Case> cases = {
      {"34 x 1", file("tall.fir", tall), 0,
       "Freier Filter abgebrochen: Impulsantwortgröße darf 33*33 nicht überschreiten."},
      {"1 x 34", file("wide.fir", "zu breit\r\n1 34\r\n" + std::string(34 * 2, ' ')), 0,
       "Freier Filter abgebrochen: Impulsantwortgröße darf 33*33 nicht überschreiten."},
      {"missing", (dir / "fehlt.fir").string(), 24, ""},
      {"one number in the size line", file("half.fir", "halb\r\n3\r\n1 2 3\r\n"), 28, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& row : GLBFilterMatrix) row.fill(kOld);
    g_squeezes.clear();
    hfs.text2.log.clear();
    h->answerOpen(c.path);
    trigger("mnuFreieFilter");
    EXPECT_TRUE(g_squeezes.empty());
    if (c.code) { EXPECT_EQ(FIXErrCode, c.code); }
    if (!c.status.empty()) { EXPECT_EQ(hfs.text2.text(), c.status); }
    for (const auto& row : GLBFilterMatrix)
      for (size_t k = 1; k < row.size(); ++k) ASSERT_EQ(row[k], kOld);
  }
  // A cancelled dialog ends the item before anything is read.
  g_squeezes.clear();
  // Cancelling the file dialog also leaves error code 91, as the next check expects.
  h->cancelDialog();
  trigger("mnuFreieFilter");
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_EQ(FIXErrCode, 91);
}

// ---- end to end through the landed FIR filters ---------------------------------------------------------------
class FilterEndToEndTest : public FilterMenuTest {
 protected:
  // Binds the real raster and matrix commands, so a triggered item actually filters the
  // accumulator.
  void SetUp() override {
    FilterMenuTest::SetUp();
    rasterBindCommands();
    matlibBindCommands();
  }
  void TearDown() override {
    // Drops the hook and shrinks both matrices to 1 × 1, so no large image or hook outlives the
    // test.
    CMDOuterBorderHook = nullptr;
    RMMat[0].redimImage(1, 1, 1);
    RMMat[4].redimImage(1, 1, 1);
    FilterMenuTest::TearDown();
  }
  // The accumulator, margins included, as f(x, y).
  void image(const std::function<float(int64_t, int64_t)>& f) {
    ImageMatrix& m = RMMat[0];
    // Every cell from xlo to xhi is filled, margins included, so the filter sees the same function
    // at the edges as inside.
    m.redimImage(kSize, kSize, 1);
    for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
      for (int64_t x = m.xlo(); x <= m.xhi(); ++x) m.at(x, y, 1) = f(x, y);
    int32_t X = kSize, Y = kSize;
    uint8_t bands = 1;
    // The header declares a 40 × 40 single-band image of type SINGLE, and the accumulator is
    // marked occupied, so the UNI command will run.
    FIXHdrInit(RMHeader[0], X, Y, bands, 1, "SINGLE");
    RMOccupied[0] = -1;
  }
  // Pixel (20, 20). Even a 33 × 33 kernel reaches only 16 pixels around it, which stays inside the
  // 40 × 40 image.
  float centre() const { return RMMat[0].at(kSize / 2, kSize / 2, 1); }
  static constexpr int32_t kSize = 40;
};

// Each low pass divides by its kernel sum, so a constant 100 must come out as 100 within 1e-3.
TEST_F(FilterEndToEndTest, ConstantImagesStayConstantUnderLowPasses) {
  struct Item {
    const char* control;
    int index;
  };
  const std::vector<Item> items = {{"mnuMittel3m3", -1},   {"mnuMittel5m5", -1},   {"mnuMittel9m9", -1},
                                   {"mnuMittel17m17", -1}, {"mnuMittel33m33", -1}, {"mnuGauss", 1},
                                   {"mnuGauss", 3},        {"mnuGauss", 5},        {"mnuGauss", 9},
                                   {"mnuGauss", 17},       {"mnuGauss", 33},       {"mnuSchwarzbach", 5},
                                   {"mnuSchwarzbach", 9},  {"mnuSchwarzbach", 17}, {"mnuSchwarzbach", 33}};
  for (const Item& i : items) {
    SCOPED_TRACE(std::string(i.control) + " " + std::to_string(i.index));
    // The image is rebuilt before each item, because each filter overwrites the accumulator.
    image([](int64_t, int64_t) { return 100.0f; });
    trigger(i.control, i.index);
    EXPECT_NEAR(centre(), 100.0f, 1e-3f);
  }
}

TEST_F(FilterEndToEndTest, HighPassesAndGradients) {
  struct Case {
    const char* control;
    std::function<float(int64_t, int64_t)> image;
    float want;
  };
  auto flat = [](int64_t, int64_t) { return 50.0f; };
  auto east = [](int64_t x, int64_t) { return static_cast<float>(x); };   // rises 1 per column to the east
  auto north = [](int64_t, int64_t y) { return static_cast<float>(y); };  // rises 1 per row to the north
  // The kernels sum to 0, so a flat image gives only the 127.5 offset. On the east ramp, NW-SO
  // weighs the column offsets to 2 + 2 + 2 = 6, and 6 × 0.25 + 127.5 = 129. W-O gives 2 + 4 + 2 =
  // 8, which is 129.5. On the north ramp, N-S weighs +4 on the row below and -4 on the row above,
  // which gives -8 × 0.25 + 127.5 = 125.5.
  const std::vector<Case> cases = {
      {"mnuLaplace3m3", flat, 127.5f},         {"mnuLaplace5m5", flat, 127.5f},
      {"mnuLineargradientNWSO", flat, 127.5f}, {"mnuLineargradientNS", flat, 127.5f},
      {"mnuLineargradientSWNO", flat, 127.5f}, {"mnuLineargradientWO", flat, 127.5f},
      {"mnuLineargradientNWSO", east, 129.0f}, {"mnuLineargradientNS", north, 125.5f},
      {"mnuLineargradientWO", east, 129.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    image(c.image);
    trigger(c.control);
    EXPECT_FLOAT_EQ(centre(), c.want);
  }
}

TEST_F(FilterEndToEndTest, FreeFilterWeighsEastOneAndWestThree) {
  const fs::path p = fs::temp_directory_path() / ("quorel_free123_" + std::to_string(::getpid()) + ".fir");
  // The first line is the header. The size line gives one row of three with gain 1 and offset 0,
  // and the row 1 2 3 follows.
  std::ofstream(p, std::ios::binary) << "1 2 3\r\n1 3 1 0\r\n1 2 3\r\n";
  // One bright pixel: the pixel west of it sees it as its eastern neighbour.
  constexpr int64_t c = kSize / 2;
  // A single 1 at the centre. Each output pixel then equals the weight with which it sees the
  // centre.
  image([](int64_t x, int64_t y) { return x == c && y == c ? 1.0f : 0.0f; });
  h->answerOpen(p.string());
  trigger("mnuFreieFilter");
  // The file is removed once the item has run.
  fs::remove(p);
  // The pixels to the west, centre and east get 1, 2 and 3. The row above stays 0, because the
  // kernel has one row.
  EXPECT_EQ(RMMat[0].at(c - 1, c, 1), 1.0f);
  EXPECT_EQ(RMMat[0].at(c, c, 1), 2.0f);
  EXPECT_EQ(RMMat[0].at(c + 1, c, 1), 3.0f);
  EXPECT_EQ(RMMat[0].at(c, c + 1, 1), 0.0f);
}
