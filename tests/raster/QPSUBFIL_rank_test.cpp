/*
 * Checks the rank filter SUBFilRank and the helpers it is built on. SUBFilRankShape and
 * SUBFilRankKind read a shape and a kind (minimum, maximum or median) from a text.
 * SUBFilRankWindow turns a size N and a shape into offset lists dx, dy with a half-width r.
 * SUBFilRank applies that window from a source store to a target store. Results are checked
 * against listScan, a plain loop over the same window, and against scipy's rank filters run
 * through runPython on raw files. Further tests pin window counts, geometry, the computed range,
 * status texts, aborts and how faults reach the caller.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "raster/QPSUBFIL_rank.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// Same order as the columns of counts in WindowCountsInTheShapeTablesOrder, so index s there names
// the shape kShapes[s].
constexpr RankShape kShapes[] = {RankShape::QUADRATIC,    RankShape::ROUNDED,  RankShape::HORIZONTAL,
                                 RankShape::VERTICAL,     RankShape::DIAGONAL, RankShape::ANTIDIAGONAL,
                                 RankShape::CROSSED,      RankShape::OCTAGONIC};

class RankTest : public rastertest::RasterTest {
 protected:
  // The list scan itself: every window entry in list order, pixel by pixel.
  static void listScan(const ImageMatrix& s, ImageMatrix& t, int32_t N, const std::string& text) {
    // The window comes from the same helpers SUBFilRank is tested through, so the reference
    // differs only in how it scans, not in which pixels it reads.
    const RankWindow w = SUBFilRankWindow(N, SUBFilRankShape(text));
    const RankKind kind = SUBFilRankKind(text);
    // Target takes the source's bounds, zero-filled, so every pixel outside the computed range
    // stays 0.0, as sameValues expects from SUBFilRank.
    t.redim(s.xlo(), s.xhi(), s.ylo(), s.yhi(), s.blo(), s.bhi(), 0.0f);
    std::vector<float> buf(w.dx.size());
    // Computed range per band is lo + r + 1 .. hi - r - 1; the extra 1 keeps an even window's far
    // offset r + 1 inside the source.
    for (int64_t b = s.blo(); b <= s.bhi(); ++b)
      for (int64_t y = s.ylo() + w.r + 1; y <= s.yhi() - w.r - 1; ++y)
        for (int64_t x = s.xlo() + w.r + 1; x <= s.xhi() - w.r - 1; ++x) {
          // buf is refilled in window list order for each pixel, so a duplicated offset counts
          // twice in the median.
          for (size_t e = 0; e < buf.size(); ++e) buf[e] = s.at(x + w.dx[e], y + w.dy[e], b);
          float v;
          // A NaN compares false, so it never replaces v; a window holding only NaN keeps the
          // start value.
          if (kind == RankKind::Minimum) {
            v = 1e38f;
            for (float f : buf) if (f < v) v = f;
          } else if (kind == RankKind::Maximum) {
            v = -1e38f;
            for (float f : buf) if (f > v) v = f;
          } else {
            // NaN above every number.
            std::sort(buf.begin(), buf.end(), [](float a, float c) {
              if (std::isnan(a)) return false;
              return std::isnan(c) || a < c;
            });
            // Index size / 2 is the upper middle for an even count: four values 1, 2, 3, 4 give
            // index 2, the value 3, as EvenWindowTakesThePixelAndItsUpperRightNeighbours expects.
            v = buf[buf.size() / 2];
          }
          t.at(x, y, b) = v;
        }
  }
  // Value equality that counts all NaN as one value and tells -0.0 from 0.0.
  // The median may give either zero of a window holding both (the same value).
  static ::testing::AssertionResult sameValues(const ImageMatrix& a, const ImageMatrix& b, bool anyZero = false) {
    // Both matrices are compared as flat data, so equal sizes are required before any element is
    // read.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "size";
    for (int64_t i = 0; i < a.size(); ++i) {
      const float u = a.data()[i], v = b.data()[i];
      if (std::isnan(u) && std::isnan(v)) continue;
      // Only median runs pass anyZero, since min and max must keep the sign of the zero they
      // found.
      if (anyZero && u == 0.0f && v == 0.0f) continue;
      // Bitwise comparison, so -0.0 against 0.0 fails unless the earlier lines let it pass.
      if (std::memcmp(&u, &v, 4) != 0) return ::testing::AssertionFailure() << "element " << i << ": " << u << " vs " << v;
    }
    return ::testing::AssertionSuccess();
  }
  // Whether the status log holds this text.
  bool logged(const std::string& t) const {
    // Searches the whole log, not only the last text, so tests can find row texts written before
    // the end text.
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), t) != hf.text2.log.end();
  }
};

// The expected results show a keyword anywhere in the text counting, case aside, and a later entry
// in the check order winning over text position: "Median MIN" is Median while "min und max" is
// Maximum. Text with no keyword, including the empty one, gives QUADRATIC and Minimum.
TEST_F(RankTest, KeywordsAreSubstringsOfTheUpperCasedTextAndTheLaterEntryWins) {
  const struct {
    const char* text;
    RankShape shape;
    RankKind kind;
  } cases[] = {
      {"Median-Rounded", RankShape::ROUNDED, RankKind::Median},
      {"Antidiagonal", RankShape::ANTIDIAGONAL, RankKind::Minimum},
      {"Maximum Diagonal", RankShape::DIAGONAL, RankKind::Maximum},
      {"xyz", RankShape::QUADRATIC, RankKind::Minimum},
      {"QUADRATIC", RankShape::QUADRATIC, RankKind::Minimum},
      {"min und max", RankShape::QUADRATIC, RankKind::Maximum},
      {"Median MIN", RankShape::QUADRATIC, RankKind::Median},
      {"Rund Circle", RankShape::ROUNDED, RankKind::Minimum},
      {"horizontal vertical", RankShape::VERTICAL, RankKind::Minimum},
      {"crossed rounded", RankShape::CROSSED, RankKind::Minimum},
      {"octagonic crossed MAX", RankShape::OCTAGONIC, RankKind::Maximum},
      {"Größtwert ÄÖÜ 円 maximum", RankShape::QUADRATIC, RankKind::Maximum},
      {"", RankShape::QUADRATIC, RankKind::Minimum},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SUBFilRankShape(c.text), c.shape) << c.text;
    EXPECT_EQ(SUBFilRankKind(c.text), c.kind) << c.text;
  }
  // A keyword at the end of a 100000-character text is still found.
  const std::string longText(100000, 'x');
  EXPECT_EQ(SUBFilRankShape(longText + "rounded"), RankShape::ROUNDED);
}

// Rows give the window length per shape. Quadratic is the full square, crossed 2N - 1,
// antidiagonal N - 1 for even N; N = 40 and 2147483647 give the same counts as 34, so the width is
// capped there.
TEST_F(RankTest, WindowCountsInTheShapeTablesOrder) {
  const struct {
    int32_t N;
    size_t counts[8];
  } cases[] = {
      {2, {4, 4, 2, 2, 2, 1, 3, 3}},           {3, {9, 5, 3, 3, 3, 3, 5, 5}},
      {4, {16, 12, 4, 4, 4, 3, 7, 5}},         {5, {25, 21, 5, 5, 5, 5, 9, 20}},
      {6, {36, 24, 6, 6, 6, 5, 11, 22}},       {7, {49, 37, 7, 7, 7, 7, 13, 24}},
      {8, {64, 52, 8, 8, 8, 7, 15, 28}},       {9, {81, 61, 9, 9, 9, 9, 17, 32}},
      {33, {1089, 845, 33, 33, 33, 33, 65, 104}}, {34, {1156, 896, 34, 34, 34, 33, 67, 108}},
      {40, {1156, 896, 34, 34, 34, 33, 67, 108}}, {2147483647, {1156, 896, 34, 34, 34, 33, 67, 108}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < 8; ++s) EXPECT_EQ(SUBFilRankWindow(c.N, kShapes[s]).dx.size(), c.counts[s]) << c.N << " " << s;
}

TEST_F(RankTest, WindowGeometry) {
  // N = 40: an even window of width 34, offsets -16..17.
  RankWindow w = SUBFilRankWindow(40, RankShape::QUADRATIC);
  // Width 34 gives r = 16; the lowest offset is -r and, the window being even, the highest is r +
  // 1 = 17.
  EXPECT_EQ(w.r, 16);
  EXPECT_TRUE(w.even);
  EXPECT_EQ(*std::min_element(w.dx.begin(), w.dx.end()), -16);
  EXPECT_EQ(*std::max_element(w.dy.begin(), w.dy.end()), 17);
  // List order: rows outer from the bottom, columns inner.
  EXPECT_EQ(w.dx[0], -16);
  EXPECT_EQ(w.dy[0], -16);
  EXPECT_EQ(w.dx[1], -15);
  EXPECT_EQ(w.dy[1], -16);

  // N = 4 rounded: the 4 x 4 square (offsets -1..2) without its corners.
  w = SUBFilRankWindow(4, RankShape::ROUNDED);
  std::set<std::pair<int, int>> got;
  for (size_t e = 0; e < w.dx.size(); ++e) got.insert({w.dx[e], w.dy[e]});
  // 12 entries are the 16 of the 4 x 4 square less its four corners.
  EXPECT_EQ(got.size(), 12u);
  for (auto corner : {std::pair{-1, -1}, std::pair{2, -1}, std::pair{-1, 2}, std::pair{2, 2}})
    EXPECT_EQ(got.count(corner), 0u);

  // Octagon N = 3 is the five-pixel cross, as the rounded N = 3.
  const RankWindow o3 = SUBFilRankWindow(3, RankShape::OCTAGONIC), r3 = SUBFilRankWindow(3, RankShape::ROUNDED);
  std::set<std::pair<int, int>> cross;
  for (size_t e = 0; e < o3.dx.size(); ++e) cross.insert({o3.dx[e], o3.dy[e]});
  const std::set<std::pair<int, int>> want{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(cross, want);
  // Same offsets in the same order, not only the same set.
  EXPECT_EQ(o3.dx, r3.dx);
  EXPECT_EQ(o3.dy, r3.dy);

  // Octagon N = 7: the 24 border pixels of the 7 x 7 square, each once, no centre.
  const RankWindow o7 = SUBFilRankWindow(7, RankShape::OCTAGONIC);
  std::set<std::pair<int, int>> b7;
  for (size_t e = 0; e < o7.dx.size(); ++e) {
    // Every entry lies on the ring |dx| = 3 or |dy| = 3 of the 7 x 7 square.
    EXPECT_TRUE(std::abs(o7.dx[e]) == 3 || std::abs(o7.dy[e]) == 3);
    b7.insert({o7.dx[e], o7.dy[e]});
  }
  // 24 distinct entries equals the count from the table, so none repeats.
  EXPECT_EQ(b7.size(), 24u);

  // The octagon of an even window also sees the offset r + 1 in its diagonal test.
  const RankWindow o6 = SUBFilRankWindow(6, RankShape::OCTAGONIC);
  EXPECT_EQ(std::count(o6.dx.begin(), o6.dx.end(), 3), 1);
}

TEST_F(RankTest, SizesBelowTwoCopyTheSourceWithTheCopysText) {
  // Source is store 4 with 5 x 4 pixels in two bands of noise.
  makeStore(4, 5, 4, 2, noise);
  for (int32_t N : {1, 0, -7, std::numeric_limits<int32_t>::min()}) {
    // Target is reset to one pixel of 3.0 each pass, so the check proves the copy replaced it.
    RMMat[0].redim(1, 1, 1, 1, 1, 1, 3.0f);
    SUBFilRank(RMMat[4], 4, RMMat[0], 0, N, "Median");
    EXPECT_TRUE(bitEqual(RMMat[0], std::vector<float>(RMMat[4].data(), RMMat[4].data() + RMMat[4].size()))) << N;
    EXPECT_EQ(hf.text2.text(), "Bildspeicher 4 nach 0 kopiert: Fertig.");
    // After the copy the target's RMOccupied entry is -1.
    EXPECT_EQ(RMOccupied[0], -1);
  }
}

TEST_F(RankTest, EvenWindowTakesThePixelAndItsUpperRightNeighbours) {
  // N = 2: the pixel, its right, upper and upper-right neighbours; median of 1..4 is 3.
  makeStore(4, 4, 4, 1, [](int64_t x, int64_t y, int64_t) {
    if (x == 2 && y == 2) return 1.0f;
    if (x == 3 && y == 2) return 2.0f;
    if (x == 2 && y == 3) return 3.0f;
    if (x == 3 && y == 3) return 4.0f;
    return 0.0f;
  });
  SUBFilRank(RMMat[4], 4, RMMat[0], 0, 2, "median");
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 3.0f);
  SUBFilRank(RMMat[4], 4, RMMat[0], 0, 2, "Maximum");
  EXPECT_EQ(RMMat[0].at(2, 2, 1), 4.0f);
  // Window of (1, 1) is (1, 1), (2, 1), (1, 2), (2, 2); only (2, 2) is set, so the maximum is 1.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), 1.0f);
  EXPECT_EQ(RMMat[0].at(3, 3, 1), 4.0f);
  // Window of (4, 4) misses all four set pixels, so its maximum is 0.
  EXPECT_EQ(RMMat[0].at(4, 4, 1), 0.0f);
}

TEST_F(RankTest, ComputedRangeAndItsEdges) {
  // Every source pixel is 5, so any computed pixel is 5 and the rest stay 0.
  makeStore(4, 40, 36, 1, [](int64_t, int64_t, int64_t) { return 5.0f; });
  const struct {
    int32_t N;
    int64_t lo;  // first computed row and column
  } cases[] = {{3, -13}, {30, 0}, {31, 1}, {32, 1}, {33, 2}, {40, 2}};
  for (const auto& c : cases) {
    SUBFilRank(RMMat[4], 4, RMMat[0], 0, c.N, "Maximum");
    // The store spans -15..56 by -15..52, a margin of 16 around 40 x 36, so the high edge mirrors
    // the low one as 41 - lo.
    const int64_t hiX = 40 + 1 - c.lo, hiY = 36 + 1 - c.lo;
    for (int64_t y = -15; y <= 52; ++y)
      for (int64_t x = -15; x <= 56; ++x) {
        const bool inside = y >= c.lo && y <= hiY && x >= c.lo && x <= hiX;
        ASSERT_EQ(RMMat[0].at(x, y, 1), inside ? 5.0f : 0.0f) << c.N << " " << x << " " << y;
      }
  }
}

TEST_F(RankTest, TextsOfTheRowsAndTheEnd) {
  makeStore(4, 30, 25, 2, noise);
  SUBFilRank(RMMat[4], 4, RMMat[0], 0, 9, "Maximum-Rounded");
  EXPECT_TRUE(logged("Maximum-Rounded-Filter, 61 Pixel aus 9*9, Band I: Adresse 20"));
  EXPECT_TRUE(logged("Maximum-Rounded-Filter, 61 Pixel aus 9*9, Band II: Adresse 0"));
  EXPECT_FALSE(logged("Maximum-Rounded-Filter, 61 Pixel aus 9*9, Band I, Adresse 1"));
  EXPECT_EQ(hf.text2.text(), "Maximum-Rounded-Filter 9*9: Fertig.");

  // Log is cleared so the row count below sees only the N = 40 run.
  hf.text2.log.clear();
  SUBFilRank(RMMat[4], 4, RMMat[0], 0, 40, "Median-Rounded");
  // Every row writes its address, in row order, before the progress call.
  std::vector<std::string> rows;
  for (const std::string& t : hf.text2.log)
    if (t.rfind("Median-Rounded-Filter, 896 Pixel aus 40*40, Band I, Adresse ", 0) == 0) rows.push_back(t);
  ASSERT_EQ(rows.size(), 23u);  // ylo + 17 .. yhi - 17 of a 25-row image: 2 .. 24
  EXPECT_EQ(rows.front(), "Median-Rounded-Filter, 896 Pixel aus 40*40, Band I, Adresse 2");
  EXPECT_EQ(rows.back(), "Median-Rounded-Filter, 896 Pixel aus 40*40, Band I, Adresse 24");
  EXPECT_EQ(hf.text2.text(), "Median-Rounded-Filter 40*40: Fertig.");
}

TEST_F(RankTest, AnAbortKeepsTheRowsDoneAndWritesNoEndText) {
  makeStore(4, 20, 50, 1, [](int64_t, int64_t, int64_t) { return 7.0f; });
  // Second poll sets the abort signal; the expected pixels show row 20 finished and row 21
  // untouched.
  h->onDoEvents(2, [] { FIXAbortSignal = -1; });  // at the poll of row 20
  SUBFilRank(RMMat[4], 4, RMMat[0], 0, 3, "Median");
  // Abort leaves FIXErrCode 90 and GLBAbortSeen -1.
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(GLBAbortSeen, -1);
  EXPECT_EQ(RMMat[0].at(5, 20, 1), 7.0f);
  EXPECT_EQ(RMMat[0].at(5, 21, 1), 0.0f);
  // End text tells of the abort, with the band, instead of the finish text.
  EXPECT_EQ(hf.text2.text(), "Median-Filter, 9 Pixel aus 3*3, Band I: abgebrochen.");
}

TEST_F(RankTest, FaultsPassToTheCallerUnlessTheTestGenerationModeIsOn) {
  makeStore(4, 5, 5, 1, noise);
  // Target store 40 makes the call throw by default.
  EXPECT_THROW(SUBFilRank(RMMat[4], 4, RMMat[0], 40, 3, "Median"), std::exception);
  GLBTestGeneration = -1;
  FIXErrCode = 0;
  // With GLBTestGeneration set to -1 the same call returns and FIXErrCode stays 0.
  EXPECT_NO_THROW(SUBFilRank(RMMat[4], 4, RMMat[0], 40, 3, "Median"));
  EXPECT_EQ(FIXErrCode, 0);
}

TEST_F(RankTest, EmptyPixelsNaNAndSignedZerosFollowTheListScan) {
  // Values from a small set so that windows hold ties, -0.0 beside 0.0, NaN
  // and -9999 in every mix.
  const float pool[] = {0.0f, -0.0f, -9999.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), 2e38f, -2e38f, 1.5f};
  makeStore(4, 37, 29, 2, [&](int64_t x, int64_t y, int64_t b) {
    const float v = noise(x, y, b);
    // Index |noise| * 7 modulo 8 spreads pixels over the pool, so every mix of ties, zeros, NaN
    // and values beyond ±1e38 appears.
    return pool[static_cast<int>(std::fabs(v) * 7) % 8];
  });
  ImageMatrix ref;
  for (const char* text : {"Minimum", "Maximum", "Median", "Maximum Crossed", "Minimum octagonic", "Median-Rounded",
                           "Median Octagonic", "Median Horizontal", "Minimum Vertical"})
    for (int32_t N : {2, 3, 6, 9, 33, 40}) {
      SCOPED_TRACE(std::string(text) + " " + std::to_string(N));
      SUBFilRank(RMMat[4], 4, RMMat[0], 0, N, text);
      listScan(RMMat[4], ref, N, text);
      // Either zero is accepted only for the median, whose sort ranks -0.0 and 0.0 as equal.
      EXPECT_TRUE(sameValues(RMMat[0], ref, SUBFilRankKind(text) == RankKind::Median));
    }
}

TEST_F(RankTest, TinyImagesAndAllEmptyBands) {
  for (auto [X, Y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 9}, std::pair{9, 1}}) {
    // Band 1 holds only -9999, band 2 noise; sizes of 1 and 2 pixels and N up to the int32 maximum
    // check the edges of the computed range.
    makeStore(4, X, Y, 2, [](int64_t x, int64_t y, int64_t b) { return b == 1 ? -9999.0f : noise(x, y, b); });
    ImageMatrix ref;
    for (const char* text : {"Median", "Maximum-Rounded", "Minimum Antidiagonal"})
      for (int32_t N : {2, 5, 33, 2147483647}) {
        SUBFilRank(RMMat[4], 4, RMMat[0], 0, N, text);
        listScan(RMMat[4], ref, N, text);
        EXPECT_TRUE(sameValues(RMMat[0], ref, true)) << X << "x" << Y << " " << text << " " << N;
      }
  }
}

// One run for all cases: each line of the case list names the operation, the
// offset file (pairs dx, dy) and the output file.
const char* kScipyRank = R"(
import sys, numpy as np, scipy.ndimage as nd
inp, nb, ny, nx, cases = sys.argv[1:]
nb, ny, nx = int(nb), int(ny), int(nx)
S = np.fromfile(inp, np.float32).reshape(nb, ny, nx)
for line in open(cases):
    op, offs, out = line.split()
    o = np.fromfile(offs, np.int32).reshape(-1, 2)
    dx, dy = o[:, 0], o[:, 1]
    fp = np.zeros((dy.max() - dy.min() + 1, dx.max() - dx.min() + 1), bool)
    fp[dy - dy.min(), dx - dx.min()] = True
    origin = (-int(dy.min()) - fp.shape[0] // 2, -int(dx.min()) - fp.shape[1] // 2)
    f = {'min': nd.minimum_filter, 'max': nd.maximum_filter, 'median': nd.median_filter}[op]
    T = np.stack([f(S[b], footprint=fp, origin=origin, mode='constant') for b in range(nb)])
    T.tofile(out)
)";

TEST_F(RankTest, MatchesScipyOverTheComputedRange) {
  // Two bands of 61 x 47 noise, written once and shared by every case.
  makeStore(4, 61, 47, 2, noise);
  writeRaw("rank_in.raw", RMMat[4]);
  const ImageMatrix& s = RMMat[4];
  const struct {
    const char* word;
    const char* op;
  } ranks[] = {{"Minimum", "min"}, {"Maximum", "max"}, {"Median", "median"}};
  const char* shapes[] = {"", " Rounded", " Horizontal", " Vertical", " Diagonal", " Antidiagonal", " Crossed",
                          " Octagonic"};
  struct Case {
    std::string text;
    int32_t N;
    std::string out;
  };
  std::vector<Case> cases;
  {
    std::ofstream list("rank_cases.txt");
    for (const auto& rk : ranks)
      for (const char* shape : shapes)
        for (int32_t N : {2, 3, 4, 5, 8, 9, 17, 33, 40}) {
          // Scipy's footprint cannot hold an offset twice.
          if (std::string(rk.op) == "median" && std::string(shape) == " Octagonic" && N >= 4) continue;
          const std::string text = std::string(rk.word) + shape;
          const RankWindow w = SUBFilRankWindow(N, SUBFilRankShape(text));
          std::vector<int32_t> o;
          // Offsets are written as int32 pairs dx, dy, the layout the script reshapes to (-1, 2).
          for (size_t e = 0; e < w.dx.size(); ++e) o.insert(o.end(), {w.dx[e], w.dy[e]});
          const std::string n = std::to_string(cases.size());
          std::ofstream f("rank_offs_" + n + ".raw", std::ios::binary);
          f.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size() * 4));
          list << rk.op << " rank_offs_" << n << ".raw rank_ref_" << n << ".raw\n";
          cases.push_back({text, N, "rank_ref_" + n + ".raw"});
        }
  }
  // Script reads the source as bands, rows, columns; ny and nx include the store's margins.
  ASSERT_TRUE(runPython("rank_scipy.py", kScipyRank,
                        "rank_in.raw 2 " + std::to_string(s.ny()) + " " + std::to_string(s.nx()) + " rank_cases.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.N));
    const RankWindow w = SUBFilRankWindow(c.N, SUBFilRankShape(c.text));
    SUBFilRank(s, 4, RMMat[0], 0, c.N, c.text);
    const std::vector<float> ref = readRaw(c.out);
    ASSERT_EQ(ref.size(), static_cast<size_t>(s.size()));
    int64_t bad = 0;
    // Only the computed range is compared; outside it SUBFilRank leaves 0 while scipy's constant
    // mode gives values.
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = s.ylo() + w.r + 1; y <= s.yhi() - w.r - 1; ++y)
        for (int64_t x = s.xlo() + w.r + 1; x <= s.xhi() - w.r - 1; ++x) {
          // Raw layout is band-major then row-major: b = 2, y = ylo, x = xlo maps to index ny *
          // nx.
          const size_t i = static_cast<size_t>(((b - 1) * s.ny() + (y - s.ylo())) * s.nx() + (x - s.xlo()));
          // All mismatches are counted but only the first three are reported.
          if (RMMat[0].at(x, y, b) != ref[i] && ++bad < 4)
            ADD_FAILURE() << x << " " << y << " " << b << ": " << RMMat[0].at(x, y, b) << " vs " << ref[i];
        }
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
