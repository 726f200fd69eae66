#include "exchange/raster/ExchangeRasterCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/raster/QPEXCTIF.h"

void exchangeRasterBindCommands() {
  CMDBind("Tiff-Export-----", [](CMDParams&) { EXCTifExportDialog(RMMat[0], 0, -1); });
  CMDBind("Riesenbild zu Ti", [](CMDParams&) { EXCTifExportDialog(RMMat[0], 0, 0); });
  CMDBind("Tiff-Parser-----", [](CMDParams&) { EXCTifParse(0); });
  CMDBind("Tiff-Parser/Facs", [](CMDParams&) { EXCTifParse(-1); });
  CMDBind("Tiff-Facs-Lösche", [](CMDParams&) { EXCTifFacsimileClear(); });
  CMDBind("Tiff-Facs-Anzeig", [](CMDParams&) { EXCTifFacsimileShow(); });
  DINIRegisterStep("EXCTifResetState", &EXCTifResetState);
  DINIRegisterStep("EXCTifFacsimileClear", &EXCTifFacsimileClear);
}
