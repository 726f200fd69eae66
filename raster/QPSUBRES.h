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

// ---- defect-pixel restoration ------------------------------------------------
// Empty pixels (exactly -9999) of the source get a value from the present
// pixels around them; present pixels are copied. Only the source is read, so
// no result depends on another result of the same run. The source's margin is
// emptied for the run; its saved copy in store 31 restores it at the end. A
// fault sets FIXErrCode 86 (trap only while GLBTestGeneration is 0). An abort
// in the pixel loops ends at once: the source keeps its emptied margin, store
// 31 its copy, GLBUndoValid stays, no completion text.

// Binomial 5 x 5 mean (weights 1 4 6 4 1 in both directions, centre left out,
// 220 in all): filled when the weight present is at least G, else -9999. G is
// clamped in place to 8..220. keep 0: the source is saved in store 31 and
// restored at the end; otherwise it keeps its emptied margin. Rows and columns
// farther than 8 pixels outside the matrix keep 0 in the target.
void SUBResDefect5x5(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& G,
                     int16_t keep);

// Binomial n x n mean (n clamped in place to 3..33, then made odd), filled
// when the present share of the kernel weight exceeds the threshold of level
// L (1..5; any other level: 0). differential -1: each neighbour is carried to
// the gap along the x and y gradients of the source (stores 28 and 29).
// Writes its pass names into Text1. Stores 31, 28 and 29 are freed at the end
// (28 and 29 kept in the test generation). The target is the source whole,
// margin -9999, with the gaps of the matrix restored.
void SUBResDefectRestore(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& n,
                         int32_t L, int16_t differential);

// Inverse-distance-squared mean of the present pixels found by scanning eight
// octants up to radius R (clamped in place to 1..16); filled only when two
// opposite octants both see present pixels. The target's margin keeps 0.
void SUBResDefectInterpolate(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& R);

// ---- half-pixel shift ------------------------------------------------------------
// Resamples the source onto the grid moved by half a pixel: direction >= 1
// completes (one column and row more, the new centres on the old corners, the
// corners half a pixel outward), <= 0 cuts (one less, inward). The source's
// margin is continued (and stays so); store 31 holds the resized copy while
// the rows are sampled with OPTGeoIntMod and is freed at the end (kept in the
// test generation). An empty source: 57, nothing changed. No fault trap.
void SUBResHalfPixel(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t direction);
