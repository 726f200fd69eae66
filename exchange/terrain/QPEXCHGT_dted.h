// QPEXCHGT, DTED part: one-degree cells of DTED level 1 (".dt1", 3 arc
// seconds) and level 2 (".dt2", 1 arc second) as SRTM delivers them. The
// reader checks the counts the file states of itself (user header label or
// data set identification) against the level and cell, skips the 3428 header
// bytes and takes each data record as one profile (a column of constant
// longitude, west to east) of n + 6 words: 4 words of record header, n
// heights from south to north (sign and magnitude, most significant byte
// first), 2 words of checksum. n is 1201 or 3601; from 50 degrees north (and
// from 51 degrees south) on the profiles lie twice as far apart, so there are
// (n - 1) / 2 + 1 of them, widened again to n columns.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The south-west corner of the last single DTED import, offered again (no
// substitute for 0). Kept for the run only.
inline double EXCHgtLastDtedLongitude = 0;
inline double EXCHgtLastDtedLatitude = 0;

// 2 for a cell whose profiles lie twice as far apart (south-west latitude
// >= 50 or <= -51), else 1.
int32_t EXCHgtDtedColumnFactor(double latitude);

// "Dt1-Import" / "Dt2-Import" (format "DT1" or "DT2", exact): one file into
// store `store` (the accumulator).
void EXCHgtImportDted(ImageMatrix& image, int32_t& store, const std::string& format);

// One DTED file into store `store` with its south-west sample at (longitude,
// latitude): n x n FIXPOINT pixels, south at row 1, -32767 as -9999 and a
// height of -9999 as -9998.4; every reduction-th row and column (reduction
// clamped to 1..60 in place). Scratch stores 30 and 31; in the test
// generation the intermediate images stay in stores 26..29. FIXErrCode 0;
// 90/91 abort; 98 another format word; 86 a run-time fault (no fill); 153 a
// file that states other counts (store untouched, see EXCHgtDtedRefused); any
// other code (38 missing or empty file, 52 short file) fills the store in its
// present size with the missing value ("0", "-500", "-9999"; any other text:
// no fill) and gives it the cell's frame.
void EXCHgtReadDted(ImageMatrix& image, int32_t store, const std::string& file, double longitude, double latitude,
                    const std::string& format, const std::string& missing, int32_t& reduction);

// True, with FIXErrCode 153 and the counts found and expected in
// FIXErrDescription, when `file` states other profile or height counts than
// format ("DT1"/"DT2") implies for a cell at `latitude` (a level 0 file, say).
// A missing file or one that states no counts is not refused here.
bool EXCHgtDtedRefused(const std::string& file, double latitude, const std::string& format);
