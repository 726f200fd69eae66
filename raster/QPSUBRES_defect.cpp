// "Fehlpixelrestauration", "Fehlpixeldif/off", "Fehlpixeldifferentialrestauration"
// and "Fehlpixelinterpolation": gaps (-9999) closed from the present pixels
// around them. Each empty pixel reads only the source, never a result of the
// same run, so rows run on all threads where the status texts allow it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "matlib/MATLIB.h"
#include "platform/fault.h"
#include "raster/QPDIPBAS_filters.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"

namespace {

using raster::kEmpty;

// The store that keeps the source's copy while its margin is emptied, and the
// two that hold the gradients of the differential restoration.
constexpr int32_t kSaveStore = 31;
constexpr int32_t kDxStore = 28;
constexpr int32_t kDyStore = 29;

// The loops run over the array's bounds; a header that claims more columns or
// rows than the array holds is refused before anything changes.
void requireHeaderInside(const ImageMatrix& m, int32_t store) {
  raster::requireArray(m);
  const FIXHeader& h = RMHeader[store];
  if (static_cast<int64_t>(h.ImgXXXX.lo) + 16 > m.xhi() || static_cast<int64_t>(h.ImgYYYY.lo) + 16 > m.yhi())
    platform::raiseFault(platform::kFaultSubscript);
}

void requireTwoStores(const ImageMatrix& src, int32_t srcStore, const ImageMatrix& dst, int32_t dstStore) {
  raster::requireStore(srcStore);
  raster::requireStore(dstStore);
  // The target is written while the source is read.
  if (&src == &dst || srcStore == dstStore) platform::raiseFault(platform::kFaultInvalidCall);
  requireHeaderInside(src, srcStore);
}

// All 16 margin rings -9999, so that neighbours outside the matrix count as
// missing.
void emptyMargin(ImageMatrix& m, int32_t store) {
  int32_t mode = 1;
  double c = kEmpty;
  SUBResOuterBorder(m, store, mode, c, 16);
}

void text1(const std::string& t) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(t);
  s.refresh();
}

// ---- 5 x 5 ----------------------------------------------------------------------

constexpr int32_t kBinomial5[5] = {1, 4, 6, 4, 1};

// One row: out[p] for the pixels p of the row whose rows y-2..y+2 are r[0..4],
// all pointing at the same column.
void defect5x5Row(const float* const r[5], float* out, int64_t n, int32_t G) {
  for (int64_t p = 0; p < n; ++p) {
    const float v = r[2][p];
    if (v != kEmpty) {
      out[p] = v;
      continue;
    }
    float S = 0.0f;
    int32_t W = 0;
    for (int a = -2; a <= 2; ++a) {
      for (int b = -2; b <= 2; ++b) {
        if (a == 0 && b == 0) continue;
        const float u = r[b + 2][p + a];
        if (u == kEmpty) continue;
        const int32_t w = kBinomial5[a + 2] * kBinomial5[b + 2];
        S = S + static_cast<float>(w) * u;
        W += w;
      }
    }
    out[p] = W >= G ? S / static_cast<float>(W) : kEmpty;
  }
}

// ---- n x n restoration ------------------------------------------------------------

// The threshold on the present share of the kernel weight.
double restoreThreshold(int32_t n, int32_t L) {
  const int32_t d = (n - 1) / 2;
  double A = 0.25, B = std::ldexp(1.0, -3 * d);
  if (n == 3) {
    A = 0.75;
    B = 0.0625;
  }
  const double C = std::sqrt(A * B);
  switch (L) {
    case 1: return A;
    case 2: return std::sqrt(A * C);
    case 3: return C;
    case 4: return std::sqrt(B * C);
    case 5: return B;
    default: return 0.0;
  }
}

struct RestoreParams {
  int32_t d = 1;
  double K = 1.0, T = 0.0;
  bool differential = false;
  std::vector<double> w;  // [(k + d) * n + (l + d)], column offset k, row offset l
};

// One row. s, gx, gy: rows y-d..y+d of the source and the two gradient images,
// each pointing at the first column computed.
void restoreRow(const RestoreParams& P, const float* const* s, const float* const* gx, const float* const* gy,
                float* out, int64_t cols) {
  const int32_t d = P.d, n = 2 * d + 1;
  for (int64_t p = 0; p < cols; ++p) {
    const float v = s[d][p];
    if (v != kEmpty) {
      out[p] = v;
      continue;
    }
    double W = 0.0, S = 0.0, Gy = 0.0;
    float Gx = 0.0f;
    for (int32_t k = -d; k <= d; ++k) {
      const double* wk = P.w.data() + static_cast<size_t>((k + d) * n + d);
      for (int32_t l = -d; l <= d; ++l) {
        if (k == 0 && l == 0) continue;
        const float u = s[l + d][p + k];
        if (u == kEmpty) continue;
        const double w = wk[l];
        W += w;
        S += w * u;
        if (P.differential) {
          Gx = static_cast<float>(Gx - w * k * gx[l + d][p + k]);
          Gy = Gy - w * l * gy[l + d][p + k];
        }
      }
    }
    W /= P.K;
    S /= P.K;
    Gx = static_cast<float>(Gx / P.K);
    Gy /= P.K;
    if (W > P.T)
      out[p] = static_cast<float>(P.differential ? (S + Gx + Gy) / W : S / W);
    else
      out[p] = kEmpty;
  }
}

// ---- octant interpolation ------------------------------------------------------------

struct OctantOffset {
  int32_t dx, dy, octant;  // octant 0..7
  double w;                // 1 / r^2, r in single precision
};

// The pixels of the eight octants in scan order: ring i = 1..R, k = 0..i.
// The centre (i = 0) is the gap itself and never present.
std::vector<OctantOffset> octantOffsets(int32_t R) {
  std::vector<OctantOffset> v;
  v.reserve(static_cast<size_t>(R + 1) * static_cast<size_t>(R + 2) * 4);
  for (int32_t i = 1; i <= R; ++i) {
    for (int32_t k = 0; k <= i; ++k) {
      const int32_t xy[8][2] = {{k, i}, {i, k}, {k, -i}, {i, -k}, {-k, i}, {-i, k}, {-k, -i}, {-i, -k}};
      for (int32_t o = 0; o < 8; ++o) {
        const int32_t dx = xy[o][0], dy = xy[o][1];
        const float r = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        v.push_back({dx, dy, o, 1.0 / (static_cast<double>(r) * static_cast<double>(r))});
      }
    }
  }
  return v;
}

struct Recorded {
  double w;
  float v;
};

// One row. rows[dy + R]: source row y + dy at the first column computed.
void interpolateRow(const std::vector<OctantOffset>& offs, int32_t R, const float* const* rows, float* out,
                    int64_t cols, std::vector<Recorded>& rec) {
  for (int64_t p = 0; p < cols; ++p) {
    const float v = rows[R][p];
    if (v != kEmpty) {
      out[p] = v;
      continue;
    }
    int32_t count[8] = {};
    size_t m = 0;
    double sumW = 0.0;
    for (const OctantOffset& o : offs) {
      const float u = rows[o.dy + R][p + o.dx];
      if (u == kEmpty) continue;
      ++count[o.octant];
      rec[m++] = {o.w, u};
      sumW += o.w;
    }
    // Octants 1/7, 2/8, 3/5 and 4/6 face each other.
    const bool enclosed = (count[0] && count[6]) || (count[1] && count[7]) || (count[2] && count[4]) ||
                          (count[3] && count[5]);
    if (!enclosed) {
      out[p] = kEmpty;
      continue;
    }
    double acc = 0.0;
    for (size_t j = 0; j < m; ++j) acc += rec[j].w / sumW * rec[j].v;
    out[p] = static_cast<float>(acc);
  }
}

}  // namespace

void SUBResDefect5x5(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& G,
                     int16_t keep) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    requireTwoStores(src, srcStore, dst, dstStore);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    if (G < 8) G = 8;
    if (keep == 0) DIPBasCopyArray(srcStore, kSaveStore);
    emptyMargin(src, srcStore);
    if (G > 220) G = 220;
    const int32_t g = G;
    const int64_t x0 = src.xlo() + 8, cols = src.nx() - 16;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const bool goOn = raster::rowLoop(
          src.ylo() + 8, src.yhi() - 8, raster::bandTitle("Fehlpixelrestauration (5*5)", band), [&](int64_t y) {
            if (cols <= 0) return raster::RowSpan{};
            const float* r[5];
            for (int j = 0; j < 5; ++j) r[j] = src.row(y + j - 2, band) + (x0 - src.xlo());
            float* out = dst.row(y, band) + (x0 - dst.xlo());
            defect5x5Row(r, out, cols, g);
            return raster::RowSpan{out, cols};
          });
      if (!goOn) return;
    }
    if (keep == 0) DIPBasCopyArray(kSaveStore, srcStore);
    GLBUndoValid = -1;
    raster::status("Fehlpixelinterpolation (5*5): Fertig.");
  });
}

void SUBResDefectRestore(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& n,
                         int32_t L, int16_t differential) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    requireTwoStores(src, srcStore, dst, dstStore);
    RMHeader[dstStore] = RMHeader[srcStore];
    RMOccupied[dstStore] = -1;
    n = std::clamp<int32_t>(n, 3, 33);
    if (n % 2 == 0) --n;
    RestoreParams P;
    P.d = (n - 1) / 2;
    P.differential = differential == -1;
    const std::string title =
        (differential != 0 ? "Differential-Fehlpixelrestauration" : "Nivellierende Fehlpixelrestauration") +
        std::string(", ") + std::to_string(n) + "*" + std::to_string(n);
    P.T = restoreThreshold(n, L);
    MATMatrix kernel;
    int32_t kn = n;
    MatBinomialKernel(kn, kernel);
    P.K = std::ldexp(1.0, 2 * n - 2);
    P.w.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
      for (int32_t l = 0; l < n; ++l) P.w[static_cast<size_t>(k * n + l)] = kernel(k + 1, l + 1);

    // The preparation stops only on an abort; any other code of a step is
    // left for the dispatcher to report.
    auto aborted = [] { return FIXErrCode == 90; };
    text1("PREPARATION");
    DIPBasCopyArray(srcStore, kSaveStore);
    if (!aborted()) emptyMargin(src, srcStore);
    if (!aborted() && P.differential) {
      text1("DIFFERENTIATION DX");
      DIPBasGradientFilter(src, srcStore, RMMat[kDxStore], kDxStore, "DX", "EMPTY");
      if (!aborted()) {
        text1("DIFFERENTIATION DY");
        DIPBasGradientFilter(src, srcStore, RMMat[kDyStore], kDyStore, "DY", "EMPTY");
      }
      // Display levels only: gradients centred on 0.
      for (int32_t k : {kDxStore, kDyStore}) {
        RMHeader[k].RadBLev = 1285000;
        RMHeader[k].RadWLev = -1285000;
      }
    }
    if (!aborted()) {
      DIPBasCopyArray(kSaveStore, srcStore);
      text1("RESTAURATION");
      emptyMargin(src, srcStore);
      DIPBasCopyArray(srcStore, dstStore);
      raster::setProgressMax(dst);
      const int32_t d = P.d;
      const int64_t x0 = src.xlo() + 16, cols = src.nx() - 32;
      const bool withGradients = P.differential && RMMat[kDxStore].nx() == src.nx() &&
                                 RMMat[kDxStore].ny() == src.ny() && RMMat[kDyStore].nx() == src.nx() &&
                                 RMMat[kDyStore].ny() == src.ny();
      // The gradient images exist unless their filter failed; then the
      // restoration cannot run.
      if (P.differential && !withGradients) platform::raiseFault(platform::kFaultSubscript);
      raster::PerWorker<std::vector<const float*>> rowTables(std::vector<const float*>(static_cast<size_t>(3 * n)));
      for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
        if (P.differential && (band > RMMat[kDxStore].bhi() || band > RMMat[kDyStore].bhi()))
          platform::raiseFault(platform::kFaultSubscript);
        raster::LoopOptions opt;
        // A row set back after an abort or a fault is the source's copy again.
        opt.reset = [&, band](int64_t y) {
          std::memcpy(dst.row(y, band), src.row(y, band), static_cast<size_t>(src.nx()) * sizeof(float));
        };
        const bool goOn = raster::rowLoop(
            src.ylo() + 16, src.yhi() - 16, raster::bandTitle(title, band),
            [&](int64_t y) {
              if (cols <= 0) return raster::RowSpan{};
              std::vector<const float*>& t = rowTables.local();
              const float** s = t.data();
              const float** gx = s + n;
              const float** gy = gx + n;
              for (int32_t l = -d; l <= d; ++l) {
                s[l + d] = src.row(y + l, band) + (x0 - src.xlo());
                if (P.differential) {
                  gx[l + d] = RMMat[kDxStore].row(y + l, band) + (x0 - RMMat[kDxStore].xlo());
                  gy[l + d] = RMMat[kDyStore].row(y + l, band) + (x0 - RMMat[kDyStore].xlo());
                }
              }
              float* out = dst.row(y, band) + (x0 - dst.xlo());
              restoreRow(P, s, gx, gy, out, cols);
              return raster::RowSpan{out, cols};
            },
            opt);
        if (!goOn) return;
      }
    }

    if (GLBTestGeneration == 0) {
      DIPBasFreeStore(kDxStore);
      DIPBasFreeStore(kDyStore);
    }
    DIPBasCopyArray(kSaveStore, srcStore);
    DIPBasFreeStore(kSaveStore);
    GLBUndoValid = -1;
    HFS().Text1().setText("");
    HFS().Text2().setText(title + (FIXErrCode == 90 ? ": Abgebrochen." : ": Fertig."));
    HFS().Text1().refresh();
    HFS().Text2().refresh();
    HFS().ProgressBar1().setValue(0);
  });
}

void SUBResDefectInterpolate(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& R) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    R = std::clamp<int32_t>(R, 1, 16);
    requireTwoStores(src, srcStore, dst, dstStore);
    raster::prepareTarget(src, srcStore, dst, dstStore);
    raster::setProgressMax(dst);
    DIPBasCopyArray(srcStore, kSaveStore);
    emptyMargin(src, srcStore);
    const int32_t r = R;
    const std::string window = std::to_string(2 * r + 1);
    const std::string title = "Fehlpixelinterpolation " + window;
    const std::vector<OctantOffset> offs = octantOffsets(r);
    std::vector<Recorded> rec(offs.size());
    std::vector<const float*> rows(static_cast<size_t>(2 * r + 1));
    const int64_t x0 = src.xlo() + 16, cols = src.nx() - 32;
    for (int64_t band = src.blo(); band <= src.bhi(); ++band) {
      const std::string roman = FIXDescRoman(static_cast<double>(band));
      // Per-row texts come before each progress poll, so the rows run in order.
      const bool goOn = raster::rowLoop(
          src.ylo() + 16, src.yhi() - 16, title,
          [&](int64_t y) {
            if (cols <= 0) return raster::RowSpan{};
            for (int32_t dy = -r; dy <= r; ++dy) rows[static_cast<size_t>(dy + r)] = src.row(y + dy, band) + (x0 - src.xlo());
            float* out = dst.row(y, band) + (x0 - dst.xlo());
            interpolateRow(offs, r, rows.data(), out, cols, rec);
            return raster::RowSpan{out, cols};
          },
          [&](int64_t y) {
            raster::status("Fehlpixelinterpolation " + window + ": Band " + roman + ", Zeile " + std::to_string(y));
          });
      if (!goOn) return;
    }
    DIPBasCopyArray(kSaveStore, srcStore);
    GLBUndoValid = -1;
    raster::status("Fehlpixelinterpolation: Fertig.");
  });
}
