// QPEXCFLT: GridFloat pairs (.flt data beside a .hdr keyword file) into and
// out of the accumulator.
//
// The data file holds C x R IEEE singles, rows from the north, each from the
// west: most significant byte first when the header says "byteorder MSBFIRST"
// or "byteorder M", least significant byte first when it says "LSBFIRST" or
// "I" (any case) or has no byte order. The header file is named like the data
// file with ".flt" replaced by ".hdr" in the file name (never in a folder
// name); a data file whose extension is ".FLT" (any other case) has its header
// with the extension in the same case or in lower case. A data file of any
// other name has no header, and the import asks for the counts.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The header file of a data file: every ".flt" of the file name becomes
// ".hdr"; with `appendWhenNone`, a name without ".flt" gets ".hdr" appended.
std::string EXCFltHeaderPath(const std::string& dataPath, bool appendWhenNone);

// "Flt-Import": open dialog "Quellbild für GridFloat-Import". Store `store`
// becomes a one-band SINGLE image with a metric frame and grey levels fitted
// to the heights. FIXErrCode: 0; 91 a dialog cancelled (store untouched); 154
// another byte order word (named in FIXErrDescription), 38 empty or missing
// data file, 152 a data file whose length is not C x R x 4 bytes (the length
// expected, or the counts out of range, and the length found in
// FIXErrDescription), 52 a file cut short while read, 59 a read fault (each
// with the store untouched); 90 operator abort; 86 a run-time fault.
void EXCFltImport(ImageMatrix& image, int32_t& store);

// "Flt-Export": save dialog "Zielbild für GridFloat-Export". Writes band 1,
// top row first, and the seven-line header. Both files are built beside their
// targets and renamed over them when complete; a failed data write leaves no
// new header.
void EXCFltExport(ImageMatrix& image, int32_t& store);
