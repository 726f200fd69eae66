// QPEXCHGT, tiled part: one terrain model from a rectangle of one-cell files
// (HGT, BIL, DTED levels 1 and 2) whose names carry the cell's south-west
// corner. Where the degrees stand in the name is told once by a pattern (the
// "Gradfeldsyntax", settings FileKeyName, LatSign ... LonReplaceStr): "$" and
// "#" the signs (N/S, E/W), "<" ">" the first and last latitude digit, "[" "]"
// the first and last longitude digit; characters between belong to the field.
// Positions count characters from 1; 0 is absent.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// The values of the two tile dialogs, remembered for the run.
struct EXCHgtTileState {
  int32_t longitude = 0, latitude = 0;
  int32_t tilesX = 1, tilesY = 1;
  int32_t missingCode = -2;  // -2: -9999, -1: -500, 0: 0
  int32_t reduction = 1;
};
inline EXCHgtTileState EXCHgtTiles;

// Stores `pattern` as FileKeyName with the first positions of its pattern
// characters and LatLen/LonLen (the replace strings stay).
void EXCHgtSetPattern(const std::string& pattern);
// The first failing check of the stored positions as its message (empty when
// they pass).
std::string EXCHgtPatternError();
// A stored pattern that can be used: the positions pass the checks, lie
// inside FileKeyName and the replace strings are not empty.
bool EXCHgtPatternValid();
// The file name of the cell at (longitude, latitude) from the stored pattern.
std::string EXCHgtTileName(int32_t longitude, int32_t latitude);
// The corner read from `file` at the stored positions (no number reads 0).
void EXCHgtCornerFromName(const std::string& file, int32_t& longitude, int32_t& latitude);

// "Hgt-Import/gekachelt", "Bil-Import/gekachelt", "Dt1-Import/gekachelt",
// "Dt2-Import/gekachelt" (format "HGT", "BIL", "DT1", "DT2", exact): the
// mosaic into store `store` (the accumulator). Scratch stores 24 and 25.
void EXCHgtImportTiled(ImageMatrix& image, int32_t& store, const std::string& format);
