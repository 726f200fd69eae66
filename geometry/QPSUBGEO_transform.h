// QPSUBGEO, the control-point transform commands: the valid pairs of
// GEOPointSet as a point matrix, solved forward and inverse for one family and
// resampled store to store (SUBGeoTransform) or Fix file to Fix file
// (SUBGeoTransformLarge).
//
// Families by the keyword's first five characters, upper-cased: HELME 2 pairs,
// RECTA 2, AFFIN 3, PERSP 4, QUADR 6, CUBIC/KUBIS 10, QUART 15; any other
// keyword needs 4 pairs and is solved and resampled as Helmert (first 2).
//
// Each run leaves its point matrix and both coefficient vectors in the current
// folder: "zz_tmp_<stem>60.pas", "61.coe", "62.coe" (large: 70, 71, 72), the
// stem being the first two letters, lower-cased, of the keyword (large: of the
// family's title).
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

// The first n valid pairs (min(GEOPointCount, GEOBaseCount)) as an n x 4 point
// matrix PASSX, PASSY, BASEX, BASEY. A negative n takes all valid pairs and is
// set to their number. FIXErrCode: 0; 75 no or too few pairs (Points
// unchanged); 76 pairs 1..n all have control point = base point (not checked
// in the test generation nor for a negative n).
void SUBGeoPointPairs(int32_t& n, MATMatrix& Points);

// Store SourceStore (array Source, normally store 4) into store TargetStore
// (array Target, normally 0) with interpolation Mode 1..4 (clamped in place by
// the resampler). Outcome in FIXErrCode: 75/76 too few or only identical pairs
// (box), the solver's code when the system cannot be solved (box unless
// Quiet; nothing resampled), the resampler's codes, 86 a run-time fault.
void SUBGeoTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     int32_t& Mode, const std::string& Keyword, bool Quiet = false);

// The same from the Fix file SourceFile into the new BYTE file TargetFile; the
// stores are not touched.
void SUBGeoTransformLarge(const std::string& SourceFile, const std::string& TargetFile, int32_t& Mode,
                          const std::string& Keyword, bool Quiet = false);

// The failure report of a solve that MATErrCode marks as failed: box "Fehlercode
// <code>: Passpunkte schlecht angeordnet." unless Quiet, the status text,
// FIXErrCode = the solver's code and MATErrCode 0. Returns false after a
// failure. Shared by the transform and rotation commands.
bool GEOSolveSucceeded(bool Quiet);

// Binds the transform, enlargement and rotation keys (called by geometryBindCommands).
void GEOTransformBindCommands();
