// The engines' coordinate conversions with the pixel size fetched once: the
// formulas of FIXCoordImg2Geo and FIXCoordGeo2Img, bit for bit, without
// their per-call header work. A header whose pixel size cannot be formed
// (corners whose distance passes the fixed-point field) gives no grid: the
// fault the pixel size trapped ends the command.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/fault.h"

struct RTTGrid {
  double swx = 0, swy = 0, px = 1, py = 1;
  explicit RTTGrid(const FIXHeader& h) {
    FIXCoordGetPixelSize(h, px, py);
    FIXRaiseTrappedFault();
    swx = fixCur(h.GeoSWPX);
    swy = fixCur(h.GeoSWPY);
  }
  double geoX(double ix) const { return swx + (ix - 1.0) * px; }
  double geoY(double iy) const { return swy + (iy - 1.0) * py; }
  double imgX(double gx) const { return (gx - swx) / px + 1.0; }
  double imgY(double gy) const { return (gy - swy) / py + 1.0; }
};

// The header of store n; a number outside 0..31 is the run-time fault 9.
inline const FIXHeader& RTTHeaderOf(int32_t store) {
  if (store < 0 || store >= RMStoreCount) platform::raiseFault(platform::kFaultSubscript);
  return RMHeader[static_cast<size_t>(store)];
}

// Shows the engine's current step on the first status line at once.
inline void RTTPhase(const char* word) {
  platform::StatusSink& s = HFS().Text1();
  s.setText(word);
  s.refresh();
}

// A script result as a stored value: NaN the empty value, the rest limited to ±1e36.
inline float RTTStoredValue(double v) {
  if (v != v) return -9999.0f;
  if (v > 1e36) v = 1e36;
  if (v < -1e36) v = -1e36;
  return static_cast<float>(v);
}

// The fetch rule of the engines that sample the source for each target pixel:
// mode 1 takes the nearest pixel anywhere in the source's array, the other
// modes interpolate at least three pixels inside it. A position out of that
// range, NaN included, leaves the target pixel as it is. Target bands lie one
// plane of the target apart. Sizes GEOPixelVector and prepares the tables
// (clamping the caller's mode).
class RTTFetch {
 public:
  RTTFetch(const ImageMatrix& source, const ImageMatrix& target, int32_t& mode)
      : source_(source),
        sourceBands_(source.nb()),
        bands_(std::min(source.nb(), target.nb())),
        xlo_(static_cast<double>(source.xlo())),
        xhi_(static_cast<double>(source.xhi())),
        ylo_(static_cast<double>(source.ylo())),
        yhi_(static_cast<double>(source.yhi())),
        snx_(source.nx()),
        splane_(source.nx() * source.ny()),
        tplane_(target.nx() * target.ny()),
        sxl_(source.xlo()),
        syl_(source.ylo()),
        sdata_(source.data()) {
    GEOPixelVector.redim(1, static_cast<int32_t>(std::max<int64_t>(sourceBands_, 1)));
    if (mode != 1) GEOPrepareTables(mode);  // clamps the caller's mode
    mode_ = mode;
    pixel_ = GEOPixelVector.v.data();
  }

  void operator()(double sx, double sy, float* t) const {
    if (mode_ == 1) {
      // Written so that a NaN position fails.
      if (!(sx >= xlo_ && sx <= xhi_ && sy >= ylo_ && sy <= yhi_)) return;
      const int64_t px = static_cast<int64_t>(GEORoundHalfEven(sx)) - sxl_;
      const int64_t py = static_cast<int64_t>(GEORoundHalfEven(sy)) - syl_;
      const float* s = sdata_ + py * snx_ + px;
      for (int64_t b = 0; b < bands_; ++b) t[b * tplane_] = s[b * splane_];
    } else {
      if (!(sx >= xlo_ + 3 && sx <= xhi_ - 3 && sy >= ylo_ + 3 && sy <= yhi_ - 3)) return;
      GEOInterpolateTabulated(source_, sourceBands_, pixel_, GEOPosition{sx, sy});
      for (int64_t b = 0; b < bands_; ++b) t[b * tplane_] = pixel_[b];
    }
  }

 private:
  const ImageMatrix& source_;
  int32_t mode_ = 1;
  int64_t sourceBands_, bands_;
  double xlo_, xhi_, ylo_, yhi_;
  int64_t snx_, splane_, tplane_, sxl_, syl_;
  const float* sdata_;
  float* pixel_ = nullptr;
};
