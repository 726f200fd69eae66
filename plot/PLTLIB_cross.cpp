// PLTLIB: removable register crosses in two channels of up to 1200 crosses.
// A cross saves the 41 x 11 block it covers, so that clearing it gives the
// image back as it was.
#include <algorithm>
#include <cmath>

#include "plot/PLTLIB.h"

using namespace pltdetail;

namespace {

constexpr float kNotSet = -7999.0f;

bool tableFits(const PLTCrossTableData& t, const ImageMatrix& pixels) {
  return t.lo[0] == 1 && t.hi[0] == PLTCrossCount && t.lo[1] == -1 && t.hi[1] == 40 && t.lo[2] == 0 &&
         t.hi[2] == 10 && t.lo[3] == 1 && t.hi[3] == pixels.nb();
}
bool isOpenShape(const PLTCrossTableData& t) {
  return t.hi[0] == PLTCrossCount && t.hi[1] == 40 && t.hi[2] == 10 && t.lo[0] == 1 && t.lo[1] == -1 && t.lo[2] == 0;
}

void makeClosed(PLTCrossTableData& t) { t.redim({0, 0, 0, 0}, {1, 1, 1, 1}); }

// The block's columns and rows clipped to -15..X+15 and -15..Y+15 of the store
// (and to the array, should the header promise more than the array holds).
struct Clip {
  int64_t c0, c1, r0, r1;
};
Clip blockClip(const ImageMatrix& pixels, const FIXHeader& hdr, int64_t xc, int64_t yc) {
  const int64_t xmax = std::min(headerX(hdr) + 15, pixels.xhi() - 1);
  const int64_t ymax = std::min(headerY(hdr) + 15, pixels.yhi() - 1);
  const int64_t xmin = std::max<int64_t>(-15, pixels.xlo()), ymin = std::max<int64_t>(-15, pixels.ylo());
  return {std::max(xc - 5, xmin), std::min(xc + 35, xmax), std::max(yc - 5, ymin), std::min(yc + 5, ymax)};
}

// The text of cross n: the register sign, then hundreds (10..12 as the glyphs
// of codes 20..22), tens and units.
std::string crossText(int32_t n) {
  std::string t(1, '\x12');
  const int32_t h = n / 100, d = (n / 10) % 10, u = n % 10;
  if (n >= 100) t += h >= 10 ? static_cast<char>(20 + (h - 10)) : static_cast<char>('0' + h);
  if (n >= 10) t += static_cast<char>('0' + d);
  t += static_cast<char>('0' + u);
  return t;
}

}  // namespace

void PLTCrossOpen(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table) {
  const int32_t bands = static_cast<int32_t>(std::max<int64_t>(pixels.nb(), 1));
  table.redim({1, -1, 0, 1}, {PLTCrossCount, 40, 10, bands});
  for (int32_t n = 1; n <= PLTCrossCount; ++n)
    for (int32_t k = 1; k <= 3; ++k) table.at(n, -1, k, 1) = kNotSet;
}

void PLTCrossSet(ImageMatrix& pixels, int32_t store, const QRLList<double>& p, int32_t n,
                 PLTCrossTableData& table) {
  const FIXHeader& hdr = storeHeader(store);
  needPoint(p);
  if (!tableFits(table, pixels) || n < 1 || n > PLTCrossCount) return;
  // The text drawing would initialise the library in the middle of the cross
  // (after the block was saved, resetting the text settings and the coordinate
  // mode), so that the cross could no longer be cleared without a trace: the
  // initialisation comes first, under the caller's coordinate mode.
  if (PLTIsInit == 0) {
    const int32_t mode = COORDMODE;
    PLTInit();
    COORDMODE = mode;
  }
  double x = 0, y = 0;
  PLTPlotToImage(hdr, p(1), p(2), false, PLTMapRoute::Direct, x, y);
  if (!(std::fabs(x) < 2e9 && std::fabs(y) < 2e9)) return;
  const int64_t xc = static_cast<int64_t>(std::nearbyint(x)), yc = static_cast<int64_t>(std::nearbyint(y));
  const Clip k = blockClip(pixels, hdr, xc, yc);
  for (int64_t b = 1; b <= pixels.nb(); ++b)
    for (int64_t r = k.r0; r <= k.r1; ++r)
      for (int64_t c = k.c0; c <= k.c1; ++c)
        table.at(n, static_cast<int32_t>(c - xc + 5), static_cast<int32_t>(r - yc + 5), static_cast<int32_t>(b)) =
            pixels.at(c, r, b + pixels.blo() - 1);
  table.at(n, -1, 1, 1) = 0;
  table.at(n, -1, 2, 1) = static_cast<float>(xc);
  table.at(n, -1, 3, 1) = static_cast<float>(yc);

  const std::string text = crossText(n);
  const int32_t keepSize = TEXTSIZE, keepMode = TEXTMODE;
  const std::array<int32_t, 2> keepShift = TEXTSHIFT;
  const std::array<float, 32> keepValue = TEXTVALUE;
  TEXTSIZE = 1;
  TEXTSHIFT = {0, 0};
  // Restores the text settings also when the drawing faults.
  struct Restore {
    int32_t size, mode;
    std::array<int32_t, 2> shift;
    std::array<float, 32> value;
    ~Restore() {
      TEXTMODE = mode;
      TEXTSIZE = size;
      TEXTSHIFT = shift;
      TEXTVALUE = value;
    }
  } restore{keepSize, keepMode, keepShift, keepValue};
  // A three-pixel outline in the white level, the strokes in the black level on it.
  TEXTVALUE.fill(static_cast<float>(fixCur(hdr.RadWLev)));
  PLTSet("TEXTMODE", 1);
  PLTPixelText(pixels, store, p, text);
  TEXTVALUE.fill(static_cast<float>(fixCur(hdr.RadBLev)));
  PLTSet("TEXTMODE", 0);
  PLTPixelText(pixels, store, p, text);
  PLTSet("TEXTMODE", keepMode);
}

void PLTCrossClear(ImageMatrix& pixels, int32_t store, int32_t n, PLTCrossTableData& table) {
  const FIXHeader& hdr = storeHeader(store);
  if (!tableFits(table, pixels) || n < 1 || n > PLTCrossCount) return;
  for (int32_t k = 1; k <= 3; ++k)
    if (table.at(n, -1, k, 1) == kNotSet) return;
  const int64_t xc = static_cast<int64_t>(std::nearbyint(table.at(n, -1, 2, 1)));
  const int64_t yc = static_cast<int64_t>(std::nearbyint(table.at(n, -1, 3, 1)));
  const Clip k = blockClip(pixels, hdr, xc, yc);
  for (int64_t b = 1; b <= pixels.nb(); ++b)
    for (int64_t r = k.r0; r <= k.r1; ++r)
      for (int64_t c = k.c0; c <= k.c1; ++c)
        pixels.at(c, r, b + pixels.blo() - 1) =
            table.at(n, static_cast<int32_t>(c - xc + 5), static_cast<int32_t>(r - yc + 5), static_cast<int32_t>(b));
  for (int32_t s = 1; s <= 3; ++s) table.at(n, -1, s, 1) = kNotSet;
}

void PLTCrossClose(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table) {
  if (!isOpenShape(table)) return;
  for (int32_t n = PLTCrossCount; n >= 1; --n)
    if (table.at(n, -1, 1, 1) != kNotSet) PLTCrossClear(pixels, store, n, table);
  makeClosed(table);
}

void PLTCrossAbort(ImageMatrix& pixels, int32_t store, PLTCrossTableData& table) { makeClosed(table); }
