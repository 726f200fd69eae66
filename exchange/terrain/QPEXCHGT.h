// QPEXCHGT: SRTM-style height files: HGT (16-bit heights, most significant
// byte first) and BIL (least significant byte first), rows from the north,
// each from the west, without header. The size of one file and its sample
// spacing come from the settings ImageDegreeX/Y and PixelArcsecX/Y; the
// samples lie on the grid lines, the first sample of the last row on the
// south-west corner.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The south-west corner of the last single import (offered again; 0 is
// offered as 15 and 50). Kept for the run only.
inline double EXCHgtLastLongitude = 0;
inline double EXCHgtLastLatitude = 0;

// Columns and rows of one file from the settings: a spacing of exactly 0
// becomes 0.01 in the setting, then round-half-even(degrees * 3600 / arcsec
// + 1). False when a count is no number or lies beyond 32 bits.
bool EXCHgtFileSize(int32_t& columns, int32_t& rows);

// "Hgt-Einstellungen": the settings dialog and its report.
void EXCHgtSettings();

// "Hgt-Import" / "Bil-Import" (format "HGT" or anything else for BIL, case
// ignored): one file into store `store` (the accumulator).
void EXCHgtImportFile(ImageMatrix& image, int32_t& store, const std::string& format);

// One HGT ("HGT", exact) or BIL file into store `store` with its south-west
// sample at (longitude, latitude): one FIXPOINT band, file's first row on
// top, samples -32768, -32767 and 32767 as -9999; every reduction-th row and
// column from the first (reduction clamped to 1..60 in place). FIXErrCode 0;
// 90/91 abort; any other code (38 missing or empty file, 52 short file, 86
// fault) fills the store in its present size with the missing value ("0",
// "-500", "-9999"; any other text: no fill) and gives it the new frame.
void EXCHgtReadRaw(ImageMatrix& image, int32_t store, const std::string& file, double longitude, double latitude,
                   const std::string& format, const std::string& missing, int32_t& reduction);

// "Hgt-Export" / "Bil-Export": band 1 of the accumulator as 16-bit samples,
// top row first; -9999 as -32768, others rounded half to even and limited to
// -32768..32767. The file is built beside the target and renamed over it.
void EXCHgtExport(ImageMatrix& image, int32_t& store, const std::string& format);
