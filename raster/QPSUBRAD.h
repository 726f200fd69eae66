// QPSUBRAD: point operations on one image. Every target pixel comes from the
// source pixel at the same place, the operation's parameters and, for some,
// the black and white levels of the source header.
//
// Common course: the source's header is copied into the target, the target is
// marked occupied and dimensioned like the source (all 0); bands, rows and
// columns run over the whole array, the 16-pixel margin included, so the
// margin is transformed like the image; progress every 20th row with
// "<title>, Band <Roman>"; "<title>: Fertig." at the end. Only SUBRadNormalise
// changes the target header (its levels).
//
// Faults (division by zero, overflow, invalid operation, a store outside
// 0..31) end an operation silently whatever GLBTestGeneration says: no error
// code, no final text, the target keeps what was written so far. An operator
// abort leaves error code 90 and the rows written so far.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// out = 2m - in, m = (black + white level) / 2 (sum in fixed point, rounded to
// single, halved in single). "Negativkopie".
void SUBRadNegative(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// out = -in. "Invertieren".
void SUBRadInvert(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore);

// out = value where in > threshold, else 0. "Binärisieren".
void SUBRadBinarise(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, float threshold,
                    float value);

// The constant operator: keyword (any case) "+", "-", "*"/"MUL", "/"/"DIV",
// "CLR", "CLIP", "QUA", "SIGNED-QUA", "SQR", "SIGNED-SQR", "NOT". "/" and
// "DIV" with c = 0 divide by 1E-9, and c becomes 1E-9 for the caller. An
// unknown keyword leaves the target all 0 and still ends with the final text.
// Title "Konstantenoperator (<keyword as passed>)"; rows "<title>,Band <Roman>".
void SUBRadConstOp(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& c,
                   const std::string& keyword);

// Two-point exponential transform between the smaller and the larger level:
// u = (in - lo) / r, out = lo + sign(u) |u|^e r in double. The exponent is
// held to 0.01 (at or below 0) .. 100 and handed back.
void SUBRadExp2Point(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& exponent);

// Three-point exponential transform: both levels and their middle stay fixed;
// exponent held and handed back as above. Equal levels end silently at the
// first pixel that differs from the level.
void SUBRadExp3Point(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& exponent);

// out = replacement where lowest <= in <= highest (all three in single), else in.
void SUBRadGreyReplace(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double lowest,
                       double highest, double replacement);

// Two-point linear transform: input 1 -> output 1, input 2 -> output 2 (all in
// single); out = f in + o. Equal inputs other than 0 end silently before the
// target is touched.
void SUBRadLinear(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double input1,
                  double output1, double input2, double output2);

// Clips to lowest .. highest (single; highest below lowest becomes lowest).
void SUBRadClip(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double lowest,
                double highest);

// Exchanges the two bytes of every value read as a 16-bit integer: mode 0
// unsigned (0..65535), 1 signed (-32768..32767), 2 signed with the
// sign-and-magnitude reading of SRTM/DTED heights for negative words. The mode
// is corrected (below 0 -> 0, above 2 -> 1) and handed back.
void SUBRadByteSwap(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t& mode);

// Moves the image into a radiometric norm: out = (in - b) f in double, with
// the new levels written into the target header; mode 1 print colour (255/0),
// 2 light intensity (0/255), 3 gouache (127.5/-127.5), 4 light-shadow
// (-127.5/127.5); any other mode gives all 0 under the copied levels.
void SUBRadNormalise(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, int32_t mode);
