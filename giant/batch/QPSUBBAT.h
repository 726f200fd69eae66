// QPSUBBAT: Topojob batch runs. A job matrix (.tjm) gives every parameter; the
// runner cuts a giant terrain model into overlapping tiles, carries each tile
// through a fixed chain (generalisation, contour lines of up to five classes,
// contour numbers, knock-out, colouring), builds the finished tile layers back
// into one file and exports it as TIFF. A test run stops after every step at
// a checkpoint box; a production run goes through.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

// ---- job matrix -----------------------------------------------------------------------
// The job matrix of the current run, as MatRead left it.
inline MATMatrix BATJobMatrix;
// -1: every checkpoint shows its box; 0: none. Kept across runs.
inline int16_t BATTestStops = 0;

// Cell (row, 1) rounded (halves to even), raised to Minimum, then lowered to
// Maximum. A row beyond the matrix is the run-time fault 9.
int32_t SUBBatGetInt(int32_t Row, int32_t Minimum, int32_t Maximum);
// Cell (row, 1) unchanged.
double SUBBatGetReal(int32_t Row);
// The cent text of cell (row, 1), filled with "~" and cut to Length (above 6:
// 6, written back).
std::string SUBBatGetText(int32_t Row, int32_t& Length);

// ---- runner ------------------------------------------------------------------------------
// "Topojob starten": Mode 1 test run, 2 production run, other modes keep
// BATTestStops. Store4/Store0 are the arrays of the tile store and the
// accumulator.
void SUBBatTopojob(ImageMatrix& Store4, int32_t Store4Number, ImageMatrix& Store0, int32_t Store0Number,
                   const std::string& JobFile, const std::string& TerrainModel, int32_t Mode);
// The checkpoint after a step: false ends the run.
bool SUBBatErrorDialog(int32_t Store, const std::string& StepText, int32_t TileColumn, int32_t TileRow,
                       const std::string& Label, double Value);

// ---- contour numbers --------------------------------------------------------------------
// Positioning and setting of contour numbers live in the lettering library,
// above this one's reach at build time: the program wires them here at
// start-up. While unset the runner reaches them through the dispatcher keys
// "HLZ-Positioniere" and "HLZ-Setzen------" (on the store they work on), and
// without those a tile gets no numbers.
using BATHlzPositionFn = void (*)(ImageMatrix& m, int32_t store, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                                  double e1, double e2, double e3, double e4, bool flag1, bool flag2);
using BATHlzSetFn = void (*)(ImageMatrix& m, int32_t store, int32_t kappa, bool flag);
inline BATHlzPositionFn BATHlzPositionHook = nullptr;
inline BATHlzSetFn BATHlzSetHook = nullptr;
