// QPSUBDHM: terrain models from rasterised contours. Every empty pixel
// (-9999) of the contour raster gets the distance-weighted mean of one height
// estimate per ray (constant: the first contour hit), per line through the
// pixel (linear: the straight line between the first hits on either side) or
// per line with two contours on either side (cubic: a cubic through the four,
// from the coefficient table in store 23 when it serves, else solved).
//
// mode: tens digit the post-processing P (0 none, 1 restoring, 2 restoring
// and smoothing), units digit the weighting W (1, 1/sqr(d), 1/d, 1/d², 1/d³).
// Store 18 becomes the two-band protocol (k and the weight sum in test
// generation), store 28 serves the post-processing. Outcome in FIXErrCode: 0,
// 97 a parameter refused (message box, nothing changed), 90 aborted, 86 a
// run-time fault (recorded while GLBTestGeneration is 0). Ended before the
// result's array is made, the result keeps its own header and occupancy.
#pragma once
#include <cstdint>

#include "fixlib/ImageMatrix.h"

// Constant variant: 4..360 rays.
void SUBDhmNormGen(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                   int32_t& rays, int32_t& mode);
// Linear variant: 2..360 lines, each searched in both directions.
void SUBDhmNormGenLin(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                      int32_t& lines, int32_t& mode);
// Cubic variant: 2..360 lines. After the pass the text window shows a report
// of the lines by check code and by the way their cubic was formed.
void SUBDhmNormGenCub(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& MaxRadius,
                      int32_t& lines, int32_t& mode);
