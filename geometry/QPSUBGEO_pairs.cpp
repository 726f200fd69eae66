// QPSUBGEO, the point matrix of the valid control-point pairs.
#include "geometry/QPSUBGEO_pairs.h"

#include <algorithm>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "fixlib/FIXLIB.h"
#include "geometry/QPGEOPAS.h"

void SUBGeoPointPairs(int32_t& n, MATMatrix& points) {
  FIXErrCode = 0;
  // The pair count is the smaller of the two point counts, held to 0..GEOMaxPoints.
  const int32_t c = std::clamp(std::min(GEOPointCount, GEOBaseCount), 0, GEOMaxPoints);
  if (c == 0) {
    HFSStatus("Es gibt noch keine gültigen Passpunktpaare. Bitte erst mit Passpunktdialog/Passpunktmenü eingeben.");
    FIXErrCode = 75;
    return;
  }
  // A negative n never counts as too many, so it reaches the copy below with all c pairs.
  if (c < n) {
    HFSStatus("Es gibt nur " + std::to_string(c) + " gültige Passpunktpaare, die Transformation braucht aber " +
              std::to_string(n) + ". Abbruch.");
    FIXErrCode = 75;
    return;
  }
  if (n >= 0 && GLBTestGeneration == 0) {
    bool allIdentical = true;
    for (int32_t i = 1; i <= n && allIdentical; ++i)
      allIdentical = GEOPointSet(i, 2) == GEOPointSet(i, 4) && GEOPointSet(i, 3) == GEOPointSet(i, 5);
    if (allIdentical) {
      HFSStatus("Transformation ist unnötig, das Zielpasspunkte und Quellpasspunkte identisch. Abbruch.");
      FIXErrCode = 76;
      return;
    }
  }
  if (n < 0) n = c;
  MatZeros(n, 4, points);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t k = 1; k <= 4; ++k) points(i, k) = GEOPointSet(i, k + 1);
}
