/*
 * Tests three restorations of empty pixels, each reading source store 4 and writing target store
 * 0. A 5 x 5 binomial mean fills a gap when the weight of present neighbours reaches a threshold.
 * An n x n binomial mean uses a threshold chosen by a level, optionally corrected by x and y
 * gradients. An octant interpolation uses inverse-square distance weights. A numpy script
 * reproduces each procedure, and targets must match it bit for bit. The tests also check that the
 * source comes back unchanged, that scratch stores 28, 29 and 31 are freed or kept, the undo flag,
 * the texts, clamped parameters written back, aborts, faults, and agreement across vector levels
 * and thread counts.
 */
#include <algorithm>
#include <chrono>

#include "core/QPDIPBAS_stores.h"
#include "platform/fault.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterPool.h"
#include "raster/RasterSimd.h"
#include "raster_test_util.h"

namespace {

using rastertest::bitEqual;
using rastertest::noise;
using rastertest::readRaw;
using rastertest::runPython;
using rastertest::writeRaw;

// The marker for an empty pixel, which the procedures also write into the source margin while they
// run.
constexpr float DefectE = -9999.0f;

// Numpy references of the three restorations, float32 wherever the procedure
// works in single precision. The input is the source array whole (bands, rows,
// columns, margin 16); the margin is emptied first as the procedures do. The
// output is the target array whole.
const char* kReference = R"(
import sys, math, numpy as np
inp, nb, ny, nx, what, p1, p2, out = sys.argv[1:]
nb, ny, nx, p1, p2 = int(nb), int(ny), int(nx), int(p1), int(p2)
np.seterr(all="ignore")
E = np.float32(-9999)
S0 = np.fromfile(inp, np.float32).reshape(nb, ny, nx).copy()
S0[:, :16, :] = E; S0[:, ny - 16:, :] = E; S0[:, :, :16] = E; S0[:, :, nx - 16:] = E

def shifted(A, dy, dx, m):
    # A[y + dy, x + dx] for the pixels m rows/columns inside the array
    return A[m + dy:A.shape[0] - m + dy, m + dx:A.shape[1] - m + dx]

def d5(A, G):
    T = np.zeros_like(A)
    c = [1, 4, 6, 4, 1]
    C = shifted(A, 0, 0, 8)
    S = np.zeros_like(C); W = np.zeros(C.shape, np.int32)
    for a in range(-2, 3):
        for b in range(-2, 3):
            if a == 0 and b == 0: continue
            w = c[a + 2] * c[b + 2]
            N = shifted(A, b, a, 8); m = N != E
            S = np.where(m, S + np.float32(w) * N, S).astype(np.float32)
            W = W + np.where(m, w, 0)
    R = np.where(W >= G, S / W.astype(np.float32), E).astype(np.float32)
    T[8:A.shape[0] - 8, 8:A.shape[1] - 8] = np.where(C != E, C, R)
    return T

def deriv(A, axis):
    D = np.zeros_like(A)
    if axis == 'x':
        L, C, R = A[1:-1, :-2], A[1:-1, 1:-1], A[1:-1, 2:]
    else:
        L, C, R = A[:-2, 1:-1], A[1:-1, 1:-1], A[2:, 1:-1]
    v = np.where((L != E) & (R != E), (R - L) / np.float32(2),
        np.where(C == E, E, np.where(R != E, R - C, np.where(L != E, C - L, np.float32(0)))))
    D[1:-1, 1:-1] = v.astype(np.float32)
    return D

def restore(A, n, L, diff):
    n = min(max(n, 3), 33)
    if n % 2 == 0: n -= 1
    d = (n - 1) // 2
    A_, B_ = (0.75, 0.0625) if n == 3 else (0.25, 2.0 ** (-3 * d))
    C_ = math.sqrt(A_ * B_)
    T = {1: A_, 2: math.sqrt(A_ * C_), 3: C_, 4: math.sqrt(B_ * C_), 5: B_}.get(L, 0.0)
    row = np.array([math.comb(n - 1, i) for i in range(n)], np.float64)
    Kern = np.outer(row, row); K = 2.0 ** (2 * n - 2)
    DX, DY = deriv(A, "x").astype(np.float64), deriv(A, "y").astype(np.float64)
    C = shifted(A, 0, 0, 16)
    W = np.zeros(C.shape); S = np.zeros(C.shape); Gy = np.zeros(C.shape); Gx = np.zeros(C.shape, np.float32)
    for k in range(-d, d + 1):
        for l in range(-d, d + 1):
            if k == 0 and l == 0: continue
            w = Kern[k + d, l + d]
            N = shifted(A, l, k, 16).astype(np.float64); m = N != -9999.0
            W = np.where(m, W + w, W)
            S = np.where(m, S + w * N, S)
            if diff:
                Gx = np.where(m, (Gx.astype(np.float64) - w * k * shifted(DX, l, k, 16)), Gx).astype(np.float32)
                Gy = np.where(m, Gy - w * l * shifted(DY, l, k, 16), Gy)
    W = W / K; S = S / K; Gx = (Gx.astype(np.float64) / K).astype(np.float32); Gy = Gy / K
    with np.errstate(divide='ignore', invalid='ignore'):
        V = ((S + Gx.astype(np.float64) + Gy) / W) if diff else (S / W)
    R = np.where(W > T, V, -9999.0).astype(np.float32)
    Tg = A.copy()
    Tg[16:-16, 16:-16] = np.where(C != E, C, R)
    return Tg

def interp(A, R):
    R = min(max(R, 1), 16)
    offs = []
    for i in range(1, R + 1):
        for k in range(0, i + 1):
            for o, (dx, dy) in enumerate([(k, i), (i, k), (k, -i), (i, -k), (-k, i), (-i, k), (-k, -i), (-i, -k)]):
                r = float(np.float32(math.sqrt(dx * dx + dy * dy)))
                offs.append((dx, dy, o, 1.0 / (r * r)))
    C = shifted(A, 0, 0, 16)
    cnt = np.zeros((8,) + C.shape, np.int32); sw = np.zeros(C.shape)
    for dx, dy, o, w in offs:
        m = shifted(A, dy, dx, 16) != E
        cnt[o] += m; sw = np.where(m, sw + w, sw)
    acc = np.zeros(C.shape)
    with np.errstate(divide='ignore', invalid='ignore'):
        for dx, dy, o, w in offs:
            N = shifted(A, dy, dx, 16)
            acc = np.where(N != E, acc + w / sw * N.astype(np.float64), acc)
    enc = ((cnt[0] > 0) & (cnt[6] > 0)) | ((cnt[1] > 0) & (cnt[7] > 0)) | ((cnt[2] > 0) & (cnt[4] > 0)) | ((cnt[3] > 0) & (cnt[5] > 0))
    T = np.zeros_like(A)
    T[16:-16, 16:-16] = np.where(C != E, C, np.where(enc, acc, -9999.0).astype(np.float32))
    return T

# The thresholds of the levels for n = 5 and 9, as tabulated.
for n, want in ((5, (0.25, 0.125, 0.0625, 0.03125, 0.015625)), (9, (0.25, 0.04419, 0.0078125, 0.001381, 0.0002441))):
    d = (n - 1) // 2; A_, B_ = 0.25, 2.0 ** (-3 * d); C_ = math.sqrt(A_ * B_)
    got = (A_, math.sqrt(A_ * C_), C_, math.sqrt(B_ * C_), B_)
    assert all(abs(g - w) <= 5e-4 * w for g, w in zip(got, want)), (n, got)

res = np.zeros_like(S0)
for b in range(nb):
    if what == 'd5': res[b] = d5(S0[b], p1)
    elif what == 'lev': res[b] = restore(S0[b], p1, p2, False)
    elif what == 'dif': res[b] = restore(S0[b], p1, p2, True)
    else: res[b] = interp(S0[b], p1)
res.astype(np.float32).tofile(out)
)";

class DefectTest : public rastertest::RasterTest {
 protected:
  // An X x Y source in store 4 with scattered gaps (about one in four) and a
  // few gap blocks, margin filled with values (the procedures empty it).
  void gappySource(int64_t X, int64_t Y, int64_t bands) {
    makeStore(4, X, Y, bands, [](int64_t x, int64_t y, int64_t b) {
      const float v = noise(x, y, b);
      // A second noise draw, with x and y swapped and the band shifted by 7, chooses the scattered
      // gaps.
      if (std::fmod(std::fabs(noise(y, x, b + 7)), 4.0f) < 1.0f) return DefectE;
      if (x >= 5 && x <= 9 && y >= 6 && y <= 8) return DefectE;         // a 5 x 3 block
      if (x == 20 && y >= 2 && y <= 12) return DefectE;                 // a thin line
      return v;
    });
  }

  // The target against the numpy reference, bit for bit.
  void expectReference(const ImageMatrix& s, const char* what, int32_t p1, int32_t p2) {
    // The source goes out whole, margin included, and the script empties the margin itself. The
    // target compared is always store 0.
    writeRaw("defect_in.f32", s);
    ASSERT_TRUE(runPython("defect_ref.py", kReference,
                          "defect_in.f32 " + std::to_string(s.nb()) + " " + std::to_string(s.ny()) + " " +
                              std::to_string(s.nx()) + " " + what + " " + std::to_string(p1) + " " +
                              std::to_string(p2) + " defect_out.f32"));
    EXPECT_TRUE(bitEqual(RMMat[0], readRaw("defect_out.f32")));
  }

  bool logged(const std::string& text) const {
    // The check searches the whole text2 log, not only the last text, so progress texts from
    // earlier bands can be found.
    return std::find(hf.text2.log.begin(), hf.text2.log.end(), text) != hf.text2.log.end();
  }

  // Every margin pixel of store k is v.
  ::testing::AssertionResult marginIs(int k, float v) {
    const ImageMatrix& m = RMMat[k];
    // The interior comes from the header's extents, and the margin is everything else in the
    // array.
    const int64_t X = RMHeader[k].ImgXXXX.lo, Y = RMHeader[k].ImgYYYY.lo;
    for (int64_t b = 1; b <= m.bhi(); ++b)
      for (int64_t y = m.ylo(); y <= m.yhi(); ++y)
        for (int64_t x = m.xlo(); x <= m.xhi(); ++x)
          if ((x < 1 || x > X || y < 1 || y > Y) && m.at(x, y, b) != v)
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ", " << b << ") = " << m.at(x, y, b);
    return ::testing::AssertionSuccess();
  }
};

// ---- 5 x 5 --------------------------------------------------------------------------

TEST_F(DefectTest, Defect5x5MatchesNumpyAndRestoresTheSource) {
  gappySource(30, 25, 2);
  const ImageMatrix before = RMMat[4];
  // The kernel row 1 4 6 4 1 gives an outer product of total weight 256. Without the centre (36)
  // at most 220 is reachable, which is why the threshold is clamped to 8..220.
  for (int32_t G : {8, 24, 128, 220}) {
    SCOPED_TRACE(G);
    int32_t g = G;
    SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, 0);
    EXPECT_EQ(FIXErrCode, 0);
    expectReference(before, "d5", G, 0);
    // The procedures empty the source margin while they work, so this checks that they put it
    // back.
    EXPECT_TRUE(bitEqual(RMMat[4], std::vector<float>(before.data(), before.data() + before.size())));
    EXPECT_EQ(RMOccupied[31], -1);  // the dispatcher frees the scratch store
    EXPECT_EQ(GLBUndoValid, -1);
    // The undo flag is cleared so each threshold proves it sets the flag again.
    GLBUndoValid = 0;
  }
  // Progress texts name the band and the row address, here rows 0 and 20.
  EXPECT_TRUE(logged("Fehlpixelrestauration (5*5), Band I: Adresse 0"));
  EXPECT_TRUE(logged("Fehlpixelrestauration (5*5), Band II: Adresse 20"));
  EXPECT_EQ(hf.text2.text(), "Fehlpixelinterpolation (5*5): Fertig.");
}

TEST_F(DefectTest, Defect5x5ClampsTheThresholdInTheCallersVariable) {
  const struct {
    int32_t in, out;
  } cases[] = {{5, 8}, {-3, 8}, {8, 8}, {24, 24}, {220, 220}, {300, 220}};
  for (const auto& c : cases) {
    makeStore(4, 6, 6, 1, noise);
    int32_t g = c.in;
    SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, 0);
    EXPECT_EQ(g, c.out) << c.in;
  }
}

TEST_F(DefectTest, Defect5x5GapsAndMarginRingsAtThreshold24) {
  // A 12 x 12 image of 5 with two gap pictures:
  // (3, 3) empty with its whole neighbourhood but the 2 x 2 block at
  // (1..2, 1..2) (weights 16 + 4 + 4 + 1 = 25);
  // (9, 10) empty with only (11, 10) present in its neighbourhood (weight 6).
  makeStore(4, 12, 12, 1, [](int64_t x, int64_t y, int64_t) {
    if (x >= 1 && x <= 5 && y >= 1 && y <= 5 && !(x <= 2 && y <= 2)) return DefectE;
    if (x >= 7 && x <= 11 && y >= 8 && y <= 12 && !(x == 11 && y == 10)) return DefectE;
    return 5.0f;
  });
  int32_t g = 24;
  SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, 0);
  const ImageMatrix& t = RMMat[0];
  // 25 reaches the threshold 24, so the gap takes the neighbours' mean, 5. The other picture
  // offers only 6 and stays empty.
  EXPECT_EQ(t.at(3, 3, 1), 5.0f);
  EXPECT_EQ(t.at(9, 10, 1), DefectE);
  // Ring 1 along the west edge away from the gaps: the image's two columns
  // weigh 64 + 16 = 80 and fill it; ring 2 sees only 16.
  EXPECT_EQ(t.at(0, 8, 1), 5.0f);
  EXPECT_EQ(t.at(-1, 8, 1), DefectE);
  EXPECT_EQ(t.at(13, 4, 1), 5.0f);
  // Above the second gap picture the only present pixel in reach is too light, so the ring pixel
  // stays empty.
  EXPECT_EQ(t.at(9, 13, 1), DefectE);  // north ring 1 above the gap picture
  // Row -7 is 9 rows from the array's edge, so it is processed, but it has no present neighbours.
  for (int64_t x : {-7, 0, 6, 19}) EXPECT_EQ(t.at(x, -7, 1), DefectE) << x;
  // The outer 8 rings of the target (rows -15 to -8 and columns 21 to 28 here) are never written,
  // so they keep 0.
  for (int64_t y = -15; y <= -8; ++y) EXPECT_EQ(t.at(5, y, 1), 0.0f) << y;
  for (int64_t x = 21; x <= 28; ++x) EXPECT_EQ(t.at(x, 5, 1), 0.0f) << x;
}

// Even ring 1 gathers only 80 of weight, below 128, so every processed margin pixel comes out
// empty and the interior is kept.
TEST_F(DefectTest, Defect5x5AtThreshold128EmptiesTheMarginWithin8Pixels) {
  makeStore(4, 10, 10, 1, [](int64_t, int64_t, int64_t) { return 3.0f; });
  int32_t g = 128;
  SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, 0);
  const ImageMatrix& t = RMMat[0];
  for (int64_t y = -7; y <= 18; ++y)
    for (int64_t x = -7; x <= 18; ++x) {
      const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 10;
      ASSERT_EQ(t.at(x, y, 1), inside ? 3.0f : DefectE) << x << ", " << y;
    }
}

TEST_F(DefectTest, Defect5x5KeepFlagLeavesTheSourceMarginEmpty) {
  makeStore(4, 8, 8, 1, noise);
  int32_t g = 24;
  // With the last flag -1 the source margin stays emptied after the call, and scratch store 31 is
  // not left occupied.
  SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, -1);
  EXPECT_TRUE(marginIs(4, DefectE));
  EXPECT_EQ(RMOccupied[31], 0);
}

// ---- n x n restoration -------------------------------------------------------------------

TEST_F(DefectTest, RestoreMatchesNumpyForWindowsAndLevels) {
  // The script clamps n into 3..33 and lowers even sizes by one (10 becomes 9). Level L picks a
  // threshold among A, sqrt(AC), C, sqrt(BC) and B, where A = 0.25 and B = 2^(-3d), or 0.75 and
  // 0.0625 for n = 3. Any other level (7 and 0 here) gives 0. For n = 5, d = 2 and B = 0.015625,
  // so L = 3 gives C = 0.0625. A gap fills when the neighbour weight divided by 2^(2n-2) exceeds
  // it.
  gappySource(40, 30, 2);
  const ImageMatrix before = RMMat[4];
  const struct {
    const char* what;
    int32_t n, L;
  } cases[] = {{"lev", 3, 1}, {"lev", 5, 2}, {"lev", 9, 3}, {"lev", 10, 4}, {"lev", 17, 5}, {"lev", 5, 7},
               {"dif", 3, 2}, {"dif", 5, 5}, {"dif", 9, 1}, {"dif", 9, 4}, {"dif", 33, 3}, {"dif", 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.n) + " " + std::to_string(c.L));
    int32_t n = c.n;
    SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, c.L, std::string(c.what) == "dif" ? -1 : 0);
    EXPECT_EQ(FIXErrCode, 0);
    expectReference(before, c.what, c.n, c.L);
    EXPECT_TRUE(bitEqual(RMMat[4], std::vector<float>(before.data(), before.data() + before.size())));
    // The two gradient stores and the scratch store must all be free again after the call.
    for (int k : {28, 29, 31}) EXPECT_EQ(RMOccupied[k], 0) << k;
    EXPECT_EQ(GLBUndoValid, -1);
  }
}

TEST_F(DefectTest, RestoreClampsTheWindowAndNamesItInItsTexts) {
  const struct {
    int32_t in, out;
  } cases[] = {{10, 9}, {4, 3}, {1, 3}, {-5, 3}, {33, 33}, {34, 33}, {99, 33}, {9, 9}};
  for (const auto& c : cases) {
    makeStore(4, 6, 22, 2, noise);
    int32_t n = c.in;
    SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, -1);
    EXPECT_EQ(n, c.out) << c.in;
  }
  // The title names the clamped window of the last case, 9 from 9. Band II with 22 rows reaches
  // address 20.
  const std::string t = "Differential-Fehlpixelrestauration, 9*9";
  EXPECT_TRUE(logged(t + ", Band II: Adresse 20"));
  EXPECT_EQ(hf.text2.text(), t + ": Fertig.");
  int32_t n = 5;
  SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, 0);
  // Flag 0 selects the levelling variant and its own title.
  EXPECT_EQ(hf.text2.text(), "Nivellierende Fehlpixelrestauration, 5*5: Fertig.");
}

TEST_F(DefectTest, RestoreWritesItsPassesIntoText1AndFreesItsStores) {
  makeStore(4, 8, 8, 1, noise);
  int32_t n = 5;
  SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, -1);
  // Each pass names itself in text1, and the last entry clears it. The progress bar ends at 0.
  EXPECT_EQ(hf.text1.log,
            (std::vector<std::string>{"PREPARATION", "DIFFERENTIATION DX", "DIFFERENTIATION DY", "RESTAURATION", ""}));
  EXPECT_EQ(hf.progressBar1.value(), 0.0);
  // The test generation keeps the gradient images with their display levels.
  GLBTestGeneration = -1;
  SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, -1);
  for (int k : {28, 29}) {
    EXPECT_EQ(RMOccupied[k], -1) << k;
    // The kept gradient stores carry display levels of +-128.5 (1285000 / 10000).
    EXPECT_EQ(RMHeader[k].RadBLev, 1285000) << k;
    EXPECT_EQ(RMHeader[k].RadWLev, -1285000) << k;
  }
  EXPECT_EQ(RMOccupied[31], 0);
  // The target is the source whole, its margin emptied.
  EXPECT_TRUE(marginIs(0, DefectE));
}

// Symmetric binomial weights average a linear function exactly, so both variants fill the interior
// gap (8, 6). At the west edge the neighbours lie on one side only: just the gradient correction
// recovers the plane there, while the levelling mean misses by more than 0.1.
TEST_F(DefectTest, TheDifferentialVariantFillsAGapInAPlane) {
  // v = 100 + 0.5 x - 0.25 y; gaps inside (8, 6) and on the west edge (1, 6).
  auto plane = [](int64_t x, int64_t y) { return 100.0f + 0.5f * static_cast<float>(x) - 0.25f * static_cast<float>(y); };
  makeStore(4, 15, 12, 1, [&](int64_t x, int64_t y, int64_t) {
    return (y == 6 && (x == 8 || x == 1)) ? DefectE : plane(x, y);
  });
  for (int16_t flag : {int16_t{-1}, int16_t{0}}) {
    SCOPED_TRACE(flag);
    int32_t n = 5;
    SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, flag);
    EXPECT_FLOAT_EQ(RMMat[0].at(8, 6, 1), plane(8, 6));
    if (flag == -1)
      EXPECT_FLOAT_EQ(RMMat[0].at(1, 6, 1), plane(1, 6));
    else
      EXPECT_GT(std::fabs(RMMat[0].at(1, 6, 1) - plane(1, 6)), 0.1f);
  }
}

TEST_F(DefectTest, RestoreAbortedInThePreparationRestoresAndSaysSo) {
  makeStore(4, 10, 10, 1, noise);
  const ImageMatrix before = RMMat[4];
  // The first poll of DoEvents raises the abort, before any pixel loop has run.
  h->onDoEvents(1, [] { FIXAbortSignal = -1; });  // the DX filter's poll at row 0
  int32_t n = 5;
  SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, n, 3, -1);
  EXPECT_EQ(FIXErrCode, 90);
  EXPECT_EQ(hf.text2.text(), "Differential-Fehlpixelrestauration, 5*5: Abgebrochen.");
  EXPECT_EQ(hf.text1.text(), "");
  // Unlike an abort inside the pixel loops, this one still ends with undo valid and the source
  // fully restored.
  EXPECT_EQ(GLBUndoValid, -1);
  EXPECT_EQ(hf.progressBar1.value(), 0.0);
  EXPECT_TRUE(bitEqual(RMMat[4], std::vector<float>(before.data(), before.data() + before.size())));
  EXPECT_EQ(RMOccupied[31], 0);
}

// ---- octant interpolation ------------------------------------------------------------------

TEST_F(DefectTest, InterpolateMatchesNumpyAndClampsTheRadius) {
  // The radius is clamped into 1..16 and written back. The script's offsets form square rings
  // split into 8 octants, each weighted 1 / r^2 with r rounded to float.
  gappySource(36, 28, 2);
  const ImageMatrix before = RMMat[4];
  const struct {
    int32_t in, out;
  } cases[] = {{1, 1}, {2, 2}, {5, 5}, {16, 16}, {0, 1}, {40, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    int32_t r = c.in;
    SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, r);
    EXPECT_EQ(r, c.out);
    EXPECT_EQ(FIXErrCode, 0);
    expectReference(before, "int", c.out, 0);
    EXPECT_TRUE(bitEqual(RMMat[4], std::vector<float>(before.data(), before.data() + before.size())));
    EXPECT_EQ(GLBUndoValid, -1);
  }
  // Interpolation writes only the interior ring range, so the target margin stays 0.
  EXPECT_TRUE(marginIs(0, 0.0f));
  EXPECT_TRUE(logged("Fehlpixelinterpolation 33: Band II, Zeile 20"));
  EXPECT_TRUE(logged("Fehlpixelinterpolation 33: Adresse 20"));
  EXPECT_EQ(hf.text2.text(), "Fehlpixelinterpolation: Fertig.");
}

TEST_F(DefectTest, InterpolateNeedsTwoOppositeOctants) {
  // Empty: the corner (1, 1), the west edge pixel (1, 6) and the row y = 9
  // from x = 3 to 7 (a thin gap line).
  makeStore(4, 10, 12, 1, [](int64_t x, int64_t y, int64_t) {
    // A gap fills only when two opposite octants both hold present pixels.
    if ((x == 1 && (y == 1 || y == 6)) || (y == 9 && x >= 3 && x <= 7)) return DefectE;
    return 2.0f;
  });
  int32_t r = 3;
  SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, r);
  // The corner has present pixels only to the north and east, with no opposite pair, so it stays
  // empty. The edge pixel (1, 6) and the gap line have pixels above and below.
  EXPECT_EQ(RMMat[0].at(1, 1, 1), DefectE);
  EXPECT_EQ(RMMat[0].at(1, 6, 1), 2.0f);
  for (int64_t x = 3; x <= 7; ++x) EXPECT_EQ(RMMat[0].at(x, 9, 1), 2.0f) << x;
}

// gdal.FillNodata fills by another scheme (inverse distance along four
// quadrant searches); on a smooth surface with single voids both must land
// near the surface and near each other.
TEST_F(DefectTest, InterpolateIsPlausibleAgainstGdalFillNodata) {
  const char* script = R"(
import sys, numpy as np
from osgeo import gdal
gdal.UseExceptions()
inp, nx, ny, out = sys.argv[1:]
nx, ny = int(nx), int(ny)
a = np.fromfile(inp, np.float32).reshape(ny, nx)
ds = gdal.GetDriverByName('MEM').Create('', nx, ny, 1, gdal.GDT_Float32)
b = ds.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(a)
gdal.FillNodata(b, None, maxSearchDist=4, smoothingIterations=0)
b.ReadAsArray().astype(np.float32).tofile(out)
)";
  auto surface = [](int64_t x, int64_t y) {
    return static_cast<float>(100.0 + 10.0 * std::sin(static_cast<double>(x) / 7.0) * std::cos(static_cast<double>(y) / 9.0));
  };
  // Voids lie on the lattice 7x + 13y = 0 mod 23, away from the edges. Each void is surrounded by
  // present pixels.
  auto isVoid = [](int64_t x, int64_t y) { return x > 2 && y > 2 && x < 58 && y < 48 && (x * 7 + y * 13) % 23 == 0; };
  makeStore(4, 60, 50, 1, [&](int64_t x, int64_t y, int64_t) { return isVoid(x, y) ? DefectE : surface(x, y); });
  ImageMatrix band;
  // Only the interior is copied for GDAL, which sees no margin. It reads the array row by row, as
  // indexed below.
  band.redim(1, 60, 1, 50, 1, 1);
  for (int64_t y = 1; y <= 50; ++y)
    for (int64_t x = 1; x <= 60; ++x) band.at(x, y, 1) = RMMat[4].at(x, y, 1);
  writeRaw("fill_in.f32", band);
  ASSERT_TRUE(runPython("fill_ref.py", script, "fill_in.f32 60 50 fill_out.f32"));
  const std::vector<float> gdalFill = readRaw("fill_out.f32");
  ASSERT_EQ(gdalFill.size(), 3000u);
  int32_t r = 4;
  // The same search radius of 4 as GDAL's maxSearchDist.
  SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, r);
  int filled = 0;
  for (int64_t y = 1; y <= 50; ++y)
    for (int64_t x = 1; x <= 60; ++x) {
      if (!isVoid(x, y)) continue;
      ++filled;
      const float ours = RMMat[0].at(x, y, 1), peer = gdalFill[static_cast<size_t>((y - 1) * 60 + (x - 1))];
      EXPECT_NEAR(ours, surface(x, y), 0.5f) << x << ", " << y;
      EXPECT_NEAR(ours, peer, 1.0f) << x << ", " << y;  // the peer strays further from the surface
    }
  // The count guards against the lattice producing too few voids to mean anything.
  EXPECT_GT(filled, 80);
}

// ---- abort in the pixel loops ---------------------------------------------------------------

TEST_F(DefectTest, AnAbortInThePixelLoopsLeavesTheSourceMarginEmpty) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // The fixture is reset each round, so the poll count and all stores start fresh.
    SetUp();
    makeStore(4, 10, 45, 1, noise);
    const ImageMatrix before = RMMat[4];
    // Polls at rows 0 and 20 (5 x 5), at row 20 (the others, rows 1..Y).
    h->onDoEvents(which == 0 ? 2 : 1, [] { FIXAbortSignal = -1; });
    int32_t p = which == 0 ? 24 : 5;
    if (which == 0) SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, p, 0);
    if (which == 1) SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, 3, 0);
    if (which == 2) SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p);
    EXPECT_EQ(FIXErrCode, 90);
    EXPECT_EQ(GLBAbortSeen, -1);
    // An abort inside the pixel loops leaves the undo flag unset and the source margin still
    // emptied. Store 31 keeps a copy of the source as it was.
    EXPECT_EQ(GLBUndoValid, 0);
    EXPECT_TRUE(marginIs(4, DefectE));
    EXPECT_EQ(RMOccupied[31], -1);
    EXPECT_TRUE(bitEqual(RMMat[31], std::vector<float>(before.data(), before.data() + before.size())));
    EXPECT_EQ(hf.text2.text().find("Fertig"), std::string::npos) << hf.text2.text();
    // Rows up to 20 were written before the abort. The 5 x 5 and octant procedures have not yet
    // written row 21, which is still 0.
    EXPECT_EQ(RMMat[0].at(5, 20, 1), noise(5, 20, 1));
    if (which != 1) { EXPECT_EQ(RMMat[0].at(5, 21, 1), 0.0f); }
    if (which == 1) { EXPECT_EQ(hf.text1.text(), "RESTAURATION"); }
  }
}

// ---- common to all three ----------------------------------------------------------------

TEST_F(DefectTest, WithoutGapsTheMatrixComesOutUnchanged) {
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    makeStore(4, 9, 7, 2, noise);
    // The threshold 24 for the 5 x 5 procedure and the parameter 5 for the others. Both restore
    // variants (levelling and differential) are run.
    int32_t p = which == 0 ? 24 : 5;
    switch (which) {
      case 0: SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, p, 0); break;
      case 1: SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, 3, 0); break;
      case 2: SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, 3, -1); break;
      default: SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p); break;
    }
    EXPECT_EQ(FIXErrCode, 0);
    for (int64_t b = 1; b <= 2; ++b)
      for (int64_t y = 1; y <= 7; ++y)
        for (int64_t x = 1; x <= 9; ++x) ASSERT_EQ(RMMat[0].at(x, y, b), noise(x, y, b));
  }
}

TEST_F(DefectTest, AnAllEmptyBandStaysEmpty) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // With every pixel empty no weight can reach any threshold, so nothing is filled and no fault
    // arises.
    makeStore(4, 6, 5, 1, [](int64_t, int64_t, int64_t) { return DefectE; });
    int32_t p = which == 0 ? 8 : 3;
    if (which == 0) SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, p, 0);
    if (which == 1) SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, 9, -1);
    if (which == 2) SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p);
    EXPECT_EQ(FIXErrCode, 0);
    for (int64_t y = 1; y <= 5; ++y)
      for (int64_t x = 1; x <= 6; ++x) ASSERT_EQ(RMMat[0].at(x, y, 1), DefectE);
  }
}

TEST_F(DefectTest, AHeaderLargerThanItsArrayIsRecordedAsFault9) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    makeStore(4, 6, 5, 1, noise);
    // The header claims 40 columns in an array 6 wide. Each procedure records fault 86 with number
    // 9 instead of reading past the array.
    RMHeader[4].ImgXXXX.lo = 40;
    FIXErrCode = 0;
    int32_t p = 8;
    if (which == 0) SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, p, 0);
    if (which == 1) SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, 1, -1);
    if (which == 2) SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p);
    EXPECT_EQ(FIXErrCode, 86);
    EXPECT_EQ(FIXErrNumber, 9);
  }
  // In the test generation the fault passes to the caller.
  GLBTestGeneration = -1;
  int32_t g = 8;
  EXPECT_THROW(SUBResDefect5x5(RMMat[4], 4, RMMat[0], 0, g, 0), platform::RuntimeFault);
}


// ---- vector paths ---------------------------------------------------------------------------

// Every vector level the processor has, on one thread and on several, gives
// the reference: rows wide enough for the largest groups of gaps (16, 8)
// and a remainder, rows handed to the threads out of order.
TEST_F(DefectTest, EveryVectorLevelAndThreadCountGivesTheReference) {
  struct Restore {
    // The destructor puts the vector level, the pool size and the share delay back even when an
    // ASSERT leaves the test early.
    ~Restore() {
      raster::simd::limitLevel(raster::simd::Level::Avx512);
      raster::setPoolSize(0);
      raster::setShareAfter(std::chrono::nanoseconds{-1});
    }
  } restore;
  // A store this small would run on the calling thread alone: the workers
  // take part from the first row on.
  raster::setShareAfter(std::chrono::nanoseconds{0});
  // 170 interior columns are 10 groups of 16 plus 8 plus 2, so the 16-wide and 8-wide groups and
  // the scalar remainder all run.
  gappySource(170, 40, 2);
  const ImageMatrix before = RMMat[4];
  const struct {
    const char* what;
    int32_t p1, p2;
  } cases[] = {{"dif", 9, 4}, {"dif", 5, 1}, {"lev", 7, 3}, {"int", 6, 0}};
  for (const auto& c : cases) {
    std::vector<float> reference;
    for (raster::simd::Level level : {raster::simd::Level::Avx512, raster::simd::Level::Avx2, raster::simd::Level::Sse2}) {
      for (int threads : {1, 5}) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.p1) + " level " +
                     std::to_string(static_cast<int>(level)) + " threads " + std::to_string(threads));
        raster::simd::limitLevel(level);
        raster::setPoolSize(threads);
        int32_t p = c.p1;
        if (std::string(c.what) == "int") SUBResDefectInterpolate(RMMat[4], 4, RMMat[0], 0, p);
        else SUBResDefectRestore(RMMat[4], 4, RMMat[0], 0, p, c.p2, std::string(c.what) == "dif" ? -1 : 0);
        ASSERT_EQ(FIXErrCode, 0);
        ASSERT_TRUE(bitEqual(RMMat[4], std::vector<float>(before.data(), before.data() + before.size())));
        // The first run (AVX-512, one thread) is checked against numpy. Every later level and
        // thread count must equal that result bit for bit.
        if (reference.empty()) {
          expectReference(before, c.what, c.p1, c.p2);
          reference.assign(RMMat[0].data(), RMMat[0].data() + RMMat[0].size());
        } else {
          EXPECT_TRUE(bitEqual(RMMat[0], reference));
        }
      }
    }
  }
}

}  // namespace
