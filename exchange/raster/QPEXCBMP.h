// QPEXCBMP: the BMP exchange. One header reader serves the parser command and
// every import; it leaves its results in the module state below, which the
// export also uses as its working state.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"
#include "fixlib/ImageMatrix.h"

// The image header built for the last file read (or the image being exported).
inline FIXHeader BMPHeader;
// BMPPalette[i] = {red, green, blue, reserved}; the grey ramp after a reset.
inline std::array<std::array<uint8_t, 4>, 256> BMPPalette{};
inline int32_t BMPHeaderLength = 1078;  // data offset of the last file read
inline int16_t BMPBitCount = 0;
inline int16_t BMPMonochrome = 0;    // -1 one channel, 0 RGB
inline int16_t BMPPaletteUsed = 0;   // -1 when a palette was read from the file
inline int16_t BMPPaletteGrey = 0;   // -1 when all 256 entries have R = G = B
inline int32_t BMPChannels = 3;      // 1 or 3
inline int16_t BMPTopDown = 0;       // -1 when the file stores its top row first (negative height)

// Resets the state above (header 64 x 64, one band, BYTE).
void EXCBmpResetState();
// Reads the header of FileName into the module state and the world-file
// globals and builds the parser protocol in Protocol, also written to
// "Bmpproto.txt" in the current folder. FIXErrCode: 0 for an importable file,
// else 80, 81, 82 or 83 (the last failing check), 86 for a trapped fault.
void EXCBmpReadHeader(const std::string& FileName, std::string& Protocol);
// The parser command: file dialog "Bmp-Parser", the protocol in the text window.
void EXCBmpParse();

// InStore -1 imports into the store (Mat, StoreNo), 0 into a new Fix file
// chosen in a dialog; Dfn -1 rescales to the print colour norm. Cancel: status
// "BMP-Import abgebrochen", code 91.
void EXCBmpImportDialog(ImageMatrix& Mat, int32_t StoreNo, int16_t InStore, int16_t Dfn);
// The import itself. A file the reader refuses gets the box "Fehlermitteilung"
// and its code; a file too short for its rows gets 52. In both cases nothing
// is touched.
void EXCBmpImport(ImageMatrix& Mat, int32_t StoreNo, const std::string& SourceFile, int16_t InStore,
                  const std::string& TargetFile, int16_t Dfn);
// FromStore -1 exports the store (Mat, StoreNo), 0 a Fix file chosen in a
// dialog, read row by row. Cancel: status "BMP-Export abgebrochen", code 91.
void EXCBmpExportDialog(ImageMatrix& Mat, int32_t StoreNo, int16_t FromStore);
// Writes an uncompressed 8-bit grey or 24-bit BMP (data at 1078, grey palette)
// and, by OPTExpWorMod, its world file. The target is replaced only when complete.
void EXCBmpExport(ImageMatrix& Mat, int32_t StoreNo, const std::string& TargetFile, int16_t FromStore,
                  const std::string& SourceFile);
