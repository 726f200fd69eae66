/*
 * Implements border completion: each of the three exported operations runs inside
 * raster::runOperation, takes X, Y (and bands) from a header, then drives borderPixel over margin
 * rings, row margins or edge columns. borderPixel reads an edge pixel a and a mirror pixel b
 * through present, which treats out-of-array and kEmpty alike, and writes the target only when it
 * lies in the array. Outer and table forms pass mode and c through prepareMode before touching
 * pixels; inner completion fixes c at 0 and searches with pixelAt, so stepping outside the array
 * raises the subscript fault.
 */
#include "raster/QPSUBRES.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/RasterFrame.h"

namespace {

using raster::kEmpty;

// A double written into a single-precision pixel: a finite value beyond the
// single range is the overflow fault, as in the program's arithmetic.
float toSingle(double v) {
  // Only a finite double that becomes infinite faults: 1e39 raises overflow, while an already
  // infinite or NaN value passes through as it is.
  const float f = static_cast<float>(v);
  if (std::isinf(f) && std::isfinite(v)) platform::raiseFault(platform::kFaultOverflow);
  return f;
}

// False both for coordinates outside the array and for a stored kEmpty; v is only written when the
// coordinates are inside.
bool present(const ImageMatrix& m, int64_t x, int64_t y, int64_t b, float& v) {
  if (!m.contains(x, y, b)) return false;
  v = m.at(x, y, b);
  return v != kEmpty;
}

// The decision table of the completion modes.
void borderPixel(ImageMatrix& m, int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t xt, int64_t yt, int64_t band,
                 int32_t mode, double c) {
  // Returning before a and b are read means a target outside the array writes nothing and cannot
  // fault.
  if (!m.contains(xt, yt, band)) return;
  float a = 0.0f, b = 0.0f;
  const bool hasA = present(m, xa, ya, band, a);
  const bool hasB = present(m, xb, yb, band, b);
  float t;
  // With both references empty every mode yields c; mode 0 gives 0 here only because its callers
  // set c to 0.
  if (!hasA && !hasB) {
    t = toSingle(c);
  } else {
    switch (mode) {
      case 0: t = 0.0f; break;
      case 2: t = hasA ? a : kEmpty; break;
      case 3: t = hasB ? b : kEmpty; break;
      case 4:
        // Example: a = 5, b = 3 gives 7; the sum is formed in double, so only the conversion to
        // single can overflow.
        if (hasA && hasB) t = toSingle(2.0 * static_cast<double>(a) - static_cast<double>(b));
        else t = hasA ? a : b;
        break;
      default: t = toSingle(c); break;  // 1 and every unknown mode
    }
  }
  m.at(xt, yt, band) = t;
}

// Modes 0 and 5..7 prepared for the caller from the header's levels.
void prepareMode(const FIXHeader& h, int32_t& mode, double& c) {
  switch (mode) {
    case 0: c = 0.0; break;
    case 5: c = fixCur(h.RadBLev); mode = 1; break;
    // Levels are added in fixed point before scaling: RadBLev 0 and RadWLev 2550000 give 255 / 2 =
    // 127.5.
    case 6: c = static_cast<double>(h.RadBLev + h.RadWLev) / 10000.0 / 2.0; mode = 1; break;
    case 7: c = fixCur(h.RadWLev); mode = 1; break;
    default: break;
  }
}

// An inner-completion read of a pixel the search visits: inside the matrix
// for a sound header; outside the array it is the index fault.
float pixelAt(const ImageMatrix& m, int64_t x, int64_t y, int64_t b) {
  // Unlike present, an outside read here is a fault rather than an empty pixel.
  if (!m.contains(x, y, b)) platform::raiseFault(platform::kFaultSubscript);
  return m.at(x, y, b);
}

}  // namespace

void SUBResBorderPixel(ImageMatrix& m, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t xt, int32_t yt,
                       int32_t band, int32_t mode, double c) {
  borderPixel(m, xa, ya, xb, yb, xt, yt, band, mode, c);
}

void SUBResBorderPixelTable(ImageMatrix& rows, int32_t xa, int32_t xb, int32_t xt, int32_t y, int32_t mode,
                            double c) {
  // Returns before rows.blo() is read, so an empty array writes nothing.
  if (rows.empty()) return;
  borderPixel(rows, xa, y, xb, y, xt, y, rows.blo(), mode, c);
}

void SUBResOuterBorder(ImageMatrix& m, int32_t store, int32_t& mode, double& c, int32_t width) {
  raster::runOperation(raster::FaultStyle::Silent, "", true, [&] {
    raster::requireStore(store);
    const FIXHeader& h = RMHeader[store];
    const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
    // Runs before the empty check, so the caller gets the adjusted mode and c even when no pixel
    // is written.
    prepareMode(h, mode, c);
    if (m.empty()) return;
    // A ring whose four lines all lie outside the array writes nothing, and
    // neither do the parts of a line outside it: both are skipped unvisited.
    const int64_t usefulRings = std::max({1 - m.ylo(), 1 - m.xlo(), m.yhi() - Y, m.xhi() - X});
    const int64_t rings = std::min<int64_t>(width, usefulRings);
    const int64_t xlo = m.xlo(), xhi = m.xhi(), ylo = m.ylo(), yhi = m.yhi();
    for (int64_t b = 1; b <= m.bhi(); ++b) {
      raster::status("Außenrandergänzung: Band " + FIXDescRoman(static_cast<double>(b)));
      for (int64_t i = 1; i <= rings; ++i) {
        // Ring i mirrors about row 1: for i = 2 the target row -1 takes a from row 1 and b from
        // row 3. The four lines run in this order because each later line's corner reads pixels
        // the earlier line of the same ring just wrote.
        if (1 - i >= ylo)  // south row, west to east
          for (int64_t x = std::max(1 - i, xlo); x <= std::min(X + i, xhi); ++x)
            borderPixel(m, x, 1, x, 1 + i, x, 1 - i, b, mode, c);
        if (1 - i >= xlo)  // west column, south to north
          for (int64_t y = std::max(1 - i, ylo); y <= std::min(Y + i, yhi); ++y)
            borderPixel(m, 1, y, 1 + i, y, 1 - i, y, b, mode, c);
        if (Y + i <= yhi)  // north row, east to west
          for (int64_t x = std::min(X + i, xhi); x >= std::max(1 - i, xlo); --x)
            borderPixel(m, x, Y, x, Y - i, x, Y + i, b, mode, c);
        if (X + i <= xhi)  // east column, north to south
          for (int64_t y = std::min(Y + i, yhi); y >= std::max(1 - i, ylo); --y)
            borderPixel(m, X, y, X - i, y, X + i, y, b, mode, c);
      }
    }
    raster::status("Außenrandergänzung: Fertig.");
  });
}

void SUBResOuterBorderTable(ImageMatrix& rows, int32_t slot, int32_t& mode, double& c, int32_t width) {
  raster::runOperation(raster::FaultStyle::Silent, "", true, [&] {
    if (slot < 0 || slot >= GTSlotCount) platform::raiseFault(platform::kFaultSubscript);
    const FIXHeader& h = GTHeader[slot];
    const int64_t X = h.ImgXXXX.lo;
    prepareMode(h, mode, c);
    if (rows.empty()) return;
    // Columns needed on the wider side: X = 100 with xhi 116 allows at most 16.
    const int64_t cols = std::min<int64_t>(width, std::max(1 - rows.xlo(), rows.xhi() - X));
    const int64_t band = rows.blo();
    // Rows below 1 are never filled.
    for (int64_t y = std::max<int64_t>(1, rows.ylo()); y <= rows.yhi(); ++y) {
      for (int64_t j = 1; j <= cols; ++j) {
        borderPixel(rows, 1, y, 1 + j, y, 1 - j, y, band, mode, c);
        borderPixel(rows, X, y, X - j, y, X + j, y, band, mode, c);
      }
    }
  });
}

void SUBResInnerBorder(ImageMatrix& m, int32_t store, int32_t mode) {
  raster::runOperation(raster::FaultStyle::Recording, "", GLBTestGeneration == 0, [&] {
    raster::requireStore(store);
    const FIXHeader& h = RMHeader[store];
    const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo, bands = h.ImgNofB.lo;
    // Midpoints by half-even rounding: X = 5 gives n = 2, X = 7 gives n = 4.
    const int64_t n = static_cast<int64_t>(platform::roundHalfEven(static_cast<double>(X) / 2.0));
    const int64_t mm = static_cast<int64_t>(platform::roundHalfEven(static_cast<double>(Y) / 2.0));
    auto fill = [&](int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t xt, int64_t yt, int64_t b) {
      borderPixel(m, xa, ya, xb, yb, xt, yt, b, mode, 0.0);
    };
    // South: column x searched upwards over rows 1..last.
    auto south = [&](int64_t x, int64_t last, int64_t b) {
      for (int64_t y0 = 1; y0 <= last; ++y0) {
        if (pixelAt(m, x, y0, b) != kEmpty) {
          // Rows below the first present pixel y0 are mirrored about it: y0 = 4 fills row 2 from a
          // = row 4 and b = row 6.
          for (int64_t k = y0 - 1; k >= 1; --k) fill(x, y0, x, 2 * y0 - k, x, k, b);
          return;
        }
      }
    };
    // North: column x searched downwards over rows Y..last.
    auto north = [&](int64_t x, int64_t last, int64_t b) {
      for (int64_t y0 = Y; y0 >= last; --y0) {
        if (pixelAt(m, x, y0, b) != kEmpty) {
          for (int64_t k = y0 + 1; k <= Y; ++k) fill(x, y0, x, 2 * y0 - k, x, k, b);
          return;
        }
      }
    };
    auto west = [&](int64_t y, int64_t b) {
      // The west and east searches reach only to column n, without the diagonal limit of the south
      // and north searches.
      for (int64_t x0 = 1; x0 <= n; ++x0) {
        if (pixelAt(m, x0, y, b) != kEmpty) {
          for (int64_t k = x0 - 1; k >= 1; --k) fill(x0, y, 2 * x0 - k, y, k, y, b);
          return;
        }
      }
    };
    auto east = [&](int64_t y, int64_t b) {
      for (int64_t x0 = X; x0 >= n; --x0) {
        if (pixelAt(m, x0, y, b) != kEmpty) {
          for (int64_t k = x0 + 1; k <= X; ++k) fill(x0, y, 2 * x0 - k, y, k, y, b);
          return;
        }
      }
    };
    raster::status("Innenrandergänzung: Südrand ... ");
    for (int64_t b = 1; b <= bands; ++b) {
      // Search depth min(mm, x) shrinks towards the corner, so column 1 looks only at row 1 and
      // the corner triangles are left to the west and east passes.
      for (int64_t x = n; x >= 1; --x) south(x, std::min(mm, x), b);
      // The same diagonal limit mirrored for the east half: column X searches only row 1.
      for (int64_t x = n; x <= X; ++x) south(x, std::min(mm, X - x + 1), b);
      raster::status("Innenrandergänzung: Nordrand ... ");
      // The north search stops at row max(mm, Y - x + 1), so column 1 inspects only row Y.
      for (int64_t x = n; x >= 1; --x) north(x, std::max(mm, Y - x + 1), b);
      for (int64_t x = n; x <= X; ++x) north(x, std::max(mm, x + Y - X), b);
      raster::status("Innenrandergänzung: Westrand ... ");
      // Rows run outward from the middle row mm in both directions.
      for (int64_t y = mm; y >= 1; --y) west(y, b);
      for (int64_t y = mm; y <= Y; ++y) west(y, b);
      raster::status("Innenrandergänzung: Ostrand ... ");
      for (int64_t y = mm; y >= 1; --y) east(y, b);
      for (int64_t y = mm; y <= Y; ++y) east(y, b);
    }
    raster::status("Innenrandergänzung: Fertig.");
  });
}
