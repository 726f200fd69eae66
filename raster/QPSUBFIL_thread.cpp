// "Fadenerosion" and "Fadenfilter": filters of thread images, whose
// background is empty (-9999) and whose lines are runs of filled pixels.
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "raster/QPSUBFIL.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"
#include "raster/RasterSimd.h"

namespace {

using raster::kEmpty;
using raster::simd::load4;
using raster::simd::splat4;
using raster::simd::store4;
using raster::simd::vf4;
using raster::simd::vi4;

// Store slot the erosion takes over as its scratch image: odd passes and pass A write into it, and
// the pass after each one reads it back into dst.
constexpr int32_t kWorkStore = 25;

// Neighbour offsets (dx, dy), y growing to the north.
struct Off {
  int32_t dx, dy;
};
// The eight compass neighbours. Because y grows to the north, N is row y + 1 and S is row y - 1.
constexpr Off N{0, 1}, NE{1, 1}, E{1, 0}, SE{1, -1}, S{0, -1}, SW{-1, -1}, W{-1, 0}, NW{-1, 1};

// Erosion passes 1..8: the three neighbours that must be filled, then the
// three that must be empty.
constexpr Off kErosion[8][6] = {
    {NW, W, SW, NE, E, SE}, {S, SE, E, W, NW, N}, {NW, N, NE, SW, S, SE}, {SW, W, S, N, E, NE},
    {NE, E, SE, NW, W, SW}, {NW, W, N, S, SE, E}, {SW, S, SE, NW, N, NE}, {N, E, NE, S, SW, W},
};

// One erosion pass over row y: out = in, emptied where the pattern holds.
// Returns the pixels it emptied that were filled.
int64_t erodeRow(const ImageMatrix& in, ImageMatrix& out, int64_t band, int64_t y, const Off* pat) {
  // Only interior columns are tested. The pointers start one past the row start, so i = 0 is
  // column 1, and neighbours at dx = -1 and +1 stay inside the row. For nx = 10, cols = 8 covers
  // columns 1 to 8.
  const int64_t cols = in.nx() - 2;
  if (cols <= 0) return 0;
  const float* c = in.row(y, band) + 1;
  const float* q[6];
  // q[j][i] is neighbour j of pixel i. The caller passes rows ylo + 1 to yhi - 1 only, so rows y -
  // 1 and y + 1 exist.
  for (int j = 0; j < 6; ++j) q[j] = in.row(y + pat[j].dy, band) + 1 + pat[j].dx;
  float* o = out.row(y, band) + 1;
  const vf4 e4 = splat4(kEmpty);
  int64_t removed = 0, i = 0;
  // A true comparison lane holds -1, so subtracting a mask adds 1 for each lane that hit.
  vi4 cnt{};
  for (; i + 4 <= cols; i += 4) {
    // The pixel's own value is not part of the test. An empty pixel that matches stays empty and
    // is not counted.
    const vi4 hit = (load4(q[0] + i) != e4) & (load4(q[1] + i) != e4) & (load4(q[2] + i) != e4) &
                    (load4(q[3] + i) == e4) & (load4(q[4] + i) == e4) & (load4(q[5] + i) == e4);
    const vf4 v = load4(c + i);
    cnt -= hit & (v != e4);
    store4(o + i, hit ? e4 : v);
  }
  for (int k = 0; k < 4; ++k) removed += cnt[k];
  // Tail for the last cols % 4 columns, using the same test one pixel at a time. For cols = 10 the
  // vector loop covers 0..7 and this loop covers 8 and 9.
  for (; i < cols; ++i) {
    const bool hit = q[0][i] != kEmpty && q[1][i] != kEmpty && q[2][i] != kEmpty && q[3][i] == kEmpty &&
                     q[4][i] == kEmpty && q[5][i] == kEmpty;
    if (hit && c[i] != kEmpty) ++removed;
    o[i] = hit ? kEmpty : c[i];
  }
  return removed;
}

// Completion pass A (a = W, b = S, empty N, E, NE, SW) or B (a = N, b = E,
// empty S, W, SW, NE) over row y: an empty pixel between the two filled
// neighbours gets their mean.
void completeRow(const ImageMatrix& in, ImageMatrix& out, int64_t band, int64_t y, bool passA) {
  const int64_t cols = in.nx() - 2;
  if (cols <= 0) return;
  const Off fa = passA ? W : N, fb = passA ? S : E;
  // Pass A needs N, E, NE and SW empty; pass B needs the opposite points S, W, SW and NE. All four
  // must be empty, so their order does not matter.
  const Off emp[4] = {passA ? N : S, passA ? E : W, passA ? NE : SW, passA ? SW : NE};
  const float* c = in.row(y, band) + 1;
  const float* a = in.row(y + fa.dy, band) + 1 + fa.dx;
  const float* b = in.row(y + fb.dy, band) + 1 + fb.dx;
  const float* q[4];
  for (int j = 0; j < 4; ++j) q[j] = in.row(y + emp[j].dy, band) + 1 + emp[j].dx;
  float* o = out.row(y, band) + 1;
  const auto hitAt = [&](int64_t i) {
    return c[i] == kEmpty && a[i] != kEmpty && b[i] != kEmpty && q[0][i] == kEmpty && q[1][i] == kEmpty &&
           q[2][i] == kEmpty && q[3][i] == kEmpty;
  };
  const vf4 e4 = splat4(kEmpty);
  int64_t i = 0;
  for (; i + 4 <= cols; i += 4) {
    const vf4 v = load4(c + i);
    // The block is copied first so that lanes without a hit keep their input; hit lanes are
    // overwritten below.
    store4(o + i, v);
    const vi4 hit = (v == e4) & (load4(a + i) != e4) & (load4(b + i) != e4) & (load4(q[0] + i) == e4) &
                    (load4(q[1] + i) == e4) & (load4(q[2] + i) == e4) & (load4(q[3] + i) == e4);
    bool any = false;
    for (int k = 0; k < 4; ++k) any |= hit[k] != 0;
    if (!any) continue;
    for (int k = 0; k < 4; ++k)
      if (hit[k]) o[i + k] = subfil::mean(b[i + k], a[i + k]);
  }
  for (; i < cols; ++i) o[i] = hitAt(i) ? subfil::mean(b[i], a[i]) : c[i];
}

}  // namespace

// Steps in order: the target and work image are set up, src is copied into dst, and dst gets an
// empty margin. Then iterations of ten passes alternate between dst and the work image until
// nothing is removed or 20 iterations have run.
void SUBFilThreadErosion(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    ImageMatrix& work = RMMat[kWorkStore];
    // The work image has the same bounds and bands as src and is zero-filled, so every row the
    // passes address exists.
    work.redim(src.xlo(), src.xhi(), src.ylo(), src.yhi(), src.blo(), src.bhi(), 0.0f);
    RMHeader[kWorkStore] = RMHeader[srcStore];
    RMOccupied[kWorkStore] = -1;
    RMFileName[kWorkStore] = "<Arbeitsbild Faden Erosionsfilter>";

    // The copy may change GLBUndoValid and FIXErrCode. The undo flag is saved and put back, and
    // the code is cleared so that only the copy's own failure is tested.
    const int16_t undo = GLBUndoValid;
    const uint8_t err = FIXErrCode;
    FIXErrCode = 0;
    DIPBasCopyArray(srcStore, dstStore);
    GLBUndoValid = undo;
    // A refused or failed copy leaves nothing to erode; its code stays.
    if (FIXErrCode != 0) return;
    // After a good copy, the code held on entry is put back.
    FIXErrCode = err;
    int32_t mode = 1;
    double c = kEmpty;
    SUBResOuterBorder(dst, dstStore, mode, c, 16);
    raster::setProgressMax(dst);

    platform::StatusSink& text1 = HFS().Text1();
    // One count per row of the current pass, indexed y - ylo. Each row writes only its own slot.
    std::vector<int64_t> removedInRow(static_cast<size_t>(dst.ny()));
    const int64_t y0 = dst.ylo() + 1, y1 = dst.yhi() - 1;
    int32_t iteration = 0;
    for (;;) {
      ++iteration;
      int64_t removed = 0;
      text1.setText(std::to_string(iteration) + " ...");
      bool again = false;
      for (int64_t band = dst.blo(); band <= dst.bhi() && !again; ++band) {
        for (int k = 1; k <= 8; ++k) {
          // Odd passes read dst and write work, even passes do the reverse, so pass 8 leaves its
          // result in dst. Pass A then writes work and pass B writes dst again.
          const bool intoWork = k % 2 == 1;
          const ImageMatrix& in = intoWork ? dst : work;
          ImageMatrix& out = intoWork ? work : dst;
          // The slots are reset for each pass, but removed is not. It sums every pass of this
          // iteration, and Text1 shows that running total.
          std::fill(removedInRow.begin(), removedInRow.end(), 0);
          const std::string title = raster::bandTitle("Thread-Erosion, Pass " + std::to_string(k) + "/8", band);
          // The passes overwrite images that held the previous pass, and no
          // span tells the frame what to set back: one thread.
          const bool goOn = raster::rowLoop(
              y0, y1, title,
              [&](int64_t y) {
                removedInRow[static_cast<size_t>(y - dst.ylo())] = erodeRow(in, out, band, y, kErosion[k - 1]);
                return raster::RowSpan{};
              },
              raster::kSequential);
          for (int64_t r : removedInRow) removed += r;
          // An abort leaves without the end status. The count of this pass has already been added.
          if (!goOn) return;
          text1.setText(std::to_string(iteration) + "/20 " + std::to_string(k) + ": " + std::to_string(removed) +
                        " PIXEL");
        }
        for (const bool passA : {true, false}) {
          const ImageMatrix& in = passA ? dst : work;
          ImageMatrix& out = passA ? work : dst;
          const std::string title = raster::bandTitle(
              std::string("Thread-Erosion, Achternachbarschaftsergänzungspass ") + (passA ? "A" : "B"), band);
          const bool goOn = raster::rowLoop(
              y0, y1, title,
              [&](int64_t y) {
                completeRow(in, out, band, y, passA);
                return raster::RowSpan{};
              },
              raster::kSequential);
          if (!goOn) return;
          text1.setText(passA ? "A" : "B");
        }
        // Another iteration runs only when something was removed and fewer than 20 iterations have
        // run. At iteration 20 the loop ends even if pixels were still removed.
        again = removed != 0 && iteration < 20;
      }
      if (!again) break;
      // Show the state between iterations; the display must not take the
      // progress bar's maximum with it.
      platform::ProgressSink& bar = HFS().ProgressBar1();
      const double max = bar.max();
      int32_t shown = dstStore;
      HFS().PICShoStore(shown, false);
      bar.setMax(max);
    }
    raster::status("Thread-Erosion: Fertig.");
  });
}

// Each interior pixel of src is tested against its four edge neighbours and written to dst. The
// outermost ring of rows and columns is never visited.
void SUBFilThread(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    const int64_t nx = src.nx(), cols = nx - 2;
    const vf4 e4 = splat4(kEmpty);
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const bool goOn =
          raster::rowLoop(src.ylo() + 1, src.yhi() - 1, raster::bandTitle("Thread-Filter", band), [&](int64_t y) {
            if (cols <= 0) return raster::RowSpan{};
            const float* c = src.row(y, band) + 1;
            // Rows lie nx floats apart, with row y + 1 after row y. So c + nx is the northern
            // neighbour and c - nx the southern one.
            const float* up = c + nx;
            const float* dn = c - nx;
            float* o = dst.row(y, band) + 1;
            int64_t i = 0;
            for (; i + 4 <= cols; i += 4) {
              const vf4 v = load4(c + i), w = load4(c + i - 1), n = load4(up + i), e = load4(c + i + 1),
                        s = load4(dn + i);
              // Each true lane is -1, so each sum runs from 0 to -4, and exactly two matches give
              // -2. For W = E = c with N and S empty, eq = em = -2 and c is kept.
              const vi4 eq = (w == v) + (n == v) + (e == v) + (s == v);
              const vi4 em = (w == e4) + (n == e4) + (e == e4) + (s == e4);
              store4(o + i, ((eq == -2) & (em == -2)) ? v : e4);
            }
            for (; i < cols; ++i) {
              const float v = c[i], w = c[i - 1], n = up[i], e = c[i + 1], s = dn[i];
              const int eq = (w == v) + (n == v) + (e == v) + (s == v);
              const int em = (w == kEmpty) + (n == kEmpty) + (e == kEmpty) + (s == kEmpty);
              o[i] = eq == 2 && em == 2 ? v : kEmpty;
            }
            return raster::RowSpan{};
          });
      // An abort stops the remaining bands and skips the end status.
      if (!goOn) return;
    }
    raster::status("Thread-Filter: Fertig.");
  });
}
