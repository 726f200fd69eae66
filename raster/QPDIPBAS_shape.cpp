// DIPBasResizeMatrix, DIPBasSetBandCount and DIPBasTranspose: the image
// matrix's size, band count and orientation.
#include "raster/QPDIPBAS_shape.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPSUBRES.h"
#include "raster/RasterFrame.h"

namespace {

using raster::kEmpty;

// A geo distance rounded to four decimals, as a fixed-point field value.
int64_t fixedPoint(double v) {
  const auto r = platform::toInt64(v * 10000.0);
  if (!r) platform::raiseFault(platform::kFaultOverflow);
  return *r;
}

void requireUsualBounds(const ImageMatrix& m) {
  raster::requireArray(m);
  if (m.xlo() != -15 || m.ylo() != -15 || m.blo() != 1) platform::raiseFault(platform::kFaultSubscript);
}

// Where source pixel (x, y) lands for a mode: target column tx and row ty.
struct Mapping {
  bool exchanged = true;  // target columns come from source rows
  bool flipX = false;     // x becomes X + 1 - x
  bool flipY = false;     // y becomes Y + 1 - y
  bool valid = false;
  int64_t X = 0, Y = 0;

  int64_t fx(int64_t x) const { return flipX ? X + 1 - x : x; }
  int64_t fy(int64_t y) const { return flipY ? Y + 1 - y : y; }
  int64_t tx(int64_t x, int64_t y) const { return exchanged ? fy(y) : fx(x); }
  int64_t ty(int64_t x, int64_t y) const { return exchanged ? fx(x) : fy(y); }
};

Mapping mappingOf(int32_t mode, int64_t X, int64_t Y) {
  Mapping m;
  m.X = X;
  m.Y = Y;
  m.valid = mode >= 1 && mode <= 7;
  switch (mode) {
    case 1: m.flipX = true; break;                                   // (y, X+1-x)
    case 2: m.exchanged = false; m.flipX = m.flipY = true; break;    // (X+1-x, Y+1-y)
    case 3: m.flipY = true; break;                                   // (Y+1-y, x)
    case 4: m.exchanged = false; m.flipY = true; break;              // (x, Y+1-y)
    case 5: m.flipX = m.flipY = true; break;                         // (Y+1-y, X+1-x)
    case 6: m.exchanged = false; m.flipX = true; break;              // (X+1-x, y)
    case 7: break;                                                   // (y, x)
    default: break;
  }
  return m;
}

typedef float vf4 __attribute__((vector_size(16)));
typedef int32_t vi4 __attribute__((vector_size(16)));

// o[-i] = in[i] for i = 0..n-1, four values at a time.
void reversedCopy(const float* __restrict in, float* __restrict o, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    vf4 v;
    std::memcpy(&v, in + i, sizeof v);
#if defined(__clang__)
    v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
#else
    v = __builtin_shuffle(v, vi4{3, 2, 1, 0});
#endif
    std::memcpy(o - i - 3, &v, sizeof v);
  }
  for (; i < n; ++i) o[-i] = in[i];
}

// Source rows ya..yb, columns xa..xb (all bands) into the target; zero
// writes 0 instead of the source values. Exchanged modes go in tiles of 32
// columns so that both sides stay in the cache.
void transposeRows(const ImageMatrix& S, ImageMatrix& T, const Mapping& m, int64_t ya, int64_t yb, int64_t xa,
                   int64_t xb, bool zero) {
  const int64_t bands = S.bhi();
  const int64_t txlo = T.xlo();
  if (!m.exchanged) {
    const int64_t n = xb - xa + 1;
    for (int64_t y = ya; y <= yb; ++y)
      for (int64_t b = 1; b <= bands; ++b) {
        const float* in = S.row(y, b) + (xa - S.xlo());
        float* out = T.row(m.fy(y), b);
        if (!m.flipX) {
          if (zero) std::memset(out + (xa - txlo), 0, static_cast<size_t>(n) * sizeof(float));
          else std::memcpy(out + (xa - txlo), in, static_cast<size_t>(n) * sizeof(float));
        } else {
          float* o = out + (m.fx(xa) - txlo);  // descending from here
          if (zero) std::memset(o - (n - 1), 0, static_cast<size_t>(n) * sizeof(float));
          else reversedCopy(in, o, n);
        }
      }
    return;
  }
  const int64_t sxlo = S.xlo();
  const int64_t ny = yb - ya + 1;
  const int64_t stride = S.nx();
  const int64_t step = m.flipY ? -1 : 1;
  constexpr int64_t kTile = 32;
  for (int64_t b = 1; b <= bands; ++b) {
    const float* base = S.row(ya, b) - sxlo;  // element (x, ya)
    for (int64_t x0 = xa; x0 <= xb; x0 += kTile) {
      const int64_t x1 = std::min(xb, x0 + kTile - 1);
      for (int64_t x = x0; x <= x1; ++x) {
        float* out = T.row(m.fx(x), b) + (m.fy(ya) - txlo);
        if (zero) {
          for (int64_t i = 0; i < ny; ++i) out[i * step] = 0.0f;
        } else {
          const float* in = base + x;
          for (int64_t i = 0; i < ny; ++i) out[i * step] = in[i * stride];
        }
      }
    }
  }
}

}  // namespace

void DIPBasResizeMatrix(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t W, int32_t H,
                        int32_t c0, int32_t r0, bool borderFlag) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bildgrösse ändern", true, [&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    raster::requireArray(src);
    // The target is dimensioned before the source is read: one array for both
    // would be read after it changed.
    if (&src == &dst || srcStore == dstStore) platform::raiseFault(platform::kFaultInvalidCall);
    const int64_t bands = src.bhi();
    if (borderFlag) {
      int32_t mode = 1;
      double c = kEmpty;
      SUBResOuterBorder(src, srcStore, mode, c, 16);
    }
    double PX = 1, PY = 1;
    FIXCoordGetPixelSize(RMHeader[srcStore], PX, PY);
    // A source whose pixel size cannot be formed gives the new corners no
    // base: the trapped fault ends the operation, as does a corner beyond
    // the fixed-point field.
    FIXRaiseTrappedFault();
    FIXHeader h = RMHeader[srcStore];
    h.ImgXXXX = {W, 0};
    h.ImgYYYY = {H, 0};
    h.GeoSWPX = platform::checkedAdd(h.GeoSWPX, fixedPoint((static_cast<double>(c0) - 1.0) * PX));
    h.GeoSWPY = platform::checkedAdd(h.GeoSWPY, fixedPoint((static_cast<double>(r0) - 1.0) * PY));
    h.GeoNEPX = platform::checkedAdd(h.GeoSWPX, fixedPoint((static_cast<double>(W) - 1.0) * PX));
    h.GeoNEPY = platform::checkedAdd(h.GeoSWPY, fixedPoint((static_cast<double>(H) - 1.0) * PY));

    raster::status("Speicher reservieren.");
    const int64_t xhi = static_cast<int64_t>(W) + 16, yhi = static_cast<int64_t>(H) + 16;
    // Bounds that form no array or one beyond memory fail before the target
    // changes; the target is dimensioned before its entry describes it.
    if (!dst.fitsMemory(-15, xhi, -15, yhi, 1, bands)) throw std::bad_alloc();
    dst.redimNoFill(-15, xhi, -15, yhi, 1, bands);
    RMHeader[dstStore] = h;
    RMOccupied[dstStore] = -1;
    HFS().ProgressBar1().setMax(static_cast<double>(static_cast<int64_t>(H) + 16) / 20.0);

    // Target columns whose source column lies inside the source array.
    const int64_t dx = static_cast<int64_t>(c0) - 1, dy = static_cast<int64_t>(r0) - 1;
    const int64_t xin0 = std::max<int64_t>(-15, src.xlo() - dx), xin1 = std::min<int64_t>(xhi, src.xhi() - dx);
    const int64_t n = dst.nx();
    // Rows run on several threads; the frame hands them out in stretches that
    // end at the abort's row, so after an abort the highest row written is the
    // last one done.
    std::atomic<int64_t> done{-16};
    const bool goOn = raster::rowLoop(-15, yhi, "Bildmatrixgrößenänderung", [&](int64_t y) {
      const int64_t sy = y + dy;
      for (int64_t b = 1; b <= bands; ++b) {
        float* out = dst.row(y, b);
        if (sy < src.ylo() || sy > src.yhi() || xin0 > xin1) {
          std::fill(out, out + n, kEmpty);
          continue;
        }
        const float* in = src.row(sy, b);
        std::fill(out, out + (xin0 + 15), kEmpty);
        std::memcpy(out + (xin0 + 15), in + (xin0 + dx - src.xlo()), static_cast<size_t>(xin1 - xin0 + 1) * sizeof(float));
        std::fill(out + (xin1 + 16), out + n, kEmpty);
      }
      for (int64_t d = done.load(); d < y && !done.compare_exchange_weak(d, y);) {
      }
      return raster::RowSpan{};
    });
    if (!goOn) {
      // The rows not reached keep the 0 of a fresh target.
      for (int64_t b = 1; b <= bands; ++b)
        for (int64_t y = done.load() + 1; y <= yhi; ++y) std::fill(dst.row(y, b), dst.row(y, b) + n, 0.0f);
      return;
    }
    raster::status("Bildmatrixgrößenänderung: Fertig.");
  });
}

void DIPBasSetBandCount(ImageMatrix& m, int32_t store, int32_t& n) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Änderung der Bildbandanzahl.", true, [&] {
    if (n < 1) n = 1;
    if (n > 32) n = 32;
    raster::requireStore(store);
    raster::requireArray(m);
    if (m.blo() != 1) platform::raiseFault(platform::kFaultSubscript);
    const int64_t old = m.bhi();
    if (n <= old) {
      // Bands are outermost: the kept bands are a prefix that stays in place.
      m.redimNoFill(m.xlo(), m.xhi(), m.ylo(), m.yhi(), 1, n);
    } else {
      ImageMatrix grown;
      grown.redimNoFill(m.xlo(), m.xhi(), m.ylo(), m.yhi(), 1, n);
      const size_t kept = static_cast<size_t>(m.size());
      std::memcpy(grown.data(), m.data(), kept * sizeof(float));
      std::memset(grown.data() + kept, 0, (static_cast<size_t>(grown.size()) - kept) * sizeof(float));
      m.swap(grown);
    }
    RMHeader[store].ImgNofB = {n, 0};
    raster::status("Bandanzahl auf  " + std::to_string(n) + " geändert.");
  });
}

void DIPBasTranspose(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t mode) {
  raster::runOperation(raster::FaultStyle::Reporting, "Fehler bei Bild drehen/spiegeln", GLBTestGeneration == 0, [&] {
    raster::requireStore(srcStore);
    raster::requireStore(dstStore);
    requireUsualBounds(src);
    if (&src == &dst || srcStore == dstStore) platform::raiseFault(platform::kFaultInvalidCall);
    const int64_t L1 = src.xlo(), U1 = src.xhi(), L2 = src.ylo(), U2 = src.yhi(), B = src.bhi();
    const Mapping m = mappingOf(mode, U1 - 16, U2 - 16);
    FIXHeader h = RMHeader[srcStore];
    if (m.exchanged) {
      dst.redimNoFill(L2, U2, L1, U1, 1, B);
      std::swap(h.ImgXXXX, h.ImgYYYY);
      std::swap(h.GeoSWPX, h.GeoSWPY);
      std::swap(h.GeoNEPX, h.GeoNEPY);
    } else {
      dst.redimNoFill(L1, U1, L2, U2, 1, B);
    }
    RMOccupied[dstStore] = -1;
    RMHeader[dstStore] = h;
    // Every target cell is written once: the rows from the source, the cells
    // of the unread margin row and column -15 here.
    if (!m.valid) {
      dst.fill(0.0f);
    } else {
      for (int64_t b = 1; b <= B; ++b) {
        for (int64_t y = L2; y <= U2; ++y) dst.at(m.tx(L1, y), m.ty(L1, y), b) = 0.0f;
        for (int64_t x = L1; x <= U1; ++x) dst.at(m.tx(x, L2), m.ty(x, L2), b) = 0.0f;
      }
    }
    int32_t shown = dstStore;
    HFS().PICShoImageInfo(shown);
    HFS().ProgressBar1().setMax(static_cast<double>(U2) / 20.0);

    // sequential: a source row lands in a target column, so the rows are
    // written in strips ending at a poll row (every 20th) and polled after.
    constexpr int64_t kStrip = 80;
    int64_t y = L2 + 1;
    while (y <= U2) {
      int64_t end = y + kStrip - 1;
      end -= ((end % 20) + 20) % 20;  // the strip's last poll row (one lies in any 20 rows)
      end = std::min(end, U2);
      if (m.valid) transposeRows(src, dst, m, y, end, L1 + 1, U1, false);
      for (int64_t r = y; r <= end; ++r) {
        if (DIPBasProgress(static_cast<int32_t>(r), "Transponieren") == -1) {
          // What the strip wrote past the aborted row goes back to 0.
          if (m.valid && r < end) transposeRows(src, dst, m, r + 1, end, L1 + 1, U1, true);
          if (m.valid && end < U2) transposeRows(src, dst, m, end + 1, U2, L1 + 1, U1, true);
          return;
        }
      }
      y = end + 1;
    }
    raster::status("Transponieren: Fertig.");
  });
}
