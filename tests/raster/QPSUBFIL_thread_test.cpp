/*
 * Tests the thread erosion and the thread filter, which read store 4 and write store 0, by
 * checking pixels, logged status texts, shown stores and the progress maximum after each call. The
 * erosion is compared bit for bit with a numpy script written to a file and run through
 * judge::run. That script also prints the iteration count and the iteration in which each band
 * first ran, and the test checks these against the shown stores and the order of the band texts.
 * The filter is checked against a hand-drawn picture and a second shifted-slice script. Each case
 * builds its source with makeStore before the call.
 */
#include <algorithm>
#include <sstream>

#include "platform/text.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster_test_util.h"
#include "tests/judge.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// E is the empty pixel value, used both to build sources and as an expected result; both reference
// scripts use the same -9999.
constexpr float E = -9999.0f;

class ThreadTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    // The maximum is preset to 100, so the later check against yhi / 20 passes only if the erosion
    // sets it itself.
    hf.progressBar1.setMax(100);
  }
  // Counts exact matches of t in a log; the result is size_t so it compares directly with literals
  // such as 1u.
  size_t count(const std::vector<std::string>& log, const std::string& t) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), t));
  }
};

// The thread erosion written from its rules with shifted slices; prints the
// number of iterations and the iteration in which each band first ran.
const char* kErosionReference = R"(
import sys, numpy as np
inp, nb, ny, nx, out = sys.argv[1:]
nb, ny, nx = int(nb), int(ny), int(nx)
T = np.fromfile(inp, np.float32).reshape(nb, ny, nx).copy()
E = np.float32(-9999)
T[:, :16, :] = E; T[:, -16:, :] = E; T[:, :, :16] = E; T[:, :, -16:] = E
Wk = np.zeros_like(T)
N, NE, EA, SE, S, SW, W, NW = (0, 1), (1, 1), (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (-1, 1)
P = [(NW, W, SW, NE, EA, SE), (S, SE, EA, W, NW, N), (NW, N, NE, SW, S, SE), (SW, W, S, N, EA, NE),
     (NE, EA, SE, NW, W, SW), (NW, W, N, S, SE, EA), (SW, S, SE, NW, N, NE), (N, EA, NE, S, SW, W)]
sh = lambda a, o: a[1 + o[1]:ny - 1 + o[1], 1 + o[0]:nx - 1 + o[0]]
def erode(a, b, pat):
    f = lambda o: sh(a, o) != E
    e = lambda o: sh(a, o) == E
    hit = f(pat[0]) & f(pat[1]) & f(pat[2]) & e(pat[3]) & e(pat[4]) & e(pat[5])
    c = a[1:-1, 1:-1]
    b[1:-1, 1:-1] = np.where(hit, E, c)
    return int(np.sum(hit & (c != E)))
def complete(a, b, A):
    fa, fb = (W, S) if A else (N, EA)
    em = (N, EA, NE, SW) if A else (S, W, SW, NE)
    c = a[1:-1, 1:-1]
    hit = (c == E) & (sh(a, fa) != E) & (sh(a, fb) != E)
    for o in em: hit &= sh(a, o) == E
    with np.errstate(all='ignore'):
        m = (sh(a, fb) + sh(a, fa)) / np.float32(2)
    b[1:-1, 1:-1] = np.where(hit, m, c)
it, first = 0, [0] * nb
while True:
    it += 1
    removed = 0
    again = False
    for band in range(nb):
        if first[band] == 0: first[band] = it
        for k in range(8):
            a, b = (T[band], Wk[band]) if k % 2 == 0 else (Wk[band], T[band])
            removed += erode(a, b, P[k])
        complete(T[band], Wk[band], True)
        complete(Wk[band], T[band], False)
        if removed != 0 and it < 20:
            again = True
            break
    if not again: break
T.tofile(out)
Wk.tofile(out.replace('.raw', '_work.raw'))
print(it, *first)
)";

TEST_F(ThreadTest, SinglePixelsAndRisingLinesPassUnchangedInOneIteration) {
  makeStore(4, 12, 12, 1, [](int64_t x, int64_t y, int64_t) {
    if (x == 2 && y == 10) return 4.0f;  // a single pixel
    // Gives pixels (3,3) to (12,12), each valued x. Like the single pixel, none of these matches
    // an erosion pattern or a completion.
    if (x >= 3 && x == y) return static_cast<float>(x);  // a SW-NE line
    return E;
  });
  // Preset so the test can show the erosion leaves GLBUndoValid unchanged.
  GLBUndoValid = -1;
  SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 0);
  for (int64_t y = 1; y <= 12; ++y)
    for (int64_t x = 1; x <= 12; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), RMMat[4].at(x, y, 1)) << x << " " << y;
  // x = -15 lies in the margin, which ends up E, as the reference does by blanking its first and
  // last 16 rows and columns.
  EXPECT_EQ(RMMat[0].at(-15, 3, 1), E);  // the margin is empty
  EXPECT_EQ(GLBUndoValid, -1);
  // A store is shown once for each iteration after the first (see the reference test), so an empty
  // list means one iteration.
  EXPECT_TRUE(hf.shownStores.empty());
  // The expected log is the header, then passes 1 to 8 of iteration 1 out of at most 20, each
  // removing 0 pixels, then the two completion passes A and B.
  const std::vector<std::string> want = {"1 ...",          "1/20 1: 0 PIXEL", "1/20 2: 0 PIXEL", "1/20 3: 0 PIXEL",
                                         "1/20 4: 0 PIXEL", "1/20 5: 0 PIXEL", "1/20 6: 0 PIXEL", "1/20 7: 0 PIXEL",
                                         "1/20 8: 0 PIXEL", "A",               "B"};
  EXPECT_EQ(hf.text1.log, want);
  EXPECT_EQ(hf.text2.text(), "Thread-Erosion: Fertig.");
  // Each pass text is logged once for each band and iteration, so once here.
  EXPECT_EQ(count(hf.text2.log, "Thread-Erosion, Pass 3/8, Band I: Adresse 0"), 1u);
  EXPECT_EQ(count(hf.text2.log, "Thread-Erosion, Achternachbarschaftsergänzungspass A, Band I: Adresse 0"), 1u);
  // The working image stays for inspection.
  EXPECT_EQ(RMOccupied[25], -1);
  EXPECT_EQ(RMFileName[25], "<Arbeitsbild Faden Erosionsfilter>");
  EXPECT_TRUE(RMMat[25].sameShape(RMMat[4]));
}

TEST_F(ThreadTest, FallingLinesGainTheUpperRightCornerOfEveryStep) {
  // The falling line has x + y = 12 for x from 3 to 9, each pixel valued 1.5x.
  makeStore(4, 12, 12, 1, [](int64_t x, int64_t y, int64_t) { return x + y == 12 && x >= 3 && x <= 9 ? x * 1.5f : E; });
  SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
  for (int64_t y = 1; y <= 12; ++y)
    for (int64_t x = 1; x <= 12; ++x) {
      float want = RMMat[4].at(x, y, 1);
      // The completion fills the empty corner at x + y = 13 with the mean of its left and lower
      // neighbours. For example, (4,9) gets (4.5 + 6) / 2 = 5.25 from (3,9) and (4,8). x runs only
      // from 4 to 9 because both neighbours must lie on the line.
      if (x + y == 13 && x >= 4 && x <= 9) want = (RMMat[4].at(x - 1, y, 1) + RMMat[4].at(x, y - 1, 1)) / 2.0f;
      ASSERT_EQ(RMMat[0].at(x, y, 1), want) << x << " " << y;
    }
  EXPECT_TRUE(hf.shownStores.empty());  // nothing removed: one iteration
}

TEST_F(ThreadTest, MatchesTheRulesAcrossIterationsAndBands) {
  const struct {
    const char* what;
    int64_t X, Y, bands;
    float (*f)(int64_t, int64_t, int64_t);
  } cases[] = {
      {"a full band and an empty one", 9, 7, 2,
       [](int64_t, int64_t, int64_t b) { return b == 1 ? 2.0f : E; }},
      {"blobs and thick lines in two bands", 34, 27, 2,
       [](int64_t x, int64_t y, int64_t b) {
         // The squared radius bound grows with the band number, so band 2's disc is larger than
         // band 1's.
         const bool blob = (x - 10) * (x - 10) + (y - 12) * (y - 12) < 30 + 20 * b;
         // A diagonal three pixels wide, plus, in band 2 only, a horizontal bar over rows 20 to
         // 22.
         const bool thick = std::abs(x - y - 8) <= 1 || (b == 2 && y >= 20 && y <= 22);
         // Values cycle through 1 to 3 with x + y, so completion means differ from their inputs.
         return blob || thick ? 1.0f + static_cast<float>((x + y) % 3) : E;
       }},
      {"an all-empty band", 5, 6, 1, [](int64_t, int64_t, int64_t) { return E; }},
      {"noise", 20, 19, 1, [](int64_t x, int64_t y, int64_t b) { return noise(x, y, b) > 0 ? noise(x, y, b) : E; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeStore(4, c.X, c.Y, c.bands, c.f);
    // The fixture is set up once per test, not per case, so the logs and shown stores must be
    // cleared here.
    hf.text2.log.clear();
    hf.shownStores.clear();
    SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
    writeRaw("erosion_in.raw", RMMat[4]);
    {
      std::ofstream o("erosion_reference.py");
      o << kErosionReference;
    }
    const judge::Verdict v =
        judge::run({"python3", "erosion_reference.py", "erosion_in.raw", std::to_string(c.bands),
                    std::to_string(RMMat[4].ny()), std::to_string(RMMat[4].nx()), "erosion_ref.raw"});
    ASSERT_TRUE(v.answered());
    std::istringstream res(v.out);
    int iterations = 0, firstBand2 = 0, firstBand1 = 0;
    // The read order follows the script's print: the iteration count, then the first iteration of
    // band I, then of band II.
    res >> iterations >> firstBand1;
    if (c.bands == 2) res >> firstBand2;
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("erosion_ref.raw")));
    EXPECT_TRUE(bitEqual(RMMat[25], readRaw("erosion_ref_work.raw")));
    // One shown store for each iteration after the first, and all of them store 0.
    EXPECT_EQ(hf.shownStores.size(), static_cast<size_t>(iterations - 1));
    for (const auto& [store, quiet] : hf.shownStores) EXPECT_EQ(store, 0);
    EXPECT_EQ(hf.progressBar1.max(), RMMat[0].yhi() / 20.0);
    if (c.bands == 2) {
      // Band II first runs in the iteration named by the reference.
      const auto firstII = std::find(hf.text2.log.begin(), hf.text2.log.end(),
                                     "Thread-Erosion, Pass 1/8, Band II: Adresse 0");
      ASSERT_NE(firstII, hf.text2.log.end());
      EXPECT_EQ(static_cast<int>(std::count(hf.text2.log.begin(), firstII, "Thread-Erosion, Pass 1/8, Band I: Adresse 0")),
                firstBand2);
    }
    if (std::string(c.what) == "an all-empty band") {
      // An all-empty band has nothing to remove, so one iteration is enough.
      EXPECT_EQ(iterations, 1);
    }
    if (c.bands == 2) {
      EXPECT_GT(firstBand2, 1);
    }
  }
}

TEST_F(ThreadTest, AnAbortEndsTheErosion) {
  makeStore(4, 6, 30, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Raises the abort signal at the third poll. The erosion must stop with code 90, record that it
  // saw the abort, and not write its closing text.
  h->onDoEvents(3, [] { FIXAbortSignal = -1; });
  SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_NE(hf.text2.text(), "Thread-Erosion: Fertig.");
}

// The filter keeps a pixel only when exactly two of its four neighbours equal it and the other two
// are E, as kThreadReference states.
TEST_F(ThreadTest, ThreadFilterKeepsClosedLinesOnly) {
  // A closed rectangle of 3, an open line of 5, two lines of 6 and 7 meeting,
  // and a filled area of 8.
  const char* rows[] = {
      "...............",  //
      ".33333...55555.",  //
      ".3...3.........",  //
      ".33333..666777.",  //
      "...............",  //
      "..888..........",  //
      "..888..........",  //
      "..888..........",  //
  };
  const int64_t Y = 8, X = 15;
  makeStore(4, X, Y, 1, [&](int64_t x, int64_t y, int64_t) {
    if (x < 1 || y < 1 || x > X || y > Y) return E;
    // The rows are drawn top down while y grows upward, so y = 8 reads rows[0].
    const char c = rows[Y - y][x - 1];
    return c == '.' ? E : static_cast<float>(c - '0');
  });
  SUBFilThread(RMMat[4], 4, RMMat[0], 0);
  // Column and row as in the drawing: row 1 from the top is y = 7.
  const auto at = [&](int64_t col, int64_t rowFromTop) { return RMMat[0].at(col, Y - rowFromTop, 1); };
  for (int64_t col = 2; col <= 6; ++col) {
    EXPECT_EQ(at(col, 1), 3.0f);
    EXPECT_EQ(at(col, 3), 3.0f);
  }
  // The rectangle's sides and corners each have two equal neighbours and two empty ones, so all of
  // them stay.
  EXPECT_EQ(at(2, 2), 3.0f);
  EXPECT_EQ(at(6, 2), 3.0f);
  EXPECT_EQ(at(10, 1), E);  // open ends
  EXPECT_EQ(at(14, 1), E);
  EXPECT_EQ(at(11, 1), 5.0f);
  EXPECT_EQ(at(9, 3), E);  // the open end of 6
  EXPECT_EQ(at(10, 3), 6.0f);
  // Column 11 holds 6, but its right neighbour is 7, which is neither equal nor empty, so only one
  // neighbour is equal.
  EXPECT_EQ(at(11, 3), E);  // where 6 meets 7
  EXPECT_EQ(at(12, 3), E);
  EXPECT_EQ(at(13, 3), 7.0f);
  // A pixel inside the filled area has four equal neighbours, so it is dropped.
  EXPECT_EQ(at(4, 6), E);  // inside the area
  // The reference starts from zeros and writes only interior pixels, so the outermost ring is 0
  // rather than E.
  EXPECT_EQ(RMMat[0].at(-15, 0, 1), 0.0f);  // the outermost ring stays 0
  EXPECT_EQ(RMMat[0].at(0, 0, 1), E);  // the margin is computed
  EXPECT_EQ(hf.text2.text(), "Thread-Filter: Fertig.");
}

// For each interior pixel, counts the left, upper, right and lower neighbours that equal it and
// those that are E. It keeps the pixel when both counts are 2 and writes E otherwise.
const char* kThreadReference = R"(
import sys, numpy as np
inp, nb, ny, nx, out = sys.argv[1:]
nb, ny, nx = int(nb), int(ny), int(nx)
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
E = np.float32(-9999)
T = np.zeros_like(S)
c = S[:, 1:-1, 1:-1]
nbs = [S[:, 1:-1, :-2], S[:, 2:, 1:-1], S[:, 1:-1, 2:], S[:, :-2, 1:-1]]
eq = sum((n == c).astype(int) for n in nbs)
em = sum((n == E).astype(int) for n in nbs)
T[:, 1:-1, 1:-1] = np.where((eq == 2) & (em == 2), c, E)
T.tofile(out)
)";

TEST_F(ThreadTest, ThreadFilterMatchesShiftedSlices) {
  makeStore(4, 41, 23, 2, [](int64_t x, int64_t y, int64_t b) {
    // Maps noise to E, -0.0, 0 or 1. -0.0 equals 0 under ==, so the bitwise comparison also checks
    // which zero a kept pixel carries.
    const int k = static_cast<int>(std::fabs(noise(x, y, b))) % 4;
    return k == 0 ? E : k == 1 ? -0.0f : static_cast<float>(k % 2);
  });
  SUBFilThread(RMMat[4], 4, RMMat[0], 0);
  writeRaw("thread_in.raw", RMMat[4]);
  ASSERT_TRUE(runPython("thread_reference.py", kThreadReference,
                        "thread_in.raw 2 " + std::to_string(RMMat[4].ny()) + " " + std::to_string(RMMat[4].nx()) +
                            " thread_ref.raw"));
  EXPECT_TRUE(bitEqual(RMMat[0], readRaw("thread_ref.raw")));
}

TEST_F(ThreadTest, AnEmptySourceStoreIsRefusedByTheCopy) {
  makeStore(4, 4, 4, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
  // Marking store 4 unoccupied makes the copy fail with code 57 before any pass is logged.
  RMOccupied[4] = 0;
  SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
  EXPECT_EQ(FIXErrCode, 57);
  EXPECT_TRUE(hf.text1.log.empty());
  EXPECT_NE(hf.text2.text(), "Thread-Erosion: Fertig.");
}

TEST_F(ThreadTest, TinyArraysAreSafe) {
  // 1×1, 2×2 and 1×5 images are smaller than the shifted windows. Both operations must still end
  // with code 0.
  for (auto [X, Y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 5}}) {
    makeStore(4, X, Y, 1, [](int64_t, int64_t, int64_t) { return 1.0f; });
    SUBFilThreadErosion(RMMat[4], 4, RMMat[0], 0);
    EXPECT_EQ(FIXErrCode, 0);
    SUBFilThread(RMMat[4], 4, RMMat[0], 0);
    EXPECT_EQ(FIXErrCode, 0);
  }
}

}  // namespace
