// PLTLIB: the pixel primitive, PIXEL, the fat pixel, FATPIXEL and the undo
// record of interactive drawing.
#include <algorithm>
#include <cmath>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "platform/fault.h"
#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace pltdetail {
// Only store 0's array is recorded: the undo step writes into store 0, so a
// capture from another store would put foreign values there.
bool captures(const ImageMatrix& pixels) {
  // The band check guards the row width: each record row holds x, y and only PLTUndoBands values.
  return PLTUndoActive == -1 && &pixels == &RMMat[0] && pixels.nb() <= PLTUndoBands;
}
}  // namespace pltdetail

// ---- the pixel ----------------------------------------------------------------------------

bool PLTPixelCapture(ImageMatrix& pixels, double x, double y, float* px, const float* z) {
  // Row layout is x, y, then the old value of each band. The pixel is overwritten with z here, so
  // a true result tells the caller not to write it again. Callers check for a free row before
  // calling.
  if (!captures(pixels)) return false;
  ++PLTUndoCount;
  float* rec = PLTUndoRecord.row(PLTUndoCount, 1);
  rec[0] = static_cast<float>(x);
  rec[1] = static_cast<float>(y);
  const int64_t nb = pixels.nb(), bandStride = pixels.nx() * pixels.ny();
  for (int64_t b = 0; b < nb; ++b) {
    float* q = px + b * bandStride;
    rec[2 + b] = *q;
    *q = z[b];
  }
  return true;
}

// p is used as an array position; no mapping and no pen size apply.
void PLTPixel(ImageMatrix& pixels, const QRLList<double>& p, const QRLList<float>& z) {
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTPixelRaw(pixels, p(1), p(2), zv);
}

void PLTUndoSavePixel(ImageMatrix& pixels, const std::array<int16_t, 2>& p, const QRLList<float>& z) {
  const float* zv = needValues(z, pixels.nb());
  // A position outside the array raises a subscript fault before anything is recorded or written.
  if (!pixels.contains(p[0], p[1], pixels.blo())) platform::raiseFault(platform::kFaultSubscript);
  undoSaveChecked(&pixels.at(p[0], p[1], pixels.blo()), pixels.nx() * pixels.ny(), pixels.nb(), p[0], p[1], zv,
                  captures(pixels));
}

// The point is mapped through ViaGeo, then kept only within 15/16 pixels of the window, as for
// points.
void PLTPlotPixel(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), true, PLTMapRoute::ViaGeo, x, y);
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  if (x >= -15 && x < W + 16 && y >= -15 && y < H + 16) PLTPixelRaw(pixels, x, y, zv);
}

// ---- the fat pixel ---------------------------------------------------------------------------

void PLTFatPixelRaw(ImageMatrix& pixels, double x, double y, const float* z) {
  // The centre must lie strictly inside the array, one pixel short of the upper bounds, so that
  // the 3 by 3 square around it can fit.
  const double xmax = static_cast<double>(pixels.xhi()), ymax = static_cast<double>(pixels.yhi());
  const double xmin = static_cast<double>(pixels.xlo()), ymin = static_cast<double>(pixels.ylo());
  if (!(x > xmin && y > ymin && x < xmax - 1 && y < ymax - 1)) return;
  double fx[9], fy[9];
  float* cell[9];
  int k = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy, ++k) {
      fx[k] = x + dx;
      fy[k] = y + dy;
      int64_t ix = static_cast<int64_t>(PLTRoundEven(fx[k])), iy = static_cast<int64_t>(PLTRoundEven(fy[k]));
      // A fractional centre may round a neighbour beyond the array: the square
      // is then dropped whole, as one sticking out of the window.
      if (ix < pixels.xlo() || ix > pixels.xhi() || iy < pixels.ylo() || iy > pixels.yhi()) return;
      cell[k] = &pixels.at(ix, iy, pixels.blo());
    }
  const int64_t nb = pixels.nb(), bandStride = pixels.nx() * pixels.ny();
  // A capture needs nine free rows: count < capacity - 8 means count + 9 <= capacity. With
  // capacity 100 and count 91, rows 92..100 are used. Without that room the square is written but
  // not recorded.
  if (PLTUndoCount < PLTUndoCapacity - 8 && captures(pixels)) {
    float* rec[9];
    for (k = 0; k < 9; ++k) {
      rec[k] = PLTUndoRecord.row(PLTUndoCount + 1 + k, 1);
      rec[k][0] = static_cast<float>(fx[k]);
      rec[k][1] = static_cast<float>(fy[k]);
    }
    PLTUndoCount += 9;
    // All nine old values of a band are read before any of them is written.
    for (int64_t b = 0; b < nb; ++b) {
      for (k = 0; k < 9; ++k) rec[k][2 + b] = cell[k][b * bandStride];
      for (k = 0; k < 9; ++k) cell[k][b * bandStride] = z[b];
    }
    return;
  }
  for (int64_t b = 0; b < nb; ++b)
    for (k = 0; k < 9; ++k) cell[k][b * bandStride] = z[b];
}

void PLTFatPixel(ImageMatrix& pixels, const QRLList<double>& pos, const QRLList<float>& z) {
  needPoint(pos);
  const float* zv = needValues(z, pixels.nb());
  PLTFatPixelRaw(pixels, pos(1), pos(2), zv);
}

void PLTPlotFatPixel(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, const QRLList<float>& z) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  const float* zv = needValues(z, pixels.nb());
  PLTInitIfNeeded();
  if (PENSIZE == 0) return;
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), true, PLTMapRoute::ViaGeo, x, y);
  const double W = static_cast<double>(headerX(hdr)), H = static_cast<double>(headerY(hdr));
  if (!(x >= -15 && y >= -15 && x < W + 16 && y < H + 16)) return;
  PLTFatPixelRaw(pixels, x, y, zv);
}

// ---- undo record ---------------------------------------------------------------------------

void PLTUndoOpen(const ImageMatrix& pixels) {
  // An already open record is left as it is. Columns are x, y and one per band of the given array,
  // fixed at this point.
  if (PLTUndoActive == -1) return;
  // A record without rows cannot be had: it stays closed.
  if (PLTUndoLength < 1) return;
  const int64_t rows = PLTUndoLength;
  const int64_t cols = pixels.nb() + 2;
  // Allocated at full capacity but not touched: the pages come with the strokes.
  // Beyond what memory and swap hold the record stays closed.
  if (!PLTUndoRecord.fitsMemory(1, cols, 1, rows, 1, 1)) return;
  try {
    PLTUndoRecord.redimNoFill(1, cols, 1, rows, 1, 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  PLTUndoCapacity = static_cast<int32_t>(rows);
  PLTUndoBands = static_cast<int32_t>(pixels.nb());
  PLTUndoCount = 0;
  // The record becomes active only after the rows exist, so captures never sees an active record
  // without rows.
  PLTUndoActive = -1;
}

// Frees the rows; with PLTUndoActive at 0, later draws are no longer captured.
void PLTUndoClose() {
  PLTUndoRecord.shrink();
  PLTUndoCount = 0;
  PLTUndoCapacity = 0;
  PLTUndoBands = 0;
  PLTUndoActive = 0;
}

void PLTUndoMark() {
  // Writes three rows (the current point, the control point, and a row whose x is -9999) as the
  // stroke's boundary. Only their x and y columns are written.
  if (PLTUndoActive != -1 || PLTUndoCount >= PLTUndoCapacity - 4) return;
  const PLTPair rows[3] = {PLTCurrentPoint, PLTControlPoint, {-9999, 1}};
  for (const PLTPair& r : rows) {
    ++PLTUndoCount;
    float* rec = PLTUndoRecord.row(PLTUndoCount, 1);
    rec[0] = static_cast<float>(r[0]);
    rec[1] = static_cast<float>(r[1]);
  }
}

// Rows count 1..11: mark, mark, mark, two pixels, mark, mark, mark, three pixels. A first step
// restores the three pixels newest first, stops at the mark (count 8) and restores its points. The
// next step drops that mark, restores two pixels and stops at the first mark. A third drops it,
// reaching count 0 without restoring points.
void PLTUndoStep() {
  if (PLTUndoActive != -1 || PLTUndoCount <= 0) return;
  auto xOf = [](int32_t i) { return PLTUndoRecord.row(i, 1)[0]; };
  if (PLTUndoCount >= 3 && xOf(PLTUndoCount) == -9999.0f) PLTUndoCount -= 3;
  ImageMatrix& acc = RMMat[0];
  // Store 0 may now have fewer bands than when the record was opened, so only the bands both share
  // are written back.
  const int64_t bands = std::min<int64_t>(PLTUndoBands, acc.nb());
  const int64_t bandStride = acc.nx() * acc.ny();
  while (PLTUndoCount > 0) {
    if (PLTUndoCount >= 3 && xOf(PLTUndoCount) == -9999.0f) {
      const int32_t i = PLTUndoCount;
      const float* cp = PLTUndoRecord.row(i - 1, 1);
      const float* cur = PLTUndoRecord.row(i - 2, 1);
      PLTControlPoint = {cp[0], cp[1]};
      PLTCurrentPoint = {cur[0], cur[1]};
      return;
    }
    const float* rec = PLTUndoRecord.row(PLTUndoCount, 1);
    const double rx = std::nearbyint(static_cast<double>(rec[0])), ry = std::nearbyint(static_cast<double>(rec[1]));
    // Only positions inside store 0's current array are written back.
    if (rx >= static_cast<double>(acc.xlo()) && rx <= static_cast<double>(acc.xhi()) &&
        ry >= static_cast<double>(acc.ylo()) && ry <= static_cast<double>(acc.yhi()) && bands > 0) {
      float* px = &acc.at(static_cast<int64_t>(rx), static_cast<int64_t>(ry), acc.blo());
      for (int64_t b = 0; b < bands; ++b) px[b * bandStride] = rec[2 + b];
    }
    --PLTUndoCount;
  }
}
