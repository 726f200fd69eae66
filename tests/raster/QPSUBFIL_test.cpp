/*
 * Checks the in-place raster filters SUBFilDust, SUBFilAntiAlias1 and SUBFilAntiAlias2, which
 * rewrite store 0, and SUBFilCount, which writes store 0 from store 4. Small cases are drawn as
 * character pictures by picture and read back with shown; larger images are compared bit for bit
 * with Python scripts that apply each rule in the same scan order. The expected logs show
 * SUBFilAntiAlias2 running the dust and first anti-alias passes before its own, and
 * SUBFilAntiAlias1 running the dust pass first. Further tests cover status texts, an abort inside
 * an inner pass, overflowing means and tiny arrays.
 */
#include <algorithm>
#include <limits>

#include "platform/text.h"
#include "raster/QPSUBFIL.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

class FilTest : public rastertest::RasterTest {
 protected:
  // Store 0 from a picture: rows of characters, the first string the top row
  // of the matrix (row Y), '.' 0 and a digit d the value d; the margin is 0.
  void picture(const std::vector<std::string>& rows) {
    // X and Y are kept for shown, which must run after picture on the same store.
    Y = static_cast<int64_t>(rows.size());
    X = static_cast<int64_t>(rows[0].size());
    makeStore(0, X, Y, 1, [&](int64_t x, int64_t y, int64_t) {
      if (x < 1 || y < 1 || x > X || y > Y) return 0.0f;
      // Row index Y - y flips the picture so its first string is the top row.
      const char c = rows[static_cast<size_t>(Y - y)][static_cast<size_t>(x - 1)];
      return c == '.' ? 0.0f : static_cast<float>(c - '0');
    });
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (int64_t y = Y; y >= 1; --y) {
      std::string r;
      for (int64_t x = 1; x <= X; ++x) {
        const float v = RMMat[0].at(x, y, 1);
        // Only values 0 to 9 read back as single characters; 0 becomes '.'.
        r += v == 0.0f ? '.' : static_cast<char>('0' + static_cast<int>(v));
      }
      out.push_back(r);
    }
    return out;
  }
  bool logged(const std::string& t) const {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
  int64_t X = 0, Y = 0;
};

TEST_F(FilTest, DustCases) {
  const struct {
    const char* what;
    std::vector<std::string> in, out;
  } cases[] = {
      {"a single speck", {".....", "..5..", "....."}, {".....", ".....", "....."}},
      {"a bump on a vertical edge", {"...99", "..999", "...99", "...99"}, {"...99", "...99", "...99", "...99"}},
      {"a horizontal line", {"......", ".3333.", "......"}, {"......", "......", "......"}},
      {"a vertical line", {"...", ".3.", ".3.", ".3.", "..."}, {"...", "...", "...", "...", "..."}},
      {"a diagonal line", {".....", "...3.", "..3..", ".3...", "....."}, {".....", ".....", ".....", ".....", "....."}},
      {"a line two pixels wide", {"......", ".3333.", ".3333.", "......"}, {"......", ".3333.", ".3333.", "......"}},
  };
  for (const auto& c : cases) {
    picture(c.in);
    // Source arguments name store 4, but the picture sits in store 0 and the filter changes it in
    // place.
    SUBFilDust(RMMat[4], 4, RMMat[0], 0);
    EXPECT_EQ(shown(), c.out) << c.what;
  }
  EXPECT_EQ(hf.text2.text(), "Staubfilter: Fertig.");
  EXPECT_TRUE(logged("Staubfilter, Band I: Adresse 0"));
}

TEST_F(FilTest, ADiagonalThroughTheOuterRingKeepsItsPixels) {
  makeStore(0, 6, 6, 1, [](int64_t x, int64_t y, int64_t) { return x == y ? 7.0f : 0.0f; });
  const ImageMatrix before = RMMat[0];
  // Title is set before the pass so the check shows the dust pass leaves it as it was.
  RMHeader[0].ComTitl = "Vorher";
  SUBFilDust(RMMat[4], 4, RMMat[0], 0);
  EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(before.data(), before.data() + before.size())));
  // Title is compared with trailing blanks removed.
  EXPECT_EQ(platform::rtrimBlanks(RMHeader[0].ComTitl.str()), "Vorher");
}

TEST_F(FilTest, AntiAliasOneSetsDiagonalStepsToTheMean) {
  for (int test = 1; test <= 2; ++test) {
    // test 1: x + y > s is 100; test 2: x - y > s is 100.
    const int64_t s = test == 1 ? 12 : 0;
    // Pixels with side 0 lie on the step line: for test 1, (6, 6) has 100 at (7, 7) and (7, 6), 0
    // at (5, 5) and (5, 6), so it becomes (100 + 0) / 2 = 50.
    const auto side = [&](int64_t x, int64_t y) { return test == 1 ? x + y - s : x - y - s; };
    makeStore(0, 12, 12, 1, [&](int64_t x, int64_t y, int64_t) { return side(x, y) > 0 ? 100.0f : 0.0f; });
    SUBFilAntiAlias1(RMMat[4], 4, RMMat[0], 0);
    // Only 3..10 is checked, away from the image border.
    for (int64_t y = 3; y <= 10; ++y)
      for (int64_t x = 3; x <= 10; ++x) {
        const int64_t d = side(x, y);
        const float want = d == 0 ? 50.0f : d > 0 ? 100.0f : 0.0f;
        ASSERT_EQ(RMMat[0].at(x, y, 1), want) << test << " " << x << " " << y;
      }
    EXPECT_EQ(hf.text2.text(), "Antialiasingfilter I: Fertig.");
  }
}

TEST_F(FilTest, AntiAliasTwoRampsATwoToOneStep) {
  const int64_t yr = 8, c = 10;
  makeStore(0, 20, 16, 1, [&](int64_t x, int64_t y, int64_t) {
    // Row yr is 0 up to column c and 100 after, a one-pixel step between a row of 0 below and 100
    // above.
    if (y > yr) return 100.0f;
    if (y < yr) return 0.0f;
    return x <= c ? 0.0f : 100.0f;
  });
  SUBFilAntiAlias2(RMMat[4], 4, RMMat[0], 0);
  // Row yr ramps from 0 to 100 in quarters across the step, matching the 3:1, 1:1, 1:3 mixes of
  // the reference's ramp.
  EXPECT_EQ(RMMat[0].at(c - 3, yr, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(c - 2, yr, 1), 25.0f);
  EXPECT_EQ(RMMat[0].at(c - 1, yr, 1), 50.0f);
  EXPECT_EQ(RMMat[0].at(c, yr, 1), 75.0f);
  EXPECT_EQ(RMMat[0].at(c + 1, yr, 1), 100.0f);
  // The status line passes through the inner filters' texts.
  const auto at = [&](const char* t) {
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) - hf.text2.log.begin();
  };
  // Ordering of finish texts in the log shows the inner passes end before the outer one.
  EXPECT_LT(at("Staubfilter: Fertig."), at("Antialiasingfilter I: Fertig."));
  EXPECT_LT(at("Antialiasingfilter I: Fertig."), at("Antialiasingfilter II: Fertig."));
  EXPECT_EQ(hf.text2.text(), "Antialiasingfilter II: Fertig.");
}

TEST_F(FilTest, AnAbortedInnerPassStillRunsTheNextPass) {
  makeStore(0, 8, 30, 1, [](int64_t x, int64_t y, int64_t) { return x + y > 20 ? 100.0f : 0.0f; });
  // First poll, in the dust pass, sets the abort signal.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // the dust pass's poll at row 0
  SUBFilAntiAlias1(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_FALSE(logged("Staubfilter: Fertig."));
  // First anti-alias pass still runs and writes its finish text after the aborted dust pass.
  EXPECT_EQ(hf.text2.text(), "Antialiasingfilter I: Fertig.");
  // (10, 10) lies on the step x + y = 20, so the mean 50 shows the pass ran.
  EXPECT_EQ(RMMat[0].at(10, 10, 1), 50.0f);
}

TEST_F(FilTest, OverflowingMeansAreRecordedFaults) {
  const float big = 3e38f, bigger = 3.2e38f;
  // Mean of 3e38 and 3.2e38 overflows float when summed, which the expected FIXErrCode 86 with
  // FIXErrNumber 6 records.
  makeStore(0, 8, 8, 1, [&](int64_t x, int64_t y, int64_t) { return x + y > 8 ? bigger : x + y < 8 ? big : 0.0f; });
  SUBFilAntiAlias1(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 86);
  EXPECT_EQ(FIXErrNumber, 6);
  // No output value is infinite or NaN after the overflow.
  for (int64_t i = 0; i < RMMat[0].size(); ++i) ASSERT_TRUE(std::isfinite(RMMat[0].data()[i]));
  GLBTestGeneration = -1;
  // With GLBTestGeneration at -1 the same overflow throws.
  EXPECT_THROW(SUBFilAntiAlias1(RMMat[4], 4, RMMat[0], 0), std::exception);
}

// The three in-place filters written from their rules, pixel by pixel.
const char* kInPlaceReference = R"(
import sys, numpy as np
inp, nb, ny, nx, which, out = sys.argv[1:]
nb, ny, nx = int(nb), int(ny), int(nx)
A = np.fromfile(inp, np.float32).reshape(nb, ny, nx).copy()
f32 = np.float32
def dust(v):
    for y in range(1, ny - 1):
        for x in range(1, nx - 1):
            R = v[y, x + 1]
            if v[y, x] != R and v[y - 1, x] == R and v[y + 1, x] == R and v[y - 1, x + 1] == R and v[y + 1, x + 1] == R: v[y, x] = R
            R = v[y, x - 1]
            if v[y, x] != R and v[y - 1, x] == R and v[y + 1, x] == R and v[y - 1, x - 1] == R and v[y + 1, x - 1] == R: v[y, x] = R
            R = v[y + 1, x]
            if v[y, x] != R and v[y, x - 1] == R and v[y, x + 1] == R and v[y + 1, x - 1] == R and v[y + 1, x + 1] == R: v[y, x] = R
            R = v[y - 1, x]
            if v[y, x] != R and v[y, x - 1] == R and v[y, x + 1] == R and v[y - 1, x - 1] == R and v[y - 1, x + 1] == R: v[y, x] = R
def aa1(v):
    for y in range(1, ny - 1):
        for x in range(1, nx - 1):
            a, b = v[y + 1, x + 1], v[y - 1, x - 1]
            if a != b and v[y, x + 1] == a and v[y + 1, x] == a and v[y, x - 1] == b and v[y - 1, x] == b: v[y, x] = (a + b) / f32(2)
            a, b = v[y - 1, x + 1], v[y + 1, x - 1]
            if a != b and v[y, x + 1] == a and v[y - 1, x] == a and v[y, x - 1] == b and v[y + 1, x] == b: v[y, x] = (a + b) / f32(2)
def ramp(a, b):
    a, b = float(a), float(b)
    return f32((3 * a + b) / 4), f32((a + b) / 2), f32((a + 3 * b) / 4)
def aa2(v):
    V = lambda dx, dy: v[y + dy, x + dx]
    for y in range(2, ny - 2):
        for x in range(2, nx - 2):
            col = lambda dx, c: all(V(dx, d) == c for d in range(-2, 3))
            row = lambda dy, c: all(V(d, dy) == c for d in range(-2, 3))
            a, b = V(1, 2), V(-1, -2)
            if a != b and col(1, a) and V(0, 2) == a and col(-1, b) and V(0, -2) == b:
                v[y + 1, x], v[y, x], v[y - 1, x] = ramp(a, b)
            a, b = V(2, 1), V(-2, -1)
            if a != b and row(1, a) and V(2, 0) == a and row(-1, b) and V(-2, 0) == b:
                v[y, x + 1], v[y, x], v[y, x - 1] = ramp(a, b)
            a, b = V(1, -2), V(-1, 2)
            if a != b and col(1, a) and V(0, -2) == a and col(-1, b) and V(0, 2) == b:
                v[y - 1, x], v[y, x], v[y + 1, x] = ramp(a, b)
            a, b = V(-2, 1), V(2, -1)
            if a != b and row(1, a) and V(-2, 0) == a and row(-1, b) and V(2, 0) == b:
                v[y, x - 1], v[y, x], v[y, x + 1] = ramp(a, b)
for b in range(nb):
    if which >= '1': dust(A[b])
    if which >= '2': aa1(A[b])
    if which >= '3': aa2(A[b])
A.tofile(out)
)";

TEST_F(FilTest, InPlaceFiltersMatchTheirRulesPixelByPixel) {
  // Flat areas with straight and stepped edges, specks and thin lines.
  const auto image = [](int64_t x, int64_t y, int64_t b) {
    const float n = noise(x, y, b);
    if (std::fabs(n) > 97.0f) return 5.0f;  // specks
    // Thin lines at x = 7 and on y = 2x - 20 feed the dust and diagonal rules.
    if (x == 7 || y == 2 * x - 20) return 3.0f;
    // Edge position shifts by 3 per band, so the two bands differ.
    if (2 * x + y > 40 + 3 * b) return 9.0f;
    if (x - 2 * y > 5) return -9999.0f;
    return (x / 6 + y / 5) % 2 == 0 ? 1.0f : 0.0f;
  };
  const struct {
    const char* which;
    void (*f)(const ImageMatrix&, int32_t, ImageMatrix&, int32_t);
  } filters[] = {{"1", SUBFilDust}, {"2", SUBFilAntiAlias1}, {"3", SUBFilAntiAlias2}};
  for (const auto& f : filters) {
    // Store 0 is rebuilt for each filter, since every filter rewrites it in place.
    makeStore(0, 30, 26, 2, image);
    // Input is written before filtering so the script starts from the same image.
    writeRaw("fil_in.raw", RMMat[0]);
    f.f(RMMat[4], 4, RMMat[0], 0);
    ASSERT_TRUE(runPython("fil_reference.py", kInPlaceReference,
                          "fil_in.raw 2 " + std::to_string(RMMat[0].ny()) + " " + std::to_string(RMMat[0].nx()) + " " +
                              f.which + " fil_ref.raw"));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("fil_ref.raw"))) << f.which;
  }
}

TEST_F(FilTest, CountFilter) {
  makeStore(4, 6, 5, 1, [](int64_t, int64_t, int64_t) { return 2.5f; });
  for (int32_t n : {4, 8}) {
    // On a uniform image each interior pixel matches all n neighbours and the outer ring stays 0.
    SUBFilCount(RMMat[4], 4, RMMat[0], 0, n);
    const ImageMatrix& t = RMMat[0];
    for (int64_t y = t.ylo(); y <= t.yhi(); ++y)
      for (int64_t x = t.xlo(); x <= t.xhi(); ++x) {
        const bool ring = y == t.ylo() || y == t.yhi() || x == t.xlo() || x == t.xhi();
        ASSERT_EQ(t.at(x, y, 1), ring ? 0.0f : static_cast<float>(n)) << n << " " << x << " " << y;
      }
  }
  makeStore(4, 6, 5, 1, [](int64_t x, int64_t y, int64_t) { return x == 3 && y == 3 ? 1.0f : 0.0f; });
  SUBFilCount(RMMat[4], 4, RMMat[0], 0, 5);
  // Lone 1 at (3, 3) has no equal neighbour.
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 0.0f);
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 7.0f);  // eight neighbours, one of them the pixel
  // Size n appears in the texts as "5er Umgebung".
  EXPECT_TRUE(logged("Count-Filter (5er Umgebung), Band I: Adresse 0"));
  EXPECT_EQ(hf.text2.text(), "Count-Filter (5er Umgebung): Fertig.");
}

const char* kCountReference = R"(
import sys, numpy as np
inp, nb, ny, nx, n, out = sys.argv[1:]
nb, ny, nx, n = int(nb), int(ny), int(nx), int(n)
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
T = np.zeros_like(S)
c = S[:, 1:-1, 1:-1]
sh = lambda dy, dx: S[:, 1 + dy:ny - 1 + dy, 1 + dx:nx - 1 + dx]
nbs = [(0, -1), (1, 0), (0, 1), (-1, 0)] if n == 4 else [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]
T[:, 1:-1, 1:-1] = sum((sh(dy, dx) == c).astype(np.float32) for dy, dx in nbs)
T.tofile(out)
)";

TEST_F(FilTest, CountFilterMatchesShiftedSlices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  makeStore(4, 45, 33, 2, [&](int64_t x, int64_t y, int64_t b) {
    // Values 0, 1, 2, -0.0 and NaN; the reference counts with ==, so -0.0 matches 0.0 and NaN
    // matches nothing.
    const int k = static_cast<int>(std::fabs(noise(x, y, b))) % 5;
    return k == 4 ? nan : k == 3 ? -0.0f : static_cast<float>(k);
  });
  writeRaw("count_in.raw", RMMat[4]);
  for (int32_t n : {4, 8}) {
    SUBFilCount(RMMat[4], 4, RMMat[0], 0, n);
    ASSERT_TRUE(runPython("count_reference.py", kCountReference,
                          "count_in.raw 2 " + std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) +
                              " " + std::to_string(n) + " count_ref.raw"));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("count_ref.raw"))) << n;
  }
  // Neither the NaN nor the signed zeros raise a fault.
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(FilTest, TinyArraysAreSafe) {
  for (auto [X, Y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 7}}) {
    makeStore(4, X, Y, 1, noise);
    makeStore(0, X, Y, 1, noise);
    SUBFilAntiAlias2(RMMat[4], 4, RMMat[0], 0);
    SUBFilCount(RMMat[4], 4, RMMat[0], 0, 8);
    // One- and two-pixel images and a single column run without a recorded fault.
    EXPECT_EQ(FIXErrCode, 0);
  }
  // A freed store: a single element.
  RMMat[0].redim(1, 1, 1, 1, 1, 1);
  SUBFilAntiAlias2(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
}

}  // namespace
