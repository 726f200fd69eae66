/*
 * Maps option numbers 1..13 to their global variables and value texts, returning nullptr or an
 * empty text outside the ranges.
 */
#include "core/QDGLOBAL.h"

int32_t* OPTValue(int k) {
  static int32_t* const options[OPTCount] = {&OPTRelLigExp, &OPTRelGraMod, &OPTRelLinMod, &OPTPicDesTy2, &OPTPunPagLen,
                                             &OPTExpMaxBit, &OPTGeoIntMod, &OPTGeoOutExp, &OPTGeoTarMod, &OPTBmpImpNrm,
                                             &OPTMatAriTyp, &OPTHarGggFac, &OPTExpWorMod};
  // The table order fixes the numbering, e.g. k = 9 gives &OPTGeoTarMod.
  return k >= 1 && k <= OPTCount ? options[k - 1] : nullptr;
}

const std::string& OPTValueText(int k, int v) {
  static const std::string none;
  if (k < 1 || k > OPTCount) return none;
  const auto& list = OPTValueTexts[static_cast<size_t>(k - 1)];
  return v >= 1 && static_cast<size_t>(v) <= list.size() ? list[static_cast<size_t>(v - 1)] : none;
}
