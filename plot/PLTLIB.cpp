// PLTLIB: the plot parameters (SET, INIT), the coordinate rule and the
// mark value vector.
#include "plot/PLTLIB.h"

#include <cmath>
#include <limits>

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "platform/dialogs.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "plot/QDINIPLT.h"

namespace pltdetail {

const FIXHeader& storeHeader(int32_t store) {
  // Valid stores are 0..RMStoreCount - 1; any other number faults before RMHeader is indexed.
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  return RMHeader[static_cast<size_t>(store)];
}

void needPoint(const QRLList<double>& p) {
  if (!p.has(1) || !p.has(2)) platform::raiseFault(platform::kFaultSubscript);
}

const float* needValues(const QRLList<float>& z, int64_t bands) {
  // Only elements 1 and `bands` are tested; the pointer is shifted by the lower bound (a list
  // starting at 0 gives data() + 1), so [b - 1] is element b.
  if (!z.has(1) || (bands > 1 && !z.has(bands))) platform::raiseFault(platform::kFaultSubscript);
  return z.v.data() + (1 - z.lbound);
}

int64_t headerX(const FIXHeader& h) { return h.ImgXXXX.lo; }
int64_t headerY(const FIXHeader& h) { return h.ImgYYYY.lo; }

}  // namespace pltdetail

std::array<float, 32> PLTMarkValue() {
  std::array<float, 32> v{};
  // Each of the 32 colour entries keeps its position.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(SVGSkeletonColour[i]);
  return v;
}

void PLTCrossTableData::redim(const std::array<int32_t, 4>& l, const std::array<int32_t, 4>& h) {
  size_t n = 1;
  // The cell count is the product of the four extents: lo 1,1,1,1 and hi 1200,3,3,4 give 43200;
  // the zeroed vector replaces the old one whole.
  for (int i = 0; i < 4; ++i) n *= static_cast<size_t>(h[i] - l[i] + 1);
  std::vector<float> fresh(n, 0.0f);
  cells.swap(fresh);
  lo = l;
  hi = h;
}

float& PLTCrossTableData::at(int32_t n, int32_t c, int32_t r, int32_t b) {
  const size_t e0 = static_cast<size_t>(hi[0] - lo[0] + 1), e1 = static_cast<size_t>(hi[1] - lo[1] + 1),
               e2 = static_cast<size_t>(hi[2] - lo[2] + 1);
  // The first index varies fastest: with lo all 1 and hi 2,3,4,5, at(2,1,1,1) is cell 1 and
  // at(1,2,1,1) cell 2; indices must lie within lo..hi.
  const size_t i = static_cast<size_t>(n - lo[0]) +
                   e0 * (static_cast<size_t>(c - lo[1]) +
                         e1 * (static_cast<size_t>(r - lo[2]) + e2 * static_cast<size_t>(b - lo[3])));
  return cells[i];
}

// ---- coordinates -----------------------------------------------------------------------

void PLTPlotToImage(const FIXHeader& hdr, double x, double y, bool roundImage, PLTMapRoute route, double& ix,
                    double& iy) {
  if (COORDMODE == 0) {
    // Only mode 0 honours roundImage; the FIX conversions give fractional positions.
    ix = roundImage ? std::nearbyint(x) : x;
    iy = roundImage ? std::nearbyint(y) : y;
  } else if (COORDMODE == 2) {
    if (route == PLTMapRoute::ViaGeo) {
      double gx = 0, gy = 0;
      // gx, gy carry the intermediate geo point from the map step to the image step.
      FIXCoordMap2Geo(hdr, x, y, gx, gy);
      FIXCoordGeo2Img(hdr, gx, gy, ix, iy);
    } else {
      FIXCoordMap2Img(hdr, x, y, ix, iy);
    }
  } else {
    FIXCoordGeo2Img(hdr, x, y, ix, iy);
  }
}

// ---- SET -------------------------------------------------------------------------------------

namespace {

// The working vector of SET: elements 1..n at [0..n-1].
void setWorking(std::string_view name, const std::vector<double>& w) {
  using platform::raiseFault;
  // The key: upper case, "~" appended, the first 32 characters.
  const std::string key = platform::leftChars(platform::toUpper(name) + std::string(32, '~'), 32);
  // Both sides padded with '~' to 32 must agree, so "pensize" matches PENSIZE and only the first
  // 32 characters of a long name count.
  auto is = [&](std::string_view kw) { return key == std::string(kw) + std::string(32 - kw.size(), '~'); };
  // Element i as a 32-bit whole number, halves to even; NaN, infinity or a value
  // beyond 32 bits is the overflow fault.
  auto whole = [&](size_t i) -> int32_t { return platform::cint32(w[i]); };
  auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  // The brush and pen sizes: only a change raises the regenerate flag.
  auto tip = [&](int32_t& param, int32_t lo, int32_t hi, int16_t& flag) {
    const int32_t v = whole(0);
    // The unclamped value is compared: SET BRUSHSIZE 60 while it is 50 raises the flag though the
    // size stays 50.
    if (v != param) {
      param = clamp(v, lo, hi);
      flag = -1;
    }
  };

  if (is("BRUSHMODE")) {
    tip(BRUSHMODE, 0, 1, PLTBrushRegen);
  } else if (is("BRUSHOPACITY")) {
    tip(BRUSHOPACITY, 1, 100, PLTBrushRegen);
  } else if (is("BRUSHSIZE")) {
    tip(BRUSHSIZE, 0, MAX_BRUSH_SIZE, PLTBrushRegen);
  } else if (is("BRUSHSTRENGTH")) {
    tip(BRUSHSTRENGTH, 0, 100, PLTBrushRegen);
  } else if (is("COORDMODE")) {
    // Out-of-range modes clamp, so 5 becomes 2.
    COORDMODE = clamp(whole(0), 0, 2);
  } else if (is("PENSIZE")) {
    tip(PENSIZE, 0, MAX_PEN_SIZE, PLTPenRegen);
  } else if (is("TEXTMODE")) {
    TEXTMODE = clamp(whole(0), 0, 1);
  } else if (is("TEXTSHIFT")) {
    // A single value leaves TEXTSHIFT unchanged; both convert before the assignment, so a fault on
    // y changes nothing.
    if (w.size() >= 2) {
      const int32_t x = whole(0), y = whole(1);
      TEXTSHIFT = {x, y};
    }
  } else if (is("TEXTSIZE")) {
    TEXTSIZE = clamp(whole(0), 1, 10);
  } else if (is("TEXTVALUE")) {
    const size_t n = std::min<size_t>(w.size(), TEXTVALUE.size());
    // Works on a copy assigned only after every element passed, so a fault leaves TEXTVALUE as it
    // was; elements past a short list keep their old values, and more than 32 are cut.
    std::array<float, 32> v = TEXTVALUE;
    for (size_t j = 0; j < n; ++j) {
      if (!std::isfinite(w[j]) || std::fabs(w[j]) > std::numeric_limits<float>::max())
        raiseFault(platform::kFaultOverflow);
      v[j] = static_cast<float>(w[j]);
    }
    TEXTVALUE = v;
  } else if (is("STRAIN")) {
    STRAIN = clamp(whole(0), 20, 80);
  } else {
    // An unknown name changes no parameter and no flag.
    platform::MsgBox("Nichtdefinierter Variablenname bei Plotbefehl SET: " + std::string(name), platform::kMbOK,
                     "Plotlib");
  }
}

}  // namespace

void PLTSet(std::string_view name, double value) { setWorking(name, std::vector<double>{value}); }

void PLTSet(std::string_view name, const QRLList<double>& value) {
  if (!value.has(1)) platform::raiseFault(platform::kFaultSubscript);
  // Element i goes to w[i - 1] for i = 1..ubound.
  std::vector<double> w(static_cast<size_t>(value.ubound()));
  for (int32_t i = 1; i <= value.ubound(); ++i) w[static_cast<size_t>(i - 1)] = value(i);
  setWorking(name, w);
}

// ---- INIT ------------------------------------------------------------------------------------

void PLTInit() {
  PLTIsInit = -1;
  // Closing first makes the reopening fit store 0's current band count, as opening leaves an open
  // record as it is.
  PLTUndoClose();
  PLTUndoOpen(RMMat[0]);
  // These go through SET, so the pen and brush flags rise only where a value differs from the
  // current one.
  PLTSet("BRUSHMODE", 1);
  PLTSet("BRUSHSIZE", 1);
  PLTSet("BRUSHSTRENGTH", 100);
  PLTSet("BRUSHOPACITY", 100);
  PLTSet("COORDMODE", 1);
  PLTSet("PENSIZE", 1);
  PLTSet("STRAIN", 50);
  PLTSet("TEXTMODE", 0);
  PLTSet("TEXTSHIFT", QRLList<double>(1, 2, 5.0));
  PLTSet("TEXTSIZE", 1);
  PLTSet("TEXTVALUE", QRLList<double>(1, 32, 255.0));
  DINIPltGlyphTable();
  PLTManualText = PLTBuildManual();
}
