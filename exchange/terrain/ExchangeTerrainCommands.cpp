/*
 * Registers the terrain exchange commands with the dispatcher. Each 16-character name is bound to
 * a lambda that forwards to its import or export routine, most of them with store RMMat[0] and the
 * store number that zeroStore() yields. EXCLstResetFactors is registered as the "LSTFactorXY"
 * step.
 */
#include "exchange/terrain/ExchangeTerrainCommands.h"

#include <cstdint>

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "exchange/terrain/QPEXCDEM.h"
#include "exchange/terrain/QPEXCFLT.h"
#include "exchange/terrain/QPEXCHGT.h"
#include "exchange/terrain/QPEXCHGT_dted.h"
#include "exchange/terrain/QPEXCHGT_tiled.h"
#include "exchange/terrain/QPEXCLST.h"
#include "core/QDINIQRL.h"

namespace {
// The store number the dispatcher passes by reference: the accumulator.
int32_t& zeroStore() {
  // Static, so the returned reference stays valid after the call.
  static int32_t store;
  // Reset on every call, so any number left in it by an earlier command is cleared before the next
  // one.
  store = 0;
  return store;
}
}  // namespace

void exchangeTerrainBindCommands() {
  CMDBind("ArcAsciiGrid-Imp", [](CMDParams&) { EXCAgrImport(); });
  CMDBind("ArcAsciiGrid-Exp", [](CMDParams&) { EXCAgrExport(); });
  // Here store 0 is passed as a literal rather than through zeroStore().
  CMDBind("Dem-Import------", [](CMDParams&) { EXCDemImport(RMMat[0], 0); });
  CMDBind("Dem-Parser------", [](CMDParams&) { EXCDemParser(); });
  CMDBind("Flt-Import------", [](CMDParams&) { EXCFltImport(RMMat[0], zeroStore()); });
  CMDBind("Flt-Export------", [](CMDParams&) { EXCFltExport(RMMat[0], zeroStore()); });
  CMDBind("Hgt-Einstellunge", [](CMDParams&) { EXCHgtSettings(); });
  CMDBind("Hgt-Import------", [](CMDParams&) { EXCHgtImportFile(RMMat[0], zeroStore(), "HGT"); });
  CMDBind("Bil-Import------", [](CMDParams&) { EXCHgtImportFile(RMMat[0], zeroStore(), "BIL"); });
  CMDBind("Hgt-Export------", [](CMDParams&) { EXCHgtExport(RMMat[0], zeroStore(), "HGT"); });
  CMDBind("Bil-Export------", [](CMDParams&) { EXCHgtExport(RMMat[0], zeroStore(), "BIL"); });
  CMDBind("Dt1-Import------", [](CMDParams&) { EXCHgtImportDted(RMMat[0], zeroStore(), "DT1"); });
  CMDBind("Dt2-Import------", [](CMDParams&) { EXCHgtImportDted(RMMat[0], zeroStore(), "DT2"); });
  CMDBind("Hgt-Import/gekac", [](CMDParams&) { EXCHgtImportTiled(RMMat[0], zeroStore(), "HGT"); });
  CMDBind("Bil-Import/gekac", [](CMDParams&) { EXCHgtImportTiled(RMMat[0], zeroStore(), "BIL"); });
  CMDBind("Dt1-Import/gekac", [](CMDParams&) { EXCHgtImportTiled(RMMat[0], zeroStore(), "DT1"); });
  CMDBind("Dt2-Import/gekac", [](CMDParams&) { EXCHgtImportTiled(RMMat[0], zeroStore(), "DT2"); });
  CMDBind("Listen-Import---", [](CMDParams&) { EXCLstImport(); });
  CMDBind("Listen-Import/sp", [](CMDParams&) { EXCLstImportMem(); });
  CMDBind("Listen-Import/da", [](CMDParams&) { EXCLstImportFile(); });
  // The first two integer parameters are passed through unchanged.
  CMDBind("Listen-Import/Pr", [](CMDParams& p) { EXCLstSetPrecision(p.IntPar1, p.IntPar2); });
  CMDBind("Listen-Export---", [](CMDParams& p) {
    // Any nonzero IntPar3 becomes the flag -1 and zero stays 0; IntPar1 and IntPar2 pass through
    // unchanged.
    EXCLstExport(p.IntPar3 != 0 ? int16_t{-1} : int16_t{0}, p.IntPar1, p.IntPar2);
  });
  // Unlike the entries above, this registers a step by name, not a command.
  DINIRegisterStep("LSTFactorXY", &EXCLstResetFactors);
}
