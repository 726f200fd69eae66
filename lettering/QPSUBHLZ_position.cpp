// "HLZ-Positioniere": checks the four equidistances, prepares the contour
// threads and the aspect of the terrain model and runs the search.
#include <cmath>
#include <string>

#include "core/HFSERVICES.h"
#include "core/HP.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "fixlib/FIXLIB.h"
#include "lettering/QPSUBHLZ.h"
#include "platform/dialogs.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "raster/QPSUBFIL_rank.h"
#include "raster/QPSUBRES.h"
#include "terrain/QPSUBMOR.h"
#include "terrain/QPSUBREL.h"

namespace {

// True only when r has no fractional part: a ratio of 5.0 passes, 2.5 does not.
bool hlzWhole(double r) { return r == std::trunc(r); }

std::string hlzNum(double v) { return platform::formatNumber(v); }

// A ratio above 10000 is reported in the status line and then set to 1. The later checks then
// treat that level as absent, because a ratio of 1 never selects a finer equidistance.
void hlzRatioWarning(double& r, const char* pair) {
  if (r > 10000) {
    HFSStatus(std::string("Höhenlinienpositionieren: Warnung - zu großer Äquidistanzunterschied ") + pair + ".");
    r = 1;
  }
}

void hlzFractionBox(const std::string& text, const char* title) {
  platform::MsgBox(text, platform::kMbOK, title);
  HFSStatus("Höhenlinienpositionieren: Warnung - gebrochene Äquidistanzen.");
}

// A preparation step ended the command: aborted or failed.
bool hlzStepFailed() { return GLBAbortSeen != 0 || FIXErrCode != 0; }

void hlzShow(int32_t store, int16_t noDisplay) {
  if (noDisplay == 0) HFS().PICShoStore(store);
}

}  // namespace

void SUBHlzPosition(ImageMatrix& terrain, int32_t store, int32_t& value1, int32_t& value2, int32_t& value3,
                    int32_t& value4, double& equi1, double& equi2, double& equi3, double& equi4, int16_t noDisplay,
                    int16_t quiet) {
  HPSetErrorSubtext("Fehler bei Höhenlinienzahlenpositionierung");
  equi1 = std::fabs(equi1);
  // Turning zero into 1 keeps every ratio below finite. Without it, equi1 / equi2 could be 0/0.
  if (equi1 == 0) equi1 = 1;
  // A missing or non-positive level copies the last valid one downward, which makes its ratio 1.
  // For example, equi1 10 with equi2 0 sets all four to 10.
  if (!(equi2 > 0)) {
    equi2 = equi3 = equi4 = equi1;
  } else if (!(equi3 > 0)) {
    equi3 = equi4 = equi2;
  } else if (!(equi4 > 0)) {
    equi4 = equi3;
  }
  double r12 = equi1 / equi2, r23 = equi2 / equi3, r34 = equi3 / equi4;
  hlzRatioWarning(r12, "1 zu 2");
  hlzRatioWarning(r23, "2 zu 3");
  hlzRatioWarning(r34, "3 zu 4");
  // A non-whole ratio discards this level and every finer level by setting their ratios to 1. For
  // example, 100/30 = 3.33… gives r12 = r23 = r34 = 1.
  if (!hlzWhole(r12)) {
    hlzFractionBox("Das Verhältnis Primäräquidistanz zu Sekundäräquidistanz (" + hlzNum(r12) +
                       ") ist nicht ganzzahlig. Sekundär- (" + hlzNum(equi2) + "), Tertiär- (" + hlzNum(equi3) +
                       ") und Quartäräquidistanz (" + hlzNum(equi4) + ") werden ignoriert.",
                   "Unzulässige Sekundäräquidistanz");
    r12 = r23 = r34 = 1;
  }
  if (!hlzWhole(r23)) {
    hlzFractionBox("Das Verhältnis Sekundäräquidistanz zu Tertiäräquidistanz (" + hlzNum(r23) +
                       ") ist nicht ganzzahlig. Die Tertiär- (" + hlzNum(equi3) + ") und Quartäräquidistanz (" +
                       hlzNum(equi4) + ") werden ignoriert.",
                   "Unzulässige Tertiäräquidistanz");
    r23 = r34 = 1;
  }
  if (!hlzWhole(r34)) {
    hlzFractionBox("Das Verhältnis Tertiäräquidistanz zu Quartäräquidistanz (" + hlzNum(r34) +
                       ") ist nicht ganzzahlig. Die Quartäräquidistanz (" + hlzNum(equi4) + ") wird ignoriert.",
                   "Unzulässige Quartäräquidistanz");
    r34 = 1;
  }
  // e ends up as the finest equidistance whose ratio to the next coarser level is not 1. For
  // example, 100, 20, 10, 10 gives ratios 5, 2, 1, so e = 10, taken from equi3.
  double e = equi1;
  if (r12 != 1) e = equi2;
  if (r23 != 1) e = equi3;
  if (r34 != 1) e = equi4;

  // The preparation is a chain of steps: the first that fails or is aborted ends it.
  FIXErrCode = 0;
  GLBAbortSeen = 0;
  int32_t mode = 4;
  double c = 0;
  SUBResOuterBorder(terrain, store, mode, c, 16);
  if (hlzStepFailed()) return;
  // The normed contours for spacing e are written into store 30.
  SUBRelNormContours(terrain, store, RMMat[30], 30, e, 0);
  if (hlzStepFailed()) return;
  hlzShow(30, noDisplay);
  // The threads are derived from store 30 into store 31 before the aspect overwrites store 30.
  // Swapping these two steps would thread the aspect image.
  SUBFilThread(RMMat[30], 30, RMMat[31], 31);
  if (hlzStepFailed()) return;
  hlzShow(31, noDisplay);
  SUBMorAspect(terrain, store, RMMat[30], 30);
  if (hlzStepFailed()) return;

  // The search reads threads from store 31 and aspect from store 30. The ratios are passed as
  // whole numbers because the fraction checks above let only whole ratios or 1 through.
  SUBHlzPositionCore(RMMat[31], 31, RMMat[30], 30, store, store, FontName, FontSize, FontSpacing, HFontValue, value1,
                     value2, value3, value4, e, platform::cint32(r12), platform::cint32(r23), platform::cint32(r34),
                     quiet);
  hlzShow(0, noDisplay);
}
