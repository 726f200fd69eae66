#include "exchange/terrain/ExchangeTerrainCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/terrain/QPEXCAGR.h"
#include "exchange/terrain/QPEXCDEM.h"

void exchangeTerrainBindCommands() {
  CMDBind("ArcAsciiGrid-Imp", [](CMDParams&) { EXCAgrImport(); });
  CMDBind("ArcAsciiGrid-Exp", [](CMDParams&) { EXCAgrExport(); });
  CMDBind("Dem-Import------", [](CMDParams&) { EXCDemImport(RMMat[0], 0); });
  CMDBind("Dem-Parser------", [](CMDParams&) { EXCDemParser(); });
}
