// FIXLIB: conversions between image, geo and map coordinates of a header, the
// pixel size and the derived coordinate parameters. Nothing is cached: every
// call derives what it needs from the header afresh.
#include <cmath>
#include <string>

#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace {

// One extent of the pixel size: corner distance over (n - 1) pixels.
double pixelExtent(int64_t sw, int64_t ne, int32_t n) {
  double p = 1.0;
  if (n >= 2) p = fixCur(platform::checkedSub(ne, sw)) / static_cast<double>(n - 1);
  if (p == 0.0) p = 1.0;
  return p;
}

struct Unit {
  const char* key;
  const char* symbol;
  double metres;  // U
  double mapMm;   // W, map millimetres per unit at scale 1
};

constexpr Unit kUnits[] = {
    {"KM", "km", 1000.0, 1000000.0},   {"M~", "m", 1.0, 1000.0},
    {"CM", "cm", 0.01, 10.0},          {"MM", "mm", 0.001, 1.0},
    {"MY", "\u00b5", 0.000001, 0.001}, {"DE", "\u00b0", 111195.0, 111195000.0},
    {"IN", "\"", 0.0254, 25.4},        {"E~", "E", 0.0001, 0.1},
    {"F~", "F", 0.00001, 0.01},
};
constexpr Unit kUnknownUnit = {"", "??", 0.0001, 0.1};

// The reference unit reduced to a two-character key; "ME..." is metres and an
// empty unit the standard unit E.
const Unit& unitOf(const FIXHeader& Hdr) {
  std::string key = platform::leftChars(platform::trimBlanks(platform::toUpper(Hdr.GeoNUni.str())) + "~~~~~~~~", 2);
  if (key == "ME") key = "M~";
  if (key == "~~") key = "E~";
  for (const Unit& u : kUnits)
    if (key == u.key) return u;
  return kUnknownUnit;
}

// Keeps a map pixel size at least 1e-12 in magnitude, with its sign (+ for 0).
double floorMapPixel(double q) {
  const double s = std::signbit(q) && q != 0.0 ? -1.0 : 1.0;
  return std::fabs(q) <= 1e-12 ? s * 1e-12 : q;
}

template <class T>
void put(T* out, const T& v) {
  if (out) *out = v;
}

}  // namespace

void FIXCoordGetPixelSize(const FIXHeader& Hdr, double& PX, double& PY) {
  FIXErrCode = 0;
  try {
    PX = pixelExtent(Hdr.GeoSWPX, Hdr.GeoNEPX, Hdr.ImgXXXX.lo);
    PY = pixelExtent(Hdr.GeoSWPY, Hdr.GeoNEPY, Hdr.ImgYYYY.lo);
  } catch (...) {
    FIXTrapFault(59);
  }
}

// The three conversions below have no trap of their own: when the pixel size or
// the parameters fail (59 stays set) they still compute from unit values, and
// the caller must not use the results.
void FIXCoordImg2Geo(const FIXHeader& Hdr, double IX, double IY, double& GX, double& GY) {
  FIXErrCode = 0;
  double PX = 1.0, PY = 1.0;
  FIXCoordGetPixelSize(Hdr, PX, PY);
  GX = fixCur(Hdr.GeoSWPX) + (IX - 1.0) * PX;
  GY = fixCur(Hdr.GeoSWPY) + (IY - 1.0) * PY;
}

void FIXCoordGeo2Img(const FIXHeader& Hdr, double GX, double GY, double& IX, double& IY) {
  FIXErrCode = 0;
  double PX = 1.0, PY = 1.0;
  FIXCoordGetPixelSize(Hdr, PX, PY);
  IX = (GX - fixCur(Hdr.GeoSWPX)) / PX + 1.0;
  IY = (GY - fixCur(Hdr.GeoSWPY)) / PY + 1.0;
}

void FIXCoordImg2Map(const FIXHeader& Hdr, double IX, double IY, double& KX, double& KY) {
  FIXErrCode = 0;
  double QX = 1.0, QY = 1.0;
  FIXCoordGetPixelParameters(Hdr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, &QY);
  KX = IX * QX;
  KY = IY * QY;
}

void FIXCoordMap2Img(const FIXHeader& Hdr, double KX, double KY, double& IX, double& IY) {
  FIXErrCode = 0;
  try {
    double QX = 1.0, QY = 1.0;
    FIXCoordGetPixelParameters(Hdr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &QX, &QY);
    IX = KX / QX;
    IY = KY / QY;
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXCoordMap2Geo(const FIXHeader& Hdr, double KX, double KY, double& GX, double& GY) {
  FIXErrCode = 0;
  try {
    double PX = 1.0, PY = 1.0, GUX = 1.0, GUY = 1.0;
    FIXCoordGetPixelParameters(Hdr, nullptr, nullptr, nullptr, nullptr, &PX, &PY, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &GUX, &GUY);
    int64_t sum = 0;
    if (__builtin_add_overflow(Hdr.GeoSWPX, fixToCur(KX * GUX - PX), &sum)) platform::raiseFault(platform::kFaultOverflow);
    GX = fixCur(sum);
    if (__builtin_add_overflow(Hdr.GeoSWPY, fixToCur(KY * GUY - PY), &sum)) platform::raiseFault(platform::kFaultOverflow);
    GY = fixCur(sum);
  } catch (...) {
    FIXTrapFault(59);
  }
}

void FIXCoordGetPixelParameters(const FIXHeader& Hdr, std::string* UnitSymbol, double* ScaleX, double* ImgWidthGeo,
                                double* ImgHeightGeo, double* PixWidthGeo, double* PixHeightGeo, double* ImgWidthMap,
                                double* ImgHeightMap, double* PixWidthMap, double* PixHeightMap, double* DpiX,
                                double* DpiY, double* DpcmX, double* DpcmY, double* MapPerGeoX, double* MapPerGeoY,
                                double* GeoPerMapX, double* GeoPerMapY, double* StoredScaleX, double* StoredScaleY,
                                double* MetresPerUnit, double* Zero, double* ImgWidthMetres, double* ImgHeightMetres,
                                double* PixWidthMetres, double* PixHeightMetres) {
  FIXErrCode = 0;
  try {
    double PX = 1.0, PY = 1.0;
    FIXCoordGetPixelSize(Hdr, PX, PY);
    if (FIXErrCode != 0) return;  // nothing stored: every output keeps the caller's value
    const double SX = Hdr.GeoScaX == 0 ? 1.0 : fixCur(Hdr.GeoScaX);
    const double SY = Hdr.GeoScaY == 0 ? 1.0 : fixCur(Hdr.GeoScaY);
    const Unit& u = unitOf(Hdr);
    const double MX = u.mapMm / SX, MY = u.mapMm / SY;
    const double QX = floorMapPixel(PX * MX), QY = floorMapPixel(PY * MY);
    const double X = Hdr.ImgXXXX.lo, Y = Hdr.ImgYYYY.lo;

    put(UnitSymbol, std::string(u.symbol));
    put(ScaleX, SX);
    put(ImgWidthGeo, X * PX);
    put(ImgHeightGeo, Y * PY);
    put(PixWidthGeo, PX);
    put(PixHeightGeo, PY);
    put(ImgWidthMap, X * QX);
    put(ImgHeightMap, Y * QY);
    put(PixWidthMap, QX);
    put(PixHeightMap, QY);
    put(DpiX, 25.4 / QX);
    put(DpiY, 25.4 / QY);
    put(DpcmX, 10.0 / QX);
    put(DpcmY, 10.0 / QY);
    put(MapPerGeoX, MX);
    put(MapPerGeoY, MY);
    put(GeoPerMapX, 1.0 / MX);
    put(GeoPerMapY, 1.0 / MY);
    put(StoredScaleX, fixCur(Hdr.GeoScaX));
    put(StoredScaleY, fixCur(Hdr.GeoScaY));
    put(MetresPerUnit, u.metres);
    put(Zero, 0.0);
    put(ImgWidthMetres, u.metres * X * PX);
    put(ImgHeightMetres, u.metres * Y * PY);
    put(PixWidthMetres, u.metres * PX);
    put(PixHeightMetres, u.metres * PY);
  } catch (...) {
    FIXTrapFault(59);
  }
}

int64_t fixToCur(double v) {
  const auto c = platform::toInt64(v * 10000.0);
  if (!c) platform::raiseFault(platform::kFaultOverflow);
  return *c;
}
