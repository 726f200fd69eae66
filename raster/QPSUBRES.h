// QPSUBRES: border completion. Gives grey values to the margin rings around a
// store image (outer completion), to the west and east margins of rows of a
// mounted giant image (table form), or to empty pixels (-9999) along the four
// edges inside an image (inner completion). All filling goes through the two
// pixel routines, which compute a target pixel t from an edge pixel a and a
// mirror pixel b by mode:
//
//   0 zero, 1 constant c, 2 continue a, 3 mirror b, 4 extrapolate 2a - b,
//   5 / 6 / 7 black level, mean of black and white level, white level of the
//   header as constant (outer completion only; they become mode 1).
//
// A reference pixel outside the array or holding -9999 is empty; then mode 2
// gives -9999 when only b is present, mode 3 -9999 when only a is present,
// mode 4 whichever of a and b is present, and every mode c when both are empty
// (0 for mode 0, since the operations set c to 0 there). Unknown modes give c.
#pragma once
#include <cstdint>

#include "core/QRLLIB.h"
#include "fixlib/ImageMatrix.h"

// The sub-pixel interpolator of the geometry library (SUBGeoInterpolate),
// which sits above raster: the values of bands 1.. at the position (x, y) in
// the array's pixel coordinates into result, by interpolation mode (clamped in
// the caller's variable). geometry's bind function sets it; unset, the
// half-pixel shift cannot run.
using RESGeoInterpolateFn = void (*)(const ImageMatrix& image, int32_t store, QRLList<float>& result, double x,
                                     double y, int32_t& mode);
inline RESGeoInterpolateFn RESGeoInterpolateHook = nullptr;

// One pixel of a store array (column, row, band): t = (xt, yt) from
// a = (xa, ya) and b = (xb, yb) in `band`. A target outside the array is
// skipped. No trap: an overflow of the single-precision result is a fault for
// the caller.
void SUBResBorderPixel(ImageMatrix& m, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t xt, int32_t yt,
                       int32_t band, int32_t mode, double c);
// The same for a two-dimensional row array (column, row; its first band): all
// three pixels in row y.
void SUBResBorderPixelTable(ImageMatrix& rows, int32_t xa, int32_t xb, int32_t xt, int32_t y, int32_t mode,
                            double c);

// Fills `width` margin rings around the matrix 1..X x 1..Y of the store image
// (X, Y from RMHeader[store]) in every band; rings beyond the array write
// nothing. mode and c are changed for the caller: mode 0 sets c to 0; modes
// 5, 6, 7 put the level into c and become 1. Status "Außenrandergänzung: Band
// <I, II, ...>" per band, "Außenrandergänzung: Fertig." at the end. Any fault
// (a store outside 0..31 included) ends it silently; the error byte stays.
void SUBResOuterBorder(ImageMatrix& m, int32_t store, int32_t& mode, double& c, int32_t width);

// West and east margins (width columns each) of every row 1.. of a row array
// of the mounted file in GTHeader[slot] (0..361): X and the levels come from
// that slot. mode and c in/out as above. No status text; silent on faults.
void SUBResOuterBorderTable(ImageMatrix& rows, int32_t slot, int32_t& mode, double& c, int32_t width);

// Completes empty pixels along the south, north, west and east edges inside
// the image of the store (X, Y, bands from RMHeader[store]) from the first
// non-empty pixel of each column and row, with mode 2, 3 or 4 (any other
// writes 0), in place. A fault sets FIXErrCode 86 (trap only while
// GLBTestGeneration is 0).
void SUBResInnerBorder(ImageMatrix& m, int32_t store, int32_t mode);
