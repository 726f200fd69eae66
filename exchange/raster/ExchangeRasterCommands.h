// The command-table entries and start-up steps of the raster exchange formats.
#pragma once

// Binds the TIFF commands (imports, exports, parsers, facsimile store), the BMP commands, raw data, tetra images, STL export, the line-end and
// byte-order services, and registers the start-up steps
// "EXCTifResetState" and "EXCTifFacsimileClear". Called once at start-up.
void exchangeRasterBindCommands();
