/*
 * Registers the raster exchange commands under sixteen-character keys and registers two start-up
 * steps. Each key is bound to a lambda that calls one format entry point with fixed arguments. The
 * store-based dialogs receive the matrix RMMat[n] together with the same number n (0, 8 or 9), so
 * store and matrix always match. This function has to run before any of these keys is dispatched.
 */
#include "exchange/raster/ExchangeRasterCommands.h"

#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QMSQUEEZ.h"
#include "exchange/raster/QPEXCBMP.h"
#include "exchange/raster/QPEXCRAW.h"
#include "exchange/raster/QPEXCSTL.h"
#include "exchange/raster/QPEXCTET.h"
#include "exchange/raster/QPEXCTIF.h"
#include "exchange/raster/QPEXCXTR.h"

void exchangeRasterBindCommands() {
  CMDBind("Tiff-Export-----", [](CMDParams&) { EXCTifExportDialog(RMMat[0], 0, -1); });
  CMDBind("Riesenbild zu Ti", [](CMDParams&) { EXCTifExportDialog(RMMat[0], 0, 0); });
  CMDBind("Tiff-Import-----", [](CMDParams&) { EXCTifImportDialog(RMMat[0], 0, -1, 0); });
  CMDBind("Tiff-SOP-Import-", [](CMDParams&) { EXCTifImportDialog(RMMat[8], 8, -1, 0); });
  CMDBind("Tiff-TOP-Import-", [](CMDParams&) { EXCTifImportDialog(RMMat[9], 9, -1, 0); });
  CMDBind("Tiff zu Riesenbi", [](CMDParams&) { EXCTifImportDialog(RMMat[0], 0, 0, 0); });
  CMDBind("Tiff zu Ries/DFN", [](CMDParams&) { EXCTifImportDialog(RMMat[0], 0, 0, -1); });
  CMDBind("Tiff-Parser-----", [](CMDParams&) { EXCTifParse(0); });
  CMDBind("Tiff-Parser/Facs", [](CMDParams&) { EXCTifParse(-1); });
  CMDBind("Tiff-Facs-Lösche", [](CMDParams&) { EXCTifFacsimileClear(); });
  CMDBind("Tiff-Facs-Anzeig", [](CMDParams&) { EXCTifFacsimileShow(); });
  CMDBind("Bmp-Parser------", [](CMDParams&) { EXCBmpParse(); });
  // For BMP, a third argument of -1 imports into the store. 0 asks for a Fix target and imports
  // blocked, row by row. The fourth argument, when nonzero (-1 in the DFN variants), maps the
  // levels to white 0 and black 255.
  CMDBind("Bitmap-Import---", [](CMDParams&) { EXCBmpImportDialog(RMMat[0], 0, -1, 0); });
  CMDBind("Bitmap-SOP-Impor", [](CMDParams&) { EXCBmpImportDialog(RMMat[8], 8, -1, 0); });
  CMDBind("Bitmap-TOP-Impor", [](CMDParams&) { EXCBmpImportDialog(RMMat[9], 9, -1, 0); });
  CMDBind("BMP zu Riesenbil", [](CMDParams&) { EXCBmpImportDialog(RMMat[0], 0, 0, 0); });
  CMDBind("BMP zu Riese/DFN", [](CMDParams&) { EXCBmpImportDialog(RMMat[0], 0, 0, -1); });
  CMDBind("Bitmap-Export---", [](CMDParams&) { EXCBmpExportDialog(RMMat[0], 0, -1); });
  CMDBind("Riesenbild zu BM", [](CMDParams&) { EXCBmpExportDialog(RMMat[0], 0, 0); });
  CMDBind("Rohdaten-Import-", [](CMDParams&) { EXCRawImport(); });
  CMDBind("Rohdaten-Export-", [](CMDParams&) { EXCRawExport(); });
  CMDBind("Tetrabild-Import", [](CMDParams&) { EXCTetImport(); });
  CMDBind("Tetrabild-Export", [](CMDParams&) { EXCTetExport(); });
  // Only the STL export reads parameters. IntPar1 is passed as is, IntPar2 and IntPar4 become
  // flags (nonzero is true), and IntPar3 is widened to double.
  CMDBind("STL-Export------", [](CMDParams& p) {
    EXCStlExport(p.IntPar1, p.IntPar2 != 0, static_cast<double>(p.IntPar3), p.IntPar4 != 0);
  });
  CMDBind("Service-Cr2CrLf-", [](CMDParams&) { EXCXtrCr2CrLf(); });
  CMDBind("Service-MSB2LSB-", [](CMDParams& p) { EXCXtrMsb2Lsb(p.IntPar1); });
  DINIRegisterStep("EXCTifResetState", &EXCTifResetState);
  DINIRegisterStep("EXCTifFacsimileClear", &EXCTifFacsimileClear);
}
