// The command-table entries and start-up steps of the raster exchange formats.
#pragma once

// Binds the TIFF commands ("Tiff-Export-----", "Riesenbild zu Ti",
// "Tiff-Facs-Lösche", "Tiff-Facs-Anzeig") and registers the start-up steps
// "EXCTifResetState" and "EXCTifFacsimileClear". Called once at start-up.
void exchangeRasterBindCommands();
