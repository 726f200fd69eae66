// QPSUBGEO, Z-factorisation and Z-translation.
#include "geometry/QPSUBGEO_zfactor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QPDIPBAS_stores.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"
#include "geometry/QPSUBGEO.h"
#include "geometry/QPSUBGEO_interp.h"
#include "geometry/QPSUBGSV.h"
#include "platform/dialogs.h"
#include "platform/fault.h"

namespace {

constexpr const char* kZfactorCrLf = "\r\n";

// Puts the text into the status line and refreshes Text2 at once, so the pass name is shown before
// its loop starts.
void statusNow(const std::string& text) {
  HFSStatus(text);
  HFS().Text2().refresh();
}

// The angle of a difference from the y axis; a vertical difference of exactly
// 0 counts as 1e-9.
double angle(double dx, double dy) { return std::atan(dx / (dy == 0 ? 1e-9 : dy)); }

// Pass 1 writes each pixel's raw mapped area into band 1 of Target. Pass 2 turns each area into a
// 0..1 factor in place and replaces it with band 1 of Source times that factor.
void zFactor(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore) {
  if (std::min(GEOPointCount, GEOBaseCount) < 4) {
    platform::MsgBox(std::string("Es sind leider keine 4 gültigen Passpunktpaare vorhanden.") + kZfactorCrLf + kZfactorCrLf +
                         "Diese können per Passpunktdialog eingegeben oder aus einer Pas-Datei gelesen werden.",
                     platform::kMbOK, "Z-Faktorierung");
    return;
  }
  // Rows 1..4 of GEOPointSet, columns 2..5, form the 4x4 point matrix that the perspective solve
  // takes; column 1 is not read.
  MATMatrix points(4, 4);
  for (int32_t i = 1; i <= 4; ++i)
    for (int32_t k = 1; k <= 4; ++k) points(i, k) = GEOPointSet(i, k + 1);
  MATMatrix forward, inverse;
  SUBGsvPerspective(points, forward, inverse, false);
  // Going on without a solution would scale the image by garbage.
  if (MATErrCode != 0) {
    FIXErrCode = MATErrCode;
    MATErrCode = 0;
    return;
  }
  FIXErrCode = 0;
  // The subscript fault raised here is taken by the trap around the command, like the pixel-size
  // fault below.
  if (Source.empty()) platform::raiseFault(platform::kFaultSubscript);

  // A copy, not a reference: the target's header is overwritten below, and with SourceStore equal
  // to TargetStore a reference would see that change.
  const FIXHeader src = RMHeader[static_cast<size_t>(SourceStore)];
  double px = 1, py = 1;
  FIXCoordGetPixelSize(src, px, py);
  // Without a pixel size there are no geo coordinates to transform: the
  // trapped fault ends the command before the target is touched.
  FIXRaiseTrappedFault();
  const int64_t xlo = Source.xlo(), xhi = Source.xhi(), ylo = Source.ylo(), yhi = Source.yhi();
  // The header's image size marks the interior 1..X, 1..Y. The loops also cover any margin outside
  // it in the array bounds.
  const int64_t X = src.ImgXXXX.lo, Y = src.ImgYYYY.lo;
  Target.redim(xlo, xhi, ylo, yhi, 1, 1, 0.0f);
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  FIXHeader& tgt = RMHeader[static_cast<size_t>(TargetStore)];
  tgt = src;
  // The result has one band; the header says so.
  tgt.ImgNofB.lo = 1;
  tgt.RadMode = "MONO";

  const double swx = fixCur(src.GeoSWPX), swy = fixCur(src.GeoSWPY);
  // Maps pixel (i, j) to geo coordinates from the south-west corner, then forward through the
  // perspective. For example, swx 100 and px 2 give x 104 for i = 3.
  auto mapped = [&](int64_t i, int64_t j, GEOPoint& t) {
    const GEOPoint g{swx + (static_cast<double>(i) - 1.0) * px, swy + (static_cast<double>(j) - 1.0) * py};
    SUBGeoApplyPerspective(g, t, forward);
  };

  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(xhi / 20));
  const std::string pass1 = "Z-Faktorierung, Pass 1 (Differentiation)";
  statusNow(pass1);
  // Extremes of the stored (single-precision) factors, so that the interior
  // spans exactly 0..1 after the normalisation.
  float zmin = 0, zmax = 0;
  bool any = false;
  for (int64_t i = xlo; i <= xhi; ++i) {
    for (int64_t j = ylo; j <= yhi; ++j) {
      GEOPoint t0, t1, t2;
      mapped(i, j, t0);
      mapped(i + 1, j, t1);
      mapped(i, j + 1, t2);
      const double d1 = std::hypot(t1.x - t0.x, t1.y - t0.y), d2 = std::hypot(t2.x - t0.x, t2.y - t0.y);
      const double a1 = angle(t1.x - t0.x, t1.y - t0.y), a2 = angle(t2.x - t0.x, t2.y - t0.y);
      // This is the parallelogram area |d1 d2 sin(a1 - a2)|. With t1 - t0 = (2, 0) and t2 - t0 =
      // (0, 3): d1 2, d2 3, a1 = atan(2 / 1e-9), which is about pi/2, a2 0, so z is about 6.
      const float z = static_cast<float>(std::fabs(d1 * d2 * std::sin(a1 - a2)));
      // Only interior pixels set the extremes. Margin pixels can therefore get factors outside
      // 0..1 in pass 2.
      if (i >= 1 && i <= X && j >= 1 && j <= Y) {
        if (!any || z < zmin) zmin = z;
        if (!any || z > zmax) zmax = z;
        any = true;
      }
      Target.at(i, j, 1) = z;
    }
    // An abort leaves the target holding raw areas under the already replaced header.
    if (DIPBasProgress(static_cast<int32_t>(i), pass1) != 0) return;
  }

  const std::string pass2 = "Z-Faktorierung, Pass 2 (Normierung)";
  statusNow(pass2);
  hf.ProgressBar1().setMax(static_cast<double>(xhi / 20));
  // Equal extremes leave no range: every factor becomes 0.
  const double range = static_cast<double>(zmax) - static_cast<double>(zmin);
  // With no interior pixel at all, zmin and zmax were never set, so the result is also flat.
  const bool flat = !any || range == 0;
  for (int64_t i = xlo; i <= xhi; ++i) {
    for (int64_t j = ylo; j <= yhi; ++j) {
      float& v = Target.at(i, j, 1);
      // With zmin 2, zmax 6 and an area of 5, the factor is 0.75 and the result is 0.75 times the
      // source value.
      const double factor = flat ? 0.0 : (static_cast<double>(v) - zmin) / range;
      v = static_cast<float>(static_cast<double>(Source.at(i, j, 1)) * factor);
    }
    if (DIPBasProgress(static_cast<int32_t>(i), pass2) != 0) return;
  }
  HFSStatus("Z-Faktorierung: Fertig.");
}

// Paints each column into a buffer of five sub-rows per pixel, working from the top down, then
// averages each group of five sub-rows into one target pixel per band.
void zTranslate(ImageMatrix& Source, ImageMatrix& Heights, ImageMatrix& Target, int32_t SourceStore,
                int32_t TargetStore, double f, int32_t Method) {
  if (Source.xlo() != Heights.xlo() || Source.xhi() != Heights.xhi() || Source.ylo() != Heights.ylo() ||
      Source.yhi() != Heights.yhi() || Source.empty() || Heights.empty()) {
    platform::MsgBox("Akkumulator und Sekundäroperator müssen gleich groß sein", platform::kMbOK, "Fehlermitteilung");
    return;
  }
  FIXErrCode = 0;
  const FIXHeader src = RMHeader[static_cast<size_t>(SourceStore)];
  const int64_t xlo = Source.xlo(), xhi = Source.xhi(), ylo = Source.ylo(), yhi = Source.yhi();
  const int64_t B = Source.bhi();
  // Only columns 0..X+1 and rows 0..Y+1 are computed. Target pixels above them keep what redim
  // gave them.
  const int64_t X = xhi - 16, Y = yhi - 16;
  Target.redim(xlo, xhi, ylo, yhi, 1, B, 0.0f);
  RMOccupied[static_cast<size_t>(TargetStore)] = -1;
  RMHeader[static_cast<size_t>(TargetStore)] = src;

  std::vector<float> v(static_cast<size_t>(B)), h(static_cast<size_t>(Heights.bhi()));
  // One column at five sub-rows per pixel: entry k stands for row k / 5.
  const int64_t klo = 5 * ylo, khi = 5 * yhi;
  // The buffer is band-major, with one run of sub-rows per band. cell maps (k, b) into it,
  // counting from klo.
  std::vector<float> column(static_cast<size_t>((khi - klo + 1) * B));
  auto cell = [&](int64_t k, int64_t b) -> float& { return column[static_cast<size_t>((b - 1) * (khi - klo + 1) + (k - klo))]; };
  GEOPrepareTables(Method);

  HFServices& hf = HFS();
  hf.ProgressBar1().setMax(static_cast<double>(xhi / 20));
  statusNow("Z-Translation");
  const double top = static_cast<double>(yhi);  // sub-rows stop strictly below it
  for (int64_t x = 0; x <= X + 1; ++x) {
    // Cleared per column: what a column does not draw stays 0, never a
    // neighbour's leftover.
    std::fill(column.begin(), column.end(), 0.0f);
    // Top sub-row first: a lower sub-row, drawn later, overwrites whatever a higher one painted
    // into the same cells.
    for (int64_t k = 5 * (Y + 1); k >= 0; --k) {
      const double y = static_cast<double>(k) / 5.0;
      const GEOPosition pos{static_cast<double>(x), y};
      GEOInterpolateTabulated(Heights, Heights.bhi(), h.data(), pos);
      GEOInterpolateTabulated(Source, B, v.data(), pos);
      // For y 2.4, height 3 and f 0.5, lifted is 3.9, so sub-rows 12..19 (y 2.4..3.8) take this
      // position's values.
      const double lifted = y + static_cast<double>(h[0]) * f;
      // Ends at the array's top row: a huge or NaN lift is bounded.
      for (int64_t t = k; static_cast<double>(t) / 5.0 <= lifted && static_cast<double>(t) / 5.0 < top; ++t)
        for (int64_t b = 1; b <= B; ++b) cell(t, b) = v[static_cast<size_t>(b - 1)];
    }
    for (int64_t b = 1; b <= B; ++b) {
      for (int64_t y2 = Y + 1; y2 >= 0; --y2) {
        const int64_t k = 5 * y2;
        // For y2 = 3 this averages sub-rows 15..19, which stand for y 3.0 to 3.8.
        Target.at(x, y2, b) =
            (cell(k, b) + cell(k + 1, b) + cell(k + 2, b) + cell(k + 3, b) + cell(k + 4, b)) / 5.0f;
      }
    }
    // An abort leaves the columns after x as redim left them.
    if (DIPBasProgress(static_cast<int32_t>(x), "Z-Translation") != 0) return;
  }
  HFSStatus("Z-Translation: Fertig.");
}

}  // namespace

void SUBGeoZFactor(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore) {
  // Runs the command inside HPTrapInRunGeneration, which takes the faults raised in zFactor.
  HPTrapInRunGeneration([&] { zFactor(Source, SourceStore, Target, TargetStore); });
}

void SUBGeoZTranslate(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Heights, int32_t HeightsStore,
                      ImageMatrix& Target, int32_t TargetStore, double Factor, int32_t Method) {
  (void)HeightsStore;
  HPTrapInRunGeneration([&] { zTranslate(Source, Heights, Target, SourceStore, TargetStore, Factor, Method); });
}
