// Georeference reset, empty stores and files, and the matrix-size change.
#include "geometry/QPSUBGEO_reset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "raster/QPDIPBAS_shape.h"

namespace {

constexpr float kEmptyValue = -9999.0f;
// A store holds at most this many bands (and fill values exist for them).
constexpr int32_t kMaxStoreBands = 32;

// The colour model of a new image from its channel count, padded by the field.
const char* colourModel(int32_t channels) {
  switch (channels) {
    case 2: return "XY";
    case 3: return "RGB";
    case 4: return "CMYK";
    default: return "MONO";
  }
}

int32_t clampByte(int32_t v) { return std::clamp(v, 0, 255); }

// A geo value with four decimals, the header's fixed point.
int64_t fixed4(double v) {
  const double s = platform::roundHalfEven(v * 10000.0);
  if (!std::isfinite(s) || std::fabs(s) >= 9.2e18) platform::raiseFault(platform::kFaultOverflow);
  return static_cast<int64_t>(s);
}

// An image position to the nearest whole pixel. Positions far beyond any
// image are held at +-1e15 so that the arithmetic on them stays exact and
// finite; such a rectangle lies wholly outside the source either way.
int64_t pixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(platform::roundHalfEven(std::clamp(v, -1e15, 1e15)));
}

struct ImagePos {
  double x, y;
};
ImagePos geo2Img(const FIXHeader& h, double gx, double gy) {
  ImagePos p{0, 0};
  FIXCoordGeo2Img(h, gx, gy, p.x, p.y);
  return p;
}

}  // namespace

void SUBGeoReset(ImageMatrix& /*m*/, int32_t store) {
  FIXHeader& h = RMHeader[store];
  h.GeoSWPX = 1 * int64_t{FIXDIV};
  h.GeoSWPY = 1 * int64_t{FIXDIV};
  h.GeoNEPX = int64_t{h.ImgXXXX.lo} * FIXDIV;
  h.GeoNEPY = int64_t{h.ImgYYYY.lo} * FIXDIV;
  h.GeoNUni = "E";
  h.GeoScaX = 1 * int64_t{FIXDIV};
  h.GeoScaY = 1 * int64_t{FIXDIV};
  HFSStatus(
      "Geokoordinaten auf Bildkoordinaten gesetzt, Standardpixel E=0.1 mm und Maßstäbe 1:1 eingestellt.");
}

void SUBGeoDeleteSop(ImageMatrix& m, int32_t store, int32_t columns, int32_t rows, int32_t channels, int32_t fourth) {
  channels = clampByte(channels);
  (void)clampByte(fourth);
  if (channels > kMaxStoreBands) {
    FIXErrCode = 66;
    return;
  }
  uint8_t bands = static_cast<uint8_t>(channels);
  FIXHeader h;
  FIXHdrInit(h, columns, rows, bands, 0, "BYT");
  if (FIXErrCode != 0) return;
  h.RadMode = colourModel(channels);
  const std::vector<float> empty(bands, kEmptyValue);
  FIXMatClear(h, m, FixBandValues(empty), &HFS().Text2(), &HFS().ProgressBar1());
  // The header follows the array: an image beyond memory leaves both as they
  // were, an abort during the clearing leaves the new shape.
  const bool reshaped = m.xhi() == int64_t{h.ImgXXXX.lo} + 16 && m.yhi() == int64_t{h.ImgYYYY.lo} + 16 &&
                        m.bhi() == int64_t{h.ImgNofB.lo};
  if (reshaped) RMHeader[store] = h;
  if (FIXErrCode != 0) return;
  RMOccupied[store] = -1;
  RMFileName[store] = "<Leeres Bild>";
  const std::string nn = (store < 10 ? "0" : "") + std::to_string(store);
  HFSStatus("Bildspeicher RM" + nn + ": neu initialisiert: Fertig.");
}

void SUBGeoDeleteFile(const std::string& file, int32_t columns, int32_t rows, int32_t channels, int32_t fourth) {
  channels = clampByte(channels);
  (void)clampByte(fourth);
  FIXHeader& h = GTHeader[1];
  uint8_t bands = static_cast<uint8_t>(channels);
  FIXHdrInit(h, columns, rows, bands, 0, "BIN");
  if (FIXErrCode == 0) {
    h.RadMode = colourModel(channels);
    // Made beside the old file, which it replaces only when cleared.
    FixTargetFile target(file);
    target.init(h, &HFS().Text2(), &HFS().ProgressBar1());
    if (FIXErrCode == 0) FIXFilClear(h, target.file(), &HFS().Text2(), &HFS().ProgressBar1());
    if (FIXErrCode == 0) target.commit(h);
  }
  const uint8_t code = FIXErrCode;
  if (code == 0) {
    HFSStatus("Großbilddatei " + file + " neu erzeugt: Fertig.");
  } else if (code != 90 && code != 91) {
    HPErrorReport();
    FIXErrCode = code;
    HFSStatus("Beim Bildlöschen ist ein Fehler aufgetreten. Fehlercode: " + std::to_string(code));
  }
}

GEOResizeRect SUBGeoResizeRect(const FIXHeader& h, int32_t i1, int32_t i2, int32_t i3, int32_t i4, double r1,
                               double r2, double e1, double e2, const std::string& key) {
  double PX = 1, PY = 1;
  FIXCoordGetPixelParameters(h, nullptr, nullptr, nullptr, nullptr, &PX, &PY);
  const double ax = std::fabs(PX) > 0 ? std::fabs(PX) : 1, ay = std::fabs(PY) > 0 ? std::fabs(PY) : 1;
  const int64_t X = h.ImgXXXX.lo, Y = h.ImgYYYY.lo;
  const int64_t I1 = i1, I2 = i2, I3 = i3, I4 = i4;
  GEOResizeRect r;
  // Size and position in geo units: the end is rounded after adding the size.
  auto sized = [&](double sx, double sy) {
    const ImagePos s = geo2Img(h, sx, sy);
    r = {pixel(s.x), pixel(s.y), pixel(s.x + r1 / ax), pixel(s.y + r2 / ay)};
  };
  auto corners = [&](double gx0, double gy0, double gx1, double gy1) {
    const ImagePos a = geo2Img(h, gx0, gy0), b = geo2Img(h, gx1, gy1);
    r = {pixel(a.x), pixel(a.y), pixel(b.x), pixel(b.y)};
  };
  if (key == "(B1)") {
    r = {I3, I4, I3 + I1 - 1, I4 + I2 - 1};
  } else if (key == "(B2)") {
    r = {I1, I2, I3, I4};
  } else if (key == "(B3)") {
    r = {I3 + 1, I4 + 1, I3 + I1, I4 + I2};
  } else if (key == "(B4)") {
    r = {1 + I1, 1 + I2, X + I3, Y + I4};
  } else if (key == "(G1)") {
    sized(e1, e2);
  } else if (key == "(G2)") {
    corners(r1, r2, e1, e2);
  } else if (key == "(G3)") {
    sized(fixCur(h.GeoSWPX + fixed4(e1)), fixCur(h.GeoSWPY + fixed4(e2)));
  } else if (key == "(G4)") {
    corners(fixCur(h.GeoSWPX + fixed4(r1)), fixCur(h.GeoSWPY + fixed4(r2)), fixCur(h.GeoNEPX + fixed4(e1)),
            fixCur(h.GeoNEPY + fixed4(e2)));
  }
  return r;
}

void SUBGeoResizeMatrix(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t i1, int32_t i2,
                        int32_t i3, int32_t i4, double r1, double r2, double e1, double e2, const std::string& key) {
  const GEOResizeRect r = SUBGeoResizeRect(RMHeader[srcStore], i1, i2, i3, i4, r1, r2, e1, e2, key);
  const int64_t W = std::max<int64_t>(2, r.x1 - r.x0 + 1), H = std::max<int64_t>(2, r.y1 - r.y0 + 1);
  if (W > FIXMAXCOREX || H > FIXMAXCOREY) {
    FIXErrCode = 74;
    return;
  }
  // A first pixel beyond the 32-bit range lies far outside any source; held
  // there, the target is still all -9999.
  constexpr int64_t kFar = int64_t{1} << 30;
  const int32_t c0 = static_cast<int32_t>(std::clamp(r.x0, -kFar, kFar));
  const int32_t r0 = static_cast<int32_t>(std::clamp(r.y0, -kFar, kFar));
  DIPBasResizeMatrix(src, srcStore, dst, dstStore, static_cast<int32_t>(W), static_cast<int32_t>(H), c0, r0, true);
}

void GEOUtilityBindCommands() {
  CMDBind("Georeset--------", [](CMDParams&) { SUBGeoReset(RMMat[0], 0); });
  CMDBind("GeoDeleteSOP----", [](CMDParams& p) {
    SUBGeoDeleteSop(RMMat[8], 8, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4);
  });
  CMDBind("GeoDeleteFile---", [](CMDParams& p) {
    SUBGeoDeleteFile(p.StrPar1, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4);
  });
  CMDBind("Bildmatrixgröße ", [](CMDParams& p) {
    SUBGeoResizeMatrix(RMMat[4], 4, RMMat[0], 0, p.IntPar1, p.IntPar2, p.IntPar3, p.IntPar4, p.RealPar1, p.RealPar2,
                       CMDExtraPar1, CMDExtraPar2, p.StrPar1);
  });
}
