// The command-table entries and start-up steps of the raster exchange formats.
#pragma once

// Binds the TIFF commands (imports, exports, parsers, facsimile store), the BMP commands and registers the start-up steps
// "EXCTifResetState" and "EXCTifFacsimileClear". Called once at start-up.
void exchangeRasterBindCommands();
