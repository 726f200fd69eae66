// QRLLIB: small geometry and display helpers shared by the mouse handlers,
// drawing tools, contour-number placement and the picture layout.
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/fault.h"
#include "core/QDGLOBAL.h"

namespace {

// The angle conversions below map atan's radians onto the program's angle unit through kPi.
constexpr double kPi = 3.14159265358979;

// Subtracts with an overflow check and raises the overflow fault instead of wrapping. For example,
// INT32_MAX minus -1 faults.
int32_t difference(int32_t a, int32_t b) {
  int32_t d = 0;
  if (__builtin_sub_overflow(a, b, &d)) platform::raiseFault(platform::kFaultOverflow);
  return d;
}

}  // namespace

void QRLMouseToGeo(const FIXHeader& Hdr, float MouseX, float MouseY, double& PixX, double& PixY, double& GeoX,
                   double& GeoY, double& MapX, double& MapY) {
  // A zoom of 0 raises the division-by-zero fault before either division is done.
  if (PICZoom == 0.0f) platform::raiseFault(platform::kFaultDivisionByZero);
  const double zoom = PICZoom;
  // Scroll offset plus mouse offset, divided by the zoom, shifted by 2.5001 and rounded. Example:
  // scroll 100, mouse 20, zoom 2 gives 60 - 2.5001 = 57.4999, so 57. Without the extra 0.0001 the
  // result would be 57.5, which the default rounding mode takes to the even 58.
  PixX = std::nearbyint((static_cast<double>(PICScrollX) + MouseX) / zoom - 2.5001);
  // The mouse offset is subtracted here, so the pixel row grows as the mouse moves up.
  PixY = std::nearbyint((static_cast<double>(PICScrollY) - MouseY) / zoom - 2.5001);
  // Both conversions start from the rounded pixel, so the geographic and map coordinates describe
  // the same pixel.
  FIXCoordImg2Geo(Hdr, PixX, PixY, GeoX, GeoY);
  FIXCoordImg2Map(Hdr, PixX, PixY, MapX, MapY);
}

double QRLDistanceLong(const QRLPointLong& a, const QRLPointLong& b) {
  // The differences are taken in int32 with the overflow check before they become double.
  const double dy = difference(a.y, b.y);
  const double dx = difference(a.x, b.x);
  return std::sqrt(dy * dy + dx * dx);
}

double QRLDistanceDbl(const QRLList<double>& a, const QRLList<double>& b) {
  // Element 1 is x and element 2 is y.
  const double dy = a(2) - b(2);
  const double dx = a(1) - b(1);
  return std::sqrt(dy * dy + dx * dx);
}

double QRLDirection(const QRLList<double>& a, const QRLList<double>& b) {
  double dx = a(1) - b(1);
  double dy = a(2) - b(2);
  // Replacing 0 with 1e-10 keeps atan's argument finite. A vertical pair (dx 0) then gives an
  // angle close to a quarter turn.
  if (dx == 0.0) dx = 1e-10;
  if (dy == 0.0) dy = 1e-10;
  // The result is the angle of b minus a, in the range 0 to twice GLBAngleConst[1]. With
  // GLBAngleConst[1] = 180, take dx = -1 and dy = 1: atan gives -45, adding 180 gives 135, and
  // since dy > 0 another 180 gives 315. That is the direction of (1, -1).
  const double half = GLBAngleConst[1];
  double w = half * std::atan(dy / dx) / kPi;
  if (w < 0.0) w += half;
  if (dy > 0.0) w += half;
  return w;
}

void QRLPolarOffset(const QRLList<double>& p, double r, double w, QRLList<double>& q) {
  // This is the inverse of QRLDirection's conversion, so QRLPolarOffset(a, QRLDistanceDbl(a, b),
  // QRLDirection(a, b)) lands approximately on b.
  const double a = w / GLBAngleConst[1] * kPi;
  const double x = p(1) + r * std::cos(a);
  const double y = p(2) + r * std::sin(a);
  // x and y are computed before q is written, so q may be the same list as p.
  double& qx = q(1);  // both elements checked before either is written
  double& qy = q(2);
  qx = x;
  qy = y;
}

void QRLSetGreyNorm(FIXHeader& Hdr, int32_t norm) {
  struct Norm {
    int64_t black, white;  // fixed point, four decimals
    const char* message;
  };
  // Black and white levels are in fixed point times 10000, so 2550000 is 255.0. Norm n selects row
  // n - 1.
  static constexpr Norm kNorms[] = {
      {2550000, 0, "Druckfarb-Grauwerte eingestellt."},
      {0, 2550000, "Lichtintensitäts-Grauwerte eingestellt."},
      {1275000, -1275000, "Gouachefarb-Grauwerte eingestellt."},
      {-1275000, 1275000, "Lichtschatten-Grauwerte eingestellt."},
  };
  std::string message;
  // A norm outside 1..4 leaves the header unchanged and the message empty, so only a space is put
  // in front of the status text.
  if (norm >= 1 && norm <= 4) {
    const Norm& n = kNorms[norm - 1];
    Hdr.RadBLev = n.black;
    Hdr.RadWLev = n.white;
    message = n.message;
  }
  platform::StatusSink& s = HFS().Text2();
  // The new message goes in front of the existing status text rather than replacing it.
  s.setText(message + " " + s.text());
}

void QRLBorderWidth(int32_t option, int32_t& width, int32_t& mode) {
  // Options 1..10 and 11..20 share these widths and differ only in mode. Option 13 gives
  // kWidths[2] = 120 with mode 1. Any other option leaves width and mode unchanged.
  static constexpr int32_t kWidths[10] = {180, 0, 120, 150, 180, 210, 240, 300, 90, 0};
  if (option >= 1 && option <= 10) {
    width = kWidths[option - 1];
    mode = 0;
  } else if (option >= 11 && option <= 20) {
    width = kWidths[option - 11];
    mode = 1;
  }
}
