// The engines' coordinate conversions with the pixel size fetched once: the
// formulas of FIXCoordImg2Geo and FIXCoordGeo2Img, bit for bit, without
// their per-call header work.
#pragma once
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"

struct RTTGrid {
  double swx = 0, swy = 0, px = 1, py = 1;
  explicit RTTGrid(const FIXHeader& h) {
    FIXCoordGetPixelSize(h, px, py);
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

// A script result as a stored value: NaN the empty value, the rest limited to ±1e36.
inline float RTTStoredValue(double v) {
  if (v != v) return -9999.0f;
  if (v > 1e36) v = 1e36;
  if (v < -1e36) v = -1e36;
  return static_cast<float>(v);
}
