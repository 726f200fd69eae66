// QPDIPBAS (raster operations): changes of an image's shape rather than its
// grey values: a window of new size cut out of an image or widened, the band
// count changed in place, rotations and mirrors, and the pixelwise inversion
// of a four-band image read as 2 x 2 matrices. Arrays come with their store
// numbers (RMMat[k], k); row 1 is the bottom row.
#pragma once
#include <cstdint>

#include "fixlib/ImageMatrix.h"

// Target pixel (1, 1) is source pixel (c0, r0); the target is W x H with the
// usual margin, bands as the source. Every target pixel whose source position
// lies outside the source array gets -9999; the source margin takes part like
// any pixel. borderFlag: the source's margin is first set to -9999 (and stays
// so). The georeference moves by (c0 - 1) and (r0 - 1) pixels, the north-east
// corner follows the new size; each product is rounded to four decimals.
// Bounds that form no array, or one beyond memory, are reported ("Fehler bei
// Bildgrösse ändern") before the target changes.
void DIPBasResizeMatrix(ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t W, int32_t H,
                        int32_t c0, int32_t r0, bool borderFlag);

// Band count n held to 1..32 (handed back), in place: kept bands keep their
// values, new ones are 0; only ImgNofB of the header changes.
void DIPBasSetBandCount(ImageMatrix& m, int32_t store, int32_t& n);

// Rotations and mirrors (row 1 at the bottom, X x Y the source size):
// 1 (y, X+1-x) right turn, 2 (X+1-x, Y+1-y), 3 (Y+1-y, x) left turn,
// 4 (x, Y+1-y), 5 (Y+1-y, X+1-x), 6 (X+1-x, y), 7 (y, x). Modes 1, 3, 5 and 7
// exchange the sizes and the x and y georeference fields. The source's margin
// row and column -15 are not read; target cells that receive nothing stay 0.
// Any other mode gives a zero target of exchanged size.
void DIPBasTranspose(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t mode);

// Bands 1..4 of every pixel read as (a, b; c, d) and replaced by the inverse,
// in double precision: a zero determinant becomes 1E-100, each element is
// held to -1E36..1E36. Fewer than 4 bands: 54 and nothing changed. Source and
// target may be the same store; bands above 4 and the margin row and column
// -15 keep the source's values. In the test generation the product of matrix
// and inverse goes to store 24 (a check image of 1, 0, 0, 1).
void DIPBasInvert2x2(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);
