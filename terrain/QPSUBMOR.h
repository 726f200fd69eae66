// QPSUBMOR: morphometric images of a terrain model (heights in any unit, row 1
// the southernmost row): slope, aspect, their wrapped variants for images of
// angles, slope and aspect as one two-band XY image, and the structure lines
// chained from them.
//
// Differences across a pixel: dx = h(x-1, y) - h(x+1, y) (west minus east),
// dy = h(x, y-1) - h(x, y+1) (south minus north); (dx, dy) points downhill.
// Wrapped differences are taken into -180 < d <= 180. The aspect is the
// azimuth of (dx, dy) in degrees clockwise from north, 0 up to 360, with a
// difference of 0 replaced by 1e-10 (flat ground faces 45 degrees).
//
// The pixel operations give the target the source's header, bounds and band
// count and write every pixel one inside the array bounds of every band; the
// outermost ring stays 0. An operator abort ends them with code 90; a
// run-time fault with code 86 while GLBTestGeneration is 0.
#pragma once
#include <cstdint>

#include "fixlib/ImageMatrix.h"

// sqrt(dx^2 + dy^2) / 2: height units per pixel.
void SUBMorSlope(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// sqrt(dx^2 + dy^2) of the wrapped differences, not halved.
void SUBMorSlopeWrapped(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// Aspect in degrees.
void SUBMorAspect(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// Aspect of the wrapped differences.
void SUBMorAspectWrapped(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
// From band 1 only, with each zero difference replaced by 1e-10: band 1 the
// slope times 2^K, band 2 the aspect with W for the full circle; RadMode "XY",
// two bands. 2^K beyond the double range is the overflow fault.
void SUBMorSlopeAspectXY(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& K,
                         double& W);

// Structure lines through the scratch stores 28 and 29 (freed at the end),
// band 1 of the last image mapped linearly from its 5 percent point (-> 0) to
// its 95 percent point (-> 255), sampled every 4th row and column; equal points
// count as P5 and P5 + 1. The command stops at its first aborted or failed step;
// ended before the last step has made the target's pixels, the target keeps
// its own header and occupancy.
//   skeleton:   aspect -> wrapped slope
//   inflection: slope -> wrapped aspect -> wrapped slope
//   change:     aspect -> wrapped aspect -> wrapped slope
void SUBMorSkeletonLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
void SUBMorInflectionLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
void SUBMorChangeLines(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
