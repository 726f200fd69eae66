// The light kernel of the filter shadings turned to a light azimuth. The turn
// is computed cell by cell: the kernel is only 5 x 5, so resampling it as an
// image would cost more than it saves, and it keeps the operand stores out of
// the way of the command that asked for the kernel.
#include <cmath>

#include "core/HFSERVICES.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "platform/dialogs.h"

namespace {

// The template at integer offset (u east, v north) from its centre; 0 outside.
double templateAt(int u, int v) {
  if (u < -2 || u > 2 || v < -2 || v > 2) return 0.0;
  return GLBLightKernel[static_cast<size_t>(v + 3)][static_cast<size_t>(u + 3)];
}

// Bilinear value of the template at (px, py); positions within 1e-9 of a cell
// are taken as the cell, so that round angles reproduce the template exactly.
double sampleTemplate(double px, double py) {
  if (std::fabs(px - std::nearbyint(px)) < 1e-9) px = std::nearbyint(px);
  if (std::fabs(py - std::nearbyint(py)) < 1e-9) py = std::nearbyint(py);
  const double fx0 = std::floor(px), fy0 = std::floor(py);
  const double fx = px - fx0, fy = py - fy0;
  // |px|, |py| stay below 6 for the 5 x 5 kernel, so the conversions are exact.
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  return (1.0 - fx) * (1.0 - fy) * templateAt(x0, y0) + fx * (1.0 - fy) * templateAt(x0 + 1, y0) +
         (1.0 - fx) * fy * templateAt(x0, y0 + 1) + fx * fy * templateAt(x0 + 1, y0 + 1);
}

}  // namespace

void QRLRotateFilterMatrix(double angle) {
  if (!std::isfinite(angle)) {
    GLBRotatedLightKernel = GLBLightKernel;
    platform::MsgBox("Warnung: Bei der Rotation der Filtermatrix ist ein Fehler aufgetreten", platform::kMbOK,
                     "Neue Filterschummerung: Warnung");
    platform::StatusSink& s = HFS().Text2();
    s.setText("Filterschummerung: Rechnung ohne Rotation.");
    s.refresh();
    return;
  }
  double a = std::fmod(angle, 360.0);
  if (a < 0.0) a += 360.0;
  double c, s;
  // Quarter turns exactly: cos 90 degrees is not 0 in floating point.
  if (a == 0.0) c = 1.0, s = 0.0;
  else if (a == 90.0) c = 0.0, s = 1.0;
  else if (a == 180.0) c = -1.0, s = 0.0;
  else if (a == 270.0) c = 0.0, s = -1.0;
  else {
    const double r = a * 3.14159265358979323846 / 180.0;
    c = std::cos(r);
    s = std::sin(r);
  }
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      GLBRotatedLightKernel[static_cast<size_t>(dy + 3)][static_cast<size_t>(dx + 3)] =
          static_cast<float>(sampleTemplate(dx * c - dy * s, dx * s + dy * c));
}
