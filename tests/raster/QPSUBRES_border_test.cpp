/*
 * Tests the raster border routines: a decision routine for a single pixel, completion of the outer
 * margin of a store or of a table slot, and completion of empty pixels along the inner edge. Each
 * test builds a store through the RasterTest fixture, sets header levels where a mode needs them,
 * calls the routine and checks the pixels it wrote. Expected values come from hand-traced cases or
 * from a numpy.pad script run through Python. Mode and constant are passed by reference, and the
 * routine may rewrite them. Progress texts in hf.text2 and the fault globals FIXErrCode and
 * FIXErrNumber are checked as well.
 */
#include "platform/fault.h"
#include "raster/QPSUBRES.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// The value that marks an empty pixel, both as input to the routines and as the expected result
// where nothing can be filled.
constexpr float BorderE = -9999.0f;

class BorderTest : public rastertest::RasterTest {
 protected:
  // Writes header k's black and white levels as integers scaled by 10000, so 255 is stored as
  // 2550000. The level-based modes later derive their constants from these values.
  void levels(int k, double black, double white) {
    RMHeader[k].RadBLev = static_cast<int64_t>(black * 10000);
    RMHeader[k].RadWLev = static_cast<int64_t>(white * 10000);
  }
};

// The decision table of the pixel routine: a = (1, 1), b = (2, 1), t = (3, 1);
// an "empty" reference is -9999 or lies outside the array.
TEST_F(BorderTest, PixelRoutineDecisionTable) {
  // One row of the table: the mode, whether a and b hold values, and the value expected at t.
  struct Case {
    int32_t mode;
    bool a, b;
    float t;
  };
  const float A = 3.0f, B = 10.0f, C = 42.0f;
  // With A = 3 and B = 10: mode 0 writes 0 if either reference exists. Mode 1 always writes C.
  // Mode 2 copies a, and writes the empty value if only b exists. Mode 3 does the same from b.
  // Mode 4 extrapolates 2a - b = 6 - 10 = -4, or copies the one that exists. Unknown modes (9, -1)
  // fall back to C, as do all modes when both are absent.
  const Case cases[] = {
      {0, true, true, 0},  {0, true, false, 0},  {0, false, true, 0},  {0, false, false, C},
      {1, true, true, C},  {1, true, false, C},  {1, false, true, C},  {1, false, false, C},
      {2, true, true, A},  {2, true, false, A},  {2, false, true, BorderE},  {2, false, false, C},
      {3, true, true, B},  {3, true, false, BorderE},  {3, false, true, B},  {3, false, false, C},
      {4, true, true, -4}, {4, true, false, A},  {4, false, true, B},  {4, false, false, C},
      {9, true, true, C},  {9, true, false, C},  {-1, false, true, C}, {9, false, false, C},
  };
  for (const Case& c : cases) {
    // Each case runs twice, so absence by the empty value and absence by an out-of-range
    // coordinate must give the same result.
    for (bool outside : {false, true}) {
      SCOPED_TRACE(std::to_string(c.mode) + (c.a ? " a" : " -") + (c.b ? "b" : "-") + (outside ? " outside" : ""));
      ImageMatrix m;
      // One row of three pixels in one band, all preset to 7, so every expected value proves the
      // target was written.
      m.redim(1, 3, 1, 1, 1, 1, 7.0f);
      m.at(1, 1, 1) = c.a ? A : BorderE;
      m.at(2, 1, 1) = c.b ? B : BorderE;
      if (outside) {
        // The same absences through coordinates outside the array.
        SUBResBorderPixel(m, c.a ? 1 : 0, 1, c.b ? 2 : 5, 1, 3, 1, 1, c.mode, C);
      } else {
        // The argument order is a's x and y, b's x and y, the target's x and y, the band, the mode
        // and the constant.
        SUBResBorderPixel(m, 1, 1, 2, 1, 3, 1, 1, c.mode, C);
      }
      EXPECT_EQ(m.at(3, 1, 1), c.t);
    }
  }
  // A target column of 9 or band 2 lies outside this 2 x 1 array: the call must neither write nor
  // fault.
  ImageMatrix m;
  m.redim(1, 2, 1, 1, 1, 1, 1.0f);
  SUBResBorderPixel(m, 1, 1, 2, 1, 9, 1, 1, 1, 5.0);  // target outside: skipped
  SUBResBorderPixel(m, 1, 1, 2, 1, 1, 1, 2, 1, 5.0);  // band outside: skipped
  EXPECT_EQ(m.at(1, 1, 1), 1.0f);
  EXPECT_EQ(m.at(2, 1, 1), 1.0f);
}

// Outer completion against numpy.pad: integer images of 17 x 17 and more, no
// empty pixels, every margin pixel (corners included) compared exactly.
const char* kPadReference = R"(
import sys, numpy as np
inp, nb, ny, nx, mode, const, out = sys.argv[1:]
nb, ny, nx = int(nb), int(ny), int(nx)
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
R = np.empty_like(S)
for b in range(nb):
    M = S[b, 16:ny - 16, 16:nx - 16]
    if mode == 'edge':
        R[b] = np.pad(M, 16, mode='edge')
    elif mode == 'reflect':
        R[b] = np.pad(M, 16, mode='reflect')
    elif mode == 'odd':
        R[b] = np.pad(M, 16, mode='reflect', reflect_type='odd')
    else:
        R[b] = np.pad(M, 16, mode='constant', constant_values=np.float32(float(const)))
R.tofile(out)
)";

// Mode 0 ends with constant 0, and mode 1 uses the given constant. Modes 2 to 4 are edge copy,
// mirror without repeating the edge pixel, and odd reflection. With black 255 and white 0, modes
// 5, 6 and 7 fill with 255, 127.5 and 0.
TEST_F(BorderTest, OuterCompletionMatchesNumpyPad) {
  struct Case {
    int32_t mode;
    double constant;
    const char* pad;
    double padConstant;
  };
  const Case cases[] = {
      {0, 5.0, "constant", 0},  {1, -9999.0, "constant", -9999}, {1, 127.5, "constant", 127.5},
      {2, 0, "edge", 0},        {3, 0, "reflect", 0},            {4, 0, "odd", 0},
      {5, 0, "constant", 255},  {6, 0, "constant", 127.5},       {7, 0, "constant", 0},
  };
  // Both a square and a non-square image run, so a mix-up of x and y in the margin loops would
  // show.
  for (auto [X, Y] : {std::pair{17, 17}, std::pair{23, 19}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(X) + "x" + std::to_string(Y));
      // Integer interior values keep the odd reflection (2 * edge - mirror) exact in float. The
      // margin is preset to 1234.5, so any margin pixel left unwritten fails the bit comparison.
      makeStore(0, X, Y, 2, [](int64_t x, int64_t y, int64_t b) {
        return (x >= 1 && y >= 1) ? std::floor(noise(x, y, b)) : 1234.5f;
      });
      levels(0, 255, 0);
      writeRaw("pad_in.raw", RMMat[0]);
      int32_t mode = c.mode;
      double constant = c.constant;
      SUBResOuterBorder(RMMat[0], 0, mode, constant, 16);
      // The Python script receives the whole array, margin included, and pads the interior back
      // out by 16.
      const std::string args = "pad_in.raw 2 " + std::to_string(RMMat[0].ny()) + " " + std::to_string(RMMat[0].nx()) +
                               " " + c.pad + " " + std::to_string(c.padConstant) + " pad_ref.raw";
      ASSERT_TRUE(runPython("pad_reference.py", kPadReference, args));
      EXPECT_TRUE(bitEqual(RMMat[0], readRaw("pad_ref.raw")));
      // Modes 5 to 7 are handed back as mode 1 with the level-derived constant. Mode 0 resets the
      // constant to 0. Other modes leave both unchanged.
      EXPECT_EQ(mode, c.mode >= 5 ? 1 : c.mode);
      EXPECT_EQ(constant, c.mode >= 5 ? c.padConstant : c.mode == 0 ? 0.0 : c.constant);
    }
  }
}

TEST_F(BorderTest, MirrorAndExtrapolationCorners) {
  // A quadratic with a mixed term, so every mirrored or extrapolated pixel has its own value and a
  // wrong source pixel cannot match by chance.
  auto v = [](int64_t x, int64_t y) { return static_cast<float>(x * x + 3 * y * y + x * y); };
  makeStore(0, 6, 5, 1, [&](int64_t x, int64_t y, int64_t) { return v(x, y); });
  int32_t mode = 3;
  double c = 0;
  SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
  const ImageMatrix& m = RMMat[0];
  // Mirroring about column 1 skips it: column 0 takes column 2, and column -1 takes column 3.
  EXPECT_EQ(m.at(0, 3, 1), v(2, 3));
  EXPECT_EQ(m.at(-1, 3, 1), v(3, 3));
  // Corners mirror in both axes, so (0, 0) takes (2, 2), and (0, -1) takes (2, 3).
  EXPECT_EQ(m.at(0, 0, 1), v(2, 2));
  EXPECT_EQ(m.at(0, -1, 1), v(2, 3));
  EXPECT_EQ(m.at(-1, 0, 1), v(3, 2));

  // The store is rebuilt because the mode 3 call already filled the margin.
  makeStore(0, 6, 5, 1, [&](int64_t x, int64_t y, int64_t) { return v(x, y); });
  mode = 4;
  SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
  // Mode 4 extrapolates linearly: 2 * v(1, 3) - v(2, 3).
  EXPECT_EQ(m.at(0, 3, 1), 2 * v(1, 3) - v(2, 3));
  // The corner is the x extrapolation e(y) = 2v(1, y) - v(2, y), extrapolated again in y: 2e(1) -
  // e(2) = 4v11 - 2v12 - 2v21 + v22.
  EXPECT_EQ(m.at(0, 0, 1), 4 * v(1, 1) - 2 * v(1, 2) - 2 * v(2, 1) + v(2, 2));
}

TEST_F(BorderTest, OuterCompletionTextsRingsAndBadInput) {
  makeStore(0, 3, 2, 2, [](int64_t x, int64_t y, int64_t) { return x >= 1 && y >= 1 ? 1.0f : 0.0f; });
  int32_t mode = 1;
  double c = 8.0;
  // The array's margin is 16 wide (x runs from -15 to 19 for X = 3). The extra rings must be
  // skipped without a fault.
  SUBResOuterBorder(RMMat[0], 0, mode, c, 20);  // rings 17..20 lie outside the array
  EXPECT_EQ(RMMat[0].at(-15, -15, 2), 8.0f);
  EXPECT_EQ(RMMat[0].at(19, 18, 1), 8.0f);
  // One text per band, with the band as a Roman numeral, then a closing text.
  EXPECT_EQ(hf.text2.log, (std::vector<std::string>{"Außenrandergänzung: Band I", "Außenrandergänzung: Band II",
                                                    "Außenrandergänzung: Fertig."}));
  EXPECT_GE(hf.text2.refreshes, 3);

  const ImageMatrix before = RMMat[0];
  // A ring count of zero or less must leave every pixel bit for bit as it was.
  for (int32_t w : {0, -5}) {
    mode = 1;
    c = 99.0;
    SUBResOuterBorder(RMMat[0], 0, mode, c, w);
    EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(before.data(), before.data() + before.size())));
  }
  // Silent: nothing written, no message, the error byte as it was.
  FIXErrCode = 7;
  mode = 5;
  c = 1.0;
  SUBResOuterBorder(RMMat[0], 32, mode, c, 16);
  SUBResOuterBorder(RMMat[0], -1, mode, c, 16);
  EXPECT_EQ(mode, 5);
  EXPECT_EQ(FIXErrCode, 7);
  EXPECT_TRUE(h->boxes().empty());
  // An unreasonable ring count ends as soon as the rings leave the array.
  mode = 2;
  // The ring loop must stop at the array's edge rather than run INT32_MAX times. Mode 2 copies the
  // edge value 1 out to x = -15.
  SUBResOuterBorder(RMMat[0], 0, mode, c, INT32_MAX);
  EXPECT_EQ(RMMat[0].at(-15, 1, 1), 1.0f);
  // An overflowing extrapolation is a fault: silent end, nothing infinite.
  makeStore(0, 3, 3, 1, [](int64_t x, int64_t, int64_t) { return x == 1 ? 3e38f : -3e38f; });
  mode = 4;
  SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
  EXPECT_EQ(FIXErrCode, 7);
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_FALSE(std::isinf(RMMat[0].data()[i]));
}

// Mode 6 takes the mean of black 255 and white 0, which is 127.5. It fills every margin ring with
// that value and turns into mode 1 with that constant.
TEST_F(BorderTest, ModeSixWritesTheMeanLevelAndHandsBackModeOne) {
  makeStore(0, 4, 4, 1, noise);
  levels(0, 255, 0);
  int32_t mode = 6;
  double c = 0;
  SUBResOuterBorder(RMMat[0], 0, mode, c, 16);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(c, 127.5);
  EXPECT_EQ(RMMat[0].at(0, 0, 1), 127.5f);
  EXPECT_EQ(RMMat[0].at(20, -15, 1), 127.5f);
}

TEST_F(BorderTest, TableFormUsesItsOwnSlot) {
  // The table form takes width and levels from GTHeader slot 7 rather than RMHeader. Black 100 and
  // white 20 give the mean 60.
  GTHeader[7] = FIXHeader{};
  GTHeader[7].ImgXXXX = {5, 0};
  GTHeader[7].RadBLev = 100 * 10000;
  GTHeader[7].RadWLev = 20 * 10000;
  ImageMatrix rows;
  // The table array has a margin only in x (-15 to 21 around width 5). Rows 1 to 3 hold the values
  // 10y + x.
  rows.redim(-15, 21, 1, 3, 1, 1, 0.0f);
  for (int64_t y = 1; y <= 3; ++y)
    for (int64_t x = 1; x <= 5; ++x) rows.at(x, y, 1) = static_cast<float>(10 * y + x);
  int32_t mode = 6;
  double c = 0;
  SUBResOuterBorderTable(rows, 7, mode, c, 16);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(c, 60.0);
  EXPECT_EQ(rows.at(-15, 2, 1), 60.0f);
  EXPECT_EQ(rows.at(21, 3, 1), 60.0f);
  mode = 3;
  SUBResOuterBorderTable(rows, 7, mode, c, 2);
  // Mirroring row 2 about column 1 gives column 0 the value at x = 2 (22) and column -1 the value
  // at x = 3 (23). East of row 1, column 6 takes x = 4 (14).
  EXPECT_EQ(rows.at(0, 2, 1), 22.0f);
  EXPECT_EQ(rows.at(-1, 2, 1), 23.0f);
  EXPECT_EQ(rows.at(6, 1, 1), 14.0f);
  EXPECT_EQ(rows.at(-2, 1, 1), 60.0f);  // beyond the width: as it was
  EXPECT_TRUE(hf.text2.log.empty());
  mode = 1;
  // Slot 362 is out of range: the call returns silently and leaves the earlier mirror values.
  SUBResOuterBorderTable(rows, 362, mode, c, 2);  // silent
  EXPECT_EQ(rows.at(0, 2, 1), 22.0f);
}

// A fixture for the inner completion, with images drawn as text. It always uses store 0 and band
// 1.
class InnerTest : public BorderTest {
 protected:
  // An image from rows of text, top row first: '.' empty, digits values.
  void image(const std::vector<std::string>& rows) {
    // The first string is the top row, so string index Y - y maps to row y. The margin is 0.
    const int64_t Y = static_cast<int64_t>(rows.size()), X = static_cast<int64_t>(rows[0].size());
    makeStore(0, X, Y, 1, [&](int64_t x, int64_t y, int64_t) {
      if (x < 1 || y < 1 || x > X || y > Y) return 0.0f;
      const char ch = rows[static_cast<size_t>(Y - y)][static_cast<size_t>(x - 1)];
      return ch == '.' ? BorderE : static_cast<float>(ch - '0');
    });
  }
  float at(int64_t x, int64_t y) { return RMMat[0].at(x, y, 1); }
};

TEST_F(InnerTest, CornerGapIsCompletedRowWiseAndTextsFollowThePasses) {
  image({"123456", "234567", "345678", "456789", ".56789", "..7891"});
  // The final argument is the fill mode. Mode 2 copies the nearest present pixel found in the
  // search direction.
  SUBResInnerBorder(RMMat[0], 0, 2);
  // (2, 1) by the south pass from (2, 2); column 1 is searched one row deep
  // only, so (1, 1) and (1, 2) are left to the west pass.
  EXPECT_EQ(at(2, 1), 5.0f);
  // The south pass ran first, so the west pass finds (2, 1) already filled and copies it.
  EXPECT_EQ(at(1, 1), 5.0f);
  EXPECT_EQ(at(1, 2), 5.0f);
  EXPECT_EQ(hf.text2.log,
            (std::vector<std::string>{"Innenrandergänzung: Südrand ... ", "Innenrandergänzung: Nordrand ... ",
                                      "Innenrandergänzung: Westrand ... ", "Innenrandergänzung: Ostrand ... ",
                                      "Innenrandergänzung: Fertig."}));
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(InnerTest, HalvesRoundToEven) {
  // X = 7: n = 4, so the west search reaches column 4; Y = 9: m = 4.
  image({".......", ".......", ".......", ".......", "...5...", ".......", ".......", ".......", "......."});
  SUBResInnerBorder(RMMat[0], 0, 2);
  // The whole row 5 takes the single value, reached westward from column 4 down to 1 and eastward
  // up to 7.
  for (int64_t x = 1; x <= 7; ++x) EXPECT_EQ(at(x, 5), 5.0f) << x;
  EXPECT_EQ(at(4, 1), BorderE);
}

TEST_F(InnerTest, MirrorNextToEmptyMirrorPixelsStaysEmpty) {
  image({"111111", "111111", "111111", "11.111", "114111", "11.111"});
  // Mode 3 mirrors about the nearest present pixel. (3, 1) would take (3, 3) across (3, 2), but
  // (3, 3) is empty, so the target stays empty.
  SUBResInnerBorder(RMMat[0], 0, 3);
  EXPECT_EQ(at(3, 1), BorderE);
  image({"111111", "111111", "111111", "119111", "114111", "11.111"});
  SUBResInnerBorder(RMMat[0], 0, 4);
  EXPECT_EQ(at(3, 1), -1.0f);  // 2 * 4 - 9
}

TEST_F(InnerTest, FaultsAreRecordedOrPassedInTestGeneration) {
  image({"12", "34"});
  SUBResInnerBorder(RMMat[0], 0, 2);
  EXPECT_EQ(FIXErrCode, 0);
  // The header claims 500 columns in an array built for 2. The subscript fault is recorded rather
  // than raised.
  RMHeader[0].ImgXXXX = {500, 0};  // a header larger than its array
  SUBResInnerBorder(RMMat[0], 0, 2);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, platform::kFaultSubscript);
  FIXErrCode = 0;
  SUBResInnerBorder(RMMat[0], 40, 2);
  EXPECT_EQ(FIXErrCode, 86);
  // In the test generation the same fault escapes as a RuntimeFault. Neither path shows a message
  // box.
  GLBTestGeneration = -1;
  EXPECT_THROW(SUBResInnerBorder(RMMat[0], 40, 2), platform::RuntimeFault);
  EXPECT_TRUE(h->boxes().empty());
}

}  // namespace
