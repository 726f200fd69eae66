// QPEXCWRD: world files, the six-number text files (A, D, B, E, C, F) beside a
// BMP (.bpw) or TIFF (.tfw) image that place its pixels in map coordinates.
// The values travel through the globals GLBWorldFileName, GLBWorldFileRead and
// GLBWorldA..F of core/QDGLOBAL.h. No state of its own.
#pragma once
#include <string>

#include "fixlib/FIXLIB.h"

// The world-file name beside ImgFile. Kind "tif", "bmp" or "" (taken as
// "tif") is lower-cased in place; the image's own extension ("tif..."/"bmp...")
// wins over it. FIXErrCode 85 for an empty ImgFile, 13 for another kind;
// WrdFile is then empty.
void EXCWrdFileName(const std::string& ImgFile, std::string& Kind, std::string& WrdFile);
// Reads the six values (at most the first 10001 bytes; "\", "," and ";"
// separate like blanks). FIXErrCode 85 for a missing, empty or shorter than
// 4-byte file (all values 0) or when A * E is 0. Never creates a file.
void EXCWrdRead(const std::string& WrdFile, double& A, double& D, double& B, double& E, double& C, double& F);
// Writes the six values, one per CR LF line, with the decimal point. A file
// that cannot be written is skipped silently; FIXErrCode is not touched.
void EXCWrdWrite(const std::string& WrdFile, double A, double D, double B, double E, double C, double F);
// Sets the header's corner-pixel centres from the values (rotation ignored),
// each rounded to four decimals.
void EXCWrdApply(FIXHeader& Hdr, double A, double D, double B, double E, double C, double F);
// The values that place the header's image (rotation 0).
void EXCWrdCompute(const FIXHeader& Hdr, double& A, double& D, double& B, double& E, double& C, double& F);
