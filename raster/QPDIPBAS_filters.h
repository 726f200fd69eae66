// QPDIPBAS (raster operations): the FIR filters, the multiplication of a whole
// store and the gradient filters. Arguments come in (array, store number)
// pairs, source first and target last; the target is dimensioned like the
// source (all 0) and gets the source's header. Progress every 20th row through
// DIPBasProgress; an abort (error byte 90) leaves the rows written so far.
// Single-precision pixel arithmetic in the order stated at each procedure; a
// floating-point overflow, division by zero or invalid operation is a fault.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"
#include "matlib/MATLIB.h"

// A filter kernel: element [a][b], a (kernel row, image row offset) and b
// (kernel column, image column offset) from 1 to 33; index 0 is unused.
using FilterKernel = std::array<std::array<float, 34>, 34>;

// 2-D correlation of every band with the kernel block of width w and height h
// (h = 0: h = w), rows 1..2(h\2)+1, columns 1..2(w\2)+1, centre (h\2+1, w\2+1);
// kernel row 1 weighs the lowest image row. Per tap t = k*s, t = t*gain,
// sum = sum + t (each rounded to single); target = sum + offset. Every pixel
// but the outermost h\2 rows and w\2 columns of the array (margin included)
// is filtered from what the source holds. w or h above 33: status
// "Impulsantwort ist größer als 33: Filter abgebrochen.", nothing changed.
// Faults (w or h of -2 or less, a store outside 0..31 ...) are reported with
// "Fehler bei Bild FIR-filtern".
void DIPBasFirFilter(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                     const FilterKernel& kernel, int32_t width, int32_t height, float gain, float offset);

// The FIR filter for images with empty pixels (-9999), with a kernel matrix of
// the matrix library: an empty centre stays -9999; otherwise empty taps are
// left out and the sum is scaled by (sum of all kernel elements) / (sum of the
// weights used), a weight of 0 taken as 1E-12. A tap block larger than the
// matrix is a fault reported with "Fehler bei lückensensitivem FIR-Filter".
void DIPBasFirFilterGaps(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                         const MATMatrix& kernel, int32_t width, int32_t height, float gain, float offset);

// Separable filter with the 1-D kernel kernel[1][1..2(size\2)+1]: passCount
// (held to 1..8) pairs of a row pass into store 31 and a column pass into the
// target, each tap weighted with g = sqrt(gain) held in single precision; the
// offset is added in every column pass; from the second pair on the row pass
// reads the target. displayFlag 0 shows store 31 after each row pass. Store 31
// is freed at the end unless GLBTestGeneration. No trap: faults (a negative
// gain, size -2 or less ...) pass to the caller. Size above 33: status text
// as the FIR filter, nothing touched.
void DIPBasFirFilterCascade(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                            const FilterKernel& kernel, int32_t size, float gain, float offset, int32_t passCount,
                            int16_t displayFlag = 0);

// target = source * factor over the whole array, margin included (computed
// with the double factor, stored in single precision). Faults reported with
// "Fehler bei Bild multiplizieren".
void DIPBasMultiply(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double factor);

// Gradient of every band over the array without its outermost ring. keyword
// (upper-cased): "PREWITT", "SOBEL", "DX", "DY", anything else the pointwise
// gradient; option beginning with "INV" (any case) stores 255 - value. Faults
// reported with "Fehler bei Bildgradientenfilter".
void DIPBasGradientFilter(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore,
                          const std::string& keyword, const std::string& option);

// One row of the gradient filter's magnitude for operations that compute it
// within a chain of their own: keyword as above ("DX" and "DY" count as
// pointwise here), no inversion. out[p] for the pixel whose left neighbour is
// at d[p], c[p], u[p] (the rows below, at and above it); bx and by hold n
// floats of scratch.
void DIPBasGradientMagnitudeRow(const std::string& keyword, const float* d, const float* c, const float* u, float* out,
                                int64_t n, float* bx, float* by);

// Value-range reduction, in place: every value of the array (margin and all
// bands included) is clamped to the range of the storage type that ImgDTyp of
// the store's header names (first three letters, any case) and rounded to its
// resolution: v + 0.000001 in double precision to the nearest whole number,
// halves to even; FIXPOINT and CURRENCY to four decimals, RELIEF to tenths up
// to 2500 in magnitude and to whole numbers beyond, NONARY to the nine levels
// k * 31.875, BINARY to 0 or 255, VOID to 0. SINGLE, DOUBLE, COMPLEX and unknown
// types stay as they are. Clamps use strict comparisons in single precision and
// rounding stays in floating point, so infinities land on the bounds and NaN
// passes through the clamps unchanged (BINARY and VOID give 0). Progress
// maximum (upper row bound) / 20 + 1, title "Wertebereichsreduktion"; an abort
// leaves the rows done so far reduced. Faults reported with "Fehler bei
// Wertebereichsreduktion". The header is not changed.
void DIPBasReduceRange(ImageMatrix& mat, int32_t store);
