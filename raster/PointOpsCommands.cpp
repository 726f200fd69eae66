/*
 * Registers the point-operation and image-combination commands in the command table under
 * sixteen-character keys. Each entry is a lambda that passes the current command parameters to a
 * QPSUBRAD or QPSUBARI routine, together with fixed store arrays from RMMat and their store
 * numbers. The sources are store 4 (plus 8, or 8 and 9), and the target is always store 0.
 */
#include "raster/PointOpsCommands.h"

#include <string>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "raster/QPSUBARI.h"
#include "raster/QPSUBRAD.h"

// Parameters are read when a command runs, not when it is bound. Most come from CMDParams; the
// grey-value replacement and the linear transform also read the globals CMDExtraPar1 and
// CMDExtraPar2 at that moment.
void rasterPointOpsBindCommands() {
  CMDBind("Negativ---------", [](CMDParams&) { SUBRadNegative(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("Invertieren-----", [](CMDParams&) { SUBRadInvert(RMMat[4], 4, RMMat[0], 0); });
  CMDBind("ConOperator-----",
          [](CMDParams& p) { SUBRadConstOp(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.StrPar1); });
  CMDBind("GrauwertExpo2---", [](CMDParams& p) { SUBRadExp2Point(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("GrauwertExpo3---", [](CMDParams& p) { SUBRadExp3Point(RMMat[4], 4, RMMat[0], 0, p.RealPar1); });
  CMDBind("Grauwertersetzun", [](CMDParams& p) {
    SUBRadGreyReplace(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1);
  });
  CMDBind("Grauwerte linear", [](CMDParams& p) {
    SUBRadLinear(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2, CMDExtraPar1, CMDExtraPar2);
  });
  CMDBind("Grauwertbereich ", [](CMDParams& p) { SUBRadClip(RMMat[4], 4, RMMat[0], 0, p.RealPar1, p.RealPar2); });
  CMDBind("Bytes tauschen--", [](CMDParams& p) { SUBRadByteSwap(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });
  CMDBind("RadNormieren----", [](CMDParams& p) { SUBRadNormalise(RMMat[4], 4, RMMat[0], 0, p.IntPar1); });

  // Pairs a command key with the keyword that SUBAriCombine uses to choose the operator.
  struct Combine {
    const char* key;
    const char* keyword;
  };
  static constexpr Combine kCombine[] = {
      {"Add-------------", "Add"},    {"Sub-------------", "Sub"},    {"Mul-------------", "Mul"},
      {"Div-------------", "Div"},    {"IntDiv----------", "Intdiv"}, {"Mod-------------", "Mod"},
      {"GeoAdd----------", "Geoadd"}, {"ArctanQ---------", "Arctan"}, {"And-------------", "And"},
      {"Or--------------", "Or"},     {"Max-------------", "Max"},    {"Min-------------", "Min"},
      {"MAdd------------", "MAdd"},
  };
  for (const Combine& c : kCombine) {
    // Captured by value, so each bound lambda carries its own keyword string.
    const std::string keyword = c.keyword;
    CMDBind(c.key, [keyword](CMDParams&) { SUBAriCombine(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, keyword); });
  }
  // The only combination with three sources: stores 4, 8 and 9.
  CMDBind("AGAD------------", [](CMDParams&) { SUBAriAgad(RMMat[4], 4, RMMat[8], 8, RMMat[9], 9, RMMat[0], 0); });
  CMDBind("AriGAdd2--------", [](CMDParams& p) {
    SUBAriWeightedAdd(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.RealPar1, p.RealPar2);
  });
  CMDBind("Einkopieren-----", [](CMDParams& p) { SUBAriMaskCopy(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1); });
  CMDBind("Unterlegen------", [](CMDParams& p) { SUBAriUnderlay(RMMat[4], 4, RMMat[8], 8, RMMat[0], 0, p.IntPar1); });
}
