// QPEXCDEM: USGS DEM files (.dem). Fixed-width text fields in records of 1024
// bytes, one Windows-1252 character per byte: the A record (the file's header)
// and one or more records per profile, a column of elevations from south to
// north whose first record begins with the B header.
//
// The header reader parses the A record and the first B header, derives the
// grid size, pixel size and record layout of the profiles and writes a
// numbered protocol; it checks and reports, but refuses nothing. The parser
// command shows that protocol; the import reads the elevations into the
// accumulator by the derived layout.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The parsed A record and first B header. Corner values are arc seconds in
// the order south-west x, y; north-west x, y; north-east x, y; south-east x, y.
struct DEMHeaderRecord {
  std::string FileName = std::string(140, ' ');  // 140 characters (UTF-8 of the record's bytes)
  std::string OriginCode = std::string(4, ' ');   // 4 characters
  int32_t DemLevel = 0, ElevationPattern = 0, ReferenceSystem = 0, Zone = 0;
  std::array<double, 16> Projection{};  // 1..15
  int32_t PlanimetricUnit = 0, ElevationUnit = 0, NofSides = 0;
  std::array<double, 9> Corner{};  // 1..8
  double MinElevation = 0, MaxElevation = 0, Angle = 0;
  int32_t AccuracyCode = 0;
  double ResolutionX = 0, ResolutionY = 0, ResolutionZ = 0;
  int32_t ProfileRows = 0, NofProfiles = 0;  // m and n of element 16
  // First B header.
  int32_t RowIdent = 0, ColumnIdent = 0, BNofElevations = 0, BNofColumns = 0;
  double FirstX = 0, FirstY = 0, DatumElevation = 0, BMinElevation = 0, BMaxElevation = 0;
};
inline DEMHeaderRecord DEMHeader;

// Derived by every read that gets so far; a reset leaves them.
inline int32_t DEMNofLines = 0;        // elevations per profile (m of the first B header)
inline int32_t DEMNofColumns = 0;      // profiles (n of element 16)
inline double DEMPixelSize = 0;        // pixel width in degrees
inline int32_t DEMNofFullRec = 0;      // full follow-up records of a profile
inline int32_t DEMPixelInLastRec = 0;  // elevations in the last, partly filled record
inline int32_t DEMRecordOffset = 0;    // records per profile

// The protocol of the last read: lines ended by CR LF.
inline std::string DEMProtocolText;
// The record buffer of the reader and the import.
inline std::array<uint8_t, 1024> DEMRecordBuffer{};

// Reads the header of Fil into DEMHeader, the derived values and the
// protocol. FIXErrCode 0, or 86 after a trapped fault: an unreadable file, a
// record beyond the end of the file, zero columns or lines (the protocol then
// ends after the edge lines). In the test generation faults pass to the caller.
void EXCDemReadHeader(const std::string& Fil);
// Every field of DEMHeader blank or zero.
void EXCDemResetHeader();

// "Dem-Parser": open dialog "Dem-Parser"; shows the protocol (also a partial
// one) in a fresh, locked, fixed-pitch text window without waiting. Code 91
// when cancelled, else the reader's code.
void EXCDemParser();

// "Dem-Import": open dialog "Quellbild für Dem-Import"; store Store (0)
// becomes a one-band FIXPOINT image in degrees, profile j in column j from
// the south, elevations unchanged, empty edge pixels completed by linear
// extrapolation. Any fault, a header the reader could not use, or an
// elevation beyond the array ends in the error report with code 84; the
// store is untouched when that is known before the elevations are read
// (also for a file shorter than its layout or an image beyond memory).
// 91 cancelled, 90 operator abort.
void EXCDemImport(ImageMatrix& Mat, int32_t Store);
