// FILL: the walk, its ends and messages, and the filled set against
// scipy.ndimage.label on random stores.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>

#include "core/HFSERVICES.h"
#include "platform/locale.h"
#include "plot_test_util.h"
#include "tests/judge.h"

using namespace plottest;

namespace {

// Expected status texts: the first and last lines of a normal fill, and the single line for a
// start that lies on the border or outside the image.
constexpr const char* kStart = "Vektorplot: Fläche füllen ... ";
constexpr const char* kDone = "Vektorplot: Fläche füllen fertig.";
constexpr const char* kBadStart =
    "Vektorplot: Anfangspunkt der zu füllenden Fläche ist bereits Randpunkt oder ausserhalb Bild.";

class FillTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // The headless host is installed first so that all status texts of a test land in
    // hf.text2.log.
    HFInstall(&hf);
    PLTInit();
    COORDMODE = 0;
    FIXErrCode = 0;
    FIXAbortSignal = 0;
    GLBTestGeneration = 0;
  }
  void TearDown() override {
    HFInstall(nullptr);
    GLBTestGeneration = 0;
    // The decimal separator is put back to '.', since some tests switch it to ',' to check the
    // number format of the progress texts.
    platform::setDecimalSeparator('.');
    PlotTest::TearDown();
  }
  // A one-band store from a picture: '#' border (1), '.' open (0), 'f' fill (5);
  // the first text line is the top row Y.
  static void picture(const std::vector<std::string>& rows) {
    // X is taken from the first row's length, so all rows must have the same length.
    const int32_t Y = static_cast<int32_t>(rows.size()), X = static_cast<int32_t>(rows[0].size());
    makeStore(0, X, Y, 1, [&](int64_t x, int64_t y, int64_t) -> float {
      // The generator is also called for margin positions; those get 0.
      if (x < 1 || x > X || y < 1 || y > Y) return 0.0f;
      // Text line Y - y holds row y, so the first line is row Y and the last line row 1.
      const char c = rows[static_cast<size_t>(Y - y)][static_cast<size_t>(x - 1)];
      return c == '#' ? 1.0f : (c == 'f' ? 5.0f : 0.0f);
    });
  }
  // The store as a picture (margins left out): '#' 1, 'f' 5, '.' 0, '?' else.
  static std::vector<std::string> picture() {
    // Image width and height come from the header's ImgXXXX.lo and ImgYYYY.lo.
    const int64_t X = RMHeader[0].ImgXXXX.lo, Y = RMHeader[0].ImgYYYY.lo;
    std::vector<std::string> out;
    for (int64_t y = Y; y >= 1; --y) {
      std::string r;
      for (int64_t x = 1; x <= X; ++x) {
        const float v = RMMat[0].at(x, y, 1);
        r += v == 1 ? '#' : (v == 5 ? 'f' : (v == 0 ? '.' : '?'));
      }
      out.push_back(r);
    }
    return out;
  }
  static void fill(double x, double y, float border = 1, float value = 5, int bands = 1) {
    // The same border value and fill value are repeated over all bands, so a pixel counts as
    // border only if every band equals the border value.
    PLTFill(RMMat[0], 0, P(x, y), Z(border, bands), Z(value, bands));
  }
  const std::vector<std::string>& log() const { return hf.text2.log; }
  HFHeadless hf;
};

TEST_F(FillTest, FillsTheAreaOfTheStartThroughSideNeighboursOnly) {
  // The right part touches the left only at a corner; the edge pixel in row 1
  // lies open to the image edge.
  picture({"...#....",
           "...#.#..",
           "####..#.",
           "......#.",
           "#.##..#."});
  // An error code set before a successful fill is left untouched by it.
  FIXErrCode = 33;  // an older code stays on success
  fill(2, 5);
  EXPECT_EQ(picture(), (std::vector<std::string>{"fff#....",
                                                 "fff#.#..",
                                                 "####..#.",
                                                 "......#.",
                                                 "#.##..#."}));
  EXPECT_EQ(FIXErrCode, 33);
  EXPECT_EQ(log().front(), kStart);
  EXPECT_EQ(log().back(), kDone);
  // The margins are never written.
  for (int64_t y = RMMat[0].ylo(); y <= RMMat[0].yhi(); ++y)
    for (int64_t x = RMMat[0].xlo(); x <= RMMat[0].xhi(); ++x)
      if (x < 1 || x > 8 || y < 1 || y > 5) { ASSERT_EQ(RMMat[0].at(x, y, 1), 0.0f) << x << "," << y; }
}

TEST_F(FillTest, EnclosedPixelAndFillEqualToBorder) {
  picture({".#.",
           "#.#",
           ".#."});
  fill(2, 2);
  // The enclosed centre pixel is filled, while the four open corners, reachable only diagonally,
  // stay open.
  EXPECT_EQ(picture(), (std::vector<std::string>{".#.", "#f#", ".#."}));
  // zf = zb: the area takes the border value and the walk still ends.
  picture({"....", ".##.", "...."});
  // With fill equal to border, each written pixel turns into a border pixel and is refused from
  // then on, so the walk ends; every open pixel becomes '#'.
  fill(1, 1, 1, 1);
  EXPECT_EQ(picture(), (std::vector<std::string>{"####", "####", "####"}));
  EXPECT_EQ(log().back(), kDone);
}

TEST_F(FillTest, RefusedStarts) {
  picture({"...", ".#.", "..."});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y;
  } cases[] = {{2, 2}, {0, 2}, {4, 2}, {2, 0}, {2, 4}, {1e12, 1}, {-1e12, 1}, {nan, 1}, {1, nan}, {2.4, 1.6}};
  for (const Case& c : cases) {
    hf.text2.log.clear();
    FIXErrCode = 0;
    fill(c.x, c.y);
    // Every refused start sets code 97 and writes only the bad-start text, without the start text.
    EXPECT_EQ(FIXErrCode, 97) << c.x << "," << c.y;
    EXPECT_EQ(log(), std::vector<std::string>{kBadStart});
  }
  EXPECT_EQ(picture(), (std::vector<std::string>{"...", ".#.", "..."}));
  // A start equal to the border in some bands only is accepted; 2.5 rounds to 2.
  makeStore(0, 3, 3, 2, [](int64_t x, int64_t y, int64_t b) { return x == 2 && y == 2 && b == 1 ? 1.0f : 0.0f; });
  FIXErrCode = 0;
  fill(2.5, 2, 1, 5, 2);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 5.0f);
  // The fill spread from (2,2) to the corner (3,3) and wrote the fill value into band 2 as well.
  EXPECT_EQ(RMMat[0].at(3, 3, 2), 5.0f);
}

TEST_F(FillTest, StartHoldingTheFillWritesNothing) {
  picture({"ff.", "f.#"});
  // The start pixel already holds the fill value, so it is refused at once; the start and done
  // texts still appear, and code 0 is kept.
  fill(1, 1);
  EXPECT_EQ(picture(), (std::vector<std::string>{"ff.", "f.#"}));
  EXPECT_EQ(log(), (std::vector<std::string>{kStart, kDone}));
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(FillTest, ShortBorderVectorIsFault9BeforeAnyWrite) {
  makeStore(0, 5, 5, 3);
  ImageMatrix before = RMMat[0];
  // A border vector of 2 values for a 3-band store gives fault 9, and the store compares equal to
  // the copy taken before.
  EXPECT_EQ(faultOf([] { PLTFill(RMMat[0], 0, P(2, 2), Z(1, 2), Z(5, 3)); }), 9);
  EXPECT_TRUE(same(before, RMMat[0]));
  // Store index 40 with full value vectors also ends in fault 9.
  EXPECT_EQ(faultOf([] { PLTFill(RMMat[0], 40, P(2, 2), Z(1, 3), Z(5, 3)); }), 9);
}

TEST_F(FillTest, TooLargeImageIsRefusedBeforeTheStartIsConverted) {
  makeStore(0, 5, 5, 1);
  // A width of 32751 is one above the limit of 32750 named in the message.
  RMHeader[0].ImgXXXX.lo = 32751;
  COORDMODE = 1;
  // The NaN geo start would otherwise be refused with 97; code 48 shows that the size check runs
  // first.
  fill(std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(FIXErrCode, 48);
  EXPECT_EQ(log(), std::vector<std::string>{"Vektorplot: Bild zu groß. Flächenfüllen geht nur für Bilder bis 32750*32750"});
}

TEST_F(FillTest, GeoStartAndUndoCapture) {
  picture({"....", ".##.", "...."});
  // Geo coordinates: the south-west pixel centre at (100, 200), 10 units a pixel.
  RMHeader[0].GeoSWPX = 100 * 10000;
  RMHeader[0].GeoSWPY = 200 * 10000;
  RMHeader[0].GeoNEPX = 130 * 10000;
  RMHeader[0].GeoNEPY = 220 * 10000;
  COORDMODE = 1;
  PLTUndoClose();
  PLTUndoOpen(RMMat[0]);
  // (104,201) maps to image x 1 + (104-100)/10 = 1.4 and y 1 + (201-200)/10 = 1.1, and the fill
  // starts from pixel (1,1).
  fill(104, 201);  // image (1.4, 1.1)
  EXPECT_EQ(picture(), (std::vector<std::string>{"ffff", "f##f", "ffff"}));
  // 12 pixels minus the 2 border pixels gives 10 undo records, and each record's third value is
  // the old value 0.
  EXPECT_EQ(PLTUndoCount, 10);
  for (int32_t r = 1; r <= PLTUndoCount; ++r) EXPECT_EQ(PLTUndoRecord.row(r, 1)[2], 0.0f);
}

TEST_F(FillTest, ControlPointDisplayDrawsOnlySign8) {
  DINIPltGlyphTable();
  makeStore(0, 30, 30, 1);
  makeStore(1, 30, 30, 1);
  // With the control point display on, FILL only draws glyph 8 at the start and fills nothing.
  PLTControlPointDisplay = -1;
  fill(15, 15, 1, 5);
  EXPECT_EQ(FIXErrCode, 0);
  EXPECT_TRUE(log().empty());
  const std::array<float, 32> mark = PLTMarkValue();
  QRLList<float> z(1, 32);
  for (int i = 1; i <= 32; ++i) z(i) = mark[static_cast<size_t>(i - 1)];
  // Store 1 gets glyph 8 sketched directly with the mark values, so that the comparison below
  // checks FILL drew exactly that glyph.
  PLTSketchText(RMMat[1], P(15, 15), std::string(1, '\x08'), z);
  EXPECT_TRUE(same(RMMat[0], RMMat[1]));
  std::vector<float> vals(RMMat[0].data(), RMMat[0].data() + RMMat[0].size());
  // No pixel of store 0 received the fill value 5.
  EXPECT_EQ(std::count(vals.begin(), vals.end(), 5.0f), 0);
}

TEST_F(FillTest, ProgressTextsAndAbort) {
  // With ',' as the decimal separator, the numbers in the progress text are grouped with '.', as
  // the pattern below expects.
  platform::setDecimalSeparator(',');
  makeStore(0, 400, 400, 1);
  // The second progress step asks to stop.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });
  fill(200, 200);
  EXPECT_EQ(FIXErrCode, 90);
  // The abort gives code 90, and the signal is reset to 0.
  EXPECT_EQ(FIXAbortSignal, 0);
  EXPECT_EQ(log().back(), "Vektorplot: Flächenfüll-Abbruch durch Bedienereingriff.");
  ASSERT_GE(log().size(), 3u);
  const std::regex text(
      "Vektorplot: Flächenfüllung \\.\\.\\. aktuelle Stacktiefe: ([0-9.]+)/1\\.000\\.000\\. "
      "Punkt/Zyklus/Timeout: ([0-9.]+)/(1\\d\\d\\.\\d\\d\\d)/100\\.000\\.000 ");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(log()[1], m, text)) << log()[1];
  // Pixels written so far stay.
  std::vector<float> vals(RMMat[0].data(), RMMat[0].data() + RMMat[0].size());
  const auto written = std::count(vals.begin(), vals.end(), 5.0f);
  EXPECT_GT(written, 0);
  // The pixels filled before the abort stay filled, and at least one of the 160000 image pixels is
  // left unfilled.
  EXPECT_LT(written, 400 * 400);
}

// An open store of 8000 x 8000: the path from the centre reaches the stack's
// 1,000,000 entries; in the test generation store 0 is shown on the way.
TEST_F(FillTest, StackOverflowAfterAMillionPixels) {
  makeStore(0, 8000, 8000, 1);
  // The undo capture is closed so that a million writes are not recorded.
  PLTUndoClose();
  fill(4000, 4000);
  EXPECT_EQ(FIXErrCode, 50);
  EXPECT_EQ(log().back(),
            "Vektorplot: Stacküberlauf beim Fläche füllen -- Stackpointer>1000000. Abhilfe: Fläche in kleinere "
            "Teilflächen gliedern.");
  const float* d = RMMat[0].data();
  // Exactly 1,000,000 pixels are written before the overflow stops the walk with code 50.
  EXPECT_EQ(std::count(d, d + RMMat[0].size(), 5.0f), 1000000);
}

// In the test generation a long fill shows store 0 now and then, whatever
// store it fills; in normal operation it never redraws.
TEST_F(FillTest, TestGenerationShowsTheAccumulator) {
  // A fill of store 3 with the test generation off must not show any store.
  makeStore(3, 600, 600, 1);
  PLTFill(RMMat[3], 3, P(300, 300), Z(1, 1), Z(5, 1));
  EXPECT_TRUE(hf.shownStores.empty());
  makeStore(3, 600, 600, 1);
  GLBTestGeneration = -1;
  PLTFill(RMMat[3], 3, P(300, 300), Z(1, 1), Z(5, 1));
  EXPECT_EQ(FIXErrCode, 0);
  ASSERT_FALSE(hf.shownStores.empty());
  // With the test generation on, every shown store is store 0, although store 3 is the one being
  // filled.
  for (const auto& s : hf.shownStores) EXPECT_EQ(s.first, 0);
}

TEST_F(FillTest, PositionTest) {
  picture({".f", "#."});
  int32_t tests = 0;
  // PLTFillTest returns true for a position the fill must not take, that is border, fill value or
  // outside the image, and adds one to tests on each call.
  auto t = [&](int16_t x, int16_t y) { return PLTFillTest(RMMat[0], 0, {x, y}, Z(1, 1), Z(5, 1), tests); };
  EXPECT_FALSE(t(2, 1));
  EXPECT_TRUE(t(1, 1));   // border
  EXPECT_TRUE(t(2, 2));   // fill
  EXPECT_TRUE(t(0, 1));   // margin
  EXPECT_TRUE(t(3, 1));
  EXPECT_TRUE(t(1, 3));
  // The six calls above each add one to the counter.
  EXPECT_EQ(tests, 6);
}

// The walk written out plainly, test by test, as the reference of the
// shortcuts FILL takes: the progress steps it reports (depth, set count, test
// count) and the pixels it writes must be the same.
struct Walk {
  // One entry per progress report: stack depth, pixels set and tests made so far.
  std::vector<std::array<int64_t, 3>> steps;
  // Set to 50 when the stack overflows, and left at 0 otherwise.
  int code = 0;
};
// Depth-first walk with an explicit stack of (x, y, direction). An open pixel is filled, pushed
// and left in direction j. A refused one makes the walk step back to the last pixel and try j + 1.
// Once j reaches 32, the walk pops to the pixel below and goes on from its stored direction. The
// walk ends when it gets back to depth 1.
Walk referenceWalk(ImageMatrix& m, int64_t X, int64_t Y, int64_t sx, int64_t sy, const std::vector<float>& zb,
                   const std::vector<float>& zf) {
  Walk w;
  // Direction order (j mod 4): +x, -y, -x, +y.
  const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, -1, 0, 1};
  // A pixel is refused outside 1..X by 1..Y, or when every band equals the border vector, or when
  // every band equals the fill vector.
  auto refused = [&](int64_t x, int64_t y) {
    if (x < 1 || x > X || y < 1 || y > Y) return true;
    bool border = true, filled = true;
    for (size_t b = 0; b < zb.size(); ++b) {
      border = border && m.at(x, y, static_cast<int64_t>(b) + 1) == zb[b];
      filled = filled && m.at(x, y, static_cast<int64_t>(b) + 1) == zf[b];
    }
    return border || filled;
  };
  // The array has 1000001 entries so that index 1000000 is usable; depth starts at 1.
  std::vector<std::array<int64_t, 3>> stack(1000001);
  int64_t d = 1, j = 1, tests = 0, set = 0, last = 0, px = sx, py = sy;
  while (true) {
    // The pop restores the pixel below together with its stored direction; that pixel then tests
    // as filled and falls into the step-back branch, which moves on to its parent's next
    // neighbour.
    if (j >= 32) {
      --d;
      if (d == 1) break;
      px = stack[d][0];
      py = stack[d][1];
      j = stack[d][2];
    }
    ++tests;
    if (!refused(px, py)) {
      for (size_t b = 0; b < zf.size(); ++b) m.at(px, py, static_cast<int64_t>(b) + 1) = zf[b];
      ++set;
      j %= 4;
      stack[d] = {px, py, j};
      // The overflow comes only after the pixel at depth 1000000 has been written, which is why
      // the overflow test counts exactly 1,000,000 filled pixels.
      if (d == 1000000) {
        w.code = 50;
        return w;
      }
      ++d;
      px += dx[j];
      py += dy[j];
      continue;
    }
    // A refused test at depth 1 means the start itself was refused, so the walk ends.
    if (d == 1) break;
    px -= dx[j % 4];
    py -= dy[j % 4];
    ++j;
    px += dx[j % 4];
    py += dy[j % 4];
    // A step is recorded when a refused test crosses a multiple of 100000 since the previous
    // refused test; e.g. last 99999 and tests 100000 gives 0 versus 1.
    if (tests / 100000 != last / 100000) w.steps.push_back({d, set, tests});
    last = tests;
  }
  return w;
}

// The numbers of the progress texts in the status log.
std::vector<std::array<int64_t, 3>> reportedSteps(const std::vector<std::string>& log) {
  // Here the separator is '.', so thousands are grouped with ',' and the limits read 1,000,000 and
  // 100,000,000.
  const std::regex text(
      "Vektorplot: Flächenfüllung \\.\\.\\. aktuelle Stacktiefe: ([0-9,]+)/1,000,000\\. "
      "Punkt/Zyklus/Timeout: ([0-9,]+)/([0-9,]+)/100,000,000 ");
  auto number = [](std::string t) {
    // The grouping commas are removed before std::stoll parses the number.
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    return std::stoll(t);
  };
  std::vector<std::array<int64_t, 3>> out;
  std::smatch m;
  for (const std::string& t : log)
    if (std::regex_match(t, m, text)) out.push_back({number(m[1]), number(m[2]), number(m[3])});
  return out;
}

TEST_F(FillTest, SameWalkAsThePlainReference) {
  platform::setDecimalSeparator('.');
  std::mt19937 rng(80);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int32_t X, Y, bands;
    double density;
    float fill;
  } cases[] = {{300, 200, 3, 0.05, 5}, {300, 200, 1, 0.15, 5}, {120, 90, 2, 0.0, 5}, {250, 250, 3, 0.25, 5},
               {60, 40, 1, 0.1, 1}, {80, 60, 2, 0.1, nan}};
  size_t reported = 0;
  for (const Case& c : cases) {
    std::uniform_real_distribution<double> u(0, 1);
    makeStore(0, c.X, c.Y, c.bands);
    for (int64_t y = 1; y <= c.Y; ++y)
      for (int64_t x = 1; x <= c.X; ++x)
        if (u(rng) < c.density)
          for (int64_t b = 1; b <= c.bands; ++b) RMMat[0].at(x, y, b) = 1;
    const int64_t sx = c.X / 2, sy = c.Y / 2;
    // The start is cleared in every band, so it is never a border pixel.
    for (int64_t b = 1; b <= c.bands; ++b) RMMat[0].at(sx, sy, b) = 0;
    // The reference walk runs on a copy of the store as it was before FILL.
    ImageMatrix ref = RMMat[0];
    const std::vector<float> zb(static_cast<size_t>(c.bands), 1.0f), zf(static_cast<size_t>(c.bands), c.fill);
    const Walk want = referenceWalk(ref, c.X, c.Y, sx, sy, zb, zf);
    hf.text2.log.clear();
    FIXErrCode = 0;
    PLTFill(RMMat[0], 0, P(static_cast<double>(sx), static_cast<double>(sy)), Z(1, c.bands), Z(c.fill, c.bands));
    EXPECT_EQ(FIXErrCode, want.code) << c.X << "x" << c.Y;
    EXPECT_EQ(reportedSteps(log()), want.steps) << c.X << "x" << c.Y << " density " << c.density;
    reported += want.steps.size();
    const float* a = RMMat[0].data();
    const float* b = ref.data();
    size_t differ = 0;
    // Two values agree if they are equal or if both are NaN; a != a is true only for NaN.
    for (int64_t i = 0; i < ref.size(); ++i) differ += !(a[i] == b[i] || (a[i] != a[i] && b[i] != b[i]));
    EXPECT_EQ(differ, 0u) << c.X << "x" << c.Y;
  }
  // More than 20 progress reports must have been compared in total, so the step check is not
  // passing on empty lists.
  EXPECT_GT(reported, 20u);
}

// The written set equals the start's 4-connected component of the pixels that
// are neither border nor fill in every band, as scipy.ndimage.label finds it.
TEST_F(FillTest, MatchesScipyLabelOnRandomStores) {
  const int32_t X = 300, Y = 200;
  std::mt19937 rng(20261212);
  std::ostringstream cases;
  int n = 0;
  for (double density : {0.2, 0.3, 0.38, 0.45}) {
    for (int variant = 0; variant < 2; ++variant, ++n) {
      std::uniform_real_distribution<double> u(0, 1);
      const float zb[3] = {7, 8, 9}, zf[3] = {1, 2, 3};
      // Band b starts at 10*b everywhere, which is neither the border value (7,8,9) nor the fill
      // value (1,2,3).
      makeStore(0, X, Y, 3, [&](int64_t, int64_t, int64_t b) { return static_cast<float>(b) * 10; });
      for (int64_t y = 1; y <= Y; ++y)
        for (int64_t x = 1; x <= X; ++x) {
          // One draw per pixel decides all three bands, so a pixel is border or fill in all bands
          // together.
          const double r = u(rng);
          for (int64_t b = 1; b <= 3; ++b) {
            float v = static_cast<float>(b) * 10;
            if (r < density) v = zb[b - 1];
            else if (r < density + 0.03) v = zf[b - 1];
            // Border or fill values in only some bands: an ordinary pixel.
            else if (variant == 1 && r < density + 0.15 && b != 2) v = (r < density + 0.09 ? zb : zf)[b - 1];
            RMMat[0].at(x, y, b) = v;
          }
        }
      // A start that is neither border nor fill.
      int64_t sx = 0, sy = 0;
      do {
        sx = 1 + static_cast<int64_t>(u(rng) * X);
        sy = 1 + static_cast<int64_t>(u(rng) * Y);
      } while (RMMat[0].at(sx, sy, 1) == zb[0] || RMMat[0].at(sx, sy, 1) == zf[0]);
      FIXHeader hdr = RMHeader[0];
      const std::string before = "plt_fill_before" + std::to_string(n) + ".fix";
      // The store is written before and after the fill, so the Python judge can compare the two
      // files.
      FIXMatWrite(hdr, RMMat[0], before);
      QRLList<float> b(1, 3), f(1, 3);
      for (int i = 1; i <= 3; ++i) b(i) = zb[i - 1], f(i) = zf[i - 1];
      FIXErrCode = 0;
      PLTFill(RMMat[0], 0, P(static_cast<double>(sx), static_cast<double>(sy)), b, f);
      ASSERT_EQ(FIXErrCode, 0);
      const std::string after = "plt_fill_after" + std::to_string(n) + ".fix";
      FIXMatWrite(hdr, RMMat[0], after);
      cases << before << ' ' << after << ' ' << sx << ' ' << sy << '\n';
    }
  }
  // Length of one SINGLE row of X values in the file; the script reads rows of this many bytes
  // after a 512-byte header and takes the first 4*X bytes as float32.
  const int64_t slot = FIXSlotLen(FIXTypeOf("SINGLE"), X);
  {
    std::ofstream o("plt_fill_cases.txt");
    o << cases.str();
  }
  {
    std::ofstream o("plt_fill_judge.py");
    o << R"PY(
import sys
import numpy as np
import scipy.ndimage as nd
X, Y, B, R = (int(a) for a in sys.argv[1:5])
def read(name):
    raw = np.fromfile(name, dtype=np.uint8)[512:512 + B * Y * R].reshape(B, Y, R)
    return raw[:, :, :4 * X].copy().view('<f4').reshape(B, Y, X)
zb = np.array([7, 8, 9], np.float32).reshape(3, 1, 1)
zf = np.array([1, 2, 3], np.float32).reshape(3, 1, 1)
bad = 0
for line in open("plt_fill_cases.txt"):
    before, after, sx, sy = line.split()
    a, b = read(before), read(after)
    mask = ~((a == zb).all(0) | (a == zf).all(0))
    lab, _ = nd.label(mask)
    comp = lab == lab[int(sy) - 1, int(sx) - 1]
    written = (a != b).any(0)
    ok = np.array_equal(written, comp) and (b[:, comp] == zf[:, :, 0]).all()
    print(before, comp.sum(), written.sum(), "ok" if ok else "DIFFERENT")
    bad += not ok
sys.exit(1 if bad else 0)
)PY";
  }
  // The judge needs python3 with numpy and scipy.ndimage.
  QUOREL_NEED_JUDGES(.python = {"numpy", "scipy.ndimage"});
  // The script exits 0 only if, for every case, the changed pixels are exactly the start's
  // 4-connected component and all of them hold (1,2,3).
  EXPECT_TRUE(
      judge::run({"python3", "plt_fill_judge.py", std::to_string(X), std::to_string(Y), "3", std::to_string(slot)})
          .passed());
}

}  // namespace
